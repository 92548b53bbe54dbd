#!/usr/bin/env python3
"""The Windows package as a Windows user meets it, under wine on a private Xvfb.

Unpacks the zip into a fresh folder and a fresh wine prefix (nothing from the build tree is on
any path), starts kelbo-dravlon.exe from there and, by keyboard only: opens a real demo, runs,
goes through the first run's configuration window choosing the zip's own kelbo1.exe, and then
checks that the result page and its JSON are in the temporary folder, that the options were
reset, and that `wine reg query` shows both settings. On the way it reads each window's style,
client size and place through Win32 (tests/e2e/WindowFacts.cpp) and holds them to the
windows' declared frames. With --pictures it also saves each window as shown.

Exit status 0 when all holds, 1 on a failure, 77 (skip) when a tool is missing.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Skip, Timeout, WaitFor  # noqa: E402

MAIN = "Kelbo Dravlon"
DEMO_DIALOG = "Open Quake 1/2/QW Demo File"
CONFIG = "Configuration"
PROGRAM_DIALOG = "Open Kelbo Program File"
ABOUT = "About Dravlon"
KEY = r"HKCU\Software\Kelbo Dravlon"

# Each window's declared frame: client width and height (the main window's menu bar is Qt's
# own, drawn inside the Win32 client area, so its height is added), resizable, maximize box,
# minimize box, system menu.
FRAMES = {
    MAIN: (600, 403, False, False, True, True),
    CONFIG: (219, 88, False, True, True, True),
    ABOUT: (321, 246, False, True, True, True),
}


class Failure(AssertionError):
    pass


def Check(condition, message):
    if not condition:
        raise Failure(message)


def WinePath(path):
    """A host path as wine's Z: drive shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Session:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="kelbo wine e2e ")
        self.prefix = os.path.join(self.work, "prefix")
        self.display = xsession.Display(1024, 768)
        self.program = None
        env = self.display.Env()
        for name in list(env):
            if name.startswith(("QT_", "WINEQT_")) or name == "WINEPATH":
                del env[name]
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        # The analyzer opens its pages with the desktop's opener; here nothing is to open.
        stub = os.path.join(self.work, "no-opener")
        os.makedirs(stub)
        with open(os.path.join(stub, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(stub, "xdg-open"), 0o755)
        env["PATH"] = stub + os.pathsep + env.get("PATH", "")
        self.env = env

    def Run(self, *command, **kwargs):
        """A wine command whose output goes to a file: wine's own services inherit it."""
        log = os.path.join(self.work, "command.log")
        with open(log, "w") as out:
            status = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, timeout=120, **kwargs).returncode
        with open(log) as f:
            return status, f.read()

    def Close(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        subprocess.run(["wineserver", "-k"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.display.Close()
        shutil.rmtree(self.work, ignore_errors=True)

    # --- the windows ---------------------------------------------------------------------

    def Find(self, title):
        """Drawing its own frames, wine makes every window override-redirect, the flag that
        marks a popup for xsession: here a window is known by its title alone."""
        for window in reversed(self.display.Windows()):
            if window.title == title:
                return window
        return None

    def Titles(self):
        return sorted(w.title for w in self.display.Windows() if w.title)

    def Wait(self, title, timeout=30):
        return WaitFor("window %r" % title, lambda: self.Find(title), timeout=timeout)

    def Gone(self, title, timeout=30):
        WaitFor("window %r to close" % title, lambda: self.Find(title) is None, timeout=timeout)

    def Keys(self, title, *keys):
        self.display.Activate(self.Wait(title))
        self.display.Keys(*keys)

    def Press(self, title, keys, appears, attempts=4):
        """A key that follows a dialog's close at once can meet the window before its handler
        has unwound; pressed again, it is harmless."""
        for _ in range(attempts):
            self.Keys(title, *keys)
            try:
                return self.Wait(appears, timeout=4)
            except Timeout:
                print("no %r after %s in %r: pressing it again" % (appears, "+".join(keys), title),
                      flush=True)
        raise Failure("%s in %r never showed %r" % ("+".join(keys), title, appears))

    def ChooseFile(self, title, path):
        self.display.Activate(self.Wait(title))
        self.display.Type(path)
        for _ in range(4):
            self.display.Keys("Return")
            try:
                return self.Gone(title, timeout=4)
            except Timeout:
                continue
        raise Failure("file dialog %r did not take %r" % (title, path))

    def Facts(self, title):
        status, out = self.Run("wine", self.args.window_facts, title)
        Check(status == 0, "WindowFacts failed: %s" % out)
        line = [l for l in out.splitlines() if l.startswith(title + "|")]
        Check(line and "|found|" in line[0], "Win32 finds no window %r: %s" % (title, out))
        _, _, flags, client, outer, screen = line[0].split("|")
        return ([int(v) for v in flags.split()], [int(v) for v in client.split()],
                [int(v) for v in outer.split()], [int(v) for v in screen.split()])

    def CheckFrame(self, title):
        flags, client, outer, screen = self.Facts(title)
        width, height, resizable, maximize, minimize, sysmenu = FRAMES[title]
        Check(flags == [resizable, maximize, minimize, sysmenu],
              "%r: resizable, maximize, minimize, system menu = %r, want %r"
              % (title, flags, [int(resizable), int(maximize), int(minimize), int(sysmenu)]))
        Check(client[0] == width, "%r: client width %d, want %d" % (title, client[0], width))
        extra = client[1] - height
        Check(extra == 0 or (title == MAIN and 15 <= extra <= 30),
              "%r: client height %d, want %d%s" % (title, client[1], height,
                                                   " and the menu bar" if title == MAIN else ""))
        x, y, w, h = outer
        print("%s: Win32 client %r, window %r, screen %r" % (title, client, outer, screen),
              flush=True)
        Check(abs(2 * x + w - screen[0]) <= 1 and abs(2 * y + h - screen[1]) <= 1,
              "%r at %d,%d (%dx%d) is not centred on the %dx%d screen"
              % (title, x, y, w, h, screen[0], screen[1]))
        print("%s: frame, client %dx%d, centred at %d,%d" % (title, client[0], client[1], x, y),
              flush=True)

    def Picture(self, title, name):
        if not self.args.pictures:
            return
        window = self.Wait(title)
        time.sleep(0.5)  # the first frame drawn, and the focus shown
        out = os.path.join(self.args.pictures, name)
        subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (window.width, window.height, window.x, window.y),
                        "+repage", out], check=True, stdin=subprocess.DEVNULL, timeout=60)
        print("picture of %r: %s" % (title, out), flush=True)


def Scenario(s, args):
    app = os.path.join(s.work, "app")
    with zipfile.ZipFile(args.zip) as z:
        z.extractall(app)
    folders = glob.glob(os.path.join(app, "kelbo-dravlon-*-win64"))
    Check(len(folders) == 1, "the zip holds no single kelbo-dravlon-*-win64 folder")
    folder = folders[0]
    status = subprocess.run(["bash", args.prefix_script, s.prefix], env=s.env,
                            stdin=subprocess.DEVNULL, timeout=300).returncode
    Check(status == 0, "the wine prefix could not be made")
    # A real demo where a Windows user keeps it.
    demo_name = os.path.basename(args.demo)
    stem = os.path.splitext(demo_name)[0]
    os.makedirs(os.path.join(s.prefix, "drive_c", "kd"))
    shutil.copy(args.demo, os.path.join(s.prefix, "drive_c", "kd", demo_name))
    demo = "C:\\kd\\" + demo_name
    analyzer = WinePath(os.path.join(folder, "kelbo1.exe"))
    config = WinePath(os.path.join(folder, "kelbo1.cfg"))

    log = open(os.path.join(s.work, "program.log"), "w")
    s.program = subprocess.Popen(["wine", os.path.join(folder, "kelbo-dravlon.exe")], env=s.env,
                                 cwd=s.work, stdin=subprocess.DEVNULL, stdout=log,
                                 stderr=subprocess.STDOUT)
    started = time.monotonic()
    # The first program on a new prefix also waits for wine to take in its fonts.
    s.Wait(MAIN, timeout=120)
    print("main window after %.1f s" % (time.monotonic() - started), flush=True)
    s.CheckFrame(MAIN)
    s.Picture(MAIN, "main-window-windows.png")

    s.Press(MAIN, ["alt+o"], DEMO_DIALOG)
    s.ChooseFile(DEMO_DIALOG, demo)
    s.Press(MAIN, ["alt+r"], CONFIG)
    s.CheckFrame(CONFIG)
    s.Picture(CONFIG, "configuration-window-windows.png")
    status, out = s.Run("wine", "reg", "query", KEY)
    Check(status != 0, "settings stored before OK: %s" % out)
    s.Press(CONFIG, ["alt+b"], PROGRAM_DIALOG)
    s.ChooseFile(PROGRAM_DIALOG, analyzer)
    s.Keys(CONFIG, "alt+o")
    s.Gone(CONFIG)

    temp = glob.glob(os.path.join(s.prefix, "drive_c", "users", "*", "Temp"))
    Check(len(temp) == 1, "no single temporary folder in the prefix: %r" % temp)
    page = os.path.join(temp[0], stem + ".html")
    data = os.path.join(temp[0], stem + ".json")
    WaitFor("the result page %s" % page, lambda: os.path.exists(page) and os.path.exists(data),
            timeout=120)
    with open(page, "rb") as f:
        Check(b"</html>" in f.read(), "the result page is incomplete")
    print("result page: %s" % page, flush=True)

    status, out = s.Run("wine", "reg", "query", KEY)
    Check(status == 0, "nothing stored: %s" % out)
    values = {}
    for line in out.splitlines():
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1] == "REG_SZ":
            values[parts[0]] = parts[2]
    Check(values == {"Kelbo Path": analyzer, "Kelbo Config File": config},
          "stored: %r, want %r" % (values, {"Kelbo Path": analyzer, "Kelbo Config File": config}))
    print("stored: %r" % values, flush=True)

    # The reset: no demo is held, so Run is unavailable and its key starts nothing; Open's
    # dialog starts with no file name.
    before = os.path.getmtime(page)
    s.Keys(MAIN, "alt+r")
    time.sleep(2)
    Check(s.Find(CONFIG) is None and os.path.getmtime(page) == before,
          "Run acted after the reset")
    s.Keys(MAIN, "alt+h", "a")
    s.Wait(ABOUT)
    s.CheckFrame(ABOUT)
    s.Picture(ABOUT, "about-window-windows.png")
    s.Keys(ABOUT, "Escape")
    s.Keys(MAIN, "alt+F4")
    WaitFor("the program to end", lambda: s.program.poll() is not None, timeout=30)
    Check(s.program.returncode == 0, "the program ended with status %d" % s.program.returncode)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--window-facts", required=True)
    parser.add_argument("--prefix-script", required=True)
    parser.add_argument("--pictures")
    args = parser.parse_args()
    try:
        xsession.NeedTools("wine", "wineserver", "import")
        s = Session(args)
    except Skip as why:
        print("skipped: %s" % why, flush=True)
        return xsession.SKIP
    try:
        Scenario(s, args)
    except (Failure, Timeout) as failure:
        print("FAILED: %s" % failure, flush=True)
        print("windows now: %r" % s.Titles(), flush=True)
        print("\n".join(s.display.trace), flush=True)
        log = os.path.join(s.work, "program.log")
        if os.path.exists(log):
            with open(log, errors="replace") as f:
                print("program output:\n" + f.read()[-3000:], flush=True)
        return 1
    finally:
        s.Close()
    print("passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
