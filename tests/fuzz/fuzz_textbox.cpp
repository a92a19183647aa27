// The text boxes' limit on arbitrary text: what of an insertion (a paste, a middle-click, an
// input method's commit) goes into a box of at most 20 characters in place of its selection.
// Input: the cursor and the selection's other end (each byte modulo the old text's length + 1),
// one byte of flags (0x01: the fields are UTF-16 little-endian, else UTF-8), then the old text
// and the insertion separated by 0xFF.
#include "fuzzsupport.h"

#include "platform/controls/textbox.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

constexpr int kMaxChars = 20;

bool isControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

QString withoutControls(const QString &s)
{
    QString out;
    std::copy_if(s.begin(), s.end(), std::back_inserter(out), [](QChar c) { return !isControl(c); });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    std::vector<QString> parts = fuzz::fields(data + 3, size - 3, data[2] & 0x01);
    parts.resize(2);
    const QString &old = parts[0], &insertion = parts[1];
    const qsizetype cursor = data[0] % (old.size() + 1), anchor = data[1] % (old.size() + 1);
    const qsizetype start = std::min(cursor, anchor), end = std::max(cursor, anchor);

    const QString piece = platform::TextBox::fitting(old, end - start, insertion, kMaxChars);
    // As the box edits: the piece in place of the selection, or nothing at all when it is empty.
    const QString after = piece.isEmpty() ? old : old.left(start) + piece + old.mid(end);

    const auto expect = [&](bool ok, const char *what) {
        fuzz::check(ok, what, [&] {
            return QStringLiteral("old %1, selection %2-%3, insertion %4\npiece %5")
                .arg(fuzz::shown(old))
                .arg(start)
                .arg(end)
                .arg(fuzz::shown(insertion), fuzz::shown(piece));
        });
    };
    const qsizetype kept = old.size() - (end - start);
    const QString clean = withoutControls(insertion);
    expect(std::none_of(piece.begin(), piece.end(), isControl), "a control character inserted");
    expect(piece.isEmpty() || clean.startsWith(piece), "the piece is not the start of the insertion");
    expect(piece.isEmpty() || after.size() <= kMaxChars, "more than the limit after an insertion");
    expect(kept < kMaxChars || piece.isEmpty(), "an insertion into a full box");
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, clean);
    boundaries.setPosition(piece.size());
    expect(piece.isEmpty() || piece.size() == clean.size() || boundaries.isAtBoundary(),
           "a character of the insertion split");
    if (piece.size() < clean.size())
        expect(kept + boundaries.toNextBoundary() > kMaxChars, "less inserted than fits");
    // What the box held is all still there, and the box's own rule accepts the edit whole.
    if (platform::TextBox::fitted(old, kMaxChars) == old)
        expect(platform::TextBox::fitted(after, kMaxChars) == after, "the box's limit would cut the edited text");
    return 0;
}
