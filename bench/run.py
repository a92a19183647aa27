#!/usr/bin/python3
"""Runs the benchmarks side by side with the baseline and prints one table of figures.

  run.py BUILD_DIR [--startups N] [--requests N] [--prints N] [--repaints N] [--no-callgrind]
                   [--start-up-only | --command-line-only] [--variant NAME=PROGRAM ...]

Everything runs on private X sessions (Xvfb 640x480x24 at 96 dpi with openbox, from
tests/e2e/xsession.py); printing runs against the private print server of
tests/print/harness.py. BUILD_DIR holds fibwright and bench/ (target bench). Start-ups are
watched from outside by bench_firstframe, beside xcowsay when it is installed, in three sessions
side by side (SESSIONS): no session bus, a session bus, and a session bus with accessibility on;
unless --no-callgrind, each contender but xcowsay is also counted under callgrind to its first
flush. --variant adds another build of the program to the start-ups, in turn with the others, to
measure a change paired. The command line is timed from exec to exit without a display: an
excuse on the terminal in turn with fortune, and the note written as PDF beside the window's
Ctrl+S (--command-line-only: these alone). Figures are medians unless said otherwise. Nothing
here passes or fails on a figure: the table says which targets were met.
"""
import argparse
import contextlib
import ctypes
import json
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import xsession  # noqa: E402  (it also stops its sessions on SIGINT, SIGTERM and SIGHUP)

LOGGING_RULES = "fibwright.paint.debug=true;bench.paint.debug=true"
WATCHDOG = 20.0

_libc = ctypes.CDLL(None, use_errno=True)


def _term_with_parent():
    # harness.py cleans up after its print servers when it gets SIGTERM.
    _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


XCOWSAY = "/usr/games/xcowsay"
# What each contender is started with, how its first frame is recognised and which marker line it
# writes (None: none). xcowsay shows its cow first and its balloon a moment later, as a second
# window: its first frame is the cow's.
MARKERS = {"Fibwright": "first frame: Main", "baseline": "first frame: baseline", "xcowsay": None}


def contenders(build):
    found = {"Fibwright": [os.path.join(build, "fibwright")],
             "baseline": [os.path.join(build, "bench", "bench_baseline")]}
    if os.access(XCOWSAY, os.X_OK):
        found["xcowsay"] = [XCOWSAY, "--time=60", "Go Ahead, Make An Excuse!!"]
    return found


def start_up(session, env, watcher, name, cmd, picture, save=False):
    """One start, watched from outside by bench_firstframe: its figures (milliseconds from the exec
    to the window's creation, its map, its first frame on the X server and the marker; peak RSS in
    KiB). With save, the start only takes the picture the window settles on, to know it later."""
    args = [watcher, "--save" if save else "--reference", picture]
    marker = MARKERS.get(name, MARKERS["Fibwright"])  # a variant of the program marks as it does
    if marker:
        args += ["--marker", marker]
    r = subprocess.run(args + ["--"] + cmd, env=env, cwd=session.dir, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=WATCHDOG + 10,
                       preexec_fn=_term_with_parent)
    for line in r.stdout.splitlines():
        if line.startswith("figures: ") and r.returncode == 0:
            return json.loads(line[len("figures: "):])
    raise RuntimeError("%s: %s" % (name, (r.stderr or r.stdout).strip()))


# The sessions start-up is measured in, side by side, each on an X server of its own: as the
# bench's own X session has it (no session bus: Qt's accessibility bridge has libdbus fork
# dbus-launch to start one), as a desktop has it (a session bus, with at-spi2's bus launcher on
# it), and as a desktop with a screen reader has it (the same, accessibility on for Qt).
SESSIONS = (("no bus", {}), ("session bus", {"bus": True}),
            ("bus, accessibility on", {"bus": True, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}))
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class SessionBus:
    """A private D-Bus session bus for an X session, as dbus-run-session makes one, with at-spi2's
    bus launcher on it as a desktop starts it (the accessibility bus and its registry come up
    when a program first asks for them)."""

    def __init__(self, session):
        self.session = session
        self.procs = []
        self.address = None

    def _spawn(self, cmd, env, **kw):
        proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=_term_with_parent, **kw)
        self.procs.append(proc)
        return proc

    def __enter__(self):
        try:
            path = os.path.join(self.session.dir, "session-bus")
            daemon = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                  "--address=unix:path=" + path], self.session.env(),
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.address = daemon.stdout.readline().strip()
            if not self.address:
                raise RuntimeError("dbus-daemon gave no address")
            env = self.env()
            self._spawn([AT_SPI_LAUNCHER, "--launch-immediately"], env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            ask = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                   "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
            xsession.wait_until(lambda: "true" in subprocess.run(ask, env=env, capture_output=True,
                                                                 text=True).stdout,
                                "at-spi2's bus launcher on the session bus")
        except BaseException:
            self.__exit__()
            raise
        return self

    def env(self, **extra):
        return self.session.env(DBUS_SESSION_BUS_ADDRESS=self.address, **extra)

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(timeout=10)


def start_ups(a, build, watcher, plain_session, t, variants):
    """Start-up in each of SESSIONS: a first start of each contender takes the picture its window
    settles on (and has its files in the page cache); then the measured starts take turns, each
    session and each contender going first as often as the others. Adds the rows of each session
    to the table t."""
    who = contenders(build)
    who.update(variants)
    names = list(who)
    # A program built moments ago has its pages dirty in the page cache until the kernel writes
    # them back, and they would count as its private dirty memory.
    os.sync()
    with contextlib.ExitStack() as stack:
        envs = {}
        for label, how in SESSIONS:
            if how.get("bus"):
                session = stack.enter_context(xsession.XSession(
                    os.path.join(build, "bench-shots"), "bench-bus"))
                bus = stack.enter_context(SessionBus(session))
                extra = {k: v for k, v in how.items() if k != "bus"}
                envs[label] = (session, bus.env(QT_LOGGING_RULES=LOGGING_RULES, **extra))
            else:
                envs[label] = (plain_session, plain_session.env(QT_LOGGING_RULES=LOGGING_RULES,
                                                                DBUS_SESSION_BUS_ADDRESS=None))
        pictures = {(label, name): os.path.join(envs[label][0].dir, "%s-%s.picture" % (
            label.replace(" ", "_").replace(",", ""), name)) for label, _ in SESSIONS for name in who}
        for label, _ in SESSIONS:
            session, env = envs[label]
            for name, cmd in who.items():
                start_up(session, env, watcher, name, cmd, pictures[label, name], save=True)
        runs = {(label, name): [] for label, _ in SESSIONS for name in who}
        labels = [label for label, _ in SESSIONS]
        for i in range(a.startups):
            for label in labels[i % len(labels):] + labels[:i % len(labels)]:
                session, env = envs[label]
                for name in names[i % len(names):] + names[:i % len(names)]:
                    runs[label, name].append(start_up(session, env, watcher, name, who[name],
                                                      pictures[label, name]))
        # The work of a start, counted where the wall clock follows the machine's load.
        counts = {}
        if not a.no_callgrind:
            for label in labels:
                for name in names:
                    if name != "xcowsay":
                        counts[label, name] = instructions_to_first_flush(who[name], envs[label][1])
    for label in labels:
        start_up_rows(a, t, label, {name: runs[label, name] for name in who}, variants,
                      {name: counts[label, name] for name in who if (label, name) in counts})


def instructions_to_first_flush(cmd, env):
    """Instructions of every thread of a start under callgrind, from the exec to the first time
    a window's backing store is flushed to the display (Qt's QBackingStore::flush)."""
    import glob
    import re
    import tempfile
    with tempfile.TemporaryDirectory(prefix="fib-callgrind-") as out:
        proc = subprocess.Popen(["valgrind", "--tool=callgrind", "--dump-before=QBackingStore::flush*",
                                 "--callgrind-out-file=" + os.path.join(out, "cg.%p")] + cmd,
                                env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=_term_with_parent)
        try:
            first = os.path.join(out, "cg.%d.1" % proc.pid)
            summary = re.compile(r"^summary: (\d+)$", re.M)
            found = []

            def dumped():
                if proc.poll() is not None:
                    raise RuntimeError("%s ended under callgrind before its first flush" % cmd[0])
                if os.path.exists(first):
                    with open(first) as f:
                        found[:] = summary.findall(f.read())
                return found
            xsession.wait_until(dumped, "the first flush of %s under callgrind" % cmd[0], timeout=120)
            return int(found[0])
        finally:
            proc.kill()
            proc.wait()
            for f in glob.glob(os.path.join(out, "*")):
                os.remove(f)


def start_up_rows(a, t, label, runs, variants, counts):
    med = {name: {k: median([r[k] for r in rs]) for k in rs[0]} for name, rs in runs.items()}
    p90 = {name: {k: percentile([r[k] for r in rs], 90) for k in rs[0]} for name, rs in runs.items()}
    ours, base, cow = med["Fibwright"], med["baseline"], med.get("xcowsay")
    cell = lambda m, k, f: f(m[k]) if m else "-"
    ratio = ours["pixels_ms"] / base["pixels_ms"]
    t.row("start-up, %s: exec to first frame on the X server (median of %d)" % (label, a.startups),
          ms(ours["pixels_ms"]), ms(base["pixels_ms"]), "%.2fx" % ratio, "<= 1.00x", ratio <= 1.00,
          cell(cow, "pixels_ms", ms))
    for name in variants:
        v = med[name]["pixels_ms"]
        t.row("  %s: first frame (median; ratio to baseline, to Fibwright)" % name, ms(v), "",
              "%.2fx %.2fx" % (v / base["pixels_ms"], v / ours["pixels_ms"]), "", None)
    if cow:
        vs = ours["pixels_ms"] / cow["pixels_ms"]
        t.row("start-up, %s: first frame against xcowsay" % label, "", "", "%.2fx" % vs,
              "<= 1.00x of xcowsay", vs <= 1.0)
    t.row("start-up, %s: first frame, 90th percentile" % label, ms(p90["Fibwright"]["pixels_ms"]),
          ms(p90["baseline"]["pixels_ms"]),
          "%.2fx" % (p90["Fibwright"]["pixels_ms"] / p90["baseline"]["pixels_ms"]), "", None,
          cell(p90.get("xcowsay"), "pixels_ms", ms))
    t.row("start-up, %s: exec to first-frame marker (median)" % label, ms(ours["marker_ms"]),
          ms(base["marker_ms"]), "%.2fx" % (ours["marker_ms"] / base["marker_ms"]), "", None, "")
    t.row("start-up, %s: exec to window mapped (median)" % label, ms(ours["mapped_ms"]),
          ms(base["mapped_ms"]), "%+.2f ms" % (ours["mapped_ms"] - base["mapped_ms"]), "", None,
          cell(cow, "mapped_ms", ms))
    rss = ours["maxrss_kib"] / base["maxrss_kib"]
    t.row("start-up, %s: peak RSS (median)" % label, mib(ours["maxrss_kib"]), mib(base["maxrss_kib"]),
          "%.2fx" % rss, "<= 1.05x", rss <= 1.05, cell(cow, "maxrss_kib", mib))
    for name in variants:
        v = med[name]["maxrss_kib"]
        t.row("  %s: peak RSS (median; ratio to baseline)" % name, mib(v), "",
              "%.2fx" % (v / base["maxrss_kib"]), "", None)
    if counts:
        work = counts["Fibwright"] / counts["baseline"]
        t.row("start-up, %s: instructions to the first flush (callgrind)" % label, "%.1f M" % (counts["Fibwright"] / 1e6),
              "%.1f M" % (counts["baseline"] / 1e6), "%.2fx" % work, "", None)
        for name in variants:
            t.row("  %s: instructions to the first flush" % name, "%.1f M" % (counts[name] / 1e6), "",
                  "%.2fx" % (counts[name] / counts["baseline"]), "", None)
    # What the process holds when its first frame is on the X server.
    held = lambda m, k: "%d" % m[k] if m else "-"
    for key, what in (("threads", "threads"), ("files", "open files")):
        more = ours[key] - base[key]
        t.row("start-up, %s: %s at the first frame (median)" % (label, what), held(ours, key), held(base, key),
              "%+d" % more, "<= baseline + 1", more <= 1, held(cow, key))
        for name in variants:
            t.row("  %s: %s at the first frame (median)" % (name, what), held(med[name], key), "",
                  "%+d" % (med[name][key] - base[key]), "", None)
    for key, what in (("rss_kib", "resident"), ("private_dirty_kib", "private dirty")):
        t.row("start-up, %s: %s at the first frame (median)" % (label, what), mib(ours[key]), mib(base[key]),
              "%.2fx" % (ours[key] / base[key]), "", None, cell(cow, key, mib))
        for name in variants:
            t.row("  %s: %s at the first frame (median)" % (name, what), mib(med[name][key]), "",
                  "%.2fx" % (med[name][key] / base[key]), "", None)
    for name, rs in runs.items():
        t.notes.append("start-up, %s, of %s, first frame on the X server: %s ms"
                       % (label, name, " ".join("%.1f" % r["pixels_ms"] for r in rs)))


@contextlib.contextmanager
def misbehaving_server(how="never answers"):
    """A print server's socket that takes every connection, reads the request and then never
    answers, drips a valid answer's beginning a byte every 50 ms, or sends an answer without end;
    yields its path."""
    import socket
    import struct
    import tempfile
    import threading
    head = b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 999999999999\r\n\r\n"
    ipp = struct.pack(">BBHIB", 2, 0, 0, 1, 1) + struct.pack(">BH", 0x41, 8) + b"x-filler" + struct.pack(">H", 1024)
    value = struct.pack(">BHH", 0x41, 0, 1024) + b"a" * 1024
    with tempfile.TemporaryDirectory(prefix="fib-silent-") as d:
        path = os.path.join(d, "cups.sock")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(8)
        held = []

        def serve(c):
            try:
                c.settimeout(10)
                c.recv(65536)
                if how == "drips":
                    for i in range(len(head + ipp)):
                        c.send((head + ipp)[i:i + 1])
                        time.sleep(0.05)
                elif how == "streams without end":
                    c.sendall(head + ipp + b"a" * 1024)
                    block = value * 64
                    while True:
                        c.sendall(block)
            except OSError:
                pass

        def take():
            while True:
                try:
                    c = listener.accept()[0]
                except OSError:
                    return
                held.append(c)
                threading.Thread(target=serve, args=(c,), daemon=True).start()

        threading.Thread(target=take, daemon=True).start()
        try:
            yield path
        finally:
            listener.shutdown(socket.SHUT_RDWR)
            listener.close()
            for c in held:
                c.close()


def figures_of(cmd, env, what, timeout):
    """Runs a bench program and returns the figures it printed."""
    r = subprocess.run(cmd, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                       timeout=timeout, preexec_fn=_term_with_parent)
    for line in r.stdout.splitlines():
        if line.startswith("figures: "):
            if r.returncode == 0:
                return json.loads(line[len("figures: "):])
    raise RuntimeError("%s failed (%d):\n%s%s" % (what, r.returncode, r.stdout, r.stderr))


def instructions_per_request(cmd, env, timeout):
    """Runs the Make Excuses bench under callgrind; (instructions, excuse drawn) of each request
    it dumped, by request number, in the program's main thread (Qt's thread that reads the X connection
    keeps counting between dumps). Repeatable where wall and CPU time follow the machine's load."""
    import re
    import tempfile
    with tempfile.TemporaryDirectory(prefix="fib-callgrind-") as out:
        r = subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes", "--instr-atstart=no",
                            "--callgrind-out-file=" + os.path.join(out, "cg.%p")] + cmd,
                           env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=timeout, preexec_fn=_term_with_parent)
        if r.returncode != 0:
            raise RuntimeError("callgrind run failed (%d):\n%s" % (r.returncode, r.stderr[-2000:]))
        counts = {}
        for name in os.listdir(out):
            if not name.endswith("-01"):
                continue
            with open(os.path.join(out, name)) as f:
                text = f.read(1 << 16)
            which = re.search(r"^desc: Trigger: Client Request: request (\d+) excuse (\d+)$", text, re.M)
            total = re.search(r"^summary: (\d+)$", text, re.M)
            if which and total:
                counts[int(which.group(1))] = (int(total.group(1)), int(which.group(2)))
        return counts


FORTUNE = "/usr/games/fortune"


def exec_to_exit(cmds, rounds):
    """Starts each command in turn, `rounds` times over, its output thrown away; the
    milliseconds from the spawn to the exit of each, by name."""
    times = {name: [] for name in cmds}
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        for _ in range(rounds):
            for name, (cmd, env) in cmds.items():
                began = time.perf_counter()
                pid = os.posix_spawn(cmd[0], cmd, env, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
                _, status = os.waitpid(pid, 0)
                times[name].append((time.perf_counter() - began) * 1000)
                if status != 0:
                    raise RuntimeError("%s ended with wait status %d" % (" ".join(cmd), status))
    finally:
        os.close(devnull)
    return times


def command_line_rows(a, build, session_env, t):
    """The excuse on the terminal against fortune, and the note as PDF against the window's Ctrl+S."""
    import tempfile
    program = os.path.join(build, "fibwright")
    plain = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    # fortune reads the same 100 excuses, from the database the build made of the table.
    database = os.path.join(build, "desktop", "fortunes", "fibwright")
    cmds = {"excuse": ([program, "--excuse"], plain), "fortune": ([FORTUNE, database], plain),
            "version": ([program, "--version"], plain)}
    rounds = max(a.startups, 51)
    times = {k: median(v) for k, v in exec_to_exit(cmds, rounds).items()}
    ours, fortune = times["excuse"], times["fortune"]
    t.row("terminal: --excuse, exec to exit (median of %d; baseline: fortune fibwright, in turn)" % rounds,
          ms(ours), ms(fortune), "%.2fx" % (ours / fortune), "<= 2.00x of fortune", ours <= 2 * fortune)
    t.notes.append("terminal, exec to exit: --version %s" % ms(times["version"]))
    with tempfile.TemporaryDirectory(prefix="fib-bench-note-") as tmp:
        out = os.path.join(tmp, "note.pdf")
        names = ["--for=Bobby Tables", "--to=Mr. Smith", "--from=jane doe", "--number=84"]
        notes = exec_to_exit({"note": ([program, "--note", "--pdf=" + out] + names, plain)}, a.prints)["note"]
        # The window's Ctrl+S on the same names, as the save row measures it.
        saved = figures_of([os.path.join(build, "bench", "bench_print"), "--save", tmp, "--prints", str(a.prints)],
                           session_env, "Ctrl+S", 120)
    line, window = median(notes), saved["save_ms_median"]
    t.row("note as PDF: --note --pdf, exec to exit (median of %d)" % len(notes), ms(line), "", "", "", None)
    t.row("note as PDF: the window's Ctrl+S, draw and write (median of %d)" % saved["saves"], ms(window), "",
          "%.1fx" % (line / window), "", None)


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def row(self, measure, ours, base, ratio, target, met, cow=""):
        verdict = "" if met is None else ("  met" if met else "  MISSED")
        self.rows.append((measure, ours, base, cow, ratio, target + verdict))

    def print(self):
        head = ("measure", "Fibwright", "baseline", "xcowsay", "ratio", "target")
        widths = [max(len(r[i]) for r in self.rows + [head]) for i in range(6)]
        line = lambda r: " | ".join(c.ljust(w) if i == 0 or i == 5 else c.rjust(w)
                                    for i, (c, w) in enumerate(zip(r, widths))).rstrip()
        print(line(head))
        print("-|-".join("-" * w for w in widths))
        for r in self.rows:
            print(line(r))
        for n in self.notes:
            print(n)


def percentile(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(len(v) * p / 100))]


def ms(v):
    if v < 1:
        return "%.3f ms" % v
    return "%.2f ms" % v if v < 100 else "%.0f ms" % v


def mib(kib):
    return "%.1f MiB" % (kib / 1024.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("build_dir")
    ap.add_argument("--startups", type=int, default=41)
    ap.add_argument("--requests", type=int, default=10000)
    ap.add_argument("--repaints", type=int, default=10000)
    ap.add_argument("--prints", type=int, default=10)
    ap.add_argument("--variant", action="append", default=[], metavar="NAME=PROGRAM",
                    help="also start PROGRAM (a build of the program with something changed) in "
                         "every session, in turn with the others")
    ap.add_argument("--start-up-only", action="store_true", help="measure start-up alone")
    ap.add_argument("--command-line-only", action="store_true",
                    help="measure the command line alone: --excuse against fortune, --note --pdf against Ctrl+S")
    ap.add_argument("--no-callgrind", action="store_true",
                    help="leave out counting instructions under callgrind: of each start to its first "
                         "flush, and of the requests (about 30 s)")
    a = ap.parse_args()

    build = os.path.abspath(a.build_dir)
    program = os.path.join(build, "fibwright")
    baseline = os.path.join(build, "bench", "bench_baseline")
    watcher = os.path.join(build, "bench", "bench_firstframe")
    excuse = os.path.join(build, "bench", "bench_excuse")
    printer = os.path.join(build, "bench", "bench_print")
    for b in (program, baseline, watcher, excuse, printer):
        if not os.access(b, os.X_OK):
            sys.exit("run.py: %s is missing; build the target bench first" % b)

    variants = {}
    for v in a.variant:
        name, _, path = v.partition("=")
        if not name or not os.access(path, os.X_OK) or name in MARKERS:
            sys.exit("run.py: --variant wants NAME=PROGRAM, a new name and a program: %s" % v)
        variants[name] = [os.path.abspath(path)]

    began = time.monotonic()
    t = Table()
    with xsession.XSession(os.path.join(build, "bench-shots"), "bench") as session:
        if a.command_line_only:
            command_line_rows(a, build, session.env(), t)
        else:
            # 1. Start-up in the three sessions side by side (see start_ups).
            start_ups(a, build, watcher, session, t, variants)

        if not a.start_up_only and not a.command_line_only:
            # 2. Make Excuses in one process, against plain repaints of the baseline window.
            env = session.env()
            # The baseline repaints before and after the requests, so that both figures see the
            # machine as the requests did; its figures are the mean of the two runs.
            plains = [figures_of([baseline, "--repaints", str(a.repaints)], env, "baseline repaints", 120)]
            ex = figures_of([excuse, "--requests", str(a.requests)], env, "Make Excuses", 600)
            plains.append(figures_of([baseline, "--repaints", str(a.repaints)], env, "baseline repaints", 120))
            plain = {k: sum(p[k] for p in plains) / len(plains) for k in ("repaint_ms_median", "repaint_ms_p90")}
            frame, repaint = ex["frame_ms_median"], plain["repaint_ms_median"]
            t.row("animation frame (median of %d; baseline: 2 x %d repaints)" % (10 * ex["requests"], a.repaints),
                  ms(frame), ms(repaint), "%.2fx" % (frame / repaint), "<= 1.20x", frame / repaint <= 1.2)
            frame90, repaint90 = ex["frame_ms_p90"], plain["repaint_ms_p90"]
            t.notes.append("baseline repaint, before and after the requests: median %s, 90th percentile %s"
                           % (" and ".join("%.3f ms" % p["repaint_ms_median"] for p in plains),
                              " and ".join("%.3f ms" % p["repaint_ms_p90"] for p in plains)))
            t.row("animation frame, 90th percentile", ms(frame90), ms(repaint90), "%.2fx" % (frame90 / repaint90),
                  "", None)
            t.row("first frame of a request (hides the controls)", ms(ex["first_frame_ms_median"]), "",
                  "", "", None)
            t.row("request: click to home layout (median)", ms(ex["request_ms_median"]), "", "", "", None)
            # Wall time, then the same requests in the program's own CPU time, which leaves out the
            # X server and the waits that a busy machine adds to the wall clock.
            for label, key in (("request", "request_ms"), ("request CPU time", "request_cpu_ms")):
                first10 = ex[key + "_first10_median"]
                t.row("%s: first ten (median)" % label, ms(first10), "", "", "", None)
                v = ex[key + "_last10_median"]
                t.row("%s: last ten (median)" % label, ms(v), "", "%.2fx" % (v / first10), "", None)
            grown = ex["rss_kib_end"] - ex["rss_kib_after_warmup"]
            t.row("RSS after the first ten requests", "%d KiB" % ex["rss_kib_after_warmup"], "", "", "", None)
            t.row("RSS after the last (%d)" % ex["requests"], "%d KiB" % ex["rss_kib_end"], "", "%+d KiB" % grown,
                  "growth < 256 KiB", grown < 256)
            if not a.no_callgrind:
                # The work of a request depends on the excuse it draws (its text is laid out and
                # painted: one excuse costs up to a tenth more than another), and the pick is random,
                # so the medians of two hundreds differ by the luck of the draw alone. The last hundred
                # are therefore also compared request by request with the same excuse drawn among the
                # first hundred. Counts of the same work differ by a few thousand instructions
                # (timers, the event loop), hence the half per cent.
                counts = instructions_per_request([excuse, "--requests", str(a.requests)], env, 900)
                n = a.requests
                firsts = [counts[i] for i in range(1, 101) if i in counts]
                lasts = [counts[i] for i in range(n - 99, n + 1) if i in counts]
                first100 = median([c for c, _ in firsts])
                last100 = median([c for c, _ in lasts])
                t.row("request instructions: first hundred (median)", "%.3f M" % (first100 / 1e6), "", "", "", None)
                t.row("request instructions: last hundred (median)", "%.3f M" % (last100 / 1e6), "",
                      "%+.2f%%" % (100 * (last100 / first100 - 1)), "", None)
                early = {}
                for c, e in firsts:
                    early.setdefault(e, []).append(c)
                paired = [c / median(early[e]) for c, e in lasts if e in early]
                change = median(paired) - 1
                t.row("request instructions: last hundred against the same excuse early (median of %d)" % len(paired),
                      "", "", "%+.2f%%" % (100 * change), "within 0.5% of the first hundred", abs(change) <= 0.005)
                final, drawn = counts[n]
                if drawn in early:
                    change = final / median(early[drawn]) - 1
                    t.row("request instructions: the %dth (excuse %d)" % (n, drawn), "%.3f M" % (final / 1e6), "",
                          "%+.2f%%" % (100 * change), "within 0.5% of the same excuse early", abs(change) <= 0.005)
                costs = sorted(median(v) for v in early.values())
                t.notes.append("request instructions by excuse among the first hundred: %d excuses, %.3f M to %.3f M"
                               % (len(costs), costs[0] / 1e6, costs[-1] / 1e6))
            t.notes.append("RSS in the Make Excuses run: %d KiB at the first frame, %d after ten requests, "
                           "%d at the end" % (ex["rss_kib_start"], ex["rss_kib_after_warmup"], ex["rss_kib_end"]))
            t.notes.append("requests, median of each thousand in turn: %s ms"
                           % " ".join("%.2f" % v for v in ex["request_ms_by_thousand"]))

            # 3. Printing, through a private print server with a cups-pdf queue.
            harness = os.path.join(ROOT, "tests", "print", "harness.py")
            pr = figures_of(["/usr/bin/python3", harness, printer, "--prints", str(a.prints)], env,
                            "printing", 600)
            acc = pr["accepted_ms_median"]
            t.row("print: Hi to job accepted (median of %d)" % pr["prints"], ms(acc), "", "", "< 1000 ms",
                  acc < 1000)
            t.notes.append("print: each Hi to accepted: %s; whole Hi click median %s"
                           % (", ".join("%.0f" % v for v in pr["accepted_ms"]), ms(pr["click_ms_median"])))
            grew = pr["rss_kib_end"] - pr["rss_kib_after_first"]
            t.row("print: RSS after %d prints (after the first)" % pr["prints"], mib(pr["rss_kib_end"]),
                  mib(pr["rss_kib_after_first"]), "%+.1f MiB" % (grew / 1024), "within 2 MiB", grew < 2048)

            # Many failed prints in a row, each message closed: the memory they leave behind.
            down = figures_of([printer, "--silent", "--prints", "200"],
                              dict(env, CUPS_SERVER="/nonexistent/fibwright-bench/cups.sock"),
                              "printing, no server", 300)
            grew = down["rss_kib_end"] - down["rss_kib_after_first"]
            t.row("print: RSS after 200 failures (after the first)", mib(down["rss_kib_end"]),
                  mib(down["rss_kib_after_first"]), "%+.1f MiB" % (grew / 1024), "within 2 MiB", grew < 2048)

            # 4. Printing to a server that takes the connection and never answers, one that drips its
            # answer and one that sends without end: Hi to the message, and the peak memory.
            for how in ("never answers", "drips", "streams without end"):
                with misbehaving_server(how) as sock:
                    quiet = figures_of([printer, "--silent"], dict(env, CUPS_SERVER=sock), "printing, server " + how, 120)
                took = quiet["to_message_ms_median"]
                t.row("print: Hi to the message, server %s (median of %d)" % (how, quiet["rounds"]), ms(took), "", "",
                      "<= 5100 ms", took <= 5100)
                t.notes.append("print, server %s: peak RSS %.1f MiB; %s"
                               % (how, quiet["peak_rss_kib"] / 1024, quiet["message"]))
            # 5. Save as PDF: the note on screen written to a file, as Ctrl+S does once its file
            # dialog is answered; no print server takes part.
            import tempfile
            with tempfile.TemporaryDirectory(prefix="fib-save-") as d:
                sv = figures_of([printer, "--save", d, "--prints", "20"], env, "saving", 120)
            t.row("save as PDF: the note to its file (median of %d)" % sv["saves"], ms(sv["save_ms_median"]), "", "",
                  "< 100 ms", sv["save_ms_median"] < 100)
            t.notes.append("save as PDF: the first save raised the peak RSS by %s; the file holds %d bytes"
                           % (mib(sv["first_save_peak_rise_kib"]), sv["file_bytes"]))

            # 5. The command line: the excuse on the terminal, the note as PDF.
            command_line_rows(a, build, env, t)
    t.notes.append("the whole run took %.0f s" % (time.monotonic() - began))
    print()
    t.print()


if __name__ == "__main__":
    main()
