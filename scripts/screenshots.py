#!/usr/bin/python3
"""Pictures of every window of the program, taken the same way each time, so that two builds can be
compared pixel for pixel.

    scripts/screenshots.py PATH-TO-FIBWRIGHT OUTDIR [--dpi 96|192]
    scripts/screenshots.py --compare DIR_A DIR_B

The first starts the program on a private X server with openbox (640x480 at 96 DPI, or 1280x960
with Xft.dpi 192), walks through its windows and writes two PNGs for each step: NAME-frame.png,
the window with the window manager's frame around it, and NAME-client.png, the program's own
window inside that frame (Main's holds its menu bar above the client area; the help window's and
the note's hold their 1-px border). print-problem-screen.png is the whole screen while the
message of the failed print stands over Main. The steps, in order:

    main-home      Main after start, the balloon saying "Go Ahead, Make An Excuse!!"
    main-about     About Me clicked
    help           the help window after Alt+H
    main-back      Main after the help window's return button
    dialog-empty   Print Excuse clicked the first time (the text cursor in the first box, shown)
    dialog-filled  three names typed, the focus moved on to the Yes button by Tab
    note           the note after Yes
    print-problem  the message of the failed print after Hi (the print server is not there)
    main-after-hi  Main after the message's OK

No excuse is made, since the excuse is picked at random. Every step waits on the program's traces
(QT_LOGGING_RULES="fibwright.*.debug=true": "first frame: NAME" at a window's first paint after
it is shown, "begin: help"/"end: help"), on which of its windows are mapped and active, and on
the pixels standing still over consecutive grabs; the pointer is moved off the windows before
every grab, so that no tooltip or hover shows.

--compare prints, for every PNG in either folder, "same", or how many pixels differ and the box
around them, and exits with 1 when any picture differs or is missing from one folder.
"""
import argparse
import io
import os
import subprocess
import sys
import time

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import xsession  # noqa: E402
from xsession import Timeout, wait_until  # noqa: E402

MAIN_TITLE = "Fibwright 1.23"
DIALOG_TITLE = "Excuse Information"
NAMES = ("Ada Lovelace", "Mr. Smith", "jane doe")
STEPS = ("main-home", "main-about", "help", "main-back", "dialog-empty", "dialog-filled", "note",
         "print-problem", "main-after-hi")
STILL_GRABS = 3        # equal grabs in a row before a picture counts as finished
BLINK_WATCH = 4.0      # seconds a text box is watched for its cursor's blinking
# Where the program is told its print server is. The message of the failed print names this path,
# so it is the same in every run; nothing may be there.
NO_PRINT_SERVER = "/nonexistent/fibwright-shots/cups.sock"


# ---- the tour

class Tour:
    def __init__(self, x, binary, outdir, scale):
        self.x = x
        self.outdir = outdir
        self.s = scale
        self.rects = xsession.layout_rects()
        self.clients = {w: v["client"] for w, v in xsession.WINDOWS.items()}
        self.corner = (x.screen[0] - 1, x.screen[1] - 1)  # nothing of the program is ever there
        self.x.move_pointer(*self.corner)
        home = os.path.join(x.dir, "home")
        os.makedirs(home, exist_ok=True)
        # A print server at a path where there is none: Hi ends in the message of a failed print.
        if os.path.lexists(os.path.dirname(NO_PRINT_SERVER)):
            raise RuntimeError("%s exists; the failed print needs a path with nothing there"
                               % os.path.dirname(NO_PRINT_SERVER))
        self.app = x.launch(binary, QT_LOGGING_RULES="fibwright.*.debug=true", CUPS_SERVER=NO_PRINT_SERVER,
                            HOME=home, LPDEST=None, PRINTER=None)
        self.seen = 0  # how much of the program's log the tour has already waited on

    # ---- what the program says and shows

    def trace(self, message):
        """Waits for a trace line `message` after the last one waited on."""
        def find():
            if not self.app.running():
                raise RuntimeError("the program ended; it said:\n" + self.app.log())
            log = self.app.log()
            pos = self.seen
            for line in log[pos:].splitlines(keepends=True):
                pos += len(line)
                if not line.endswith("\n"):
                    break  # still being written
                text = line.rstrip("\n")
                if text == message or text.endswith(": " + message):
                    self.seen = pos
                    return True
            return False
        wait_until(find, "the trace %r" % message)

    def active(self):
        out = self.x.x("xdotool", "getactivewindow", check=False) or ""
        return int(out) if out.strip() else None

    def showing(self, *wins, active=None):
        """A check that exactly `wins` of the program are mapped (no tooltip, no other window),
        each inside its frame, with `active` (the first of them unless given) holding the focus."""
        want = set(wins)
        active = wins[0] if active is None else active

        def check():
            return (set(self.x.visible(self.app.pid)) == want
                    and all(self.x.frame(w) != w for w in wins)
                    and self.active() == active)
        return check

    def window(self, find, what):
        """Waits for one window of the program that find(visible windows) names."""
        return wait_until(lambda: find(self.x.visible(self.app.pid)), what)

    def other_than(self, *known):
        def find(wins):
            others = [w for w in wins if w not in known]
            return others[0] if len(others) == 1 else None
        return find

    # ---- pointer and keys

    def client_origin(self, win, window):
        """Screen position of the client area's top-left corner: below a menu bar, inside a
        border of the program's own."""
        g = self.x.geometry(win)
        cw, ch = self.clients[window]
        border = (g.w - cw * self.s) // 2
        return g.x + border, g.y + g.h - border - ch * self.s

    def centre(self, win, window, control):
        ox, oy = self.client_origin(win, window)
        left, top, width, height = self.rects[(window, control)]
        return ox + int((left + width / 2) * self.s), oy + int((top + height / 2) * self.s)

    def click(self, win, window, control):
        self.x.move_pointer(*self.centre(win, window, control))
        self.x.x("xdotool", "click", "1")
        self.x.move_pointer(*self.corner)

    def control_box(self, win, frame, window, control):
        """A control's rectangle in a grab of `frame`, as a box for Image.crop."""
        ox, oy = self.client_origin(win, window)
        f = self.x.geometry(frame)
        left, top, width, height = self.rects[(window, control)]
        x0, y0 = ox - f.x + int(left * self.s), oy - f.y + int(top * self.s)
        return x0, y0, x0 + int(width * self.s), y0 + int(height * self.s)

    # ---- pictures

    def grab(self, win):
        r = subprocess.run(["import", "-silent", "-window", str(win), "png:-"], env=self.x.env(),
                           capture_output=True, timeout=xsession.WATCHDOG)
        if r.returncode != 0:
            raise RuntimeError("import failed: %s" % r.stderr.decode(errors="replace").strip())
        return Image.open(io.BytesIO(r.stdout)).convert("RGB")

    def still(self, win, ready, accept=lambda img: True, grabs=STILL_GRABS):
        """The picture of `win` once `ready()` holds and `grabs` grabs in a row are equal and
        accepted."""
        run = []

        def step():
            if not ready():
                run.clear()
                return None
            img = self.grab(win)
            if not ready() or not accept(img):
                run.clear()
                return None
            if run and img.tobytes() != run[-1].tobytes():
                run.clear()
            run.append(img)
            return img if len(run) >= grabs else None
        return wait_until(step, "a still picture of window %s" % win)

    def blinking(self, win, ready):
        """The picture of `win` with its text cursor drawn: the darker of the two states it blinks
        between (a picture that never changes while watched is taken as it is); and whether it
        blinked."""
        states = []  # pictures that stood still for two grabs, in the order seen
        started = time.monotonic()

        def step():
            img = self.still(win, ready, grabs=2)
            if not states or img.tobytes() != states[-1].tobytes():
                states.append(img)
            if len(states) >= 3 and states[-3].tobytes() == states[-1].tobytes():
                return min(states[-2:], key=lambda i: sum(i.tobytes())), True
            if len(states) == 1 and time.monotonic() - started > BLINK_WATCH:
                return states[0], False
            return None
        return wait_until(step, "the text cursor of window %s to blink" % win)

    def save(self, name, frame, win, img, note=""):
        f, c = self.x.geometry(frame), self.x.geometry(win)
        img.save(os.path.join(self.outdir, name + "-frame.png"))
        box = (c.x - f.x, c.y - f.y, c.x - f.x + c.w, c.y - f.y + c.h)
        img.crop(box).save(os.path.join(self.outdir, name + "-client.png"))
        print("%-14s frame %dx%d, client %dx%d%s" % (name, f.w, f.h, c.w, c.h, note))

    def take(self, name, win, ready, **kw):
        frame = self.x.frame(win)
        img = self.still(frame, ready, **kw)
        self.save(name, frame, win, img)
        return img

    # ---- the steps

    def run(self):
        x = self.x
        self.trace("first frame: Main")
        main = x.wait_window(MAIN_TITLE, self.app.pid)
        home = self.take("main-home", main, self.showing(main))

        frame = x.frame(main)
        ok = self.control_box(main, frame, "Main", "Command1")
        self.click(main, "Main", "DBPush3")
        self.take("main-about", main, self.showing(main),
                  accept=lambda img: img.crop(ok).tobytes() != home.crop(ok).tobytes())
        self.click(main, "Main", "Command1")

        x.key("alt+h")
        self.trace("begin: help")
        self.trace("end: help")
        self.trace("first frame: frmHelp")
        help_win = self.window(self.other_than(main), "the help window")
        self.take("help", help_win, self.showing(help_win))

        self.click(help_win, "frmHelp", "DBPush1")
        self.trace("first frame: Main")
        self.take("main-back", main, self.showing(main))

        self.click(main, "Main", "DBPush4")
        self.trace("first frame: frmExcuseInfo")
        dialog = x.wait_window(DIALOG_TITLE, self.app.pid)
        ready = self.showing(dialog)
        frame = x.frame(dialog)
        empty, blinked = self.blinking(frame, ready)
        self.save("dialog-empty", frame, dialog, empty, "" if blinked else "; no text cursor blinked")

        # The boxes take their names in tab order; the last Tab puts the focus on Yes, whose
        # focus mark shows that the keys have all been handled and no text cursor is left.
        for i, name in enumerate(NAMES):
            if i:
                x.key("Tab")
            x.type(name)
        x.key("Tab")
        yes = self.control_box(dialog, frame, "frmExcuseInfo", "DBPush1")
        self.take("dialog-filled", dialog, ready,
                  accept=lambda img: img.crop(yes).tobytes() != empty.crop(yes).tobytes())

        self.click(dialog, "frmExcuseInfo", "DBPush1")
        self.trace("first frame: excuseme")
        note = self.window(self.other_than(main, dialog), "the note")
        self.take("note", note, self.showing(note))

        self.click(note, "excuseme", "DBPush1")
        self.trace("first frame: Main")
        box = self.window(self.other_than(main, note), "the message of the failed print")
        ready = self.showing(box, main)
        self.take("print-problem", box, ready)
        screen = self.still("root", ready)
        screen.save(os.path.join(self.outdir, "print-problem-screen.png"))

        x.key("Return")
        self.take("main-after-hi", main, self.showing(main))


def shoot(binary, outdir, dpi):
    scale = dpi // 96
    os.makedirs(outdir, exist_ok=True)
    with xsession.XSession(outdir, "shots", (640 * scale, 480 * scale), dpi if dpi != 96 else None) as x:
        tour = Tour(x, binary, outdir, scale)
        try:
            tour.run()
        except BaseException:
            print("---- the program said:\n" + tour.app.log(), file=sys.stderr)
            raise
        finally:
            tour.app.stop()


# ---- comparing two folders

def difference(a, b):
    """(number of differing pixels, their bounding box) of two pictures of one size."""
    diff = ImageChops.difference(a.convert("RGB"), b.convert("RGB"))
    r, g, bl = diff.split()
    mask = ImageChops.lighter(ImageChops.lighter(r, g), bl).point(lambda v: 255 if v else 0)
    return mask.histogram()[255], mask.getbbox()


def compare(dir_a, dir_b):
    def pngs(d):
        return {n for n in os.listdir(d) if n.lower().endswith(".png")}
    names_a, names_b = pngs(dir_a), pngs(dir_b)
    bad = 0
    for name in sorted(names_a | names_b):
        if name not in names_a or name not in names_b:
            print("%s: missing in %s" % (name, dir_a if name not in names_a else dir_b))
            bad += 1
            continue
        a, b = Image.open(os.path.join(dir_a, name)), Image.open(os.path.join(dir_b, name))
        if a.size != b.size:
            print("%s: size %dx%d against %dx%d" % (name, a.width, a.height, b.width, b.height))
            bad += 1
            continue
        n, bbox = difference(a, b)
        if n == 0:
            print("%s: same" % name)
        else:
            x0, y0, x1, y1 = bbox
            print("%s: %d pixels differ, within x %d..%d, y %d..%d (%dx%d)"
                  % (name, n, x0, x1 - 1, y0, y1 - 1, x1 - x0, y1 - y0))
            bad += 1
    print("%d of %d pictures differ or are missing" % (bad, len(names_a | names_b)))
    return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser(
        usage="%(prog)s PATH-TO-FIBWRIGHT OUTDIR [--dpi 96|192]\n       %(prog)s --compare DIR_A DIR_B",
        description=__doc__.split("\n\n")[0])
    ap.add_argument("--compare", nargs=2, metavar=("DIR_A", "DIR_B"),
                    help="compare the PNGs of two folders instead of taking pictures")
    ap.add_argument("--dpi", type=int, choices=(96, 192), default=96,
                    help="96: a 640x480 screen; 192: 1280x960 with Xft.dpi 192 (default 96)")
    ap.add_argument("binary", nargs="?", metavar="PATH-TO-FIBWRIGHT", help="the program to picture")
    ap.add_argument("outdir", nargs="?", metavar="OUTDIR", help="where the PNGs go (made if missing)")
    args = ap.parse_args()
    if args.compare:
        if args.binary:
            ap.error("--compare takes two folders and nothing else")
        for d in args.compare:
            if not os.path.isdir(d):
                ap.error("%s is not a folder" % d)
        sys.exit(compare(*args.compare))
    if not args.binary or not args.outdir:
        ap.error("give PATH-TO-FIBWRIGHT and OUTDIR, or --compare DIR_A DIR_B")
    if not os.access(args.binary, os.X_OK):
        ap.error("%s is not an executable" % args.binary)
    try:
        shoot(os.path.abspath(args.binary), os.path.abspath(args.outdir), args.dpi)
    except Timeout as e:
        print("screenshots: %s" % e, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
