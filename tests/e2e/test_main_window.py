#!/usr/bin/python3
"""The main window on a real X server: start-up, tooltips, Make Excuses, About Me and OK, and
starting without a display."""
import os
import shutil
import subprocess
import tempfile
import unittest

import testrange
import xsession
from xsession import (DARK_GREY, LIGHT_GREY, TIP_YELLOW, WHITE, SessionTest,
                      control_rect, count, dark, exact, near, share, wait_pixels, wait_until)

# Main's picture buttons: what each is called, and a colour only its picture has.
BUTTONS = {
    "Exit": (("Main", "DBPush1"), (0xFF, 0xFF, 0x00)),
    "Make Excuses": (("Main", "DBPush2"), (0xFF, 0x00, 0xFF)),
    "Print Excuse": (("Main", "DBPush4"), (0x00, 0x00, 0xFF)),
    "About Me": (("Main", "DBPush3"), (0x00, 0xFF, 0x00)),
}
LABEL1 = control_rect("Main", "Label1")
OK_BUTTON = ("Main", "Command1")
SPLASH_BROWN = ((0x80, 0x80, 0x00), (0x80, 0x00, 0x00))


def button_rect(name):
    return control_rect(*BUTTONS[name][0])


def home_layout_problems(img, at):
    """What keeps a screenshot of Main from showing the home layout with text in the balloon."""
    found = []
    for name, (_, colour) in BUTTONS.items():
        i, r = at(button_rect(name))
        if count(i, r, exact(colour)) <= 5:
            found.append("no picture on %s" % name)
        if share(i, r, exact(LIGHT_GREY)) <= 0.1:
            found.append("no button face on %s" % name)
        for other, (_, other_colour) in BUTTONS.items():
            if other != name and count(i, r, exact(other_colour)):
                found.append("the picture of %s on the place of %s" % (other, name))
    return found + balloon_problems(img, at)


def balloon_problems(img, at):
    found = []
    i, r = at(LABEL1)
    if share(i, r, exact(WHITE)) <= 0.7:
        found.append("the balloon is not white")
    if count(i, r, dark) <= 40:
        found.append("no text in the balloon")
    # The balloon's outline curves in at the corners of the label, so the ring leaves them out.
    x, y, w, h = r
    for ring in ((x + 10, y - 3, w - 20, 3), (x + 10, y + h, w - 20, 3),
                 (x - 3, y + 3, 3, h - 6), (x + w, y + 3, 3, h - 6)):
        if share(i, ring, exact(WHITE)) != 1.0:
            found.append("the balloon is not white around its text at %r" % (ring,))
    return found


def about_layout_problems(img, at):
    found = []
    for name, (_, colour) in BUTTONS.items():
        i, r = at(button_rect(name))
        if count(i, r, exact(colour)):
            found.append("the %s button shows" % name)
    i, r = at((0, 0, 242, 41))
    if share(i, r, exact(DARK_GREY)) <= 0.6:
        found.append("no thanks band across the top")
    if count(i, r, dark) <= 50:
        found.append("no text in the thanks band")
    # The splash covers the balloon: brown ground where the white balloon was.
    i, r = at(LABEL1)
    if sum(count(i, r, exact(c)) for c in SPLASH_BROWN) / (r[2] * r[3]) <= 0.3:
        found.append("no about splash over the balloon")
    if share(i, r, exact(WHITE)) >= 0.2:
        found.append("the white balloon shows through the splash")
    # The OK button stands on the splash with its caption, and has none of the splash inside.
    i, r = at(control_rect(*OK_BUTTON))
    inside = (r[0] + 3, r[1] + 3, r[2] - 6, r[3] - 6)
    if sum(count(i, inside, exact(c)) for c in SPLASH_BROWN):
        found.append("no OK button on the splash")
    if count(i, inside, dark) <= 10:
        found.append("no caption on the OK button")
    return found


def tooltip_problems(img, g):
    """What keeps a screenshot from showing a tooltip at g: light yellow, with text and a black frame."""
    found = []
    inner = (g.x + 1, g.y + 1, g.w - 2, g.h - 2)
    if share(img, inner, exact(TIP_YELLOW)) <= 0.6:
        found.append("the tooltip is not light yellow")
    if count(img, inner, dark) <= 10:
        found.append("no text on the tooltip")
    for edge in ((g.x, g.y, g.w, 1), (g.x, g.y + g.h - 1, g.w, 1),
                 (g.x, g.y, 1, g.h), (g.x + g.w - 1, g.y, 1, g.h)):
        if share(img, edge, near((0, 0, 0), 40)) != 1.0:
            found.append("no black frame at %r" % (edge,))
    return found


def crop_bytes(img_rect):
    img, (x, y, w, h) = img_rect
    return img.crop((x, y, x + w, y + h)).tobytes()


class MainWindowTest(SessionTest):

    def test_startup(self):
        main = self.start_main()
        self.assertEqual(self.x.title(main), "Fibwright 1.23")
        self.assertIn('"fibwright"', self.x.x("xprop", "-id", str(main), "WM_CLASS").lower())
        self.assertEqual([main], self.x.visible(self.app.pid), "only Main is on screen")

        client = self.x.geometry(main)
        self.assertEqual(client.w, 242)
        menu_h = client.h - 282
        self.assertGreater(menu_h, 10, "no menu bar above the 282-pixel client area: %r" % client)

        frame = self.x.frame(main)
        self.assertNotEqual(frame, main, "Main is not framed by the window manager")
        outer = self.x.geometry(frame)
        ext = self.x.frame_extents(main)
        self.assertIsNotNone(ext, "no _NET_FRAME_EXTENTS on Main")
        self.assertGreater(ext[2], 10, "Main has no title bar: %r" % (ext,))
        self.assertEqual((outer.w, outer.h), (client.w + ext[0] + ext[1], client.h + ext[2] + ext[3]))
        self.assert_centred(outer, "Main's outer rectangle")

        hints = self.x.normal_hints(main)
        self.assertEqual(hints["minimum"], (client.w, client.h), hints)
        self.assertEqual(hints["maximum"], (client.w, client.h), hints)
        actions = self.x.x("xprop", "-id", str(main), "_NET_WM_ALLOWED_ACTIONS")
        self.assertNotIn("_NET_WM_ACTION_RESIZE", actions)

        img, _ = self.wait_shot("startup", home_layout_problems)
        # The menu bar: "Help" at its right end, nothing written in its left half.
        self.assertGreater(count(img, (client.x + client.w - 60, client.y, 60, menu_h), dark), 10,
                           "no Help text at the right end of the menu bar")
        self.assertEqual(count(img, (client.x, client.y, client.w // 2, menu_h), dark), 0,
                         "something written in the left half of the menu bar")
        self.assertGreater(share(img, (client.x, client.y, client.w, menu_h), exact(LIGHT_GREY)), 0.8)

        # Asking the window manager for another size changes nothing. It answers requests in
        # order, so once the move asked for afterwards is done, the resize was dealt with.
        self.x.x("xdotool", "windowsize", str(main), "320", "400")
        self.x.x("xdotool", "windowmove", str(main), str(client.x + 7), str(client.y + 5))
        wait_until(lambda: (self.x.geometry(main).x, self.x.geometry(main).y) == (client.x + 7, client.y + 5),
                   "the window manager to move Main after the resize")
        after = self.x.geometry(main)
        self.assertEqual((after.w, after.h), (client.w, client.h))

    def tooltip_of(self, name):
        """Rests the pointer on a button and returns (geometry, screenshot) of its tooltip, once
        the tooltip is drawn: it is no window of the program's own making and has no trace, so
        its pixels say when."""
        ox, oy = self.main_origin()
        self.x.move_pointer(ox + 120, oy + 200)

        def others():
            return [w for w in self.x.visible(self.app.pid) if w != self.main]
        wait_until(lambda: not others(), "the previous tooltip to go away")
        self.x.move_pointer(*self.x.control_point(self.main, *BUTTONS[name][0]))
        win = wait_until(lambda: others()[0] if len(others()) == 1 else None, "a tooltip on %s" % name)
        shot = "tooltip-" + name.replace(" ", "-").lower()

        def take():
            return self.x.geometry(win), self.x.screenshot(shot)
        return wait_pixels(take, lambda t: tooltip_problems(t[1], t[0]), "the tooltip of %s" % name)

    def test_tooltips(self):
        self.start_main()
        widths = {}
        for name in BUTTONS:
            with self.subTest(button=name):
                g, img = self.tooltip_of(name)
                self.assertTrue(g.override, "the tooltip of %s is not an override-redirect window" % name)
                self.assertGreater(g.w, 10)
                self.assertGreater(g.h, 10)
                self.assertEqual(tooltip_problems(img, g), [])
                widths[name] = g.w
        if {"Make Excuses", "Exit"} <= widths.keys():
            self.assertGreater(widths["Make Excuses"], widths["Exit"] + 20, widths)

    def test_make_excuses(self):
        self.start_main()
        _, at = self.wait_shot("before-excuse", home_layout_problems)
        before = crop_bytes(at(LABEL1))
        where = self.x.outer(self.main)

        since = self.app.mark()
        self.click_main(BUTTONS["Make Excuses"][0])

        # The animation runs to its end inside the click; afterwards the home layout is back
        # with an excuse in the balloon, and no excuse reads like the start-up text.
        self.app.wait_log(r"^fibwright\.request: end: excuse \d+$", since, "the end of the request")

        def problems(img, at):
            found = home_layout_problems(img, at)
            if crop_bytes(at(LABEL1)) == before:
                found.append("the balloon still shows the start-up text")
            return found
        self.wait_shot("after-excuse", problems)
        self.assertEqual([self.main], self.x.visible(self.app.pid))
        self.assertEqual(self.x.outer(self.main).rect, where.rect, "Main moved")

    def test_about_and_ok(self):
        self.start_main()
        self.wait_shot("before-about", home_layout_problems)
        self.click_main(BUTTONS["About Me"][0])
        img, _ = self.wait_shot("about", about_layout_problems)
        g = self.x.geometry(self.main)
        self.assertEqual(count(img, (g.x, g.y, g.w, g.h - 282), dark), 0, "the Help item is not switched off")

        # Alt+H opens nothing in the about layout. The click on OK below reaches the program
        # after the keys, so once the home layout is back, the keys were dealt with.
        self.x.activate(self.main)
        since = self.app.mark()
        self.x.key("alt+h")
        self.assertEqual([self.main], self.x.visible(self.app.pid), "Alt+H opened a window in the about layout")
        self.wait_shot("about-after-alt-h", about_layout_problems)

        self.click_main(OK_BUTTON)

        def problems(img, at):
            found = home_layout_problems(img, at)
            i, r = at((0, 0, 242, 41))
            if share(i, r, exact(DARK_GREY)) >= 0.5:
                found.append("the thanks band is still shown")
            return found
        img, _ = self.wait_shot("after-ok", problems)
        self.assertGreater(count(img, (g.x + g.w - 60, g.y, 60, g.h - 282), dark), 10,
                           "the Help item is not switched on again")
        self.assertNotIn("begin: help", self.app.log()[since:], "Alt+H asked for help in the about layout")
        self.assertEqual([self.main], self.x.visible(self.app.pid), "Alt+H opened a window in the about layout")


class NoDisplayTest(unittest.TestCase):

    def test_without_display(self):
        runtime = tempfile.mkdtemp(prefix="fib-nodisplay-")
        self.addCleanup(shutil.rmtree, runtime, True)
        # Kept unserved while the cases run, so that no X server of a suite beside this one takes it.
        n = self.enterContext(testrange.unserved_display())
        if n is None:
            self.skipTest("no free display among FIB_TEST_DISPLAYS")
        cases = {
            "DISPLAY unset": {},
            "DISPLAY nobody serves": {"DISPLAY": ":%d" % n},
            "WAYLAND_DISPLAY nobody serves": {"WAYLAND_DISPLAY": "fib-nobody", "XDG_RUNTIME_DIR": runtime},
            "both, nobody serving": {"DISPLAY": ":%d" % n, "WAYLAND_DISPLAY": "fib-nobody",
                                     "XDG_RUNTIME_DIR": runtime},
            # It opens, without a screen: no frame buffer device here.
            "a platform without a screen": {"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"},
        }
        for case, extra in cases.items():
            with self.subTest(case=case):
                env = {k: v for k, v in os.environ.items()
                       if not k.startswith("QT_") and k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")}
                env.update(extra)
                r = subprocess.run([SessionTest.binary], env=env, capture_output=True, text=True,
                                   timeout=xsession.WATCHDOG, stdin=subprocess.DEVNULL)
                self.assertGreater(r.returncode, 0, "ended by a signal or with success: %d" % r.returncode)
                self.assertNotIn(r.returncode, (134, 139), "aborted or crashed")
                self.assertEqual(r.stdout, "")
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, "not one line on stderr: %r" % r.stderr)
                sentence = lines[0].strip()
                self.assertRegex(sentence, r"^[A-Z][^\n]*[.!]$", "not a plain sentence: %r" % sentence)
                self.assertNotRegex(sentence.lower(), r"qt\.|qpa|abort|core|plugin",
                                    "a toolkit message instead of a sentence: %r" % sentence)


if __name__ == "__main__":
    xsession.main("main")
