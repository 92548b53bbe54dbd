#!/usr/bin/env python3
"""Renders result pages, console pages and graphs and checks them the way a reader's browser
would see them: well-formed (xmllint for SVG, tidy for HTML), self-contained (nothing in the
text that fetches, and no request in headless Chromium's network log), no console message, every
hostile name shown as text, and screenshots at desktop and phone widths, light and dark, that
are not blank.

  check_pages.py --fixture PROGRAM [--analyzer PROGRAM --demos FOLDER] --out FOLDER
"""
import argparse
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

HOSTILE = '<script>alert(1)</script>&"'
HOSTILE_TITLE = 'Cup <final> & "friends"'
SVG_NAMESPACE = 'xmlns="http://www.w3.org/2000/svg"'

failures = []
lock = threading.Lock()


def fail(what):
    with lock:
        failures.append(what)
        print("FAIL: " + what, flush=True)


def run(args, **kw):
    return subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          timeout=120, **kw)


class DomText(html.parser.HTMLParser):
    """The text a reader sees, and the elements that would run or fetch something."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = []
        self.active = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "iframe", "object", "embed", "img", "link", "image", "use",
                   "audio", "video", "source", "foreignobject"):
            self.active.append(tag)
        for name, value in attrs:
            if name.startswith("on") or (name in ("src", "href", "xlink:href") and value):
                self.active.append(f"{tag} {name}={value}")
        if tag == "style":
            self.skip += 1

    def handle_endtag(self, tag):
        if tag == "style" and self.skip:
            self.skip -= 1

    def handle_data(self, data):
        if not self.skip:
            self.text.append(data)


EXTERNAL = [
    (re.compile(r"https?:", re.I), "an http(s) address"),
    (re.compile(r"\bsrc\s*=", re.I), "a src attribute"),
    (re.compile(r"\bhref\s*=", re.I), "an href attribute"),
    (re.compile(r"url\(\s*['\"]?(?!#)", re.I), "a url() to something outside"),
    (re.compile(r"@import", re.I), "an @import"),
    (re.compile(r"<script", re.I), "a script element"),
    (re.compile(r"<link", re.I), "a link element"),
    (re.compile(r"@font-face", re.I), "a web font"),
]


def check_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if path.endswith(".svg"):
        text = text.replace(SVG_NAMESPACE, "", 1)
    for pattern, what in EXTERNAL:
        m = pattern.search(text)
        if m:
            fail(f"{path} holds {what}: ...{text[max(0, m.start() - 40):m.end() + 40]!r}...")
    return text


def check_well_formed(path):
    if path.endswith(".svg"):
        r = run(["xmllint", "--noout", path])
        if r.returncode != 0:
            fail(f"xmllint {path}: {r.stderr.strip()[:2000]}")
    else:
        # Empty spans are our colour swatches: drawn by the style sheet, on purpose.
        r = run(["tidy", "-e", "-q", "--drop-empty-elements", "no", path])
        if r.returncode != 0:
            fail(f"tidy {path} (status {r.returncode}): {r.stderr.strip()[:2000]}")


class Browser:
    def __init__(self, out):
        self.chromium = shutil.which("chromium") or shutil.which("chromium-browser")
        if not self.chromium:
            fail("no chromium on PATH (scripts/install-deps.sh installs it)")
        self.out = out
        self.local = threading.local()
        self.profiles = 0

    def start(self, extra, url, netlog=None):
        # One profile folder per worker thread: two browsers never share one.
        if not hasattr(self.local, "profile"):
            with lock:
                self.profiles += 1
                self.local.profile = os.path.join(self.out, f"chromium-profile-{self.profiles}")
        args = [self.chromium, "--headless", "--no-sandbox", "--disable-gpu",
                f"--user-data-dir={self.local.profile}", "--no-first-run", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--hide-scrollbars",
                "--enable-logging=stderr", "--v=0"]
        if netlog:
            args.append(f"--log-net-log={netlog}")
        return run(args + extra + [url])

    def console_errors(self, stderr):
        return [line for line in stderr.splitlines()
                if "CONSOLE" in line or "Failed to load resource" in line
                or "Refused to" in line]

    def page_requests(self, netlog):
        """Every request the page itself made (Chromium's own start-up requests carry no
        origin) for anything but a local file."""
        try:
            with open(netlog, encoding="utf-8") as f:
                events = json.load(f).get("events", [])
        except (OSError, ValueError) as e:
            fail(f"network log {netlog} unreadable: {e}")
            return []
        found = []
        for e in events:
            p = e.get("params") or {}
            url = p.get("url", "")
            if "initiator" in p and p["initiator"] != "not an origin" and not url.startswith("file:"):
                found.append(url)
        return found

    def dump(self, path):
        url = "file://" + os.path.abspath(path)
        netlog = os.path.join(self.out, os.path.basename(path) + ".netlog.json")
        r = self.start(["--dump-dom"], url, netlog)
        if r.returncode != 0 or "<body" not in r.stdout and "<svg" not in r.stdout:
            fail(f"{path} did not load (status {r.returncode}): {r.stderr[-1500:]}")
            return ""
        for line in self.console_errors(r.stderr):
            fail(f"{path}: the browser logged: {line}")
        for url in self.page_requests(netlog):
            fail(f"{path} asked for {url}")
        return r.stdout

    def screenshot(self, path, width, height, dark):
        name = f"{os.path.basename(path)}-{width}-{'dark' if dark else 'light'}.png"
        shot = os.path.join(self.out, name)
        if os.path.exists(shot):
            os.remove(shot)
        # Blink's preferred colour scheme: 0 dark, 1 light.
        r = self.start([f"--screenshot={shot}", f"--window-size={width},{height}",
                        f"--blink-settings=preferredColorScheme={0 if dark else 1}"],
                       "file://" + os.path.abspath(path))
        if r.returncode != 0 or not os.path.exists(shot):
            fail(f"no screenshot of {path} at {width}: {r.stderr[-1500:]}")
            return
        for line in self.console_errors(r.stderr):
            fail(f"{path}: the browser logged: {line}")
        # A page that shows nothing is one colour all over.
        r = run(["convert", shot, "-format", "%[fx:standard_deviation]", "info:"])
        if r.returncode == 0 and float(r.stdout.strip() or 0) < 0.02:
            fail(f"{shot} is blank")
        print(f"screenshot {shot}", flush=True)


def check_file(browser, path, expect_texts):
    print(f"checking {path}", flush=True)
    check_text(path)
    check_well_formed(path)
    dom = browser.dump(path)
    if not dom:
        return
    parser = DomText()
    parser.feed(dom)
    for element in parser.active:
        fail(f"{path}: the loaded page holds {element}")
    text = "".join(parser.text)
    for expected in expect_texts:
        if expected not in text:
            fail(f"{path}: the page's text lacks {expected!r}")
    sizes = ((1280, 2400), (390, 2400)) if path.endswith(".html") else ((900, 500),)
    for width, height in sizes:
        for dark in (False, True):
            browser.screenshot(path, width, height, dark)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--analyzer")
    ap.add_argument("--demos")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    out = os.path.abspath(a.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    config = os.path.join(out, "hostile.cfg")
    with open(config, "w", encoding="utf-8") as f:
        f.write(f"title = {HOSTILE_TITLE}\n<bad key> = 1\n")
    browser = Browser(out)

    # Hand-built matches: a series with every section kind, a single demo with other options.
    runs = [
        ("series", "series", f" /h /w /b1 /c:{config} /lh /gkt+"),
        ("single", "single", f" /h /nz /b3 /c:{config} /gkt+"),
        ("bars", "single", f" /h /nc /b2 /c:{config} /t3 /gk+"),
    ]
    checks = []
    for stem, kind, tokens in runs:
        r = run([a.fixture, out, stem, kind, tokens])
        if r.returncode != 0:
            fail(f"{a.fixture} {stem}: {r.stderr}")
            continue
        for path in r.stdout.split():
            # A graph's names are in its labels, which the DOM text holds as well.
            texts = [HOSTILE]
            if path.endswith(".html"):
                texts.append(HOSTILE_TITLE)
            if path.endswith(f"{stem}.html"):
                texts += ["<bad key>", "Winner"]
            checks.append((path, texts))
    # The machine is shared: a few browsers at a time.
    with ThreadPoolExecutor(max_workers=3) as pool:
        for f in [pool.submit(check_file, browser, p, t) for p, t in checks]:
            f.result()

    if failures:
        print(f"\n{len(failures)} problem(s)")
        return 1
    print("every page and graph checks out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
