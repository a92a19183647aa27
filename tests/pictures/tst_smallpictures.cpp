#include "testutil.h"
#include <QtTest>

class tst_smallpictures : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_smallpictures)
#include "tst_smallpictures.moc"
