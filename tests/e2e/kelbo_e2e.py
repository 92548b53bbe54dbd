#!/usr/bin/env python3
"""Drives the real kelbo-dravlon by keyboard on a private X display and checks what reaches
the analyzer.

The analyzer is the recording kelbo1.exe from tests/support: it writes its argv and current
directory to $KELBO_RECORD_FILE. Every case starts the program afresh, with a per-user hive of
its own, in folders whose names hold blanks, and acts only through keys a user would press:
access letters, Tab, Space, and file names typed into the file dialogs.

Usage: kelbo_e2e.py --program build/.../kelbo-dravlon --recorder build/.../kelbo1.exe
Exits 77 (skipped) when Xvfb, xdotool or libX11 is missing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from xsession import Timeout, WaitFor  # noqa: E402

MAIN = "Kelbo Dravlon"
CONFIG = "Configuration"
DEMO_DIALOG = "Open Quake 1/2/QW Demo File"
PROGRAM_DIALOG = "Open Kelbo Program File"
ERROR_BOX = "ERROR"
ABOUT = "About Dravlon"

HIVE_SECTION = "[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon]"

# The main window's keyboard focus chain, in tab order. Panel1 and its buttons take no focus.
TAB_CHAIN = ["CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "Edit1", "Edit2",
             "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox9", "CheckBox10",
             "CheckBox11", "Edit3", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15",
             "CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20", "CheckBox21",
             "Button1", "CheckBox22"]
STARTS_CHECKED = {10, 12, 13, 15, 16, 17, 21}


class Failure(AssertionError):
    pass


def Check(condition, message):
    if not condition:
        raise Failure(message)


# --- the recording and the hive -----------------------------------------------------------------

def Unescape(value):
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            i += 1
            c = {"n": "\n", "r": "\r"}.get(value[i], value[i])
        out.append(c)
        i += 1
    return "".join(out)


def ReadRecording(path):
    """The recorder's file as {"args": [...], "cwd": ...}, or None while it is missing or
    incomplete (the recorder renames a whole file into place, so this is a formality)."""
    try:
        with open(path, encoding="latin-1", newline="\n") as f:
            lines = f.read().split("\n")
    except FileNotFoundError:
        return None
    args, cwd, argc, complete = [], None, -1, False
    for line in lines:
        key, _, rest = line.partition(" ")
        if key == "argc":
            argc = int(rest)
        elif key == "arg":
            args.append(Unescape(rest))
        elif key == "cwd":
            cwd = Unescape(rest)
        elif key == "end":
            complete = True
    if not complete or argc != len(args):
        return None
    return {"args": args, "cwd": cwd}


def ReadHiveValues(path):
    """The string values of the settings key in a REGEDIT4 hive file, or None without it."""
    try:
        with open(path, encoding="latin-1") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None
    values, inside, found = {}, False, False
    for line in lines:
        if line.startswith("["):
            inside = line.strip().lower() == HIVE_SECTION.lower()
            found = found or inside
        elif inside and line.startswith('"'):
            name, sep, data = line.partition('"="')
            if sep and data.endswith('"'):
                values[Unescape(name[1:]).lower()] = Unescape(data[:-1])
    return values if found else None


def HiveText(config_file, program):
    def Quote(text):
        return text.replace("\\", "\\\\").replace('"', '\\"')
    return ('REGEDIT4\n\n%s\n"Kelbo Config File"="%s"\n"Kelbo Path"="%s"\n'
            % (HIVE_SECTION, Quote(config_file), Quote(program)))


# --- the world a case runs in -------------------------------------------------------------------

class World:
    """Folders with blanks in their names, a copy of the recorder placed as a user would keep
    an analyzer, demo files, and a home and hive of its own for each case."""

    def __init__(self, root, recorder):
        self.root = root
        self.tools = os.path.join(root, "Kelbo Tools")
        self.demos = os.path.join(root, "My Demos")
        os.makedirs(self.tools)
        os.makedirs(self.demos)
        self.analyzer = os.path.join(self.tools, "kelbo1.exe")
        # Where the configuration window puts the analyzer's configuration file: beside it.
        self.config_file = os.path.join(self.tools, "kelbo1.cfg")
        shutil.copy2(recorder, self.analyzer)
        self.other_tools = os.path.join(root, "Other Kelbo")
        os.makedirs(self.other_tools)
        self.other_analyzer = os.path.join(self.other_tools, "kelbo1.exe")
        self.other_config_file = os.path.join(self.other_tools, "kelbo1.cfg")
        shutil.copy2(recorder, self.other_analyzer)
        self.demo = os.path.join(self.demos, "final 2.qwd")
        self.other_demo = os.path.join(self.demos, "duel1.dem")
        for demo in (self.demo, self.other_demo):
            with open(demo, "wb") as f:
                f.write(b"\0" * 64)
        self.record = os.path.join(root, "recording.txt")
        self.case_number = 0

    def NewCase(self, name):
        self.case_number += 1
        home = os.path.join(self.root, "case %02d %s" % (self.case_number, name))
        os.makedirs(os.path.join(home, "config"))
        os.makedirs(os.path.join(home, "run"), mode=0o700)
        return home


class Program:
    """One run of kelbo-dravlon on the display, with helpers that act as its user."""

    def __init__(self, display, world, program, home):
        self.display = display
        self.world = world
        self.home = home
        self.hive = os.path.join(home, "config", "kelbo-dravlon", "HKEY_CURRENT_USER.reg")
        env = display.Env()
        for name in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "KELBO_RECORD_EXIT",
                     "KELBO_RECORD_SLEEP_MS", "KELBO_RECORD_SIGNAL"):
            env.pop(name, None)
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
                    "XDG_RUNTIME_DIR": os.path.join(home, "run"),
                    "KELBO_RECORD_FILE": world.record, "LC_ALL": "C.UTF-8"})
        self.log_path = os.path.join(home, "program.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([program], cwd=home, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=xsession.DieWithParent)
        self.Wait(MAIN)
        # Keep the pointer off the windows: no hover effects or tool tips while typing.
        display.Xdotool("mousemove", "0", "0")
        self.focus = "CheckBox3"
        self.checked = {n: n in STARTS_CHECKED for n in range(1, 23)}

    # waiting, with an early end when the program has died

    def Alive(self):
        code = self.process.poll()
        if code is not None:
            raise Failure("kelbo-dravlon ended with status %d:\n%s" % (code, self.Log()))

    def Until(self, what, predicate, timeout=20.0):
        def Probe():
            self.Alive()
            return predicate()
        return WaitFor(what, Probe, timeout)

    def Wait(self, title, timeout=20.0):
        return self.Until("window %r" % title, lambda: self.display.Find(title), timeout)

    def WaitHolding(self, title):
        """Waits until a window the program has shown and activated itself holds the keyboard.
        Its activation follows its mapping, so a window given the keyboard meanwhile would lose
        it again, with what was typed into it."""
        window = self.Wait(title)
        self.Until("window %r to hold the keyboard" % title,
                   lambda: self.display.Focus() == window.id)

    def WaitGone(self, title):
        self.Until("window %r to close" % title, lambda: self.display.Find(title) is None)

    def Log(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    # keys, always into the window that should have them

    def Into(self, title):
        window = self.Wait(title)
        self.display.Activate(window)
        return window

    def Keys(self, title, *keys):
        self.Into(title)
        self.display.Keys(*keys)

    def Press(self, title, keys, done, what, patience=2.0, attempts=5):
        """Presses `keys` until `done` gives something true. A key that follows the close of
        a dialog at once can reach the window before the handler that showed the dialog has
        finished (its event loop is still unwinding), and then meets the state from before
        the dialog; a user pressing a moment later would not. So a key whose effect fails
        to show is pressed again, and said so, since it is rare; every key pressed this way is
        harmless when repeated."""
        for _ in range(attempts):
            self.Keys(title, *keys)
            try:
                return self.Until(what, done, timeout=patience)
            except Timeout:
                print("no %s %.0f s after %s in %r: pressing it again"
                      % (what, patience, "+".join(keys), title), flush=True)
        raise Failure("pressed %s %d times in %r, but no %s" % ("+".join(keys), attempts, title,
                                                                 what))

    def Menu(self, letter, entry):
        """Opens a menu of the menu bar by its letter and chooses an entry by its letter."""
        self.Press(MAIN, ["alt+" + letter], self.Popups, "menu")
        self.display.Keys(entry)

    def Type(self, title, text):
        self.Into(title)
        self.display.Type(text)

    def ChooseFile(self, title, path):
        """Types a full path into a Qt file dialog's name field and confirms it. The name
        field's completer may pop up and take the first Enter, so confirm until it closes."""
        self.Into(title)
        self.display.Type(path)
        for _ in range(4):
            self.display.Keys("Return")
            try:
                self.Until("file dialog %r to close" % title,
                           lambda: self.display.Find(title) is None, timeout=3)
            except Timeout:
                if self.Popups():
                    self.display.Keys("Escape")
                continue
            # The completer's list can outlive the dialog a moment, and while it is up it holds
            # the keyboard: keys meant for the window under it would be lost with it.
            self.Until("the completer of %r to close" % title, lambda: not self.Popups())
            return
        raise Failure("file dialog %r did not take %r" % (title, path))

    def Popups(self):
        return [w for w in self.display.Windows() if w.popup]

    def OpenDemo(self, path):
        self.Press(MAIN, ["alt+o"], lambda: self.display.Find(DEMO_DIALOG), "demo dialog")
        self.ChooseFile(DEMO_DIALOG, path)

    # the option switches, reached by Tab from where the focus is

    def Enabled(self, control):
        c = self.checked
        rules = {"CheckBox1": not c[13], "CheckBox2": not c[13], "CheckBox14": not c[13],
                 "Edit1": c[3], "Edit2": c[4], "Button1": c[4], "Edit3": c[11],
                 "CheckBox17": c[10], "CheckBox18": c[10], "CheckBox19": c[10],
                 "CheckBox16": c[15], "CheckBox20": c[15]}
        return rules.get(control, True)

    def GoTo(self, control):
        Check(self.Enabled(control), "%s cannot take the focus while disabled" % control)
        stops = [c for c in TAB_CHAIN if self.Enabled(c) or c == self.focus]
        forward = (stops.index(control) - stops.index(self.focus)) % len(stops)
        backward = len(stops) - forward
        if forward:
            keys = ["Tab"] * forward if forward <= backward else ["shift+Tab"] * backward
            self.Keys(MAIN, *keys)
        self.focus = control

    def Toggle(self, number):
        self.GoTo("CheckBox%d" % number)
        self.Keys(MAIN, "space")
        self.checked[number] = not self.checked[number]
        if number == 13 and self.checked[13]:
            for n in (1, 2, 14):
                self.checked[n] = False

    def Fill(self, field, text):
        """Tab into a field selects its text, so typing replaces it."""
        self.GoTo(field)
        if text:
            self.Type(MAIN, text)
        else:
            self.Keys(MAIN, "BackSpace")

    # runs

    def Run(self):
        """Presses Run and gives back the recording of the analyzer it started."""
        self.Press(MAIN, ["alt+r"], lambda: os.path.exists(self.world.record), "analyzer started")
        return self.Recorded()

    def Recorded(self):
        recording = self.Until("the analyzer's recording",
                               lambda: ReadRecording(self.world.record), timeout=30)
        os.unlink(self.world.record)
        return recording

    def AssertIdle(self):
        """Run is unavailable: its access letters must start nothing. Opening the demo
        dialog next proves the letters have been handled, and that no box came before it."""
        self.display.Watch()
        self.Keys(MAIN, "alt+r", "r")
        self.Press(MAIN, ["alt+o"], lambda: self.display.Find(DEMO_DIALOG), "demo dialog")
        shown = self.display.Titles()
        Check(shown == sorted([MAIN, DEMO_DIALOG]),
              "Run's letter did something while Run was unavailable: %r" % shown)
        Check(self.display.MappedTitles() <= {DEMO_DIALOG},
              "windows came up on Run's letter: %r" % self.display.MappedTitles())
        Check(ReadRecording(self.world.record) is None, "an analyzer was started")
        self.Keys(DEMO_DIALOG, "Escape")
        self.WaitGone(DEMO_DIALOG)

    def Exit(self):
        self.Menu("f", "e")
        try:
            code = self.process.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("File > Exit did not end the program")
        Check(code == 0, "kelbo-dravlon ended with status %d" % code)
        self.CheckLog()

    def CheckLog(self):
        # uic connects handlers by name: a misspelt one only warns, so a warning is a failure.
        log = self.Log()
        for sign in ("No such slot", "No matching signal", "QObject::connect"):
            Check(sign not in log, "Qt warned:\n" + log)

    def Close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def Line(recording):
    return " ".join(recording["args"])


# --- the cases ----------------------------------------------------------------------------------

CASES = []


def Case(function):
    CASES.append(function)
    return function


def Stored(world, home, program=None, config_file=None):
    """A hive as the configuration window leaves it, written before the program starts."""
    folder = os.path.join(home, "config", "kelbo-dravlon")
    os.makedirs(folder, mode=0o700, exist_ok=True)
    with open(os.path.join(folder, "HKEY_CURRENT_USER.reg"), "w", encoding="latin-1") as f:
        f.write(HiveText(world.config_file if config_file is None else config_file,
                         world.analyzer if program is None else program))


def StartStored(session, name, **stored):
    """The program started over a hive that already holds the settings."""
    home = session.NewHome(name)
    Stored(session.world, home, **stored)
    return session.Start(home=home)


def StartValuesLine(analyzer, demo, config_file):
    """The command line the window composes from its start values."""
    return "%s %s /a /h /temp /c:%s /li /gk+" % (analyzer, demo, config_file)


@Case
def FirstRunLeadsThroughConfiguration(session):
    world, p = session.world, session.Start("first run")
    main = p.display.Find(MAIN)
    Check(abs(2 * main.x + main.width - p.display.width) <= 1
          and abs(2 * main.y + main.height - p.display.height) <= 1,
          "main window not centred: %r" % main)
    p.AssertIdle()
    p.OpenDemo(world.demo)
    p.display.Watch()
    p.Press(MAIN, ["alt+r"], lambda: p.display.Find(CONFIG), "configuration window")
    Check(ReadHiveValues(p.hive) is None, "settings stored before OK")
    # OK is unavailable while the path is empty, so its letter must not bring the error box.
    p.Keys(CONFIG, "alt+o")
    p.Keys(CONFIG, "alt+c")
    p.display.WaitMapEvents(CONFIG, ["map", "unmap", "map"])
    Check(ERROR_BOX not in p.display.MappedTitles(), "OK acted on an empty path")
    Check(ReadHiveValues(p.hive) is None, "Cancel stored settings")
    Check(ReadRecording(world.record) is None, "an analyzer started without settings")
    # Neither button is the cancel button: Esc leaves the window where it is.
    p.display.Watch()
    p.Keys(CONFIG, "Escape")
    p.Press(CONFIG, ["alt+b"], lambda: p.display.Find(PROGRAM_DIALOG), "program file dialog")
    Check("unmap" not in p.display.MapEvents(CONFIG), "Esc closed the configuration window")
    p.ChooseFile(PROGRAM_DIALOG, world.analyzer)
    p.Press(CONFIG, ["alt+o"], lambda: p.display.Find(CONFIG) is None, "close on OK")
    p.Into(MAIN)
    recording = p.Recorded()
    Check(Line(recording) == StartValuesLine(world.analyzer, world.demo, world.config_file),
          "command line: %r" % Line(recording))
    Check(recording["cwd"] == p.home, "analyzer ran in %r" % recording["cwd"])
    values = ReadHiveValues(p.hive)
    Check(values == {"kelbo path": world.analyzer,
                     "kelbo config file": world.config_file},
          "stored: %r" % values)
    # The run ends with the reset: Run is unavailable again.
    p.AssertIdle()
    p.Exit()


@Case
def AboutWindowLeavesTheMainWindowUsable(session):
    world = session.world
    p = StartStored(session, "about")
    p.Menu("h", "a")
    p.WaitHolding(ABOUT)
    p.OpenDemo(world.demo)
    Check(Line(p.Run()).startswith(world.analyzer + " "), "no run beside the About window")
    Check(p.display.Find(ABOUT) is not None, "the About window went away")
    # Exit with the About window shown still ends the program.
    p.Exit()


@Case
def StoredSettingsNeedNoConfiguration(session):
    world = session.world
    p = StartStored(session, "stored")
    p.display.Watch()
    p.OpenDemo(world.demo)
    recording = p.Run()
    Check(CONFIG not in p.display.MappedTitles(), "configuration window shown")
    Check(Line(recording) == StartValuesLine(world.analyzer, world.demo, world.config_file),
          "command line: %r" % Line(recording))
    p.Exit()


# Option sets as a user sets them: ("toggle", n) presses Space on CheckBox n, ("fill", field,
# text) replaces a field's text; {P}, {D} and {C} stand for the analyzer, demo and configuration
# file.
OPTION_CASES = [
    ("every option changed",
     [("toggle", 3), ("toggle", 4), ("fill", "Edit1", "2"), ("fill", "Edit2", "D:\\Cfg\\team.cfg"),
      ("toggle", 5), ("toggle", 6), ("toggle", 7), ("toggle", 8), ("toggle", 9), ("toggle", 11),
      ("fill", "Edit3", "10"), ("toggle", 13), ("toggle", 14), ("toggle", 18), ("toggle", 19),
      ("toggle", 20), ("toggle", 21), ("toggle", 22), ("toggle", 1), ("toggle", 2)],
     "{P} {D} /ag /ah /al /h /nk /nc /s /w /d /nz /b2 /c:D:\\Cfg\\team.cfg /t10 /lich /gkt+"),
    ("no log kind, graphs off, empty chart type and custom file",
     [("toggle", 3), ("toggle", 4), ("fill", "Edit1", ""), ("toggle", 15), ("toggle", 17)],
     "{P} {D} /a /h /temp /b /c:"),
    ("other log and graph kinds",
     [("toggle", 16), ("toggle", 17), ("toggle", 19), ("toggle", 20)],
     "{P} {D} /a /h /temp /c:{C} /lh /gt+"),
    ("access letters typed into text fields stay text",
     [("toggle", 3), ("toggle", 4), ("toggle", 11), ("fill", "Edit1", "r"),
      ("fill", "Edit2", "co r"), ("fill", "Edit3", "oc")],
     "{P} {D} /a /h /temp /br /c:co r /toc /li /gk+"),
    ("dependents keep their state under an unchecked switch",
     [("toggle", 18), ("toggle", 10), ("toggle", 11), ("fill", "Edit3", "5"), ("toggle", 11)],
     "{P} {D} /a /h /temp /c:{C} /gk+"),
    ("dependents come back with their switch",
     [("toggle", 18), ("toggle", 10), ("toggle", 11), ("fill", "Edit3", "5"), ("toggle", 11),
      ("toggle", 10), ("toggle", 11)],
     "{P} {D} /a /h /temp /c:{C} /t5 /lic /gk+"),
]


def Expand(template, world, config_file):
    return (template.replace("{P}", world.analyzer).replace("{D}", world.demo)
            .replace("{C}", config_file))


def Apply(p, actions):
    for action in actions:
        if action[0] == "toggle":
            p.Toggle(action[1])
        else:
            p.Fill(action[1], action[2])


def MakeOptionCase(name, actions, expected):
    def OptionCase(session):
        world = session.world
        p = StartStored(session, name, config_file="K Cfg/kelbo1.cfg")
        p.OpenDemo(world.demo)
        Apply(p, actions)
        recording = p.Run()
        want = Expand(expected, world, "K Cfg/kelbo1.cfg")
        Check(Line(recording) == want, "command line:\n got  %r\n want %r" % (Line(recording), want))
        # The reset after the run: a new demo and Run alone give the start values.
        p.OpenDemo(world.other_demo)
        recording = p.Run()
        want = StartValuesLine(world.analyzer, world.other_demo, "K Cfg/kelbo1.cfg")
        Check(Line(recording) == want, "after the reset:\n got  %r\n want %r" % (Line(recording), want))
        p.Exit()
    OptionCase.__name__ = "Options: " + name
    return OptionCase


for _case in OPTION_CASES:
    CASES.append(MakeOptionCase(*_case))


@Case
def EverySwitchOffWithNoConfigurationFile(session):
    world = session.world
    p = StartStored(session, "all off", config_file="")
    p.OpenDemo(world.demo)
    # Dependents first, while their switches still let them change.
    Apply(p, [("toggle", 16), ("toggle", 17), ("toggle", 10), ("toggle", 12), ("toggle", 13),
              ("toggle", 15), ("toggle", 21)])
    Check(Line(p.Run()) == "%s %s /c:" % (world.analyzer, world.demo), "command line")
    p.Exit()


@Case
def SeveralDemosSelected(session):
    world = session.world
    p = StartStored(session, "several demos")
    # The dialog's order and the names' order agree, so the first is clear either way.
    p.OpenDemo('"%s" "%s"' % (world.other_demo, world.demo))
    # A cancelled Open keeps the held demo and Run.
    p.Press(MAIN, ["alt+o"], lambda: p.display.Find(DEMO_DIALOG), "demo dialog")
    p.Keys(DEMO_DIALOG, "Escape")
    p.WaitGone(DEMO_DIALOG)
    Check(Line(p.Run()) == StartValuesLine(world.analyzer, world.other_demo, world.config_file),
          "the first selected demo, alone")
    p.Exit()


@Case
def ClearForgetsOptionsAndDemo(session):
    world = session.world
    p = StartStored(session, "clear")
    p.OpenDemo(world.demo)
    Apply(p, [("toggle", 13), ("toggle", 14), ("toggle", 22)])
    # C alone presses Clear while a check box has the focus.
    p.Keys(MAIN, "c")
    p.focus = None
    p.AssertIdle()
    p.OpenDemo(world.other_demo)
    Check(Line(p.Run()) == StartValuesLine(world.analyzer, world.other_demo, world.config_file),
          "options after Clear")
    p.Exit()


@Case
def BrowseForCustomConfigurationFile(session):
    world = session.world
    p = StartStored(session, "browse")
    p.OpenDemo(world.demo)
    p.Toggle(4)
    p.GoTo("Button1")
    before = set(p.display.Titles())
    p.Keys(MAIN, "space")
    dialog = p.Until("the Browse dialog",
                     lambda: [t for t in p.display.Titles() if t not in before])
    # A name that does not exist yet is accepted.
    custom = os.path.join(world.demos, "team setup.cfg")
    p.ChooseFile(dialog[0], custom)
    Check(Line(p.Run()) == StartValuesLine(world.analyzer, world.demo, custom),
          "command line with the browsed file")
    p.Exit()


@Case
def ConfigurationChangedBetweenRuns(session):
    world = session.world
    p = StartStored(session, "reconfigure")
    p.OpenDemo(world.demo)
    Check(Line(p.Run()).startswith(world.analyzer + " "), "first run uses the stored analyzer")
    p.Menu("f", "c")
    p.Press(CONFIG, ["alt+b"], lambda: p.display.Find(PROGRAM_DIALOG), "program file dialog")
    p.ChooseFile(PROGRAM_DIALOG, world.other_analyzer)
    p.Press(CONFIG, ["alt+o"], lambda: p.display.Find(CONFIG) is None, "close on OK")
    values = ReadHiveValues(p.hive)
    Check(values == {"kelbo path": world.other_analyzer,
                     "kelbo config file": world.other_config_file}, "stored: %r" % values)
    # Only the newly chosen program can answer now.
    os.unlink(world.analyzer)
    try:
        p.OpenDemo(world.demo)
        Check(Line(p.Run()) == StartValuesLine(world.other_analyzer, world.demo,
                                               world.other_config_file), "second run")
    finally:
        shutil.copy2(world.other_analyzer, world.analyzer)
    p.Exit()


# --- running them -------------------------------------------------------------------------------

class Session:
    def __init__(self, display, world, program, artifacts):
        self.display, self.world, self.program, self.artifacts = display, world, program, artifacts
        self.running = []

    def NewHome(self, name):
        return self.world.NewCase(name)

    def Start(self, name=None, home=None):
        program = Program(self.display, self.world, self.program, home or self.NewHome(name))
        self.running.append(program)
        return program

    def Finish(self, failed, label):
        for program in self.running:
            if failed:
                Snapshot(self.display, os.path.join(self.artifacts, label + ".png"))
                print("windows: %r" % self.display.Windows())
                print("last input:\n  " + "\n  ".join(self.display.trace))
                print("program output:\n" + program.Log())
            program.Close()
        self.running = []
        if os.path.exists(self.world.record):
            os.unlink(self.world.record)


def Snapshot(display, path):
    if shutil.which("import"):
        subprocess.run(["import", "-window", "root", path], env=display.Env(),
                       stdin=subprocess.DEVNULL, timeout=60, check=False)
        print("screen saved to " + path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--artifacts", default=os.getcwd())
    parser.add_argument("--only", help="run the cases whose names contain this text")
    args = parser.parse_args()
    # Each case runs in a folder of its own.
    args.program, args.recorder = os.path.abspath(args.program), os.path.abspath(args.recorder)
    for path in (args.program, args.recorder):
        if not os.access(path, os.X_OK):
            print("not built: " + path)
            return 1
    try:
        display = xsession.Display()
    except xsession.Skip as why:
        print("skipped: %s" % why)
        return xsession.SKIP
    failures = ran = 0
    root = tempfile.mkdtemp(prefix="kelbo e2e ")
    try:
        world = World(root, args.recorder)
        session = Session(display, world, args.program, args.artifacts)
        for case in CASES:
            if args.only and args.only not in case.__name__:
                continue
            started = time.monotonic()
            ran += 1
            failed = False
            try:
                case(session)
            except (AssertionError, subprocess.SubprocessError, OSError):
                failed = True
                failures += 1
                traceback.print_exc()
            session.Finish(failed, "e2e-failure-%d" % world.case_number)
            print("%s  %-60s %.1fs" % ("FAIL" if failed else "ok  ", case.__name__,
                                        time.monotonic() - started), flush=True)
    finally:
        display.Close()
        shutil.rmtree(root, ignore_errors=True)
    print("%d of %d cases failed" % (failures, ran) if failures else "all %d cases passed" % ran)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
