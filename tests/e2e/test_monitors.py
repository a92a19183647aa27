#!/usr/bin/python3
"""Two monitors side by side on one 1280 x 480 screen (RandR monitors L at 0,0 and R at 640,0,
R primary), under openbox: each window is centred on one monitor, never across the seam; at
start on the primary one, afterwards on the monitor of the window the user is leaving, and on the
primary one again when that monitor is unplugged."""
import xsession
from test_desktops import DesktopTest
from test_windows import DIALOG_YES, NOTE_HI, PRINT_EXCUSE
from xsession import wait_until

LEFT = (0, 0, 640, 480)
RIGHT = (640, 0, 640, 480)


class MonitorsTest(DesktopTest):
    screen = (1280, 480)

    def drag(self, win, what, to):
        """Moves win as a user dragging it would, through the window manager, to (x, y)."""
        self.x.x("xdotool", "windowmove", str(win), *map(str, to))
        wait_until(lambda: (self.x.geometry(win).x, self.x.geometry(win).y) == to, "%s to move to %r" % (what, to))


class TwoMonitors(MonitorsTest):
    monitors = [("L",) + LEFT + (False,), ("R",) + RIGHT + (True,)]

    def test_each_window_follows_the_one_left(self):
        main = self.start_program()
        self.assert_centred_on(main, "Main", "Main at start, on the primary monitor", 0, RIGHT)

        # Main dragged to the left monitor: Print Excuse opens the dialog there.
        self.drag(main, "Main", (40, 60))
        since = self.app.mark()
        self.click_main(PRINT_EXCUSE)
        dialog = self.next_window("frmExcuseInfo", since, main)
        self.assert_centred_on(dialog, "frmExcuseInfo", "the dialog after Main went left", since, LEFT)

        # The dialog dragged to the right: Yes puts the note on the right.
        self.drag(dialog, "the dialog", (700, 100))
        since = self.app.mark()
        self.click(dialog, DIALOG_YES)
        note = self.next_window("excuseme", since, dialog)
        self.assert_centred_on(note, "excuseme", "the note after the dialog went right", since, RIGHT)

        # The note dragged to the left: Hi brings Main back on the left.
        self.drag(note, "the note", (100, 50))
        since = self.app.mark()
        self.click(note, NOTE_HI)
        self.next_window("Main", since, note)
        self.assert_centred_on(main, "Main", "Main after Hi, the note on the left", since, LEFT)
        self.dismiss_message()

        # The help window is made where Main is.
        since = self.app.mark()
        self.open_help()
        help_win = self.next_window("frmHelp", since, main)
        self.assert_centred_on(help_win, "frmHelp", "the help window, Main on the left", since, LEFT)


class UnpluggedMonitor(MonitorsTest):
    # R takes the screen's output here, so that nothing is left over L's place once L goes.
    monitors = [("R",) + RIGHT + (True,), ("L",) + LEFT + (False,)]

    def test_next_centring_on_the_primary(self):
        main = self.start_program()
        self.drag(main, "Main", (40, 60))
        # Unplugged under Main: the program hears of it before the click that follows.
        self.x.delete_monitor("L")
        since = self.app.mark()
        self.click_main(PRINT_EXCUSE)
        dialog = self.next_window("frmExcuseInfo", since, main)
        self.assert_centred_on(dialog, "frmExcuseInfo", "the dialog after the left monitor went", since, RIGHT)


if __name__ == "__main__":
    xsession.main("monitors")
