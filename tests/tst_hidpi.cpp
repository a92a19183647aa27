// The windows drawn at a device pixel ratio of 2, as on a 192-DPI screen, against the same windows
// at a ratio of 1: every picture, line and frame pixel becomes a 2 x 2 block of its own colour;
// text is drawn anew at twice its size, on the same lines and in the same places.
#include "fixture.h"
#include "help/frmhelp.h"
#include "main/main.h"
#include "note/excuseme.h"
#include "note/frmexcuseinfo.h"
#include "platform/controls/dbpush.h"
#include "platform/controls/label.h"
#include "platform/controls/picturebox.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace testutil;

namespace {

QImage renderAt(QWidget *w, int ratio)
{
    QImage image(w->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white); // under transparent labels
    w->render(&image);
    return image;
}

// Where a window draws text (which is drawn anew at every scale, not enlarged) and where Qt's own
// style draws a stock control; in root's coordinates.
QList<QRect> textAndStockAreas(QWidget *root)
{
    QList<QRect> areas;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        const QPoint at = w->mapTo(root, QPoint(0, 0));
        if (auto *l = qobject_cast<platform::Label *>(w); l && !l->caption().isEmpty()) {
            // A framed label's ring is a line like any other.
            const int border = l->frameWidth();
            areas << QRect(at, w->size()).adjusted(border, border, -border, -border);
        } else if (auto *b = qobject_cast<platform::DBPush *>(w); b && !b->caption().isEmpty()) {
            // One pixel round the caption: the ring of face colour over a picture.
            areas << b->captionRect().translated(at).adjusted(-1, -1, 1, 1);
        } else if (qobject_cast<QPushButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QMenuBar *>(w)) {
            areas << QRect(at, w->size());
        }
    }
    return areas;
}

// Compares each pixel of `one` outside `skip` with its 2 x 2 block in `two`; says how many
// differ and where the first is, or nothing.
QString compareBlocks(const QImage &one, const QImage &two, const QList<QRect> &skip)
{
    int wrong = 0;
    QPoint first;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            if (std::any_of(skip.begin(), skip.end(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            const QRgb want = one.pixel(x, y);
            const bool same = two.pixel(2 * x, 2 * y) == want && two.pixel(2 * x + 1, 2 * y) == want &&
                              two.pixel(2 * x, 2 * y + 1) == want && two.pixel(2 * x + 1, 2 * y + 1) == want;
            if (!same && !wrong++)
                first = QPoint(x, y);
        }
    if (!wrong)
        return {};
    return QStringLiteral("%1 pixels are not a block of their own colour at 2, the first at %2,%3")
        .arg(wrong)
        .arg(first.x())
        .arg(first.y());
}

// The bounding box of each line's ink, in device pixels: the pixels that differ from the label
// drawn without its caption, taken to the line whose band (from its top to the next line's) they
// lie in.
QList<QRect> lineInk(platform::Label *l, int ratio)
{
    const QString caption = l->caption();
    const QImage with = renderAt(l, ratio);
    l->setCaption(QString());
    const QImage without = renderAt(l, ratio);
    l->setCaption(caption);
    const int lines = int(l->lines().size());
    QList<QRect> ink(lines);
    for (int y = 0; y < with.height(); ++y) {
        int line = 0;
        while (line + 1 < lines && l->lineTop(line + 1) * ratio <= y)
            ++line;
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink[line] |= QRect(x, y, 1, 1);
    }
    return ink;
}

// Each line's ink at ratio 2 lies where twice its ink at ratio 1 lies, give or take a layout
// pixel for the finer glyph outlines; describes the first line that does not.
QString compareLines(platform::Label *l)
{
    const QString caption = l->caption();
    const int lines = int(l->lines().size());
    const QList<QRect> ink[2] = {lineInk(l, 1), lineInk(l, 2)};
    for (int i = 0; i < lines; ++i) {
        const QRect one = ink[0][i], two = ink[1][i];
        const QRect doubled(one.topLeft() * 2, one.size() * 2);
        const bool close = std::abs(two.left() - doubled.left()) <= 2 && std::abs(two.right() - doubled.right()) <= 2 &&
                           std::abs(two.top() - doubled.top()) <= 2 && std::abs(two.bottom() - doubled.bottom()) <= 2;
        if (one.isEmpty() != two.isEmpty() || !close)
            return QStringLiteral("line %1 of \"%2\": ink at 1 %3,%4 %5x%6, at 2 %7,%8 %9x%10")
                .arg(i + 1)
                .arg(caption)
                .arg(one.x())
                .arg(one.y())
                .arg(one.width())
                .arg(one.height())
                .arg(two.x())
                .arg(two.y())
                .arg(two.width())
                .arg(two.height());
    }
    return {};
}

} // namespace

class tst_hidpi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setupLook(); }
    void picturesAndLinesEnlargeExactly_data();
    void picturesAndLinesEnlargeExactly();
    void oddPicturesEnlargeExactly();
    void textDrawnAtTwiceItsSize();
};

void tst_hidpi::picturesAndLinesEnlargeExactly_data()
{
    QTest::addColumn<QString>("scene");
    QTest::newRow("Main, home layout with the focus frame") << "home";
    QTest::newRow("Main, a button held down") << "pressed";
    QTest::newRow("Main, about layout") << "about";
    QTest::newRow("help window with its frame") << "help";
    QTest::newRow("excuse information dialog") << "dialog";
    QTest::newRow("note with its frame") << "note";
}

void tst_hidpi::picturesAndLinesEnlargeExactly()
{
    QFETCH(QString, scene);
    Started s;
    fib::Program &p = s.program;
    QWidget *root = p.main().client();
    if (scene == QLatin1String("home")) {
        QVERIFY(QTest::qWaitForWindowActive(&p.main()));
        QVERIFY(p.main().DBPush4->hasFocus());
    } else if (scene == QLatin1String("pressed")) {
        p.main().DBPush2->setDown(true);
    } else if (scene == QLatin1String("about")) {
        fib::Main_handlers::DBPush3_Click(p);
    } else if (scene == QLatin1String("help")) {
        root = &p.help();
    } else if (scene == QLatin1String("dialog")) {
        root = p.excuseInfo().client();
    } else if (scene == QLatin1String("note")) {
        root = &p.note();
    }
    const QString problem = compareBlocks(renderAt(root, 1), renderAt(root, 2), textAndStockAreas(root));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_hidpi::oddPicturesEnlargeExactly()
{
    // A checkerboard shows any smoothing at once; odd sizes and places catch a picture centred or
    // scaled on the device's grid rather than the layout's.
    QImage board(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < board.height(); ++y)
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? 0xff000080 : 0xffffff00);
    const QPixmap picture = QPixmap::fromImage(board);

    QWidget ground;
    ground.setFixedSize(45, 31);
    auto *box = new platform::PictureBox(&ground);
    box->setGeometry(3, 5, 11, 9);
    box->setPicture(picture);
    box->setFramed(true);
    auto *button = new platform::DBPush(&ground);
    button->setGeometry(17, 3, 25, 21);
    button->setPicture(picture);
    auto *pressed = new platform::DBPush(&ground);
    pressed->setGeometry(1, 17, 15, 13);
    pressed->setPicture(picture);
    pressed->setDown(true);

    const QImage one = renderAt(&ground, 1), two = renderAt(&ground, 2);
    QCOMPARE(one.pixel(4, 6), 0xffffff00);
    QCOMPARE(one.pixel(5, 6), 0xff000080);
    const QString problem = compareBlocks(one, two, {});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_hidpi::textDrawnAtTwiceItsSize()
{
    Started s;
    fib::Program &p = s.program;
    fib::Main &m = p.main();
    // Every label at its own caption: one line or several, left-aligned or centred, plain, bold
    // italic or the script face.
    for (platform::Label *l :
         {m.Label1, m.Label2, m.Label3, p.help().lblHelp, p.help().lblReveal, p.note().lblReason}) {
        const QString problem = compareLines(l);
        QVERIFY2(problem.isEmpty(), qPrintable(l->objectName() + QStringLiteral(": ") + problem));
    }
    // Every excuse, in the balloon and on the note: a line too wide at 2 would be cut off at the
    // label's edge, a line broken elsewhere would put its ink elsewhere.
    for (const QString &text : readLines(dataPath(QStringLiteral("excuses.txt")))) {
        m.Label1->setCaption(text);
        p.note().lblReason->setCaption(QLatin1Char('`') + text + QLatin1Char('\''));
        for (platform::Label *l : {m.Label1, p.note().lblReason}) {
            const QString problem = compareLines(l);
            QVERIFY2(problem.isEmpty(), qPrintable(l->objectName() + QStringLiteral(": ") + problem));
        }
    }
}

QTEST_MAIN(tst_hidpi)
#include "tst_hidpi.moc"
