#!/usr/bin/python3
"""Runs the benchmarks side by side with the baseline and prints one table of figures.

  run.py BUILD_DIR [--startups N] [--requests N] [--prints N] [--repaints N]

Everything runs on one private X session (Xvfb 640x480x24 at 96 dpi with openbox, from
tests/e2e/xsession.py); printing runs against the private print server of
tests/print/harness.py. BUILD_DIR holds fibwright and bench/ (target bench). Figures are
medians. Nothing here passes or fails on a figure: the table says which targets were met.
"""
import argparse
import ctypes
import json
import os
import select
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import xsession  # noqa: E402  (it also stops its sessions on SIGINT, SIGTERM and SIGHUP)

MARKER = b"first frame: "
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


def start_up(session, binary):
    """One start: (ms from exec to the first-frame marker on stderr, peak RSS in KiB)."""
    env = session.env(QT_LOGGING_RULES=LOGGING_RULES)
    begin = time.perf_counter()
    proc = subprocess.Popen([binary], env=env, cwd=session.dir, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            start_new_session=True, preexec_fn=xsession._die_with_parent)
    app = xsession.App(session, proc, None)
    session.apps.append(app)
    try:
        seen, took = b"", None
        fd = proc.stderr.fileno()
        deadline = begin + WATCHDOG
        while took is None:
            left = deadline - time.perf_counter()
            if left <= 0:
                raise RuntimeError("%s: no first frame within %.0f s; it said: %s"
                                   % (binary, WATCHDOG, seen.decode(errors="replace")))
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                continue
            chunk = os.read(fd, 4096)
            now = time.perf_counter()
            if not chunk:
                raise RuntimeError("%s ended before its first frame; it said: %s"
                                   % (binary, seen.decode(errors="replace")))
            seen += chunk
            if any(MARKER in line for line in seen.split(b"\n")[:-1]):
                took = (now - begin) * 1000.0
        proc.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0  # reaped here
        return took, usage.ru_maxrss
    finally:
        proc.stderr.close()
        if proc.returncode is None:
            app.stop()
        session.apps.remove(app)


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
        r = subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes",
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


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def row(self, measure, ours, base, ratio, target, met):
        verdict = "" if met is None else ("  met" if met else "  MISSED")
        self.rows.append((measure, ours, base, ratio, target + verdict))

    def print(self):
        head = ("measure", "Fibwright", "baseline", "ratio", "target")
        widths = [max(len(r[i]) for r in self.rows + [head]) for i in range(5)]
        line = lambda r: " | ".join(c.ljust(w) if i == 0 or i == 4 else c.rjust(w)
                                    for i, (c, w) in enumerate(zip(r, widths))).rstrip()
        print(line(head))
        print("-|-".join("-" * w for w in widths))
        for r in self.rows:
            print(line(r))
        for n in self.notes:
            print(n)


def ms(v):
    return "%.2f ms" % v if v < 100 else "%.0f ms" % v


def mib(kib):
    return "%.1f MiB" % (kib / 1024.0)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    ap.add_argument("build_dir")
    ap.add_argument("--startups", type=int, default=21)
    ap.add_argument("--requests", type=int, default=1000)
    ap.add_argument("--repaints", type=int, default=1000)
    ap.add_argument("--prints", type=int, default=10)
    ap.add_argument("--no-callgrind", action="store_true",
                    help="leave out counting the requests' instructions under callgrind (about 45 s)")
    a = ap.parse_args()

    build = os.path.abspath(a.build_dir)
    program = os.path.join(build, "fibwright")
    baseline = os.path.join(build, "bench", "bench_baseline")
    excuse = os.path.join(build, "bench", "bench_excuse")
    printer = os.path.join(build, "bench", "bench_print")
    for b in (program, baseline, excuse, printer):
        if not os.access(b, os.X_OK):
            sys.exit("run.py: %s is missing; build the target bench first" % b)

    t = Table()
    with xsession.XSession(os.path.join(build, "bench-shots"), "bench") as session:
        # 1. Start-up, alternating which of the two goes first; one start each unmeasured, to
        # have the binaries and libraries in the page cache for both alike.
        start_up(session, program)
        start_up(session, baseline)
        runs = {program: [], baseline: []}
        for i in range(a.startups):
            order = (program, baseline) if i % 2 == 0 else (baseline, program)
            for b in order:
                runs[b].append(start_up(session, b))
        ours_ms, base_ms = (median([r[0] for r in runs[b]]) for b in (program, baseline))
        ours_rss, base_rss = (median([r[1] for r in runs[b]]) for b in (program, baseline))
        t.row("start-up: exec to first frame (median of %d)" % a.startups, ms(ours_ms), ms(base_ms),
              "%.2fx" % (ours_ms / base_ms), "<= 1.30x", ours_ms / base_ms <= 1.3)
        t.row("start-up: peak RSS", mib(ours_rss), mib(base_rss), "%.2fx" % (ours_rss / base_rss),
              "<= 1.30x", ours_rss / base_rss <= 1.3)

        # 2. Make Excuses in one process, against plain repaints of the baseline window.
        env = session.env()
        plain = figures_of([baseline, "--repaints", str(a.repaints)], env, "baseline repaints", 120)
        ex = figures_of([excuse, "--requests", str(a.requests)], env, "Make Excuses", 600)
        frame, repaint = ex["frame_ms_median"], plain["repaint_ms_median"]
        t.row("animation frame (median of %d)" % (10 * ex["requests"]), ms(frame), ms(repaint),
              "%.2fx" % (frame / repaint), "<= 1.50x", frame / repaint <= 1.5)
        t.row("first frame of a request (hides the controls)", ms(ex["first_frame_ms_median"]), "",
              "", "", None)
        t.row("request: click to home layout (median)", ms(ex["request_ms_median"]), "", "", "", None)
        # Wall time, then the same requests in the program's own CPU time, which leaves out the
        # X server and the waits that a busy machine adds to the wall clock.
        for label, key in (("request", "request_ms"), ("request CPU time", "request_cpu_ms")):
            first10 = ex[key + "_first10_median"]
            t.row("%s: first ten (median)" % label, ms(first10), "", "", "", None)
            for name, v in (("%s: the %dth" % (label, ex["requests"]), ex[key + "_last"]),
                            ("%s: last ten (median)" % label, ex[key + "_last10_median"])):
                t.row(name, ms(v), "", "%.2fx" % (v / first10), "<= first ten", v <= first10)
        if not a.no_callgrind:
            # The work of a request depends on the excuse it draws (its text is laid out and
            # painted), so the last requests are compared with the first hundred as a whole, and
            # the last one with the requests among the first hundred that drew the same excuse.
            # Counts of the same work differ by a few thousand instructions (timers, the event
            # loop), hence the half per cent.
            counts = instructions_per_request([excuse, "--requests", str(a.requests)], env, 900)
            n = a.requests
            firsts = [counts[i] for i in range(1, 101) if i in counts]
            first100 = median([c for c, _ in firsts])
            t.row("request instructions: first hundred (median)", "%.2f M" % (first100 / 1e6), "", "", "", None)
            last100 = median([counts[i][0] for i in range(n - 99, n + 1) if i in counts])
            t.row("request instructions: last hundred (median)", "%.2f M" % (last100 / 1e6), "",
                  "%.2fx" % (last100 / first100), "<= first hundred +0.5%", last100 <= first100 * 1.005)
            final, drawn = counts[n]
            alike = [c for c, e in firsts if e == drawn]
            against = median(alike) if alike else first100
            t.row("request instructions: the %dth (excuse %d)" % (n, drawn), "%.2f M" % (final / 1e6), "",
                  "%.2fx" % (final / against),
                  "<= same excuse early +0.5%" if alike else "<= first hundred +0.5%", final <= against * 1.005)
            t.notes.append("the %dth request drew excuse %d; among the first hundred it was drawn %d times (%s M)"
                           % (n, drawn, len(alike), " ".join("%.3f" % (c / 1e6) for c in alike) or "-"))
        for name, since in (("RSS growth over %d requests" % ex["requests"], "rss_kib_start"),
                            ("RSS growth after the first ten", "rss_kib_after_warmup")):
            grown = ex["rss_kib_end"] - ex[since]
            t.row(name, "%+d KiB" % grown, "", "", "< 1024 KiB", grown < 1024)
        t.notes.append("RSS in the Make Excuses run: %d KiB at the first frame, %d after ten requests, "
                       "%d at the end" % (ex["rss_kib_start"], ex["rss_kib_after_warmup"], ex["rss_kib_end"]))
        t.notes.append("requests, median of each hundred in turn: %s ms"
                       % " ".join("%.2f" % v for v in ex["request_ms_by_hundred"]))

        # 3. Printing, through a private print server with a cups-pdf queue.
        harness = os.path.join(ROOT, "tests", "print", "harness.py")
        pr = figures_of(["/usr/bin/python3", harness, printer, "--prints", str(a.prints)], env,
                        "printing", 600)
        acc = pr["accepted_ms_median"]
        t.row("print: Hi to job accepted (median of %d)" % pr["prints"], ms(acc), "", "", "< 1000 ms",
              acc < 1000)
        t.notes.append("print: each Hi to accepted: %s; whole Hi click median %s"
                       % (", ".join("%.0f" % v for v in pr["accepted_ms"]), ms(pr["click_ms_median"])))
    t.notes.append("baseline repaint: median of %d, 90th percentile %s"
                   % (plain["repaints"], ms(plain["repaint_ms_p90"])))
    print()
    t.print()


if __name__ == "__main__":
    main()
