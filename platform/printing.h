#pragma once
#include <QByteArray>
#include <QImage>
#include <QPageSize>
#include <QString>

namespace platform {

struct PrintOutcome {
    bool printed = false;
    QString destination; // the printer the page went to
    int jobId = 0;
    QString problem; // in plain words, when not printed
};

// One page holding `image`, each of its pixels 1/64 inch (one and a half times its size on a
// 96-dpi screen), centred across the page one inch from the top, as a PDF. The pixels are
// enlarged by repetition and embedded losslessly, so the page stays crisp.
QByteArray pagePdf(const QImage &image, const QPageSize &size, const QString &title);

// The paper the system prefers for documents made without a printer, as libpaper chooses it: the
// one named by the PAPERSIZE variable, else in the file that PAPERCONF names, else in
// /etc/papersize; A4 where none of them names a paper.
QPageSize systemPaper();

// Writes the page of pagePdf() on the system's paper to the file `path`. The file is written under
// a temporary name in the same folder and renamed into place once complete, so a failure never
// leaves part of a page under `path`, and an existing file is replaced only by a whole one.
// Returns the system's words for a failure, empty when the file was written.
QString savePagePdf(const QImage &image, const QString &path, const QString &title);

// Sends `image` as one page to the default destination of the print system: the one named by
// the LPDEST or PRINTER variables or lpoptions, else the server's default. All the exchanges with
// the server together wait at most `timeoutMs`, so a server that takes the connection and then
// says nothing holds the caller no longer.
PrintOutcome printPage(const QImage &image, const QString &jobTitle, int timeoutMs = 5000);

} // namespace platform
