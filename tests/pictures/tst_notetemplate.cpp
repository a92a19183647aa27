#include "testutil.h"
#include <QtTest>

class tst_notetemplate : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(tst_notetemplate)
#include "tst_notetemplate.moc"
