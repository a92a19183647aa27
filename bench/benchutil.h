#pragma once
// What the benchmarks that drive the real program share: starting it as app/windowprogram.cpp does,
// waiting for its main window's first frame, reading the process's memory, and printing figures.
#include "app/program.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace bench {

// The program started as app/windowprogram.cpp starts it, on the display it is given, once its main
// window has reported its first frame ("first frame: Main" in fibwright.paint). Fails the
// benchmark when that takes more than 20 s.
class ProgramRun {
public:
    ProgramRun(int &argc, char **argv);
    fib::Program &program() { return program_; }
    fib::Main &main();

private:
    struct Prepared {
        Prepared();
    };
    Prepared prepared_; // before QApplication exists
    QApplication app_;
    fib::Program program_;
};

// The resident set of this process now (VmRSS), and its peak (VmHWM) since the start or the last
// resetPeakResident(), in KiB.
long residentKiB();
long peakResidentKiB();
void resetPeakResident();

double median(std::vector<double> v);
// The figures as a JSON array, in their order.
QJsonArray jsonArray(const std::vector<double> &v);

// The value after `name` on the command line, or `fallback`.
int intArg(int argc, char **argv, const char *name, int fallback);
// Whether `name` stands on the command line.
bool hasArg(int argc, char **argv, const char *name);

// Prints one line "figures: {json}" on stdout for the runner.
void printFigures(const QJsonObject &figures);

[[noreturn]] void fail(const QString &why);

} // namespace bench
