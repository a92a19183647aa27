#!/usr/bin/python3
"""Make Excuses under a storm of clicks on a real X server: one request at a time, each click
answered in turn, the home layout at the end, and input that arrives during a request handled
only after it."""
import re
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
        self.start_main(**TRACE)
        self.wait_shot("keys-before", mw.home_layout_problems)
        ox, oy = self.main_origin()
        cx, cy = mw.centre(mw.BUTTONS["Make Excuses"][0])
        self.x.move_pointer(ox + cx, oy + cy)
        settle(0.2)
        # The click and Alt+H leave in one go: Alt+H is queued while the request runs.
        self.x.x("xdotool", "click", "1", "key", "alt+h")
        shown = wait_until(lambda: [w for w in self.x.visible(self.app.pid) if w != self.main],
                           "the help window")
        settle(0.3)
        trace = requests(self.app.log())
        self.assertEqual([(e, w) for e, w, _ in trace],
                         [("begin", "excuse"), ("end", "excuse"), ("begin", "help"), ("end", "help")])
        self.assert_one_at_a_time(trace)
        self.assertEqual(shown, self.x.visible(self.app.pid), "Main is still on screen")


if __name__ == "__main__":
    xsession.main("storm")
