#!/usr/bin/python3
"""The Debian package: packed by CPack from a built tree (or given as FIB_DEB), unpacked with
`dpkg -x` into a throwaway root, and checked there: its name and control fields, exactly which
files it installs with which modes, that its Depends are exactly the packages of what the program
loads (the libraries it and its print helper link, Qt's X11 platform plugin, the fonts its layouts
are measured with) and nothing more, that lintian finds no error
and no warning, that the unpacked program, started as its menu entry says, shows Main on a
private X server, and that it is reproducible: every file dated by the Debian change log, no
build folder named in the program, and a second build of the same sources, copied to another
folder, configured alike, built later and under another umask, packs into the same bytes.

Usage: test_package.py CPACK BUILD_DIR SOURCE_DIR VERSION"""
import configparser
import filecmp
import glob
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xsession import XSession  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install"))
from metainfo import validation_problems  # noqa: E402

CPACK, BUILD_DIR, SOURCE_DIR, VERSION = sys.argv[1:5]
DEB_VERSION = VERSION + "-1"
CHANGELOG = os.path.join(SOURCE_DIR, "desktop", "deb", "changelog")
ICONS = ["usr/share/icons/hicolor/%dx%d/apps/fibwright.png" % (s, s)
         for s in (16, 22, 24, 32, 48, 64, 128, 256)]
PROGRAM = "usr/games/fibwright"
# What only --speak loads, beside /usr/games as the program looks for it.
SPEECH_MODULE = "usr/lib/games/fibwright/fibwright-speech.so"
# The window program, which the program loads for the window and the note.
WINDOW_MODULE = "usr/lib/games/fibwright/fibwright-window.so"
# The print helper, where Debian keeps the programs a package starts for itself.
HELPER = "usr/libexec/fibwright/fibwright-print"
FORTUNES = "usr/share/games/fortunes/fibwright"
DESKTOP = "usr/share/applications/fibwright.desktop"
METAINFO = "usr/share/metainfo/org.fibwright.fibwright.metainfo.xml"
# Every file of the package and its mode; directories are all 0755. Debian keeps a game's program
# in /usr/games, its documentation in /usr/share/doc/PACKAGE, fortune's databases in
# /usr/share/games/fortunes.
FILES = dict([(PROGRAM, 0o755), (HELPER, 0o755)] + [(f, 0o644) for f in [
    WINDOW_MODULE,
    FORTUNES,
    FORTUNES + ".dat",
    "usr/share/bash-completion/completions/fibwright",
    DESKTOP,
    SPEECH_MODULE,
    METAINFO,
    "usr/share/man/man6/fibwright.6.gz",
    "usr/share/doc/fibwright/copyright",
    "usr/share/doc/fibwright/changelog.gz",
    "usr/share/doc/fibwright/changelog.Debian.gz",
    "usr/share/doc/fibwright/main-window.png",
    "usr/share/lintian/overrides/fibwright",
] + ICONS])
# The fonts the layouts are measured with, as fontconfig must find them.
FONTS = ["Liberation Sans:bold", "Dancing Script:bold"]
MULTIARCH = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                           check=True).stdout.strip()
XCB_PLUGIN = "/usr/lib/%s/qt6/plugins/platforms/libqxcb.so" % MULTIARCH
WAYLAND_PLUGIN = "/usr/lib/%s/qt6/plugins/platforms/libqwayland-generic.so" % MULTIARCH


def run(*cmd, timeout=60, **kw):
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)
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
        pack(BUILD_DIR, out)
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
        self.assertEqual(run("dpkg-parsechangelog", "-l", CHANGELOG, "-SVersion").strip(), DEB_VERSION)
        self.assertTrue(self.field("Maintainer"))
        # No home page yet: none named, rather than a placeholder that does not exist.
        self.assertEqual(self.field("Homepage"), "")
        # Nothing in it says X11 alone: it also runs natively on a Wayland desktop.
        self.assertNotRegex(self.field("Description"), r"for X11\b(?! and Wayland)")

    def test_recommends(self):
        """Qt's Wayland platform plugin, which a desktop without an X server needs, named as this
        release names the package that holds it."""
        self.assertEqual(self.field("Recommends"), owner(WAYLAND_PLUGIN))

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
        """Exactly the packages of what the program loads: no -dev package, no test tool. The
        program itself links no Qt; the window program does."""
        depends = {re.sub(r"\s*\(.*\)", "", d).strip() for d in self.field("Depends").split(",")}
        def needed(binary):
            return re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]",
                              run("readelf", "-d", os.path.join(self.root, binary)))
        self.assertEqual([n for n in needed(PROGRAM) if "Qt" in n], [])
        self.assertIn("libQt6Widgets.so.6", needed(WINDOW_MODULE))
        # The program never loads libcups: only the helper links it.
        for binary in (PROGRAM, WINDOW_MODULE):
            self.assertNotIn("libcups.so.2", needed(binary))
        self.assertIn("libcups.so.2", needed(HELPER))
        # The speech module's libraries: the speech engine (with its voices), the sound server's
        # client and D-Bus.
        self.assertIn("libespeak-ng.so.1", needed(SPEECH_MODULE))
        linked = {owner(library_path(n))
                  for n in needed(PROGRAM) + needed(WINDOW_MODULE) + needed(HELPER) + needed(SPEECH_MODULE)}
        loaded = {"the X11 platform plugin": owner(XCB_PLUGIN)}
        for font in FONTS:
            family, path = run("fc-match", "-f", "%{family[0]}\n%{file}", font).split("\n")
            self.assertEqual(family, font.split(":")[0], "fontconfig has no %s" % font)
            loaded[font] = owner(path)
        self.assertEqual(sorted(depends), sorted(linked | set(loaded.values())), loaded)

    def test_fortune(self):
        """fortune reads the database: what it says is one of the table's texts, and the index
        holds all 100 (fortune -f counts them). The package suggests fortune-mod."""
        with open(os.path.join(SOURCE_DIR, "tests", "data", "excuses.txt"), encoding="ascii") as f:
            excuses = f.read().splitlines()
        database = os.path.join(self.root, FORTUNES)
        said = {run("/usr/games/fortune", database).rstrip("\n") for _ in range(5)}
        self.assertEqual(said - set(excuses), set())
        r = subprocess.run(["/usr/games/fortune", "-f", database], capture_output=True, text=True, timeout=30)
        self.assertRegex(r.stdout + r.stderr, r"^100\.00% " + re.escape(database) + r"\n$")
        with open(database + ".dat", "rb") as f:
            self.assertEqual(int.from_bytes(f.read(8)[4:], "big"), 100)
        with open(database, encoding="ascii") as f:
            self.assertEqual(f.read().split("\n%\n"), excuses + [""])
        self.assertEqual(self.field("Suggests"), "fortune-mod")

    def test_command_line(self):
        """The unpacked program answers from its own folder, and finds its window program."""
        plain = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        r = subprocess.run([os.path.join(self.root, PROGRAM), "--excuse", "--number=18"], env=plain,
                           capture_output=True, text=True, timeout=30)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "As, Uh...........Ooops!\n", ""))
        with tempfile.TemporaryDirectory() as tmp:
            pdf = os.path.join(tmp, "note.pdf")
            r = subprocess.run([os.path.join(self.root, PROGRAM), "--note", "--pdf=" + pdf], env=plain,
                               capture_output=True, text=True, timeout=60)
            self.assertEqual((r.returncode, r.stderr), (0, ""))
            self.assertEqual(run("pdfinfo", pdf).count("Pages:           1"), 1)

    def test_lintian(self):
        r = subprocess.run(["lintian", "--fail-on", "none", self.deb], capture_output=True, text=True, timeout=120)
        found = [l for l in r.stdout.splitlines() if l[:2] in ("E:", "W:")]
        # Lintian's AppStream check is the validator's, which warns of the missing homepage on
        # AppStream 1.0: it counts only where the validator finds more than that.
        issues, output = validation_problems(os.path.join(self.root, METAINFO))
        if not issues:
            found = [l for l in found if "appstream-metadata-validation-failed" not in l]
        self.assertEqual((r.returncode, found), (0, []), r.stdout + output)

    def test_menu_entry_starts_main(self):
        # By its full path: /usr/games is not on every session's PATH (root's, for one).
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(self.root, DESKTOP), encoding="utf-8")
        self.assertEqual(entry["Desktop Entry"]["Exec"], "/" + PROGRAM)
        binary = os.path.join(self.root, PROGRAM)
        with XSession(os.path.join(self.tmp, "shots"), "package") as x:
            app = x.launch(binary)
            app.wait_first_frame("Main", 0)
            x.wait_window("Fibwright 1.23", app.pid)
            with open("/proc/%d/maps" % app.pid) as f:
                mapped = {line.split()[-1] for line in f if "/" in line}
            self.assertEqual([p for p in mapped if "/platforms/" in p],
                             [XCB_PLUGIN], "the platform plugin")
            self.assertEqual(sorted(p for p in mapped if p.startswith(self.root) or p.startswith(BUILD_DIR)),
                             sorted(os.path.join(self.root, rel) for rel in (PROGRAM, WINDOW_MODULE)),
                             "nothing but the program and its window program from the package")
            app.stop()

    def test_dated_by_the_changelog(self):
        """Every file, folder and archive member carries the time of the newest change log entry."""
        epoch = int(run("dpkg-parsechangelog", "-l", CHANGELOG, "-STimestamp"))
        when = time.strftime("%Y-%m-%d %H:%M", time.gmtime(epoch))
        utc = dict(os.environ, TZ="UTC")
        members = [" ".join(line.split()[3:5])
                   for line in run("dpkg-deb", "--contents", self.deb, env=utc).splitlines()]
        self.assertEqual(set(members), {when})
        for member in run("ar", "tv", self.deb, env=utc).splitlines():
            self.assertIn(time.strftime("%b %e %H:%M %Y", time.gmtime(epoch)), member)
        for gz in glob.glob(os.path.join(self.root, "usr/share/**/*.gz"), recursive=True):
            with open(gz, "rb") as f:
                self.assertEqual(f.read(8)[4:], b"\0\0\0\0", "%s has a time in its header" % gz)

    def test_no_build_folder_in_the_program(self):
        for binary in (PROGRAM, WINDOW_MODULE, HELPER, SPEECH_MODULE):
            with open(os.path.join(self.root, binary), "rb") as f:
                program = f.read()
            for folder in {os.path.realpath(BUILD_DIR), os.path.realpath(SOURCE_DIR), BUILD_DIR, SOURCE_DIR}:
                self.assertNotIn(folder.encode(), program, binary)

    def test_reproducible(self):
        """The same sources, copied elsewhere (their files newer), with the build folder where it
        is beside them here (moc names headers by their path from the build folder), configured
        with the tree's compiler, flags and build type, built under umask 0002 (a normal user's on
        Debian 13)."""
        if os.environ.get("FIB_DEB"):
            self.skipTest("a package given as FIB_DEB has no build tree to rebuild")
        cache = {}
        with open(os.path.join(BUILD_DIR, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"^([A-Za-z_]+):[A-Z]+=(.*)$", line.rstrip("\n"))
                if m:
                    cache[m.group(1)] = m.group(2)
        source_dir, build_dir = os.path.realpath(SOURCE_DIR), os.path.realpath(BUILD_DIR)
        elsewhere = os.path.join(self.tmp, "elsewhere", "a", "b", "c", "d")
        sources = os.path.join(elsewhere, os.path.basename(source_dir))
        build = os.path.normpath(os.path.join(sources, os.path.relpath(build_dir, source_dir)))
        if not build.startswith(elsewhere + os.sep):
            self.skipTest("the build folder is too far from the sources to copy their places")
        shutil.copytree(source_dir, sources, copy_function=shutil.copy, symlinks=True,
                        ignore=lambda d, names: [n for n in names if d == source_dir and (
                            n.startswith("build") or n in (".git", "dist", "out"))])
        cmake = os.path.join(os.path.dirname(CPACK), "cmake")
        settings = ["CMAKE_BUILD_TYPE", "CMAKE_CXX_COMPILER", "CMAKE_CXX_FLAGS", "CMAKE_EXE_LINKER_FLAGS"]
        umask = os.umask(0o002)
        try:
            run(cmake, "-S", sources, "-B", build, "-G", cache["CMAKE_GENERATOR"], "-DBUILD_TESTING=OFF",
                *["-D%s=%s" % (k, cache.get(k, "")) for k in settings], timeout=300)
            run(cmake, "--build", build, "-j", str(min(6, os.cpu_count())), timeout=900)
            # Packed under that umask too, the package holds the same: cpack's own scratch
            # files take their modes from it, but the modes of what gets installed do not.
            pack(build, os.path.join(build, "cpack-0002"), umask=None)
        finally:
            os.umask(umask)
        user = glob.glob(os.path.join(build, "cpack-0002", "*.deb"))
        self.assertEqual([os.path.basename(d) for d in user], [os.path.basename(self.deb)])
        unlike = differences(self.deb, user[0], outer_modes=False)
        if unlike != "nothing":
            self.fail("packed under umask 0002, the package holds something else: " + unlike)
        pack(build, os.path.join(build, "cpack"))
        again = glob.glob(os.path.join(build, "cpack", "*.deb"))
        if not filecmp.cmp(self.deb, again[0], shallow=False):
            self.fail("the second build's package differs (%s, %s): %s" % (
                sha256(self.deb), sha256(again[0]), differences(self.deb, again[0])))


def pack(build_dir, out, umask=0o022):
    """cpack as scripts/package.sh runs it: under umask 022, as Debian's package builds run, since
    cpack gives the members of the package's outer archive the modes the umask gives its scratch
    files (what they hold does not depend on it). umask None: under the umask in force."""
    before = os.umask(umask) if umask is not None else None
    try:
        run(CPACK, "-G", "DEB", "-B", out, cwd=build_dir, timeout=300)
    finally:
        if before is not None:
            os.umask(before)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def members(deb, outer_modes=True):
    """The members of a package: the ar archive's (with their modes, or without them), and those
    of the tar archives inside it, each with every field of its header and a hash of its bytes."""
    with open(deb, "rb") as f:
        data = f.read()
    assert data.startswith(b"!<arch>\n"), deb
    found, at = {}, 8
    while at < len(data):
        header, at = data[at:at + 60], at + 60
        name, size = header[:16].decode().strip().rstrip("/"), int(header[48:58])
        body, at = data[at:at + size], at + size + size % 2
        header = header.decode() if outer_modes else header[:40].decode() + header[48:].decode()
        found["ar " + name] = (header, hashlib.sha256(body).hexdigest())
        if name.startswith(("control.tar", "data.tar")):
            with tarfile.open(fileobj=io.BytesIO(body)) as tar:
                for m in tar.getmembers():
                    content = tar.extractfile(m).read() if m.isfile() else b""
                    found["%s %s" % (name, m.name)] = (m.get_info(), hashlib.sha256(content).hexdigest())
    return found


def differences(first, second, outer_modes=True):
    """Which members of two packages differ, in their bytes or in their headers."""
    a, b = members(first, outer_modes), members(second, outer_modes)
    return "; ".join("%s: %s against %s" % (k, a.get(k), b.get(k))
                     for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k)) or "nothing"

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
