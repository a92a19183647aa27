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
import xsession  # noqa: E402
from xsession import settle, wait_until  # noqa: E402

MAKE_EXCUSES = (58, 21)  # centre of the button in Main's client area, at 96 DPI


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
        settle(0.5)
        g = x.geometry(main_win)
        client_h = 282 * scale
        x.click(g.x + MAKE_EXCUSES[0] * scale, g.y + g.h - client_h + MAKE_EXCUSES[1] * scale)
        x.move_pointer(0, x.screen[1] - 1)  # no tooltip in the picture
        settle(1.0)
        x.x("import", "-window", str(x.frame(main_win)), os.path.abspath(args.out))
        app.stop()
    print("wrote", args.out)


if __name__ == "__main__":
    main()
