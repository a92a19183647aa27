#!/usr/bin/python3
"""`cmake --install` of a built tree into a private prefix: what lands where, whether the
desktop's own validators accept the entry and the metainfo, whether the theme icons are the
program's icon enlarged block by block, and whether the installed program is a working binary.

Usage: test_install.py CMAKE BUILD_DIR ICON_ICO VERSION"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

from PIL import Image

CMAKE, BUILD_DIR, ICON_ICO, VERSION = sys.argv[1:5]
ICON_SIZES = (32, 64, 128, 256)
DESKTOP = "share/applications/fibwright.desktop"
METAINFO = "share/metainfo/org.fibwright.fibwright.metainfo.xml"
MANPAGE = "share/man/man6/fibwright.6.gz"


def icon_path(size):
    return "share/icons/hicolor/%dx%d/apps/fibwright.png" % (size, size)


def rgba(img):
    """Pixels as RGBA with every fully transparent pixel alike, whatever colour it hides."""
    return [p if p[3] else (0, 0, 0, 0) for p in img.convert("RGBA").getdata()]


class InstallTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="fibwright-install-")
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
        for rel in ["bin/fibwright", DESKTOP, METAINFO, MANPAGE] + [icon_path(s) for s in ICON_SIZES]:
            with self.subTest(rel):
                self.assertTrue(os.path.isfile(self.path(rel)), rel + " is not installed")
        self.assertTrue(os.access(self.path("bin/fibwright"), os.X_OK), "bin/fibwright is not executable")
        self.assertEqual(os.listdir(self.path("bin")), ["fibwright"], "only the program goes into bin/")

    def test_desktop_entry(self):
        r = subprocess.run(["desktop-file-validate", self.path(DESKTOP)], capture_output=True, text=True)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.path(DESKTOP), encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Name"], "Fibwright")
        # The launcher must start the installed program and show the installed icon.
        self.assertTrue(os.path.isfile(self.path("bin/" + group["Exec"].split()[0])), group["Exec"])
        self.assertEqual(group["Icon"] + ".png", os.path.basename(icon_path(32)))

    def test_metainfo(self):
        r = subprocess.run(["appstreamcli", "validate", "--no-net", self.path(METAINFO)],
                           capture_output=True, text=True)
        # Errors and warnings only: an info or a pedantic note is advice, and newer validators
        # add advice of their own.
        issues = [line for line in r.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual((r.returncode, issues), (0, []), r.stdout + r.stderr)
        root = ET.parse(self.path(METAINFO)).getroot()
        self.assertEqual(os.path.basename(METAINFO), root.findtext("id") + ".metainfo.xml")
        self.assertEqual(root.findtext("launchable[@type='desktop-id']"), os.path.basename(DESKTOP))
        self.assertEqual(root.findtext("provides/binary"), "fibwright")
        self.assertEqual([rel.get("version") for rel in root.iter("release")], [VERSION])

    def test_manual_page(self):
        # Found by name under the prefix's man folder, as `man fibwright` finds it once installed,
        # and formatted without a single complaint from groff.
        r = subprocess.run(["man", "--warnings", "-M", self.path("share/man"), "fibwright"],
                           env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"),
                           capture_output=True, text=True, timeout=30)
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertRegex(r.stdout.splitlines()[0], r"^FIBWRIGHT\(6\) ")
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
        source = Image.open(ICON_ICO)
        small = rgba(source)
        for size in ICON_SIZES:
            with self.subTest(size=size):
                img = Image.open(self.path(icon_path(size)))
                self.assertEqual((img.format, img.size), ("PNG", (size, size)))
                k = size // source.width
                self.assert_pixels(img, lambda x, y: small[(y // k) * source.width + x // k],
                                   "%d px icon against the icon enlarged %dx" % (size, k))

    def test_program_needs_a_display(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        r = subprocess.run([self.path("bin/fibwright")], env=env, cwd=self.prefix,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertTrue(r.stderr.startswith("Fibwright needs a graphical desktop, "), r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
