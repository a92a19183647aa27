#!/usr/bin/python3
"""Makes the README's picture of the main window: starts the program on a private X server with
openbox, asks it for one excuse and saves the framed window as a PNG.

    scripts/screenshot.py PATH-TO-FIBWRIGHT OUT.png [--dpi 192]
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import test_main_window as mw  # noqa: E402
import xsession  # noqa: E402
from xsession import wait_pixels, wait_until  # noqa: E402

MAKE_EXCUSES = ("Main", "DBPush2")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("out")
    ap.add_argument("--dpi", type=int, default=96)
    args = ap.parse_args()
    scale = max(1, round(args.dpi / 96))
    with tempfile.TemporaryDirectory() as shots, \
            xsession.XSession(shots, "shot", (640 * scale, 480 * scale),
                              args.dpi if args.dpi != 96 else None) as x:
        app = x.launch(os.path.abspath(args.binary))
        main_win = x.wait_window("Fibwright 1.23", app.pid)
        wait_until(lambda: x.frame(main_win) != main_win, "Main to be framed")
        x.wait_painted(app, main_win, "Main", 0)
        since = app.mark()
        x.click_control(main_win, *MAKE_EXCUSES, scale=scale)
        x.move_pointer(0, x.screen[1] - 1)  # no tooltip in the picture
        # The talking runs inside the click; the home layout with the excuse is painted once it
        # has ended, and shows no window: its pixels say when.
        app.wait_log(r"^fibwright\.request: end: excuse \d+$", since, "the end of the request")

        wait_pixels(lambda: x.client_shot(main_win, "Main", "main", scale),
                    lambda shot: mw.home_layout_problems(*shot), "the home layout after the excuse")
        x.ping(main_win)
        x.x("import", "-window", str(x.frame(main_win)), os.path.abspath(args.out))
        app.stop()
    print("wrote", args.out)


if __name__ == "__main__":
    main()
