#pragma once
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QString>

namespace platform {

// How printing or saving a page ended: `problem` says what went wrong in the user's words, and
// is empty when it went through.
struct Result {
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

// A page sent to a printer.
struct PrintResult : Result {
    QString destination; // the printer the page went to, where one was found
    int jobId = 0;       // the print server's number for the job, once it took one
    // The program was asked to end while the page was on its way: whatever the caller meant to
    // do next is not wanted any more.
    bool abandoned = false;
};

// Words laid under a page's picture, invisible: what a reader of the file finds, copies and has
// read aloud where the picture shows them. The text starts at `baseline`, in the picture's
// layout pixels; a `width` above 0 stretches or narrows it, blanks at its ends left out, to that
// many pixels, so that it covers words the picture itself shows.
struct PageText {
    QString text;
    QPointF baseline;
    QFont font;
    qreal width = 0;
};
using PageWords = QList<PageText>;

// One page holding `image`, each of its pixels 1/64 inch (one and a half times its size on a
// 96-dpi screen), centred across the page one inch from the top, as a PDF, with `words` under
// it in their order. The image is embedded losslessly at its own size; nothing asks a renderer
// to smooth it, so it prints with sharp pixels at every printer's resolution.
QByteArray pagePdf(const QImage &image, const QPageSize &size, const QString &title, const PageWords &words = {});

// Where and under what title savePagePdf() writes a page.
struct PdfFile {
    QString path;
    QString title;
};

// Writes the page of pagePdf() on the system's paper (systemPaper()) to `file.path`. The file is
// written under a temporary name in the same folder and renamed into place once complete, so a
// failure never leaves part of a page under that name, and an existing file is replaced only by
// a whole one.
Result savePagePdf(const QImage &image, const PdfFile &file, const PageWords &words = {});

// Sends `image` as one page to the default destination of the print system: the one named by
// the LPDEST or PRINTER variables or lpoptions, else the server's default. The exchange with the
// server is the print helper's (a process of its own, ended at the deadline) while this thread
// waits in an event loop, repainting its windows and taking no input; one deadline, `timeoutMs`
// from the call, covers all of it, whatever the server or the print system's settings do.
PrintResult printPage(const QImage &image, const QString &jobTitle, int timeoutMs = 5000);

} // namespace platform
