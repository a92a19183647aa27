"""The X displays and ports one test run may take, and a listener of the run's own that never answers.

FIB_TEST_DISPLAYS=FIRST-LAST (100-199 when unset) names the display numbers the run's X servers
take; the run's own TCP listeners take the ports of those displays (6000 + N), which its X
servers leave alone (they listen on no TCP port). Two runs on one machine with ranges apart never
meet: neither takes a display or a port of the other, and neither connects to the other's.
"""
import contextlib
import os
import socket
import threading

DEFAULT = "100-199"
X_TCP_PORT = 6000


def display_numbers():
    """The display numbers of this run, lowest first."""
    text = os.environ.get("FIB_TEST_DISPLAYS") or DEFAULT
    try:
        first, last = (int(part) for part in text.split("-"))
    except ValueError:
        raise RuntimeError("FIB_TEST_DISPLAYS is FIRST-LAST, two display numbers: not %r" % text) from None
    if not 0 <= first <= last < 65536 - X_TCP_PORT:
        raise RuntimeError("FIB_TEST_DISPLAYS: no display numbers in %r" % text)
    return range(first, last + 1)


def display_taken(n):
    """Whether an X server on this machine holds display n (its lock or its socket is there)."""
    return os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n)


@contextlib.contextmanager
def unserved_display():
    """A display of this run that no X server serves, kept so while the block runs: its lock file
    holds this process's number, which an X server of the run or of another takes for one that
    serves it. The highest free one, away from those the X servers take first. None where there
    is none."""
    for n in reversed(display_numbers()):
        lock = "/tmp/.X%d-lock" % n
        if display_taken(n):
            continue
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except OSError:
            continue
        try:
            os.write(fd, b"%10d\n" % os.getpid())  # the format X servers read
            os.close(fd)
            yield n
        finally:
            os.unlink(lock)
        return
    yield None


class SilentListener:
    """Takes every connection, reads what comes and never answers, until closed: on a Unix socket at
    `path`, or else on the loopback at the port of a free display of this run (`display`). `held`
    are the connections taken; `asked` is set once one of them has sent something."""

    def __init__(self, path=None):
        self.path, self.display = path, None
        self.held, self.asked, self._stop = [], threading.Event(), threading.Event()
        if path:
            self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self._sock.bind(path)
            self._sock.listen(8)
        else:
            self._sock = None
            for n in display_numbers():
                try:
                    self._sock = socket.create_server(("127.0.0.1", X_TCP_PORT + n))
                except OSError:
                    continue
                self.display = n
                break
            if self._sock is None:
                raise RuntimeError("no free port among the displays of FIB_TEST_DISPLAYS")
        self._sock.settimeout(0.2)
        self._threads = [threading.Thread(target=self._take, daemon=True)]
        self._threads[0].start()

    def _take(self):
        while not self._stop.is_set():
            try:
                c = self._sock.accept()[0]
            except OSError:
                continue
            self.held.append(c)
            t = threading.Thread(target=self._read, args=(c,), daemon=True)
            self._threads.append(t)
            t.start()

    def _read(self, c):
        c.settimeout(0.2)
        while not self._stop.is_set():
            try:
                if not c.recv(65536):
                    return
                self.asked.set()
            except socket.timeout:
                continue
            except OSError:
                return

    def close(self):
        self._stop.set()
        for t in self._threads:  # the taker first: once it is done, no reader is added
            t.join()
        for c in self.held:
            c.close()
        self._sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
