#!/usr/bin/env python3
"""Drives headless Chromium through its DevTools protocol on a pipe (--remote-debugging-pipe:
commands on the child's fd 3, answers on its fd 4, each a JSON text ended by NUL), so that a
test can load a page, focus or point at an element and read the page back.
  cdp_page.py PROFILE_DIR SCRIPT_JSON
SCRIPT_JSON is a list of steps: ["open", URL], ["eval", JS] (prints the value as JSON),
["hover", CSS] (moves the mouse onto the element), ["screenshot", FILE] (a PNG of the window)."""
import base64
import json
import os
import subprocess
import sys


class chromium:
    def __init__(self, profile):
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        args = ["chromium", "--headless", "--disable-gpu", "--remote-debugging-pipe",
                f"--user-data-dir={profile}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")

        def child_fds():
            os.dup2(to_child_r, 3)
            os.dup2(from_child_w, 4)

        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_fds,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None
        self.events = []

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_child, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def wait_event(self, method):
        while True:
            for e in self.events:
                if e.get("method") == method:
                    self.events.remove(e)
                    return e
            self.events.append(self.read())

    def close(self):
        self.process.kill()
        self.process.wait()


def main():
    profile, script = sys.argv[1], json.loads(sys.argv[2])
    c = chromium(profile)
    try:
        target = c.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        c.session = c.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                           session=False)["sessionId"]
        c.send("Page.enable")
        c.send("Runtime.enable")
        for step in script:
            if step[0] == "open":
                c.send("Page.navigate", {"url": step[1]})
                c.wait_event("Page.loadEventFired")
            elif step[0] == "eval":
                value = c.send("Runtime.evaluate", {"expression": step[1], "returnByValue": True})
                print(json.dumps(value.get("result", {}).get("value"), ensure_ascii=False))
            elif step[0] == "screenshot":
                shot = c.send("Page.captureScreenshot", {"format": "png"})
                with open(step[1], "wb") as f:
                    f.write(base64.b64decode(shot["data"]))
            elif step[0] == "hover":
                box = c.send("Runtime.evaluate", {"expression":
                    f"(function(){{var r=document.querySelector({json.dumps(step[1])}).getBoundingClientRect();"
                    "return [r.left + r.width / 2, r.top + r.height / 2];})()", "returnByValue": True})
                x, y = box["result"]["value"]
                c.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
    finally:
        c.close()


main()
