#!/usr/bin/python3
"""The Debian package: packed by CPack from a built tree (or given as FIB_DEB), unpacked with
`dpkg -x` into a throwaway root, and checked there: its name and control fields, exactly which
files it installs with which modes, that its Depends are exactly the packages of what the program
loads (the libraries it links, Qt's X11 platform plugin, libcups which it opens on the first
print, the fonts its layouts are measured with) and nothing more, that lintian finds no error
and no warning, and that the unpacked program, started as its menu entry says, shows Main on a
private X server.

Usage: test_package.py CPACK BUILD_DIR VERSION"""
import configparser
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xsession import XSession  # noqa: E402

CPACK, BUILD_DIR, VERSION = sys.argv[1:4]
DEB_VERSION = VERSION + "-1"
ICONS = ["usr/share/icons/hicolor/%dx%d/apps/fibwright.png" % (s, s) for s in (32, 64, 128, 256)]
PROGRAM = "usr/games/fibwright"
DESKTOP = "usr/share/applications/fibwright.desktop"
# Every file of the package and its mode; directories are all 0755. Debian keeps a game's program
# in /usr/games, its documentation in /usr/share/doc/PACKAGE.
FILES = dict([(PROGRAM, 0o755)] + [(f, 0o644) for f in [
    DESKTOP,
    "usr/share/metainfo/org.fibwright.fibwright.metainfo.xml",
    "usr/share/man/man6/fibwright.6.gz",
    "usr/share/doc/fibwright/copyright",
    "usr/share/doc/fibwright/changelog.Debian.gz",
    "usr/share/lintian/overrides/fibwright",
] + ICONS])
# The fonts the layouts are measured with, as fontconfig must find them.
FONTS = ["Liberation Sans:bold", "Dancing Script:bold"]
# The PATH of a Debian user's session (/etc/profile), for the menu entry's Exec.
USER_PATH = ["usr/local/bin", "usr/bin", "bin", "usr/local/games", "usr/games"]
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                           check=True).stdout.strip()
XCB_PLUGIN = "/usr/lib/%s/qt6/plugins/platforms/libqxcb.so" % MULTIARCH


def run(*cmd, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=60, **kw)
    if r.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r.stdout


def owner(path):
    """The installed Debian package that holds path (on a merged /usr, under either name)."""
    candidates = [path]
    if path.startswith("/usr/lib/"):
        candidates.append(path[len("/usr"):])
    elif path.startswith("/lib/"):
        candidates.append("/usr" + path)
    for p in candidates:
        r = subprocess.run(["dpkg-query", "-S", p], capture_output=True, text=True)
        if r.returncode == 0:
            return r.stdout.split(":")[0]
    raise AssertionError("no installed package holds %s" % path)


def library_path(soname):
    """Where the dynamic linker finds soname for this machine (as dlopen would), from its cache."""
    for line in run("/sbin/ldconfig", "-p").splitlines():
        m = re.match(r"\s*(\S+) \(.*\) => (\S+)$", line)
        if m and m.group(1) == soname and "/%s/" % MULTIARCH in m.group(2):
            return m.group(2)
    raise AssertionError("the dynamic linker does not find %s" % soname)


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="fibwright-package-")
        try:
            cls.deb = os.environ.get("FIB_DEB") or cls.pack()
            cls.root = os.path.join(cls.tmp, "root")
            run("dpkg-deb", "-x", cls.deb, cls.root)
        except BaseException:
            shutil.rmtree(cls.tmp, ignore_errors=True)
            raise

    @classmethod
    def pack(cls):
        out = os.path.join(cls.tmp, "cpack")
        run(CPACK, "-G", "DEB", "-B", out, cwd=BUILD_DIR)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise AssertionError("cpack made %s" % debs)
        return debs[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).strip()

    def test_name_and_control(self):
        arch = run("dpkg", "--print-architecture").strip()
        self.assertEqual(os.path.basename(self.deb), "fibwright_%s_%s.deb" % (DEB_VERSION, arch))
        self.assertEqual([self.field(f) for f in ("Package", "Version", "Architecture", "Section")],
                         ["fibwright", DEB_VERSION, arch, "games"])
        self.assertTrue(self.field("Maintainer"))

    def test_files(self):
        files, dirs, other = {}, {}, []
        for line in run("dpkg-deb", "--contents", self.deb).splitlines():
            perms, owners, _size, _date, _time, path = line.split(None, 5)
            path = path.removeprefix("./").rstrip("/")
            self.assertEqual(owners, "root/root", path)
            mode = sum(0o400 >> i for i, c in enumerate(perms[1:]) if c != "-")
            if perms[0] == "-":
                files[path] = mode
            elif perms[0] == "d":
                dirs[path] = mode
            else:
                other.append(line)
        self.assertEqual(other, [])
        self.assertEqual({f: oct(m) for f, m in files.items()}, {f: oct(m) for f, m in FILES.items()})
        self.assertEqual({d: m for d, m in dirs.items() if m != 0o755}, {}, "directories not 0755")

    def test_depends(self):
        """Exactly the packages of what the program loads: no -dev package, no test tool."""
        depends = {re.sub(r"\s*\(.*\)", "", d).strip() for d in self.field("Depends").split(",")}
        program = os.path.join(self.root, PROGRAM)
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-d", program))
        self.assertIn("libQt6Widgets.so.6", needed)
        linked = {owner(library_path(n)) for n in needed}
        loaded = {
            "the X11 platform plugin": owner(XCB_PLUGIN),
            "libcups, opened on the first print": owner(library_path("libcups.so.2")),
        }
        for font in FONTS:
            family, path = run("fc-match", "-f", "%{family[0]}\n%{file}", font).split("\n")
            self.assertEqual(family, font.split(":")[0], "fontconfig has no %s" % font)
            loaded[font] = owner(path)
        self.assertEqual(sorted(depends), sorted(linked | set(loaded.values())), loaded)

    def test_lintian(self):
        r = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                           capture_output=True, text=True, timeout=120)
        self.assertEqual((r.returncode, [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]),
                         (0, []), r.stdout)

    def test_menu_entry_starts_main(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(self.root, DESKTOP), encoding="utf-8")
        command = entry["Desktop Entry"]["Exec"].split()[0]
        binary = shutil.which(command, path=os.pathsep.join(os.path.join(self.root, d) for d in USER_PATH))
        self.assertEqual(binary, os.path.join(self.root, PROGRAM), "Exec=%s on a user's PATH" % command)
        with XSession(os.path.join(self.tmp, "shots"), "package") as x:
            app = x.launch(binary)
            app.wait_first_frame("Main", 0)
            x.wait_window("Fibwright 1.23", app.pid)
            with open("/proc/%d/maps" % app.pid) as f:
                mapped = {line.split()[-1] for line in f if "/" in line}
            self.assertEqual([p for p in mapped if "/platforms/" in p],
                             [XCB_PLUGIN], "the platform plugin")
            self.assertEqual([p for p in mapped if p.startswith(self.root) or p.startswith(BUILD_DIR)],
                             [os.path.join(self.root, PROGRAM)], "nothing but the program from the package")
            app.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
