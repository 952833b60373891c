#!/usr/bin/env python3
"""Hostile requests to kelvra archive serve, each on a connection of its own: every one gets a
4xx answer that is one of the site's pages (or, where the request never ends, the connection is
closed within the server's timeouts), nothing of a file outside the archive, and the site
answers a plain request after each.
  hostile_requests.py http://127.0.0.1:PORT/
"""
import socket
import sys
import time
import urllib.parse

place = urllib.parse.urlsplit(sys.argv[1])
host, port = place.hostname, place.port
assert host in ("127.0.0.1", "::1"), "loopback only"
faults = []


def exchange(data, wait=30):
    """Sends data, then reads until the server closes or wait seconds pass; the bytes read."""
    s = socket.create_connection((host, port), timeout=wait)
    answer = b""
    try:
        s.sendall(data)
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
    except (ConnectionResetError, BrokenPipeError):
        pass
    except socket.timeout:
        faults.append(f"no end of the answer in {wait} s to {data[:60]!r}")
    finally:
        s.close()
    return answer


def get(target, headers=b""):
    return b"GET " + target + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + b"\r\n"


def status_of(answer):
    try:
        return int(answer.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return None


long_query = b"/search?q=" + b"a" * 1001
rows = [
    # what, request, the statuses it may get (None: the connection closed without one)
    ("a path out of the site", get(b"/../../../../etc/passwd"), {400, 404}),
    ("an encoded path out", get(b"/%2e%2e/%2e%2e/%2e%2e/etc/passwd"), {400, 404}),
    ("a thread by a path", get(b"/thread/..%2f..%2f..%2fetc%2fpasswd"), {400, 404}),
    ("a thread by dots", get(b"/thread/../../etc/passwd"), {400, 404}),
    ("a file name", get(b"/archive.sqlite"), {404}),
    ("an absolute target", get(b"http://127.0.0.1/etc/passwd"), {400, 404}),
    ("a query over 1,000 characters", get(long_query), {400}),
    ("a query of bad UTF-8", get(b"/search?q=%FF%FE"), {400}),
    ("a raw byte of bad UTF-8", get(b"/search?q=\xff"), {400}),
    ("a NUL in a query", get(b"/search?q=a%00b"), {400}),
    ("an escape sequence in a query", get(b"/search?q=%1B%5B2J"), {400}),
    ("a page number of many digits", get(b"/search?q=a&page=99999999999999999999999"), {400}),
    ("a negative page", get(b"/search?q=a&page=-1"), {400}),
    ("a post number that is none", get(b"/thread/1/abc"), {400, 404}),
    ("a thread that is none", get(b"/thread/18446744073709551616"), {400}),
    ("an address of 20,000 bytes", get(b"/search?q=" + b"%41" * 6700), {400, 414}),
    ("a header of 100,000 bytes", get(b"/", b"X-Big: " + b"a" * 100000 + b"\r\n"), {400, 431, None}),
    ("2,000 headers", get(b"/", b"".join(b"X-%d: %s\r\n" % (k, b"a" * 100) for k in range(2000))),
     {200, 400, 431, None}),
    ("a POST", b"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", {405}),
    ("a body too large", b"POST /search HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n"
     b"Connection: close\r\n\r\n", {405, 413}),
    ("binary noise", bytes(range(256)) * 4 + b"\r\n\r\n", {400, None}),
    ("a request line without a version", b"GET /\r\n\r\n", {400, None}),
]

for what, request, allowed in rows:
    answer = exchange(request)
    status = status_of(answer)
    if status not in allowed:
        faults.append(f"{what}: status {status}, expected one of {allowed}: {answer[:200]!r}")
    if b"root:" in answer:
        faults.append(f"{what}: a file's content came back")
    if status is not None and status >= 400 and b"<h1>" not in answer and request[:4] != b"HEAD":
        faults.append(f"{what}: status {status} without a page that says why: {answer[:300]!r}")
    if status_of(exchange(get(b"/"))) != 200:
        faults.append(f"after {what}: the site no longer answers")

# A request that never ends is dropped within the read timeout (5 s; 30 s allowed here) while
# other requests are answered.
s = socket.create_connection((host, port), timeout=60)
s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ")
if status_of(exchange(get(b"/"))) != 200:
    faults.append("with a request that never ends open, the site does not answer")
start = time.monotonic()
s.settimeout(30)
try:
    rest = s.recv(65536)
    while rest:
        rest = s.recv(65536)
except socket.timeout:
    faults.append("a request that never ends was kept open for 30 s")
except ConnectionResetError:
    pass
s.close()

for f in faults:
    print(f"FAIL: {f}", file=sys.stderr)
sys.exit(1 if faults else 0)
