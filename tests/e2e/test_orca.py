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
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
EXCUSES = os.path.join(DATA, "excuses.txt")
LAYOUTS = os.path.join(DATA, "layouts.tsv")  # every control's caption as designed
ORCA_START = 60.0  # seconds Orca may take to be ready on a loaded machine
# A line may hold line breaks; after the text comes the voice, in Orca's own notation.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{[^{}]*\}|[^'\n]*)$", re.M | re.S)
# What Orca writes once it listens to the desktop's events (Orca 43, Orca 48).
ORCA_READY = ("ORCA: Starting registry", "ORCA: Starting Atspi main event loop")
# A process namespace of the test's own, for its user as it is (no privilege asked for); the
# namespace's processes end with it.
APART = ["unshare", "--user", "--map-current-user", "--pid", "--fork", "--mount-proc", "--kill-child"]


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def stop_orca(proc):
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGKILL)  # Orca lingers on a TERM while its speech server is missing
        proc.wait(timeout=10)


class OrcaTest(SessionTest):
    prefix = "orca"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.bus = a11y.SessionBus(cls.x)

    @classmethod
    def tearDownClass(cls):
        cls.bus.stop()
        super().tearDownClass()

    def orca_env(self, home, bus):
        """The environment of an Orca of the test's own: its own session bus, home and XDG folders,
        and no speech server (it would start one that plays on the machine's sound card; the debug
        file holds what it would have said)."""
        xdg = {name: os.path.join(home, sub) for name, sub in
               (("XDG_CONFIG_HOME", ".config"), ("XDG_DATA_HOME", ".local/share"),
                ("XDG_CACHE_HOME", ".cache"), ("XDG_STATE_HOME", ".local/state"))}
        for d in xdg.values():
            os.makedirs(d, exist_ok=True)
        return self.x.env(HOME=home, SPEECHD_ADDRESS="unix_socket:" + os.path.join(home, "no-speechd.sock"),
                          SPEECHD_CMD="/bin/false", **xdg, **bus.env())

    def launch_orca(self, name, bus, apart=False):
        """Starts Orca on bus, writing its debug file under the session's folder; returns (process,
        debug file, output file). Apart, it runs in a process namespace of its own, where it sees
        no other Orca: Orca will not start beside another of the same user, and `--replace` would
        kill the user's own screen reader."""
        home = os.path.join(self.x.dir, name + "-home")
        os.makedirs(home, exist_ok=True)
        debug = os.path.join(self.x.dir, name + ".debug")
        out = open(os.path.join(self.x.dir, name + ".out"), "w")
        self.addCleanup(out.close)
        # Orca itself, with its debug file written a line at a time: Orca leaves it block-buffered,
        # so what it said last would only reach the file with what it says next.
        line_buffered = ("import builtins, runpy, sys\n"
                         "debug, real_open = sys.argv[1], builtins.open\n"
                         "def open(f, mode='r', *a, **k):\n"
                         "    return real_open(f, mode, 1, *a, **k) if f == debug else real_open(f, mode, *a, **k)\n"
                         "builtins.open = open\n"
                         "sys.argv = [sys.argv[2]] + sys.argv[3:]\n"
                         "runpy.run_path(sys.argv[0], run_name='__main__')\n")
        cmd = ["/usr/bin/python3", "-c", line_buffered, debug, shutil.which("orca"), "--debug-file=" + debug]
        if apart:
            cmd = APART + cmd
        proc = subprocess.Popen(cmd, env=self.orca_env(home, bus), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True,
                                preexec_fn=xsession._die_with_parent)
        self.addCleanup(stop_orca, proc)
        return proc, debug, out.name

    def wait_orca(self, proc, debug, out, what):
        def ready():
            if proc.poll() is not None:
                return "ended"
            return any(marker in read(debug) for marker in ORCA_READY) and "ready"
        if wait_until(ready, what, timeout=ORCA_START) == "ended":
            self.skipTest("Orca cannot start here: %s" % read(out)[-500:])

    def start_orca(self):
        if not shutil.which("orca"):
            self.skipTest("Orca is not installed")  # scripts/install-deps.sh --test installs it
        if subprocess.run(APART + ["true"], capture_output=True).returncode != 0:
            self.skipTest("no process namespace of its own for the test's Orca (unshare --user --pid)")
        self.orca, self.debug, out = self.launch_orca("orca", self.bus, apart=True)
        self.wait_orca(self.orca, self.debug, out, "Orca to start")

    def read_debug(self):
        return read(self.debug)

    def speech(self):
        return [" ".join(m.group(1).split()) for m in SPEECH.finditer(self.read_debug())]

    def say(self, what, keys, expect, since=None):
        """Presses keys (or types them, given as one string), waits until Orca has said each of
        expect (regular expressions, in order), and returns everything it said meanwhile (since
        that many lines, if given)."""
        if since is None:
            since = len(self.speech())
        if isinstance(keys, str):
            self.x.type(keys)
        elif keys:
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

    def test_another_orca_lives_on(self):
        """The user's own screen reader, started before the test's Orca, outlives it."""
        if not shutil.which("orca"):
            self.skipTest("Orca is not installed")
        their_bus = a11y.SessionBus(self.x)
        self.addCleanup(their_bus.stop)
        theirs, debug, out = self.launch_orca("theirs", their_bus)
        self.wait_orca(theirs, debug, out, "the user's Orca to start")
        self.start_orca()
        self.assertIsNone(theirs.poll(), "the user's Orca ended when the test's started")
        stop_orca(self.orca)
        self.assertIsNone(theirs.poll(), "the user's Orca ended with the test's")

    def test_what_orca_says(self):
        self.start_orca()
        self.transcript = []
        try:
            self.run_paths()
        finally:
            print("\nWhat Orca said:", file=sys.stderr)
            for what, said in self.transcript:
                print("  %-34s %s" % (what, " | ".join(said) or "(nothing)"), file=sys.stderr)

    def layout_caption(self, window, control):
        with open(LAYOUTS) as f:
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if cols[:2] == [window, control]:
                    return " ".join(cols[11].split())
        raise AssertionError("no %s.%s in %s" % (window, control, LAYOUTS))

    def said_last(self, said, pattern, what):
        """pattern is what Orca said last: what it says after cuts short what it is saying."""
        self.assertTrue(said and re.search(pattern, said[-1]), "%s not said last: %r" % (what, said))

    def said_once(self, said, text, what):
        self.assertEqual(sum(line.count(text) for line in said), 1, "%s not said once: %r" % (what, said))

    def run_paths(self):
        home = os.path.join(self.x.dir, "home")
        documents = os.path.join(home, "Documents")
        os.makedirs(documents)
        # Counted before the start: Orca may speak of Main before start_main() returns.
        before_start = len(self.speech())
        self.start_main(CUPS_SERVER=NO_PRINT_SERVER, HOME=home, **self.bus.env())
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

        # The dialog: each question once as its field is reached, each name once and whole.
        self.say("Shift+Tab x2 (Print Excuse)", ["shift+Tab", "shift+Tab"], main_again)
        self.say("Print Excuse", ["space"], [r"^Excuse Information dialog", r"^This Note Excuses: text"])
        questions = [self.layout_caption("frmExcuseInfo", c) for c in ("lblWhoFrom", "lblWhoTo", "lblDesk")]
        names = ["Alice", "Bob", "Carol"]
        for i, name in enumerate(names):
            if i:
                said = self.say("Tab", ["Tab"], [r"^" + re.escape(questions[i]) + " text"])
                self.said_once(said, questions[i], "the question")
            self.say("type " + name, name, [r"^" + name[-1] + r"$"])
        # Back into the filled fields; what comes late of one field would be heard with the next.
        for name, question in reversed(list(zip(names, questions))[:2]):
            said = self.say("Shift+Tab", ["shift+Tab"], [re.escape(question) + " text", r"^" + name + " selected"])
            self.said_once(said, question, "the question")
            self.said_once(said, name, "the name")
            self.assertFalse([n for n in names if n != name and any(n in line for line in said)], said)
        said = self.say("Tab x3 (Yes)", ["Tab", "Tab", "Tab"], [r"^Yes, I Want This Excuse (push )?button"])
        self.assertFalse([line for line in said if "Alice" in line], said)

        # The note: its window, its one button, then the whole note in reading order and its keys.
        text = self.app_excuse()
        note = [r"FROM THE DESK OF CAROL", r"Dear Bob,", r"Please excuse Alice,", re.escape("`%s'" % text),
                r"Sincerely Yours, Carol", r"Ctrl\+P prints", r"Ctrl\+S saves"]
        said = self.say("Return on Yes", ["Return"],
                        [r"^Excuse note frame", r"^Bye (push )?button", ".*".join(note)])
        self.said_last(said, ".*".join(note), "the note")
        self.say("Ctrl+P (Hi)", ["ctrl+p"], [r"^alert Fibwright 1\.23", r"^The note was not printed\. The print server",
                                             r"^OK (push )?button"])

        # Saved as PDF from the message: the file dialog's name whole, and where the note went.
        self.say("Tab (Save as PDF)", ["Tab"], [r"^Save as PDF… (push )?button"])
        said = self.say("Space (the file dialog)", ["space"], [r"Save the note as PDF dialog", r"^File name: text",
                                                               r"^Excuse note\.pdf selected"])
        self.assertFalse([line for line in said if "Excuse note.pd " in line], "the name cut short: %r" % said)
        saved = os.path.join(documents, "Excuse note.pdf")
        said = self.say("Return (save)", ["Return"], main_again + [r"The note was saved as " + re.escape(saved)])
        self.said_last(said, r"The note was saved as " + re.escape(saved + "."), "where the note was saved")
        self.assertTrue(os.path.exists(saved))

        # Help: its return button by its caption, then each button's explanation after its name.
        explanations = [(button, self.layout_caption("frmHelp", label)) for button, label in
                        (("Exit", "lblExit"), ("Make Excuses", "lblReveal"), ("Print Excuse", "lblPrinter"),
                         ("About Me", "lblAbout"))]
        help_text = ".*".join(re.escape("The %s button: %s" % e) for e in explanations)
        said = self.say("Alt+H (Help)", ["alt+h"], [r"^Help On Fibwright 1\.23 frame", r"^Vendor Version (push )?button",
                                                    r"^Back to Fibwright", help_text])
        self.said_last(said, help_text, "the help")
        self.say("Escape in the help window", ["Escape"], main_again)

        # About: the OK button, then the words of the about layout.
        about = re.escape(self.layout_caption("Main", "Label3"))
        said = self.say("Shift+Tab, About Me", ["shift+Tab", "space"], [r"^OK (push )?button", about])
        self.said_last(said, about, "the about text")
        self.say("Return on OK", ["Return"], main_again)

        # An excuse is said when it is made, never again when Main comes back.
        said = [line for _, lines in self.transcript[4:] for line in lines]
        excuses = set(self.excuse(n) for n in range(1, 101))
        self.assertFalse([line for line in said if line.startswith("notification " + text) or line in excuses],
                         "said again: %r" % said)

        self.say("Tab (Exit)", ["Tab"], [r"^Exit (push )?button"])
        self.x.key("space")
        self.assertEqual(self.app.wait_exit(), 0)

    def app_excuse(self):
        """The excuse last made, as the program traced it."""
        index = [m.group(1) for m in re.finditer(r"^fibwright\.request: end: excuse (\d+)$", self.app.log(), re.M)]
        return self.excuse(int(index[-1]))

if __name__ == "__main__":
    xsession.main("orca")
