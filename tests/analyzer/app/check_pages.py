#!/usr/bin/env python3
"""Renders result pages, console pages and graphs and checks them the way a reader's browser
would see them: well-formed (xmllint for SVG, tidy for HTML), self-contained (nothing in the
text that fetches, and no request in headless Chromium's network log), no console message, every
hostile name shown as text, screenshots at desktop and phone widths, light and dark, that
are not blank, and on paper every totals row printed and none alone atop a page.

  check_pages.py --fixture PROGRAM [--analyzer PROGRAM --demos FOLDER] --out FOLDER
"""
import argparse
import html
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

from printed_text import page_runs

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
    # The markup and the style sheets only: an address a player typed is text, not a request.
    text = "\n".join(re.findall(r"<[^>]*>", text) +
                     re.findall(r"<style[^>]*>(.*?)</style>", text, re.S))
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


ALL_SHOTS = ((1280, 2400, False), (1280, 2400, True), (390, 2400, False), (390, 2400, True))
GRAPH_SHOTS = ((900, 500, False), (900, 500, True))
FEW_SHOTS = ((1280, 2400, False), (390, 2400, True))


def check_file(browser, path, expect_texts, shots=None):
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
    if shots is None:
        shots = ALL_SHOTS if path.endswith(".html") else GRAPH_SHOTS
    for width, height, dark in shots:
        browser.screenshot(path, width, height, dark)


def check_print(browser, path):
    """The page printed by Chromium: every totals row on paper once (none left in a scrolling
    box that paper cuts off, none repeated on every page), and none alone atop a page."""
    pdf = os.path.join(browser.out, os.path.basename(path) + ".pdf")
    r = browser.start([f"--print-to-pdf={pdf}", "--no-pdf-header-footer"],
                      "file://" + os.path.abspath(path))
    if r.returncode != 0 or not os.path.exists(pdf):
        fail(f"{path} did not print: {r.stderr[-1500:]}")
        return
    with open(path, encoding="utf-8") as f:
        totals = [html.unescape(t) for t in
                  re.findall(r'<tfoot><tr><th scope="row" class="l">([^<]*)</th>', f.read())]
    # One text a page: a label may be drawn in more than one run.
    pages = ["".join(runs) for runs in page_runs(pdf)]
    printed = sum(page.count(t) for t in set(totals) for page in pages)
    if printed != len(totals):
        # Each once: none cut off in a scrolling box, none again on every page.
        fail(f"{path}: {printed} totals rows on paper for the {len(totals)} it holds")
    for number, page in enumerate(pages, 1):
        if any(page.startswith(t) for t in totals):
            fail(f"{path}: printed page {number} starts with the totals row {page[:40]!r}")
    print(f"printed {path}: {len(pages)} pages", flush=True)


def hostile_demo(path):
    """A small Quake 1 deathmatch demo whose player and level title are markup: Ranger kills
    the hostile name five times and a teammate once (so teams are told by pants colour), and a
    third player never scores (a null player)."""
    def string(text):
        return text.encode("latin-1") + b"\0"

    def block(messages):
        return struct.pack("<i3f", len(messages), 0, 0, 0) + messages

    def frags(slot, value):
        return bytes([14, slot]) + struct.pack("<h", value)

    info = (struct.pack("<BiBB", 11, 15, 8, 1) + string('The <b>Dark</b> & "co"')
            + string("maps/dm3.bsp") + string("progs/player.mdl") + string("")
            + string("weapons/ric1.wav") + string(""))
    names = (struct.pack("<Bf", 7, 1.0) + bytes([13, 0]) + string(HOSTILE)
             + bytes([17, 0, 0x4D]) + bytes([13, 1]) + string("Ranger") + bytes([17, 1, 0xD4])
             + bytes([13, 2]) + string("idle") + bytes([17, 2, 0x04])
             + frags(0, 0) + frags(1, 0) + frags(2, 0))
    play = b""
    for t in range(1, 6):
        play += struct.pack("<Bf", 7, 1.0 + 10 * t)
        play += bytes([8]) + string(f"{HOSTILE} rides Ranger's rocket\n") + frags(1, t)
    play += bytes([8]) + string("Ranger checks his glasses\n") + frags(1, 4)
    play += bytes([8]) + string(f"\x01{HOSTILE}: gg <i>all</i>\n")
    end = struct.pack("<Bf", 7, 61.0) + bytes([2])
    with open(path, "wb") as f:
        f.write(b"-1\n" + block(info) + block(names) + block(play) + block(end))


# Real deathmatch demos and a text each page must show.
REAL = [
    ("nq15-dm-12players-dm6.dem", ["Duke Nukem", "dm6"]),
    ("nq15-dm-9players-dm6.dem", ["dm6"]),
    ("qw28-dm-2players-start.qwd", ["Mongoose"]),
    ("q2-34-duel-q2rdm2.dm2", ["q2rdm2"]),
    ("q2-34-dm-3bots.dm2", []),
    ("nq15-ctf-ctf1-16players.dem", ["ctf1", "cad man", "red wins by 281", "Carriers killed"]),
    ("qw28-mvd-duel-aerowalk.mvd", ["aerowalk", "reppie", "Items taken", "Mega health"]),
]

# Two real demos as the two halves of one match: a series, its graphs running on across both.
SERIES = [("final1.dem", "nq15-dm-9players-dm6.dem"), ("final2.dem", "nq15-dm-12players-dm6.dem")]
SERIES_ALIAS = "alias = shortncurly => curly.3s\n"


def analyzer_runs(a, out, config):
    """The real program: on a demo made hostile here and on the real demos, each in a folder
    of its own so that no two make a series."""
    checks = []
    demos = [("hostile", None, [HOSTILE, 'The <b>Dark</b> & "co"', HOSTILE_TITLE])]
    if a.demos and os.path.isdir(a.demos):
        demos += [(name, os.path.join(a.demos, name), texts) for name, texts in REAL]
        demos.append(("series", [os.path.join(a.demos, s) for _, s in SERIES],
                      ["All maps", "2 demos together"]))
    else:
        print(f"no real demos at {a.demos}: the hand-built and hostile ones only")
    for name, source, texts in demos:
        folder = os.path.join(out, "program-" + name.replace(".", "-"))
        os.makedirs(folder)
        demo = os.path.join(folder, name if source else "hostile.dem")
        if isinstance(source, list):
            for (copy, _), real in zip(SERIES, source):
                shutil.copyfile(real, os.path.join(folder, copy))
            demo = os.path.join(folder, SERIES[0][0])
        elif source:
            shutil.copyfile(source, demo)
        else:
            hostile_demo(demo)
        # The front end's usual switches, all players shown, every graph and the HTML log.
        used = config
        if isinstance(source, list):
            # The two recordings share no name: a player who played in both under two names
            # joins them into one match.
            used = os.path.join(folder, "series.cfg")
            with open(config, encoding="utf-8") as f, open(used, "w", encoding="utf-8") as g:
                g.write(f.read() + SERIES_ALIAS)
        tokens = f" /h /d /c:{used} /lih /gkt+"
        r = run([a.analyzer, demo] + tokens.split(), env=dict(os.environ, PATH=""))
        if r.returncode != 0:
            fail(f"{a.analyzer} {name}: status {r.returncode}: {r.stderr}")
            continue
        for entry in sorted(os.listdir(folder)):
            path = os.path.join(folder, entry)
            # Every shot of the hostile demo's pages; of a real one's page one at each width,
            # of its other files none (each is still loaded and checked).
            if entry.endswith(".html"):
                console = "-console" in entry
                shots = None if not source else () if console else FEW_SHOTS
                checks.append((path, ([] if console else texts) + [HOSTILE_TITLE], shots))
            elif entry.endswith(".svg"):
                checks.append((path, [], None if not source else ()))
        for expected in ("html", "-ways.svg", "-time.svg", "-console.html"):
            if not any(e.endswith(expected) for e in os.listdir(folder)):
                fail(f"{name}: no *{expected} written")
    return checks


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
        # 50 players: the big kill chart and the graphs at their largest
        ("crowd", "crowd", f" /h /b1 /c:{config} /gkt+"),
    ]
    checks = []
    for stem, kind, tokens in runs:
        r = run([a.fixture, out, stem, kind, tokens])
        if r.returncode != 0:
            fail(f"{a.fixture} {stem}: {r.stderr}")
            continue
        for path in r.stdout.split():
            # A graph's names are in its labels, which the DOM text holds as well.
            texts = [HOSTILE] if kind != "crowd" else []
            if path.endswith(".html"):
                texts.append(HOSTILE_TITLE)
            if path.endswith(f"{stem}.html"):
                # A team game's head names the winning team; only a players' game a winner.
                texts += ["<bad key>", "Winner" if kind == "crowd" else "red wins by"]
            # The series with every shot; the other option sets' pages at each width once.
            shots = None if kind == "series" else FEW_SHOTS if path.endswith(".html") else ()
            checks.append((path, texts, shots))
    if a.analyzer:
        checks += analyzer_runs(a, out, config)
    # On paper: the hand-built series with its kill charts per weapon, the crowd's big kill
    # chart and the real series.
    printed = [path for path, _, _ in checks
               if path.endswith(("series.html", "crowd.html", "program-series/final1.html"))]
    # The machine is shared: a few browsers at a time.
    with ThreadPoolExecutor(max_workers=3) as pool:
        for f in [pool.submit(check_file, browser, *c) for c in checks] + \
                 [pool.submit(check_print, browser, p) for p in printed]:
            f.result()

    if failures:
        print(f"\n{len(failures)} problem(s)")
        return 1
    print("every page and graph checks out")
    return 0


if __name__ == "__main__":
    sys.exit(main())
