"""A private X display for driving a Qt program as a user would.

Starts its own Xvfb on a free display number, talks to it through libX11 (ctypes) to see
which top-level windows are mapped, what they are called and which one has the keyboard
focus, and types with xdotool (XTEST), so the program sees real key presses rather than
synthetic events. There is no window manager: focus is given to a new window the way a
window manager would, with XSetInputFocus.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import time

# The exit status CTest is told means "skipped".
SKIP = 77


class Skip(Exception):
    """The machine lacks a tool the suite needs; the suite is skipped, not failed."""


class Timeout(AssertionError):
    pass


def NeedTools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise Skip("not installed: " + ", ".join(missing))


def WaitFor(what, predicate, timeout=20.0, interval=0.02):
    """Polls `predicate` until it gives something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out waiting for " + what)
        time.sleep(interval)


_PR_SET_PDEATHSIG = 1


def DieWithParent():
    """For preexec_fn: the child is ended when we are, even by a kill we cannot catch (a
    test runner's time-out), so no server or program outlives the suite."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


_IS_VIEWABLE = 2
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_UNMAP_NOTIFY = 18
_MAP_NOTIFY = 19


class Window:
    """A mapped top-level window as seen at one moment."""

    def __init__(self, wid, title, x, y, width, height, override_redirect):
        self.id = wid
        self.title = title
        self.x, self.y, self.width, self.height = x, y, width, height
        self.popup = bool(override_redirect)

    def __repr__(self):
        kind = "popup" if self.popup else "window"
        return "%s 0x%x %r %dx%d+%d+%d" % (kind, self.id, self.title, self.width, self.height,
                                           self.x, self.y)


class Display:
    """An Xvfb of our own, closed with the session."""

    def __init__(self, width=1280, height=1024):
        NeedTools("Xvfb", "xdotool")
        path = ctypes.util.find_library("X11")
        if not path:
            raise Skip("libX11 not found")
        self._x = ctypes.CDLL(path)
        self._declare()
        read_end, write_end = os.pipe()
        # -displayfd picks a free display number and tells us when it accepts connections.
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, preexec_fn=DieWithParent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_end], [], [], max(left, 0))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                os.close(read_end)
                self._server.kill()
                err = self._server.communicate()[1].decode(errors="replace")
                raise RuntimeError("Xvfb did not start: " + err[-2000:])
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self._dpy = self._x.XOpenDisplay(self.name.encode())
        if not self._dpy:
            self.Close()
            raise RuntimeError("cannot open display " + self.name)
        self._root = self._x.XDefaultRootWindow(self._dpy)
        self.width, self.height = width, height
        self._titles, self._seen = {}, []
        # The last input given, for the report of a failure.
        self.trace = []

    def _declare(self):
        x = self._x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_XWindowAttributes)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int)]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window may vanish between listing and asking about it; that must not abort us.
        self._on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
            lambda dpy, ev: 0)
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(self._on_error)

    def Env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def Close(self):
        if getattr(self, "_dpy", None):
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None
        if self._server.poll() is None:
            self._server.terminate()
            try:
                self._server.wait(10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()

    # --- what is on the screen -------------------------------------------------------------

    def Windows(self):
        """The mapped top-level windows, bottom first."""
        self._x.XSync(self._dpy, 0)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        if not self._x.XQueryTree(self._dpy, self._root, ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            self._x.XFree(children)
        found = []
        for wid in ids:
            attrs = _XWindowAttributes()
            if not self._x.XGetWindowAttributes(self._dpy, wid, ctypes.byref(attrs)):
                continue
            if attrs.map_state != _IS_VIEWABLE:
                continue
            title = self._Title(wid)
            if title:
                self._titles[wid] = title
            found.append(Window(wid, title, attrs.x, attrs.y, attrs.width, attrs.height,
                                attrs.override_redirect))
        return found

    def _Title(self, wid):
        name = ctypes.c_char_p()
        if not self._x.XFetchName(self._dpy, wid, ctypes.byref(name)) or not name.value:
            return ""
        title = name.value.decode("latin-1")
        self._x.XFree(name)
        return title

    def Titles(self):
        return sorted(w.title for w in self.Windows() if not w.popup)

    def Find(self, title):
        for w in reversed(self.Windows()):
            if w.title == title and not w.popup:
                return w
        return None

    def Focus(self):
        focus, revert = ctypes.c_ulong(), ctypes.c_int()
        self._x.XGetInputFocus(self._dpy, ctypes.byref(focus), ctypes.byref(revert))
        return focus.value

    # --- watching windows come and go -----------------------------------------------------

    def Watch(self):
        """From now on, remember every map and unmap of a top-level window. A toolkit may give
        a window a new X id each time it is shown, so the events are told apart by title."""
        self._x.XSelectInput(self._dpy, self._root, _SUBSTRUCTURE_NOTIFY_MASK)
        self._x.XSync(self._dpy, 0)
        # Forget what happened before: the selection stays on from an earlier Watch.
        self._seen = []
        self._Drain()
        self._seen = []
        self._titles.update({w.id: w.title for w in self.Windows()})

    def _Drain(self):
        event = _XEvent()
        while self._x.XPending(self._dpy):
            self._x.XNextEvent(self._dpy, ctypes.byref(event))
            wid = event.pad[5]
            if event.type == _MAP_NOTIFY:
                # Events are read when asked for: a window may be gone by then, its title with
                # it, so the title last seen for it stands in.
                self._titles[wid] = self._Title(wid) or self._titles.get(wid, "")
                # override_redirect follows the window in the event: popups, menus, tool tips.
                popup = bool(ctypes.c_int.from_buffer(event, 6 * ctypes.sizeof(ctypes.c_long)).value)
                self._seen.append(("map", self._titles[wid], popup))
            elif event.type == _UNMAP_NOTIFY:
                self._seen.append(("unmap", self._titles.get(wid) or self._Title(wid), False))

    def MappedTitles(self):
        """Titles of the windows (not popups) mapped since Watch."""
        self._Drain()
        return {title for kind, title, popup in self._seen if kind == "map" and not popup}

    def MapEvents(self, title):
        """"map" and "unmap" of the windows titled `title` since Watch, in order."""
        self._Drain()
        return [kind for kind, t, _ in self._seen if t == title]

    def WaitMapEvents(self, title, wanted, timeout=20.0):
        """Waits until windows titled `title` have been mapped and unmapped in the order
        `wanted` (a list of "map"/"unmap", other events may come between) since Watch, ignoring
        other windows."""
        deadline = time.monotonic() + timeout
        fd = self._x.XConnectionNumber(self._dpy)

        def Happened():
            rest = iter(self.MapEvents(title))
            return all(kind in rest for kind in wanted)

        while not Happened():
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout("windows titled %r: wanted %r, saw %r"
                              % (title, wanted, self.MapEvents(title)))
            select.select([fd], [], [], min(left, 0.1))
        return self.MapEvents(title)

    # --- input -------------------------------------------------------------------------------

    def Xdotool(self, *args):
        self.trace.append("%9.3f xdotool %s" % (time.monotonic(), " ".join(args)))
        del self.trace[:-40]
        subprocess.run(["xdotool", *args], env=self.Env(), check=True, stdin=subprocess.DEVNULL,
                       timeout=60)

    def Activate(self, window):
        """Gives `window` the keyboard focus, as a window manager would on mapping it, and
        waits until it has it."""
        WaitFor("focus on %r" % window, lambda: self._TryFocus(window), timeout=20)

    def _TryFocus(self, window):
        if self.Focus() == window.id:
            return True
        self.Xdotool("windowfocus", str(window.id))
        return self.Focus() == window.id

    def Keys(self, *keys):
        self.Xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def Type(self, text):
        self.Xdotool("type", "--clearmodifiers", "--delay", "20", "--", text)
