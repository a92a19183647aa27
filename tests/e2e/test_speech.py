#!/usr/bin/python3
"""The face speaks (--speak), on a real X server with a real sound server: a private PulseAudio
with a null sink, whose monitor is recorded. The mouth follows the sound as it is heard, the whole
excuse is said, closing the program ends the sound at once, every way of not being able to speak
leaves the program silent with one message and no hang, and a silent run loads none of it.

Usage: test_speech.py PATH-TO-FIBWRIGHT PATH-TO-FIB-SAY [unittest arguments]"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import a11y
import sound
import xsession
from xsession import SessionTest, wait_until

MAKE_EXCUSES = ("Main", "DBPush2")
EXCUSES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "excuses.txt")
SAY = None
# Each trace line with its time on the monotonic clock, as Python's time.monotonic() reads it.
PATTERN = "%{time boot} %{category}: %{message}"
LINE = re.compile(r"^\s*(\d+\.\d+) (fibwright\.\w+): (.*)$", re.M)
CANNOT = re.compile(r"^Fibwright cannot speak: (.*)\. It goes on silent\.$", re.M)
# What the face shows in the silent program: five passes of A and B, then the balloon.
SILENT_FRAMES = ["A", "B"] * 5 + ["balloon"]
# Closing the window or a signal ends the sound within this long (the sound server's own buffer
# included).
AT_ONCE = 0.15


def excuses():
    with open(EXCUSES, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f]


def traces(app, since=0):
    return [(float(t), cat, msg) for t, cat, msg in LINE.findall(app.log()[since:])]


def frames(app, since=0):
    return [(t, msg.split(": ", 1)[1]) for t, cat, msg in traces(app, since) if cat == "fibwright.frame"]


def engine_length(text):
    """How long the speech engine's own command takes to say text, from its first sound to its last."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as wav:
        subprocess.run(["espeak-ng", "-v", "en", "-w", wav.name, text], check=True, timeout=30)
        return sound.wav_sound_length(wav.name)


class SpeechTest(SessionTest):

    def setUp(self):
        self.server = None

    def tearDown(self):
        super().tearDown()
        if self.server:
            self.server.stop()

    def sound_server(self, **kw):
        self.server = sound.SoundServer(**kw).start()
        return self.server

    def start(self, *args, binary=None, **env):
        """Starts the program (or another copy of it) with args, its traces on the monotonic
        clock, and waits for its first frame."""
        env.setdefault("QT_MESSAGE_PATTERN", PATTERN)
        self.app = self.x.launch(binary or self.binary, args=args, **env)
        self.main = self.x.wait_window("Fibwright 1.23", self.app.pid)
        self.app.wait_log(r"fibwright\.paint: first frame: Main$", 0, "the first frame of Main")
        self.x.ping(self.main)
        return self.app

    def make_excuse(self, timeout=xsession.WATCHDOG):
        """Clicks Make Excuses and waits for the request's end; (where the log stood, seconds the
        request took, the excuse's text)."""
        since = self.app.mark()
        self.x.click_control(self.main, *MAKE_EXCUSES)
        self.app.wait_log(r"fibwright\.request: begin: excuse$", since, "the request's begin")
        end = self.app.wait_log(r"fibwright\.request: end: excuse (\d+)$", since, "the request's end", timeout)
        lines = traces(self.app, since)
        took = lines[-1][0] - next(t for t, _, m in lines if m == "begin: excuse")
        return since, took, excuses()[int(end.group(1)) - 1]

    def assert_home_with_excuse(self):
        """The home layout with text in the balloon, as the silent program leaves it."""
        def problems(img, at):
            found = []
            # Without its buttons the row shows the picture's dark grey ground.
            for button in ("DBPush1", "DBPush2", "DBPush3", "DBPush4"):
                if xsession.share(*at(xsession.control_rect("Main", button)), xsession.exact(xsession.DARK_GREY)) > 0.5:
                    found.append(button + " is not shown")
            if xsession.count(*at(xsession.control_rect("Main", "Label1")), xsession.dark) < 30:
                found.append("no excuse in the balloon")
            return found
        self.wait_shot("spoken", problems)

    # ---- the voice heard

    def test_mouth_follows_the_sound(self):
        server = self.sound_server()
        self.start("--speak", **server.env())
        recording = server.record()
        since, took, text = self.make_excuse()
        time.sleep(0.3)  # the recording's tail: silence after the last word
        recording.stop()
        shown = frames(self.app, since)
        sound.draw(recording, shown, os.path.join(self.x.shots_dir, "speech-waveform.png"), text)
        with open(os.path.join(self.x.shots_dir, "speech-frames.txt"), "w") as f:
            f.writelines("%+8.3f s  %s\n" % (t - shown[0][0], what) for t, what in shown)
        heard = recording.sound()
        self.assertIsNotNone(heard, "nothing was heard saying %r" % text)
        start, end = heard
        mouths = [(t, f) for t, f in shown if f != "balloon"]
        self.assertGreaterEqual(len(mouths), len(text.split()) // 2, "%r: too few mouth pictures %s" % (text, shown))
        self.assertEqual({f for _, f in mouths}, {"A", "B"})
        # The mouth opens as the sound starts and shuts, for the last time, as it ends.
        first = mouths[0][0]
        last = next(t for t, f in shown if t > mouths[-1][0] and f == "balloon")
        self.assertLessEqual(abs(first - start), 0.1, "first mouth at %.3f, the sound from %.3f" % (first, start))
        self.assertLessEqual(abs(last - end), 0.1, "last flip at %.3f, the sound until %.3f" % (last, end))
        # Speech all the while the face flips, and the flips keep on through it.
        # (sox's RMS amplitude: 1 is full scale; -30 dBFS is 0.03.)
        self.assertGreater(recording.sox_rms(first, last), 0.03)
        self.assertLess(recording.sox_rms(recording.start_time, start - 0.05), 0.001)
        gaps = [b[0] - a[0] for a, b in zip(shown, shown[1:]) if a[0] >= first and b[0] <= last]
        self.assertLess(max(gaps), 0.6, "the face stood still for %.2f s while speaking" % max(gaps))
        # A mouth picture while there is sound: of the loud 10 ms windows, nearly all fall in the
        # time a mouth picture is shown.
        spans = [(t, shown[i + 1][0]) for i, (t, f) in enumerate(shown[:-1]) if f != "balloon"]
        loud = [recording.time_of(i + sound.WINDOW // 2) for i in recording.loud_windows()]
        inside = sum(1 for t in loud if any(a - 0.03 <= t <= b + 0.03 for a, b in spans))
        self.assertGreater(inside / len(loud), 0.9, "%d of %d loud windows under a mouth picture" % (inside, len(loud)))
        self.assertGreaterEqual(took, end - start - 0.1)
        # The whole excuse was said: as long as the engine's own synthesis of it.
        expected = engine_length(text)
        self.assertLessEqual(abs((end - start) - expected), 0.1 * expected,
                             "heard %.3f s, the engine makes %.3f s" % (end - start, expected))
        self.assertEqual(shown[-1][1], "balloon")
        self.assert_home_with_excuse()
        self.assertIsNone(CANNOT.search(self.app.log()))
        print("speech: %r heard %.3f to %.3f s, %d frames from %.3f to %.3f s (%+.0f ms, %+.0f ms), %.0f%% of the sound"
              " under a mouth picture, RMS %.3f" % (text, start, end, len(shown), first, last, (first - start) * 1000,
                                                   (last - end) * 1000, 100 * inside / len(loud),
                                                   recording.sox_rms(first, last)), file=sys.stderr)

    def test_whole_excuse_is_said(self):
        """The terminal's voice: as long as the engine's own synthesis of the text, within 10 %,
        for a short excuse and for the longest."""
        server = self.sound_server()
        texts = excuses()
        for text in (min(texts, key=len), max(texts, key=len)):
            with self.subTest(text=text):
                expected = engine_length(text)
                recording = server.record()
                r = subprocess.run([SAY, text], env=dict(self.x.env(), **server.env()), capture_output=True,
                                   text=True, timeout=30)
                recording.stop()
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                start, end = recording.sound()
                self.assertLessEqual(abs((end - start) - expected), 0.1 * expected,
                                     "heard %.3f s, the engine makes %.3f s" % (end - start, expected))
                print("said %r: heard %.3f s, the engine makes %.3f s" % (text, end - start, expected), file=sys.stderr)

    def test_keys_while_speaking(self):
        """Make Excuses by its key: keys and clicks while the face speaks start nothing, then or
        afterwards, and the focus is back on Make Excuses once it has spoken, as in the silent
        program, so that Space makes the next excuse."""
        server = self.sound_server()
        self.start("--speak", **server.env())
        self.x.activate(self.main)
        since = self.app.mark()
        self.x.key("Tab", "Tab", "space")  # Print Excuse has the focus at start; then Exit, Make Excuses
        self.app.wait_log(r"fibwright\.frame: frame: (A|B)$", since, "the face talking")
        self.x.click_control(self.main, *MAKE_EXCUSES)
        self.x.key("space", "Return", "alt+h")
        self.app.wait_log(r"fibwright\.request: end: excuse", since, "the request's end")
        self.x.ping(self.main)
        self.assertEqual(len(re.findall(r"fibwright\.request: begin:", self.app.log()[since:])), 1, self.app.log())
        self.assertEqual(self.x.visible(self.app.pid), [self.main])
        again = self.app.mark()
        self.x.key("space")
        self.app.wait_log(r"fibwright\.request: begin: excuse$", again, "a second excuse by Space")

    # ---- ending while it speaks

    def test_ending_while_speaking(self):
        ways = [
            ("the window manager's close", lambda: self.x.close_window(self.main)),
            ("a terminal's interrupt", lambda: os.kill(self.app.pid, signal.SIGINT)),
        ]
        for how, end in ways:
            with self.subTest(how):
                server = self.sound_server()
                self.start("--speak", **server.env())
                recording = server.record()
                since = self.app.mark()
                self.x.click_control(self.main, *MAKE_EXCUSES)
                self.app.wait_log(r"fibwright\.frame: frame: (A|B)$", since, "the face talking")
                time.sleep(0.2)
                asked = time.monotonic()
                end()
                self.assertEqual(self.app.wait_exit(5), 0)
                time.sleep(0.2)
                recording.stop()
                heard = recording.sound()
                self.assertIsNotNone(heard, "nothing was heard before the end")
                self.assertLessEqual(heard[1], asked + AT_ONCE, "sound went on %.3f s after the end was asked"
                                     % (heard[1] - asked))
                self.assertIsNone(CANNOT.search(self.app.log()))
                self.server.stop()
                self.server = None

    # ---- when it cannot speak

    def test_cannot_speak(self):
        """Each way of not being able to speak: one message however many excuses, the face
        flickering as in the silent program, and no wait."""
        empty = tempfile.mkdtemp(prefix="fib-no-voices-")
        # The program (with its window module) in a folder of its own, without its speech module.
        alone = tempfile.mkdtemp(prefix="fib-no-module-")
        shutil.copy2(self.binary, alone)
        shutil.copy2(os.path.join(os.path.dirname(self.binary), "fibwright-window.so"), alone)
        cases = [
            # name, server settings, program environment, what is said, what happens mid-excuse
            ("no sound server", None, {"PULSE_SERVER": "unix:" + os.path.join(empty, "none")},
             "no sound server could be reached", None),
            ("no sound device", {"null_sink": False}, {}, "the sound server has no sound device", None),
            ("muted", {"muted": True}, {}, "the sound is muted", None),
            ("no such sink", {}, {"PULSE_SINK": "nowhere"}, "the sound server refused the sound", None),
            ("no voices", {}, {"ESPEAK_DATA_PATH": empty}, "the speech engine espeak-ng could not start", None),
            ("no speech module", {}, {}, "its speech module fibwright-speech.so is not installed", "alone"),
            ("server dies mid-excuse", {}, {}, "the sound server stopped playing the sound", "kill"),
            ("server stops answering mid-excuse", {}, {}, "the sound server", "freeze"),
        ]
        try:
            for name, settings, env, said, mid in cases:
                with self.subTest(name):
                    server = self.sound_server(**settings) if settings is not None else None
                    binary = os.path.join(alone, os.path.basename(self.binary)) if mid == "alone" else None
                    self.start("--speak", binary=binary, **dict(server.env() if server else {}, **env))
                    if mid in ("kill", "freeze"):
                        since = self.app.mark()
                        self.x.click_control(self.main, *MAKE_EXCUSES)
                        self.app.wait_log(r"fibwright\.frame: frame: A$", since, "the face talking")
                        if mid == "kill":
                            server.kill()
                        else:
                            server.proc.send_signal(signal.SIGSTOP)
                        self.app.wait_log(r"fibwright\.request: end: excuse", since, "the request's end", 10)
                        if mid == "kill":
                            # The face goes on as the silent program's does.
                            tail = [f for _, f in frames(self.app, since)][-len(SILENT_FRAMES):]
                            self.assertEqual(tail, SILENT_FRAMES)
                    took = []
                    for _ in range(2):
                        since, seconds, _text = self.make_excuse(timeout=10)
                        self.assertEqual([f for _, f in frames(self.app, since)], SILENT_FRAMES)
                        took.append(seconds)
                    # The first request finds out (the sound server's patience is 3 s); the next
                    # is the silent program's.
                    self.assertLess(took[0], 4.0)
                    self.assertLess(took[1], 0.5)
                    # One line on standard error, and nothing else but the traces.
                    others = [line for line in self.app.log().splitlines() if not LINE.match(line)]
                    self.assertEqual(len(others), 1, self.app.log())
                    message = CANNOT.match(others[0])
                    self.assertTrue(message and message.group(1).startswith(said), others)
                    print("cannot speak, %s: %r; the requests took %s ms" % (
                        name, others[0], " and ".join("%.0f" % (t * 1000) for t in took)), file=sys.stderr)
                    self.assert_home_with_excuse()
                    self.app.stop()
                    if server:
                        server.proc.send_signal(signal.SIGCONT)
                        server.stop()
                    self.server = None
        finally:
            os.rmdir(empty)
            shutil.rmtree(alone, ignore_errors=True)

    def test_screen_reader_says_it(self):
        """With a screen reader running, the reader says the excuse: the program plays nothing,
        says nothing about it, and the face talks as in the silent program."""
        server = self.sound_server()
        bus = a11y.SessionBus(self.x)
        try:
            r = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                                "ScreenReaderEnabled", "<true>"],
                               env=dict(self.x.env(), **bus.env()), capture_output=True, text=True, timeout=30)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.start("--speak", **server.env(), **bus.env())
            recording = server.record()
            since, _took, _text = self.make_excuse()
            time.sleep(0.2)
            recording.stop()
            self.assertEqual([f for _, f in frames(self.app, since)], SILENT_FRAMES)
            self.assertIsNone(recording.sound())
            self.assertIsNone(CANNOT.search(self.app.log()))
        finally:
            self.app.stop()
            bus.stop()

    # ---- the silent program

    def test_silent_run_loads_no_speech(self):
        """Without --speak nothing of the voice is mapped into the program, after an excuse too;
        with it, the libraries the check looks for are there (so the check can see them)."""
        voice = re.compile(r"espeak|pulse|pipewire|fibwright-speech|Multimedia", re.I)
        server = self.sound_server()
        for args, present in (((), False), (("--speak",), True)):
            with self.subTest(args=args):
                self.start(*args, **server.env())
                self.make_excuse()
                with open("/proc/%d/maps" % self.app.pid) as f:
                    found = sorted({line.split()[-1] for line in f if voice.search(line)})
                if present:
                    self.assertTrue(any("espeak" in p for p in found) and any("pulse" in p for p in found), found)
                else:
                    self.assertEqual(found, [])
                self.app.stop()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    SAY = os.path.abspath(sys.argv.pop(2))
    xsession.main("speech")
