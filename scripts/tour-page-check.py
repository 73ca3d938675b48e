#!/usr/bin/python3
"""Opens the tour's page in headless Chromium, as a person would open it, and
checks what the browser shows against the tour's own record (steps.json):
every step is there in order with its title and caption, and every
screenshot the step took loaded as a picture. Saves a rendering of the whole
page, and a smaller one for the README.

    scripts/tour-page-check.py <tour folder> <rendering.png> [<small.png>]

Drives Debian's chromium through chromedriver (package chromium-driver) with
its W3C HTTP interface; nothing but the standard library is needed here.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# This machine has no outside network: every background connection would be
# refused (and retried), so they are switched off; root needs --no-sandbox.
FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-dev-shm-usage", "--hide-scrollbars", "--window-size=1280,900"]
SMALL_WIDTH = 900


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.read().decode(errors='replace')[:400]}") from None

    def s(self, method, path, body=None, timeout=60):
        return self.call(method, f"/session/{self.session}{path}", body, timeout)

    def script(self, source, *args):
        return self.s("POST", "/execute/sync", {"script": source, "args": list(args)})

    def cdp(self, cmd, params):
        return self.s("POST", "/goog/cdp/execute", {"cmd": cmd, "params": params}, timeout=120)


READ_PAGE = """
return Array.from(document.querySelectorAll('div.step')).map(step => {
  const h2 = step.querySelector('h2');
  const cap = step.querySelector('p.cap');
  const shown = el => !!el && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  return {
    id: step.id,
    title: h2 ? h2.innerText : '',
    titleShown: shown(h2),
    caption: cap ? cap.innerText : '',
    captionShown: shown(cap),
    images: Array.from(step.querySelectorAll('img')).map(img => ({
      src: img.getAttribute('src'), complete: img.complete,
      width: img.naturalWidth, height: img.naturalHeight, shown: shown(img)})),
  };
});
"""

ALL_LOADED = """
return document.readyState === 'complete' &&
       Array.from(document.images).every(img => img.complete);
"""


def compare(record, page):
    """Problems found, one line each; empty when the page shows the record."""
    problems = []
    if len(page) != len(record):
        problems.append(f"the page shows {len(page)} steps, the tour recorded {len(record)}")
    for step, shown in zip(record, page):
        n = step["number"]
        title = " ".join(shown["title"].split())
        want = " ".join(f"{n}. {step['title']}".split())
        if not title.startswith(want) or not shown["titleShown"]:
            problems.append(f"step {n}: title {title!r} is not {want!r}")
        if step["caption"]:
            caption = " ".join(shown["caption"].split())
            if caption != " ".join(step["caption"].split()) or not shown["captionShown"]:
                problems.append(f"step {n}: caption {caption!r} is not {step['caption']!r}")
        by_src = {img["src"]: img for img in shown["images"]}
        for shot in step["screenshots"]:
            img = by_src.get(shot)
            if img is None:
                problems.append(f"step {n}: screenshot {shot} is not on the page")
            elif not (img["complete"] and img["width"] > 0 and img["height"] > 0 and img["shown"]):
                problems.append(f"step {n}: screenshot {shot} did not load ({img})")
        if step["outcome"] == "passed" and not step["screenshots"]:
            problems.append(f"step {n}: passed without a screenshot")
    return problems


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder, out = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    small = os.path.abspath(argv[3]) if len(argv) == 4 else None
    page_file = os.path.join(folder, "index.html")
    try:
        with open(os.path.join(folder, "steps.json"), encoding="utf-8") as f:
            record = json.load(f)
    except (OSError, ValueError) as e:
        print(f"tour page: no usable steps.json in {folder}: {e}", file=sys.stderr)
        return 1
    if not os.path.isfile(page_file):
        print(f"tour page: no {page_file}", file=sys.stderr)
        return 1
    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print(f"tour page: {tool} is missing (scripts/setup.sh test installs it)", file=sys.stderr)
            return 1

    profile = tempfile.mkdtemp(prefix="zq-chromium-")
    port = free_port()
    driver_log = open(os.path.join(profile, "chromedriver.log"), "w")
    proc = subprocess.Popen([CHROMEDRIVER, f"--port={port}"], stdout=driver_log, stderr=subprocess.STDOUT)
    d = Driver(port)
    try:
        deadline = time.monotonic() + 30
        while True:
            try:
                if (d.call("GET", "/status", timeout=5) or {}).get("ready"):
                    break
            except (OSError, RuntimeError):
                pass
            if time.monotonic() > deadline or proc.poll() is not None:
                raise RuntimeError("chromedriver did not start")
            time.sleep(0.2)
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": CHROMIUM,
                                   "args": FLAGS + [f"--user-data-dir={profile}/user-data"]}}}}
        d.session = d.call("POST", "/session", caps, timeout=120)["sessionId"]
        d.s("POST", "/url", {"url": "file://" + page_file}, timeout=120)
        deadline = time.monotonic() + 60
        while not d.script(ALL_LOADED):
            if time.monotonic() > deadline:
                break  # compared below: the pictures that never loaded are named
            time.sleep(0.2)
        shown = d.script(READ_PAGE)
        problems = compare(record, shown)

        size = d.script("return [document.documentElement.scrollWidth, document.documentElement.scrollHeight];")
        shot = d.cdp("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True,
                                                 "clip": {"x": 0, "y": 0, "width": size[0], "height": size[1],
                                                          "scale": 1}})
        with open(out, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        if small:
            shot = d.cdp("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True,
                                                     "clip": {"x": 0, "y": 0, "width": size[0], "height": size[1],
                                                              "scale": SMALL_WIDTH / size[0]}})
            with open(small, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
    except (OSError, RuntimeError, KeyError, TypeError) as e:
        print(f"tour page: the browser check failed: {e}", file=sys.stderr)
        return 1
    finally:
        if d.session:
            try:
                d.call("DELETE", f"/session/{d.session}", timeout=30)
            except (OSError, RuntimeError):
                pass
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
        driver_log.close()
        shutil.rmtree(profile, ignore_errors=True)

    pictures = sum(len(s["screenshots"]) for s in record)
    if problems:
        for p in problems:
            print(f"tour page: {p}", file=sys.stderr)
        print(f"tour page: FAILED ({len(problems)} problems); rendering: {out}", file=sys.stderr)
        return 1
    print(f"tour page: {len(record)} steps with their captions and {pictures} screenshots shown in Chromium; "
          f"rendering: {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
