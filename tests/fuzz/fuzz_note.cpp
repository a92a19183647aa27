// Drives the composition of the note with arbitrary UTF-8: three names typed into the excuse
// information dialog and the excuse held by the balloon, through Print Excuse, Yes and Bye.
// Input: up to four fields separated by 0xFF (never part of UTF-8): whom the note excuses, to
// whom it goes, from whose desk, the excuse.
#include "app/program.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/controls/textbox.h"
#include "platform/start/appsetup.h"

#include <QApplication>
#include <QInputMethodEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QApplication *app = nullptr;
fib::Program *program = nullptr;

[[noreturn]] void fail(const char *what, const QString &expected, const QString &got)
{
    std::fprintf(stderr, "%s\n  expected: \"%s\"\n  got:      \"%s\"\n", what, qPrintable(expected), qPrintable(got));
    std::abort();
}

void expectEqual(const char *what, const QString &expected, const QString &got)
{
    if (expected != got)
        fail(what, expected, got);
}

QString withoutBlanks(QString s) { return s.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')); }

// Every character but the blanks taken by line breaks is on one of the drawn lines, in order.
void expectWholeOnLines(const char *what, const platform::Label *label)
{
    expectEqual(what, withoutBlanks(label->caption()), withoutBlanks(label->lines().join(QString())));
}

// What a user's typing (or an input method's commit) leaves in a cleared box.
void type(platform::TextBox *box, const QString &text)
{
    box->clear();
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static char runtime[] = "/tmp/fuzz-note-XXXXXX";
        if (mkdtemp(runtime))
            qputenv("XDG_RUNTIME_DIR", runtime);
    }
    platform::prepareApplication();
    app = new QApplication(*argc, *argv);
    platform::setupApplication(*app);
    QApplication::setQuitOnLastWindowClosed(false);
    program = new fib::Program;
    program->start();
    QCoreApplication::processEvents();
    // One composition before the run, so that the fonts and caches a first note fills are in
    // place before inputs are checked for leaks.
    static const char warmUp[] = "Ann\xff"
                                 "Bob\xff"
                                 "\xc3\x9f\xff"
                                 "An excuse";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(warmUp), sizeof warmUp - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<QString> fields;
    const char *begin = reinterpret_cast<const char *>(data);
    const char *end = begin + size;
    for (const char *p = begin; fields.size() < 3; ++p) {
        if (p == end || static_cast<unsigned char>(*p) == 0xFF) {
            fields.push_back(QString::fromUtf8(begin, p - begin));
            if (p == end)
                break;
            begin = p + 1;
        }
    }
    fields.push_back(fields.size() == 3 ? QString::fromUtf8(begin, end - begin) : QString());
    fields.resize(4);
    const QString &whoFrom = fields[0], &to = fields[1], &desk = fields[2], &excuse = fields[3];

    fib::Program &p = *program;
    fib::Main &m = p.main();
    m.Label1->setCaption(excuse);
    m.DBPush4->click();
    fib::frmExcuseInfo &d = p.excuseInfo();
    if (!d.isVisible())
        fail("the dialog did not open", QStringLiteral("visible"), QStringLiteral("hidden"));
    type(d.txtWhoFrom, whoFrom);
    type(d.txtTo, to);
    type(d.txtDesk, desk);
    expectEqual("txtWhoFrom after typing", platform::TextBox::fitted(whoFrom, fib::kNameLength), d.txtWhoFrom->text());
    expectEqual("txtTo after typing", platform::TextBox::fitted(to, fib::kNameLength), d.txtTo->text());
    expectEqual("txtDesk after typing", platform::TextBox::fitted(desk, fib::kNameLength), d.txtDesk->text());

    const QString typedFrom = d.txtWhoFrom->text(), typedTo = d.txtTo->text(), typedDesk = d.txtDesk->text();
    d.DBPush1->click();
    fib::excuseme &n = p.note();

    expectEqual("txtDesk restored", typedDesk, d.txtDesk->text());
    expectEqual("lblTo", typedTo.isEmpty() ? typedTo : typedTo + QLatin1Char(','), n.lblTo->caption());
    expectEqual("lblFrom", typedFrom.isEmpty() ? typedFrom : typedFrom + QLatin1Char(','), n.lblFrom->caption());
    expectEqual("lblDeskOf", fib::upperCased(typedDesk), n.lblDeskOf->caption());
    expectEqual("lblDeskOf upper-cased through", fib::upperCased(n.lblDeskOf->caption()), n.lblDeskOf->caption());
    expectEqual("lblReason", QLatin1Char('`') + excuse + QLatin1Char('\''), n.lblReason->caption());
    expectEqual("lblSincerely", typedDesk, n.lblSincerely->caption());
    for (const platform::Label *l : {n.lblDeskOf, n.lblTo, n.lblFrom, n.lblReason, n.lblSincerely})
        expectWholeOnLines(qPrintable(l->objectName()), l);

    n.DBPush2->click();
    if (!m.isVisible() || n.isVisible())
        fail("Bye did not return to the main window", QStringLiteral("main shown"), QStringLiteral("not"));
    QCoreApplication::processEvents();
    return 0;
}
