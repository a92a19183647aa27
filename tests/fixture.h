#pragma once
// A started program on the offscreen platform, with the look of the real one.
#include "main/main.h"
#include "app/program.h"
#include "platform/start/appsetup.h"
#include "testutil.h"

#include <QApplication>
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
