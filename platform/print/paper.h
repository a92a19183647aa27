#pragma once
#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// The paper a name stands for, whoever wrote it: libpaper's names ("a4", "letter", in any case),
// the print system's media names ("A4", "Letter", "na_letter_8.5x11in", "iso_a5_148x210mm"), and
// a self-describing name of any other size ("custom_card_100x150mm"). None for a name it does
// not know.
std::optional<QPageSize> paperNamed(QStringView name);

// At most `limit` bytes of the regular file at `path`; empty for anything else (a folder, a FIFO,
// a device, a file that cannot be opened), without ever waiting for a writer.
QByteArray readSmallFile(const QString &path, qsizetype limit = 4096);

// The first word of the text of a papersize file: blanks and everything from a '#' to the end of
// its line are ignored.
QString firstPaperWord(const QByteArray &text);

// The paper the system prefers for documents made without a printer, as libpaper chooses it: the
// one named by the PAPERSIZE variable, else in the file that PAPERCONF names, else in
// /etc/papersize; A4 where none of them names a paper it knows.
QPageSize systemPaper();

} // namespace platform
