#!/usr/bin/python3
"""Every centring under each window manager a Debian desktop brings (openbox, xfwm4, mutter,
metacity, icewm, fluxbox, twm): the outer frame as that manager draws it is centred within a pixel,
for Main at start and after Hi, the dialog at every Print Excuse, the note at every Yes and the
help window when it is made; and Main, shown again without being centred (after the dialog's No
and after the help window's return), comes back exactly where it was. At every show, the window's
position as the program itself knows it (its AT-SPI extents, which a magnifier, a screen reader's
mouse review and every popup placed beside the window go by) is where the X server has it, within
a pixel. Every window shown in answer to a key takes the keyboard focus: a run of transitions by
Space, Return, Escape and Alt+H under each manager (100 under xfwm4, which has xfdesktop's desktop
window beneath, as in an Xfce session), each one's window holding the focus once it is on screen.
Each manager runs on its own Xvfb; one that cannot start here is skipped with the reason.

    test_desktops.py PATH-TO-FIBWRIGHT [Desktop_openbox ...]
"""
import os
import socket
import sys
import time
import unittest

import xsession
import a11y
from test_windows import DIALOG_NO, DIALOG_YES, HELP_RETURN, NOTE_BYE, NOTE_HI, PRINT_EXCUSE
from xsession import WINDOW_MANAGERS, DesktopSession, SessionTest, WindowManagerUnavailable, wait_until

TITLED = ("Main", "frmExcuseInfo")  # the windows with a title bar, framed by every manager



class DesktopTest(SessionTest):
    """The program under one window manager, on the monitors given (one 640 x 480 screen if none)."""

    wm = "openbox"
    monitors = None

    @classmethod
    def setUpClass(cls):
        # The bus first: what the session starts (the window manager, the desktop window) is on it
        # too, rather than on one it would launch of its own and announce on the X display.
        cls.bus = a11y.process_bus()
        cls.view = a11y.View(cls.bus)
        try:
            cls.x = DesktopSession(cls.shots_dir, "%s-%s" % (cls.prefix, cls.wm), cls.wm, cls.screen,
                                   cls.monitors).start()
        except WindowManagerUnavailable as e:
            raise unittest.SkipTest("%s cannot start here: %s" % (cls.wm, e)) from None

    def start_program(self):
        """Starts the program with a print server that is not there, so that Hi fails at once and
        says so in a message box over Main."""
        dead = os.path.join(self.x.dir, "no-cups-%d.sock" % self.x.launched)
        with socket.socket(socket.AF_UNIX) as s:
            s.bind(dead)
        home = os.path.join(self.x.dir, "home")
        os.makedirs(home, exist_ok=True)
        # Where the window manager may keep a click, the program's trace of each press it gets.
        presses = "qt.qpa.input.events.debug=true" if WINDOW_MANAGERS[self.wm].get("loses_clicks") else None
        return self.start_main(CUPS_SERVER=dead, HOME=home, LPDEST=None, PRINTER=None, QT_LOGGING_RULES=presses,
                               **self.bus.env())

    def press(self, x, y):
        """Clicks at x, y. Where the window manager may keep a click for itself, clicks again
        until the program has seen the press (a click it never saw did nothing there)."""
        if not WINDOW_MANAGERS[self.wm].get("loses_clicks"):
            self.x.click(x, y)
            return
        for _ in range(5):
            since = self.app.mark()
            self.x.click(x, y)
            try:
                self.app.wait_log(r"^qt\.qpa\.input\.events: XI2 mouse press", since, timeout=2)
                return
            except xsession.Timeout:
                print("%s kept a click at %d,%d: clicking again" % (self.wm, x, y), file=sys.stderr)
        self.fail("the program never saw a click at %d,%d" % (x, y))

    def click(self, win, control):
        self.press(*self.x.control_point(win, *control))

    def next_window(self, name, since, leaving, focus=True):
        """The program's window `name` once it is on screen in place of `leaving` (Main may have a
        message box over it), framed and drawn, and with focus, holding the keyboard focus."""
        def shown():
            wins = self.x.visible(self.app.pid)
            if leaving in wins:
                return None
            if name == "Main":
                return self.main if self.main in wins else None
            return wins[0] if len(wins) == 1 else None
        win = wait_until(shown, "%s in place of window %d" % (name, leaving))
        if name in TITLED:
            wait_until(lambda: self.x.frame(win) != win, "%s to be framed" % name)
        self.painted(win, name, since)
        if focus and (name != "Main" or self.x.visible(self.app.pid) == [win]):  # not under a message box
            # Shown in answer to the user's click or key, it has the keyboard.
            wait_until(lambda: self.x.focused() == win, "%s to have the keyboard focus (it is on %s)" % (
                name, self.x.focused()), timeout=3, interval=0.02)
        return win

    def assert_centred_on(self, win, name, what, since, monitor=None):
        """The outer frame of win (window `name`) ends up centred on monitor (x, y, w, h; the
        whole screen if None) within a pixel, after at most one correction since `since`."""
        mx, my, mw, mh = monitor or (0, 0) + tuple(self.x.screen)

        def margins():
            g = self.x.drawn_frame(win)
            return g, (g.x - mx, mx + mw - g.x - g.w, g.y - my, my + mh - g.y - g.h)

        def centred():
            _, (left, right, top, bottom) = margins()
            return abs(left - right) <= 1 and abs(top - bottom) <= 1
        try:
            wait_until(centred, "%s to be centred" % what, timeout=5)
        except xsession.Timeout:
            pass
        g, m = margins()
        report = "%s %s: frame %dx%d, margins L%d R%d T%d B%d" % ((self.wm, what, g.w, g.h) + m)
        print(report, file=sys.stderr)
        self.assertTrue(abs(m[0] - m[1]) <= 1 and abs(m[2] - m[3]) <= 1, "not centred: " + report)
        corrections = self.app.log()[since:].count("fibwright.place: centred again: %s," % name)
        self.assertLessEqual(corrections, 1, "%s moved %d times after it was centred" % (what, corrections))

    def assert_extents(self, win, what):
        """The program's own idea of where its one shown window (X window win) is, read through
        AT-SPI, is where the X server has it, within a pixel (a short wait for the bus to pass it on)."""
        want = self.x.geometry(win).rect
        got = {"at": None}

        def agrees():
            shown = self.view.showing_extents()
            got["at"] = shown[0][1] if len(shown) == 1 else shown
            return len(shown) == 1 and all(abs(a - b) <= 1 for a, b in zip(got["at"], want))
        try:
            wait_until(agrees, "the accessible extents of %s" % what, timeout=2)
        except xsession.Timeout:
            pass
        print("%s %s: accessible %s, X %s" % (self.wm, what, got["at"], want), file=sys.stderr)
        self.assertTrue(isinstance(got["at"], tuple) and all(abs(a - b) <= 1 for a, b in zip(got["at"], want)),
                        "%s %s: AT-SPI has it at %r, the X server at %r" % (self.wm, what, got["at"], want))

    def assert_icon(self, win, what):
        out = self.x.x("xprop", "-id", str(win), "-len", "16", "_NET_WM_ICON")
        self.assertIn("_NET_WM_ICON(CARDINAL)", out, "%s has no icon of its own: %s" % (what, out.strip()))

    def dismiss_message(self):
        """Closes the message box that stands over Main, with its OK button's key."""
        def box():
            wins = self.x.visible(self.app.pid)
            others = [w for w in wins if w != self.main]
            return others[0] if self.main in wins and len(others) == 1 else None
        msg = wait_until(box, "the message box over Main")
        self.assert_icon(msg, "the message box")
        g = self.x.geometry(msg)
        self.press(g.x + 8, g.y + 8)  # a click gives it the keyboard under every manager
        self.x.wait_focus(msg)
        self.x.key("Return")
        wait_until(lambda: self.x.visible(self.app.pid) == [self.main], "the message box to close")

    def open_help(self):
        """Chooses Help with the mouse, on the item at the right end of Main's menu bar."""
        m = self.x.geometry(self.main)
        self.press(m.x + m.w - 20, m.y + (m.h - 282) // 2)


class DesktopTour(DesktopTest):

    def test_every_centring(self):
        since = 0
        main = self.start_program()
        self.assert_centred_on(main, "Main", "Main at start", since)
        self.assert_extents(main, "Main at start")
        self.assert_icon(main, "Main")

        for time in ("first", "second"):
            since = self.app.mark()
            self.click_main(PRINT_EXCUSE)
            dialog = self.next_window("frmExcuseInfo", since, main)
            self.assert_centred_on(dialog, "frmExcuseInfo", "the dialog, %s Print Excuse" % time, since)
            self.assert_extents(dialog, "the dialog, %s Print Excuse" % time)
            self.assert_icon(dialog, "the dialog")

            since = self.app.mark()
            self.click(dialog, DIALOG_YES)
            note = self.next_window("excuseme", since, dialog)
            self.assert_centred_on(note, "excuseme", "the note, %s Yes" % time, since)
            self.assert_extents(note, "the note, %s Yes" % time)

            since = self.app.mark()
            if time == "first":
                self.click(note, NOTE_HI)
                self.next_window("Main", since, note)
                self.assert_centred_on(main, "Main", "Main after Hi", since)
                self.dismiss_message()
                self.assert_extents(main, "Main after Hi")
            else:
                self.click(note, NOTE_BYE)
                self.next_window("Main", since, note)
                self.assert_extents(main, "Main after Bye")

        since = self.app.mark()
        self.open_help()
        help_win = self.next_window("frmHelp", since, main)
        self.assert_centred_on(help_win, "frmHelp", "the help window at creation", since)
        self.assert_extents(help_win, "the help window at creation")
        since = self.app.mark()
        self.click(help_win, HELP_RETURN)
        self.next_window("Main", since, help_win)

    # The windows shown by keys alone, round and round: (key, the window it shows), starting on
    # Main with the focus on Print Excuse. Before Return on the dialog the focus is tabbed to Yes.
    KEY_ROUND = [("space", "frmExcuseInfo"), ("Escape", "Main"), ("alt+h", "frmHelp"), ("Return", "Main"),
                 ("alt+h", "frmHelp"), ("Escape", "Main"), ("Return", "frmExcuseInfo"), ("Return", "excuseme"),
                 ("Escape", "Main"), ("space", "frmExcuseInfo"), ("Return", "excuseme"), ("Return", "Main"),
                 ("alt+h", "frmHelp"), ("space", "Main")]
    YES = ("push button", "Yes, I Want This Excuse")

    def test_focus_by_keys(self):
        transitions = 100 if WINDOW_MANAGERS[self.wm].get("desktop") else 28
        main = self.start_program()
        self.give_focus(main)
        self.view.wait_focus("push button", "Print Excuse", "at start")
        current, lost, waits = main, [], []
        for i in range(transitions):
            key, name = self.KEY_ROUND[i % len(self.KEY_ROUND)]
            if name == "excuseme":
                self.tab_to_yes()
            since = self.app.mark()
            pressed = time.monotonic()
            self.x.key(key)
            win = self.next_window(name, since, current, focus=False)
            try:
                wait_until(lambda: self.x.focused() == win, "the focus", timeout=3, interval=0.02)
                waits.append(time.monotonic() - pressed)
            except xsession.Timeout:
                lost.append("%d: %s -> %s, the focus on %s" % (i + 1, key, name, self.x.focused()))
                self.give_focus(win)
            current = win
        desktop = " with its desktop window beneath" if self.x.desktop_window else ""
        waits.sort()
        print("%s%s: %d transitions by key, %d without the focus; key to focus median %.0f ms, worst %.0f ms" % (
            self.wm, desktop, transitions, len(lost), 1000 * waits[len(waits) // 2] if waits else 0,
            1000 * waits[-1] if waits else 0), file=sys.stderr)
        self.assertEqual(lost, [], "windows shown without the keyboard focus under %s%s" % (self.wm, desktop))

    def give_focus(self, win):
        """Gives win the keyboard, as the user would: through the window manager where it takes
        requests to activate a window (EWMH), else directly (twm)."""
        if "_NET_ACTIVE_WINDOW" in self.x.x("xprop", "-root", "_NET_SUPPORTED", check=False) or "":
            self.x.activate(win)
        else:
            self.x.x("xdotool", "windowfocus", "--sync", str(win))

    def tab_to_yes(self):
        """Tabs through the dialog until its Yes button has the focus (where the dialog keeps it
        from the last time, at once)."""
        for _ in range(5):
            focused = wait_until(self.view.focused, "a focus in the dialog")
            if focused == self.YES:
                return
            self.x.key("Tab")
            wait_until(lambda: self.view.focused() != focused, "the focus to move on from %r" % (focused,))
        self.view.wait_focus(*self.YES, "in the dialog")

    def test_main_stays_put(self):
        main = self.start_program()
        steps = [("start", self.x.drawn_frame(main).rect)]
        for time in range(1, 4):
            since = self.app.mark()
            self.click_main(PRINT_EXCUSE)
            dialog = self.next_window("frmExcuseInfo", since, main)
            since = self.app.mark()
            self.click(dialog, DIALOG_NO)
            self.next_window("Main", since, dialog)
            steps.append(("after No %d" % time, self.x.drawn_frame(main).rect))

            since = self.app.mark()
            self.open_help()
            help_win = self.next_window("frmHelp", since, main)
            self.assert_extents(help_win, "the help window, show %d" % time)
            since = self.app.mark()
            self.click(help_win, HELP_RETURN)
            self.next_window("Main", since, help_win)
            self.assert_extents(self.main, "Main after Help %d" % time)
            steps.append(("after Help %d" % time, self.x.drawn_frame(main).rect))
        print("%s Main outer frame y: %s" % (self.wm, " | ".join("%s %d" % (what, r[1]) for what, r in steps)),
              file=sys.stderr)
        for what, rect in steps[1:]:
            self.assertEqual(rect, steps[0][1], "Main %s is not where it was at start" % what)

        # Moved by another client through the window manager, as a pager or the user moves it.
        before = self.x.geometry(main).rect
        self.x.x("xdotool", "windowmove", str(main), "30", "40")
        wait_until(lambda: self.x.geometry(main).rect != before, "Main to move")
        self.assert_extents(main, "Main moved by the window manager")


# One class a window manager, so that each can be run (and skipped) on its own.
for _wm in WINDOW_MANAGERS:
    globals()["Desktop_" + _wm] = type("Desktop_" + _wm, (DesktopTour,), {"wm": _wm})
del DesktopTour

if __name__ == "__main__":
    xsession.main("desktops")
