/*
 * Checks how AnswerPage::match lays the key entries of an answer page over a fixed six-question
 * paper. BankReader reads the page first, and that reading must contain key entries only. Each row
 * gives the page text, the expected fills as "number:answer", the key numbers with no question,
 * and the numbers that were skipped. A key number is a position in the paper counted from 1, so
 * number n fills paper[n - 1].
 */
#include "text/answer_page.h"
#include "text/bank_reader.h"

#include <QTest>

namespace {

// Makes a multiple-choice question with one option per letter of letters, each option's text being
// 选项 plus its letter. The correct answer is set only when answer is non-empty, so by default the
// question has no answer.
Question choice(qint64 id, const QString &stem, const QString &letters, const QString &answer = {})
{
    Question q;
    q.id = id;
    q.questionType = QuestionType::MultipleChoice;
    q.content = stem;
    OptionMap options;
    for (const QChar c : letters)
        options.insert(QString(c), QStringLiteral("选项") + c);
    q.options = options;
    if (!answer.isEmpty())
        q.correctAnswer = answer;
    return q;
}

// Makes a true/false question by building a choice with no letters and then replacing its options
// with AnswerKey::judgeOptions().
Question judge(qint64 id, const QString &stem)
{
    Question q = choice(id, stem, {});
    q.options = AnswerKey::judgeOptions();
    return q;
}

Question essay(qint64 id, const QString &stem)
{
    Question q;
    q.id = id;
    q.questionType = QuestionType::Essay;
    q.content = stem;
    return q;
}

} // namespace

class TestAnswerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void match_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("fills"); // "number:answer"
        QTest::addColumn<QList<int>>("unmatched");
        QTest::addColumn<QList<int>>("skipped");

        QTest::newRow("a range fills by place")
            << QStringLiteral("1-3 BCA")
            << QStringList { QStringLiteral("1:B"), QStringLiteral("2:C"), QStringLiteral("3:A") }
            << QList<int>() << QList<int>();
        // 4 has an answer already; 6 is an essay, which a letter cannot answer.
        QTest::newRow("more answers than questions")
            << QStringLiteral("参考答案\n1．B 2．C 3．A 4．D 5．√ 6．A 7．B")
            << QStringList { QStringLiteral("1:B"), QStringLiteral("2:C"), QStringLiteral("3:A"),
                             QStringLiteral("5:A") }
            << QList<int> { 7 } << QList<int> { 4, 6 };
        // Questions 3 to 6 get no entry, and a question without one is neither unmatched nor
        // skipped.
        QTest::newRow("fewer answers than questions")
            << QStringLiteral("1．B 2．C") << QStringList { QStringLiteral("1:B"), QStringLiteral("2:C") }
            << QList<int>() << QList<int>();
        // Question 1 offers A to D and question 3 offers A to C, so E and F are skipped. AB uses
        // only letters of question 2, so it fills question 2.
        QTest::newRow("a letter that is no option of its question")
            << QStringLiteral("1．E 2．AB 3．F") << QStringList { QStringLiteral("2:AB") } << QList<int>()
            << QList<int> { 1, 3 };
        // The full-width Ｃ in the table comes back as a plain C.
        QTest::newRow("the key as a table")
            << QStringLiteral("题号 | 1 | 2\n答案 | Ｃ | B")
            << QStringList { QStringLiteral("1:C"), QStringLiteral("2:B") } << QList<int>() << QList<int>();
        // The second entry for 1 is reported as skipped, not as unmatched.
        QTest::newRow("a number twice: the first wins")
            << QStringLiteral("1．B 1．C") << QStringList { QStringLiteral("1:B") } << QList<int>()
            << QList<int> { 1 };
    }

    void match()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, fills);
        QFETCH(QList<int>, unmatched);
        QFETCH(QList<int>, skipped);
        // A paper of three choice questions, a question answered already, a true/false one and an essay.
        const QList<Question> paper { choice(11, QStringLiteral("甲"), QStringLiteral("ABCD")),
                                      choice(12, QStringLiteral("乙"), QStringLiteral("ABCD")),
                                      choice(13, QStringLiteral("丙"), QStringLiteral("ABC")),
                                      choice(14, QStringLiteral("丁"), QStringLiteral("ABCD"),
                                             QStringLiteral("A")),
                                      judge(15, QStringLiteral("戊")),
                                      essay(16, QStringLiteral("己")) };
        // If BankReader took any line of the page as a question, the check below fails.
        const BankReading reading = BankReader::read(page);
        QVERIFY(reading.questions.isEmpty());
        const AnswerPagePlan plan = AnswerPage::match(reading.keys, paper);
        QStringList got;
        for (const AnswerFill &f : plan.fills) {
            got.append(QStringLiteral("%1:%2").arg(QString::number(f.number), f.answer));
            // Each fill carries the id of the question it targets, and that id must belong to the
            // question at the fill's position in the paper.
            QCOMPARE(f.questionId, paper[f.number - 1].id.value());
        }
        QCOMPARE(got, fills);
        QCOMPARE(plan.unmatched, unmatched);
        QCOMPARE(plan.skipped, skipped);
    }
};

QTEST_GUILESS_MAIN(TestAnswerPage)
#include "tst_answer_page.moc"
