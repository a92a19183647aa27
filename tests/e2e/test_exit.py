#!/usr/bin/python3
"""Ending the program on a real X server: the Exit button, also after every other window was
used, a close through the window manager, and the signals a session or a terminal sends."""
import os
import signal
import time

import testrange
import xsession
from xsession import SessionTest, wait_until

EXIT = ("Main", "DBPush1")
PRINT_EXCUSE = ("Main", "DBPush4")
HELP_RETURN = ("frmHelp", "DBPush1")
DIALOG_YES = ("frmExcuseInfo", "DBPush1")
NOTE_BYE = ("excuseme", "DBPush2")
NOTE_HI = ("excuseme", "DBPush1")
EXIT_WATCHDOG = 30.0


class ExitTest(SessionTest):

    def program_windows(self):
        """Lines of the root window's tree that belong to the program (by its WM_CLASS)."""
        return [line for line in self.x.root_tree().splitlines() if '"fibwright"' in line.lower()]

    def only(self, what, name, since):
        """The one viewable window of the program, once window `name` has drawn itself there."""
        def one():
            wins = self.x.visible(self.app.pid)
            return wins[0] if len(wins) == 1 else None
        return self.painted(wait_until(one, what), name, since)

    def open_note(self):
        since = self.app.mark()
        self.click_main(PRINT_EXCUSE)
        dialog = self.painted(self.x.wait_window("Excuse Information", self.app.pid), "frmExcuseInfo", since)
        since = self.app.mark()
        self.click(dialog, DIALOG_YES)
        note = self.only("the note", "excuseme", since)
        self.assertNotIn(note, (dialog, self.main))
        return note

    def visit_every_window(self):
        self.x.activate(self.main)
        since = self.app.mark()
        self.x.key("alt+h")
        help_win = self.only("the help window", "frmHelp", since)
        self.assertNotEqual(help_win, self.main)
        since = self.app.mark()
        self.click(help_win, HELP_RETURN)
        self.assertEqual(self.only("Main", "Main", since), self.main)

        note = self.open_note()
        since = self.app.mark()
        self.click(note, NOTE_BYE)
        self.assertEqual(self.only("Main", "Main", since), self.main)

    def assert_ended(self, how, slug):
        rc = self.app.wait_exit(EXIT_WATCHDOG)
        self.assertEqual(rc, 0, "%s: the program ended with %d" % (how, rc))
        self.assertEqual(self.program_windows(), [], "%s: windows of the program are left" % how)
        self.x.screenshot("after-" + slug)

    def sigterm_ends_at_once(self, when):
        """SIGTERM ends the program cleanly within a second."""
        start = time.monotonic()
        self.app.proc.send_signal(signal.SIGTERM)
        rc = self.app.wait_exit(EXIT_WATCHDOG)
        took = time.monotonic() - start
        print("SIGTERM %s: ended after %.3f s with %d" % (when, took, rc))
        self.assertEqual(rc, 0)
        self.assertLess(took, 1.0)

    def test_exit_after_every_window(self):
        self.start_main()
        self.visit_every_window()
        self.assertTrue(self.program_windows())
        self.x.screenshot("before-exit")
        self.click_main(EXIT)
        self.assert_ended("Exit after help, dialog and note", "exit-after-all")

    def test_exit_at_once(self):
        self.start_main()
        self.click_main(EXIT)
        self.assert_ended("Exit at once", "exit-at-once")

    def test_close_through_window_manager(self):
        # A pager's close request, sent once: the window manager passes it on to Main as a
        # request to close, which must end the program as Exit does.
        self.start_main()
        self.assertTrue(self.program_windows())
        self.x.close_window(self.main)
        self.assert_ended("_NET_CLOSE_WINDOW on Main", "close-window")

    def test_end_signals(self):
        # With the note open, as a session that logs out finds it; and at once, with Main alone.
        for sig, with_note in ((signal.SIGTERM, True), (signal.SIGINT, False), (signal.SIGHUP, False)):
            with self.subTest(signal=sig.name):
                self.start_main()
                if with_note:
                    self.open_note()
                self.app.proc.send_signal(sig)
                self.assert_ended(sig.name, "signal-" + sig.name.lower())

    def test_signal_while_printing(self):
        # A print server that takes the connection and never answers: the print waits for it, and a
        # session logging out meanwhile ends the program at once, cleanly.
        path = os.path.join(self.x.dir, "silent-cups.sock")
        with testrange.SilentListener(path) as server:
            self.start_main(CUPS_SERVER=path)
            note = self.open_note()
            self.click(note, NOTE_HI)
            self.assertTrue(server.asked.wait(10), "the print server was never asked")
            self.sigterm_ends_at_once("while the print waited for a silent server")
        self.assertEqual(self.program_windows(), [], "windows of the program are left")

    def test_signal_while_the_print_helper_hangs(self):
        # The print system's client.conf a FIFO: libcups hangs in its open(), in the print helper
        # alone; the program answers pings meanwhile, still ends at once on SIGTERM, and takes the
        # helper with it.
        home = os.path.join(self.x.dir, "fifo-home")
        os.makedirs(os.path.join(home, ".cups"), exist_ok=True)
        fifo = os.path.join(home, ".cups", "client.conf")
        if not os.path.exists(fifo):
            os.mkfifo(fifo)
        self.start_main(HOME=home, CUPS_SERVER=os.path.join(self.x.dir, "no-cups.sock"))
        note = self.open_note()
        self.click(note, NOTE_HI)
        children = "/proc/%d/task/%d/children" % (self.app.pid, self.app.pid)

        def helper():
            with open(children) as f:
                pids = f.read().split()
            return pids[0] if pids else None
        pid = wait_until(helper, "the print helper to start")
        # Meanwhile the windows answer the window manager, within a second each time.
        for _ in range(3):
            ping_at = time.monotonic()
            self.x.connection().ping(self.main, timeout=1.0)
            print("a ping while the print helper hung: answered after %.3f s" % (time.monotonic() - ping_at))
        # At the deadline the helper is ended, and the program goes on answering.
        wait_until(lambda: helper() is None, "the print helper to be ended at the deadline", timeout=10)
        self.x.connection().ping(self.main, timeout=1.0)
        self.sigterm_ends_at_once("while the print helper hung on client.conf")
        self.assertFalse(os.path.exists("/proc/%s/cmdline" % pid) and open("/proc/%s/cmdline" % pid).read(),
                         "the print helper was left running")

    def test_hangup_ignored_at_start(self):
        # Started under nohup: SIGHUP stays ignored, and the program goes on as before.
        self.start_main(ignore_signals=(signal.SIGHUP,))
        self.app.proc.send_signal(signal.SIGHUP)
        self.open_note()
        self.assertTrue(self.app.running(), "SIGHUP ended the program")
        self.app.proc.send_signal(signal.SIGTERM)
        self.assert_ended("SIGTERM after an ignored SIGHUP", "signal-after-nohup")


if __name__ == "__main__":
    xsession.main("exit")
