#!/usr/bin/python3
"""Runs a test program against private CUPS daemons.

  harness.py [--keep] PROGRAM [ARGS...]

Starts two cupsd of our own, each listening only on a socket in a fresh folder:
  - "full": two cups-pdf queues, NotePDF (A4, the server's default) and NoteLetter (Letter);
  - "empty": no printers at all, so no default destination.
PROGRAM then runs with CUPS_SERVER pointing at the full one and learns the rest from
FIB_CUPS_SERVER, FIB_CUPS_EMPTY_SERVER, FIB_CUPS_DIR and FIB_PDF_DIR (where cups-pdf puts the
pages of the jobs' user). Both daemons are stopped and the folder removed at the end, whatever
happens; with --keep, or when PROGRAM fails, the folder stays and the daemons' logs are shown.

cups-pdf writes pages only under a scheduler running as root (its backend is root's alone), so
for a normal user the daemons run through `sudo -n`, with the user's group among the scheduler's
system groups so that the user may set up the queues.
"""
import ctypes
import grp
import os
import pwd
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
CUPS_PDF_CONF = "/etc/cups/cups-pdf.conf"
START_WATCHDOG = 30.0
AS_ROOT = os.geteuid() == 0
# The administration tools and the scheduler are in the system folders, which a normal user's
# PATH often lacks.
SBIN = ("/usr/sbin", "/sbin")

CUPSD_CONF = """LogLevel info
MaxLogSize 0
Listen {dir}/cups.sock
Browsing No
WebInterface No
DefaultAuthType Basic
ErrorPolicy abort-job
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Location /admin>
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Accept-Jobs CUPS-Reject-Jobs Pause-Printer Resume-Printer Enable-Printer Disable-Printer>
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """SystemGroup {system_groups}
ServerRoot {dir}
RequestRoot {dir}/spool
CacheDir {dir}/cache
StateDir {dir}/state
TempDir {dir}/tmp
AccessLog {dir}/log/access_log
ErrorLog {dir}/log/error_log
PageLog {dir}/log/page_log
Printcap {dir}/printcap
"""


def system_groups():
    groups = ["root", "lpadmin"]
    if not AS_ROOT:
        groups.append(grp.getgrgid(os.getegid()).gr_name)
    return " ".join(groups)


def peer_cred_file(cupsd):
    """Which of the two files takes PeerCred, asked of the scheduler itself: CUPS 2.4.10 refuses it
    in cups-files.conf, where older versions read it. None when neither file takes it; the
    scheduler's own default (on) then holds."""
    d = tempfile.mkdtemp(prefix="fib-cupsd-t-")
    try:
        for where in ("cups-files.conf", "cupsd.conf"):
            text = {"cupsd.conf": "Listen %s/cups.sock\n" % d,
                    "cups-files.conf": "ServerRoot %s\nErrorLog stderr\n" % d}
            text[where] = "PeerCred on\n" + text[where]
            for name, t in text.items():
                with open(os.path.join(d, name), "w") as f:
                    f.write(t)
            r = subprocess.run([cupsd, "-t", "-c", os.path.join(d, "cupsd.conf"),
                                "-s", os.path.join(d, "cups-files.conf")],
                               stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
            if r.returncode == 0 and "PeerCred" not in r.stdout + r.stderr:
                return where
        return None
    finally:
        shutil.rmtree(d, ignore_errors=True)


def die_with_harness():
    """In the child before exec: get SIGTERM when the harness ends, even by SIGKILL."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def log(*args):
    print("harness:", *args, file=sys.stderr, flush=True)


def pdf_dir_for(user):
    """Where cups-pdf writes the pages of `user`, read from its own configuration."""
    out = "/var/spool/cups-pdf/${USER}"
    with open(CUPS_PDF_CONF, encoding="utf-8", errors="replace") as f:
        for line in f:
            parts = line.split(None, 1)
            if len(parts) == 2 and parts[0] == "Out":
                out = parts[1].strip()
    pw = pwd.getpwnam(user)
    return out.replace("${HOME}", pw.pw_dir).replace("${USER}", user)


class Daemon:
    def __init__(self, root, name, cupsd, peer_cred_in):
        self.dir = os.path.join(root, name)
        self.sock = os.path.join(self.dir, "cups.sock")
        self.proc = None
        self.cupsd = cupsd
        for sub in ("spool", "cache", "state", "tmp", "log", "ppd"):
            os.makedirs(os.path.join(self.dir, sub))
        # Filters run as lp and write their temporary files here.
        os.chmod(os.path.join(self.dir, "tmp"), 0o1777)
        # cups-pdf names each page after the job title and the job number, into one folder for
        # every daemon of the user; numbers of our own keep our pages apart from those of other
        # daemons printing at the same time.
        with open(os.path.join(self.dir, "cache", "job.cache"), "w") as f:
            f.write("# Job cache file for CUPS\nNextJobId %d\n" % random.randrange(100000, 1 << 30))
        files = {"cupsd.conf": CUPSD_CONF.format(dir=self.dir),
                 "cups-files.conf": CUPS_FILES_CONF.format(dir=self.dir, system_groups=system_groups())}
        # Peer credentials identify the user of the socket, whom the policy lets set up queues.
        if peer_cred_in:
            files[peer_cred_in] = "PeerCred on\n" + files[peer_cred_in]
        for name, text in files.items():
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)

    def env(self):
        e = dict(os.environ)
        e["CUPS_SERVER"] = self.sock
        return e

    def run(self, *cmd):
        r = subprocess.run(cmd, env=self.env(), capture_output=True, text=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError("%s failed (%d): %s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
        return r.stdout

    def start(self):
        cmd = [self.cupsd, "-f", "-c", os.path.join(self.dir, "cupsd.conf"),
               "-s", os.path.join(self.dir, "cups-files.conf")]
        # sudo stays in the session, whose terminal its remembered password belongs to, and
        # passes the harness's signals on to the scheduler.
        self.proc = subprocess.Popen(
            cmd if AS_ROOT else ["sudo", "-n", "--"] + cmd,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.dir, "log", "cupsd.stderr"), "w"),
            start_new_session=AS_ROOT, preexec_fn=die_with_harness)
        deadline = time.monotonic() + START_WATCHDOG
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("cupsd in %s ended at once (%d)" % (self.dir, self.proc.returncode))
            if os.path.exists(self.sock):
                r = subprocess.run(["lpstat", "-r"], env=self.env(), capture_output=True, text=True, timeout=30)
                if r.returncode == 0 and "is running" in r.stdout and "not" not in r.stdout:
                    return
            time.sleep(0.1)
        raise RuntimeError("cupsd in %s did not come up within %.0f s" % (self.dir, START_WATCHDOG))

    def stop(self):
        if self.proc is None or self.proc.poll() is not None:
            return
        self.proc.terminate()
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            if AS_ROOT:
                os.killpg(self.proc.pid, signal.SIGKILL)
            else:
                subprocess.run(["sudo", "-n", "pkill", "-KILL", "-P", str(self.proc.pid)], timeout=15)
                self.proc.kill()
            self.proc.wait(timeout=15)

    def show_logs(self):
        for name in ("cupsd.stderr", "error_log"):
            path = os.path.join(self.dir, "log", name)
            if os.path.exists(path):
                if os.access(path, os.R_OK):
                    with open(path, errors="replace") as f:
                        text = f.read()
                else:  # written by a scheduler that runs as root
                    text = subprocess.run(["sudo", "-n", "cat", path], capture_output=True,
                                          text=True, errors="replace", timeout=30).stdout
                log("---- %s (last 60 lines)" % path)
                sys.stderr.write("".join(text.splitlines(True)[-60:]))


def main(argv):
    keep = False
    if argv and argv[0] == "--keep":
        keep, argv = True, argv[1:]
    if not argv:
        log("usage: harness.py [--keep] PROGRAM [ARGS...]")
        return 2

    os.environ["PATH"] = ":".join([os.environ.get("PATH", "")] +
                                  [d for d in SBIN if d not in os.environ.get("PATH", "").split(":")])
    cupsd = shutil.which("cupsd")
    if cupsd is None:
        log("cupsd is not installed (scripts/install-deps.sh --test installs it)")
        return 1
    if not AS_ROOT and subprocess.run(["sudo", "-n", "true"], stdin=subprocess.DEVNULL,
                                      capture_output=True).returncode != 0:
        log("cups-pdf prints only under a scheduler running as root: this user needs sudo "
            "(scripts/test.sh asks for it once at the start)")
        return 1
    peer_cred_in = peer_cred_file(cupsd)

    root = tempfile.mkdtemp(prefix="fib-print-")
    if len(root) > 60:  # socket paths must fit in 108 bytes
        os.rmdir(root)
        root = tempfile.mkdtemp(prefix="fib-print-", dir="/tmp")
    # The scheduler's filters run as lp and need to get through to the spool and temp folders.
    os.chmod(root, 0o755)
    daemons = []
    rc = 1

    def on_signal(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)

    try:
        full = Daemon(root, "full", cupsd, peer_cred_in)
        empty = Daemon(root, "empty", cupsd, peer_cred_in)
        daemons = [full, empty]
        for d in daemons:
            d.start()
        full.run("lpadmin", "-p", "NotePDF", "-v", "cups-pdf:/", "-E", "-P", PPD, "-o", "PageSize=A4")
        full.run("lpadmin", "-p", "NoteLetter", "-v", "cups-pdf:/", "-E", "-P", PPD,
                 "-o", "PageSize=Letter", "-o", "media=Letter")
        full.run("lpadmin", "-d", "NotePDF")
        log(full.run("lpstat", "-d", "-p").strip())

        user = pwd.getpwuid(os.getuid()).pw_name
        env = dict(os.environ)
        for var in ("LPDEST", "PRINTER"):
            env.pop(var, None)
        # The client's own lpoptions must not choose a destination for it.
        home = os.path.join(root, "home")
        os.makedirs(home)
        env["HOME"] = home
        env["CUPS_SERVER"] = full.sock
        env["FIB_CUPS_SERVER"] = full.sock
        env["FIB_CUPS_EMPTY_SERVER"] = empty.sock
        env["FIB_CUPS_DIR"] = root
        env["FIB_PDF_DIR"] = pdf_dir_for(user)
        log("pages of user %s go to %s" % (user, env["FIB_PDF_DIR"]))
        rc = subprocess.run(argv, env=env, preexec_fn=die_with_harness).returncode
    except Exception as e:  # noqa: BLE001 - report and fail, then clean up
        log("error:", e)
        rc = 1
    finally:
        for d in daemons:
            d.stop()
        if rc != 0 or keep:
            for d in daemons:
                d.show_logs()
            log("kept", root)
        else:
            shutil.rmtree(root, ignore_errors=True)
            if os.path.exists(root) and not AS_ROOT:
                # What the scheduler made as root.
                subprocess.run(["sudo", "-n", "rm", "-rf", "--", root], timeout=60)
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
