#!/usr/bin/python3
"""What the screen reader Orca says, read back from its own debug file ("SPEECH OUTPUT:" lines,
written whether or not a speech server runs), at each step of every path of the program driven
by keys on a real X server. The lines are printed for a person to read."""
import os
import re
import shutil
import signal
import subprocess
import sys
import unittest

import xsession
import a11y
from xsession import SessionTest, wait_until

NO_PRINT_SERVER = "/nonexistent/fibwright-e2e/cups.sock"
EXCUSES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "excuses.txt")
ORCA_START = 60.0  # seconds Orca may take to be ready on a loaded machine
# A line may hold line breaks; after the text comes the voice, in Orca's own notation.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{[^{}]*\}|[^'\n]*)$", re.M | re.S)
# What Orca writes once it listens to the desktop's events (Orca 43, Orca 48).
ORCA_READY = ("ORCA: Starting registry", "ORCA: Starting Atspi main event loop")


class OrcaTest(SessionTest):
    prefix = "orca"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus = a11y.SessionBus(cls.x)
        cls.orca = None

    @classmethod
    def tearDownClass(cls):
        if cls.orca and cls.orca.poll() is None:
            os.killpg(cls.orca.pid, signal.SIGKILL)  # Orca lingers on a TERM while its speech server is missing
            cls.orca.wait(timeout=10)
        cls.bus.stop()
        super().tearDownClass()

    def start_orca(self):
        if not shutil.which("orca"):
            self.skipTest("Orca is not installed")  # scripts/install-deps.sh --test installs it
        home = os.path.join(self.x.dir, "orca-home")
        os.makedirs(home, exist_ok=True)
        self.debug = os.path.join(self.x.dir, "orca.debug")
        out = open(os.path.join(self.x.dir, "orca.out"), "w")
        self.addCleanup(out.close)
        cls = type(self)
        # Orca itself, with its debug file written a line at a time: Orca leaves it block-buffered,
        # so what it said last would only reach the file with what it says next.
        line_buffered = ("import builtins, runpy, sys\n"
                         "debug, real_open = sys.argv[1], builtins.open\n"
                         "def open(f, mode='r', *a, **k):\n"
                         "    return real_open(f, mode, 1, *a, **k) if f == debug else real_open(f, mode, *a, **k)\n"
                         "builtins.open = open\n"
                         "sys.argv = [sys.argv[2]] + sys.argv[3:]\n"
                         "runpy.run_path(sys.argv[0], run_name='__main__')\n")
        orca = shutil.which("orca")
        cls.orca = subprocess.Popen(["/usr/bin/python3", "-c", line_buffered, self.debug, orca, "--replace",
                                     "--debug-file=" + self.debug],
                                    env=self.x.env(HOME=home, **self.bus.env()), stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=subprocess.STDOUT, start_new_session=True,
                                    preexec_fn=xsession._die_with_parent)

        def ready():
            if cls.orca.poll() is not None:
                return "ended"
            debug = self.read_debug()
            return any(marker in debug for marker in ORCA_READY) and "ready"
        if wait_until(ready, "Orca to start", timeout=ORCA_START) == "ended":
            with open(out.name) as f:
                self.skipTest("Orca cannot start here: %s" % f.read()[-500:])

    def read_debug(self):
        try:
            with open(self.debug, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def speech(self):
        return [" ".join(m.group(1).split()) for m in SPEECH.finditer(self.read_debug())]

    def say(self, what, keys, expect, since=None):
        """Presses keys, waits until Orca has said each of expect (regular expressions, in
        order), and returns everything it said meanwhile (since that many lines, if given)."""
        if since is None:
            since = len(self.speech())
        if keys:
            self.x.key(*keys)
        wanted = [re.compile(e) for e in expect]

        def heard():
            said = self.speech()[since:]
            i = 0
            for line in said:
                if i < len(wanted) and wanted[i].search(line):
                    i += 1
            return said if i == len(wanted) else None
        try:
            said = wait_until(heard, "Orca to say %r after %s" % (expect, what))
        finally:
            self.transcript.append((what, self.speech()[since:]))
        return said

    def excuse(self, n):
        with open(EXCUSES) as f:
            return f.read().splitlines()[n - 1]

    def test_what_orca_says(self):
        self.start_orca()
        self.transcript = []
        try:
            self.run_paths()
        finally:
            print("\nWhat Orca said:", file=sys.stderr)
            for what, said in self.transcript:
                print("  %-34s %s" % (what, " | ".join(said) or "(nothing)"), file=sys.stderr)

    def run_paths(self):
        # Counted before the start: Orca may speak of Main before start_main() returns.
        before_start = len(self.speech())
        self.start_main(CUPS_SERVER=NO_PRINT_SERVER, **self.bus.env())
        self.x.activate(self.main)
        # Main's name comes with its focused button, or not, as Orca sees the window's activation
        # before or after the focus.
        main_again = [r"^Print Excuse (push )?button"]
        self.say("start", [], main_again, before_start)
        self.say("Tab, Tab", ["Tab", "Tab"], [r"^Make Excuses (push )?button"])

        # Each new excuse is said once, and nothing else: the focus stays on Make Excuses.
        for n in (1, 2):
            since, heard = self.app.mark(), len(self.speech())
            self.x.key("space")
            index = int(self.app.wait_log(r"^fibwright\.request: end: excuse (\d+)$", since).group(1))
            text = self.excuse(index)
            # "notification" and the text in one line (Orca 43) or two (Orca 48)
            said = self.say("Make Excuses (%d)" % n, [], [r"^(notification )?" + re.escape(text)], heard)
            self.assertEqual(sum(text in line for line in said), 1, "the excuse not said once: %r" % said)
            self.assertFalse([line for line in said if re.search(r" (push )?button", line)], "the focus moved: %r" % said)

        self.say("Tab, About Me", ["Tab", "space"], [r"^OK (push )?button"])
        self.say("Return on OK", ["Return"], [r"^Print Excuse (push )?button"])
        self.say("Print Excuse", ["space"], [r"^Excuse Information dialog", r"^This Note Excuses: text"])
        self.say("Escape in the dialog (No)", ["Escape"], main_again)
        self.say("Print Excuse again", ["space"], [r"^Excuse Information dialog", r"^This Note Excuses: text"])
        self.say("Tab x3 (Yes)", ["Tab", "Tab", "Tab"], [r"^Yes, I Want This Excuse (push )?button"])
        self.say("Return on Yes", ["Return"], [r"^Excuse note frame", r"^Bye (push )?button"])
        self.say("Ctrl+P (Hi)", ["ctrl+p"], [r"^alert Fibwright 1\.23", r"^The note was not printed\. The print server",
                                             r"^OK (push )?button"])
        self.say("Escape in the message", ["Escape"], main_again)
        self.say("Alt+H (Help)", ["alt+h"], [r"^Help On Fibwright 1\.23 frame", r"^Back to Fibwright (push )?button"])
        self.say("Escape in the help window", ["Escape"], main_again)
        # Through the dialog in one go: Orca 48 leaves out the note's name when the dialog it was
        # about to present is gone already (Orca 43 says it); the note's name was heard above.
        self.say("Print Excuse, Return on Yes", ["space", "Return"], [r"^Bye (push )?button"])
        self.say("Escape on the note (Bye)", ["Escape"], main_again)
        # An excuse is said when it is made, never again when Main comes back.
        said = [line for _, lines in self.transcript[4:] for line in lines]
        excuses = set(self.excuse(n) for n in range(1, 101))
        self.assertFalse([line for line in said if line.startswith("notification") or line in excuses],
                         "said again: %r" % said)

if __name__ == "__main__":
    xsession.main("orca")
