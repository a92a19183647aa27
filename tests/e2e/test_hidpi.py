#!/usr/bin/python3
"""The program on a 192-DPI screen (Xft.dpi 192, as a desktop sets it): every window twice its
96-DPI size in device pixels and centred, every picture and line enlarged to sharp 2 x 2 blocks,
text drawn anew at twice its size in the same places; and which other DPIs round to which scale.

The same session shows the program at 96 DPI first (Xft.dpi 96) and takes each window there as
the reference for 192."""
import os
import socket

from PIL import Image

import test_main_window as mw
import xsession
from xsession import WINDOWS, SessionTest, count, dark, wait_pixels, wait_until

SCALE = 2

# What the program is clicked on.
MAKE_EXCUSES = ("Main", "DBPush2")
PRINT_EXCUSE = ("Main", "DBPush4")
ABOUT_ME = ("Main", "DBPush3")
EXIT = ("Main", "DBPush1")
OK_BUTTON = ("Main", "Command1")
HELP_RETURN = ("frmHelp", "DBPush1")
DIALOG_YES = ("frmExcuseInfo", "DBPush1")
NOTE_HI = ("excuseme", "DBPush1")

# What is drawn anew at each scale rather than enlarged: text (labels, text boxes, captions) and
# Qt's stock push button. (window, shot, controls; a control may name a part of itself.)
TEXT = {
    "main-home": ("Main", ["Label1", "Label2"]),
    "main-about": ("Main", ["Label3", "Command1"]),
    # The return button's caption runs over the lower part of its picture.
    "help": ("frmHelp", ["lblHelp", "Label1", "lblExit", "lblReveal", "lblPrinter", "lblAbout",
                         ("DBPush1", (0, 21, 104, 16))]),
    "dialog": ("frmExcuseInfo", ["lblWhoFrom", "txtWhoFrom", "DBPush1", "lblWhoTo", "txtTo", "DBPush2",
                                 "lblDesk", "txtDesk"]),
    "note": ("excuseme", ["lblDeskOf", "lblTo", "lblFrom", "lblReason", "lblSincerely", "DBPush1", "DBPush2"]),
}
# Text whose ink at 192 must lie where twice its ink at 96 lies.
INK = [("main-home", "Label1"), ("main-home", "Label2"), ("main-about", "Label3"), ("help", "lblHelp"),
       ("help", "lblReveal"), ("dialog", "lblWhoTo"), ("note", "lblReason"), ("note", "lblFrom")]


class Shot:
    """A window's screenshot, cropped to its X window."""

    def __init__(self, img, geometry):
        self.geometry = geometry
        g = geometry
        self.img = img.crop((g.x, g.y, g.x + g.w, g.y + g.h))


class HiDpiTest(SessionTest):
    screen = (1280, 960)
    xft_dpi = 192

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.rects = xsession.layout_rects()
        cls.shots = {}
        try:
            for dpi in (96, 192):
                cls.shots[dpi] = cls.tour(dpi)
        except BaseException:
            cls.x.stop()
            raise

    @classmethod
    def tour(cls, dpi):
        """Starts the program at `dpi` and takes every window: Main at home and in the about
        layout, a tooltip, the help window, the dialog, the note, the message of a failed print
        with Main centred again beneath it, and Main after an excuse."""
        x = cls.x
        s = dpi // 96
        x.set_xft_dpi(dpi)
        # A print server that is not there, so that Hi ends in the failed-print message.
        dead = os.path.join(x.dir, "no-cups-%d.sock" % dpi)
        with socket.socket(socket.AF_UNIX) as sock:
            sock.bind(dead)
        home = os.path.join(x.dir, "home")
        os.makedirs(home, exist_ok=True)
        app = x.launch(cls.binary, CUPS_SERVER=dead, HOME=home, LPDEST=None, PRINTER=None)
        shots = {}
        try:
            main = x.wait_window("Fibwright 1.23", app.pid)
            wait_until(lambda: x.frame(main) != main, "Main to be framed")

            def click(win, control):
                x.click_control(win, *control, scale=s)

            def only_window():
                def one():
                    wins = x.visible(app.pid)
                    return wins[0] if len(wins) == 1 else None
                return wait_until(one, "one window of the program on screen")

            def main_shows(what, problems):
                """Waits until Main's client area passes the 96-DPI checks of test_main_window,
                scaled, and what the program drew up to then has reached the X server: for a
                layout change that shows no window, the pixels are the only sign."""
                wait_pixels(lambda: x.client_shot(main, "Main", "%s-wait-%d" % (what, dpi), s),
                            lambda shot: problems(*shot), "%s at %d DPI" % (what, dpi))
                x.ping(main)

            def take(name, win):
                g = x.geometry(win)
                shots[name] = Shot(x.screenshot("%s-%d" % (name, dpi)), g)
                shots[name].outer = x.outer(win)
                shots[name].extents = x.frame_extents(win)
                return g

            x.wait_painted(app, main, "Main", 0)
            take("main-home", main)

            # A tooltip: the pointer rests on Exit. It is the toolkit's own window, with no
            # trace: its pixels say it is drawn.
            x.move_pointer(*x.control_point(main, *EXIT, scale=s))
            tip = wait_until(lambda: ([w for w in x.visible(app.pid) if w != main] or [None])[0],
                             "the tooltip of Exit")
            wait_pixels(lambda: (x.geometry(tip), x.screenshot("tooltip-wait-%d" % dpi)),
                        lambda t: mw.tooltip_problems(t[1], t[0]), "the tooltip of Exit at %d DPI" % dpi)
            x.ping(tip)
            take("tooltip", tip)
            ox, oy = x.client_origin(main, "Main", s)
            x.move_pointer(ox + 120 * s, oy + 200 * s)
            wait_until(lambda: x.visible(app.pid) == [main], "the tooltip to go")

            click(main, ABOUT_ME)
            main_shows("main-about", mw.about_layout_problems)
            take("main-about", main)
            # Alt+H below works only once OK has brought the home layout back.
            click(main, OK_BUTTON)
            main_shows("main-after-ok", mw.home_layout_problems)

            x.activate(main)
            since = app.mark()
            x.key("alt+h")
            help_win = only_window()
            x.wait_painted(app, help_win, "frmHelp", since)
            take("help", help_win)
            since = app.mark()
            click(help_win, HELP_RETURN)
            wait_until(lambda: x.visible(app.pid) == [main], "Main back from help")
            x.wait_painted(app, main, "Main", since)

            since = app.mark()
            click(main, PRINT_EXCUSE)
            dialog = x.wait_window("Excuse Information", app.pid)
            wait_until(lambda: x.frame(dialog) != dialog, "the dialog to be framed")
            x.wait_painted(app, dialog, "frmExcuseInfo", since)
            take("dialog", dialog)
            x.wait_focus(dialog)
            x.type("Ada Lovelace")  # into the first field, which has the focus; it signs the note
            since = app.mark()
            click(dialog, DIALOG_YES)
            note = only_window()
            x.wait_painted(app, note, "excuseme", since)
            take("note", note)
            since = app.mark()
            click(note, NOTE_HI)

            def message():
                others = [w for w in x.visible(app.pid) if w != main]
                return others[0] if main in x.visible(app.pid) and len(others) == 1 else None
            msg = wait_until(message, "Main and the message of the failed print")
            wait_until(lambda: x.frame(main) != main, "Main to be framed again")
            x.wait_painted(app, main, "Main", since)
            # The message box is the toolkit's own, with no trace: its text says it is drawn.
            wait_pixels(lambda: (x.geometry(msg), x.screenshot("message-wait-%d" % dpi)),
                        lambda t: [] if count(t[1], t[0].rect, dark) > 100 else ["no text in the message box"],
                        "the message of the failed print at %d DPI" % dpi)
            x.ping(msg)
            take("message", msg)
            take("main-after-hi", main)
            x.activate(msg)
            x.key("Return")
            wait_until(lambda: x.visible(app.pid) == [main], "the message to close")

            since = app.mark()
            click(main, MAKE_EXCUSES)
            # The talking runs inside the click; the home layout is painted once it has ended.
            app.wait_log(r"^fibwright\.request: end: excuse \d+$", since, "the end of the request")
            main_shows("main-excuse", mw.home_layout_problems)
            take("main-excuse", main)
        finally:
            app.stop()
            out = app.log().strip()
            if out:
                print("---- the program's output at %d DPI:\n%s" % (dpi, out))
        return shots

    # ---- helpers

    def client_box(self, name, dpi):
        """(left, top) of the client area inside the shot of window `name`, in device pixels."""
        s = dpi // 96
        window = TEXT[name][0] if name in TEXT else "Main"
        shot = self.shots[dpi][name]
        border = WINDOWS[window]["border"] * s
        return border, shot.img.height - border - WINDOWS[window]["client"][1] * s

    def control_rect(self, window, control):
        if isinstance(control, tuple):
            name, (px, py, pw, ph) = control
            x, y, _, _ = self.rects[(window, name)]
            return x + px, y + py, pw, ph
        return self.rects[(window, control)]

    def ink(self, name, control, dpi):
        """Bounding box, in the control's own device pixels, of what differs from its ground
        (its most common colour)."""
        s = dpi // 96
        window = TEXT[name][0]
        x, y, w, h = self.control_rect(window, control)
        cx, cy = self.client_box(name, dpi)
        img = self.shots[dpi][name].img
        area = img.crop((cx + x * s, cy + y * s, cx + (x + w) * s, cy + (y + h) * s))
        ground = max(area.getcolors(1 << 16), key=lambda c: c[0])[1]
        mask = Image.new("L", area.size)
        mask.putdata([0 if max(abs(a - b) for a, b in zip(p, ground)) <= 32 else 255 for p in area.getdata()])
        return mask.getbbox()

    # ---- tests

    def test_windows_twice_the_size_and_centred(self):
        # Main is centred at start and again after the note's Hi, while it was withdrawn; the
        # tooltip is placed by Qt.
        for name in ("main-home", "main-after-hi", "help", "dialog", "note", "tooltip"):
            with self.subTest(window=name):
                one, two = self.shots[96][name], self.shots[192][name]
                self.assertEqual((two.geometry.w, two.geometry.h), (one.geometry.w * SCALE, one.geometry.h * SCALE),
                                 "%s at 96 %r, at 192 %r" % (name, one.geometry, two.geometry))
                if name == "tooltip":
                    continue
                # Positions are whole layout pixels, two device pixels each, so the outer
                # rectangle can be a device pixel off the middle either way.
                self.assert_centred(two.outer, name, SCALE)
                self.assert_centred(one.outer, name + " at 96 DPI")
                if two.extents and two.extents != (0, 0, 0, 0):
                    left, right, top, bottom = two.extents
                    g = two.geometry
                    self.assertEqual((two.outer.w, two.outer.h), (g.w + left + right, g.h + top + bottom))
                else:
                    self.assertEqual(two.outer.rect, two.geometry.rect, "%s has decorations" % name)
        self.assertEqual(self.shots[192]["main-home"].geometry.w, 484)
        # The stock message box lays its text out for the screen, which is half as wide in layout
        # pixels at 192 as at 96: it need not be twice its size, but all of it is on screen.
        m = self.shots[192]["message"].outer
        screen_w, screen_h = self.x.screen
        self.assertTrue(0 <= m.x and m.x + m.w <= screen_w and 0 <= m.y and m.y + m.h <= screen_h,
                        "the message box %r runs off the screen" % m)

    def test_pictures_and_lines_enlarged_exactly(self):
        for name, (window, text) in TEXT.items():
            with self.subTest(window=name):
                one, two = self.shots[96][name].img, self.shots[192][name].img
                self.assertEqual(two.size, (one.width * SCALE, one.height * SCALE))
                cx, cy = self.client_box(name, 96)
                skip = []
                for control in text:
                    x, y, w, h = self.control_rect(window, control)
                    skip.append((cx + x, cy + y, cx + x + w, cy + y + h))
                # Main's screenshot holds the menu bar, Qt's stock control, above the client area.
                top = cy if window == "Main" else 0
                a, b = one.load(), two.load()
                wrong, first = 0, None
                for y in range(top, one.height):
                    for x in range(one.width):
                        if any(l <= x < r and t <= y < btm for l, t, r, btm in skip):
                            continue
                        want = a[x, y]
                        block = (b[2 * x, 2 * y], b[2 * x + 1, 2 * y], b[2 * x, 2 * y + 1], b[2 * x + 1, 2 * y + 1])
                        if any(p != want for p in block):
                            wrong += 1
                            first = first or (x, y, want, block)
                self.assertEqual(wrong, 0, "%s: %d pixels are not a 2 x 2 block of their colour at 192 DPI, "
                                           "the first %r" % (name, wrong, first))

    def test_text_drawn_at_twice_its_size(self):
        for name, control in INK:
            with self.subTest(window=name, control=control):
                one, two = self.ink(name, control, 96), self.ink(name, control, 192)
                self.assertIsNotNone(one, "no text in %s at 96 DPI" % control)
                self.assertIsNotNone(two, "no text in %s at 192 DPI" % control)
                doubled = tuple(v * SCALE for v in one)
                self.assertTrue(all(abs(p - q) <= 2 for p, q in zip(two, doubled)),
                                "%s: ink at 192 %r, twice the ink at 96 %r" % (control, two, doubled))

    def test_which_dpi_gives_which_scale(self):
        # Qt's rounding of the scale factor: below 1.5 the layout stays at one device pixel a
        # layout pixel, from 1.5 on it doubles, so the pictures always enlarge by a whole number.
        for dpi, scale in ((120, 1), (144, 2), (168, 2)):
            with self.subTest(dpi=dpi):
                self.x.set_xft_dpi(dpi)
                app = self.x.launch(self.binary)
                main = self.x.wait_window("Fibwright 1.23", app.pid)
                g = self.x.geometry(main)
                self.assertEqual(g.w, 242 * scale, "Main at %d DPI: %r" % (dpi, g))
                app.stop()


if __name__ == "__main__":
    xsession.main("hidpi")
