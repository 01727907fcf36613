// Opening the store: creation, every migration path, newer and broken files.
#include "platform/clock.h"
#include "store/database_service.h"
#include "store/schema.h"
#include "store/sql.h"
#include "store/store_error.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Connection name used by buildOldFile, fileVersion and failedMigrationLeavesFileAsItWas. Each
// removes the name before it finishes, so only one of them holds it at a time, and it never meets
// the store's connection or OtherProgram's names.
const QString kFixtureConnection = QStringLiteral("fixture_builder");

/// Writes a database file as an older app version left it: schema of `version` and a few rows.
void buildOldFile(const QString &path, int version)
{
    {
        // The handle and the query live in an inner block so that both are destroyed before
        // removeDatabase runs. Removing a connection that is still referenced makes Qt warn and
        // keeps the name in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFixtureConnection);
        db.setDatabaseName(path);
        // On failure, QVERIFY returns from this helper, not from the calling test. The test then
        // goes on with an unbuilt file, and its own later checks are what fail.
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Review columns exist from version 2 on. Older versions get an empty string, so the slot
        // in the questions DDL vanishes: version 1 gives "...created_at TEXT NOT NULL)" with
        // neither extra part.
        const QString reviewCols = version >= 2
            ? QStringLiteral(", mastery INTEGER DEFAULT 0, review_stage INTEGER "
                             "DEFAULT -1, next_review_at TEXT, last_reviewed_at "
                             "TEXT, review_count INTEGER DEFAULT 0")
            : QString();
        // Filled into the second slot, after the review columns, so the column order matches the
        // one createsNewFile expects of a fresh file.
        const QString explanationCol = version >= 6 ? QStringLiteral(", explanation TEXT") : QString();
        // Each table gets only the columns its version had: exam_date from 3, the review columns
        // from 2, level from 4 and explanation from 6. The other three tables are the same at
        // every version.
        const QStringList ddl = {
            QStringLiteral("CREATE TABLE subjects (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                           "created_at TEXT NOT NULL%1)")
                .arg(version >= 3 ? QStringLiteral(", exam_date TEXT") : QString()),
            QStringLiteral(
                "CREATE TABLE questions (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER NOT NULL, "
                "question_number TEXT, question_type TEXT NOT NULL, content TEXT NOT NULL, options TEXT, "
                "correct_answer TEXT, source TEXT DEFAULT 'txt', created_at TEXT NOT NULL%1%2)")
                .arg(reviewCols, explanationCol),
            QStringLiteral(
                "CREATE TABLE exam_records (id INTEGER PRIMARY KEY AUTOINCREMENT, subject_id INTEGER NOT "
                "NULL, total_count INTEGER NOT NULL, correct_count INTEGER NOT NULL, answered_at TEXT NOT "
                "NULL)"),
            QStringLiteral(
                "CREATE TABLE answer_details (id INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER NOT "
                "NULL, question_id INTEGER NOT NULL, user_answer TEXT NOT NULL, is_correct INTEGER NOT "
                "NULL)"),
            QStringLiteral(
                "CREATE TABLE wrong_questions (id INTEGER PRIMARY KEY AUTOINCREMENT, question_id INTEGER "
                "NOT NULL, subject_id INTEGER NOT NULL, user_answer TEXT, status TEXT DEFAULT 'pending', "
                "added_at TEXT NOT NULL%1)")
                .arg(version >= 4 ? QStringLiteral(", level TEXT DEFAULT 'red'") : QString()),
        };
        for (const QString &s : ddl)
            QVERIFY2(q.exec(s), qPrintable(s));
        // From version 7 on, the log table is made with the schema's own statement, so an old file
        // of that version has the same study_log the store creates.
        if (version >= 7)
            QVERIFY(q.exec(Schema::studyLogStatement()));
        // Subject 1 owns questions 3, 8 and 9, and subject 2 owns 5 and 12. Renumbering in id
        // order must therefore give 1, 2, 3 and 1, 2. Question 3 also gets the single wrong-book
        // entry, which takes the status and level defaults.
        const QStringList rows = {
            QStringLiteral(
                "INSERT INTO subjects (id, name, created_at) VALUES (1, '语文', '2024-01-01T08:00:00.000'), "
                "(2, '数学', '2024-01-02T08:00:00.000')"),
            // Numbers as an old version left them: gaps, text, duplicates across subjects.
            QStringLiteral("INSERT INTO questions (id, subject_id, question_number, question_type, content, "
                           "correct_answer, created_at) VALUES "
                           "(3, 1, '7', 'essay', 'a', 'x', 't'), (5, 2, 'x', 'essay', 'b', 'y', 't'), "
                           "(8, 1, NULL, 'essay', 'c', 'z', 't'), (9, 1, '1', 'essay', 'd', NULL, 't'), "
                           "(12, 2, '1', 'multiple_choice', 'e', 'A', 't')"),
            QStringLiteral(
                "INSERT INTO wrong_questions (question_id, subject_id, user_answer, added_at) VALUES "
                "(3, 1, 'w', '2024-01-03T08:00:00.000')"),
        };
        for (const QString &s : rows)
            QVERIFY2(q.exec(s), qPrintable(s));
        // The version label is written last, so a file whose DDL or rows failed is not labelled as
        // a finished file of that version.
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
        db.close();
    }
    QSqlDatabase::removeDatabase(kFixtureConnection);
}

QStringList columnsOf(const QString &table)
{
    QStringList out;
    for (const Row &r :
         Sql::select(DatabaseService::instance().db(), QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        out.append(r.value(QStringLiteral("name")).toString());
    return out;
}

// Uses fromLatin1, so only ASCII names, such as column names, belong here.
QStringList names(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *i : items)
        out.append(QString::fromLatin1(i));
    return out;
}

// The twelve indexes every open of a file at or below the current version must leave behind. Their
// order here does not matter: indexesAfterOpen compares against a sorted copy.
const QStringList kIndexes
    = { QStringLiteral("idx_questions_due"),     QStringLiteral("idx_questions_due_unanswered"),
        QStringLiteral("idx_questions_subject"), QStringLiteral("idx_wrong_status_subject"),
        QStringLiteral("idx_wrong_subject"),     QStringLiteral("idx_wrong_question"),
        QStringLiteral("idx_details_record"),    QStringLiteral("idx_details_question"),
        QStringLiteral("idx_records_subject"),   QStringLiteral("idx_log_time"),
        QStringLiteral("idx_log_subject"),       QStringLiteral("idx_log_question") };

// ORDER BY name and QStringList::sort agree here because every name is lowercase ASCII, so the
// result can be compared directly with sorted(kIndexes).
QStringList indexesOf(const QSqlDatabase &db)
{
    QStringList out;
    for (const Row &row : Sql::select(db,
                                      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                                     "AND name LIKE 'idx_%' ORDER BY name")))
        out.append(row.value(QStringLiteral("name")).toString());
    return out;
}

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Reads through the store's current connection, so the store must be open.
QVariant scalar(const QString &sql)
{
    return Sql::scalar(DatabaseService::instance().db(), sql);
}

/// user_version of a closed file, read without the store.
int fileVersion(const QString &path)
{
    // -1 stands for an unopenable file or a missing row, which keeps it apart from the 0 that
    // SQLite reports for an unlabelled file.
    int v = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFixtureConnection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("PRAGMA user_version"), db);
            if (q.next())
                v = q.value(0).toInt();
        }
        // Runs whether or not open succeeded, so removeDatabase below always meets a closed
        // connection.
        db.close();
    }
    QSqlDatabase::removeDatabase(kFixtureConnection);
    return v;
}

/// A second connection to the file, as another program would hold it.
class OtherProgram
{
public:
    // The busy timeout of 0 makes this connection fail at once rather than wait on a lock. Only
    // the store's own timeout then decides how long anything waits.
    explicit OtherProgram(const QString &path, const QString &name = QStringLiteral("other_program"))
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(db.open());
    }
    // The ROLLBACK ends any transaction a test left open with BEGIN IMMEDIATE, which releases the
    // file lock before close. When no transaction is open, the statement fails and its result is
    // ignored. The inner block lets the handle go before removeDatabase.
    ~OtherProgram()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString &sql)
    {
        // The false argument fetches the connection without reopening it, so a failed open in the
        // constructor shows up here as a failed exec with its error text.
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
    }
    // Reads through this connection, which sees only committed data or its own open transaction,
    // not the store's view.
    QVariant scalar(const QString &sql) { return Sql::scalar(QSqlDatabase::database(m_name, false), sql); }

private:
    QString m_name;
};

// && stops after a failed first copy, and QFile::copy does not overwrite an existing target. The
// shared-memory index is not copied; SQLite rebuilds it from the log when the copy is opened.
bool copyWithWal(const QString &from, const QString &to)
{
    // The database and its write-ahead log, as a crash or a copy of a live folder leaves them.
    return QFile::copy(from, to) && QFile::copy(from + QStringLiteral("-wal"), to + QStringLiteral("-wal"));
}

QString journalMode()
{
    // Lowercased so that the comparisons with "wal" and "delete" do not depend on how the mode
    // name is cased.
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

} // namespace

class TestStoreSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row. It closes the singleton store so the next
    // open starts from nothing and puts the clock back.
    void cleanup()
    {
        DatabaseService::instance().close();
        Clock::reset();
    }

    // Fixes the full column order of every table on a fresh file. buildOldFile reproduces this
    // layout, version by version, for the older files.
    void createsNewFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService::instance().open(path);
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), DatabaseService::kSchemaVersion);
        QCOMPARE(columnsOf(QStringLiteral("subjects")), names({ "id", "name", "created_at", "exam_date" }));
        QCOMPARE(columnsOf(QStringLiteral("questions")),
                 names({ "id", "subject_id", "question_number", "question_type", "content", "options",
                         "correct_answer", "source", "created_at", "mastery", "review_stage",
                         "next_review_at", "last_reviewed_at", "review_count", "explanation" }));
        QCOMPARE(columnsOf(QStringLiteral("exam_records")),
                 names({ "id", "subject_id", "total_count", "correct_count", "answered_at" }));
        QCOMPARE(columnsOf(QStringLiteral("answer_details")),
                 names({ "id", "record_id", "question_id", "user_answer", "is_correct" }));
        QCOMPARE(columnsOf(QStringLiteral("wrong_questions")),
                 names({ "id", "question_id", "subject_id", "user_answer", "status", "added_at", "level" }));
        QCOMPARE(columnsOf(QStringLiteral("study_log")),
                 names({ "id", "question_id", "subject_id", "studied_at", "kind", "passed" }));
        // dflt_value holds the default as SQL text, so the quotes belong to the expected value.
        QCOMPARE(scalar(QStringLiteral("SELECT dflt_value FROM pragma_table_info('wrong_questions') "
                                       "WHERE name = 'level'"))
                     .toString(),
                 QStringLiteral("'red'"));
    }

    // Every row builds a file of that version with the same rows and expects it to end at
    // kSchemaVersion.
    void migratesOldVersions_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1 gains every column") << 1;
        QTest::newRow("version 2 gains exam date and level") << 2;
        QTest::newRow("version 3 gains level") << 3;
        QTest::newRow("version 4 is renumbered") << 4;
        QTest::newRow("version 5 gains explanations and the log") << 5;
        QTest::newRow("version 6 gains the log") << 6;
    }
    void migratesOldVersions()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        buildOldFile(path, version);
        DatabaseService &store = DatabaseService::instance();
        store.open(path);

        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), DatabaseService::kSchemaVersion);
        // Added columns must come last in each table, which is where ALTER TABLE ADD COLUMN puts
        // them.
        QCOMPARE(columnsOf(QStringLiteral("questions")).last(), QStringLiteral("explanation"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM study_log")).toInt(), 0);
        QCOMPARE(columnsOf(QStringLiteral("subjects")).last(), QStringLiteral("exam_date"));
        QCOMPARE(columnsOf(QStringLiteral("wrong_questions")).last(), QStringLiteral("level"));

        // Renumbered per subject in id order, whatever the old numbers were (files from version 5
        // on were already numbered so and keep their numbers).
        const QList<Question> first = store.getQuestionsBySubject(1);
        QCOMPARE(first.size(), 3);
        const QList<Question> second = store.getQuestionsBySubject(2);
        QCOMPARE(second.size(), 2);
        // Version 5 and 6 files keep '7', NULL and '1' for subject 1, so only older files are
        // checked against 1, 2, 3.
        if (version < 5) {
            QCOMPARE(first.at(0).questionNumber, QStringLiteral("1"));
            QCOMPARE(first.at(1).questionNumber, QStringLiteral("2"));
            QCOMPARE(first.at(2).questionNumber, QStringLiteral("3"));
            QCOMPARE(second.at(0).questionNumber, QStringLiteral("1"));
            QCOMPARE(second.at(1).questionNumber, QStringLiteral("2"));
        }
        // Question 3 never got an explanation, so it must read as nullopt, not as an empty string.
        QCOMPARE(first.at(0).explanation, std::nullopt);

        // Existing rows read with the defaults of the added columns.
        QCOMPARE(first.at(0).mastery, 0);
        QCOMPARE(first.at(0).reviewStage, -1);
        QCOMPARE(first.at(0).reviewCount, 0);
        const auto wrong = store.getWrongQuestions();
        QCOMPARE(wrong.size(), 1);
        QCOMPARE(wrong.first().level, QStringLiteral("red"));
        QCOMPARE(wrong.first().status, QStringLiteral("pending"));

        // And the migrated store works: new questions continue the numbering.
        Question q;
        q.subjectId = 1;
        q.questionType = QuestionType::Essay;
        q.content = QStringLiteral("new");
        q.explanation = QStringLiteral("因为");
        // insertQuestions returns the number of stored questions, here one.
        QCOMPARE(store.insertQuestions({ q }), 1);
        const Question added = store.getQuestionsBySubject(1).last();
        // The new number is one above the highest number in the subject. Renumbered files hold 1,
        // 2, 3, giving "4". Files from version 5 keep '7', NULL and '1', so the highest is 7,
        // giving "8" rather than a count-based 4.
        QCOMPARE(added.questionNumber, version < 5 ? QStringLiteral("4") : QStringLiteral("8"));
        QCOMPARE(added.explanation, QStringLiteral("因为"));
        // One passed review adds one study_log row, which shows the log table the migration
        // created accepts writes.
        store.recordReview(*added.id, ReviewOutcome { .passed = true });
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM study_log")).toInt(), 1);
    }

    // Version 0 means no file exists. The kSchemaVersion row makes a current file and drops its
    // indexes, so that open has to recreate them without any migration step running.
    void indexesAfterOpen_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("new file") << 0;
        QTest::newRow("migrated from version 1") << 1;
        QTest::newRow("migrated from version 4") << 4;
        QTest::newRow("migrated from version 6") << 6;
        QTest::newRow("current version written before the indexes") << DatabaseService::kSchemaVersion;
    }
    void indexesAfterOpen()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService &store = DatabaseService::instance();
        // Dropping through the store and closing leaves a file already at the current version,
        // which only lacks the indexes.
        if (version == DatabaseService::kSchemaVersion) {
            store.open(path);
            for (const QString &index : kIndexes)
                Sql::exec(store.db(), QStringLiteral("DROP INDEX %1").arg(index));
            store.close();
        } else if (version > 0) {
            buildOldFile(path, version);
        }
        store.open(path);
        QCOMPARE(indexesOf(store.db()), sorted(kIndexes));
        // integrity_check returns the single row "ok" when the file and its indexes are
        // consistent.
        QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // A file labelled one version above the store's gets none of the dropped indexes back when
    // reopened.
    void newerVersionGetsNoIndexes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService &store = DatabaseService::instance();
        store.open(path);
        for (const QString &index : kIndexes)
            Sql::exec(store.db(), QStringLiteral("DROP INDEX %1").arg(index));
        Sql::exec(store.db(), QStringLiteral("PRAGMA user_version = %1").arg(DatabaseService::kSchemaVersion + 1));
        store.close();
        store.open(path);
        QCOMPARE(indexesOf(store.db()), QStringList());
    }

    // The reads of every refresh and of the wrong book must not scan the whole questions table.
    void hotReadsUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        // Each row pairs a query with text that must appear in the detail column of EXPLAIN QUERY
        // PLAN. "COVERING INDEX" in that text means SQLite answers from the index without reading
        // table rows.
        QTest::newRow("due count reads the index alone")
            << "SELECT COUNT(*) FROM questions WHERE question_type = 'essay' AND next_review_at IS NOT NULL "
               "AND next_review_at <= '2026-03-05'"
            << "COVERING INDEX idx_questions_due";
        // This predicate matches only unanswered items, and the plan must name the index meant for
        // them, not the general due index.
        QTest::newRow("unanswered items taken off the count")
            << "SELECT COUNT(*) FROM questions WHERE question_type = 'essay' AND next_review_at IS NOT NULL "
               "AND (correct_answer IS NULL OR correct_answer = '') AND next_review_at <= '2026-03-05'"
            << "idx_questions_due_unanswered";
        QTest::newRow("due list")
            << "SELECT * FROM questions WHERE question_type = 'essay' AND correct_answer IS NOT NULL "
               "AND correct_answer != '' AND next_review_at IS NOT NULL AND next_review_at <= '2026-03-05' "
               "ORDER BY next_review_at ASC"
            << "idx_questions_due";
        QTest::newRow("questions per subject")
            << "SELECT subject_id, COUNT(*) AS c FROM questions GROUP BY subject_id"
            << "idx_questions_subject";
        QTest::newRow("questions of one subject")
            << "SELECT * FROM questions WHERE subject_id = 3 ORDER BY id ASC"
            << "idx_questions_subject";
        QTest::newRow("pending wrong entries per subject")
            << "SELECT subject_id, COUNT(*) AS c FROM wrong_questions WHERE status = 'pending' "
               "GROUP BY subject_id"
            << "idx_wrong_status_subject";
        QTest::newRow("wrong entry of a question")
            << "SELECT id FROM wrong_questions WHERE question_id = 9 LIMIT 1"
            << "idx_wrong_question";
        // Lookups by record_id must use the details index rather than scan answer_details.
        QTest::newRow("answers of a record") << "SELECT * FROM answer_details WHERE record_id = 2"
                                             << "idx_details_record";
        QTest::newRow("days studied in a span")
            << "SELECT substr(studied_at, 1, 10) AS day, COUNT(*) FROM study_log "
               "WHERE studied_at >= '2026-01-01' GROUP BY day"
            << "idx_log_time";
        QTest::newRow("one subject's history")
            << "SELECT studied_at, passed FROM study_log WHERE subject_id = 3 AND studied_at >= '2026-01-01'"
            << "idx_log_subject";
    }
    // Plans are taken on a fresh file with no rows, so the index named comes from the schema
    // alone. The detail rows are joined so that a failure prints the whole plan.
    void hotReadsUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        QTemporaryDir dir;
        DatabaseService::instance().open(dir.filePath(QStringLiteral("tarn_vik.db")));
        QStringList plan;
        for (const Row &row :
             Sql::select(DatabaseService::instance().db(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            plan.append(row.value(QStringLiteral("detail")).toString());
        const QString text = plan.join(QLatin1Char('\n'));
        QVERIFY2(text.contains(index), qPrintable(text));
    }

    // One subject is written first, so the file holds data. Opening and closing an up-to-date file
    // again must not change a single byte of it.
    void currentVersionIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService::instance().open(path);
        DatabaseService::instance().insertSubject(QStringLiteral("语文"));
        DatabaseService::instance().close();
        // The QFile lives only inside the lambda, so it is closed before the store reopens the
        // file.
        const QByteArray before = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        DatabaseService::instance().open(path);
        DatabaseService::instance().close();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // A newer file keeps its higher label after being opened, and it still takes writes and reads.
    void newerVersionIsNotRelabelled()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService::instance().open(path);
        const int newer = DatabaseService::kSchemaVersion + 1;
        Sql::exec(DatabaseService::instance().db(), QStringLiteral("PRAGMA user_version = %1").arg(newer));
        DatabaseService::instance().close();

        DatabaseService::instance().open(path);
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), newer);
        DatabaseService::instance().insertSubject(QStringLiteral("still usable"));
        QCOMPARE(DatabaseService::instance().getSubjects().size(), 1);
    }

    void failedMigrationLeavesFileAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        // A version-2 file that already has `level`: the exam-date step succeeds, the level step fails.
        buildOldFile(path, 2);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFixtureConnection);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // A QSqlQuery built with query text runs it immediately. Adding level now makes the
            // migration's own level step fail as a duplicate column.
            QSqlQuery(QStringLiteral("ALTER TABLE wrong_questions ADD COLUMN level TEXT"), db);
            db.close();
        }
        QSqlDatabase::removeDatabase(kFixtureConnection);

        // The migration throws, the store ends closed and the label stays 2. Together with the
        // checks below, this shows every step of the migration is undone together.
        QVERIFY_THROWS_EXCEPTION(StoreError, DatabaseService::instance().open(path));
        QVERIFY(!DatabaseService::instance().isOpen());
        QCOMPARE(fileVersion(path), 2);

        // Reopen through the store's own reader of columns: a fresh fixture connection.
        QStringList subjectColumns;
        QString number;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kFixtureConnection);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            for (const Row &r : Sql::select(db, QStringLiteral("PRAGMA table_info(subjects)")))
                subjectColumns.append(r.value(QStringLiteral("name")).toString());
            // Question 3 still reading '7' shows that renumbering, which version 2 files need, was
            // undone as well.
            number = Sql::scalar(db, QStringLiteral("SELECT question_number FROM questions WHERE id = 3"))
                         .toString();
            db.close();
        }
        QSqlDatabase::removeDatabase(kFixtureConnection);
        QVERIFY2(!subjectColumns.contains(QStringLiteral("exam_date")),
                 "the exam-date step was not rolled back");
        QCOMPARE(number, QStringLiteral("7"));
    }

    void journalModes_data()
    {
        // The rows take 7 as the current version and 8 as a newer one. buildOldFile leaves every
        // file in SQLite's default rollback journal.
        QTest::addColumn<int>("version"); // 0: no file yet
        QTest::addColumn<QString>("mode");
        QTest::newRow("new file") << 0 << QStringLiteral("wal");
        QTest::newRow("old file migrated") << 1 << QStringLiteral("wal");
        // A current file in rollback mode is switched to WAL. The newer file in the next row keeps
        // "delete".
        QTest::newRow("current file in rollback mode") << 7 << QStringLiteral("wal");
        QTest::newRow("newer file keeps its mode") << 8 << QStringLiteral("delete");
    }
    void journalModes()
    {
        QFETCH(int, version);
        QFETCH(QString, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        if (version > 0)
            buildOldFile(path, version);
        DatabaseService::instance().open(path);
        QCOMPARE(journalMode(), mode);
        // A write between the two opens shows the file is writable in that mode. Reopening then
        // shows the mode is stored in the file, not just set per connection.
        DatabaseService::instance().insertSubject(QStringLiteral("写得进"));
        DatabaseService::instance().close();
        DatabaseService::instance().open(path);
        QCOMPARE(journalMode(), mode);
        // Older files end at the current version and newer ones keep theirs. Version 0, a fresh
        // file, gives kSchemaVersion.
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(),
                 std::max(version, DatabaseService::kSchemaVersion));
    }

    // What sits only in the -wal file (never checkpointed, as after a kill) is read, and migrated.
    void readsWhatTheLogHolds()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("live.db"));
        const QString copy = dir.filePath(QStringLiteral("copy.db"));
        DatabaseService::instance().open(live);
        // Turning off automatic checkpoints keeps the new subject in live.db-wal only. The copy is
        // taken while the store is still open because closing the last connection checkpoints the
        // log into the main file.
        Sql::exec(DatabaseService::instance().db(), QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        DatabaseService::instance().insertSubject(QStringLiteral("只在日志里"));
        QVERIFY(copyWithWal(live, copy));
        DatabaseService::instance().close();
        DatabaseService::instance().open(copy);
        // The copy must open whole and show the subject that existed only in its log.
        QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(DatabaseService::instance().getSubjects().size(), 1);
        DatabaseService::instance().close();

        // A version-1 file in WAL mode whose newest question is only in the log.
        const QString old = dir.filePath(QStringLiteral("old.db"));
        const QString oldCopy = dir.filePath(QStringLiteral("old_copy.db"));
        buildOldFile(old, 1);
        {
            // A plain connection switches the old file to WAL, because opening it through the
            // store would migrate it first. The copy is made before the writer goes out of scope,
            // for the same checkpoint-on-close reason as above.
            OtherProgram writer(old);
            writer.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
            writer.exec(
                QStringLiteral("INSERT INTO questions (id, subject_id, question_type, content, created_at) "
                               "VALUES (20, 1, 'essay', 'f', 't')"));
            QVERIFY(copyWithWal(old, oldCopy));
        }
        DatabaseService::instance().open(oldCopy);
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), DatabaseService::kSchemaVersion);
        // Question 20 joins subject 1 after 3, 8 and 9, so it is fourth in id order and
        // renumbering gives "4". This shows the row from the log was part of the migration.
        QCOMPARE(DatabaseService::instance().getQuestionsByIds({ 20 }).first().questionNumber,
                 std::optional<QString>(QStringLiteral("4")));
    }

    void busyFileSaysSo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService &store = DatabaseService::instance();
        // A short wait keeps the busy cases quick. The scope guard restores the default even if a
        // check returns early, because the singleton outlives this test.
        store.setBusyTimeout(200);
        const auto restore = qScopeGuard([&] { store.setBusyTimeout(DatabaseService::kBusyTimeoutMs); });
        store.open(path);
        const qint64 subject = *store.insertSubject(QStringLiteral("已有")).id;
        {
            OtherProgram writer(path);
            // BEGIN IMMEDIATE takes the write lock at once and keeps it until the writer's
            // destructor rolls back.
            writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
            writer.exec(QStringLiteral("INSERT INTO subjects (name, created_at) VALUES ('未提交', 't')"));
            // Readers do not wait for the writer and see the file as it was.
            QCOMPARE(store.getSubjects().size(), 1);
            const auto expectBusy = [](auto &&write) {
                try {
                    write();
                    QFAIL("a write went through while another program held the file");
                } catch (const StoreError &e) {
                    QVERIFY(e.isBusy());
                    QCOMPARE(e.message(), QStringLiteral("数据库正被另一个程序使用，请稍后再试"));
                }
            };
            expectBusy([&] { store.insertSubject(QStringLiteral("新")); });
            expectBusy([&] { store.insertQuestions({ makeEssay(subject, QStringLiteral("题")) }); });
            // Three kinds of write: a subject insert, a question insert and a subject delete. Each
            // must fail with the busy flag and the same message.
            expectBusy([&] { store.deleteSubject(subject); });
        }
        // After the writer rolls back, the lock is free and the same write succeeds.
        QCOMPARE(store.insertQuestions({ makeEssay(subject, QStringLiteral("题")) }), 1);
        store.close();

        // Start-up with a file to migrate that another program is writing: the same text.
        const QString old = dir.filePath(QStringLiteral("old.db"));
        // Version 4 needs migrating, so open must write while the other program holds the lock. It
        // fails with BusyMessage, the store stays closed and the label stays 4.
        buildOldFile(old, 4);
        {
            OtherProgram writer(old);
            writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
            writer.exec(QStringLiteral("DELETE FROM wrong_questions"));
            try {
                store.open(old);
                QFAIL("a busy file was migrated");
            } catch (const StoreError &e) {
                QCOMPARE(e.message(), StoreError::BusyMessage);
            }
            QVERIFY(!store.isOpen());
        }
        QCOMPARE(fileVersion(old), 4);
    }

    // Another program's write that ends within the busy wait: the store's write waits for it,
    // also when the store's transaction reads before it writes (the numbering of new questions).
    void secondWriterWaits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService &store = DatabaseService::instance();
        store.open(path);
        const qint64 subject = *store.insertSubject(QStringLiteral("科目")).id;
        // The promise lets the main thread start its insert only after the other thread holds the
        // write lock. The test relies on the store's default busy wait being longer than the 300
        // ms hold.
        std::promise<void> locked;
        std::thread other([&] {
            // A connection made in this thread is used only here, and its own name keeps it apart
            // from any connection on the main thread.
            OtherProgram writer(path, QStringLiteral("other_thread"));
            writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // The other writer gives subject 1, the first subject of this fresh file, question
            // number '1'. The store's new question then has to read "2", which shows its numbering
            // read waited for that commit.
            writer.exec(QStringLiteral("INSERT INTO questions (subject_id, question_number, question_type, "
                                       "content, created_at) VALUES (1, '1', 'essay', '另一个程序', 't')"));
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            writer.exec(QStringLiteral("COMMIT"));
        });
        locked.get_future().wait();
        int stored = 0;
        QString failure;
        try {
            stored = store.insertQuestions({ makeEssay(subject, QStringLiteral("本程序")) });
        } catch (const StoreError &e) {
            failure = e.message();
        }
        // The join comes before the checks, so the thread is never left joinable when a check
        // returns early.
        other.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(stored, 1);
        QCOMPARE(store.getQuestionsBySubject(subject).last().questionNumber,
                 std::optional<QString>(QStringLiteral("2")));
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("asDirectory");
        QTest::newRow("not a database")
            << QByteArray("this is a text file, not SQLite\n").repeated(200) << false;
        // The length argument keeps the trailing NUL of SQLite's 16-byte header string, which the
        // plain C-string constructor would cut off. The file holds that header and nothing else.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16) << false;
        QTest::newRow("a folder where the file should be") << QByteArray() << true;
    }
    void refusesBrokenFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, asDirectory);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        if (asDirectory) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tarn_vik.db")));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            DatabaseService::instance().open(path);
            QFAIL("a broken file was opened");
        } catch (const StoreError &e) {
            // The error text must name the file with native separators.
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
        QVERIFY(!DatabaseService::instance().isOpen());
        // A broken file must keep its exact bytes: open neither overwrites it nor writes a
        // database over it.
        if (!asDirectory) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), content);
        }
    }

    void refusesReadOnlyFile()
    {
#ifdef Q_OS_UNIX
        // Running as root makes the permission change below ineffective, so the case cannot be
        // tested.
        if (::geteuid() == 0)
            QSKIP("root can write to any file: read-only cannot be simulated");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tarn_vik.db"));
        DatabaseService::instance().open(path);
        DatabaseService::instance().close();
        // After this, only the owner may read the file, and no one may write it; opening must then
        // throw StoreError.
        QFile::setPermissions(path, QFile::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(StoreError, DatabaseService::instance().open(path));
    }
};

// QTEST_GUILESS_MAIN builds a main function on QCoreApplication with no GUI. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStoreSchema)
#include "tst_store_schema.moc"
