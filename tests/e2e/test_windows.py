#!/usr/bin/python3
"""The other windows on a real X server: the help window, the excuse information dialog and the
note, where each one appears, and where Main comes back."""
import os
import socket

import xsession
from xsession import WHITE, SessionTest, count, dark, exact, settle, share, wait_until

PRINT_EXCUSE = (97, 21)          # centre of DBPush4 in Main's client area
HELP_RETURN = (175, 248, 104, 37)
DIALOG_FIELDS = {"txtWhoFrom": (-2, 15, 209, 25), "txtTo": (0, 88, 209, 25), "txtDesk": (0, 160, 209, 25)}
DIALOG_YES = (-1, 38, 209, 33)
DIALOG_NO = (0, 112, 209, 33)
NOTE_HI = (32, 264, 29, 18)
NOTE_BYE = (32, 282, 29, 17)
NAVY = (0x00, 0x00, 0x80)
MOVED_TO = (30, 40)             # where the user puts Main before leaving it


def middle(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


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
        settle(0.3)
        return self.x.outer(self.main).rect

    def assert_main_back_at(self, outer, what):
        main = self.only_window("Main after %s" % what)
        self.assertEqual(main, self.main, "not Main on screen after %s" % what)
        wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed again")
        settle(0.3)
        self.assertEqual(self.x.outer(self.main).rect, outer, "Main not back where it was after %s" % what)

    def assert_frameless(self, win, what):
        ext = self.x.frame_extents(win)
        self.assertIn(ext, (None, (0, 0, 0, 0)), "%s has a frame: %r" % (what, ext))
        self.assertEqual(self.x.outer(win).rect, self.x.geometry(win).rect, "%s has decorations" % what)

    def click_in(self, win, rect, border=0):
        g = self.x.geometry(win)
        cx, cy = middle(rect)
        self.x.click(g.x + border + cx, g.y + border + cy)

    def open_dialog(self):
        self.click_main(*PRINT_EXCUSE)
        dialog = self.x.wait_window("Excuse Information", self.app.pid)
        self.assertEqual(self.only_window("the dialog"), dialog)
        self.assertFalse(self.x.geometry(self.main).mapped, "Main is still mapped beside the dialog")
        wait_until(lambda: self.x.frame(dialog) != dialog, "the dialog to be framed")
        settle(0.4)
        return dialog

    def field_has_text(self, img, dialog, name):
        g = self.x.geometry(dialog)
        x, y, w, h = DIALOG_FIELDS[name]
        return count(img, (g.x + max(x, 0) + 3, g.y + y + 3, w - 8, h - 6), dark) > 20

    def test_help_round_trip(self):
        self.start_main()
        moved = self.move_main()
        self.x.activate(self.main)
        self.x.key("alt+h")
        help_win = self.only_window("the help window")
        self.assertNotEqual(help_win, self.main)
        self.assertFalse(self.x.geometry(self.main).mapped, "Main is still mapped beside the help window")
        settle(0.5)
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

        self.click_in(help_win, HELP_RETURN, border=1)
        self.assert_main_back_at(moved, "the help window's return button")
        self.assertFalse(self.x.geometry(help_win).mapped)

        # This time with the mouse, on the item at the right end of the menu bar.
        m = self.x.geometry(self.main)
        self.x.click(m.x + m.w - 20, m.y + (m.h - 282) // 2)
        again = self.only_window("the help window, a second time")
        self.assertEqual(again, help_win, "a second help window")
        settle(0.5)
        self.assertEqual(self.x.geometry(again).rect, g.rect, "the help window moved")
        self.x.screenshot("help-second")
        self.click_in(again, HELP_RETURN, border=1)
        self.assert_main_back_at(moved, "the help window's return button, second time")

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
        # The first field has the focus: typing goes there without a click.
        self.x.type("Ada Lovelace")
        settle(0.4)
        img = self.x.screenshot("dialog-typed")
        self.assertTrue(self.field_has_text(img, dialog, "txtWhoFrom"), "typing did not reach txtWhoFrom")
        for name in ("txtTo", "txtDesk"):
            self.assertFalse(self.field_has_text(img, dialog, name), "typing reached %s" % name)

        self.click_in(dialog, DIALOG_YES)
        note = self.only_window("the note")
        self.assertNotIn(note, (dialog, self.main))
        settle(0.5)
        self.assert_frameless(note, "the note")
        n = self.x.geometry(note)
        self.assertEqual((n.w, n.h), (376, 302))
        self.assert_centred(n, "the note")
        img = self.x.screenshot("note")
        self.assertGreater(share(img, (n.x + 1, n.y + 1, n.w - 2, n.h - 2), exact(WHITE)), 0.5,
                           "the note is not on white paper")

        self.click_in(note, NOTE_BYE, border=1)
        self.assert_main_back_at(moved, "Bye")
        self.x.screenshot("after-bye")

        # The dialog is centred every time, even after the user moved it; it keeps what was typed.
        dialog = self.open_dialog()
        self.x.x("xdotool", "windowmove", str(dialog), "5", "30")
        wait_until(lambda: self.x.geometry(dialog).x == 5, "the dialog to move")
        self.click_in(dialog, DIALOG_NO)
        self.assert_main_back_at(moved, "No")
        self.assertFalse(self.x.geometry(dialog).mapped)
        again = self.open_dialog()
        self.assertEqual(again, dialog)
        self.assert_centred(self.x.outer(dialog), "the dialog's outer rectangle, second time")
        img = self.x.screenshot("dialog-again")
        self.assertTrue(self.field_has_text(img, dialog, "txtWhoFrom"), "txtWhoFrom lost its text")
        self.click_in(dialog, DIALOG_NO)
        self.assert_main_back_at(moved, "No, second time")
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
        self.click_in(dialog, DIALOG_YES)
        note = self.only_window("the note")
        settle(0.5)
        self.click_in(note, NOTE_HI, border=1)

        # Main comes back centred, and a message box on it says the note was not printed.
        def box():
            wins = self.x.visible(self.app.pid)
            others = [w for w in wins if w != self.main]
            return others[0] if self.main in wins and len(others) == 1 else None
        msg = wait_until(box, "Main and a message box")
        settle(0.5)
        self.assertFalse(self.x.geometry(note).mapped, "the note is still shown")
        self.assertEqual(self.x.title(msg), "Fibwright 1.23")
        self.assert_centred(self.x.outer(self.main), "Main's outer rectangle after Hi")
        m = self.x.geometry(msg)
        self.assertNotEqual((m.w, m.h), (242, 300), "the message box is not a window of its own")
        img = self.x.screenshot("print-failed")
        self.assertGreater(count(img, m.rect, dark), 100, "no text in the message box")

        self.x.activate(msg)
        self.x.key("Return")
        wait_until(lambda: self.x.visible(self.app.pid) == [self.main], "the message box to close")
        self.assertTrue(self.app.running())
        self.assert_centred(self.x.outer(self.main), "Main's outer rectangle after the message")


if __name__ == "__main__":
    xsession.main("windows")
