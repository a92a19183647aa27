#include "testutil.h"
#include <QtTest>

class tst_faces : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_faces)
#include "tst_faces.moc"
