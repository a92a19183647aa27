#!/usr/bin/python3
"""Every path of the program by keys alone, on a real X server with a real window manager, with
the keyboard focus read back through AT-SPI as a screen reader reads it."""
import xsession
import a11y
from xsession import SessionTest, wait_until

NO_PRINT_SERVER = "/nonexistent/fibwright-e2e/cups.sock"
PROMPT = "Go Ahead, Make An Excuse!"


class KeysTest(SessionTest):
    prefix = "keys"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus = a11y.SessionBus(cls.x)
        cls.view = a11y.View(cls.bus)

    @classmethod
    def tearDownClass(cls):
        cls.bus.stop()
        super().tearDownClass()

    def setUp(self):
        self.start_main(CUPS_SERVER=NO_PRINT_SERVER, **self.bus.env())
        self.view.wait_app()
        self.x.activate(self.main)
        self.focus("push button", "Print Excuse", "at start")

    def focus(self, role, name, what):
        self.view.wait_focus(role, name, what)

    def window(self, name, role, what):
        """Waits until the one window on screen, to AT-SPI and to X, is `name` with `role`."""
        wait_until(lambda: self.view.showing_window() == (name, role, True),
                   "%s: the %s %r alone on screen; AT-SPI shows %r" % (what, role, name, self.view.windows()))
        return wait_until(lambda: len(self.x.visible(self.app.pid)) == 1 and self.x.visible(self.app.pid)[0],
                          "%s: one window mapped" % what)

    def requests(self, what):
        return self.app.log().count("fibwright.request: end: %s" % what)

    def balloon(self):
        labels = self.view.find(lambda o: a11y.role(o) == "label" and "Excuse" in (o.name or ""))
        return [o.name for o in labels]

    def test_main_window(self):
        # The tab order of the layout: Print Excuse, Exit, Make Excuses, About Me, round again.
        for name in ("Exit", "Make Excuses", "About Me", "Print Excuse"):
            self.x.key("Tab")
            self.focus("push button", name, "after Tab")
        self.x.key("shift+Tab", "shift+Tab")
        self.focus("push button", "Make Excuses", "after Shift+Tab twice")

        # Space while its button is hidden by the request, then again: two excuses, no dialog.
        self.x.key("space")
        wait_until(lambda: self.requests("excuse") == 1, "the first excuse")
        self.focus("push button", "Make Excuses", "after an excuse")
        self.x.key("space")
        wait_until(lambda: self.requests("excuse") == 2, "the second excuse")
        self.focus("push button", "Make Excuses", "after a second excuse")
        self.window("Fibwright 1.23", "frame", "after two excuses")

        # About Me: the focus on OK; each way back (Space, Return, Escape) lands on the first button.
        self.x.key("Tab")
        for back in ("space", "Return", "Escape"):
            with self.subTest(back=back):
                self.focus("push button", "About Me", "before About Me")
                self.x.key("space")
                self.focus("push button", "OK", "in the about layout")
                self.x.key(back)
                self.focus("push button", "Print Excuse", "after %s in the about layout" % back)
                wait_until(lambda: self.balloon() == [PROMPT], "the prompt in the balloon")
                self.x.key("shift+Tab")  # from the first button back round to the last
        self.window("Fibwright 1.23", "frame", "after the about layout")
        self.assertEqual(self.x.search("--name", "Excuse Information"), [], "the dialog was opened")

    def test_other_windows(self):
        # The dialog: Escape is No.
        self.x.key("Return")
        self.window("Excuse Information", "dialog", "Print Excuse")
        self.focus("text", "This Note Excuses:", "in the new dialog")
        self.x.key("Escape")
        self.window("Fibwright 1.23", "frame", "Escape in the dialog")
        self.focus("push button", "Print Excuse", "back from the dialog")

        # Yes by Return; the note: Escape is Bye, Return presses Bye. The dialog keeps its focus
        # where the user left it from one time to the next.
        for leave, tabs in (("Escape", 3), ("Return", 0)):
            with self.subTest(note=leave):
                self.x.key("space")
                self.window("Excuse Information", "dialog", "Print Excuse")
                if tabs:
                    self.x.key(*["Tab"] * tabs)
                self.focus("push button", "Yes, I Want This Excuse", "after %d tabs" % tabs)
                self.x.key("Return")
                self.window("Excuse note", "frame", "Yes")
                self.focus("push button", "Bye", "on the note")
                self.x.key(leave)
                self.window("Fibwright 1.23", "frame", "%s on the note" % leave)
                self.focus("push button", "Print Excuse", "back from the note")

        # Ctrl+P prints as Hi does; here the print fails and says so over Main.
        self.x.key("space")
        self.window("Excuse Information", "dialog", "Print Excuse")
        self.focus("push button", "Yes, I Want This Excuse", "in the dialog")
        self.x.key("Return")
        self.window("Excuse note", "frame", "Yes")
        since = self.app.mark()
        self.x.key("ctrl+p")
        self.app.wait_log(r"^fibwright\.paint: first frame: Main$", since, "Main after Ctrl+P")
        wait_until(lambda: any(role == "alert" and shown for _, role, shown in self.view.windows()),
                   "the message of the failed print, an alert: %r" % (self.view.windows(),))
        self.focus("push button", "OK", "in the message")
        self.x.key("Escape")
        self.window("Fibwright 1.23", "frame", "the message closed")
        self.focus("push button", "Print Excuse", "after the message")

        # The help window: Escape, Return and Space on its one button bring Main back.
        for leave in ("Escape", "Return", "space"):
            with self.subTest(help=leave):
                self.x.key("alt+h")
                self.window("Help On Fibwright 1.23", "frame", "Alt+H")
                self.focus("push button", "Vendor Version", "in the help window")
                self.x.key(leave)
                self.window("Fibwright 1.23", "frame", "%s in the help window" % leave)
                self.focus("push button", "Print Excuse", "back from the help window")

        # Exit by Return.
        self.x.key("Tab")
        self.focus("push button", "Exit", "before Exit")
        self.x.key("Return")
        self.assertEqual(self.app.wait_exit(), 0)

    def test_help_pictures_named(self):
        self.x.key("alt+h")
        self.window("Help On Fibwright 1.23", "frame", "Alt+H")
        def pictures():
            help_win = [w for w in a11y._children(self.view.app()) if w.name == "Help On Fibwright 1.23"]
            return help_win and sorted(o.name for o in self.view.find(lambda o: a11y.role(o) == "image",
                                                                       help_win[0]))
        images = wait_until(pictures, "the pictures of the help window")
        self.assertEqual(images, ["The About Me button", "The Exit button", "The Make Excuses button",
                                  "The Print Excuse button"])


if __name__ == "__main__":
    xsession.main("keys")
