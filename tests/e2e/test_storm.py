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
from xsession import SessionTest, settle, wait_until

# The program's requests, and the mouse presses it receives from the X server (a window manager
# busy with other work may keep some of a fast storm's clicks to itself).
TRACE = {"QT_LOGGING_RULES": "fibwright.request.debug=true;qt.qpa.input.events.debug=true"}
EXCUSES = 100  # numbered from 1
STORM = 200


def presses(log):
    return len(re.findall(r"^qt\.qpa\.input\.events: XI2 mouse press, button 1\b", log, re.M))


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
        self.start_main(**TRACE)
        _, at = self.wait_shot("storm-before", mw.home_layout_problems)
        ox, oy = self.main_origin()
        cx, cy = mw.centre(mw.BUTTONS["Make Excuses"][0])
        self.x.move_pointer(ox + cx, oy + cy)
        settle(0.2)

        started = time.monotonic()
        self.x.x("xdotool", "click", "--repeat", str(STORM), "--delay", "8", "1")
        sent = time.monotonic() - started
        print("%d clicks sent in %.2f s" % (STORM, sent))

        # Every click that reached the program is answered, one request after the other.
        def quiet():
            before = self.app.log()
            settle(1.0)
            return before == self.app.log() and before
        log = wait_until(quiet, "the program to finish the storm", timeout=60)
        received, trace = presses(log), requests(log)
        print("%d presses reached the program, %d requests ran" % (received, len(trace) // 2))
        self.assertGreater(received, STORM // 2, "most of the storm did not reach the program")
        self.assertEqual(len(trace), 2 * received, "not one request for each click")
        self.assert_one_at_a_time(trace)
        self.wait_shot("storm-after", mw.home_layout_problems)
        self.assertTrue(self.app.running())

        # Still responsive: one more click is one more request.
        self.x.click(ox + cx, oy + cy)
        wait_until(lambda: len(requests(self.app.log())) == len(trace) + 2, "one more request")
        self.assertEqual([self.main], self.x.visible(self.app.pid))

    def test_keys_during_a_request_wait(self):
        # The program's standard error is a pipe this test can fill: the program's next trace
        # line, the one that says the request has begun, then waits until the test reads again,
        # and the request with it. Alt+H pressed meanwhile arrives during the request.
        held = HeldPipe()
        proc = subprocess.Popen([self.binary], env=self.x.env(QT_LOGGING_RULES="fibwright.request.debug=true"),
                                cwd=self.x.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=held.program_end, start_new_session=True, preexec_fn=xsession._die_with_parent)
        try:
            self.main = self.x.wait_window("Fibwright 1.23", proc.pid)
            wait_until(lambda: self.x.frame(self.main) != self.main, "Main to be framed")
            settle(0.5)
            self.x.activate(self.main)
            ox, oy = self.main_origin()
            cx, cy = mw.centre(mw.BUTTONS["Make Excuses"][0])
            self.x.move_pointer(ox + cx, oy + cy)
            settle(0.2)

            held.hold()
            self.x.x("xdotool", "click", "1")
            settle(0.5)
            self.x.key("alt+h")
            settle(0.5)
            self.assertEqual([self.main], self.x.visible(proc.pid), "a window changed while the request was held")
            self.assertNotIn("begin", held.read_program(), "the request was not held")

            held.release()
            shown = wait_until(lambda: [w for w in self.x.visible(proc.pid) if w != self.main],
                               "the help window")
            settle(0.3)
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
        self.data = b""
        self.lock = threading.Lock()
        self.reading = threading.Event()
        self.reading.set()
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.closed:
            self.reading.wait()
            ready, _, _ = select.select([self.r], [], [], 0.05)
            if ready and self.reading.is_set() and not self.closed:
                chunk = os.read(self.r, 65536)
                with self.lock:
                    self.data += chunk

    def hold(self):
        self.reading.clear()
        settle(0.1)  # the reader's last look ends
        for size in (2048, 1):
            try:
                while True:
                    os.write(self.w, self.FILLER * size)
            except BlockingIOError:
                pass

    def release(self):
        self.reading.set()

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
