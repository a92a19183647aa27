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

// Sends `image` as one page to the default destination of the print system: the one named by
// the LPDEST or PRINTER variables or lpoptions, else the server's default. Every exchange with the
// server waits at most `timeoutMs`.
PrintOutcome printPage(const QImage &image, const QString &jobTitle, int timeoutMs = 5000);

} // namespace platform
