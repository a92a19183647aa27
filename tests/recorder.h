#pragma once
// Records, in order, the steps the program takes on its windows, as events and signals show them:
// the main window's controls shown and hidden, the Help menu switched on and off, forced repaints
// with the background they painted, caption writes, and top-level windows shown, hidden and
// destroyed (their native windows gone). A step that changes nothing (hiding what is hidden)
// shows nowhere, so it is not recorded.
#include "app/program.h"
#include "main/main.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>

class Recorder : public QObject {
public:
    // Every event of the program passes through the recorder, so that it sees windows made later.
    Recorder() { qApp->installEventFilter(this); }

    QStringList steps;
    QHash<QString, QPoint> shownAt; // outer top-left of each window when it was last shown

    void watchMain(fib::Main &m)
    {
        for (QWidget *control : m.client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!control->objectName().isEmpty())
                controls_.insert(control);
        connect(m.mnuhelp->action(), &QAction::enabledChanged, this,
                [this](bool on) { steps << (on ? QStringLiteral("mnuhelp on") : QStringLiteral("mnuhelp off")); });
        // Each forced repaint, with the background picture it painted.
        connect(&m, &platform::Form::refreshed, this, [this, &m] {
            const qint64 key = m.picture().cacheKey();
            steps << (key == m.Picture1->picture().cacheKey()   ? QStringLiteral("Main refresh: balloon")
                      : key == m.Picture2->picture().cacheKey() ? QStringLiteral("Main refresh: A")
                      : key == m.Picture3->picture().cacheKey() ? QStringLiteral("Main refresh: B")
                                                                : QStringLiteral("Main refresh: other"));
        });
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

    void watchWindow(const QString &name, QWidget *w) { names_.insert(w, name); }

    // A window the program has not made yet, by the name the program gives it: its showing and
    // hiding from now on, and `firstShown` run as it is first shown (before it is painted).
    void watchWindowNamed(const QString &name, std::function<void(QWidget *)> firstShown = {})
    {
        byName_.insert(name, std::move(firstShown));
    }

    void clear() { steps.clear(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) {
            if (controls_.contains(o))
                steps << o->objectName() +
                             (e->type() == QEvent::ShowToParent ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
            return false;
        }
        QString name = names_.value(o);
        if (name.isEmpty() && o->isWidgetType() && static_cast<QWidget *>(o)->isWindow() &&
            byName_.contains(o->objectName())) {
            name = o->objectName();
            if (e->type() == QEvent::Show && !names_.contains(o)) {
                names_.insert(o, name);
                if (const auto firstShown = byName_.value(name))
                    firstShown(static_cast<QWidget *>(o));
            }
        }
        if (!name.isEmpty()) {
            if (e->type() == QEvent::Show) {
                steps << name + QStringLiteral(" show");
                shownAt[name] = static_cast<QWidget *>(o)->frameGeometry().topLeft();
            } else if (e->type() == QEvent::Hide) {
                steps << name + QStringLiteral(" hide");
            } else if (e->type() == QEvent::WinIdChange && !static_cast<QWidget *>(o)->internalWinId()) {
                steps << name + QStringLiteral(" destroyed"); // its window gone from the window system
            }
        }
        return false;
    }

private:
    QHash<QObject *, QString> names_;
    QSet<QObject *> controls_;
    QHash<QString, std::function<void(QWidget *)>> byName_;
};
