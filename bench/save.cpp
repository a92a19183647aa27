// The window's Ctrl+S, many times in one process: the note made as a user makes it (Print Excuse,
// the three names typed, Yes, the excuse chosen by number), then what Ctrl+S does once the file
// is named: the note's client drawn and the page written as PDF. The file dialog is the user's
// time and is left out. The command line's --note --pdf is timed beside it by bench/run.py, as a
// whole process from exec to exit.
//
//   bench_save --number N --out FILE [--saves N]
#include "benchutil.h"

#include "excuse/table/excusetable.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

int main(int argc, char **argv)
{
    const int number = bench::intArg(argc, argv, "--number", 84);
    const int saves = bench::intArg(argc, argv, "--saves", 21);
    QString out;
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--out") == 0)
            out = QFile::decodeName(argv[i + 1]);
    if (out.isEmpty())
        bench::fail(QStringLiteral("bench_save wants --out FILE"));
    bench::ProgramRun run(argc, argv);
    const std::string_view text = fib::excuseText(number);
    run.main().Label1->setCaption(QString::fromLatin1(text.data(), qsizetype(text.size())));
    run.main().DBPush4->click();
    fib::frmExcuseInfo &d = run.program().excuseInfo();
    for (auto [box, name] : {std::pair{d.txtWhoFrom, "Bobby Tables"}, {d.txtTo, "Mr. Smith"}, {d.txtDesk, "jane doe"}})
        QTest::keyClicks(box, QLatin1String(name));
    d.DBPush1->click();
    fib::excuseme &note = run.program().note();
    if (!QTest::qWaitForWindowExposed(&note, 20000))
        bench::fail(QStringLiteral("the note was not shown"));

    std::vector<double> saveMs;
    QElapsedTimer clock;
    for (int i = 0; i < saves; ++i) {
        clock.start();
        const platform::Result saved = fib::excuseme::writePdf(fib::excuseme::pdfTarget(out), note.renderClient());
        saveMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!saved.ok())
            bench::fail(saved.problem);
    }
    bench::printFigures({
        {QStringLiteral("saves"), saves},
        {QStringLiteral("save_ms_median"), bench::median(saveMs)},
        {QStringLiteral("save_ms"), bench::jsonArray(saveMs)},
    });
    return 0;
}
