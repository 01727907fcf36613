// Subjects, questions with their numbering, statistics, practice records and the wrong-answer book.
#include "store/row_ids.h"
#include "store/sql.h"
#include "store/store_error.h"
#include "store_fixture.h"

#include <QMap>
#include <QSqlDatabase>
#include <QTest>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

namespace {
// Maps each question to its number, writing "-" where the number is empty, so a list comparison
// keeps one entry per question and shows a missing number where it occurs instead of shifting the
// rest.
QStringList numbersOf(const QList<Question> &qs)
{
    QStringList out;
    for (const Question &q : qs)
        out.append(q.questionNumber.value_or(QStringLiteral("-")));
    return out;
}

// Collects the content texts in list order, so a comparison checks both which questions came back
// and in what order.
QStringList contentsOf(const QList<Question> &qs)
{
    QStringList out;
    for (const Question &q : qs)
        out.append(q.content);
    return out;
}

// Turns a comma-separated literal into a list; SkipEmptyParts makes an empty literal give an empty
// list, so "" stands for "no items expected".
QStringList split(const char *s)
{
    return QString::fromUtf8(s).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Builds one graded answer from the question, the user's answer and whether it was right, in the
// field order GradedAnswer's aggregate initialisation takes.
GradedAnswer answer(const Question &q, const QString &userAnswer, bool correct)
{
    return GradedAnswer { q, userAnswer, correct };
}
} // namespace

// Each test function, and each data row of a data-driven one, gets a fresh StoreFixture from
// init() and loses it in cleanup(), so no rows, kept reads or clock changes carry over between
// cases.
class TestStoreOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    // Valid only between init() and cleanup(); outside that window the fixture pointer is null.
    DatabaseService &store() { return f->store(); }

private Q_SLOTS:
    void init() { f = std::make_unique<StoreFixture>(); }
    // Destroys the fixture after every case, so any extra named connection a test opens must be
    // removed inside that test.
    void cleanup() { f.reset(); }

    // getSubjects orders by creation time, newest first, so this test moves the fixture clock
    // forward between the two inserts to make that order certain.
    void subjectsNewestFirst()
    {
        const Subject a = store().insertSubject(QStringLiteral("  语文 "));
        QCOMPARE(a.name, QStringLiteral("  语文 ")); // stored as given; callers trim typed names
        // createdAt comes from the fixture's controlled clock, written with milliseconds, not from
        // the real time.
        QCOMPARE(a.createdAt, QStringLiteral("2026-03-05T07:04:09.123"));
        QVERIFY(!a.examDate);
        // Without this step both subjects would share one timestamp and the newest-first order
        // would have nothing to decide it.
        f->setNow(f->now().addSecs(60));
        const Subject b = store().insertSubject(QStringLiteral("数学"));
        QCOMPARE(store().getSubjects(), QList<Subject>({ b, a }));

        // Renaming does not move the subject: the order follows creation time, so "a" stays last
        // in the list.
        store().updateSubjectName(*a.id, QStringLiteral("语文二"));
        store().updateSubjectExamDate(*a.id, QStringLiteral("2026-06-07"));
        QCOMPARE(store().getSubjects().last().name, QStringLiteral("语文二"));
        QCOMPARE(store().getSubjects().last().examDate, QStringLiteral("2026-06-07"));
        // std::nullopt clears the date; the raw query checks that the column is really SQL NULL
        // and not an empty text.
        store().updateSubjectExamDate(*a.id, std::nullopt);
        QVERIFY(f->scalar(QStringLiteral("SELECT exam_date FROM subjects WHERE id = ?"), { *a.id }).isNull());
        // Unknown ids change nothing and report nothing.
        store().updateSubjectName(999, QStringLiteral("x"));
        // Neither call throws for a missing id, and the count of two shows that nothing else was
        // touched.
        store().deleteSubject(999);
        QCOMPARE(store().getSubjects().size(), 2);
    }

    // Each row names a number to delete before one more question is inserted. The expected results
    // match "highest remaining number in the subject plus one": with 1 to 5 stored, none deleted
    // gives 6, deleting 5 leaves 4 as the highest and gives 5, deleting 3 leaves 5 and gives 6.
    void numbering_data()
    {
        QTest::addColumn<QString>("deleteNumber");
        QTest::addColumn<QString>("expectedNext");
        QTest::newRow("continues after the batch") << QString() << QStringLiteral("6");
        QTest::newRow("the highest number is given again after its deletion")
            << QStringLiteral("5") << QStringLiteral("5");
        QTest::newRow("a deleted middle number is not reused") << QStringLiteral("3") << QStringLiteral("6");
    }
    // Two batches give numbers 1 to 5, then the chosen deletion is made, then a single insert
    // shows which number comes next.
    void numbering()
    {
        QFETCH(QString, deleteNumber);
        QFETCH(QString, expectedNext);
        const qint64 s = f->addSubject();
        QList<Question> batch;
        for (int i = 0; i < 3; ++i)
            batch.append(makeEssay(s, QStringLiteral("q%1").arg(i)));
        QCOMPARE(store().insertQuestions(batch), 3);
        // Inserting the same Question values a second time stores new rows; nothing is skipped as
        // a duplicate, and the numbers continue at 4 and 5.
        QCOMPARE(store().insertQuestions(batch.mid(0, 2)), 2);
        QCOMPARE(numbersOf(store().getQuestionsBySubject(s)), split("1,2,3,4,5"));
        if (!deleteNumber.isEmpty()) {
            for (const Question &q : store().getQuestionsBySubject(s)) {
                // questionNumber is an optional text, so comparing it with the fetched QString
                // matches only a present, equal number.
                if (q.questionNumber == deleteNumber)
                    store().deleteQuestion(*q.id);
            }
        }
        store().insertQuestions({ makeEssay(s, QStringLiteral("next")) });
        // The new question is last because the list comes back in stored order.
        QCOMPARE(store().getQuestionsBySubject(s).last().questionNumber, expectedNext);
    }

    // Numbering is kept per subject even inside one mixed batch: B already holds 1, so its two new
    // questions get 2 and 3, while A starts at 1.
    void batchAcrossSubjects()
    {
        const qint64 a = f->addSubject(QStringLiteral("A"));
        const qint64 b = f->addSubject(QStringLiteral("B"));
        store().insertQuestions({ makeEssay(b, QStringLiteral("b0")) });
        Question numbered = makeEssay(a, QStringLiteral("a0"));
        // The store ignores a number set by the caller and assigns its own, so this 99 becomes 1.
        numbered.questionNumber = QStringLiteral("99"); // replaced by the store
        // The blank items hold only spaces, a newline, a tab, an ideographic space or U+FEFF
        // marks; they are dropped before numbering, so they leave no gaps in the numbers.
        const int n = store().insertQuestions(
            { numbered, makeEssay(b, QStringLiteral("b1")), makeEssay(a, QStringLiteral(" \n\t　")),
              makeEssay(a, QStringLiteral("\uFEFF \uFEFF")), makeEssay(a, QStringLiteral("  a1  ")),
              makeEssay(b, QStringLiteral("b2")) });
        QCOMPARE(n, 4); // the blank questions (spaces, byte-order marks) are skipped and not counted
        const auto qa = store().getQuestionsBySubject(a);
        QCOMPARE(numbersOf(qa), split("1,2"));
        // Blank detection looks past the surrounding spaces, but a question that is kept is stored
        // exactly as given, padding included.
        QCOMPARE(contentsOf(qa), QStringList({ QStringLiteral("a0"), QStringLiteral("  a1  ") }));
        QCOMPARE(numbersOf(store().getQuestionsBySubject(b)), split("1,2,3"));
        // One batch, one time.
        QCOMPARE(qa.first().createdAt, QStringLiteral("2026-03-05T07:04:09.123"));
        // Every row of one insertQuestions call carries the same createdAt.
        QCOMPARE(qa.first().createdAt, qa.last().createdAt);
    }

    // Three placements of U+FEFF: one at the start, two at the start, and one only inside the
    // text.
    void leadingByteOrderMarksKept_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringLiteral("\uFEFF政治");
        QTest::newRow("two") << QStringLiteral("\uFEFF\uFEFF政治");
        QTest::newRow("inside only") << QStringLiteral("政\uFEFF治");
    }

    void leadingByteOrderMarksKept()
    {
        // SQLite drops a leading U+FEFF of UTF-16 text as a byte-order mark; the store keeps it.
        QFETCH(QString, text);
        // The same text goes through every text path: subject insert, subject rename (with the
        // mark then at the start and in the middle), choice content and option value, and an
        // essay's answer.
        const Subject s = store().insertSubject(text);
        QCOMPARE(store().getSubjects().first().name, text);
        store().updateSubjectName(*s.id, text + text);
        QCOMPARE(store().getSubjects().first().name, text + text);
        // A choice question with a single option "A" whose text is the test text and whose correct
        // answer is "A".
        Question q = makeChoice(*s.id, text, { { QStringLiteral("A"), text } }, QStringLiteral("A"));
        store().insertQuestions({ q, makeEssay(*s.id, text, text) });
        const QList<Question> stored = store().getQuestionsBySubject(*s.id);
        // Neither question counts as blank, since each also holds visible characters besides the
        // marks.
        QCOMPARE(stored.size(), qsizetype(2));
        QCOMPARE(stored.at(0).content, text);
        QCOMPARE(stored.at(0).options->value(QStringLiteral("A")), text);
        QCOMPARE(stored.at(1).correctAnswer, std::optional<QString>(text));
    }

    // The fast reader gives what the row records give for the same stored rows, whatever another
    // program wrote into them; a value of the wrong kind fails the whole read with the column's name.
    void questionRowsReadAsRecords_data()
    {
        // "change" is raw SQL run after the rows are stored, or empty for none; "error" is the
        // expected start of the failure message, or empty when both reads must succeed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("error");
        QTest::newRow("as inserted") << QString() << QString();
        QTest::newRow("with explanations")
            << "UPDATE questions SET explanation = '因为' || id WHERE id % 2 = 1" << QString();
        QTest::newRow("nulls and unknown words")
            << "UPDATE questions SET question_number = NULL, source = NULL, mastery = NULL, "
               "review_stage = NULL, review_count = NULL, question_type = 'judge', correct_answer = NULL"
            << QString();
        // Values far outside the int range must load clamped, not fail, and both readers must
        // clamp them the same way.
        QTest::newRow("huge numbers saturate")
            << "UPDATE questions SET mastery = 99999999999, review_count = -99999999999" << QString();
        // Option values that are numbers or null are accepted; the comparison only requires both
        // readers to agree on what they become.
        QTest::newRow("options a number map")
            << R"(UPDATE questions SET options = '{"B":2,"A":null}')" << QString();
        // The expected messages are compared as prefixes, so the store may add more detail after
        // them.
        QTest::newRow("malformed options") << "UPDATE questions SET options = '{\"A\":'"
                                           << "options 不是有效的 JSON";
        QTest::newRow("options not an object") << R"(UPDATE questions SET options = '["A"]')"
                                               << "options 不是 JSON 对象";
        // A stored 1.5 in an integer column fails the read and names the column, rather than being
        // rounded.
        QTest::newRow("a fraction for an integer") << "UPDATE questions SET mastery = 1.5"
                                                   << "列 mastery 的值不是整数";
        QTest::newRow("a blob for a text") << "UPDATE questions SET content = x'e694bf'"
                                           << "列 content 的值不是文字";
    }

    // Stores three questions, marks all three wrong so the wrong book has rows, alters the stored
    // rows with raw SQL, then compares the store's readers against Question::fromMap and
    // WrongQuestionItem::fromMap over plain SELECTs of the same rows.
    void questionRowsReadAsRecords()
    {
        QFETCH(QString, change);
        QFETCH(QString, error);
        const qint64 s = f->addSubject();
        store().insertQuestions({
            makeChoice(s, QStringLiteral("\uFEFF选择"),
                       { { QStringLiteral("B"), QStringLiteral("乙") },
                         { QStringLiteral("A"), QStringLiteral("甲") } },
                       QStringLiteral("B")),
            makeEssay(s, QStringLiteral("问答\n第二行"), QStringLiteral("答案")),
            makeEssay(s, QStringLiteral("没有答案")),
        });
        // The ids and numbers assigned by the store are needed for the graded answers and for
        // getQuestionsByIds below.
        const QList<Question> inserted = store().getQuestionsBySubject(s);
        GradeResult exam;
        for (const Question &q : inserted)
            exam.answers.append(answer(q, QStringLiteral("错"), false));
        store().saveExamResult(s, exam);
        // Read once first: parsed options kept from this read must not hide the change.
        store().getWrongQuestions(std::nullopt, std::nullopt);
        if (!change.isEmpty())
            Sql::exec(store().db(), change);
        QList<Question> records;
        QList<WrongQuestionItem> entries;
        QString recordError;
        // The reference reads run first and only record their error, so the store's reads below
        // are still tried and can be compared with them.
        try {
            for (const Row &row :
                 Sql::select(store().db(), QStringLiteral("SELECT * FROM questions ORDER BY id")))
                records.append(Question::fromMap(row));
            // The join selects the columns the store's wrong list carries, and is ordered by id
            // descending to match the sort applied to the store's result further down.
            for (const Row &row : Sql::select(
                     store().db(),
                     QStringLiteral("SELECT w.*, q.question_number, q.question_type, q.content, q.options, "
                                    "q.correct_answer, q.explanation, s.name AS subject_name FROM "
                                    "wrong_questions w JOIN questions "
                                    "q ON w.question_id = q.id JOIN subjects s ON w.subject_id = s.id "
                                    "ORDER BY w.id DESC")))
                entries.append(WrongQuestionItem::fromMap(row));
        } catch (const StoreError &e) {
            recordError = e.message();
        }
        try {
            const QList<Question> read = store().getQuestionsBySubject(s);
            // Reaching this line means the store read without error, which is allowed only when
            // the row expects no error; the expected message is printed if it fails.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(read, records);
            // Asks for ids in the order 3rd, 1st and expects records in that same order, not in
            // stored order.
            QCOMPARE(store().getQuestionsByIds({ *read.at(2).id, *read.at(0).id }),
                     (QList<Question> { records.at(2), records.at(0) }));
            QList<WrongQuestionItem> wrong = store().getWrongQuestions(std::nullopt, s);
            // The store's own order is by level and time, so it is re-sorted by id descending to
            // line up with the reference list.
            std::sort(wrong.begin(), wrong.end(), [](const auto &a, const auto &b) { return a.id > b.id; });
            QCOMPARE(wrong, entries);
        } catch (const StoreError &e) {
            // On failure the store's message must start with the expected text, an error must have
            // been expected, and the reference read must have failed with the same start, so both
            // readers reject the same values.
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(recordError.startsWith(error), qPrintable(recordError));
        }
    }

    // Options edited in place (by an import into the same ids, or another program) read as stored now.
    void changedOptionsReadAgain()
    {
        // The first read parses and may keep the options; the raw update then changes them behind
        // the store, and the second read must show the new JSON.
        const qint64 s = f->addSubject();
        const qint64 id = f->addChoice(s);
        const QString before = store().getQuestionsBySubject(s).first().options->value(QStringLiteral("A"));
        Sql::exec(store().db(),
                  QStringLiteral(R"(UPDATE questions SET options = '{"A":"新的","B":"选项"}' WHERE id = ?)"),
                  { id });
        const Question after = store().getQuestionsBySubject(s).first();
        // Makes sure the update really changes the value, so passing cannot come from an old value
        // that happened to equal the new one.
        QVERIFY(before != QStringLiteral("新的"));
        // Keys come back in the order A, B.
        QCOMPARE(after.options->keys(), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
        QCOMPARE(after.options->value(QStringLiteral("A")), QStringLiteral("新的"));
    }

    // Questions read once are kept for the next read; whoever changes a row, and however, the next
    // read is what the file holds, as a plain row-by-row read of it says.
    void keptQuestionsFollowEveryChange_data()
    {
        // "changes" holds SQL statements, one per line, with :subject, :other, :first and :second
        // replaced by ids before they run; "elsewhere" runs them through a second connection to
        // the same file.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("elsewhere");
        // Registers one data row; the statement text is split on newlines, so a multi-step change
        // fits in one string.
        const auto row = [](const char *name, const char *changes, bool elsewhere = false) {
            QTest::newRow(name) << QString::fromUtf8(changes).split(QLatin1Char('\n')) << elsewhere;
        };
        row("one content", "UPDATE questions SET content = '改过' WHERE id = :second");
        row("one answer removed", "UPDATE questions SET correct_answer = NULL WHERE id = :first");
        row("options", R"(UPDATE questions SET options = '{"C":"丙"}' WHERE id = :first)");
        row("every row", "UPDATE questions SET content = content || '！', mastery = 2");
        row("one deleted", "DELETE FROM questions WHERE id = :second");
        row("one added",
            "INSERT INTO questions (subject_id, question_type, content, created_at) "
            "VALUES (:subject, 'essay', '新题', '2026-03-05T07:04:09.123')");
        // A row moved to the other subject must leave this subject's list and show up in the
        // other's, which the last comparison checks.
        row("moved to another subject", "UPDATE questions SET subject_id = :other WHERE id = :first");
        // Emptied without a WHERE (which SQLite may do without visiting rows), then the same ids refilled.
        row("emptied and refilled",
            "CREATE TEMP TABLE saved AS SELECT * FROM questions\nDELETE FROM questions\n"
            "INSERT INTO questions SELECT * FROM saved WHERE id <> :second\n"
            "UPDATE questions SET content = '换了' WHERE id = :first\nDROP TABLE saved");
        // The same kinds of change again, committed through a separate connection, which the
        // store's own connection only sees in the file.
        row("one content, another program", "UPDATE questions SET content = '别处改的' WHERE id = :second",
            true);
        row("one deleted, another program", "DELETE FROM questions WHERE id = :first", true);
        row("every row, another program", "UPDATE questions SET review_stage = 3", true);
    }
    void keptQuestionsFollowEveryChange()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, elsewhere);
        // Twenty extra essays give twenty-two rows, so a change to one or two rows sits among many
        // unchanged ones.
        const qint64 s = f->addSubject();
        const qint64 other = f->addSubject(QStringLiteral("历史"));
        const qint64 first = f->addChoice(s, QStringLiteral("第一题"));
        const qint64 second = f->addEssay(s, QStringLiteral("第二题"));
        for (int i = 0; i < 20; ++i)
            f->addEssay(s, QStringLiteral("第%1题").arg(i + 3));
        // The reference: a plain ordered SELECT decoded row by row with Question::fromMap, without
        // any of the store's kept state.
        const auto asStored = [&](qint64 subject) {
            QList<Question> out;
            for (const Row &r : Sql::select(
                     store().db(), QStringLiteral("SELECT * FROM questions WHERE subject_id = ? ORDER BY id"),
                     { subject }))
                out.append(Question::fromMap(r));
            return out;
        };
        // This first read lets the store keep its questions; every check that follows is about
        // reads after that.
        QCOMPARE(store().getQuestionsBySubject(s), asStored(s));

        const QString connection = QStringLiteral("another_program");
        {
            // By default the statements run on the store's own connection; for "elsewhere" the
            // handle is replaced by a new named connection opened on the store's file.
            QSqlDatabase db = store().db();
            if (elsewhere) {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(store().filePath());
                QVERIFY(db.open());
            }
            for (QString sql : changes) {
                // The placeholders are swapped for literal numbers; none of the four names is the
                // start of another, so the replacement order does not matter.
                sql.replace(QStringLiteral(":subject"), QString::number(s))
                    .replace(QStringLiteral(":other"), QString::number(other))
                    .replace(QStringLiteral(":first"), QString::number(first))
                    .replace(QStringLiteral(":second"), QString::number(second));
                Sql::exec(db, sql);
            }
            // The handle is closed and then goes out of scope with this block, so removeDatabase
            // below runs when no handle to the connection is left.
            if (elsewhere)
                db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        const QList<Question> expected = asStored(s);
        // Read twice: the second read, which can use what the first one kept, must match the file
        // too.
        QCOMPARE(store().getQuestionsBySubject(s), expected);
        QCOMPARE(store().getQuestionsBySubject(s), expected);
        // Checks the other subject as well, which gains the moved row in that case.
        QCOMPARE(store().getQuestionsBySubject(other), asStored(other));
    }

    // What a transaction read and then rolled back is never handed out afterwards.
    void rolledBackRowsAreNotKept()
    {
        // A committed question is read once, so the store has kept it before the transaction
        // starts.
        const qint64 s = f->addSubject();
        const qint64 id = f->addEssay(s, QStringLiteral("原来的题"));
        QCOMPARE(store().getQuestionsBySubject(s).first().content, QStringLiteral("原来的题"));
        {
            // The Transaction is destroyed at the end of this block without commit, and the test
            // then expects the update to be gone.
            Transaction tx(store().db());
            Sql::exec(store().db(), QStringLiteral("UPDATE questions SET content = '没提交' WHERE id = ?"),
                      { id });
            // Inside the transaction the store reads the uncommitted content, because it shares
            // the connection.
            QCOMPARE(store().getQuestionsBySubject(s).first().content, QStringLiteral("没提交"));
        }
        QCOMPARE(store().getQuestionsBySubject(s).first().content, QStringLiteral("原来的题"));
        // Both read paths, by subject and by id, must give the committed text.
        QCOMPARE(store().getQuestionsByIds({ id }).first().content, QStringLiteral("原来的题"));
    }

    // Options whose stored bytes are damaged (another tool, a bad disk) read with "�", as texts do.
    void damagedOptionBytesRead()
    {
        // The raw update stores damaged bytes as the option JSON, cast to TEXT.
        const qint64 s = f->addSubject();
        const qint64 id = f->addChoice(s);
        Sql::exec(store().db(),
                  QStringLiteral(
                      "UPDATE questions SET options = CAST(x'7b2241223a22e694bfff222c2242223a22e4b999227d' "
                      "AS TEXT) WHERE id = ?"),
                  { id });
        const Question q = store().getQuestionsBySubject(s).first();
        // Only the damaged part becomes U+FFFD; the intact option B reads normally and the whole
        // read does not fail.
        QCOMPARE(q.options->value(QStringLiteral("A")), QStringLiteral("政\uFFFD"));
        QCOMPARE(q.options->value(QStringLiteral("B")), QStringLiteral("乙"));
    }

    // The batch has one valid and one broken item; the failure must leave neither stored.
    void failedBatchInsertsNothing()
    {
        const qint64 s = f->addSubject();
        Question broken = makeEssay(s, QStringLiteral("no type"));
        // A null QString for the type is expected to reach the column as NULL, which the NOT NULL
        // check in the error message confirms.
        broken.questionType = QString(); // NOT NULL column
        try {
            store().insertQuestions({ makeEssay(s, QStringLiteral("ok")), broken });
            QFAIL("the broken row was accepted");
        } catch (const StoreError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("NOT NULL")), qPrintable(e.message()));
        }
        // The valid question inserted before the broken one is gone too, so the batch ran as one
        // transaction.
        QCOMPARE(store().getQuestionsBySubject(s).size(), 0);
    }

    // Subject 0 in the questions is a placeholder; the store files them under the subject it
    // creates in the same step.
    void subjectWithQuestionsIsAllOrNothing()
    {
        const qint64 before = f->addSubject(QStringLiteral("旧"));
        // Stored together, numbered from 1.
        const auto made = store().insertSubjectWithQuestions(QStringLiteral("新"),
                                                             { makeEssay(0, QStringLiteral("一")),
                                                               makeEssay(0, QStringLiteral("  ")),
                                                               makeEssay(0, QStringLiteral("二")) });
        QVERIFY(made);
        // Three given, one blank skipped, two stored and numbered 1 and 2.
        QCOMPARE(made->inserted, 2);
        QCOMPARE(made->subject.name, QStringLiteral("新"));
        QCOMPARE(numbersOf(store().getQuestionsBySubject(*made->subject.id)), split("1,2"));

        // Nothing to store: no subject either.
        QVERIFY(!store().insertSubjectWithQuestions(QStringLiteral("空"),
                                                    { makeEssay(0, QStringLiteral(" \n")) }));
        // A batch with only blanks or no items returns no value and creates no subject.
        QVERIFY(!store().insertSubjectWithQuestions(QStringLiteral("空"), {}));

        // A failure half-way takes the new subject with it, and the store stays usable.
        Question broken = makeEssay(0, QStringLiteral("坏"));
        broken.questionType = QString();
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store().insertSubjectWithQuestions(
                                     QStringLiteral("半"), { makeEssay(0, QStringLiteral("好")), broken }));
        // Only the earlier subject and the one made above remain; the failed call left no subject
        // behind.
        QCOMPARE(store().getSubjects().size(), 2);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(), 2);
        // A later insert succeeds, showing that the failed call left no transaction open.
        QCOMPARE(store().insertQuestions({ makeEssay(before, QStringLiteral("后")) }), 1);
    }

    // An import stored in batches is one import: numbered on, one timestamp however long it takes
    // (answer pages fill the latest import), and nothing at all unless it is committed.
    void batchedImportIsOneImport()
    {
        // One older question takes number 1 before the import starts.
        const qint64 s = f->addSubject();
        store().insertQuestions({ makeEssay(s, QStringLiteral("旧")) });
        f->setNow(f->now().addSecs(60));
        {
            // A QuestionImport gathers several add() calls into one import; add returns how many
            // of that batch were stored, with blanks not counted.
            QuestionImport import(store());
            QCOMPARE(import.add({ makeEssay(s, QStringLiteral("一")), makeEssay(s, QStringLiteral(" ")) }),
                     1);
            // The clock moves forward between batches, yet the checks below expect all of the
            // import's rows to count as one import.
            f->setNow(f->now().addSecs(90));
            QCOMPARE(import.add({ makeEssay(s, QStringLiteral("二")), makeEssay(s, QStringLiteral("三")) }),
                     2);
            // The running total over both batches: 1 + 2 = 3.
            QCOMPARE(import.stored(), 3);
            import.commit();
        }
        // The three essays have no answers, so the latest import lacking answers is exactly these
        // three; the older question is excluded.
        const QList<Question> latest = store().getLatestImportLackingAnswers(s);
        QCOMPARE(contentsOf(latest), split("一,二,三"));
        // Numbering continues from the subject's existing 1, giving 2, 3 and 4.
        QCOMPARE(numbersOf(latest), split("2,3,4"));
        {
            // Dropped at the end of this block without commit, so its question must not stay.
            QuestionImport abandoned(store());
            abandoned.add({ makeEssay(s, QStringLiteral("四")) });
        }
        // One older question plus three committed; the abandoned "四" is absent.
        QCOMPARE(store().getQuestionsBySubject(s).size(), 4);
    }

    // A row with an id at the end of the 64-bit range, left by an old restore or a crafted file,
    // made every later insert fail with "database or disk is full".
    void hugeIdsDoNotLockTheStudentOut()
    {
        // Each table gets a row whose id is the largest 64-bit value, next to ordinary rows.
        const qint64 top = std::numeric_limits<qint64>::max();
        const qint64 s = f->addSubject(QStringLiteral("正常"));
        const qint64 q = f->addEssay(s);
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO subjects (id, name, created_at) VALUES (?, 'x', 't')"),
                  { top });
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO questions (id, subject_id, question_type, content, created_at) "
                                 "VALUES (?, ?, 'essay', 'x', 't')"),
                  { top, s });
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO exam_records (id, subject_id, total_count, correct_count, "
                                 "answered_at) VALUES (?, ?, 0, 0, 't')"),
                  { top, s });
        // The detail row's record and question ids are fixed numbers; only its id matters to this
        // test.
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO answer_details (id, record_id, question_id, user_answer, "
                                 "is_correct) VALUES (?, 1, 1, '', 0)"),
                  { top });
        Sql::exec(store().db(),
                  QStringLiteral("INSERT INTO wrong_questions (id, question_id, subject_id, added_at) "
                                 "VALUES (?, 99, ?, 't')"),
                  { top, s });
        // Deleting the rows keeps the numbering where they left it.
        Sql::exec(store().db(), QStringLiteral("DELETE FROM wrong_questions"));

        // Each new id below is the one after the highest ordinary id in its table, not one after
        // the huge id.
        const Subject added = store().insertSubject(QStringLiteral("新"));
        QCOMPARE(added.id, std::optional<qint64>(s + 1));
        QCOMPARE(
            store().insertQuestions({ makeEssay(s, QStringLiteral("a")), makeEssay(s, QStringLiteral("b")) }),
            2);
        QList<qint64> ids;
        for (const Question &question : store().getQuestionsBySubject(s))
            ids.append(*question.id);
        // The two new questions take q+1 and q+2, and the huge-id row stays listed last.
        QCOMPARE(ids, (QList<qint64> { q, q + 1, q + 2, top }));
        const Question essay = store().getQuestionsByIds({ q }).first();
        const qint64 record
            = store().saveExamResult(s, GradeResult { { answer(essay, QStringLiteral("x"), false) } });
        // The only exam record holds the huge id, and the new record gets 1.
        QCOMPARE(record, qint64(1));
        // A failed review adds a wrong-book entry, whose id is checked next; that table held only
        // the deleted huge-id row.
        store().recordReview(q + 1, { .passed = false });
        const qint64 highest = f->scalar(QStringLiteral("SELECT MAX(id) FROM wrong_questions")).toLongLong();
        QVERIFY2(highest <= RowIds::kMaxSafeId, "a new row got an id a backup cannot carry");
        // The detail with the huge id plus the one from the new exam record.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM answer_details")).toInt(), 2);
    }

    // When both type filters are set, the choice filter wins; requireAnswer drops both a NULL and
    // an empty answer.
    void filters_data()
    {
        QTest::addColumn<bool>("onlyChoice");
        QTest::addColumn<bool>("onlyEssay");
        QTest::addColumn<bool>("requireAnswer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no filter") << false << false << false << split("choice,essay,noanswer,emptyanswer");
        QTest::newRow("choice only") << true << false << false << split("choice");
        QTest::newRow("essay only") << false << true << false << split("essay,noanswer,emptyanswer");
        QTest::newRow("choice wins over essay") << true << true << false << split("choice");
        // Of the three essays only the one with non-empty answer text passes.
        QTest::newRow("answer required") << false << true << true << split("essay");
    }
    void filters()
    {
        QFETCH(bool, onlyChoice);
        QFETCH(bool, onlyEssay);
        QFETCH(bool, requireAnswer);
        QFETCH(QStringList, expected);
        const qint64 s = f->addSubject();
        const qint64 other = f->addSubject(QStringLiteral("other"));
        f->addChoice(s, QStringLiteral("choice"));
        f->addEssay(s, QStringLiteral("essay"), QStringLiteral("answer"));
        f->addEssay(s, QStringLiteral("noanswer"), std::nullopt);
        f->addEssay(s, QStringLiteral("emptyanswer"), QStringLiteral(""));
        // A question in another subject never appears, whatever the filters.
        f->addEssay(other, QStringLiteral("elsewhere"));
        const auto got = store().getQuestionsBySubject(
            s, { .onlyChoice = onlyChoice, .onlyEssay = onlyEssay, .requireAnswer = requireAnswer });
        QCOMPARE(contentsOf(got), expected);
    }

    // getQuestionsByIds returns one entry per requested id, in request order, repeats included,
    // and drops ids that match no row; an empty request gives an empty list.
    void questionsByIdsKeepOrderAndRepeats()
    {
        const qint64 s = f->addSubject();
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(f->addEssay(s, QStringLiteral("q%1").arg(i)));
        QVERIFY(store().getQuestionsByIds({}).isEmpty());
        const auto got = store().getQuestionsByIds({ ids[3], ids[1], 99999, ids[3] });
        QCOMPARE(contentsOf(got), split("q3,q1,q3"));
    }

    // 1200 ids, more than the 999 bound parameters allowed by older SQLite builds, so reads and
    // deletes by id list are checked at that size.
    void longIdListsWork()
    {
        const qint64 s = f->addSubject();
        QList<Question> batch;
        for (int i = 0; i < 1200; ++i)
            batch.append(makeEssay(s, QStringLiteral("q%1").arg(i)));
        store().insertQuestions(batch);
        QList<qint64> ids;
        for (const Question &q : store().getQuestionsBySubject(s))
            ids.prepend(*q.id);
        const auto got = store().getQuestionsByIds(ids);
        QCOMPARE(got.size(), 1200);
        QCOMPARE(got.first().content, QStringLiteral("q1199"));
        // deleteQuestions takes the same long list and removes every row.
        store().deleteQuestions(ids);
        QCOMPARE(store().getQuestionsBySubject(s).size(), 0);
    }

    void updateQuestionKeepsTheRest()
    {
        const qint64 s = f->addSubject();
        const qint64 id = f->addChoice(s, QStringLiteral("old"), QStringLiteral("B"));
        // A mastery is set first so the test can show that a content edit leaves it alone.
        store().setMastery(id, 2);
        // A null QString answer is stored as empty text, as the comment below notes.
        store().updateQuestion(id, QStringLiteral("new"), QString());
        const Question q = store().getQuestionsByIds({ id }).first();
        QCOMPARE(q.content, QStringLiteral("new"));
        QCOMPARE(q.correctAnswer, QStringLiteral("")); // empty text, not NULL
        QVERIFY(q.isMultipleChoice());
        // Options, type, mastery and number are not touched by a content and answer update.
        QCOMPARE(q.options->keys(), split("A,B"));
        QCOMPARE(q.mastery, 2);
        QCOMPARE(q.questionNumber, QStringLiteral("1"));
        // An empty answer does not count as having an answer.
        QVERIFY(store().getQuestionsBySubject(s, { .requireAnswer = true }).isEmpty());
    }

    // An edit is one write: content, answer and mastery land together or not at all, and an edit of
    // a question deleted meanwhile (by the command line, say) is a failure, not a silent success.
    void questionEditIsAllOrNothing()
    {
        const qint64 s = f->addSubject();
        const qint64 id = f->addEssay(s, QStringLiteral("old"), QStringLiteral("old answer"));
        store().setMastery(id, 2);

        // Setting mastery 0 in the same edit resets the review stage to 0, which makes the
        // question due for review.
        store().saveQuestionEdit(id, QStringLiteral("new"), QStringLiteral("new answer"), 0);
        Question q = store().getQuestionsByIds({ id }).first();
        QCOMPARE(q.content, QStringLiteral("new"));
        QCOMPARE(q.correctAnswer, QStringLiteral("new answer"));
        QCOMPARE(q.mastery, 0);
        // Unfamiliar puts it into today's review, as setMastery does.
        QCOMPARE(q.reviewStage, 0);
        QCOMPARE(store().countDueQuestions(), 1);

        // Without a mastery the stored one stays.
        store().saveQuestionEdit(id, QStringLiteral("again"), QString());
        q = store().getQuestionsByIds({ id }).first();
        QCOMPARE(q.correctAnswer, QStringLiteral(""));
        QCOMPARE(q.mastery, 0);

        // The mastery write fails: the content is not changed either.
        Sql::exec(store().db(),
                  QStringLiteral("CREATE TRIGGER no_mastery BEFORE UPDATE OF mastery ON questions "
                                 "BEGIN SELECT RAISE(ABORT, 'mastery refused'); END"));
        QVERIFY_THROWS_EXCEPTION(
            StoreError, store().saveQuestionEdit(id, QStringLiteral("lost"), QStringLiteral("x"), 1));
        q = store().getQuestionsByIds({ id }).first();
        // The content from the edit before the failed one is still there, so the whole failed edit
        // rolled back.
        QCOMPARE(q.content, QStringLiteral("again"));
        QCOMPARE(q.mastery, 0);

        store().deleteQuestion(id);
        // Editing a deleted id throws instead of doing nothing, and the count check shows that no
        // row was created.
        QVERIFY_THROWS_EXCEPTION(StoreError, store().saveQuestionEdit(id, QStringLiteral("gone"), QString()));
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM questions")).toInt(), 0);
    }

    // The editor's whole edit: options rewritten, the type following them, the explanation kept or
    // cleared, all in the one transaction of the plain edit.
    void questionEditWithOptionsAndExplanation()
    {
        const qint64 s = f->addSubject();
        const qint64 id = f->addChoice(s);
        OptionMap fixed;
        fixed.insert(QStringLiteral("A"), QStringLiteral("北京"));
        fixed.insert(QStringLiteral("B"), QStringLiteral("上海"));
        fixed.insert(QStringLiteral("C"), QStringLiteral("广州"));
        // QuestionEdit is given, in the order used here, content, answer, options, explanation and
        // mastery; std::nullopt for mastery keeps the stored one.
        store().saveQuestionEdit(id,
                                 QuestionEdit { QStringLiteral("首都是？"), QStringLiteral("A"), fixed,
                                                QStringLiteral(" 北京是首都。 "), std::nullopt });
        Question q = store().getQuestionsByIds({ id }).first();
        QVERIFY(q.isMultipleChoice());
        QCOMPARE(q.options, std::optional(fixed));
        QCOMPARE(q.options->keys(), split("A,B,C"));
        // The explanation is stored trimmed.
        QCOMPARE(q.explanation, QStringLiteral("北京是首都。"));

        // No options left: a question-and-answer item; a blank explanation: none.
        store().saveQuestionEdit(id,
                                 QuestionEdit { QStringLiteral("简述"), QStringLiteral("答"), OptionMap(),
                                                QStringLiteral("  "), 1 });
        q = store().getQuestionsByIds({ id }).first();
        QCOMPARE(q.questionType, QuestionType::Essay);
        QVERIFY(!q.options);
        QVERIFY(!q.explanation);
        QCOMPARE(q.mastery, 1);

        // The mastery write fails: options and explanation are not changed either.
        Sql::exec(store().db(),
                  QStringLiteral("CREATE TRIGGER no_mastery BEFORE UPDATE OF mastery ON questions "
                                 "BEGIN SELECT RAISE(ABORT, 'mastery refused'); END"));
        // The edit would set new options and an explanation, but the mastery trigger aborts it, so
        // neither may appear.
        QVERIFY_THROWS_EXCEPTION(
            StoreError,
            store().saveQuestionEdit(
                id, QuestionEdit { QStringLiteral("x"), {}, fixed, QStringLiteral("y"), 2 }));
        q = store().getQuestionsByIds({ id }).first();
        QCOMPARE(q.content, QStringLiteral("简述"));
        QVERIFY(!q.options && !q.explanation);

        store().deleteQuestion(id);
        // An edit with only the content set still throws for a deleted id.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 store().saveQuestionEdit(id, QuestionEdit { QStringLiteral("gone") }));
    }

    // Each subject gets two choice questions and one exam with one wrong and one right answer,
    // which gives one record, two details and one wrong-book entry per subject.
    void deletesCascade()
    {
        const qint64 keep = f->addSubject(QStringLiteral("keep"));
        const qint64 gone = f->addSubject(QStringLiteral("gone"));
        for (qint64 s : { keep, gone }) {
            const qint64 a = f->addChoice(s);
            const qint64 b = f->addChoice(s);
            const auto qs = store().getQuestionsByIds({ a, b });
            store().saveExamResult(s,
                                   GradeResult { { answer(qs[0], QStringLiteral("乙"), false),
                                                   answer(qs[1], QStringLiteral("甲"), true) } });
        }
        // Counts rows of a table named by one of the fixed literals below.
        auto count = [&](const char *table) {
            return f->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
        };
        // Deleting a subject removes its questions, exam records, details and wrong-book entries,
        // leaving half of each count.
        store().deleteSubject(gone);
        QCOMPARE(store().getSubjects().size(), 1);
        QCOMPARE(count("questions"), 2);
        QCOMPARE(count("exam_records"), 1);
        QCOMPARE(count("answer_details"), 2);
        QCOMPARE(count("wrong_questions"), 1);
        QCOMPARE(store().getWrongQuestions().first().subjectName, QStringLiteral("keep"));

        // Deleting questions removes their details and wrong-book entries but keeps exam totals.
        QList<qint64> ids;
        for (const Question &q : store().getQuestionsBySubject(keep))
            ids.append(*q.id);
        // Deleting questions removes their details and wrong entries, yet the total answered still
        // reads 2 from the kept exam record.
        store().deleteQuestions(ids);
        QCOMPARE(count("answer_details"), 0);
        QCOMPARE(count("wrong_questions"), 0);
        QCOMPARE(store().getGlobalStats().totalAnswered, 2);
    }

    void statisticsAndOverviews()
    {
        // An empty store gives a default-constructed GlobalStats, with no error from totals over
        // no rows.
        QCOMPARE(store().getGlobalStats(), GlobalStats {});
        const qint64 a = f->addSubject(QStringLiteral("A"));
        // One second apart, so B is the newer subject and comes first in the overviews.
        f->setNow(f->now().addSecs(1));
        const qint64 b = f->addSubject(QStringLiteral("B"));
        const qint64 q1 = f->addChoice(a);
        const qint64 q2 = f->addChoice(a);
        f->addEssay(a);
        const auto qs = store().getQuestionsByIds({ q1, q2 });
        // The first exam has 2 answered and 1 correct, and only q1 goes to the wrong book.
        store().saveExamResult(a,
                               GradeResult { { answer(qs[0], QStringLiteral("乙"), false),
                                               answer(qs[1], QStringLiteral("甲"), true) } });
        f->setNow(f->now().addDays(1));
        // A day later q2 is answered wrong, so the totals become 3 answered and 1 correct, and q2
        // gets a second wrong entry.
        store().saveExamResult(a, GradeResult { { answer(qs[1], QString(), false) } });
        const QList<WrongQuestionItem> wrong = store().getWrongQuestions();
        QCOMPARE(wrong.size(), 2);
        // The last entry in the wrong list is q1's older one; changing its status leaves one
        // pending entry.
        store().updateWrongStatus(wrong.last().id);

        const GlobalStats stats = store().getGlobalStats();
        QCOMPARE(stats.totalAnswered, 3);
        QCOMPARE(stats.totalCorrect, 1);
        QCOMPARE(stats.wrongTotal, 2);
        QCOMPARE(stats.wrongPending, 1);

        const auto overviews = store().getSubjectOverviews();
        QCOMPARE(overviews.size(), 2);
        QCOMPARE(*overviews[0].subject.id, b); // newest first
        QCOMPARE(overviews[0].questionCount, 0);
        QCOMPARE(overviews[0].pendingWrongCount, 0);
        QVERIFY(!overviews[0].lastAnsweredAt);
        QCOMPARE(*overviews[1].subject.id, a);
        QCOMPARE(overviews[1].questionCount, 3);
        QCOMPARE(overviews[1].pendingWrongCount, 1);
        // The time of the later exam, one second and one day after the fixture's starting clock.
        QCOMPARE(overviews[1].lastAnsweredAt, QStringLiteral("2026-03-06T07:04:10.123"));
    }

    // The question counts are kept between refreshes; every way a count can change must show at once,
    // including a commit by another program on the same file.
    void overviewCountsFollowEveryChange()
    {
        // Question counts are read from the overviews after each kind of change: inserts, a
        // delete, an outside commit, a subject delete and a restore.
        const qint64 a = f->addSubject(QStringLiteral("甲"));
        const qint64 b = f->addSubject(QStringLiteral("乙"));
        const auto counts = [&] {
            QMap<qint64, int> out;
            for (const SubjectOverview &o : store().getSubjectOverviews())
                out.insert(*o.subject.id, o.questionCount);
            return out;
        };
        QCOMPARE(counts(), (QMap<qint64, int> { { a, 0 }, { b, 0 } }));
        const qint64 q = f->addEssay(a);
        f->addEssay(a);
        QCOMPARE(counts(), (QMap<qint64, int> { { a, 2 }, { b, 0 } }));
        store().deleteQuestion(q);
        QCOMPARE(counts(), (QMap<qint64, int> { { a, 1 }, { b, 0 } }));

        const QString other = QStringLiteral("another_program");
        {
            // A separate connection to the same file stands in for another program; its committed
            // insert must show in B's count at once.
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            second.setDatabaseName(store().filePath());
            QVERIFY(second.open());
            Sql::exec(second,
                      QStringLiteral("INSERT INTO questions (subject_id, question_type, content, created_at) "
                                     "VALUES (?, 'essay', 'x', '2026-03-05T07:04:09.123')"),
                      { b });
            second.close();
        }
        // Removed after the block, once the handle has gone out of scope.
        QSqlDatabase::removeDatabase(other);
        QCOMPARE(counts(), (QMap<qint64, int> { { a, 1 }, { b, 1 } }));

        store().deleteSubject(a);
        QCOMPARE(counts(), (QMap<qint64, int> { { b, 1 } }));
        // Restoring from the store's own export must rebuild the same counts, with subject A still
        // gone.
        store().restoreFromJson(store().exportAllToJson());
        QCOMPARE(counts(), (QMap<qint64, int> { { b, 1 } }));
    }

    // Another program (the command line restoring a backup) removes a subject while a screen still
    // shows it: a write under it is refused inside its own transaction, stores nothing, and the
    // store says that the file changed.
    void writesUnderAVanishedSubjectAreRefused_data()
    {
        QTest::addColumn<int>("write");
        QTest::newRow("paste import into the subject") << 0;
        QTest::newRow("practice exam of the subject") << 1;
    }
    void writesUnderAVanishedSubjectAreRefused()
    {
        QFETCH(int, write);
        // The choice question under the subject that will vanish is read now, so the exam below
        // can still refer to it.
        const qint64 gone = f->addSubject(QStringLiteral("甲科"));
        const qint64 kept = f->addSubject(QStringLiteral("乙科"));
        const Question q = store().getQuestionsByIds({ f->addChoice(gone) }).first();
        // No outside change has happened yet, so the flag starts false.
        QVERIFY(!store().changedElsewhere());

        const QString other = QStringLiteral("restoring_program");
        {
            QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            second.setDatabaseName(store().filePath());
            QVERIFY(second.open());
            // The other connection clears the child tables before the subject row they reference,
            // then commits.
            Transaction tx(second);
            for (const char *table : { "answer_details", "exam_records", "wrong_questions", "questions" })
                Sql::exec(second, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            Sql::exec(second, QStringLiteral("DELETE FROM subjects WHERE id = ?"), { gone });
            tx.commit();
            second.close();
        }
        QSqlDatabase::removeDatabase(other);
        // The outside commit is reported once; the second call, with no new change, gives false.
        QVERIFY(store().changedElsewhere());
        QVERIFY(!store().changedElsewhere());

        const auto rows = [&] {
            return f
                ->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM questions) + "
                                        "(SELECT COUNT(*) FROM exam_records) + "
                                        "(SELECT COUNT(*) FROM answer_details)"))
                .toInt();
        };
        try {
            switch (write) {
            case 0:
                // A batch for a live subject and the vanished one: neither is stored.
                store().insertQuestions(
                    { makeEssay(kept, QStringLiteral("留下")), makeEssay(gone, QStringLiteral("新题")) });
                break;
            case 1:
                store().saveExamResult(gone, GradeResult { { answer(q, QStringLiteral("乙"), false) } });
                break;
            }
            QFAIL("the write was accepted");
        } catch (const StoreError &e) {
            // The refusal has the Stale kind and the fixed message for a vanished subject.
            QCOMPARE(e.kind(), StoreError::Kind::Stale);
            QCOMPARE(e.message(), StoreError::GoneSubjectMessage);
        }
        // Questions, records and details are all zero: the outside program removed the old ones
        // and the refused write added none.
        QCOMPARE(rows(), 0);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM subjects")).toInt(), 1);
    }

    // Counts restored from a crafted or old file may be huge; the totals must still load.
    void totalsOfHugeCountsStillLoad()
    {
        // Two records of 2^62 each sum to 2^63, one past the largest 64-bit integer, where
        // SQLite's SUM reports an integer overflow.
        const qint64 s = f->addSubject();
        for (int i = 0; i < 2; ++i)
            Sql::exec(store().db(),
                      QStringLiteral("INSERT INTO exam_records (subject_id, total_count, correct_count, "
                                     "answered_at) VALUES (?, ?, ?, '2026-03-05T07:04:09.123')"),
                      { s, qint64(1) << 62, qint64(1) << 62 });
        const GlobalStats stats = store().getGlobalStats();
        // Each total is clamped to the largest int instead of failing the load.
        QCOMPARE(stats.totalAnswered, std::numeric_limits<int>::max());
        QCOMPARE(stats.totalCorrect, std::numeric_limits<int>::max());
        QCOMPARE(store().getSubjectOverviews().size(), 1);
    }

    void examResultAndWrongBook()
    {
        const qint64 s = f->addSubject();
        // A single choice question, answered wrong with "乙".
        const qint64 id = f->addChoice(s);
        const Question q = store().getQuestionsByIds({ id }).first();
        const qint64 record
            = store().saveExamResult(s, GradeResult { { answer(q, QStringLiteral("乙"), false) } });
        QVERIFY(record > 0);
        // The detail stores the user's answer and 0 for wrong.
        QCOMPARE(f->scalar(QStringLiteral("SELECT user_answer || '/' || is_correct FROM answer_details"))
                     .toString(),
                 QStringLiteral("乙/0"));

        // An entry set to yellow by a recitation keeps its level when practice gets it wrong again.
        Sql::exec(store().db(),
                  QStringLiteral("UPDATE wrong_questions SET level = 'yellow', status = 'mastered'"));
        f->setNow(f->now().addSecs(3600));
        // An hour later the same question is wrong again, with an empty answer.
        store().saveExamResult(s, GradeResult { { answer(q, QString(), false) } });
        auto items = store().getWrongQuestions();
        QCOMPARE(items.size(), 1);
        // The level stays yellow, the status goes back to pending, and the answer and addedAt take
        // the latest mistake's values.
        QCOMPARE(items[0].level, QStringLiteral("yellow"));
        QCOMPARE(items[0].status, QStringLiteral("pending"));
        QCOMPARE(items[0].userAnswer, QStringLiteral(""));
        // One hour after the first mistake, following the clock step above.
        QCOMPARE(items[0].addedAt, QStringLiteral("2026-03-05T08:04:09.123"));

        // A correct answer never removes or marks an entry.
        store().saveExamResult(s, GradeResult { { answer(q, QStringLiteral("甲"), true) } });
        QCOMPARE(store().getWrongQuestions().size(), 1);
        QCOMPARE(store().getWrongQuestions().first().status, QStringLiteral("pending"));
    }

    void wrongListOrderAndFilters()
    {
        const qint64 a = f->addSubject(QStringLiteral("A"));
        const qint64 b = f->addSubject(QStringLiteral("B"));
        const auto qs = store().getQuestionsByIds({ f->addChoice(a, QStringLiteral("a1")),
                                                    f->addChoice(a, QStringLiteral("a2")),
                                                    f->addChoice(b, QStringLiteral("b1")) });
        // Each mistake comes ten seconds after the one before, so addedAt rises a1, a2, b1.
        for (const Question &q : qs) {
            f->setNow(f->now().addSecs(10));
            store().saveExamResult(q.subjectId, GradeResult { { answer(q, QStringLiteral("x"), false) } });
        }
        // b1 is made yellow and a1 reviewed, so the order and the pending filter each have a case
        // to separate.
        Sql::exec(store().db(),
                  QStringLiteral("UPDATE wrong_questions SET level = 'yellow' WHERE question_id = ?"),
                  { *qs[2].id });
        Sql::exec(store().db(),
                  QStringLiteral("UPDATE wrong_questions SET status = 'reviewed' WHERE question_id = ?"),
                  { *qs[0].id });
        auto contents = [](const QList<WrongQuestionItem> &items) {
            QStringList out;
            for (const auto &i : items)
                out.append(i.content);
            return out;
        };
        // Red first, newest first within each level; yellow last.
        QCOMPARE(contents(store().getWrongQuestions()), split("a2,a1,b1"));
        // An empty status text gives the same list as no status filter.
        QCOMPARE(contents(store().getWrongQuestions(QStringLiteral(""))), split("a2,a1,b1"));
        // The pending filter drops a1, which is reviewed.
        QCOMPARE(contents(store().getWrongQuestions(QStringLiteral("pending"))), split("a2,b1"));
        QCOMPARE(contents(store().getWrongQuestions(std::nullopt, a)), split("a2,a1"));
        QCOMPARE(contents(store().getWrongQuestions(QStringLiteral("reviewed"), a)), split("a1"));
        // A wrong entry carries its subject's name and the question's options, answer and number,
        // read through the join.
        const WrongQuestionItem item = store().getWrongQuestions(std::nullopt, b).first();
        QCOMPARE(item.subjectName, QStringLiteral("B"));
        QCOMPARE(item.options->keys(), split("A,B"));
        QCOMPARE(item.correctAnswer, QStringLiteral("A"));
        QCOMPARE(item.questionNumber, QStringLiteral("1"));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStoreOperations)
#include "tst_store_operations.moc"
