#!/usr/bin/python3
"""Ending the program on a real X server: the Exit button, also after every other window was
used, a close through the window manager, and the signals a session or a terminal sends."""
import signal

import xsession
from xsession import SessionTest, settle, wait_until

EXIT = (19, 21)
PRINT_EXCUSE = (97, 21)
HELP_RETURN = (175 + 52, 248 + 18)   # in the help window's client area, inside its 1-px border
DIALOG_YES = (104, 54)
NOTE_BYE = (46, 290)
EXIT_WATCHDOG = 30.0


class ExitTest(SessionTest):

    def program_windows(self):
        """Lines of the root window's tree that belong to the program (by its WM_CLASS)."""
        return [line for line in self.x.root_tree().splitlines() if '"fibwright"' in line.lower()]

    def only(self, what):
        def one():
            wins = self.x.visible(self.app.pid)
            return wins[0] if len(wins) == 1 else None
        return wait_until(one, what)

    def click_in(self, win, point, border=0):
        g = self.x.geometry(win)
        self.x.click(g.x + border + point[0], g.y + border + point[1])

    def visit_every_window(self):
        self.x.activate(self.main)
        self.x.key("alt+h")
        help_win = self.only("the help window")
        self.assertNotEqual(help_win, self.main)
        settle(0.4)
        self.click_in(help_win, HELP_RETURN, border=1)
        self.assertEqual(self.only("Main"), self.main)
        settle(0.4)

        self.click_main(*PRINT_EXCUSE)
        dialog = self.x.wait_window("Excuse Information", self.app.pid)
        settle(0.4)
        self.click_in(dialog, DIALOG_YES)
        note = self.only("the note")
        self.assertNotIn(note, (dialog, self.main))
        settle(0.4)
        self.click_in(note, NOTE_BYE, border=1)
        self.assertEqual(self.only("Main"), self.main)
        settle(0.4)

    def assert_ended(self, how, slug):
        rc = self.app.wait_exit(EXIT_WATCHDOG)
        self.assertEqual(rc, 0, "%s: the program ended with %d" % (how, rc))
        self.assertEqual(self.program_windows(), [], "%s: windows of the program are left" % how)
        self.x.screenshot("after-" + slug)

    def test_exit_after_every_window(self):
        self.start_main()
        self.visit_every_window()
        self.assertTrue(self.program_windows())
        self.x.screenshot("before-exit")
        self.click_main(*EXIT)
        self.assert_ended("Exit after help, dialog and note", "exit-after-all")

    def test_exit_at_once(self):
        self.start_main()
        self.click_main(*EXIT)
        self.assert_ended("Exit at once", "exit-at-once")

    def test_close_through_window_manager(self):
        self.start_main()
        self.x.activate(self.main)
        self.x.key("alt+F4")
        # A window manager under heavy load has been seen to let a synthetic key go; once more
        # then, still with Main the active window.
        try:
            self.app.wait_exit(10)
        except xsession.Timeout:
            print("the program was still running 10 s after Alt+F4; pressing it again")
            self.x.activate(self.main)
            self.x.key("alt+F4")
        self.assert_ended("Alt+F4 on Main", "alt-f4")

    def test_end_signals(self):
        # With the note open, as a session that logs out finds it; and at once, with Main alone.
        for sig, with_note in ((signal.SIGTERM, True), (signal.SIGINT, False), (signal.SIGHUP, False)):
            with self.subTest(signal=sig.name):
                self.start_main()
                if with_note:
                    self.click_main(*PRINT_EXCUSE)
                    dialog = self.x.wait_window("Excuse Information", self.app.pid)
                    settle(0.4)
                    self.click_in(dialog, DIALOG_YES)
                    self.only("the note")
                self.app.proc.send_signal(sig)
                self.assert_ended(sig.name, "signal-" + sig.name.lower())


if __name__ == "__main__":
    xsession.main("exit")
