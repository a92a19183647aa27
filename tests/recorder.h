/*
 * Turns what a running Main form does into one flat list of strings that a test compares with an
 * expected sequence. Signals and an event filter append to the same list, so steps from different
 * objects stay in the order they happened. A test attaches the recorder to an existing window,
 * acts, then reads the list. The connections and the filter end with the recorder or the watched
 * object, whichever goes first.
 */
#pragma once
// Records, in order, the steps the program takes on its windows: visibility assignments of the
// main window's layouts, menu switches, background changes, forced repaints, caption writes, and
// top-level windows being shown, hidden, moved and created.
#include "main/main.h"
#include "app/program.h"

#include <QEvent>
#include <QObject>
#include <QStringList>

class Recorder : public QObject {
public:
    QStringList steps;
    QHash<QString, QPoint> shownAt; // outer top-left of each window when it was last shown

    void watchMain(fib::Main &m)
    {
        connect(&m, &fib::Main::controlShown, this,
                [this](const QString &n, bool on) { steps << n + (on ? QStringLiteral(" shown") : QStringLiteral(" hidden")); });
        connect(m.mnuhelp, &platform::MenuItem::enabledSet, this,
                [this](bool on) { steps << (on ? QStringLiteral("mnuhelp on") : QStringLiteral("mnuhelp off")); });
        // cacheKey() identifies shared pixel data, so a copy of Picture1's pixmap matches, while
        // an equal picture loaded anew would be logged as "background other".
        connect(&m, &platform::Form::pictureChanged, this, [this, &m] {
            const qint64 key = m.picture().cacheKey();
            steps << (key == m.Picture1->picture().cacheKey()   ? QStringLiteral("background balloon")
                      : key == m.Picture2->picture().cacheKey() ? QStringLiteral("background A")
                      : key == m.Picture3->picture().cacheKey() ? QStringLiteral("background B")
                                                                : QStringLiteral("background other"));
        });
        connect(&m, &platform::Form::refreshed, this, [this] { steps << QStringLiteral("Main refresh"); });
        watchLabel(QStringLiteral("Label1"), m.Label1);
        watchWindow(QStringLiteral("Main"), &m);
    }

    void watchLabel(const QString &name, platform::Label *l)
    {
        // The step reads "Label1 := text"; requestOrder cuts the text out after ten characters, so
        // the separator must keep its length.
        connect(l, &platform::Label::captionChanged, this,
                [this, name](const QString &c) { steps << name + QStringLiteral(" := ") + c; });
    }

    void watchWindow(const QString &name, QWidget *w)
    {
        names_.insert(w, name);
        w->installEventFilter(this);
        if (auto *form = qobject_cast<platform::Form *>(w))
            connect(form, &platform::Form::windowDestroyed, this, [this, name] { steps << name + QStringLiteral(" destroyed"); });
    }

    void clear() { steps.clear(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // An object that was never registered yields an empty name and leaves no step.
        const QString name = names_.value(o);
        if (!name.isEmpty()) {
            if (e->type() == QEvent::Show) {
                steps << name + QStringLiteral(" show");
                shownAt[name] = static_cast<QWidget *>(o)->frameGeometry().topLeft();
            }
            else if (e->type() == QEvent::Hide)
                steps << name + QStringLiteral(" hide");
        }
        // False lets the event go on to the window, which behaves as if unwatched.
        return false;
    }

private:
    QHash<QObject *, QString> names_;
};
