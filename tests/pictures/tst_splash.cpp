#include "testutil.h"
#include <QtTest>

class tst_splash : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_splash)
#include "tst_splash.moc"
