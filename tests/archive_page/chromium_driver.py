"""A small driver of headless Chromium over its DevTools protocol, for the archive page's
browser test and screenshots: Chromium with a home and profile of its own, its DevTools on a
loopback port it picks (read from DevToolsActivePort), one page driven over a WebSocket of our
own (the standard library has none). Every wait is for a real condition, bounded in time.
"""
import base64
import json
import os
import socket
import struct
import subprocess
import time
import urllib.request


class driver_error(Exception):
    pass


class websocket:
    """A WebSocket client, text frames only, enough for the DevTools protocol."""

    def __init__(self, url, timeout):
        assert url.startswith("ws://127.0.0.1:"), url
        rest = url[len("ws://"):]
        hostport, path = rest.split("/", 1)
        host, port = hostport.split(":")
        self.sock = socket.create_connection((host, int(port)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise driver_error("DevTools closed the connection")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise driver_error(f"no WebSocket: {head!r}")

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise driver_error("DevTools closed the connection")
            data += chunk
        return data

    def send(self, text):
        payload = text.encode()
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            header = struct.pack("!BB", 0x81, 0x80 | n)
        elif n < 65536:
            header = struct.pack("!BBH", 0x81, 0x80 | 126, n)
        else:
            header = struct.pack("!BBQ", 0x81, 0x80 | 127, n)
        masked = bytes(b ^ mask[k % 4] for k, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def receive(self):
        message = b""
        while True:
            first, second = self._exact(2)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._exact(8))[0]
            payload = self._exact(n)
            opcode = first & 0x0F
            if opcode == 8:
                raise driver_error("DevTools closed the WebSocket")
            if opcode in (0, 1, 2):
                message += payload
                if first & 0x80:
                    return message.decode()


class chromium:
    """Headless Chromium with one page; work_dir holds its home and profile."""

    def __init__(self, work_dir, timeout=60, size=(1000, 800)):
        self.timeout = timeout
        home = os.path.join(work_dir, "home")
        profile = os.path.join(work_dir, "profile")
        os.makedirs(home, exist_ok=True)
        os.makedirs(profile, exist_ok=True)
        active_port = os.path.join(profile, "DevToolsActivePort")
        if os.path.exists(active_port):
            os.remove(active_port)
        flags = ["--headless", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--remote-debugging-port=0", f"--user-data-dir={profile}",
                 f"--window-size={size[0]},{size[1]}", "--hide-scrollbars"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.log = open(os.path.join(work_dir, "chromium.log"), "w")
        self.process = subprocess.Popen(["chromium", *flags, "about:blank"], stdout=self.log,
                                        stderr=self.log, env=dict(os.environ, HOME=home))
        port = None
        deadline = time.monotonic() + timeout
        while port is None and time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise driver_error(f"chromium exited {self.process.returncode}")
            try:
                with open(active_port) as f:
                    port = int(f.readline())
            except (OSError, ValueError):
                time.sleep(0.1)
        if port is None:
            raise driver_error(f"chromium opened no DevTools port in {timeout} s")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/version", timeout=timeout) as r:
            browser_url = json.load(r)["webSocketDebuggerUrl"]
        self.ws = websocket(browser_url, timeout)
        self.next_id = 0
        self.events = []
        target = self.command("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.command("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        self.command("Page.enable", session=True)
        self.command("Runtime.enable", session=True)

    def close(self):
        try:
            self.command("Browser.close")
        except (driver_error, OSError):
            pass
        try:
            self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def command(self, method, params=None, session=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        self.ws.send(json.dumps(message))
        while True:
            answer = json.loads(self.ws.receive())
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise driver_error(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def page(self, method, params=None):
        return self.command(method, params, session=True)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise driver_error(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, what):
        """Evaluates expression until it is true; its value. Fails after the timeout."""
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.1)
        raise driver_error(f"not within {self.timeout} s: {what}")

    def navigate(self, url):
        self.page("Page.navigate", {"url": url})
        self.wait_for(f"document.readyState === 'complete' && location.href === {json.dumps(url)}",
                      f"{url} loaded")

    def key(self, key, code=None, text=None, windows_code=0):
        down = {"type": "keyDown", "key": key, "code": code or key,
                "windowsVirtualKeyCode": windows_code}
        if text is not None:
            down["text"] = text
        self.page("Input.dispatchKeyEvent", down)
        self.page("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code or key,
                                              "windowsVirtualKeyCode": windows_code})

    def tab(self):
        self.key("Tab", windows_code=9)

    def enter(self):
        self.key("Enter", text="\r", windows_code=13)

    def escape(self):
        self.key("Escape", windows_code=27)

    def type_text(self, text):
        self.page("Input.insertText", {"text": text})

    def move_mouse(self, x, y):
        self.page("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})

    def screenshot(self, path):
        data = self.page("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
