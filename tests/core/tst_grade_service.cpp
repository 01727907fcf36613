/*
 * Tests GradeService and ExamDraw with data-driven Qt tests. Small helpers build multiple-choice
 * Questions from "letter=text" entries. Each test then feeds a question list, and selections keyed
 * by question id, into grade, arrangeOptions, shuffleOptions, correctLabel, shownRightAnswer or
 * planExam, and checks the rows that come back. Each _data function declares columns that its test
 * fetches by the same name and type, so the two must change together. A selection only counts when
 * it is stored under the graded question's id, which is why several tests share id 7 and the abcd
 * option list.
 */
#include "services/exam_draw.h"
#include "services/grade_service.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "A=甲" entries, in order.
OptionMap optionMap(const QStringList &entries)
{
    OptionMap map;
    for (const QString &e : entries) {
        // Splits at the first '=', so an option text may itself contain '='.
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        // Insertion order becomes the stored order, which arrangeOptions falls back to for options
        // the order list leaves out.
        map.insert(e.left(eq), e.mid(eq + 1));
    }
    return map;
}

// Builds a multiple-choice question whose content is derived from the id, so id 7 gives 题7; an
// absent answer stays absent.
Question choice(qint64 id, const QStringList &options, const std::optional<QString> &answer)
{
    Question q;
    q.id = id;
    q.questionType = QuestionType::MultipleChoice;
    q.content = QStringLiteral("题%1").arg(id);
    q.options = optionMap(options);
    q.correctAnswer = answer;
    return q;
}

// Stored option keys, listed in the order they are shown.
QStringList keys(const QList<ShownOption> &shown)
{
    QStringList out;
    for (const ShownOption &o : shown)
        out.append(o.key);
    return out;
}

// Display letters, listed in the order shown; the tests expect them to run A, B, C… from the first
// shown option.
QStringList labels(const QList<ShownOption> &shown)
{
    QStringList out;
    for (const ShownOption &o : shown)
        out.append(o.label);
    return out;
}

// Four options stored under A to D, so the expected texts 甲乙丙丁 map straight back to their letters.
const QStringList abcd
    = { QStringLiteral("A=甲"), QStringLiteral("B=乙"), QStringLiteral("C=丙"), QStringLiteral("D=丁") };

} // namespace

class TestGradeService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradeOne_data();
    void gradeOne();
    void gradeMultiSelect_data();
    void gradeMultiSelect();
    void rightAnswerTexts_data();
    void rightAnswerTexts();
    void gradeKeepsOrderAndCounts();
    void arrangeOptions_data();
    void arrangeOptions();
    void labelsGoOnPastH();
    void shuffleReachesEveryOrderAndLabelsFollowIt();
    void planExam();
    void examDraw_data();
    void examDraw();
};

void TestGradeService::gradeOne_data()
{
    // Optional, so one row can grade a question whose option map is absent rather than empty.
    QTest::addColumn<std::optional<QStringList>>("options");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<std::optional<QString>>("selection");
    QTest::addColumn<bool>("isCorrect");
    QTest::addColumn<QString>("userAnswer");

    // s and opts wrap literals into the optional column types; none stands for a missing answer or
    // selection.
    const auto s = [](QStringView v) { return std::optional<QString>(v.toString()); };
    const std::optional<QString> none;
    const auto opts = [](std::initializer_list<QStringView> l) {
        QStringList out;
        for (QStringView v : l)
            out.append(v.toString());
        return std::optional<QStringList>(out);
    };

    QTest::newRow("right option records its text")
        << std::optional(abcd) << s(u"B") << s(u"B") << true << QStringLiteral("乙");
    QTest::newRow("wrong option records its text")
        << std::optional(abcd) << s(u"B") << s(u"C") << false << QStringLiteral("丙");
    QTest::newRow("unanswered is wrong and records nothing")
        << std::optional(abcd) << s(u"B") << none << false << QString();
    // Correctness is decided on option texts: the answer " a " trims and upper-cases to A, whose
    // text 同 is also under C, so ticking C counts as right.
    QTest::newRow("same text under another letter, lower-case answer")
        << opts({ u"A=同", u"B=异", u"C=同" }) << s(u" a ") << s(u"C") << true << QStringLiteral("同");
    QTest::newRow("texts compared trimmed")
        << opts({ u"A= 甲 ", u"B=甲" }) << s(u"B") << s(u"A") << true << QStringLiteral("甲");
    // An answer naming two options makes a single tick a subset, which is graded wrong while its
    // text is still recorded.
    QTest::newRow("two-letter answer, one letter chosen")
        << std::optional(abcd) << s(u"AC") << s(u"A") << false << QStringLiteral("甲");
    QTest::newRow("full-width answer letter")
        << std::optional(abcd) << s(u"Ｂ") << s(u"B") << true << QStringLiteral("乙");
    // "e" is upper-cased, and since no option E exists the recorded answer is the letter itself.
    QTest::newRow("letter that is not an option records the letter")
        << std::optional(abcd) << s(u"A") << s(u"e") << false << QStringLiteral("E");
    // An option with empty text records its letter instead of a text.
    QTest::newRow("option without text, right letter")
        << opts({ u"A=", u"B=乙" }) << s(u"A") << s(u"A") << true << QStringLiteral("A");
    // Both texts are empty, so they do not make A equal B; the row expects the wrong letter to
    // stay wrong.
    QTest::newRow("two options without text, wrong letter")
        << opts({ u"A=", u"B=" }) << s(u"B") << s(u"A") << false << QStringLiteral("A");
    QTest::newRow("options stored under lower-case letters")
        << opts({ u"a=甲", u"b=乙" }) << s(u"b") << s(u"b") << true << QStringLiteral("乙");
    // With no option map, the recorded answer is the normalised letter, here B.
    QTest::newRow("no options: letters compared trimmed and upper-cased")
        << std::optional<QStringList>() << s(u" b") << s(u"B ") << true << QStringLiteral("B");
    QTest::newRow("empty options and no answer: unanswered is still wrong")
        << opts({}) << none << none << false << QString();
}

void TestGradeService::gradeOne()
{
    QFETCH(std::optional<QStringList>, options);
    QFETCH(std::optional<QString>, answer);
    QFETCH(std::optional<QString>, selection);
    QFETCH(bool, isCorrect);
    QFETCH(QString, userAnswer);

    // value_or hands choice an empty list; reset then drops the map, so the no-options row grades
    // a question with no map at all.
    Question q = choice(7, options.value_or(QStringList()), answer);
    if (!options)
        q.options.reset();
    // Only a present selection is stored under id 7; an absent one leaves the question unanswered.
    QHash<qint64, QString> selections;
    if (selection)
        selections.insert(7, *selection);

    const GradeResult result = GradeService::grade({ q }, selections);
    QCOMPARE(result.answers.size(), 1);
    QCOMPARE(result.answers.first().isCorrect, isCorrect);
    QCOMPARE(result.answers.first().userAnswer, userAnswer);
    // The graded answer carries a question equal to the one passed in.
    QCOMPARE(result.answers.first().question, q);
}

void TestGradeService::gradeMultiSelect_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<bool>("isCorrect");
    QTest::addColumn<QString>("userAnswer");

    // userAnswer joins the ticked texts with a full-width semicolon in stored order, so ticking
    // DBA records 甲；乙；丁.
    QTest::newRow("exactly the answer") << u"ABD"_s << u"ABD"_s << true << u"甲；乙；丁"_s;
    QTest::newRow("subset") << u"ABD"_s << u"AB"_s << false << u"甲；乙"_s;
    QTest::newRow("superset") << u"ABD"_s << u"ABCD"_s << false << u"甲；乙；丙；丁"_s;
    QTest::newRow("ticked in another order") << u"ABD"_s << u"DBA"_s << true << u"甲；乙；丁"_s;
    QTest::newRow("answer in another order") << u"DBA"_s << u"ABD"_s << true << u"甲；乙；丁"_s;
    QTest::newRow("lower-case answer") << u"a b d"_s << u"ABD"_s << true << u"甲；乙；丁"_s;
    QTest::newRow("full-width answer") << u"ＡＢＤ"_s << u"ABD"_s << true << u"甲；乙；丁"_s;
    // Full-width letters and the separators 、 and ， are normalised away before comparing letter
    // sets.
    QTest::newRow("full-width lower-case answer with separators")
        << u"ａ、ｂ，ｄ"_s << u"ABD"_s << true << u"甲；乙；丁"_s;
    // Repeated letters collapse, so AAC means the set {A, C}.
    QTest::newRow("a letter twice counts once") << u"AAC"_s << u"AC"_s << true << u"甲；丙"_s;
    QTest::newRow("one tick of two is wrong") << u"AC"_s << u"C"_s << false << u"丙"_s;
    QTest::newRow("nothing ticked") << u"AC"_s << QString() << false << QString();
    // E names no option, so no set of ticks can ever match this answer.
    QTest::newRow("answer naming a missing option is never right") << u"AE"_s << u"A"_s << false << u"甲"_s;
}

void TestGradeService::gradeMultiSelect()
{
    QFETCH(QString, answer);
    QFETCH(QString, ticked);
    QFETCH(bool, isCorrect);
    QFETCH(QString, userAnswer);

    const Question q = choice(7, abcd, answer);
    // Every row's answer names at least two distinct letters, which is what isMultiSelect has to
    // detect.
    QVERIFY(GradeService::isMultiSelect(q));
    QHash<qint64, QString> selections;
    // An empty tick string is left out of the map, so that row grades as unanswered.
    if (!ticked.isEmpty())
        selections.insert(7, ticked);
    const GradeResult result = GradeService::grade({ q }, selections);
    QCOMPARE(result.answers.first().isCorrect, isCorrect);
    QCOMPARE(result.answers.first().userAnswer, userAnswer);
}

void TestGradeService::rightAnswerTexts_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // Shown in the order D, C, B, A: the exam's letters differ from the stored ones.
    QTest::newRow("one letter") << u"B"_s << false << u"B. 乙"_s << u"C. 乙"_s;
    QTest::newRow("one letter, lower-case and padded") << u" b "_s << false << u"B. 乙"_s << u"C. 乙"_s;
    // The stored form joins "letter. text" pairs with ；. In the reversed display A shows as D and
    // C shows as B, so the shown form lists B. 丙 before D. 甲.
    QTest::newRow("several letters, each with its text")
        << u"AC"_s << true << u"A. 甲；C. 丙"_s << u"B. 丙；D. 甲"_s;
    QTest::newRow("letters that name no option stay as stored") << u"E"_s << false << u"E"_s << u"E"_s;
    QTest::newRow("an answer that is no letter stays as stored") << u"对"_s << false << u"对"_s << u"对"_s;
    // If any one letter names no option, both forms fall back to the raw stored answer.
    QTest::newRow("one missing letter of several") << u"AE"_s << true << u"AE"_s << u"AE"_s;
}

void TestGradeService::rightAnswerTexts()
{
    QFETCH(QString, answer);
    QFETCH(bool, multiSelect);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    const Question q = choice(1, abcd, answer);
    QCOMPARE(GradeService::isMultiSelect(q), multiSelect);
    // rightAnswerText needs only the map and the answer; shownRightAnswer relabels the same answer
    // through the arranged list.
    QCOMPARE(GradeService::rightAnswerText(q.options, q.correctAnswer), stored);
    const QList<ShownOption> reversed = GradeService::arrangeOptions(q, { 3, 2, 1, 0 });
    QCOMPARE(GradeService::shownRightAnswer(q, reversed), shown);
}

void TestGradeService::gradeKeepsOrderAndCounts()
{
    Question noId = choice(0, abcd, QStringLiteral("A"));
    // With its id reset, this question can only be matched by id-less lookup, which must fail.
    noId.id.reset();
    // Ids are deliberately out of order (3, 1, 2, none); the results must keep this order rather
    // than sort by id.
    const QList<Question> exam = { choice(3, abcd, QStringLiteral("A")), choice(1, abcd, QStringLiteral("B")),
                                   choice(2, abcd, QStringLiteral("C")), noId };
    // A selection keyed by 0 must not answer the question that has no id.
    const QHash<qint64, QString> selections
        = { { 3, QStringLiteral("A") }, { 2, QStringLiteral("D") }, { 0, QStringLiteral("A") } };

    const GradeResult result = GradeService::grade(exam, selections);
    QCOMPARE(result.answers.size(), 4);
    QCOMPARE(result.answers.at(0).question.id, 3);
    QCOMPARE(result.answers.at(1).question.id, 1);
    // Question 1 has no selection, so nothing is recorded for it.
    QCOMPARE(result.answers.at(1).userAnswer, QString());
    // D is wrong for question 2, but its text 丁 is still recorded.
    QCOMPARE(result.answers.at(2).userAnswer, QStringLiteral("丁"));
    QCOMPARE(result.answers.at(3).isCorrect, false);
    // Only question 3 (A for A) is right: 1 of 4 gives 3 wrong and an accuracy of 0.25.
    QCOMPARE(result.correctCount(), 1);
    QCOMPARE(result.wrongCount(), 3);
    QCOMPARE(result.accuracy(), 0.25);
}

void TestGradeService::arrangeOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<qsizetype>>("order");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QStringList>("shownKeys");
    QTest::addColumn<std::optional<QString>>("label");

    const auto s = [](QStringView v) { return std::optional<QString>(v.toString()); };
    const std::optional<QString> none;
    const auto keys = [](QStringView v) { return v.toString().split(QLatin1Char(',')); };

    // The label column holds the displayed letter or letters of the right answer, or none when
    // there is no label.
    QTest::newRow("stored order") << abcd << QList<qsizetype> { 0, 1, 2, 3 } << s(u"B") << keys(u"A,B,C,D")
                                  << s(u"B");
    // Reversed, B sits third, so it is labelled C.
    QTest::newRow("reversed") << abcd << QList<qsizetype> { 3, 2, 1, 0 } << s(u"B") << keys(u"D,C,B,A")
                              << s(u"C");
    // Order 2,0,3,1 shows C,A,D,B; the answer " b " normalises to B, which sits fourth and is
    // labelled D.
    QTest::newRow("answer trimmed and upper-cased")
        << abcd << QList<qsizetype> { 2, 0, 3, 1 } << s(u" b ") << keys(u"C,A,D,B") << s(u"D");
    // Order 2,1,0,3 puts A third (label C) and C first (label A); the labels are given in shown
    // order, so AC.
    QTest::newRow("two-letter answer labels both options in shown order")
        << abcd << QList<qsizetype> { 2, 1, 0, 3 } << s(u"AC") << keys(u"C,B,A,D") << s(u"AC");
    QTest::newRow("two-letter answer naming a missing option has no label")
        << abcd << QList<qsizetype> { 1, 0, 2, 3 } << s(u"AE") << keys(u"B,A,C,D") << none;
    // The ideographic space U+3000 trims to nothing, so the answer counts as blank.
    QTest::newRow("blank answer has no label")
        << abcd << QList<qsizetype> { 0, 1, 2, 3 } << s(u"\u3000") << keys(u"A,B,C,D") << none;
    QTest::newRow("absent answer has no label")
        << abcd << QList<qsizetype> { 0, 1, 2, 3 } << none << keys(u"A,B,C,D") << none;
    // Answer B matches the stored key b, which is shown first and so labelled A.
    QTest::newRow("lower-case stored letter")
        << QStringList { QStringLiteral("a=甲"), QStringLiteral("b=乙") } << QList<qsizetype> { 1, 0 }
        << s(u"B") << keys(u"b,a") << s(u"A");
    // 5 and -1 are out of range and the second 2 repeats, so only C is placed; A and B follow, and
    // C is labelled A.
    QTest::newRow("invalid and repeated indices are skipped")
        << abcd.mid(0, 3) << QList<qsizetype> { 5, -1, 2, 2 } << s(u"C") << keys(u"C,A,B") << s(u"A");
    // Only D is ordered; A, B and C follow in stored order, so A shows second and is labelled B.
    QTest::newRow("options missing from the order follow in stored order")
        << abcd << QList<qsizetype> { 3 } << s(u"A") << keys(u"D,A,B,C") << s(u"B");
}

void TestGradeService::arrangeOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QList<qsizetype>, order);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QStringList, shownKeys);
    QFETCH(std::optional<QString>, label);

    const Question q = choice(1, options, answer);
    const QList<ShownOption> shown = GradeService::arrangeOptions(q, order);
    QCOMPARE(keys(shown), shownKeys);
    // Labels always run A, B, C… from the first shown option, cut to the number shown (at most
    // four here).
    QCOMPARE(labels(shown), QStringLiteral("A,B,C,D").split(QLatin1Char(',')).mid(0, shownKeys.size()));
    for (const ShownOption &o : shown)
        QCOMPARE(o.text, q.options->value(o.key));
    QCOMPARE(GradeService::correctLabel(q, shown), label);
}

void TestGradeService::labelsGoOnPastH()
{
    // Shared files may carry more options than the eight letters A to H.
    QStringList options;
    // Thirty options K0 to K29, far past the eight letters A to H.
    for (int i = 0; i < 30; ++i)
        options.append(QStringLiteral("K%1=选项%1").arg(i));
    // The lower-case answer k29 must still match the stored key K29.
    const Question q = choice(1, options, QStringLiteral("k29"));
    const QList<ShownOption> shown = GradeService::arrangeOptions(q, {});
    QCOMPARE(shown.size(), 30);
    QCOMPARE(shown.at(7).label, QStringLiteral("H"));
    QCOMPARE(shown.at(8).label, QStringLiteral("I"));
    QCOMPARE(shown.at(25).label, QStringLiteral("Z"));
    // After Z, labels become 1-based positions: index 26 shows 27, and the last option, index 29,
    // shows 30.
    QCOMPARE(shown.at(26).label, QStringLiteral("27"));
    QCOMPARE(GradeService::correctLabel(q, shown), QStringLiteral("30"));
}

void TestGradeService::shuffleReachesEveryOrderAndLabelsFollowIt()
{
    const Question q = choice(1, abcd, QStringLiteral("C"));
    // A fixed seed makes the 2000 shuffles repeat from run to run.
    QRandomGenerator rng(12345);
    QSet<QString> orders;
    for (int i = 0; i < 2000; ++i) {
        const QList<ShownOption> shown = GradeService::shuffleOptions(q, rng);
        // Joined into orders before sorting, so orders records the shuffled sequence; the sort is
        // only for the permutation check.
        QStringList sorted = keys(shown);
        orders.insert(sorted.join(QString()));
        sorted.sort();
        // Every shuffle must be a permutation of the four stored keys.
        QCOMPARE(sorted, q.options->keys());
        QCOMPARE(labels(shown), QStringLiteral("A,B,C,D").split(QLatin1Char(',')));

        const std::optional<QString> label = GradeService::correctLabel(q, shown);
        QVERIFY(label);
        // The label's first character minus 'A' gives the shown index, and the option at that
        // index must be C.
        QCOMPARE(shown.at(label->at(0).unicode() - u'A').key, QStringLiteral("C"));
    }
    // 4! = 24 possible orders, and all of them must appear in 2000 draws with this seed.
    QCOMPARE(orders.size(), 24);
}

void TestGradeService::planExam()
{
    // An essay has no options, so it tests the path that does no arranging.
    Question essay;
    essay.id = 2;
    essay.questionType = QuestionType::Essay;
    essay.correctAnswer = QStringLiteral("答");
    Question noId = choice(0, abcd, QStringLiteral("A"));
    noId.id.reset();
    // Ids 1 (answer "c"), 2 (essay), 3 (answer AC) and one question without an id.
    const QList<Question> exam
        = { choice(1, abcd, QStringLiteral("c")), essay, choice(3, abcd, QStringLiteral("AC")), noId };

    QRandomGenerator rng(9);
    const ExamOptions plan = GradeService::planExam(exam, rng);
    // Three entries: the id-less question gets none, and the essay gets an empty option list.
    QCOMPARE(plan.shown.size(), 3);
    QVERIFY(plan.shown.value(2).isEmpty());
    QCOMPARE(plan.shown.value(3).size(), 4);
    // Only the two choice questions with answers get correct labels.
    QList<qint64> labelled = plan.correctLabels.keys();
    std::sort(labelled.begin(), labelled.end());
    QCOMPARE(labelled, (QList<qint64> { 1, 3 }));
    const auto keyAt
        = [&](qint64 id, QChar label) { return plan.shown.value(id).at(label.unicode() - u'A').key; };
    const QString label = plan.correctLabels.value(1);
    QCOMPARE(keyAt(1, label.at(0)), QStringLiteral("C"));
    // The single answer reads "label. text" using the shown label, not the stored letter C.
    QCOMPARE(plan.rightAnswers.value(1), QStringLiteral("%1. 丙").arg(label));
    // Both options of the multi-select answer, in the order shown.
    const QString both = plan.correctLabels.value(3);
    QCOMPARE(both.size(), 2);
    // The two labels come in shown order.
    QVERIFY(both.at(0) < both.at(1));
    QVERIFY((QSet<QString> { keyAt(3, both.at(0)), keyAt(3, both.at(1)) }
             == QSet<QString> { QStringLiteral("A"), QStringLiteral("C") }));
    // One full-width semicolon separates the two "label. text" parts.
    QCOMPARE(plan.rightAnswers.value(3).count(QStringLiteral("；")), 1);
    // The essay has no options: its stored answer.
    QCOMPARE(plan.rightAnswers.value(2), QStringLiteral("答"));
}

void TestGradeService::examDraw_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawn");
    // Three is below the four preferred ids, so all three must come from those.
    QTest::newRow("fewer than preferred") << 3 << 3;
    QTest::newRow("preferred and some of the rest") << 6 << 6;
    // A count of 0 draws the whole pool of ten.
    QTest::newRow("all of them") << 0 << 10;
    // A count above the pool size is capped at ten.
    QTest::newRow("more than there are") << 40 << 10;
}

// Ten questions: 1-3 never practised, 4 practised but in the wrong book, 5-10 practised. The preferred
// four are always drawn first, nothing twice, and over many draws the order and the filling vary.
void TestGradeService::examDraw()
{
    QFETCH(int, count);
    QFETCH(int, drawn);
    QList<Question> pool;
    for (qint64 id = 1; id <= 10; ++id) {
        Question q;
        q.id = id;
        pool.append(q);
    }
    // Question 4 is practised, but its presence in the wrong set puts it among the preferred with
    // the never-practised 1 to 3.
    const QSet<qint64> practised { 4, 5, 6, 7, 8, 9, 10 };
    const QSet<qint64> wrong { 4 };
    const QSet<qint64> preferred { 1, 2, 3, 4 };
    QRandomGenerator rng(7);
    // Collects each round's id list so the rounds can be checked for more than one order.
    QSet<QList<qint64>> orders;
    for (int round = 0; round < 50; ++round) {
        QList<qint64> ids;
        for (const Question &q : ExamDraw::draw(pool, count, practised, wrong, rng))
            ids.append(*q.id);
        QCOMPARE(ids.size(), drawn);
        const QSet<qint64> unique(ids.cbegin(), ids.cend());
        QCOMPARE(unique.size(), drawn);
        // With four or more drawn, every preferred id is present; with fewer, every drawn id comes
        // from the preferred set.
        if (drawn >= 4)
            QVERIFY(unique.contains(preferred));
        else
            QVERIFY(preferred.contains(unique));
        orders.insert(ids);
    }
    // With seed 7, 50 rounds must produce at least two different orders.
    QVERIFY(orders.size() > 1);
}

// Runs the test without a GUI application; the moc output is included because the Q_OBJECT class
// lives in this .cpp.
QTEST_GUILESS_MAIN(TestGradeService)
#include "tst_grade_service.moc"
