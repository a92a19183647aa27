#!/usr/bin/python3
"""`cmake --install` of a built tree into a private prefix (whose path has a space in it, as a
home folder's may): what lands where, whether the desktop's own validators accept the entry and
the metainfo, whether the menu entry starts the installed program whatever the PATH, whether the
theme icons are the program's icons (drawn for their size, or the 32 px icon enlarged block by
block), whether the manual page tells what a user can do, and how the installed program answers
its command line.

Usage: test_install.py CMAKE BUILD_DIR SOURCE_DIR VERSION"""
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

from metainfo import validation_problems

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import testrange  # noqa: E402

CMAKE, BUILD_DIR, SOURCE_DIR, VERSION = sys.argv[1:5]
ASSETS = os.path.join(SOURCE_DIR, "assets")
# The sizes the head is drawn for, each in an icon of its own; the theme's larger sizes are the
# 32 px icon enlarged.
DRAWN_SIZES = (16, 22, 24, 48)
ENLARGED_SIZES = (32, 64, 128, 256)
ICON_SIZES = DRAWN_SIZES + ENLARGED_SIZES
DESKTOP = "share/applications/fibwright.desktop"
METAINFO = "share/metainfo/org.fibwright.fibwright.metainfo.xml"
MANPAGE = "share/man/man6/fibwright.6.gz"
SPEECH_MODULE = "lib/games/fibwright/fibwright-speech.so"
WINDOW_MODULE = "lib/games/fibwright/fibwright-window.so"
FORTUNES = "share/games/fortunes/fibwright"
COMPLETION = "share/bash-completion/completions/fibwright"
# The print helper, found by the program at this path from its own folder.
HELPER = "libexec/fibwright/fibwright-print"


def icon_path(size):
    return "share/icons/hicolor/%dx%d/apps/fibwright.png" % (size, size)


def rgba(img):
    """Pixels as RGBA with every fully transparent pixel alike, whatever colour it hides."""
    return [p if p[3] else (0, 0, 0, 0) for p in img.convert("RGBA").getdata()]


class InstallTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="fibwright install ")
        r = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.prefix],
                           capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            shutil.rmtree(cls.prefix, ignore_errors=True)
            raise AssertionError("cmake --install failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.prefix, rel)

    def test_layout(self):
        for rel in ["bin/fibwright", WINDOW_MODULE, SPEECH_MODULE, FORTUNES, FORTUNES + ".dat", COMPLETION, DESKTOP,
                    METAINFO, MANPAGE] + [icon_path(s) for s in ICON_SIZES]:
            with self.subTest(rel):
                self.assertTrue(os.path.isfile(self.path(rel)), rel + " is not installed")
        self.assertTrue(os.access(self.path("bin/fibwright"), os.X_OK), "bin/fibwright is not executable")
        self.assertEqual(os.listdir(self.path("bin")), ["fibwright"], "only the program goes into bin/")
        self.assertTrue(os.access(self.path(HELPER), os.X_OK), HELPER + " is not installed as a program")
        self.assertEqual(os.listdir(self.path("lib")), ["games"], "only the window program goes into lib/")

    def test_terminal_program_loads_no_qt(self):
        """The program that answers on the terminal links no Qt; the window program it loads does."""
        linked = subprocess.run(["ldd", self.path("bin/fibwright")], capture_output=True, text=True).stdout
        self.assertNotIn("libQt6", linked)
        linked = subprocess.run(["ldd", self.path(WINDOW_MODULE)], capture_output=True, text=True).stdout
        self.assertIn("libQt6Widgets", linked)

    def test_fortune_database(self):
        """The excuses as fortune's database, each text of the table once, and fortune reads it."""
        with open(os.path.join(SOURCE_DIR, "tests", "data", "excuses.txt"), encoding="ascii") as f:
            excuses = f.read().splitlines()
        with open(self.path(FORTUNES), encoding="ascii") as f:
            self.assertEqual(f.read(), "".join(e + "\n%\n" for e in excuses))
        with open(self.path(FORTUNES + ".dat"), "rb") as f:
            header = f.read(24)
        self.assertEqual(int.from_bytes(header[4:8], "big"), 100, "the index does not count 100 texts")
        r = subprocess.run(["/usr/games/fortune", self.path(FORTUNES)], capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(r.stdout.rstrip("\n"), excuses)

    def test_completion(self):
        """bash completes every option from the installed file, and a file after --pdf=."""
        script = ('source "$1"; COMP_WORDS=(fibwright "$2"); COMP_CWORD=1; _fibwright; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        r = subprocess.run(["bash", "-c", script, "bash", self.path(COMPLETION), "--"],
                           capture_output=True, text=True, timeout=30)
        self.assertEqual(r.stderr, "")
        self.assertEqual(sorted(r.stdout.split()), sorted(
            ["--help", "--version", "--excuse", "--list", "--note", "--number=", "--seed=", "--today",
             "--for=", "--to=", "--from=", "--pdf=", "--print", "--speak"]))
        r = subprocess.run(["bash", "-c", 'source "$1"; COMP_WORDS=(fibwright --pdf = "$2"); COMP_CWORD=3; '
                            '_fibwright; printf "%s\\n" "${COMPREPLY[@]}"', "bash", self.path(COMPLETION),
                            os.path.join(self.prefix, "bin", "fibw")], capture_output=True, text=True, timeout=30)
        self.assertEqual(r.stdout, os.path.join(self.prefix, "bin", "fibwright") + "\n", r.stderr)

    def test_print_helper_runs_where_installed(self):
        """The installed helper starts with the libraries it links and says how a print went, in
        its report: here, a print server that is not there."""
        server = os.path.join(self.prefix, "no-cups.sock")
        env = dict(os.environ, CUPS_SERVER=server, HOME=self.prefix, CUPS_SERVERROOT=self.prefix)
        for name in ("LPDEST", "PRINTER"):
            env.pop(name, None)
        r = subprocess.run([self.path(HELPER), "--protocol", "1", "--deadline-ms", "3000", "--title", "t"],
                           env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        self.assertEqual((r.returncode, r.stdout),
                         (0, "fibwright-print 1\nserver %s\nstage connecting\n"
                             "failed The print server (%s) could not be reached.\n" % (server, server)), r.stderr)

    def test_desktop_entry(self):
        r = subprocess.run(["desktop-file-validate", self.path(DESKTOP)], capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.path(DESKTOP), encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Name"], "Fibwright")
        self.assertEqual(group["Icon"] + ".png", os.path.basename(icon_path(32)))
        # The second way in from the menu: the same program, speaking.
        self.assertEqual(group["Actions"], "speaking;")
        speaking = entry["Desktop Action speaking"]
        self.assertEqual(speaking["Name"], "Fibwright (speaking)")
        self.assertEqual(speaking["Exec"], group["Exec"] + " --speak")

    def test_menu_entry_starts_the_program(self):
        """The desktop's own launcher, with root's PATH (no games or prefix folder on it) and no
        display: the installed program runs, and says it needs a graphical desktop."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["PATH"] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
        r = subprocess.run(["gio", "launch", self.path(DESKTOP)], env=env, cwd="/",
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("Fibwright needs a graphical desktop, ", r.stderr)

    def test_metainfo(self):
        issues, output = validation_problems(self.path(METAINFO))
        self.assertEqual(issues, [], output)
        root = ET.parse(self.path(METAINFO)).getroot()
        self.assertEqual(os.path.basename(METAINFO), root.findtext("id") + ".metainfo.xml")
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"), os.path.basename(DESKTOP))
        self.assertEqual(root.findtext("provides/binary"), "fibwright")
        # What a software centre shows beside the description; no address, while the project has
        # no home page of its own to point at.
        self.assertTrue(root.findtext("developer/name"))
        self.assertEqual([u.text for u in root.iter("url")] + [i.text for i in root.iter("image")], [])
        # The release is the project's version, on the date its entry in CHANGES gives.
        with open(os.path.join(SOURCE_DIR, "CHANGES"), encoding="utf-8") as f:
            newest = re.search(r"^(\S+) \((\d{4}-\d\d-\d\d)\)$", f.read(), re.M).groups()
        self.assertEqual([(rel.get("version"), rel.get("date")) for rel in root.iter("release")],
                         [newest])
        self.assertEqual(newest[0], VERSION)

    def test_manual_page(self):
        # Found by name under the prefix's man folder, as `man fibwright` finds it once installed,
        # and formatted without a single complaint from groff.
        r = subprocess.run(["man", "--warnings", "--nh", "--nj", "-M", self.path("share/man"), "fibwright"],
                           env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"),
                           capture_output=True, text=True, timeout=30)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertRegex(r.stdout.splitlines()[0], r"^FIBWRIGHT\(6\) ")
        self.assertIn("Fibwright " + VERSION, r.stdout.splitlines()[-1])
        # What the user can do beyond the buttons, and how the scale is chosen, looked for in the
        # page's text run together (it is formatted without hyphenation).
        text = re.sub(r"\s+", " ", r.stdout)
        for words in ["--speak", "the reader says each excuse and the program only moves the face",
                      "--help", "--version", "--excuse", "--note", "--seed=S", "18446744073709551615",
                      "fortune fibwright", 'notify-send "$(fibwright --excuse)"', "--pdf=note.pdf",
                      "Save as PDF\u2026", "Ctrl+S", "Ctrl+C",
                      "120 DPI stays at 1x", "144 and 192 DPI give 2x", "QT_SCALE_FACTOR_ROUNDING_POLICY"]:
            self.assertIn(words, text)
        r = subprocess.run(["lexgrog", self.path(MANPAGE)], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, "no whatis entry: " + r.stdout + r.stderr)

    def assert_pixels(self, img, expected, what):
        """Compares the picture with expected(x, y) pixel by pixel; reports where, not a diff of
        thousands of pixels."""
        got = rgba(img)
        w, h = img.size
        wrong = [(x, y) for y in range(h) for x in range(w) if got[y * w + x] != expected(x, y)]
        if wrong:
            self.fail("%s: %d pixels differ, first at %s" % (what, len(wrong), wrong[:5]))

    def test_icons(self):
        installed = sorted(int(d.split("x")[0]) for d in os.listdir(self.path("share/icons/hicolor")))
        self.assertEqual(installed, sorted(ICON_SIZES))
        for size in ICON_SIZES:
            with self.subTest(size=size):
                name = "fibwright-%d.ico" % size if size in DRAWN_SIZES else "fibwright.ico"
                with Image.open(os.path.join(ASSETS, name)) as source, \
                        Image.open(self.path(icon_path(size))) as img:
                    self.assertEqual((img.format, img.size), ("PNG", (size, size)))
                    pixels, width = rgba(source), source.width
                    k = size // width
                    self.assert_pixels(img, lambda x, y: pixels[(y // k) * width + x // k],
                                       "%d px icon against %s enlarged %dx" % (size, name, k))

    def run_program(self, *args, **kw):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        return subprocess.run([self.path("bin/fibwright"), *args], env=env, cwd=self.prefix,
                              stdin=subprocess.DEVNULL, text=True, timeout=30, **kw)

    def test_program_needs_a_display(self):
        r = self.run_program(capture_output=True)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertTrue(r.stderr.startswith("Fibwright needs a graphical desktop, "), r.stderr)

    def test_wayland_desktop_without_its_plugin(self):
        """On a desktop with WAYLAND_DISPLAY set and no X display, where Qt has no Wayland platform
        plugin, the program says the plugin is missing rather than that no display is set. A copy
        of the program has a qt.conf beside it that points Qt at a plugin folder with nothing in it."""
        no_display = "Fibwright needs a graphical desktop, and no display could be opened"
        no_plugin = ("Fibwright needs a graphical desktop: WAYLAND_DISPLAY is set, but Qt's Wayland platform "
                     "plugin is not installed (Debian package qt6-wayland)")
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(self.path("bin/fibwright"), d)
            shutil.copy(self.path(WINDOW_MODULE), d)  # the window program, found beside the copy
            os.mkdir(os.path.join(d, "plugins"))
            with open(os.path.join(d, "qt.conf"), "w") as f:
                f.write("[Paths]\nPlugins=%s\n" % os.path.join(d, "plugins"))
            cases = [("without plugins, WAYLAND_DISPLAY set", os.path.join(d, "fibwright"), "fib-none", no_plugin),
                     ("without plugins, no WAYLAND_DISPLAY", os.path.join(d, "fibwright"), None, no_display),
                     ("with Qt's plugins, WAYLAND_DISPLAY set", self.path("bin/fibwright"), "fib-none", no_display)]
            for what, program, wayland, says in cases:
                with self.subTest(what):
                    env = {k: v for k, v in os.environ.items()
                           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_PLUGIN_PATH",
                                        "QT_QPA_PLATFORM_PLUGIN_PATH")}
                    env["XDG_RUNTIME_DIR"] = d
                    if wayland:
                        env["WAYLAND_DISPLAY"] = wayland
                    r = subprocess.run([program], env=env, cwd=d, stdin=subprocess.DEVNULL, capture_output=True,
                                       text=True, timeout=30)
                    self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                    self.assertIn(says, r.stderr)
                    self.assertNotIn(no_plugin if says == no_display else no_display, r.stderr)

    def test_command_line(self):
        """The installed program answers without a display: --help, --version and an excuse on
        standard output with status 0; a wrong command line, Qt's own options too, refused on
        standard error with status 2, and nothing on standard output. (tests/cli has the whole
        table.)"""
        usage = r"^Usage: fibwright \[--speak\]\n(.*\n)*  --speak .*\n(.*\n)*.*screen reader.*\n(.*\n)*  --version .*\n"
        refused = r"^fibwright: %s '%s'\nTry 'fibwright --help' for more information\.\n$"
        cases = [
            (["--version"], 0, "^fibwright %s\n$" % re.escape(VERSION), "^$"),
            (["--help"], 0, usage, "^$"),
            (["--version", "--help"], 0, usage, "^$"),
            (["--excuse", "--number=51"], 0, "^Okay\\? Okay!\n$", "^$"),
            (["--speak", "--version"], 0, "^fibwright %s\n$" % re.escape(VERSION), "^$"),
            (["--speak", "--list"], 2, "^$", r"^fibwright: --speak goes with the window or --excuse\n"),
            (["--bogus"], 2, "^$", refused % ("unknown option", "--bogus")),
            (["-h"], 2, "^$", refused % ("unknown option", "-h")),
            (["--version", "--bogus"], 2, "^$", refused % ("unknown option", "--bogus")),
            (["-platform", "offscreen"], 2, "^$", refused % ("unknown option", "-platform")),
            (["note.txt"], 2, "^$", refused % ("unexpected argument", "note\\.txt")),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                r = self.run_program(*args, capture_output=True)
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                self.assertRegex(r.stdout, out)
                self.assertRegex(r.stderr, err)

    def test_answer_that_cannot_be_written(self):
        with open("/dev/full", "w") as full:
            r = self.run_program("--version", stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr, "^fibwright: cannot write to standard output: No space left on device\n$")

    def test_display_that_never_answers(self):
        # A display that takes the connection and never says a word: the start gives up.
        with testrange.SilentListener() as display:
            env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env["DISPLAY"] = "127.0.0.1:%d" % display.display
            start = time.monotonic()
            r = subprocess.run([self.path("bin/fibwright")], env=env, cwd=self.prefix,
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
            took = time.monotonic() - start
            connected = bool(display.held)
        print("a display that never answers: the program ended after %.1f s" % took, file=sys.stderr)
        self.assertTrue(connected, "the program never connected")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertTrue(r.stderr.startswith("Fibwright needs a graphical desktop, "), r.stderr)
        self.assertLess(took, 20)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
