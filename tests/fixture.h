#pragma once
// A started program on the offscreen platform, with the look of the real one.
#include "app/program.h"
#include "main/main.h"
#include "platform/start/appsetup.h"
#include "testutil.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTest>

namespace testutil {

inline void setupLook()
{
    static bool done = false;
    if (!done) {
        platform::setupApplication(*qApp);
        QApplication::setQuitOnLastWindowClosed(false);
        done = true;
    }
}

struct Started {
    fib::Program program;
    Started()
    {
        setupLook();
        program.start();
        QVERIFY(QTest::qWaitForWindowExposed(&program.main()));
    }
    fib::Main &main() { return program.main(); }
};

// The program's traces (fibwright.*, each line "category: message") while this lives.
class Traces {
public:
    Traces()
    {
        lines_ = &lines;
        previous_ = qInstallMessageHandler(&Traces::take);
        QLoggingCategory::setFilterRules(QStringLiteral("fibwright.*.debug=true"));
    }
    ~Traces()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    Traces(const Traces &) = delete;
    Traces &operator=(const Traces &) = delete;

    QStringList lines;

private:
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (lines_ && context.category && QByteArray(context.category).startsWith("fibwright."))
            lines_->append(QLatin1String(context.category) + QStringLiteral(": ") + message);
        else if (previous_)
            previous_(type, context, message);
    }
    static inline QStringList *lines_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
};

// The top-level window the program has named `name`, where it has made one.
inline QWidget *windowMade(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// The name of the widget with the keyboard focus, "(none)" where none has it.
inline QString focusName()
{
    const QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

// Makes `w` the active window, and lets the focus settle (after a layout switch, say).
inline void activate(QWidget &w)
{
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCoreApplication::processEvents();
}

// The outer rectangle of a window is centred on the screen (within one pixel each way).
inline bool centred(QWidget *w)
{
    const QRect screen = w->screen()->geometry();
    const QRect outer = w->frameGeometry();
    const int dx = (outer.left() - screen.left()) - (screen.right() - outer.right());
    const int dy = (outer.top() - screen.top()) - (screen.bottom() - outer.bottom());
    return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

// Clicks where a user would: at the centre of the control, delivered to whatever widget is on top
// there, so hidden or covered controls cannot be clicked.
inline void clickAt(QWidget *window, QWidget *control)
{
    const QPoint inWindow = control->mapTo(window, control->rect().center());
    QWidget *target = window->childAt(inWindow);
    if (!target)
        return;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, inWindow));
}

} // namespace testutil
