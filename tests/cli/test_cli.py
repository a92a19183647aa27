#!/usr/bin/python3
"""The command line of the built program, with no display (DISPLAY and WAYLAND_DISPLAY unset):
each row an argument list, the status, and what standard output and standard error hold; the
pick of --seed against the generator as the C++ standard defines it; pipes and write errors.

Usage: test_cli.py PROGRAM DATA_DIR"""
import datetime
import os
import re
import stat
import struct
import subprocess
import sys
import tempfile
import unittest

PROGRAM, DATA = sys.argv[1:3]
with open(os.path.join(DATA, "excuses.txt"), encoding="ascii") as f:
    EXCUSES = f.read().splitlines()
assert len(EXCUSES) == 100
TRY = "\nTry 'fibwright --help' for more information.\n"
MAX_SEED = 2**64 - 1


def env(**extra):
    e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    e.update(extra)
    return e


def run(args, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    return subprocess.run([PROGRAM, *args], env=kw.pop("env", env()), stdin=subprocess.DEVNULL,
                          timeout=60, **kw)


# The generator as the C++ standard defines it: std::seed_seq ([rand.util.seedseq]) fed with
# the seed's lower and upper 32 bits fills the state of std::mt19937 ([rand.eng.mers]); Python's
# own Mersenne Twister then draws from that state.
def seed_seq(v, n=624):
    M = 0xFFFFFFFF
    b = [0x8B8B8B8B] * n
    s = len(v)
    t = 11 if n >= 623 else 7 if n >= 68 else 5 if n >= 39 else 3 if n >= 7 else (n - 1) // 2
    p = (n - t) // 2
    q = p + t
    m = max(s + 1, n)
    T = lambda x: x ^ (x >> 27)
    for k in range(m):
        r1 = (1664525 * T(b[k % n] ^ b[(k + p) % n] ^ b[(k - 1) % n])) & M
        r2 = (r1 + (s if k == 0 else (k % n + v[k - 1]) if k <= s else k % n)) & M
        b[(k + p) % n] = (b[(k + p) % n] + r1) & M
        b[(k + q) % n] = (b[(k + q) % n] + r2) & M
        b[k % n] = r2
    for k in range(m, m + n):
        r3 = (1566083941 * T((b[k % n] + b[(k + p) % n] + b[(k - 1) % n]) & M)) & M
        r4 = (r3 - k % n) & M
        b[(k + p) % n] ^= r3
        b[(k + q) % n] ^= r4
        b[k % n] = r4
    return b


def first_draw(seed):
    import random
    state = seed_seq([seed & 0xFFFFFFFF, seed >> 32])
    if state[0] & 0x80000000 == 0 and not any(state[1:]):
        state[0] = 0x80000000
    g = random.Random()
    g.setstate((3, tuple(state) + (624,), None))
    return g.getrandbits(32)


def picked(seed):
    """The excuse a seed picks: the draw's upper 24 bits as a fraction, times 100 in single
    precision, rounded down, plus 1."""
    r = (first_draw(seed) >> 8) / 2**24
    product = struct.unpack("f", struct.pack("f", r * 100))[0]
    return int(product // 1) + 1


class GeneratorTest(unittest.TestCase):
    def test_standard_engine(self):
        # The standard's own check of mt19937: its 10000th value from the default seed 5489.
        import random
        g = random.Random()
        mt = [5489]
        for i in range(1, 624):
            mt.append((1812433253 * (mt[-1] ^ (mt[-1] >> 30)) + i) & 0xFFFFFFFF)
        g.setstate((3, tuple(mt) + (624,), None))
        for _ in range(9999):
            g.getrandbits(32)
        self.assertEqual(g.getrandbits(32), 4123659995)

    def test_seed_picks_as_the_standard_says(self):
        for seed in [0, 1, 7, 12345, 20270103, 2**32 - 1, 2**32, 2**32 + 1, 2**63, MAX_SEED]:
            with self.subTest(seed=seed):
                r = run(["--excuse", "--seed=%d" % seed], text=True)
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.assertEqual(r.stdout, EXCUSES[picked(seed) - 1] + "\n")

    def test_today_is_the_seed_of_the_date(self):
        for _ in range(3):  # again, should the date change between the two calls
            before = datetime.date.today()
            today = run(["--excuse", "--today"], text=True)
            seed = run(["--excuse", "--seed=" + before.strftime("%Y%m%d")], text=True)
            if datetime.date.today() == before:
                break
        self.assertEqual(today.returncode, 0)
        self.assertEqual(today.stdout, seed.stdout)


class CommandLineTest(unittest.TestCase):
    def rows(self, cases, **kw):
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = run(args, **kw)
                stdout, stderr = r.stdout.decode(), r.stderr.decode()
                self.assertEqual(r.returncode, status, stdout + stderr)
                self.assertRegex(stdout, out)
                self.assertRegex(stderr, err)

    def test_answers(self):
        one_of = "^(%s)\n$" % "|".join(re.escape(e) for e in EXCUSES)
        listed = "".join("%3d. %s\n" % (i + 1, e) for i, e in enumerate(EXCUSES))
        self.rows([
            (["--excuse"], 0, one_of, "^$"),
            (["--excuse", "--number=1"], 0, "^%s\n$" % re.escape(EXCUSES[0]), "^$"),
            (["--number=18", "--excuse"], 0, "^As, Uh\\.{11}Ooops!\n$", "^$"),
            (["--excuse", "--number=100"], 0, "^%s\n$" % re.escape(EXCUSES[99]), "^$"),
            (["--excuse", "--number=059"], 0, "^%s\n$" % re.escape(EXCUSES[58]), "^$"),
            (["--list"], 0, "^%s$" % re.escape(listed), "^$"),
            (["--version"], 0, r"^fibwright \d+\.\d+\n$", "^$"),
            (["--help"], 0, r"^Usage: fibwright \[--speak\]\n(.*\n)*  --excuse .*\n(.*\n)*  --speak .*\n(.*\n)*"
             r"  --version .*\n", "^$"),
            (["--help", "--version"], 0, "^Usage: fibwright \\[--speak\\]\n", "^$"),
            ([], 1, "^$", "^Fibwright needs a graphical desktop, "),
        ])
        # Said as well where there is a sound server; without one, said once that it cannot be.
        self.rows([(["--excuse", "--number=51", "--speak"], 0, "^Okay\\? Okay!\n$",
                    "^Fibwright cannot speak: no sound server could be reached: .*\\. It goes on silent\\.\n$")],
                  env=dict(env(), PULSE_SERVER="unix:/nonexistent/pulse.sock"))

    def test_wrong_command_lines(self):
        """Status 2, one sentence on standard error, nothing on standard output, no window."""
        def refused(sentence):
            return "^fibwright: %s%s$" % (re.escape(sentence), re.escape(TRY))
        seed_range = "--seed takes a whole number from 0 to %d, not " % MAX_SEED
        number_range = "--number takes an excuse's number, a whole number from 1 to 100, not "
        self.rows([
            (["--bogus"], 2, "^$", refused("unknown option '--bogus'")),
            (["-h"], 2, "^$", refused("unknown option '-h'")),
            (["-platform", "offscreen"], 2, "^$", refused("unknown option '-platform'")),
            (["note.txt"], 2, "^$", refused("unexpected argument 'note.txt'")),
            (["--excuse", "--bogus=1"], 2, "^$", refused("unknown option '--bogus'")),
            (["--excuse=yes"], 2, "^$", refused("option '--excuse' takes no value")),
            (["--excuse", "--number"], 2, "^$", refused("option '--number' needs a value: --number=N")),
            (["--excuse", "--number="], 2, "^$", refused("option '--number' has an empty value: --number=N")),
            (["--excuse", "--number=0"], 2, "^$", refused(number_range + "'0'")),
            (["--excuse", "--number=101"], 2, "^$", refused(number_range + "'101'")),
            (["--excuse", "--number=x"], 2, "^$", refused(number_range + "'x'")),
            (["--excuse", "--number=+5"], 2, "^$", refused(number_range + "'+5'")),
            (["--excuse", "--number=5 "], 2, "^$", refused(number_range + "'5 '")),
            (["--excuse", "--seed=-1"], 2, "^$", refused(seed_range + "'-1'")),
            (["--excuse", "--seed=%d" % (MAX_SEED + 1)], 2, "^$", refused(seed_range + "'%d'" % (MAX_SEED + 1))),
            (["--excuse", "--seed=1e3"], 2, "^$", refused(seed_range + "'1e3'")),
            (["--excuse", "--seed=0x10"], 2, "^$", refused(seed_range + "'0x10'")),
            (["--excuse", "--number=1", "--number=2"], 2, "^$", refused("option '--number' is given twice")),
            (["--excuse", "--number=1", "--seed=2"], 2, "^$",
             refused("--number and --seed both choose the excuse: give one of them")),
            (["--excuse", "--today", "--number=3"], 2, "^$",
             refused("--today and --number both choose the excuse: give one of them")),
            (["--number=5"], 2, "^$", refused("--number needs --excuse or --note")),
            (["--list", "--seed=5"], 2, "^$", refused("--seed needs --excuse or --note")),
            (["--excuse", "--list"], 2, "^$", refused("--excuse and --list cannot be used together")),
            (["--note", "--excuse", "--print"], 2, "^$", refused("--note and --excuse cannot be used together")),
            (["--version", "--excuse"], 2, "^$", refused("--version and --excuse cannot be used together")),
            (["--note"], 2, "^$", refused("--note needs --pdf=FILE or --print")),
            (["--list", "--speak"], 2, "^$", refused("--speak goes with the window or --excuse")),
            (["--note", "--print", "--speak"], 2, "^$", refused("--speak goes with the window or --excuse")),
            (["--note", "--for=Bob"], 2, "^$", refused("--note needs --pdf=FILE or --print")),
            (["--note", "--pdf=a.pdf", "--print"], 2, "^$", refused("--pdf and --print cannot be used together")),
            (["--for=Bob"], 2, "^$", refused("--for needs --note")),
            (["--excuse", "--to=Bob"], 2, "^$", refused("--to needs --note")),
            (["--print"], 2, "^$", refused("--print needs --note")),
            (["--pdf=a.pdf"], 2, "^$", refused("--pdf needs --note")),
            (["--note", "--print", "--from="], 2, "^$", refused("option '--from' has an empty value: --from=NAME")),
            (["--note", "--pdf"], 2, "^$", refused("option '--pdf' needs a value: --pdf=FILE")),
        ])

    def test_names_the_dialog_would_not_take(self):
        with tempfile.TemporaryDirectory() as tmp:
            pdf = "--pdf=" + os.path.join(tmp, "n.pdf")

            def refused(sentence):
                return "^fibwright: %s%s$" % (re.escape(sentence), re.escape(TRY))
            control = " holds a line break or another control character; a name is one line"
            self.rows([
                (["--note", pdf, "--for=" + "x" * 21], 2, "^$", refused(
                    "--for takes at most 20 characters, as the dialog's field does; '%s' has 21" % ("x" * 21))),
                (["--note", pdf, "--to=" + "\u00e9" * 21], 2, "^$", refused(
                    "--to takes at most 20 characters, as the dialog's field does; '%s' has 21" % ("\u00e9" * 21))),
                (["--note", pdf, "--to=Mr.\nSmith"], 2, "^$", refused("--to" + control)),
                (["--note", pdf, "--from=a\tb"], 2, "^$", refused("--from" + control)),
                (["--note", pdf, "--from=\x7f"], 2, "^$", refused("--from" + control)),
                ([b"--note", pdf, b"--for=Zo\xeb"], 2, "^$", refused("the name of --for is not valid UTF-8")),
                ([b"--note", pdf, b"--to=\xc0\xaf"], 2, "^$", refused("the name of --to is not valid UTF-8")),
                ([b"--note", pdf, b"--from=\xed\xa0\x80"], 2, "^$", refused("the name of --from is not valid UTF-8")),
            ], env=env(LC_ALL="C.UTF-8"))
            self.assertEqual(os.listdir(tmp), [], "a refused note wrote a file")

    def test_note_to_pdf(self):
        with tempfile.TemporaryDirectory() as tmp:
            for args in [[], ["--for=" + "x" * 20, "--to=\u00e9t\u00e9", "--from=jane doe", "--number=18"],
                         ["--to=   ", "--seed=5"]]:
                with self.subTest(args=args):
                    out = os.path.join(tmp, "note.pdf")
                    r = run(["--note", "--pdf=" + out, *args], text=True)
                    self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
                    with open(out, "rb") as f:
                        self.assertEqual(f.read(5), b"%PDF-")
                    self.assertEqual(os.listdir(tmp), ["note.pdf"], "something else left behind")
                    os.remove(out)
            # A display named, even one asked for: the page is still drawn offscreen, none opened.
            out = os.path.join(tmp, "note.pdf")
            r = run(["--note", "--pdf=" + out],
                    env=env(DISPLAY=":65000", WAYLAND_DISPLAY="nowhere-65000", QT_QPA_PLATFORM="xcb"), text=True)
            self.assertEqual((r.returncode, r.stderr), (0, ""))
            self.assertTrue(os.path.isfile(out))

    def test_note_that_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "no such folder", "n.pdf")
            fifo = os.path.join(tmp, "fifo")
            os.mkfifo(fifo)
            self.rows([
                (["--note", "--pdf=" + missing], 1, "^$",
                 "^fibwright: The note could not be saved as %s: .+\n$" % re.escape(missing)),
                (["--note", "--pdf=" + tmp], 1, "^$",
                 "^fibwright: The note could not be saved as %s: It is a folder\.\n$" % re.escape(tmp)),
                # Not replaced by a file: as root, --pdf=/dev/null would otherwise replace the device.
                (["--note", "--pdf=" + fifo], 1, "^$",
                 "^fibwright: The note could not be saved as %s: It is not a regular file\.\n$" % re.escape(fifo)),
            ])
            self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
            self.assertEqual(sorted(os.listdir(tmp)), ["fifo"], "something left behind")
            # A scale the window would refuse, the note refuses too.
            self.rows([
                (["--note", "--pdf=" + os.path.join(tmp, "n.pdf")], 1, "^$",
                 "^fibwright: QT_SCALE_FACTOR=100 is no size a screen can have; .*\n$"),
            ], env=env(QT_SCALE_FACTOR="100"))
            # A print server that is not there: the message box's sentences, on one line.
            self.rows([
                (["--note", "--print"], 1, "^$",
                 r"^fibwright: The note was not printed\. The print server \(.*\) could not be reached\.\n$"),
            ], env=env(CUPS_SERVER=os.path.join(tmp, "no-cupsd.sock")))


class OutputTest(unittest.TestCase):
    def test_pipes(self):
        r = subprocess.run("'%s' --excuse --number=7 | cat" % PROGRAM, shell=True, env=env(),
                           capture_output=True, text=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, EXCUSES[6] + "\n", ""))
        # The reader stops after one line: the program ends quietly, whatever is left unwritten.
        r = subprocess.run("set -o pipefail; '%s' --list | head -1" % PROGRAM, shell=True,
                           executable="/bin/bash", env=env(), capture_output=True, text=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "  1. " + EXCUSES[0] + "\n", ""))

    def test_reader_gone_before_the_first_byte(self):
        read, write = os.pipe()
        os.close(read)
        r = run(["--list"], stdout=write)
        os.close(write)
        self.assertEqual((r.returncode, r.stderr), (0, b""))

    def test_write_errors(self):
        for args in [["--excuse"], ["--list"], ["--help"], ["--version"]]:
            with self.subTest(args=args, to="/dev/full"):
                with open("/dev/full", "w") as full:
                    r = run(args, stdout=full, text=True)
                self.assertEqual(r.returncode, 1)
                self.assertEqual(r.stderr, "fibwright: cannot write to standard output: No space left on device\n")
        with self.subTest(to="closed"):
            r = subprocess.run("exec '%s' --excuse >&-" % PROGRAM, shell=True, env=env(),
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stderr, "fibwright: cannot write to standard output: Bad file descriptor\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
