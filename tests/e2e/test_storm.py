#!/usr/bin/python3
"""Make Excuses under a storm of clicks on a real X server: one request at a time, each click
answered in turn, the home layout at the end, and input that arrives during a request handled
only after it."""
import os
import re
import select
import subprocess
import threading
import time

import test_main_window as mw
import xsession
from xsession import SessionTest, wait_until

# Besides the program's own traces, the mouse events it receives from the X server (a window
# manager busy with other work may keep some of a fast storm's clicks to itself).
INPUT_TRACE = {"QT_LOGGING_RULES": "qt.qpa.input.events.debug=true"}
EXCUSES = 100  # numbered from 1
STORM = 200
MAKE_EXCUSES = ("Main", "DBPush2")
AWAY = (120, 200)  # a place on the face in Main's client area, away from every button


def presses(log):
    return len(re.findall(r"^qt\.qpa\.input\.events: XI2 mouse press, button 1\b", log, re.M))


def motion_at(log, since, x, y):
    """Whether the program received the pointer's motion to x, y (in its window) after `since`."""
    for m in re.finditer(r"^qt\.qpa\.input\.events: XI2 mouse motion (-?[\d.]+),(-?[\d.]+),", log[since:], re.M):
        if (round(float(m.group(1))), round(float(m.group(2)))) == (x, y):
            return True
    return False


def requests(log):
    """The program's request trace as (event, what, excuse index or None)."""
    found = []
    for m in re.finditer(r"^fibwright\.request: (begin|end): (\w+)(?: (-?\d+))?$", log, re.M):
        found.append((m.group(1), m.group(2), int(m.group(3)) if m.group(3) else None))
    return found


class StormTest(SessionTest):

    def assert_one_at_a_time(self, trace):
        """Each request ends before the next begins, and the excuses come from the table."""
        open_request = None
        for event, what, index in trace:
            if event == "begin":
                self.assertIsNone(open_request, "%s began while %s was running" % (what, open_request))
                open_request = what
            else:
                self.assertEqual(open_request, what, "an end of %s that did not begin" % what)
                open_request = None
                if what == "excuse":
                    self.assertTrue(1 <= index <= EXCUSES, "excuse %d is not in the table" % index)
        self.assertIsNone(open_request, "%s never ended" % open_request)

    def test_click_storm(self):
        self.start_main(**INPUT_TRACE)
        self.wait_shot("storm-before", mw.home_layout_problems)
        self.x.move_pointer(*self.x.control_point(self.main, *MAKE_EXCUSES))

        started = time.monotonic()
        self.x.x("xdotool", "click", "--repeat", str(STORM), "--delay", "8", "1")
        sent = time.monotonic() - started
        print("%d clicks sent in %.2f s" % (STORM, sent))

        # The pointer then leaves the button. The X server holds the storm's clicks back in order
        # while the window manager looks at each, and lets this motion follow only after the last
        # of them: once the program has received the motion, it has received every press it ever
        # will, and each of those must be answered, one request after the other.
        since = self.app.mark()
        ox, oy = self.main_origin()
        g = self.x.geometry(self.main)
        self.x.move_pointer(ox + AWAY[0], oy + AWAY[1])
        wait_until(lambda: motion_at(self.app.log(), since, ox + AWAY[0] - g.x, oy + AWAY[1] - g.y),
                   "the program to receive the pointer's motion after the storm", timeout=60)
        received = presses(self.app.log())
        log = wait_until(lambda: len(requests(self.app.log())) >= 2 * received and self.app.log(),
                         "a request for each of the %d presses" % received, timeout=60)
        trace = requests(log)
        print("%d presses reached the program, %d requests ran" % (received, len(trace) // 2))
        self.assertGreater(received, STORM // 2, "most of the storm did not reach the program")
        self.assertEqual(presses(log), received, "a press after the motion that followed the storm")
        self.assertEqual(len(trace), 2 * received, "not one request for each click")
        self.assert_one_at_a_time(trace)
        self.wait_shot("storm-after", mw.home_layout_problems)
        self.assertTrue(self.app.running())

        # Still responsive: one more click is one more request.
        self.click_main(MAKE_EXCUSES)
        wait_until(lambda: len(requests(self.app.log())) == len(trace) + 2, "one more request")
        self.assertEqual([self.main], self.x.visible(self.app.pid))

    def test_keys_during_a_request_wait(self):
        # The program's standard error is a pipe this test can fill: the program's next trace
        # line, the one that says the request has begun, then waits until the test reads again,
        # and the request with it. Alt+H pressed meanwhile arrives during the request.
        held = HeldPipe()
        proc = subprocess.Popen([self.binary], env=self.x.env(QT_LOGGING_RULES=xsession.TRACE_RULES),
                                cwd=self.x.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=held.program_end, start_new_session=True, preexec_fn=xsession._die_with_parent)
        try:
            self.main = self.x.wait_window("Fibwright 1.23", proc.pid)
            wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed")
            wait_until(lambda: "fibwright.paint: first frame: Main" in held.read_program(), "the first frame of Main")
            self.x.ping(self.main)
            self.x.activate(self.main)
            self.x.move_pointer(*self.x.control_point(self.main, *MAKE_EXCUSES))

            # The click has reached the program once it is stuck writing its next trace line.
            held.hold()
            self.x.x("xdotool", "click", "1")
            wait_until(lambda: held.program_waits(proc.pid), "the program to wait on its trace line")
            self.x.key("alt+h")
            self.assertTrue(held.program_waits(proc.pid), "the program went on while its trace line was held")
            self.assertEqual([self.main], self.x.visible(proc.pid), "a window changed while the request was held")
            self.assertNotIn("begin", held.read_program(), "the request was not held")

            held.release()
            shown = wait_until(lambda: [w for w in self.x.visible(proc.pid) if w != self.main],
                               "the help window")
            wait_until(lambda: "end: help" in held.read_program(), "the end of the help request")
            trace = requests(held.read_program())
            self.assertEqual([(e, w) for e, w, _ in trace],
                             [("begin", "excuse"), ("end", "excuse"), ("begin", "help"), ("end", "help")])
            self.assert_one_at_a_time(trace)
            self.assertEqual(shown, self.x.visible(proc.pid), "Main is still on screen")
        finally:
            held.release()
            proc.terminate()
            proc.wait(timeout=xsession.WATCHDOG)
            held.close()


class HeldPipe:
    """A pipe for a program's output that the test can fill, so that the program's next write
    waits until the test lets it go. Otherwise it is read as it comes."""

    FILLER = b"#\n"  # whole lines of our own, each written in one piece (pipes keep small writes whole)

    def __init__(self):
        self.r, self.w = os.pipe()
        # The program gets a write end of its own (an open of the pipe anew, not a copy of ours),
        # so that its writes block while ours are made not to.
        self.program_end = os.open("/proc/self/fd/%d" % self.w, os.O_WRONLY)
        os.set_blocking(self.w, False)
        self.pipe = os.readlink("/proc/self/fd/%d" % self.w)  # "pipe:[inode]"
        self.data = b""
        self.lock = threading.Lock()
        self.reading = threading.Event()
        self.reading.set()
        self.paused = threading.Event()  # set while the reader keeps its hands off the pipe
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.closed:
            if not self.reading.is_set():
                self.paused.set()
                self.reading.wait()
                self.paused.clear()
                continue
            ready, _, _ = select.select([self.r], [], [], 0.05)
            if ready and self.reading.is_set() and not self.closed:
                chunk = os.read(self.r, 65536)
                with self.lock:
                    self.data += chunk

    def hold(self):
        self.reading.clear()
        if not self.paused.wait(xsession.WATCHDOG):
            raise xsession.Timeout("the reader did not stop")
        for size in (2048, 1):
            try:
                while True:
                    os.write(self.w, self.FILLER * size)
            except BlockingIOError:
                pass

    def release(self):
        self.reading.set()

    def program_waits(self, pid):
        """Whether the program's main thread is in a write to this pipe, which cannot go on."""
        try:
            with open("/proc/%d/syscall" % pid) as f:
                fields = f.read().split()
        except OSError:
            return False
        # write(2) and writev(2) on x86-64, and the descriptor they write to.
        if len(fields) < 2 or fields[0] not in ("1", "20"):
            return False
        try:
            return os.readlink("/proc/%d/fd/%d" % (pid, int(fields[1], 16))) == self.pipe
        except OSError:
            return False

    def read_program(self):
        """What the program wrote so far, without our filler."""
        with self.lock:
            text = self.data.decode(errors="replace")
        return "\n".join(line for line in text.splitlines() if line != "#")

    def close(self):
        self.closed = True
        self.reading.set()
        self.reader.join(timeout=5)
        for fd in (self.r, self.w, self.program_end):
            os.close(fd)

if __name__ == "__main__":
    xsession.main("storm")
