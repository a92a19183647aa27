"""Assistive technology beside a session: a private D-Bus session bus (on which the AT-SPI bus is
started as a desktop starts it) and the AT-SPI view of the program, as a screen reader sees it.

Import this module before pyatspi is imported anywhere: pyatspi connects to the bus named in the
environment when it is first imported.
"""
import atexit
import os
import shutil
import subprocess
import tempfile

import xsession
from xsession import wait_until


class SessionBus:
    """A D-Bus session bus of the test's own; env() gives what a client needs to reach it."""

    def __init__(self, session):
        self.session = session
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True,
                                     env=session.env(), start_new_session=True, preexec_fn=xsession._die_with_parent)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise AssertionError("the session bus did not start")

    def env(self, **extra):
        return dict(DBUS_SESSION_BUS_ADDRESS=self.address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **extra)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        self.proc.stdout.close()


class _NoDisplay:
    """What the one session bus of a test process is started beside: no display, so that it
    outlives each session's X server or compositor, and a runtime folder of its own, where the
    accessibility bus launcher puts its socket (without a display, under a name that every other
    such bus on the machine would also take)."""
    display = None

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="fib-a11y-")
        atexit.register(shutil.rmtree, self.runtime, ignore_errors=True)

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env


_process_bus = None


def process_bus():
    """The session bus of the whole test process, for a test file whose classes each start a
    session of their own (AT-SPI is reached through the first bus of a process only)."""
    global _process_bus
    if _process_bus is None:
        _process_bus = SessionBus(_NoDisplay())
        atexit.register(_process_bus.stop)
    return _process_bus


_pyatspi = None


def connect(bus):
    """pyatspi, connected to bus (a SessionBus): only the first bus of a test process counts."""
    global _pyatspi
    if _pyatspi is None:
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        if getattr(bus.session, "display", None):
            os.environ["DISPLAY"] = bus.session.display
        else:
            os.environ.pop("DISPLAY", None)
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


def _children(obj):
    try:
        return [obj.getChildAtIndex(i) for i in range(obj.childCount)]
    except Exception:
        return []


def role(obj):
    """The role's name as AT-SPI 2.46 gives it (2.56 says "button" for "push button")."""
    name = obj.getRoleName()
    return "push button" if name == "button" else name


def _states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


class View:
    """The program as AT-SPI shows it."""

    def __init__(self, bus, app_name="Fibwright"):
        self.atspi = connect(bus)
        self.app_name = app_name

    def app(self):
        for a in _children(self.atspi.Registry.getDesktop(0)):
            try:
                if a and a.name == self.app_name:
                    return a
            except Exception:
                continue
        return None

    def wait_app(self):
        return wait_until(self.app, "the program on the AT-SPI bus")

    def windows(self):
        """[(name, role name, showing)] of the program's top-level windows."""
        app = self.app()
        out = []
        for w in _children(app) if app else []:
            try:
                s = _states(w)
                out.append((w.name, role(w), bool(s and s.contains(self.atspi.STATE_SHOWING))))
            except Exception:
                continue  # a window gone while it was read (a message box deletes itself once closed)
        return out

    def showing_window(self):
        shown = [w for w in self.windows() if w[2]]
        return shown[0] if len(shown) == 1 else None

    def showing_extents(self):
        """[(name, (x, y, w, h))] of the program's shown top-level windows, on the screen, as a
        magnifier or a screen reader's mouse review reads them."""
        app = self.app()
        out = []
        for w in _children(app) if app else []:
            try:
                s = _states(w)
                if s and s.contains(self.atspi.STATE_SHOWING):
                    e = w.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
                    out.append((w.name, (e.x, e.y, e.width, e.height)))
            except Exception:
                continue  # gone while it was read
        return out

    def find(self, pred, root=None):
        """Every object under root (the program) that pred(obj) holds for."""
        root = root or self.app()
        found, todo = [], [root] if root else []
        while todo:
            obj = todo.pop()
            if obj is None:
                continue
            try:
                if obj is not root and pred(obj):
                    found.append(obj)
            except Exception:
                continue  # gone while it was read
            todo.extend(_children(obj))
        return found

    def focused(self):
        """(role name, name) of the one object with the keyboard focus, None for none."""
        def has_focus(o):
            s = _states(o)
            return bool(s and s.contains(self.atspi.STATE_FOCUSED))
        objs = []
        for o in self.find(has_focus):
            try:
                objs.append((role(o), o.name))
            except Exception:
                continue  # gone since
        # Qt marks a button box focused with the button in it.
        controls = [o for o in objs if o[0] not in ("panel", "filler")]
        return controls[0] if len(controls) == 1 else (objs or None)

    def wait_focus(self, role, name, what):
        wait_until(lambda: self.focused() == (role, name),
                   "the focus on %s %r (%s); it is on %r (several: all of them)" % (role, name, what, self.focused()))

    def press(self, name, kind="push button"):
        """Presses a shown button through AT-SPI, as a screen reader's user can."""
        def showing_button():
            for o in self.find(lambda o: role(o) == kind and o.name == name):
                s = _states(o)
                if s and s.contains(self.atspi.STATE_SHOWING):
                    return o
            return None
        button = wait_until(showing_button, "a shown %s %r" % (kind, name))
        button.queryAction().doAction(0)
