#!/usr/bin/python3
"""The program on a Wayland desktop: weston's headless compositor, natively (no DISPLAY) and
through weston's XWayland, and GNOME's compositor (mutter, headless) through its XWayland. Nothing
can send it keys or clicks there, so it is driven as a screen reader's user drives it, through
AT-SPI; every window is shown in turn, alone and at its own size, and Exit ends it. The compositor
places the windows natively, and weston's X window manager places X windows too: the program has
no say there. mutter honours an X window's place, so there Main comes back where it was."""
import re
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

import xsession
import a11y
from xsession import wait_until

NO_PRINT_SERVER = "/nonexistent/fibwright-e2e/cups.sock"


class WaylandSession:
    """A headless compositor (weston, or mutter with its XWayland) on a socket of its own; env()
    is a client's environment, with no X display in it, or with xwayland, with the display of the
    compositor's XWayland as well."""

    def __init__(self, xwayland=False, compositor="weston"):
        self.dir = None
        self.weston = None
        self.xwayland = xwayland
        self.compositor = compositor
        self.x_display = None
        self.x_auth = None

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="fib-wayland-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "fib-wayland-%d" % os.getpid()
        if self.compositor == "mutter":
            # GNOME's compositor, with a monitor of its own and its XWayland started at once.
            cmd = ["mutter", "--wayland", "--headless", "--virtual-monitor", "640x480",
                   "--wayland-display=" + self.socket, "--sm-disable"]
        else:
            cmd = ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
                   "--idle-time=0"] + (["--xwayland"] if self.xwayland else [])
        with open(os.path.join(self.dir, "%s.log" % self.compositor), "w") as log:
            self.weston = subprocess.Popen(cmd, env=self.env(HOME=self.dir), stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True,
                                           preexec_fn=xsession._die_with_parent)
        wait_until(lambda: self.weston.poll() is not None or os.path.exists(os.path.join(self.runtime, self.socket)),
                   "%s's socket" % self.compositor)
        if self.weston.poll() is not None:
            with open(log.name) as f:
                raise AssertionError("%s ended: %s" % (self.compositor, f.read()[-1000:]))
        if self.xwayland:
            self.x_display, self.x_auth = wait_until(self._xwayland, "the display of %s's XWayland" % self.compositor)
        return self

    def _xwayland(self):
        """(display, authority file) of the compositor's XWayland, once it is there."""
        if self.compositor == "weston":
            with open(os.path.join(self.dir, "weston.log"), errors="replace") as f:
                m = re.search(r"xserver listening on display (:\d+)", f.read())
            return m and (m.group(1), None)
        # mutter starts it as a child, with the display and an authority file on its command line.
        for pid in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                if ppid != self.weston.pid:
                    continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    args = f.read().decode(errors="replace").split("\0")
            except (OSError, ValueError, IndexError):
                continue
            if args and os.path.basename(args[0]) == "Xwayland" and "-auth" in args:
                return args[1], args[args.index("-auth") + 1]
        return None

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        if env.get("ASAN_OPTIONS"):
            # Under the leak checker: what Qt's Wayland client leaves at the end is found by the
            # library it comes from, which a fast unwind through the system libraries loses.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket if self.weston else "",
                   DISPLAY=self.x_display or "", XAUTHORITY=self.x_auth or "", **extra)
        return {k: v for k, v in env.items() if v != ""}

    def stop(self):
        if self.weston and self.weston.poll() is None:
            self.weston.terminate()
            try:
                self.weston.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.weston.pid, signal.SIGKILL)
                self.weston.wait(timeout=10)
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)


class WaylandTest(unittest.TestCase):
    xwayland = False
    compositor = "weston"
    places_x_windows = False  # whether the compositor puts an X window where the program asks

    @classmethod
    def setUpClass(cls):
        for tool in (cls.compositor,) + (("Xwayland",) if cls.xwayland else ()):
            if not shutil.which(tool):
                raise unittest.SkipTest("%s is not installed" % tool)  # scripts/install-deps.sh --test installs it
        cls.bus = a11y.process_bus()
        cls.view = a11y.View(cls.bus)
        cls.wl = WaylandSession(cls.xwayland, cls.compositor).start()

    @classmethod
    def tearDownClass(cls):
        cls.wl.stop()

    def window(self, name, what):
        wait_until(lambda: (self.view.showing_window() or ("",))[0] == name,
                   "%s: %r alone on screen; AT-SPI shows %r" % (what, name, self.view.windows()))

    def assert_size(self, name, what):
        """The one shown window has the size of window `name` (its client area and the frame it
        draws itself; Main also holds its menu bar, above its client area)."""
        client_w, client_h = xsession.WINDOWS[name]["client"]
        border = xsession.WINDOWS[name]["border"]
        shown = self.view.showing_extents()
        self.assertEqual(len(shown), 1, "%s: %r" % (what, shown))
        w, h = shown[0][1][2:]
        self.assertEqual(w, client_w + 2 * border, "%s: width of %r" % (what, shown))
        if name == "Main":
            self.assertGreater(h, client_h, "%s: height of %r" % (what, shown))
        else:
            self.assertEqual(h, client_h + 2 * border, "%s: height of %r" % (what, shown))

    def main_on_x(self, pid):
        """Where the X server has Main of the program `pid` (the corner of its own window, which
        has Main's width: a message box over it has the same title), through XWayland."""
        env = self.wl.env()
        wins = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Fibwright 1\\.23$"],
                              env=env, capture_output=True, text=True, timeout=20).stdout.split()
        found = []
        for w in wins:
            out = subprocess.run(["xwininfo", "-id", w], env=env, capture_output=True, text=True, timeout=20).stdout
            num = {k: int(re.search(r"%s:\s+(-?\d+)" % k, out).group(1))
                   for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width")}
            if num["Width"] == xsession.WINDOWS["Main"]["client"][0]:
                found.append((num["Absolute upper-left X"], num["Absolute upper-left Y"]))
        self.assertEqual(len(found), 1, "Main on the X server among %r" % wins)
        return found[0]

    def first_frame(self, name, since):
        wait_until(lambda: ("fibwright.paint: first frame: %s\n" % name) in self.log()[since:],
                   "the first frame of %s" % name)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def test_every_window(self):
        self.log_path = os.path.join(self.wl.dir, "program.log")
        with open(self.log_path, "w") as log:
            proc = subprocess.Popen([xsession.SessionTest.binary],
                                    env=self.wl.env(QT_LOGGING_RULES=xsession.TRACE_RULES, CUPS_SERVER=NO_PRINT_SERVER,
                                                    **self.bus.env()),
                                    cwd=self.wl.dir, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True, preexec_fn=xsession._die_with_parent)
        try:
            self.view.wait_app()
            self.window("Fibwright 1.23", "start")
            self.first_frame("Main", 0)
            v = self.view
            places = [("start", self.main_on_x(proc.pid))] if self.xwayland else []
            steps = [
                ("Make Excuses", "Fibwright 1.23", None),
                ("About Me", "Fibwright 1.23", None),
                ("OK", "Fibwright 1.23", None),
                ("Print Excuse", "Excuse Information", "frmExcuseInfo"),
                ("No, Don't Give This Excuse", "Fibwright 1.23", "Main"),
                ("Print Excuse", "Excuse Information", "frmExcuseInfo"),
                ("Yes, I Want This Excuse", "Excuse note", "excuseme"),
                ("Bye", "Fibwright 1.23", "Main"),
                ("Help", "Help On Fibwright 1.23", "frmHelp"),
                ("Vendor Version", "Fibwright 1.23", "Main"),
                ("Print Excuse", "Excuse Information", "frmExcuseInfo"),
                ("Yes, I Want This Excuse", "Excuse note", "excuseme"),
                ("Hi", None, "Main"),
            ]
            for button, shown, frame in steps:
                since = len(self.log())
                v.press(button, kind="menu item" if button == "Help" else "push button")
                if shown:
                    self.window(shown, button)
                if frame:
                    self.first_frame(frame, since)
                if shown:
                    self.assert_size(frame or "Main", button)
                if frame == "Main" and self.xwayland:
                    places.append((button, self.main_on_x(proc.pid)))
            wait_until(lambda: any(role == "alert" and on for _, role, on in v.windows()),
                       "the message of the failed print: %r" % (v.windows(),))
            v.press("OK")
            self.window("Fibwright 1.23", "the message closed")
            self.assertIn("fibwright.request: end: excuse", self.log())
            v.press("Exit")
            self.assertEqual(proc.wait(timeout=xsession.WATCHDOG), 0, self.log())
            if self.xwayland:
                # On X11, through XWayland: the program asked for its windows' places, and the
                # compositor's window manager put them there, or where it chose.
                self.assertIn("fibwright.place: centred: Main", self.log())
                print("%s's XWayland: Main at %s" % (self.compositor, " | ".join(
                    "%d,%d %s" % (p + (("at " if what == "start" else "after ") + what,)) for what, p in places)),
                    file=sys.stderr)
                if self.places_x_windows:
                    self.assertEqual([p for _, p in places], [places[0][1]] * len(places),
                                     "Main not back where it was: %r" % places)
            else:
                # The compositor placed every window; the program placed none of them. X11 was
                # tried first, and is not talked of.
                self.assertNotIn("fibwright.place:", self.log())
                self.assertNotIn("qt.qpa", self.log())
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait(timeout=10)


class XWaylandTest(WaylandTest):
    """The same under weston's XWayland, whose window manager places every X window itself."""
    xwayland = True


class MutterXWaylandTest(WaylandTest):
    """The same under GNOME's compositor through its XWayland, which puts an X window where the
    program asks: Main comes back where it was."""
    xwayland = True
    compositor = "mutter"
    places_x_windows = True


if __name__ == "__main__":
    xsession.main("wayland")
