#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora under seeds/ from the test data and a few hand-picked
texts: the excuses, the thanks caption, names in several scripts, combining marks, emoji with
modifiers, right-to-left text, control characters, the sharp s. Inputs a long run found
(seeds/*/found-*) are kept beside them and left alone here."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
data = here.parent / "data"
excuses = [l for l in (data / "excuses.txt").read_text(encoding="utf-8").splitlines() if l]
assert len(excuses) == 100
captions = {}
for row in (data / "layouts.tsv").read_text(encoding="utf-8").splitlines():
    if not row.startswith("#"):
        f = row.split("\t")
        captions[(f[0], f[1])] = f[11]

# The fonts of the layouts, in the order fuzz_linebreak numbers them.
BOLD, BOLD_ITALIC_12, BOLD_ITALIC, BOLD_UNDERLINE, BOLD_12, REGULAR, SCRIPT = range(7)
NAMES = [
    ("Ann", "Mr. Smith", "Bob"),
    ("José Müller", "Łukasz Wąsik", "Straße"),
    ("Αλέξανδρος", "Σίσυφος", "ΐΰ ŉ ǰ"),
    ("Анна Каренина", "Пётр", "ёлка"),
    ("山田太郎", "李小龍", "田中"),
    ("नमस्ते", "ठीक है", "क्षत्रिय"),
    ("שלום", "مرحبا", "عائشة"),
    ("👍🏽 ✋🏿", "👨‍👩‍👧‍👦", "🇩🇪🇫🇷🏳️‍🌈"),
    ("e\u0301\u0302\u0303", "a\tb\r", "\u0000\u007f\u0085\u200e"),
    ("ß" * 20, "ﬀ ﬁ ﬂ", "ǅ ǈ ǋ ɐ"),
]
COMBINING = "e\u0301\u0302\u0303 Z\u0351\u0352\u0353\u0354\u0355 a\u0308 \u0301x"
EMOJI = "👍🏽 👨‍👩‍👧‍👦 🇩🇪🇫🇷🇮 🏳️‍🌈 ✋🏿 1️⃣"
RTL = "שלום עולם مرحبا بالعالم abc"
CONTROLS = "a\tb\rc\u0000d\u007f e\u0085f\u200bg\u2028h\u202eij"
SHARP_S = "Straße GROẞ ßßßß ﬃ"


def write(folder, name, content: bytes):
    path = here / "seeds" / folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(content)


def utf16(text):
    """UTF-16 little-endian, lone surrogates written as they are."""
    return text.encode("utf-16-le", "surrogatepass")


def linebreak(name, font, width, text, wide=False):
    header = bytes([font | (0x80 if wide else 0)]) + struct.pack("<H", width - 1)
    write("linebreak", name, header + (utf16(text) if wide else text.encode()))


# Four excuses a file, so that each stays under the run's length limit (-max_len in CMakeLists.txt):
# in the balloon's font and width, and quoted in the note's reason box.
for i in range(25):
    group = excuses[i * 4:i * 4 + 4]
    if i % 2:
        linebreak(f"excuses-{i + 1:02}", SCRIPT, 333, "\n".join(f"`{e}'" for e in group))
    else:
        linebreak(f"excuses-{i + 1:02}", BOLD, 178, "\n".join(group))
linebreak("thanks", BOLD, 241, captions[("Main", "Label3")])
linebreak("software", BOLD_ITALIC_12, 88, captions[("Main", "Label2")])
linebreak("help", BOLD_ITALIC, 431, captions[("frmHelp", "lblReveal")])
linebreak("names-1", SCRIPT, 217, "\n".join(" ".join(n) for n in NAMES[:4]))
linebreak("names-2", SCRIPT, 217, "\n".join(" ".join(n) for n in NAMES[4:7]))
linebreak("combining", BOLD_UNDERLINE, 20, COMBINING)
linebreak("emoji", BOLD, 30, EMOJI)
linebreak("rtl", REGULAR, 40, RTL)
linebreak("controls", REGULAR, 10, CONTROLS)
linebreak("sharp-s", BOLD_12, 40, SHARP_S)
linebreak("blanks", BOLD, 30, "   aaa    bbb          cccccc   \n\n      ")
linebreak("one-pixel", BOLD, 1, "Go Ahead, Make An Excuse!!")
linebreak("surrogates", BOLD, 50, "ab\ud800cd \udc00 x\udbff", wide=True)


def textbox(name, old, insertion, cursor=0, anchor=None, wide=False):
    anchor = cursor if anchor is None else anchor
    enc = utf16 if wide else (lambda t: t.encode())
    write("textbox", name, bytes([cursor, anchor, 1 if wide else 0]) + enc(old) + b"\xff" + enc(insertion))


textbox("excuses", "", "\n".join(excuses))
textbox("excuse", "Dear ", excuses[0], cursor=5)
textbox("in-front", "Jonathan Smithers", "Dr. ")
textbox("over-selection", "abcdefghijklmnopqrst", "0123456789XYZ", cursor=5, anchor=10)
textbox("emoji-at-edge", "abcdefghijklmnopqrs", "👍🏽", cursor=19)
textbox("combining", "abcdefghijklmnopq", COMBINING, cursor=17)
textbox("flags", "abcdefghijklmnop", "🇩🇪🇫🇷🇮🇹", cursor=16)
textbox("family", "", "👨‍👩‍👧‍👦" * 3)
textbox("controls", "ab", CONTROLS, cursor=2)
textbox("sharp-s", "STRASSE", "ß" * 21, cursor=3)
textbox("rtl", "שלום", RTL, cursor=4)
textbox("names", "José", " " + " ".join(n[0] for n in NAMES[1:5]), cursor=4)
textbox("upper-cased", "S" * 30, "x", cursor=30 % 31)
textbox("thanks", "", captions[("Main", "Label3")])
textbox("surrogates", "ab\ud83d", "\ude00cd\udc00", cursor=3, wide=True)

for i, (who, to, desk) in enumerate(NAMES):
    write("compose", f"names-{i + 1:02}", b"\xff".join(t.encode() for t in [who, to, desk, excuses[i * 10]]))
write("compose", "thanks", b"\xff".join(t.encode() for t in ["", "", "", captions[("Main", "Label3")]]))


# Print servers' answers (IPP messages) and papersize files.
def ipp_attr(tag, name, value):
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def ipp_answer(status, *groups):
    out = struct.pack(">BBHI", 2, 0, status, 1)
    for group_tag, attrs in groups:
        out += bytes([group_tag]) + b"".join(attrs)
    return out + b"\x03"


def media_col(x, y):
    size = (ipp_attr(0x4A, b"", b"x-dimension") + ipp_attr(0x21, b"", struct.pack(">i", x))
            + ipp_attr(0x4A, b"", b"y-dimension") + ipp_attr(0x21, b"", struct.pack(">i", y))
            + ipp_attr(0x37, b"", b""))
    return (ipp_attr(0x34, b"media-col-default", b"") + ipp_attr(0x4A, b"", b"media-size")
            + ipp_attr(0x34, b"", b"") + size + ipp_attr(0x37, b"", b""))


OPERATION = (0x01, [ipp_attr(0x47, b"attributes-charset", b"utf-8"),
                    ipp_attr(0x48, b"attributes-natural-language", b"en")])
write("printanswer", "default-a4", ipp_answer(0, OPERATION, (0x04, [
    ipp_attr(0x42, b"printer-name", b"NotePDF"), media_col(21000, 29700),
    ipp_attr(0x44, b"media-default", b"iso_a4_210x297mm")])))
write("printanswer", "default-letter-by-name", ipp_answer(0, OPERATION, (0x04, [
    ipp_attr(0x42, b"printer-name", b"NoteLetter"), ipp_attr(0x44, b"media-default", b"na_letter_8.5x11in")])))
write("printanswer", "job-created", ipp_answer(0, OPERATION, (0x02, [
    ipp_attr(0x21, b"job-id", struct.pack(">i", 42)), ipp_attr(0x23, b"job-state", struct.pack(">i", 3))])))
write("printanswer", "not-found", ipp_answer(0x0406, (0x01, OPERATION[1] + [
    ipp_attr(0x41, b"status-message", b"The printer or class does not exist.")])))
write("printanswer", "papersize", b"# the office's paper\n\n   executive  # for the boss\nletter\n")
write("printanswer", "papersize-media", b"om_card_100x150mm\n")

# The print helper's reports, as the program reads them from its pipe.
REPORT_START = b"fibwright-print 1\nserver /run/cups/cups.sock\nstage connecting\nstage answer\n"
write("printreport", "printed", REPORT_START + b"paper name iso_a4_210x297mm\npaper size 21590 27940\nwant page\n"
      b"stage page\ndone 42 NotePDF\n")
write("printreport", "refused", REPORT_START + b"failed The printer NotePDF refused the page: out of paper.\n")
write("printreport", "late-at-the-page", REPORT_START + b"want page\nstage page\nlate\n")
write("printreport", "settings-unread", b"fibwright-print 1\n")
write("printreport", "unknown-protocol", b"fibwright-print 2\nserver x\n")
write("printreport", "after-the-end", REPORT_START + b"late\nstage page\n")
write("printreport", "words-in-utf8", b"fibwright-print 1\nserver h\xc3\xb4te:631\nfailed Le serveur a dit \xe2\x80\x9cnon\xe2\x80\x9d.\n")
