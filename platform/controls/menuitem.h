#pragma once
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;

namespace platform {

// A top-level menu bar item that runs a command. A caption beginning with a backspace
// character puts the item at the right end of the bar; the backspace is not shown.
class MenuItem : public QObject {
    Q_OBJECT
public:
    MenuItem(QMenuBar *bar, const QString &caption);

    void setCaption(const QString &caption);
    QString caption() const { return caption_; }
    void setEnabled(bool on);
    bool isEnabled() const;
    QAction *action() const { return action_; }

signals:
    void clicked();

private:
    QMenuBar *bar_;
    QAction *action_;
    QAction *rightAlign_ = nullptr;
    QString caption_;
};

} // namespace platform
