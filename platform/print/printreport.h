#pragma once
// What the print helper reports on its standard output, read strictly: a line out of order, of
// a kind or a form not known, too long, or not UTF-8 makes the whole report one that cannot be
// trusted. helper/main.cpp says what it writes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace platform::printhelper {

// The protocol the helper is asked to speak, and answers in its first line.
constexpr int kProtocol = 1;

// How far the print got, in the order it goes.
enum class Stage { Settings, Connecting, Answer, Page };

struct Paper {
    QString name;              // a media or paper name, where given by name
    int width = 0, height = 0; // hundredths of a millimetre, where given by size
};

struct Report {
    enum class End { None, Done, Failed, Late };
    bool spoke = false; // the helper's first line, its protocol, has come
    QString server; // the print server's name, once the helper has said it
    Stage stage = Stage::Settings;
    QList<Paper> papers;
    bool wantsPage = false;
    End end = End::None;
    int jobId = 0;
    QString destination;
    QString problem; // the helper's sentence, for Failed
    // Why the report cannot be trusted; empty while it can.
    QString fault;
};

class ReportReader {
public:
    // Takes the next bytes of the helper's output and reads every line they complete.
    void feed(QByteArrayView bytes);
    // Where the output has ended: a line left unfinished is a fault.
    void finish();
    const Report &report() const { return report_; }

private:
    void line(QByteArrayView line);
    void fail(const QString &why);

    QByteArray pending_;
    qsizetype total_ = 0;
    Report report_;
};

} // namespace platform::printhelper
