#!/usr/bin/env python3
"""A bounded load on a local HTTP server: CLIENTS threads each send REQUESTS GET requests (one
connection each, or kept alive with --keep-alive) for the paths given in turn, with a time limit
per request. Prints one line: requests, answers by status, failures, seconds, requests/s, and
exits 1 when any request failed or got a status other than 200. Loopback addresses only.
  http_load.py [--keep-alive] http://127.0.0.1:PORT/ CLIENTS REQUESTS PATH...
"""
import http.client
import sys
import threading
import time
import urllib.parse
from collections import Counter


def main():
    args = sys.argv[1:]
    keep_alive = args[:1] == ["--keep-alive"]
    if keep_alive:
        args = args[1:]
    address, clients, requests, paths = args[0], int(args[1]), int(args[2]), args[3:]
    place = urllib.parse.urlsplit(address)
    if place.hostname not in ("127.0.0.1", "::1", "localhost"):
        sys.exit("http_load.py: loopback addresses only")
    statuses, failures, lock = Counter(), [], threading.Lock()

    def client(k):
        connection = None
        for r in range(requests):
            path = paths[(k + r) % len(paths)]
            try:
                if connection is None:
                    connection = http.client.HTTPConnection(place.hostname, place.port, timeout=60)
                connection.request("GET", path, headers={} if keep_alive else {"Connection": "close"})
                answer = connection.getresponse()
                answer.read()
                with lock:
                    statuses[answer.status] += 1
                if not keep_alive or answer.getheader("Connection", "").lower() == "close":
                    connection.close()
                    connection = None
            except Exception as e:  # a refused, reset or timed-out request
                with lock:
                    failures.append(f"{path}: {e!r}")
                if connection is not None:
                    connection.close()
                connection = None
        if connection is not None:
            connection.close()

    start = time.monotonic()
    threads = [threading.Thread(target=client, args=(k,)) for k in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    seconds = time.monotonic() - start
    total = clients * requests
    print(f"{total} requests, statuses {dict(sorted(statuses.items()))}, {len(failures)} failed, "
          f"{seconds:.2f} s, {total / seconds:.0f} requests/s")
    for f in failures[:5]:
        print(f"failed: {f}", file=sys.stderr)
    sys.exit(1 if failures or set(statuses) != {200} else 0)


main()
