#!/usr/bin/python3
"""Ctrl+C on a real X server, read back through the X clipboard by another client (xclip), as
any program the user pastes into would read it: the excuse from Main in the home layout only,
the note as a picture and as text."""
import io
import subprocess

from PIL import Image

import xsession
from xsession import SessionTest, wait_until

PRINT_EXCUSE = ("Main", "DBPush4")
ABOUT_ME = ("Main", "DBPush3")
OK_BUTTON = ("Main", "Command1")
DIALOG_YES = ("frmExcuseInfo", "DBPush1")
NOTE_BYE = ("excuseme", "DBPush2")
START_UP_TEXT = "Go Ahead, Make An Excuse!!"
PROMPT_TEXT = "Go Ahead, Make An Excuse!"
NAMES = ("Ada Lovelace", "Mr. Smith", "jane doe")  # excused, addressee, sender
NOTE_W, NOTE_H = xsession.WINDOWS["excuseme"]["client"]


class ClipboardTest(SessionTest):

    def setUp(self):
        self.owner = None

    def tearDown(self):
        if self.owner is not None and self.owner.poll() is None:
            self.owner.terminate()
            self.owner.wait(timeout=10)
        super().tearDown()

    def clipboard(self, target=None):
        """What the clipboard holds now in `target` (xclip's text by default), as bytes."""
        cmd = ["xclip", "-o", "-selection", "clipboard"] + (["-t", target] if target else [])
        r = subprocess.run(cmd, env=self.x.env(), capture_output=True, timeout=xsession.WATCHDOG)
        return r.stdout if r.returncode == 0 else None

    def clipboard_text(self):
        out = self.clipboard()
        return None if out is None else out.decode("utf-8")

    def offer(self, text):
        """Another client takes the clipboard with `text`, holding it until someone else takes it."""
        self.owner = subprocess.Popen(["xclip", "-i", "-quiet", "-selection", "clipboard"], env=self.x.env(),
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.owner.stdin.write(text.encode())
        self.owner.stdin.close()
        wait_until(lambda: self.clipboard_text() == text, "the clipboard to hold %r" % text)

    def test_main_copies_the_excuse_in_the_home_layout(self):
        self.start_main()
        self.offer("someone else's words")
        self.x.activate(self.main)
        self.x.key("ctrl+c")
        wait_until(lambda: self.clipboard_text() == START_UP_TEXT, "the start-up text on the clipboard")
        self.assertIsNotNone(self.owner.wait(timeout=xsession.WATCHDOG), "the other client kept the clipboard")

        # In the about layout the key copies nothing. The program reads the key, the click on OK
        # and then the ping in this order, so once it has answered the ping it has dealt with both.
        self.offer("someone else's words")
        self.click_main(ABOUT_ME)
        self.x.activate(self.main)
        self.x.key("ctrl+c")
        self.click_main(OK_BUTTON)
        self.x.ping(self.main)
        self.assertEqual(self.clipboard_text(), "someone else's words", "Ctrl+C copied in the about layout")
        self.assertIsNone(self.owner.poll(), "the other client lost the clipboard in the about layout")
        self.x.key("ctrl+c")
        wait_until(lambda: self.clipboard_text() == PROMPT_TEXT, "the prompt text after OK on the clipboard")

    def test_note_copies_its_picture_and_words(self):
        self.start_main()
        since = self.app.mark()
        self.click_main(PRINT_EXCUSE)
        dialog = self.x.wait_window("Excuse Information", self.app.pid)
        self.x.wait_painted(self.app, dialog, "frmExcuseInfo", since)
        self.x.wait_focus(dialog)
        for i, name in enumerate(NAMES):
            if i:
                self.x.key("Tab")
            self.x.type(name)
        since = self.app.mark()
        self.click(dialog, DIALOG_YES)
        wait_until(lambda: len(self.x.visible(self.app.pid)) == 1 and self.x.visible(self.app.pid)[0] not in
                   (dialog, self.main), "the note to be the only window")
        note = self.x.visible(self.app.pid)[0]
        self.x.wait_painted(self.app, note, "excuseme", since)
        self.x.activate(note)
        # Away from the buttons, so that no hover shows in the picture.
        self.x.move_pointer(0, 0)
        ox, oy = self.x.client_origin(note, "excuseme")
        before = self.x.screenshot("note-before-copy").crop((ox, oy, ox + NOTE_W, oy + NOTE_H))

        self.x.key("ctrl+c")
        want = "\n".join([NAMES[2].upper(), NAMES[1] + ",", NAMES[0] + ",", "`%s'" % START_UP_TEXT, NAMES[2]])
        text = wait_until(lambda: self.clipboard_text() == want and want, "the note's words on the clipboard")
        print("clipboard text, as xclip reads it:\n" + text)
        targets = self.clipboard("TARGETS").decode().split()
        print("clipboard targets: " + " ".join(targets))
        self.assertIn("image/png", targets)
        png = self.clipboard("image/png")
        self.assertTrue(png and png.startswith(b"\x89PNG"), "no PNG picture on the clipboard")
        pasted = Image.open(io.BytesIO(png)).convert("RGB")
        pasted.save(self.x.shots_dir + "/clipboard-note-image.png")
        print("clipboard image/png: %d bytes, %dx%d" % (len(png), pasted.width, pasted.height))
        self.assertEqual(pasted.size, (NOTE_W, NOTE_H))
        shown = self.x.screenshot("note-after-copy").crop((ox, oy, ox + NOTE_W, oy + NOTE_H))
        self.assertEqual(list(pasted.getdata()), list(before.getdata()), "the picture is not the note as shown")
        self.assertEqual(list(shown.getdata()), list(before.getdata()), "Ctrl+C changed the note on screen")
        self.assertEqual(self.x.visible(self.app.pid), [note])

        since = self.app.mark()
        self.click(note, NOTE_BYE)
        self.x.wait_painted(self.app, self.main, "Main", since)


if __name__ == "__main__":
    xsession.main("clipboard")
