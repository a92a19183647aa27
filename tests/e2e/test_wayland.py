#!/usr/bin/python3
"""The program on a Wayland desktop without XWayland: weston's headless compositor, no DISPLAY.
Nothing can send it keys or clicks there, so it is driven as a screen reader's user drives it,
through AT-SPI; every window is shown in turn and Exit ends it. The compositor places the
windows: the program does not try to."""
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import xsession
import a11y
from xsession import wait_until

NO_PRINT_SERVER = "/nonexistent/fibwright-e2e/cups.sock"


class WaylandSession:
    """weston with its headless backend on a socket of its own; env() is a client's environment,
    with no X display in it."""

    def __init__(self):
        self.dir = None
        self.weston = None

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="fib-wayland-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.socket = "fib-wayland-%d" % os.getpid()
        with open(os.path.join(self.dir, "weston.log"), "w") as log:
            self.weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
                                            "--idle-time=0"],
                                           env=self.env(), stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT, start_new_session=True,
                                           preexec_fn=xsession._die_with_parent)
        wait_until(lambda: self.weston.poll() is not None or os.path.exists(os.path.join(self.runtime, self.socket)),
                   "weston's socket")
        if self.weston.poll() is not None:
            with open(log.name) as f:
                raise AssertionError("weston ended: %s" % f.read()[-1000:])
        return self

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        if env.get("ASAN_OPTIONS"):
            # Under the leak checker: what Qt's Wayland client leaves at the end is found by the
            # library it comes from, which a fast unwind through the system libraries loses.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket if self.weston else "", **extra)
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

    @classmethod
    def setUpClass(cls):
        if not shutil.which("weston"):
            raise unittest.SkipTest("weston is not installed")  # scripts/install-deps.sh --test installs it
        cls.wl = WaylandSession().start()
        cls.wl.display = None  # for the AT-SPI client: no X display either
        cls.bus = a11y.SessionBus(cls.wl)
        cls.view = a11y.View(cls.bus)

    @classmethod
    def tearDownClass(cls):
        cls.bus.stop()
        cls.wl.stop()

    def window(self, name, what):
        wait_until(lambda: (self.view.showing_window() or ("",))[0] == name,
                   "%s: %r alone on screen; AT-SPI shows %r" % (what, name, self.view.windows()))

    def first_frame(self, name, since):
        wait_until(lambda: ("fibwright.paint: first frame: %s\n" % name) in self.log()[since:],
                   "the first frame of %s" % name)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def test_every_window_natively(self):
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
            wait_until(lambda: any(role == "alert" and on for _, role, on in v.windows()),
                       "the message of the failed print: %r" % (v.windows(),))
            v.press("OK")
            self.window("Fibwright 1.23", "the message closed")
            self.assertIn("fibwright.request: end: excuse", self.log())
            v.press("Exit")
            self.assertEqual(proc.wait(timeout=xsession.WATCHDOG), 0, self.log())
            # The compositor placed every window; the program placed none of them. X11 was tried
            # first, and is not talked of.
            self.assertNotIn("fibwright.place:", self.log())
            self.assertNotIn("qt.qpa", self.log())
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait(timeout=10)


if __name__ == "__main__":
    xsession.main("wayland")
