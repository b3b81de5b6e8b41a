// The shared generator and the pure quiz logic: draws, proposals, scores.
#include "catalogue/castle.h"
#include "quiz/proposals.h"
#include "quiz/quizlogic.h"
#include "quiz/random.h"

#include <QSet>
#include <QTest>

class TestQuizLogic : public QObject
{
    Q_OBJECT

private slots:
    void referenceOutputs()
    {
        // The MT19937 reference sequence for the default seed 5489.
        Random random;
        const quint32 expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
        for (const quint32 value : expected)
            QCOMPARE(random.next32(), value);
        Random tenThousand;
        for (int i = 1; i < 10000; ++i)
            tenThousand.next32();
        QCOMPARE(tenThousand.next32(), 4123659995u);
    }

    void draws_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QList<qint64>>("expected");
        // 63-bit: (second output & 0x7FFFFFFF) << 32 | first output, modulo n.
        QTest::newRow("63-bit of 163") << true << qint64(163) << QList<qint64>{131, 12};
        QTest::newRow("63-bit of 40") << true << qint64(40) << QList<qint64>{4};
        QTest::newRow("63-bit of 5") << true << qint64(5) << QList<qint64>{4};
        // 32-bit: (u * n) >> 32.
        QTest::newRow("32-bit of 6") << false << qint64(6) << QList<qint64>{4, 0, 5, 5, 0, 5};
        QTest::newRow("32-bit of 40") << false << qint64(40) << QList<qint64>{32, 5, 36, 33, 5, 38};
    }
    void draws()
    {
        QFETCH(bool, wide);
        QFETCH(qint64, n);
        QFETCH(QList<qint64>, expected);
        Random random;
        for (const qint64 value : expected)
            QCOMPARE(wide ? random.draw63(n) : qint64(random.draw32(qint32(n))), value);
    }

    void seedFromTick()
    {
        Random a(1), b(1), c(2);
        QCOMPARE(a.next32(), 1791095845u);
        QCOMPARE(b.next32(), 1791095845u);
        QVERIFY(c.next32() != 1791095845u);
    }

    void percentage_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("expected");
        QTest::newRow("23 of 40, just below a half") << 23 << 40 << 57;
        QTest::newRow("1 of 40, half to even down") << 1 << 40 << 2;
        QTest::newRow("3 of 40, half to even up") << 3 << 40 << 8;
        QTest::newRow("1 of 8") << 1 << 8 << 12;
        QTest::newRow("3 of 8") << 3 << 8 << 38;
        QTest::newRow("5 of 8") << 5 << 8 << 62;
        QTest::newRow("all") << 7 << 7 << 100;
        QTest::newRow("none") << 0 << 1 << 0;
        QTest::newRow("2 of 3") << 2 << 3 << 67;
    }
    void percentage()
    {
        QFETCH(int, correct);
        QFETCH(int, questions);
        QFETCH(int, expected);
        QCOMPARE(::percentage(correct, questions), expected);
        QCOMPARE(scoreText(correct, questions), QString::number(expected) + QStringLiteral(" %"));
    }

    void drawUnasked()
    {
        Random random(7);
        QList<bool> asked(10, true);
        asked[6] = false;
        QCOMPARE(::drawUnasked(asked, 10, random), 6);
        // Beyond the quiz's total nothing counts, even if unasked.
        QCOMPARE(::drawUnasked(asked, 6, random), -1);
        QCOMPARE(::drawUnasked(QList<bool>(), 0, random), -1);
        asked.fill(true);
        QCOMPARE(::drawUnasked(asked, 10, random), -1);
    }

    void proposalInvariants_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("noAnswer");
        QTest::newRow("5, option off") << 5 << false;
        QTest::newRow("5, option on") << 5 << true;
        QTest::newRow("10, option on") << 10 << true;
        QTest::newRow("20, option off") << 20 << false;
        QTest::newRow("20, option on") << 20 << true;
    }
    void proposalInvariants()
    {
        QFETCH(int, n);
        QFETCH(bool, noAnswer);
        TCastles castles;
        for (int i = 0; i < 40; ++i)
            castles.append({"L", "Château " + QByteArray::number(i)});
        castles[3].Name = "Écluse"; // sorts after every unaccented capital
        castles[4].Name = "Zeist";
        Random random(12345);
        const int rounds = 6000;
        int withoutCorrect = 0;
        for (int round = 0; round < rounds; ++round) {
            const QByteArray correct = castles[round % castles.size()].Name;
            const Proposals p = buildProposals(n, correct, noAnswer, castles, random);
            QCOMPARE(p.texts.size(), n);
            QCOMPARE(QSet<QByteArray>(p.texts.begin(), p.texts.end()).size(), n);
            QVERIFY(std::is_sorted(p.texts.begin(), p.texts.end()));
            const qsizetype shown = p.texts.count(correct);
            if (p.answer == NoCorrectAnswer) {
                QCOMPARE(shown, 0);
                ++withoutCorrect;
            } else {
                QCOMPARE(p.answer, correct);
                QCOMPARE(shown, 1);
            }
            if (p.texts.contains("Écluse") && p.texts.contains("Zeist"))
                QVERIFY(p.texts.indexOf("Zeist") < p.texts.indexOf("Écluse"));
        }
        if (!noAnswer) {
            QCOMPARE(withoutCorrect, 0);
        } else {
            // One in six: 1000 expected; far outside chance at these bounds.
            QVERIFY2(withoutCorrect > 850 && withoutCorrect < 1150, qPrintable(QString::number(withoutCorrect)));
        }
    }

    void shortListsNeverHang_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("distractors");
        QTest::newRow("three castles, 5 proposals") << QList<QByteArray>{"A", "B", "C"} << 5 << 2;
        QTest::newRow("three castles, 20 proposals") << QList<QByteArray>{"A", "B", "C"} << 20 << 2;
        QTest::newRow("one castle") << QList<QByteArray>{"A"} << 5 << 0;
        QTest::newRow("partly empty list") << QList<QByteArray>{"A", "B", "", "", "", ""} << 5 << 2;
        QTest::newRow("duplicates") << QList<QByteArray>{"A", "B", "B", "B", "C", "C"} << 5 << 2;
        QTest::newRow("exactly enough") << QList<QByteArray>{"A", "B", "C", "D", "E", "F"} << 5 << 5;
    }
    void shortListsNeverHang()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(int, n);
        QFETCH(int, distractors);
        TCastles castles;
        for (const QByteArray &name : names)
            castles.append({"L", name});
        Random random(99);
        for (int round = 0; round < 200; ++round) {
            const Proposals p = buildProposals(n, "A", true, castles, random);
            const bool shown = p.answer == "A";
            // Enough names: always n. Too few: every other name, plus the correct one when shown.
            QCOMPARE(p.texts.size(), distractors >= n ? n : distractors + (shown ? 1 : 0));
            QCOMPARE(QSet<QByteArray>(p.texts.begin(), p.texts.end()).size(), p.texts.size());
            QCOMPARE(p.texts.contains("A"), shown);
        }
    }

    void stripDashes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("no-answer item") << QByteArray(NoCorrectItem) << QByteArray(NoCorrectAnswer);
        QTest::newRow("plain name") << QByteArray("Vianden") << QByteArray("Vianden");
        QTest::newRow("accented, by characters") << QByteArray("--Bœuf--") << QByteArray("Bœuf");
        QTest::newRow("dashes alone") << QByteArray("--") << QByteArray();
        QTest::newRow("one dash") << QByteArray("-x-") << QByteArray("-x-");
    }
    void stripDashes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(::stripDashes(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestQuizLogic)
#include "tst_quizlogic.moc"
