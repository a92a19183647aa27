#pragma once
#include <QWidget>

namespace platform {

// The tooltip control: never visible itself. While the mouse rests on a control of its window
// whose tag begins with "DBTTip:", it shows the rest of the tag as a tooltip. A control without a
// tooltip of its own lets Qt's tooltip event travel up to its window, where this control watches.
class DBTTip : public QWidget {
    Q_OBJECT
public:
    explicit DBTTip(QWidget *parent);

    // The tooltip a tag asks for, or nothing.
    static QString tipFor(const QString &tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace platform
