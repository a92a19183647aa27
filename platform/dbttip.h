#pragma once
#include <QWidget>

namespace platform {

// The tooltip control: never visible itself. While the mouse rests on a control of its window
// whose tag begins with "DBTTip:", it shows the rest of the tag as a tooltip.
class DBTTip : public QWidget {
    Q_OBJECT
public:
    // Watches every control of `window` (the controls that exist now and those added later).
    explicit DBTTip(QWidget *window, QWidget *parent);

    static QString tipFor(const QString &tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *o);
    QWidget *window_;
};

} // namespace platform
