"""A private X session for driving the real program: Xvfb, openbox, xdotool, xwininfo, import.

Each session takes a free display of the run's range (testrange.py), runs openbox with a configuration
that does not centre windows on its own (so a window the program fails to centre shows up as
such), and stops every process it started when it is closed, whatever happened.
"""
import atexit
import ctypes
import math
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

import testrange

SCREEN_W, SCREEN_H = 640, 480
WATCHDOG = 20.0
OPENBOX_RC = "/etc/xdg/openbox/rc.xml"
LAYOUTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "layouts.tsv")

# The program's own traces: user requests as they begin and end, and each window's first paint
# after it was shown ("first frame: Main").
TRACE_RULES = "fibwright.*.debug=true"

# Each window's client area in layout pixels, and the 1-px frame some of them draw around it
# themselves. Main's X window also holds the menu bar above its client area.
WINDOWS = {
    "Main": {"client": (242, 282), "border": 0},
    "frmHelp": {"client": (480, 294), "border": 1},
    "frmExcuseInfo": {"client": (208, 184), "border": 0},
    "excuseme": {"client": (374, 300), "border": 1},
}


class Timeout(AssertionError):
    pass


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1
_sessions = []


def _die_with_parent():
    # Nothing we start may outlive a test runner that was killed outright.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _stop_all():
    for session in list(_sessions):
        session.stop()


def _on_signal(signum, _frame):
    _stop_all()
    os._exit(128 + signum)


atexit.register(_stop_all)
for _sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
    signal.signal(_sig, _on_signal)


def wait_until(fn, what, timeout=WATCHDOG, interval=0.05):
    """Polls fn until it returns something true and returns that; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("gave up after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


_layouts = None


def layout_rects():
    """(window, control) -> (x, y, w, h) of every control in layout pixels of its window's client
    area, from the design table (columns up to height_px; more may follow)."""
    global _layouts
    if _layouts is None:
        rects = {}
        with open(LAYOUTS) as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                cols = line.rstrip("\n").split("\t")
                x, y, w, h = (float(v) for v in cols[7:11])
                rects[(cols[0], cols[1])] = (math.floor(x), math.floor(y), math.ceil(w - 0.001), math.ceil(h - 0.001))
        _layouts = rects
    return _layouts


def control_rect(window, control):
    """A control's rectangle in layout pixels of its window's client area."""
    try:
        return layout_rects()[(window, control)]
    except KeyError:
        raise KeyError("no control %s on %s in %s" % (control, window, LAYOUTS)) from None


def control_centre(window, control):
    x, y, w, h = control_rect(window, control)
    return x + w // 2, y + h // 2


# ---- a connection of the test's own, for the client messages no command-line tool sends

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_STRUCTURE_NOTIFY = 1 << 17
_SUBSTRUCTURE_NOTIFY = 1 << 19
_SUBSTRUCTURE_REDIRECT = 1 << 20
_x11 = None
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_errors = _ERROR_HANDLER(lambda _display, _error: 0)  # a window that went away is no reason to end


def _libx11():
    global _x11
    if _x11 is None:
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(_ignore_x_errors)
        _x11 = x
    return _x11


class XConnection:
    """Sends client messages as a pager or a window manager would, and reads their answers."""

    def __init__(self, display):
        x = _libx11()
        self.d = x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open display %s" % display)
        self.root = x.XDefaultRootWindow(self.d)
        # Answers to pings go to the root window.
        x.XSelectInput(self.d, self.root, _STRUCTURE_NOTIFY | _SUBSTRUCTURE_NOTIFY)
        self.pings = 0

    def atom(self, name):
        return _libx11().XInternAtom(self.d, name.encode(), 0)

    def send(self, dest, win, message_type, data, mask):
        ev = _XEvent()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.window = win
        ev.xclient.message_type = self.atom(message_type)
        ev.xclient.format = 32
        for i, v in enumerate(data):
            ev.xclient.l[i] = v
        x = _libx11()
        x.XSendEvent(self.d, dest, 0, mask, ctypes.byref(ev))
        x.XFlush(self.d)

    def close_window(self, win):
        """Asks the window manager to close win, as a pager does (EWMH _NET_CLOSE_WINDOW: current
        time, source indication 2)."""
        self.send(self.root, win, "_NET_CLOSE_WINDOW", [0, 2],
                  _SUBSTRUCTURE_REDIRECT | _SUBSTRUCTURE_NOTIFY)

    def ping(self, win, timeout=WATCHDOG):
        """Sends win's program a _NET_WM_PING and waits for its answer. The program answers on the
        connection it draws on, so whatever it had drawn before it read the ping has reached the
        X server by the time the answer arrives."""
        self.pings += 1
        stamp = self.pings
        ping = self.atom("_NET_WM_PING")
        protocols = self.atom("WM_PROTOCOLS")
        self.send(win, win, "WM_PROTOCOLS", [ping, stamp, win], 0)
        x = _libx11()
        fd = x.XConnectionNumber(self.d)
        ev = _XEvent()
        deadline = time.monotonic() + timeout
        while True:
            while x.XPending(self.d):
                x.XNextEvent(self.d, ctypes.byref(ev))
                c = ev.xclient
                if (ev.type == _CLIENT_MESSAGE and c.message_type == protocols and c.l[0] == ping
                        and c.l[1] == stamp and c.l[2] == win):
                    return
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise Timeout("window %d did not answer a ping within %.0f s" % (win, timeout))
            select.select([fd], [], [], min(remaining, 0.1))

    def close(self):
        if self.d:
            _libx11().XCloseDisplay(self.d)
            self.d = None


class Geometry:
    def __init__(self, x, y, w, h, mapped, override):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.mapped = mapped
        self.override = override

    @property
    def rect(self):
        return (self.x, self.y, self.w, self.h)

    def __repr__(self):
        return "Geometry(%d,%d %dx%d%s%s)" % (self.x, self.y, self.w, self.h,
                                              "" if self.mapped else " unmapped",
                                              " override" if self.override else "")


class App:
    """The program running in a session."""

    def __init__(self, session, proc, log_path):
        self.session = session
        self.proc = proc
        self.log_path = log_path

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=WATCHDOG):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("the program did not end within %.0f s" % timeout)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def mark(self):
        """Where the program's output ends now: a later wait_log(..., since=mark) sees only what
        the program wrote afterwards."""
        return len(self.log())

    def wait_log(self, pattern, since=0, what=None, timeout=WATCHDOG):
        """Waits for a line matching pattern in what the program wrote after `since`; the match."""
        rx = re.compile(pattern, re.M)

        def found():
            m = rx.search(self.log(), since)
            if not m and self.proc.poll() is not None:
                raise AssertionError("the program ended (%d) before writing %s" % (self.proc.returncode, what or pattern))
            return m
        return wait_until(found, what or "%r in the program's output" % pattern, timeout)

    def wait_first_frame(self, name, since, timeout=WATCHDOG):
        """Waits for the program's trace of window `name`'s first paint after a show."""
        return self.wait_log(r"^fibwright\.paint: first frame: %s$" % re.escape(name), since,
                             "the first frame of %s" % name, timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait(timeout=10)


class XSession:
    def __init__(self, shots_dir, prefix, screen=(SCREEN_W, SCREEN_H), xft_dpi=None):
        self.shots_dir = shots_dir
        self.prefix = prefix
        self.screen = screen    # width, height in device pixels
        self.xft_dpi = xft_dpi  # the Xft.dpi resource programs find on the screen, if any
        self.dir = None
        self.display = None
        self.xvfb = None
        self.wm = None
        self.apps = []
        self.launched = 0
        self.conn = None

    # ---- life cycle

    def start(self):
        _sessions.append(self)
        self.dir = tempfile.mkdtemp(prefix="fib-e2e-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        os.makedirs(self.shots_dir, exist_ok=True)
        try:
            self._start_xvfb()
            if self.xft_dpi:
                self.set_xft_dpi(self.xft_dpi)
            self._start_openbox()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_xvfb(self):
        # The first display of the range that is free when its X server starts: one that another
        # session has taken meanwhile makes Xvfb end at once, and the next one is tried.
        for n in testrange.display_numbers():
            if not testrange.display_taken(n) and self._try_xvfb(n):
                break
        else:
            raise RuntimeError("no free display among FIB_TEST_DISPLAYS (%s)" % (
                os.environ.get("FIB_TEST_DISPLAYS") or testrange.DEFAULT))
        wait_until(lambda: self.x("xprop", "-root", "_NET_NONE", check=False) is not None,
                   "the X server on %s" % self.display)

    def _try_xvfb(self, n):
        """Starts Xvfb on display n: True once it serves it, False where it cannot have it."""
        rfd, wfd = os.pipe()
        with open(os.path.join(self.dir, "xvfb.log"), "a") as log:
            self.xvfb = subprocess.Popen(
                ["Xvfb", ":%d" % n, "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % self.screen,
                 "-dpi", "96", "-noreset", "-nolisten", "tcp"],
                pass_fds=(wfd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=log, start_new_session=True, preexec_fn=_die_with_parent)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + WATCHDOG
        with os.fdopen(rfd, "rb", buffering=0) as r:
            # It writes the number once it listens; where it cannot, it ends and the pipe closes.
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise RuntimeError("Xvfb did not report display :%d" % n)
                chunk = r.read(16)
                if not chunk:
                    break
                number += chunk
        if number.strip() != str(n).encode():
            self.xvfb.wait(WATCHDOG)
            self.xvfb = None
            return False
        self.display = ":%d" % n
        return True

    def _start_openbox(self):
        with open(OPENBOX_RC) as f:
            rc = f.read()
        # Debian's openbox centres windows that do not place themselves, which would hide a
        # window the program forgot to centre.
        rc, n = re.subn(r"(<placement>.*?)<center>yes</center>", r"\1<center>no</center>", rc,
                        count=1, flags=re.S)
        if n != 1:
            raise RuntimeError("could not turn off centring in %s" % OPENBOX_RC)
        rc_path = os.path.join(self.dir, "openbox-rc.xml")
        with open(rc_path, "w") as f:
            f.write(rc)
        env = self.env()
        env["HOME"] = self.dir
        with open(os.path.join(self.dir, "openbox.log"), "w") as log:
            self.wm = subprocess.Popen(
                ["openbox", "--sm-disable", "--config-file", rc_path], env=env,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log,
                start_new_session=True, preexec_fn=_die_with_parent)

        def ready():
            if self.wm.poll() is not None:
                raise RuntimeError("openbox ended at once")
            out = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False) or ""
            return "window id" in out
        wait_until(ready, "openbox")

    def set_xft_dpi(self, dpi):
        """Merges "Xft.dpi: dpi" into the screen's resources; Qt programs started afterwards scale
        by dpi / 96."""
        r = subprocess.run(["xrdb", "-merge"], input="Xft.dpi: %d\n" % dpi, env=self.env(),
                           capture_output=True, text=True, timeout=WATCHDOG)
        if r.returncode != 0:
            raise RuntimeError("xrdb -merge failed: %s" % r.stderr.strip())

    def stop(self):
        for app in self.apps:
            try:
                app.stop()
            except Exception as e:  # noqa: BLE001 - keep tearing down
                print("xsession: stopping the program:", e, file=sys.stderr)
        if self.conn:
            self.conn.close()
            self.conn = None
        for proc in (getattr(self, "desktop", None), self.wm, self.xvfb):
            if proc is None or proc.poll() is not None:
                continue
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait(timeout=10)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None
        if self in _sessions:
            _sessions.remove(self)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # ---- processes

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("QT_") and k not in ("WAYLAND_DISPLAY", "DISPLAY")}
        env["DISPLAY"] = self.display
        env["XDG_RUNTIME_DIR"] = self.runtime
        for k, v in extra.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        return env

    def x(self, *cmd, check=True, timeout=WATCHDOG):
        """Runs an X client tool on this display; its stdout, or None when it failed and not check."""
        try:
            r = subprocess.run(cmd, env=self.env(), capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            if check:
                raise Timeout("%s did not finish within %.0f s" % (" ".join(cmd), timeout))
            return None
        if r.returncode != 0:
            if check:
                raise AssertionError("%s failed (%d): %s" % (" ".join(cmd), r.returncode, r.stderr.strip()))
            return None
        return r.stdout

    def launch(self, binary, trace=True, ignore_signals=(), args=(), **extra_env):
        """Starts the program with args; with trace, it writes its request and paint traces to its
        log. The signals in ignore_signals are ignored in it from the start, as nohup does for
        SIGHUP."""
        if trace:
            rules = [TRACE_RULES] + ([extra_env["QT_LOGGING_RULES"]] if extra_env.get("QT_LOGGING_RULES") else [])
            extra_env["QT_LOGGING_RULES"] = ";".join(rules)
        self.launched += 1
        log_path = os.path.join(self.dir, "program-%d.log" % self.launched)
        with open(log_path, "w") as log:
            def prepare():
                _die_with_parent()
                for sig in ignore_signals:
                    signal.signal(sig, signal.SIG_IGN)
            proc = subprocess.Popen([binary, *args], env=self.env(**extra_env), cwd=self.dir,
                                    stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True, preexec_fn=prepare)
        app = App(self, proc, log_path)
        self.apps.append(app)
        return app

    # ---- windows

    def search(self, *args):
        out = self.x("xdotool", "search", *args, check=False) or ""
        return [int(line) for line in out.split()]

    def visible(self, pid):
        """The program's viewable top-level client windows (override-redirect ones included)."""
        return [w for w in self.search("--onlyvisible", "--pid", str(pid))
                if self.geometry(w).mapped]

    def wait_window(self, title, pid, timeout=WATCHDOG):
        """The viewable window of the program with exactly this title (the program's own: some
        window managers give their frame window the client's title too)."""
        def find():
            for w in self.search("--all", "--onlyvisible", "--pid", str(pid), "--name", "^%s$" % re.escape(title)):
                if self.geometry(w).mapped:
                    return w
            return None
        return wait_until(find, "a window titled %r" % title, timeout)

    def geometry(self, win):
        out = self.x("xwininfo", "-id", str(win), check=False)
        if out is None:
            return Geometry(0, 0, 0, 0, False, False)

        def num(label):
            return int(re.search(r"%s:\s+(-?\d+)" % label, out).group(1))
        mapped = "Map State: IsViewable" in out
        override = bool(re.search(r"Override Redirect State: yes", out))
        return Geometry(num("Absolute upper-left X"), num("Absolute upper-left Y"),
                        num("Width"), num("Height"), mapped, override)

    def title(self, win):
        out = self.x("xprop", "-id", str(win), "_NET_WM_NAME", "WM_NAME", check=False) or ""
        m = re.search(r'= "(.*)"', out)
        return m.group(1) if m else ""

    def parent(self, win):
        out = self.x("xwininfo", "-children", "-id", str(win))
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", out).group(1), 16)
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)
        return parent, root

    def frame(self, win):
        """The outer window the window manager put around win (win itself if it is not framed)."""
        w = win
        while True:
            parent, root = self.parent(w)
            if parent == root:
                return w
            w = parent

    def outer(self, win):
        return self.geometry(self.frame(win))

    def frame_extents(self, win):
        out = self.x("xprop", "-id", str(win), "_NET_FRAME_EXTENTS", check=False) or ""
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(v) for v in m.groups()) if m else None

    def normal_hints(self, win):
        out = self.x("xprop", "-id", str(win), "WM_NORMAL_HINTS")
        hints = {}
        for key in ("minimum", "maximum"):
            m = re.search(r"program \w+ %s size: (\d+) by (\d+)" % key, out)
            hints[key] = (int(m.group(1)), int(m.group(2))) if m else None
        return hints

    def root_tree(self):
        return self.x("xwininfo", "-root", "-tree")

    def connection(self):
        if self.conn is None:
            self.conn = XConnection(self.display)
        return self.conn

    def ping(self, win):
        self.connection().ping(win)

    def close_window(self, win):
        self.connection().close_window(win)

    def wait_painted(self, app, win, name, since):
        """Waits until window `name` (X window win) has painted its first frame after a show that
        came after `since`, and that frame has reached the X server."""
        app.wait_first_frame(name, since)
        self.ping(win)

    def focused(self):
        out = self.x("xdotool", "getwindowfocus", check=False) or ""
        return int(out) if out.strip().isdigit() else None

    def wait_focus(self, win):
        """Waits until the keyboard goes to win (the window manager gives it the focus on its own)."""
        wait_until(lambda: self.focused() == win, "window %d to have the keyboard focus" % win)

    # ---- controls

    def client_origin(self, win, window, scale=1):
        """Screen position of the top-left corner of the client area of win, a window `window`."""
        g = self.geometry(win)
        border = WINDOWS[window]["border"] * scale
        return g.x + border, g.y + g.h - border - WINDOWS[window]["client"][1] * scale

    def control_point(self, win, window, control, scale=1):
        """Screen position of the centre of a control on win, a window `window`."""
        ox, oy = self.client_origin(win, window, scale)
        cx, cy = control_centre(window, control)
        return ox + cx * scale, oy + cy * scale

    def click_control(self, win, window, control, scale=1):
        self.click(*self.control_point(win, window, control, scale))

    # ---- input

    def pointer(self):
        out = self.x("xdotool", "getmouselocation", "--shell")
        vals = dict(line.split("=", 1) for line in out.split())
        return int(vals["X"]), int(vals["Y"])

    def move_pointer(self, x, y):
        # "mousemove --sync" to where the pointer already is waits forever; poll instead.
        if self.pointer() == (x, y):
            return
        self.x("xdotool", "mousemove", str(x), str(y))
        wait_until(lambda: self.pointer() == (x, y), "the pointer at %d,%d" % (x, y))

    def click(self, x, y):
        self.move_pointer(x, y)
        self.x("xdotool", "click", "1")

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "50", *keys)

    def type(self, text):
        self.x("xdotool", "type", "--delay", "30", text)

    def activate(self, win):
        self.x("xdotool", "windowactivate", "--sync", str(win), timeout=WATCHDOG)
        wait_until(lambda: (self.x("xdotool", "getactivewindow", check=False) or "").strip() == str(win),
                   "window %d to be active" % win)

    # ---- pictures

    def screenshot(self, name):
        path = os.path.join(self.shots_dir, "%s-%s.png" % (self.prefix, name))
        self.x("import", "-window", "root", path)
        return Image.open(path).convert("RGB")

    def client_shot(self, win, window, name, scale=1):
        """A screenshot, and a function turning a rectangle in layout pixels of the client area of
        win (a window `window`) into (screenshot, that rectangle on screen)."""
        img = self.screenshot(name)
        ox, oy = self.client_origin(win, window, scale)

        def at(rect):
            x, y, w, h = rect
            return img, (ox + x * scale, oy + y * scale, w * scale, h * scale)
        return img, at


# ---- pixel facts

def wait_pixels(take, problems, what, timeout=WATCHDOG):
    """Takes pictures with take() until problems(picture) lists none and returns that picture;
    fails with the last list."""
    last = []

    def good():
        shot = take()
        last[:] = problems(shot)
        return None if last else (shot,)
    try:
        return wait_until(good, what, timeout)[0]
    except Timeout as e:
        raise AssertionError("%s: %s (%s)" % (what, "; ".join(last), e)) from None


def lum(p):
    return (p[0] * 299 + p[1] * 587 + p[2] * 114) // 1000


def pixels(img, rect):
    x, y, w, h = rect
    return list(img.crop((x, y, x + w, y + h)).getdata())


def share(img, rect, pred):
    px = pixels(img, rect)
    return sum(1 for p in px if pred(p)) / max(1, len(px))


def count(img, rect, pred):
    return sum(1 for p in pixels(img, rect) if pred(p))


def near(colour, tol=24):
    def pred(p):
        return all(abs(a - b) <= tol for a, b in zip(p, colour))
    return pred


def dark(p):
    return lum(p) < 90


def exact(colour):
    return lambda p: tuple(p) == colour


WHITE = (255, 255, 255)
LIGHT_GREY = (0xC0, 0xC0, 0xC0)
DARK_GREY = (0x80, 0x80, 0x80)
TIP_YELLOW = (0xFF, 0xFF, 0xC0)


class SessionTest(unittest.TestCase):
    """One X session per test class; each test starts the program afresh and stops it."""

    binary = None
    shots_dir = None
    prefix = "e2e"
    screen = (SCREEN_W, SCREEN_H)
    xft_dpi = None

    @classmethod
    def setUpClass(cls):
        cls.x = XSession(cls.shots_dir, cls.prefix, cls.screen, cls.xft_dpi).start()

    @classmethod
    def tearDownClass(cls):
        cls.x.stop()

    def tearDown(self):
        for app in self.x.apps:
            if app.running():
                app.stop()
            out = app.log().strip()
            if out:
                print("---- the program's output:\n" + out, file=sys.stderr)
        self.x.apps = []

    def start_main(self, ignore_signals=(), **env):
        """Starts the program and waits until Main is framed and its first frame is on screen."""
        self.app = self.x.launch(self.binary, ignore_signals=ignore_signals, **env)
        self.main = self.x.wait_window("Fibwright 1.23", self.app.pid)
        wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed")
        self.x.wait_painted(self.app, self.main, "Main", 0)
        return self.main

    def painted(self, win, name, since):
        self.x.wait_painted(self.app, win, name, since)
        return win

    def client_origin(self, win, client_w, client_h):
        """Screen position of the top-left corner of a window's client area, below any menu bar."""
        g = self.x.geometry(win)
        self.assertEqual(g.w, client_w, "width of %r" % g)
        self.assertGreaterEqual(g.h, client_h)
        return g.x, g.y + g.h - client_h

    def main_origin(self):
        return self.client_origin(self.main, 242, 282)

    def click(self, win, control):
        """Clicks the centre of control, a (window, control) pair of the design table, on win."""
        self.x.click_control(win, *control)

    def click_main(self, control):
        self.click(self.main, control)

    def main_shot(self, name):
        """A screenshot, and a function turning a rectangle of Main's client area into (img, rect)."""
        self.main_origin()  # Main's size is checked on the way
        return self.x.client_shot(self.main, "Main", name)

    def wait_shot(self, name, problems, timeout=WATCHDOG):
        """Takes screenshots of Main until problems(img, at) lists none; fails with the last list."""
        return wait_pixels(lambda: self.main_shot(name), lambda shot: problems(*shot), name, timeout)

    def assert_centred(self, g, what, tolerance=1):
        screen_w, screen_h = self.x.screen
        left, right = g.x, screen_w - g.x - g.w
        top, bottom = g.y, screen_h - g.y - g.h
        self.assertLessEqual(abs(left - right), tolerance, "%s %r: left %d, right %d" % (what, g, left, right))
        self.assertLessEqual(abs(top - bottom), tolerance, "%s %r: top %d, bottom %d" % (what, g, top, bottom))


def main(test_file_prefix):
    """Entry point of a test file: test_x.py PATH-TO-FIBWRIGHT [unittest arguments]."""
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        print("usage: %s PATH-TO-FIBWRIGHT [unittest args]" % sys.argv[0], file=sys.stderr)
        sys.exit(2)
    SessionTest.binary = os.path.abspath(sys.argv[1])
    SessionTest.shots_dir = os.path.join(os.getcwd(), "shots")
    SessionTest.prefix = test_file_prefix
    unittest.main(module="__main__", argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


# ---- other window managers, and several monitors

# The window managers the desktop suite tries, each as its Debian package starts it. "ewmh" says
# whether it announces itself (_NET_SUPPORTING_WM_CHECK) once it is ready; one that does not is
# ready once it has taken the root window's substructure redirect. "loses_clicks": it may keep a
# click on a window it has just mapped or moved for itself (mutter 48 does, now and then, before it
# shows the window at its new place), so that the program never sees it. "desktop": the desktop
# window started beside it, as a full session has one beneath every window (xfdesktop under
# xfwm4, as in Xfce).
WINDOW_MANAGERS = {
    "openbox": {"ewmh": True},
    "xfwm4": {"cmd": ["xfwm4", "--compositor=off", "--sm-client-disable"], "ewmh": True,
              "desktop": ["xfdesktop", "--sm-client-disable"]},
    "mutter": {"cmd": ["mutter", "--x11", "--replace", "--sm-disable"], "ewmh": True, "loses_clicks": True},
    "metacity": {"cmd": ["metacity", "--replace", "--sm-disable"], "ewmh": True},
    "icewm": {"cmd": ["icewm"], "ewmh": True},
    "fluxbox": {"cmd": ["fluxbox"], "ewmh": True},
    "twm": {"cmd": ["twm"], "ewmh": False},
}


class WindowManagerUnavailable(Exception):
    """The window manager cannot run here (not installed, or it ended or never got ready)."""


class DesktopSession(XSession):
    """An X session with a window manager of the caller's choice and, optionally, several RandR
    monitors on the one screen: monitors is a list of (name, x, y, w, h, primary)."""

    def __init__(self, shots_dir, prefix, wm="openbox", screen=(SCREEN_W, SCREEN_H), monitors=None):
        super().__init__(shots_dir, prefix, screen)
        self.wm_name = wm
        self.monitors = monitors or []
        self.desktop = None
        self.desktop_window = None

    def _start_xvfb(self):
        super()._start_xvfb()
        for i, m in enumerate(self.monitors):
            # The first takes the place of the automatic whole-screen monitor.
            self.set_monitor(*m, output="screen" if i == 0 else "none")

    def _start_openbox(self):
        # Where XSession.start() starts its window manager: this session's choice instead.
        if self.wm_name == "openbox":
            super()._start_openbox()
        else:
            self._start_wm(self.wm_name, **WINDOW_MANAGERS[self.wm_name])

    def _start_wm(self, name, cmd, ewmh, loses_clicks=False, desktop=None):
        if not shutil.which(cmd[0]):
            raise WindowManagerUnavailable("%s is not installed (scripts/install-deps.sh --test installs it)" % cmd[0])
        env = self.env()
        env["HOME"] = self.dir  # its own settings, made afresh
        log_path = os.path.join(self.dir, "%s.log" % name)
        with open(log_path, "w") as log:
            self.wm = subprocess.Popen(cmd, env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, start_new_session=True,
                                       preexec_fn=_die_with_parent)

        def ready():
            if self.wm.poll() is not None:
                with open(log_path, errors="replace") as f:
                    tail = f.read()[-600:].strip()
                raise WindowManagerUnavailable("%s ended at once (%d): %s" % (name, self.wm.returncode, tail))
            if ewmh:
                out = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", check=False) or ""
                return "window id" in out and "_NET_SUPPORTED(ATOM)" in out
            out = self.x("xwininfo", "-root", "-events", check=False) or ""
            return "SubstructureRedirect" in out
        try:
            wait_until(ready, name)
        except Timeout as e:
            raise WindowManagerUnavailable("%s did not get ready: %s" % (name, e)) from None
        if desktop:
            self._start_desktop(desktop)

    def _start_desktop(self, cmd):
        """Starts the desktop window program and waits for its window (_NET_WM_WINDOW_TYPE_DESKTOP)."""
        if not shutil.which(cmd[0]):
            raise WindowManagerUnavailable("%s is not installed (scripts/install-deps.sh --test installs it)" % cmd[0])
        # Without an accessibility bridge of its own: a GTK program that starts one puts its bus on
        # the root window (AT_SPI_BUS), where Qt would look for it before the test's own bus.
        env = self.env(NO_AT_BRIDGE="1", GTK_A11Y="none")
        env["HOME"] = self.dir
        with open(os.path.join(self.dir, "%s.log" % cmd[0]), "w") as log:
            self.desktop = subprocess.Popen(cmd, env=env, cwd=self.dir, stdin=subprocess.DEVNULL, stdout=log,
                                            stderr=subprocess.STDOUT, start_new_session=True,
                                            preexec_fn=_die_with_parent)

        def shown():
            if self.desktop.poll() is not None:
                raise WindowManagerUnavailable("%s ended at once (%d)" % (cmd[0], self.desktop.returncode))
            for w in self.search("--onlyvisible", "--class", "^%s$" % re.escape(cmd[0])):
                out = self.x("xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE", check=False) or ""
                if "_NET_WM_WINDOW_TYPE_DESKTOP" in out:
                    return w
            return None
        self.desktop_window = wait_until(shown, "the desktop window of %s" % cmd[0])

    def set_monitor(self, name, x, y, w, h, primary=False, output="none"):
        """Adds a RandR monitor over part of the screen; given the output "screen", it replaces
        the automatic monitor of the whole screen."""
        # Physical size at 96 DPI, in millimetres.
        geometry = "%d/%dx%d/%d+%d+%d" % (w, round(w * 25.4 / 96), h, round(h * 25.4 / 96), x, y)
        self.x("xrandr", "--setmonitor", ("*" if primary else "") + name, geometry, output)

    def delete_monitor(self, name):
        self.x("xrandr", "--delmonitor", name)

    def monitor_names(self):
        out = self.x("xrandr", "--listmonitors")
        return [m.group(1) for m in re.finditer(r"^\s*\d+: [+*]*(\S+)", out, re.M)]

    def border_width(self, win):
        out = self.x("xwininfo", "-id", str(win), check=False) or ""
        m = re.search(r"Border width:\s+(\d+)", out)
        return int(m.group(1)) if m else 0

    def drawn_frame(self, win):
        """The outer rectangle of win as its window manager draws it: the client and its
        _NET_FRAME_EXTENTS where the manager sets them (some frame windows also hold invisible
        borders), else the frame window around it, its border included."""
        ext = self.frame_extents(win)
        if ext is not None:
            g = self.geometry(win)
            left, right, top, bottom = ext
            return Geometry(g.x - left, g.y - top, g.w + left + right, g.h + top + bottom, g.mapped, g.override)
        frame = self.frame(win)
        g = self.geometry(frame)  # xwininfo's corner is outside the border, its size inside
        b = self.border_width(frame)
        return Geometry(g.x, g.y, g.w + 2 * b, g.h + 2 * b, g.mapped, g.override)
