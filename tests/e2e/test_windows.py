#!/usr/bin/python3
"""The other windows on a real X server: the help window, the excuse information dialog and the
note, where each one appears, and where Main comes back."""
import os
import socket

import xsession
from xsession import WHITE, SessionTest, control_rect, count, dark, exact, share, wait_pixels, wait_until

PRINT_EXCUSE = ("Main", "DBPush4")
HELP_RETURN = ("frmHelp", "DBPush1")
DIALOG_FIELDS = ("txtWhoFrom", "txtTo", "txtDesk")
DIALOG_YES = ("frmExcuseInfo", "DBPush1")
DIALOG_NO = ("frmExcuseInfo", "DBPush2")
NOTE_HI = ("excuseme", "DBPush1")
NOTE_BYE = ("excuseme", "DBPush2")
NAVY = (0x00, 0x00, 0x80)
MOVED_TO = (30, 40)             # where the user puts Main before leaving it


class WindowsTest(SessionTest):

    def only_window(self, what):
        """The one viewable window of the program: exactly one is on screen at a time."""
        def one():
            wins = self.x.visible(self.app.pid)
            return wins[0] if len(wins) == 1 else None
        return wait_until(one, "%s to be the only window on screen" % what)

    def move_main(self):
        """Moves Main the way another client would (through the window manager)."""
        self.x.x("xdotool", "windowmove", str(self.main), *map(str, MOVED_TO))
        wait_until(lambda: (self.x.geometry(self.main).x, self.x.geometry(self.main).y) == MOVED_TO,
                   "Main to move to %r" % (MOVED_TO,))
        return self.x.outer(self.main).rect

    def assert_main_back_at(self, outer, what, since):
        """Main is the one window on screen again, drawn, framed and where it was when it went."""
        main = self.only_window("Main after %s" % what)
        self.assertEqual(main, self.main, "not Main on screen after %s" % what)
        wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed again")
        self.painted(self.main, "Main", since)
        self.assertEqual(self.x.outer(self.main).rect, outer, "Main not back where it was after %s" % what)

    def assert_frameless(self, win, what):
        ext = self.x.frame_extents(win)
        self.assertIn(ext, (None, (0, 0, 0, 0)), "%s has a frame: %r" % (what, ext))
        self.assertEqual(self.x.outer(win).rect, self.x.geometry(win).rect, "%s has decorations" % what)

    def open_dialog(self):
        since = self.app.mark()
        self.click_main(PRINT_EXCUSE)
        dialog = self.x.wait_window("Excuse Information", self.app.pid)
        self.assertEqual(self.only_window("the dialog"), dialog)
        self.assertFalse(self.x.geometry(self.main).mapped, "Main is still mapped beside the dialog")
        wait_until(lambda: self.x.frame(dialog) != dialog, "the dialog to be framed")
        return self.painted(dialog, "frmExcuseInfo", since)

    def field_has_text(self, img, dialog, name):
        g = self.x.geometry(dialog)
        x, y, w, h = control_rect("frmExcuseInfo", name)
        return count(img, (g.x + max(x, 0) + 3, g.y + y + 3, w - 8, h - 6), dark) > 20

    def test_help_round_trip(self):
        self.start_main()
        moved = self.move_main()
        self.x.activate(self.main)
        since = self.app.mark()
        self.x.key("alt+h")
        help_win = self.only_window("the help window")
        self.assertNotEqual(help_win, self.main)
        self.assertFalse(self.x.geometry(self.main).mapped, "Main is still mapped beside the help window")
        self.painted(help_win, "frmHelp", since)
        self.assert_frameless(help_win, "the help window")
        g = self.x.geometry(help_win)
        self.assertEqual((g.w, g.h), (482, 296))
        self.assert_centred(g, "the help window")
        img = self.x.screenshot("help-first")
        # No title bar above it: the screen's black ground, then its own border, then the navy band.
        self.assertEqual(count(img, (g.x, max(0, g.y - 24), g.w, min(24, g.y)), lambda p: p != (0, 0, 0)), 0,
                         "something drawn above the help window")
        self.assertGreater(share(img, (g.x + 2, g.y + 2, g.w - 4, 20), exact(NAVY)), 0.5,
                           "the help window does not start with its navy band")

        since = self.app.mark()
        self.click(help_win, HELP_RETURN)
        self.assert_main_back_at(moved, "the help window's return button", since)
        self.assertFalse(self.x.geometry(help_win).mapped)

        # This time with the mouse, on the item at the right end of the menu bar.
        m = self.x.geometry(self.main)
        since = self.app.mark()
        self.x.click(m.x + m.w - 20, m.y + (m.h - 282) // 2)
        again = self.only_window("the help window, a second time")
        self.assertEqual(again, help_win, "a second help window")
        self.painted(again, "frmHelp", since)
        self.assertEqual(self.x.geometry(again).rect, g.rect, "the help window moved")
        self.x.screenshot("help-second")
        since = self.app.mark()
        self.click(again, HELP_RETURN)
        self.assert_main_back_at(moved, "the help window's return button, second time", since)

    def test_dialog_and_note(self):
        self.start_main()
        moved = self.move_main()

        dialog = self.open_dialog()
        outer = self.x.outer(dialog)
        self.assert_centred(outer, "the dialog's outer rectangle")
        self.assertEqual(self.x.title(dialog), "Excuse Information")
        g = self.x.geometry(dialog)
        self.assertEqual((g.w, g.h), (208, 184))
        img = self.x.screenshot("dialog-empty")
        for name in DIALOG_FIELDS:
            self.assertFalse(self.field_has_text(img, dialog, name), "%s is not empty" % name)
        # The first field has the focus: typing goes there without a click, once the window
        # manager has given the dialog the keyboard as it does every new window.
        self.x.wait_focus(dialog)
        self.x.type("Ada Lovelace")

        def typed(img):
            return [] if self.field_has_text(img, dialog, "txtWhoFrom") else ["typing did not reach txtWhoFrom"]
        img = wait_pixels(lambda: self.x.screenshot("dialog-typed"), typed, "the typed name")
        for name in ("txtTo", "txtDesk"):
            self.assertFalse(self.field_has_text(img, dialog, name), "typing reached %s" % name)

        since = self.app.mark()
        self.click(dialog, DIALOG_YES)
        note = self.only_window("the note")
        self.assertNotIn(note, (dialog, self.main))
        self.painted(note, "excuseme", since)
        self.assert_frameless(note, "the note")
        n = self.x.geometry(note)
        self.assertEqual((n.w, n.h), (376, 302))
        self.assert_centred(n, "the note")
        img = self.x.screenshot("note")
        self.assertGreater(share(img, (n.x + 1, n.y + 1, n.w - 2, n.h - 2), exact(WHITE)), 0.5,
                           "the note is not on white paper")

        since = self.app.mark()
        self.click(note, NOTE_BYE)
        self.assert_main_back_at(moved, "Bye", since)
        self.x.screenshot("after-bye")

        # The dialog is centred every time, even after the user moved it; it keeps what was typed.
        dialog = self.open_dialog()
        self.x.x("xdotool", "windowmove", str(dialog), "5", "30")
        wait_until(lambda: self.x.geometry(dialog).x == 5, "the dialog to move")
        since = self.app.mark()
        self.click(dialog, DIALOG_NO)
        self.assert_main_back_at(moved, "No", since)
        self.assertFalse(self.x.geometry(dialog).mapped)
        again = self.open_dialog()
        self.assertEqual(again, dialog)
        self.assert_centred(self.x.outer(dialog), "the dialog's outer rectangle, second time")
        img = self.x.screenshot("dialog-again")
        self.assertTrue(self.field_has_text(img, dialog, "txtWhoFrom"), "txtWhoFrom lost its text")
        since = self.app.mark()
        self.click(dialog, DIALOG_NO)
        self.assert_main_back_at(moved, "No, second time", since)
        self.x.screenshot("after-no")

    def test_failed_print(self):
        # A print server that is not there: a socket nobody listens on.
        dead = os.path.join(self.x.dir, "no-cups.sock")
        with socket.socket(socket.AF_UNIX) as s:
            s.bind(dead)
        home = os.path.join(self.x.dir, "home")
        os.makedirs(home, exist_ok=True)
        self.start_main(CUPS_SERVER=dead, HOME=home, LPDEST=None, PRINTER=None)
        self.move_main()
        dialog = self.open_dialog()
        since = self.app.mark()
        self.click(dialog, DIALOG_YES)
        note = self.painted(self.only_window("the note"), "excuseme", since)
        since = self.app.mark()
        self.click(note, NOTE_HI)

        # Main comes back centred, and a message box on it says the note was not printed.
        def box():
            wins = self.x.visible(self.app.pid)
            others = [w for w in wins if w != self.main]
            return others[0] if self.main in wins and len(others) == 1 else None
        msg = wait_until(box, "Main and a message box")
        wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed again")
        self.painted(self.main, "Main", since)
        self.assertFalse(self.x.geometry(note).mapped, "the note is still shown")
        self.assertEqual(self.x.title(msg), "Fibwright 1.23")
        self.assert_centred(self.x.outer(self.main), "Main's outer rectangle after Hi")
        m = self.x.geometry(msg)
        self.assertNotEqual((m.w, m.h), (242, 300), "the message box is not a window of its own")
        # The message box is the toolkit's own and has no trace: its text says it is drawn.
        wait_pixels(lambda: self.x.screenshot("print-failed"),
                    lambda img: [] if count(img, m.rect, dark) > 100 else ["no text in the message box"],
                    "the message box")

        self.x.activate(msg)
        self.x.key("Return")
        wait_until(lambda: self.x.visible(self.app.pid) == [self.main], "the message box to close")
        self.assertTrue(self.app.running())
        self.assert_centred(self.x.outer(self.main), "Main's outer rectangle after the message")


if __name__ == "__main__":
    xsession.main("windows")
