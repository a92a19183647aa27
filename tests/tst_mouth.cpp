#include "platform/speech/mouth.h"

#include <QtTest>
#include <cmath>

using platform::speech::Cue;
using platform::speech::Mouth;
using platform::speech::Utterance;

namespace {

constexpr int kRate = 22050;

// An utterance from a score: "t200" is 200 ms of a 200 Hz tone at a speaking voice's level,
// "q100" 100 ms of quiet, "h100" 100 ms of a hum too faint to be speech; "|" marks a word start.
Utterance utterance(const QString &score)
{
    Utterance u;
    u.rate = kRate;
    for (const QString &part : score.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("|")) {
            u.words.push_back(std::int64_t(u.samples.size()));
            continue;
        }
        const int ms = part.mid(1).toInt();
        const double level = part[0] == QLatin1Char('t') ? 6000 : part[0] == QLatin1Char('h') ? 150 : 0;
        for (int i = 0; i < kRate * ms / 1000; ++i)
            u.samples.push_back(std::int16_t(level * std::sin(2 * M_PI * 200 * i / kRate)));
    }
    return u;
}

// Cues as "S@0 A@100 S@300": the picture and the ms where it starts.
QString written(const std::vector<Cue> &cues)
{
    QStringList out;
    for (const Cue &c : cues) {
        const char *name = c.mouth == Mouth::A ? "A" : c.mouth == Mouth::B ? "B" : "S";
        out << QStringLiteral("%1@%2").arg(QLatin1String(name)).arg(std::lround(c.from * 1000.0 / kRate));
    }
    return out.join(QLatin1Char(' '));
}

// The same pictures in the same order, each starting within 10 ms (sound is judged in windows of
// 10 ms) of where the score puts it.
bool alike(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char(' '));
    const QStringList e = expected.split(QLatin1Char(' '));
    if (a.size() != e.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QStringList x = a[i].split(QLatin1Char('@'));
        const QStringList y = e[i].split(QLatin1Char('@'));
        if (x[0] != y[0] || std::abs(x[1].toInt() - y[1].toInt()) > 10)
            return false;
    }
    return true;
}

} // namespace

class tst_mouth : public QObject {
    Q_OBJECT
private slots:
    void cues_data();
    void cues();
    void cueInForce();
};

void tst_mouth::cues_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("cues");
    QTest::newRow("silence") << "q500" << "S@0";
    QTest::newRow("one word") << "q100 | t200 q100" << "S@0 A@100 S@300";
    QTest::newRow("two words, the pictures take turns") << "q100 | t200 q100 | t200 q100"
                                                        << "S@0 A@100 S@300 B@400 S@600";
    QTest::newRow("a catch of breath is no pause") << "q100 t100 q20 t100 q100" << "S@0 A@100 S@320";
    QTest::newRow("a word starting without a pause") << "| t200 | t200" << "A@0 B@200 S@400";
    QTest::newRow("a word start at the very edge of the sound") << "q100 t200 | q100" << "S@0 A@100 S@300";
    QTest::newRow("a long word keeps the mouth moving") << "| t600" << "A@0 B@200 A@400 S@600";
    QTest::newRow("a click is no sound") << "q100 t10 q100" << "S@0";
    QTest::newRow("a faint hum is no speech") << "h300" << "S@0";
    QTest::newRow("sound to the very end") << "q50 t100" << "S@0 A@50 S@150";
}

void tst_mouth::cues()
{
    QFETCH(QString, score);
    QFETCH(QString, cues);
    const QString actual = written(platform::speech::mouthCues(utterance(score)));
    QVERIFY2(alike(actual, cues), qPrintable(actual));
}

void tst_mouth::cueInForce()
{
    const std::vector<Cue> cues =
        platform::speech::mouthCues(utterance(QStringLiteral("q100 | t200 q100 | t200 q100")));
    const auto at = [&](int ms) { return platform::speech::mouthAt(cues, std::int64_t(kRate) * ms / 1000); };
    QCOMPARE(at(0), Mouth::Shut);
    QCOMPARE(at(150), Mouth::A);
    QCOMPARE(at(350), Mouth::Shut);
    QCOMPARE(at(450), Mouth::B);
    QCOMPARE(at(10000), Mouth::Shut); // past the end
    QCOMPARE(platform::speech::mouthAt({}, 0), Mouth::Shut);
}

QTEST_GUILESS_MAIN(tst_mouth)
#include "tst_mouth.moc"
