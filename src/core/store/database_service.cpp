#include "database_service.h"

#include "exam_schedule.h"
#include "models/study_log.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "row_ids.h"
#include "schema.h"
#include "sql.h"
#include "store_error.h"
#include "text/white_space.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

// SQLite allows 32766 parameters per statement; long id lists go in slices of this size.
constexpr qsizetype kIdSlice = 500;

// The current Clock time in the form toStoredTime gives, the form written to created_at, added_at
// and answered_at; callers take it once per write so every row of that write carries the same
// stamp.
QString nowText()
{
    return toStoredTime(Clock::now());
}

// Copies ids from index `from` up to but not including from + count into bound values; the caller
// keeps from + count within ids.size().
QVariantList idArgs(const QList<qint64> &ids, qsizetype from, qsizetype count)
{
    QVariantList args;
    args.reserve(count);
    for (qsizetype i = from; i < from + count; ++i)
        args.append(ids.at(i));
    return args;
}

// Calls f once for each run of at most kIdSlice ids, passing a placeholder list and its matching
// values; 1203 ids become calls of 500, 500 and 203, and an empty list makes no call at all.
template<typename F> void forEachIdSlice(const QList<qint64> &ids, F &&f)
{
    for (qsizetype from = 0; from < ids.size(); from += kIdSlice) {
        // The last slice takes whatever remains, so no placeholder is left without a value.
        const qsizetype n = std::min(kIdSlice, ids.size() - from);
        f(Sql::placeholders(n), idArgs(ids, from, n));
    }
}

// NULL, as MAX() over no rows gives, reads as 0; other values go through toLongLong and are then
// narrowed to int.
int toInt(const QVariant &v)
{
    return v.isNull() ? 0 : int(v.toLongLong());
}

// Keeps a real-number total within 0 and INT_MAX before the cast, so 3e10 becomes 2147483647 and a
// negative total becomes 0.
int clampedInt(double v)
{
    return int(std::clamp(v, 0.0, double(std::numeric_limits<int>::max())));
}

// True only when a native handle exists and SQLite reports the main database as read-only (1);
// both 0 and the -1 error result count as writable.
bool isReadOnlyFile(const QSqlDatabase &db)
{
    sqlite3 *raw = Sql::handle(db);
    return raw && sqlite3_db_readonly(raw, "main") == 1;
}

/// Whether the file can be read through `db`: a file in WAL mode in a folder that cannot be written
/// opens, but its first read fails, because SQLite cannot create the shared-memory file beside it.
bool canRead(const QSqlDatabase &db, QSqlError *failure = nullptr)
{
    // Listing the schema table makes SQLite read the file header and schema, so success here means
    // later reads can work.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next())
        return true;
    if (failure)
        *failure = q.lastError();
    return false;
}

/// A first read that failed because the file is damaged, not because it cannot be written.
bool isDamaged(const QSqlError &error)
{
    // Extended result codes keep the primary code in the low byte, so masking with 0xFF lets
    // SQLITE_CORRUPT_INDEX, for example, match SQLITE_CORRUPT.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

/// Throws the stale-view refusal unless the subject still exists; called inside the write's own
/// transaction, so no other program can remove it before the write commits.
void requireSubject(const QSqlDatabase &db, qint64 subjectId)
{
    // A NULL scalar means no row matched, so the subject was removed after the view that asked for
    // this write was built.
    if (Sql::scalar(db, QStringLiteral("SELECT 1 FROM subjects WHERE id = ?"), { subjectId }).isNull())
        throw StoreError(StoreError::GoneSubjectMessage, StoreError::Kind::Stale);
}

} // namespace

// A function-local static, built on the first call and shared by every caller in the process.
DatabaseService &DatabaseService::instance()
{
    static DatabaseService service;
    return service;
}

bool DatabaseService::isOpen() const
{
    // False both before any open and for a registered connection that has been closed; passing
    // false to database() never reopens it.
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

// Hands out the named connection without reopening it; after close() or before any open, every
// call throws here instead.
QSqlDatabase DatabaseService::db() const
{
    if (m_connection.isEmpty())
        throw StoreError(QStringLiteral("数据库尚未打开"));
    // SQLite forbids using a connection from inside its own busy wait.
    if (m_inBusyWait)
        throw StoreError::busy();
    return QSqlDatabase::database(m_connection, false);
}

// Marks question data changed and drops the cached question rows even when nothing is open; after
// that it releases the connection and resets the read-only flag and the data-version baseline so
// the next open starts fresh.
void DatabaseService::close()
{
    questionsAddedOrRemoved();
    m_questionRows.clear();
    if (m_connection.isEmpty())
        return;
    {
        // The handle copy lives in its own scope so it is gone before removeDatabase, which warns
        // while copies of a connection are still alive.
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_path.clear();
    m_readOnly = false;
    // -1 tells changedElsewhere there is no baseline to compare with.
    m_seenDataVersion = -1;
}

void DatabaseService::openDefault()
{
    // The folder is made first so SQLite can create the file inside it; mkpath also succeeds when
    // the folder already exists.
    const QString dir = AppPaths::databasesDir();
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("无法创建数据库文件夹 %1").arg(QDir::toNativeSeparators(dir)));
    open(AppPaths::databasePath());
}

void DatabaseService::open(const QString &filePath)
{
    close();
    // Each open gets a new UUID-based connection name, so it never reuses the name close() has
    // just removed.
    const QString connection = QStringLiteral("tarnvik_store_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString shown = QDir::toNativeSeparators(filePath);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        d.setDatabaseName(filePath);
        // The driver's own busy timeout covers the read checks below; on a writable file
        // busyHandler later takes its place.
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        const QFileInfo info(filePath);
        QString failure;
        // A directory or other non-file at the path is refused before SQLite is asked to open it.
        if (info.exists() && !info.isFile()) {
            failure = QStringLiteral("不是文件");
        } else if (!d.open()) {
            failure = d.lastError().text();
        } else if (QSqlError readFailure; !canRead(d, &readFailure) && isDamaged(readFailure)) {
            failure = Sql::error(readFailure).message();
        } else if (isReadOnlyFile(d) || readFailure.isValid()) {
            // A read-only file or folder (permissions, a read-only mount) is still opened so that the
            // student can look at the data and export it; every write then says why it cannot.
            d.close();
            // With no file yet, a read-only result means the folder cannot hold a new database, so
            // there is nothing to open.
            if (!info.exists()) {
                failure = QStringLiteral("文件夹只读，无法创建数据库");
            } else {
                // A plain read-only open is tried first, then an immutable one that needs no
                // shared-memory file; the open is refused only when neither can read.
                if (!canRead(reopenReadOnly(d, filePath, false))
                    && !canRead(reopenReadOnly(d, filePath, true)))
                    failure = Sql::error(d.lastError()).message();
                // Set before the failure check; the failure branch below clears it again.
                m_readOnly = true;
            }
        }
        // Every failure undoes the registration, so no half-opened connection stays under this
        // name and isOpen() remains false.
        if (!failure.isEmpty()) {
            m_readOnly = false;
            d.close();
            // The handle is dropped before removeDatabase, for the same reason as in close().
            d = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw StoreError(QStringLiteral("无法打开数据库 %1: %2").arg(shown, failure));
        }
    }
    // The service takes the connection only after the checks pass, so db() as used by initDb below
    // finds it.
    m_connection = connection;
    m_path = filePath;
    // m_opens leads every contentStamp, so a stamp taken before this open never equals one taken
    // after it.
    ++m_opens;
    // Only writable connections get busyHandler; read-only ones keep the timeout set at open.
    if (!m_readOnly) {
        if (sqlite3 *raw = Sql::handle(db()))
            sqlite3_busy_handler(raw, &DatabaseService::busyHandler, this);
    }
    // initDb may create or upgrade tables, so the row watcher and the data_version baseline are
    // set up after it; the negative cache_size is a size in KiB, 64 MiB here.
    try {
        initDb();
        m_questionRows.watch(Sql::handle(db()));
        m_seenDataVersion = dataVersion();
        // The default 2 MB page cache is far smaller than a large bank, so every count of the
        // questions would read the whole file again; pages are only allocated as they are used.
        Sql::exec(db(), QStringLiteral("PRAGMA cache_size = -65536"));
    } catch (const StoreError &e) {
        // Any failure after registration closes again, so a throwing open() always leaves the
        // service closed.
        close();
        // A busy refusal is rethrown unchanged so callers can tell contention from a file that
        // cannot be used.
        if (e.isBusy())
            throw;
        throw StoreError(QStringLiteral("无法打开数据库 %1: %2").arg(shown, e.message()));
    }
}

// SQLite calls this with the number of earlier calls in the same lock wait; returning 0 ends the
// wait with a busy error and returning 1 tries the lock again.
int DatabaseService::busyHandler(void *store, int count)
{
    // Replaces the driver's busy timeout: the same wait without a waiter; with one, a moment's quiet
    // wait and then the waiter's say, however long the other program takes.
    constexpr qint64 QuietMs = 1000;
    auto *self = static_cast<DatabaseService *>(store);
    // thread_local so waits on different threads are timed apart; count 0 marks the start of a new
    // wait.
    static thread_local QElapsedTimer clock;
    if (count == 0)
        clock.start();
    const qint64 waited = clock.elapsed();
    BusyWaiter *waiter = self->m_busyWaiter;
    // With a 3000 ms timeout and a waiter, the first 1000 ms pass in quiet sleeps and each later
    // retry asks the waiter; with a 500 ms timeout the waiter is asked from 500 ms on.
    if (!waiter || self->m_inBusyWait || waited < std::min<qint64>(QuietMs, self->m_busyTimeoutMs)) {
        // Without a waiter the wait ends at the timeout, just as the driver's own timeout would.
        if (!waiter && waited >= self->m_busyTimeoutMs)
            return 0;
        // Short sleeps over the first ten retries keep brief locks cheap; longer ones follow.
        QThread::msleep(count < 10 ? 5 : 25);
        // A handler entered while the waiter is being asked gives up at once instead of nesting a
        // second wait.
        return self->m_inBusyWait ? 0 : 1;
    }
    // While set, db() throws, so the waiter cannot touch the connection SQLite is waiting on.
    self->m_inBusyWait = true;
    bool keep = false;
    try {
        keep = waiter->keepWaiting(waited);
    } catch (...) {
        keep = false;
    }
    self->m_inBusyWait = false;
    if (keep)
        QThread::msleep(50);
    return keep ? 1 : 0;
}

void DatabaseService::initDb()
{
    const QSqlDatabase d = db();
    // A current file needs no write at all, so the app starts while the command line is writing.
    int version = toInt(Sql::scalar(d, QStringLiteral("PRAGMA user_version")));
    if (m_readOnly) {
        // A read-only file must already be current, since nothing can be written; a file from a
        // newer app is read as it is.
        if (version < kSchemaVersion)
            throw StoreError(
                QStringLiteral("数据文件是旧版本，需要升级，但文件夹只读：请把数据文件夹设为可写后再打开"));
        return;
    }
    if (version < kSchemaVersion) {
        // Creation, upgrade and the version number change together or not at all.
        Sql::exec(d, QStringLiteral("BEGIN EXCLUSIVE"));
        try {
            // Read again under the exclusive lock, because another program may have created or
            // upgraded the file between the first read and BEGIN.
            version = toInt(Sql::scalar(d, QStringLiteral("PRAGMA user_version")));
            // Version 0 is a new or empty file and gets the full current schema; an older number
            // runs only the upgrade steps it lacks.
            if (version == 0)
                onCreate();
            else if (version < kSchemaVersion)
                onUpgrade(version);
            // A newer file is used as it is: relabelling it would make the newer app migrate it again.
            if (version < kSchemaVersion)
                Sql::exec(d, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            Sql::exec(d, QStringLiteral("COMMIT"));
        } catch (...) {
            // Any failure rolls back the partial create or upgrade and rethrows; the rollback's
            // own error is ignored.
            QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
    // A file written by a newer app gets no index writes here.
    if (version <= kSchemaVersion)
        createIndexes();
    // Readers never wait for a writer, and a writer never waits for readers. The mode is kept in
    // the file; a newer app's file keeps whatever mode that app chose.
    if (version <= kSchemaVersion
        && Sql::scalar(d, QStringLiteral("PRAGMA journal_mode"))
                .toString()
                .compare(QLatin1String("wal"), Qt::CaseInsensitive)
            != 0) {
        // Switching needs the file to itself; while another program has it open the switch is left
        // for the next start (the old mode works, only with less concurrency).
        QSqlQuery(d).exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
}

// Runs each creation statement from Schema in order, inside initDb's exclusive transaction.
void DatabaseService::onCreate()
{
    const QSqlDatabase d = db();
    for (const QString &statement : Schema::createStatements())
        Sql::exec(d, statement);
}

// Each step is guarded by the version that added it, so a file at version 3 runs the steps for 4,
// 5, 6 and 7 in that order.
void DatabaseService::onUpgrade(int oldVersion)
{
    const QSqlDatabase d = db();
    if (oldVersion < 2) {
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN mastery INTEGER DEFAULT 0"));
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN review_stage INTEGER DEFAULT -1"));
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN next_review_at TEXT"));
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN last_reviewed_at TEXT"));
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN review_count INTEGER DEFAULT 0"));
    }
    if (oldVersion < 3)
        Sql::exec(d, QStringLiteral("ALTER TABLE subjects ADD COLUMN exam_date TEXT"));
    if (oldVersion < 4)
        Sql::exec(d, QStringLiteral("ALTER TABLE wrong_questions ADD COLUMN level TEXT DEFAULT 'red'"));
    if (oldVersion < 5) {
        // Renumbers each subject's questions by id: a question gets the count of its subject's
        // questions whose id is not above its own, so ids 4, 9 and 12 become 1, 2 and 3.
        Sql::exec(d,
                  QStringLiteral("UPDATE questions SET question_number = (\n"
                                 "SELECT COUNT(*) FROM questions q2\n"
                                 "WHERE q2.subject_id = questions.subject_id AND q2.id <= questions.id\n"
                                 ")"));
    }
    if (oldVersion < 6)
        Sql::exec(d, QStringLiteral("ALTER TABLE questions ADD COLUMN explanation TEXT"));
    // Adds the study log table from Schema.
    if (oldVersion < 7)
        Sql::exec(d, Schema::studyLogStatement());
}

// Indexes for the reads every refresh makes. They change no table and no version, so any reader
// of the file keeps working; a file that has them all gets no write at open.
void DatabaseService::createIndexes()
{
    // Each entry pairs an index name with the text that follows ON; the list is built once per
    // process.
    static const QList<std::pair<QString, QString>> indexes = {
        // Scheduled essays: the due list reads through it, and the due counts read nothing else
        // (question_type is a key so that counting needs no table row).
        { QStringLiteral("idx_questions_due"),
          QStringLiteral("questions (next_review_at, question_type) "
                         "WHERE question_type = 'essay' AND next_review_at IS NOT NULL") },
        // The few scheduled essays without an answer, taken off the counts above.
        { QStringLiteral("idx_questions_due_unanswered"),
          QStringLiteral(
              "questions (next_review_at) WHERE question_type = 'essay' "
              "AND next_review_at IS NOT NULL AND (correct_answer IS NULL OR correct_answer = '')") },
        { QStringLiteral("idx_questions_subject"), QStringLiteral("questions (subject_id)") },
        // The statistics: one subject's coming due counts, and every subject's mastery spread, each
        // read from index entries alone (question_type is a key for that, as above).
        { QStringLiteral("idx_questions_subject_due"),
          QStringLiteral("questions (subject_id, next_review_at, question_type) "
                         "WHERE question_type = 'essay' AND next_review_at IS NOT NULL") },
        { QStringLiteral("idx_questions_subject_mastery"),
          QStringLiteral("questions (subject_id, mastery, question_type) WHERE question_type = 'essay'") },
        { QStringLiteral("idx_wrong_status_subject"),
          QStringLiteral("wrong_questions (status, subject_id)") },
        { QStringLiteral("idx_wrong_subject"), QStringLiteral("wrong_questions (subject_id)") },
        { QStringLiteral("idx_wrong_question"), QStringLiteral("wrong_questions (question_id)") },
        { QStringLiteral("idx_details_record"), QStringLiteral("answer_details (record_id)") },
        { QStringLiteral("idx_details_question"), QStringLiteral("answer_details (question_id)") },
        { QStringLiteral("idx_records_subject"), QStringLiteral("exam_records (subject_id, answered_at)") },
        // The history's calendar and charts read a span of days, for all subjects or for one.
        { QStringLiteral("idx_log_time"), QStringLiteral("study_log (studied_at)") },
        { QStringLiteral("idx_log_subject"), QStringLiteral("study_log (subject_id, studied_at)") },
        { QStringLiteral("idx_log_question"), QStringLiteral("study_log (question_id)") },
    };
    const QSqlDatabase d = db();
    QSet<QString> present;
    // Existing index names are read first, so a file that has them all gets neither a transaction
    // nor a write.
    for (const Row &row :
         Sql::select(d, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        present.insert(row.value(QStringLiteral("name")).toString());
    QList<std::pair<QString, QString>> missing;
    for (const auto &entry : indexes) {
        if (!present.contains(entry.first))
            missing.append(entry);
    }
    if (missing.isEmpty())
        return;
    // The missing ones are created in one transaction; IF NOT EXISTS also covers another program
    // creating the same index in the meantime.
    Transaction tx(d);
    for (const auto &[name, on] : std::as_const(missing))
        Sql::exec(d, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(name, on));
    tx.commit();
}

// ---- Subjects ----

Subject DatabaseService::insertSubject(const QString &name)
{
    const QSqlDatabase d = db();
    const QString now = nowText();
    Transaction tx(d); // the id chosen is still free when the row is written
    // The id comes from RowIds and is bound explicitly instead of being left to SQLite.
    RowIds ids(d, QStringLiteral("subjects"));
    QSqlQuery q = Sql::exec(d, QStringLiteral("INSERT INTO subjects (id, name, created_at) VALUES (?, ?, ?)"),
                            { ids.next(), name, now });
    Subject s;
    // The returned Subject takes its id as the insert reports it.
    s.id = q.lastInsertId().toLongLong();
    s.name = name;
    s.createdAt = now;
    // An exception before this line leaves the Transaction uncommitted, so it rolls back with no
    // half-made subject.
    tx.commit();
    return s;
}

QList<Subject> DatabaseService::getSubjects()
{
    QList<Subject> out;
    // Newest first; id breaks ties between subjects stored with the same created_at.
    for (const Row &row :
         Sql::select(db(), QStringLiteral("SELECT * FROM subjects ORDER BY created_at DESC, id DESC")))
        out.append(Subject::fromMap(row));
    return out;
}

void DatabaseService::updateSubjectName(qint64 id, const QString &name)
{
    // An unknown id changes no row and raises no error.
    Sql::exec(db(), QStringLiteral("UPDATE subjects SET name = ? WHERE id = ?"), { name, id });
}

void DatabaseService::updateSubjectExamDate(qint64 id, const std::optional<QString> &examDate)
{
    const QSqlDatabase d = db();
    // The date change and any reviews pulled toward the exam commit together or not at all.
    Transaction tx(d);
    Sql::exec(d, QStringLiteral("UPDATE subjects SET exam_date = ? WHERE id = ?"),
              { toVariant(examDate), id });
    // An exam set or moved while the exam-aware schedule is on pulls its subject's later reviews.
    if (ExamSchedule::enabled())
        pullReviewsBeforeExams();
    tx.commit();
}

std::optional<Subject> DatabaseService::findSubjectByName(const QString &name)
{
    // Several subjects may share a name; the newest, with ties broken by id, is returned.
    const QList<Row> rows = Sql::select(
        db(),
        QStringLiteral("SELECT * FROM subjects WHERE name = ? ORDER BY created_at DESC, id DESC LIMIT 1"),
        { name });
    if (rows.isEmpty())
        return std::nullopt;
    return Subject::fromMap(rows.first());
}

void DatabaseService::deleteSubject(qint64 id)
{
    // Called before the delete, as every path here that adds or removes questions does.
    questionsAddedOrRemoved();
    const QSqlDatabase d = db();
    Transaction tx(d);
    // Details are found through their records, so they must go before the exam_records rows that
    // link them to the subject.
    Sql::exec(d,
              QStringLiteral("DELETE FROM answer_details WHERE record_id IN "
                             "(SELECT id FROM exam_records WHERE subject_id = ?)"),
              { id });
    // The remaining children follow, and the subject row goes last, all inside one transaction.
    Sql::exec(d, QStringLiteral("DELETE FROM exam_records WHERE subject_id = ?"), { id });
    Sql::exec(d, QStringLiteral("DELETE FROM study_log WHERE subject_id = ?"), { id });
    Sql::exec(d, QStringLiteral("DELETE FROM wrong_questions WHERE subject_id = ?"), { id });
    Sql::exec(d, QStringLiteral("DELETE FROM questions WHERE subject_id = ?"), { id });
    Sql::exec(d, QStringLiteral("DELETE FROM subjects WHERE id = ?"), { id });
    tx.commit();
}

// ---- Questions ----

struct QuestionImport::State
{
    // Members initialise in declaration order, so the transaction has begun before RowIds reads
    // anything from the table.
    explicit State(const QSqlDatabase &d)
        : db(d)
        , tx(d)
        , ids(d, QStringLiteral("questions"))
        , now(nowText())
    { }

    QSqlDatabase db;
    Transaction tx;
    RowIds ids;
    QString now;
    // Next question number per subject seen in this import; the first lookup checks that the
    // subject exists and reads its current maximum.
    QHash<qint64, qint64> nextNumber;
    // Prepared from the first stored row's columns and reused for every later row.
    QSqlQuery insert;
    bool prepared = false;
    // Rows written across all add() calls on this import.
    int stored = 0;
};

// Takes the store's current connection, so construction throws when nothing is open or during a
// busy wait.
QuestionImport::QuestionImport(DatabaseService &store)
    : m_state(std::make_unique<State>(store.db()))
{
    store.questionsAddedOrRemoved();
}

QuestionImport::~QuestionImport() = default;

// Skips blank content and numbers each new question after the subject's highest numeric
// question_number, so a subject whose highest is 41 gets 42, 43 and so on; returns the rows
// written by this call.
int QuestionImport::add(const QList<Question> &questions)
{
    State &s = *m_state;
    int count = 0;
    for (const Question &question : questions) {
        if (WhiteSpace::isBlank(question.content))
            continue;
        auto it = s.nextNumber.find(question.subjectId);
        if (it == s.nextNumber.end()) {
            // Each subject is checked once per import, inside the import's own transaction.
            requireSubject(s.db, question.subjectId);
            const QVariant m = Sql::scalar(s.db,
                                           QStringLiteral("SELECT MAX(CAST(question_number AS INTEGER)) AS m "
                                                          "FROM questions WHERE subject_id = ?"),
                                           { question.subjectId });
            // A subject with no questions starts at 1.
            it = s.nextNumber.insert(question.subjectId, m.isNull() ? 1 : m.toLongLong() + 1);
        }
        Row row = question.toMap();
        row.insert(QStringLiteral("id"), s.ids.next());
        row.insert(QStringLiteral("question_number"), QString::number(*it));
        row.insert(QStringLiteral("created_at"), s.now);
        // The column list comes from the first row's keys, so every Question's toMap must give the
        // same keys in the same order for the reused statement to bind correctly.
        if (!s.prepared) {
            s.insert
                = Sql::prepare(s.db,
                               QStringLiteral("INSERT INTO questions (%1) VALUES (%2)")
                                   .arg(row.keys().join(QLatin1Char(',')), Sql::placeholders(row.size())));
            s.prepared = true;
        }
        QVariantList args;
        args.reserve(row.size());
        // Values are bound in the row's own key order, which matches the column list built from
        // the first row.
        for (const auto &entry : row)
            args.append(entry.second);
        Sql::run(s.insert, args);
        // The number advances only for rows actually written, so skipped blanks leave no gaps.
        ++*it;
        ++count;
    }
    s.stored += count;
    return count;
}

int QuestionImport::stored() const
{
    return m_state->stored;
}

void QuestionImport::commit()
{
    // Makes every added row permanent; without this call the transaction rolls back when State is
    // destroyed.
    m_state->tx.commit();
}

// A one-shot import; blank questions are skipped and left out of the count.
int DatabaseService::insertQuestions(const QList<Question> &questions)
{
    QuestionImport import(*this);
    const int count = import.add(questions);
    import.commit();
    return count;
}

std::optional<NewSubjectImport> DatabaseService::insertSubjectWithQuestions(const QString &name,
                                                                            QList<Question> questions)
{
    // The outer transaction covers both the subject and its questions, so each stands only if the
    // other does.
    Transaction tx(db());
    NewSubjectImport out;
    out.subject = insertSubject(name);
    for (Question &q : questions)
        q.subjectId = *out.subject.id;
    out.inserted = insertQuestions(questions);
    if (out.inserted == 0)
        return std::nullopt; // the transaction rolls back: no empty subject is left behind
    tx.commit();
    return out;
}

QList<Question> DatabaseService::getQuestionsBySubject(qint64 subjectId, QuestionFilter filter)
{
    QString where = QStringLiteral("subject_id = ?");
    // When both type flags are set, onlyChoice takes precedence.
    if (filter.onlyChoice)
        where += QStringLiteral(" AND question_type = 'multiple_choice'");
    else if (filter.onlyEssay)
        where += QStringLiteral(" AND question_type = 'essay'");
    if (filter.requireAnswer)
        where += QStringLiteral(" AND correct_answer IS NOT NULL AND correct_answer != ''");
    // Counted first (from the index) so that the list is made once at its size.
    const qsizetype count
        = Sql::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM questions WHERE %1").arg(where),
                      { subjectId })
              .toLongLong();
    // Both reads use the same filter and subject, so the count matches the rows read.
    return m_questionRows.read(Sql::handle(db()), QStringLiteral("WHERE %1 ORDER BY id ASC").arg(where),
                               { subjectId }, count);
}

// Warms the question row reader for one subject; any error, including a closed store, is swallowed
// to keep the noexcept promise.
void DatabaseService::readAhead(qint64 subjectId) noexcept
{
    try {
        if (isOpen())
            getQuestionsBySubject(subjectId);
    } catch (...) { }
}

int DatabaseService::countExamQuestions(qint64 subjectId)
{
    // The same filter getQuestionsBySubject builds from onlyChoice together with requireAnswer.
    return Sql::scalar(
               db(),
               QStringLiteral("SELECT COUNT(*) FROM questions WHERE subject_id = ? AND question_type = "
                              "'multiple_choice' AND correct_answer IS NOT NULL AND correct_answer != ''"),
               { subjectId })
        .toInt();
}

DatabaseService::PracticeHistory DatabaseService::practiceHistory(qint64 subjectId)
{
    const QSqlDatabase d = db();
    PracticeHistory out;
    // practised gathers ids answered in any record or reviewed at least once; UNION merges the two
    // sources without duplicates.
    QSqlQuery q = Sql::exec(d,
                            QStringLiteral("SELECT d.question_id FROM answer_details d JOIN questions q ON "
                                           "q.id = d.question_id WHERE q.subject_id = ? UNION SELECT id FROM "
                                           "questions WHERE subject_id = ? AND (review_count > 0 OR "
                                           "last_reviewed_at IS NOT NULL)"),
                            { subjectId, subjectId });
    while (q.next())
        out.practised.insert(q.value(0).toLongLong());
    // A NULL status counts as pending here, so such an entry stays in the book.
    q = Sql::exec(d,
                  QStringLiteral("SELECT question_id FROM wrong_questions WHERE subject_id = ? AND "
                                 "COALESCE(status, 'pending') <> 'mastered'"),
                  { subjectId });
    while (q.next())
        out.inWrongBook.insert(q.value(0).toLongLong());
    return out;
}

QList<Question> DatabaseService::readQuestions(const QString &tail, const QVariantList &args)
{
    // Passes the WHERE and ORDER tail with its values to the shared row reader.
    return m_questionRows.read(Sql::handle(db()), tail, args);
}

QList<Question> DatabaseService::getLatestImportLackingAnswers(qint64 subjectId)
{
    // Questions stored by one QuestionImport share one created_at, so the newest such value among
    // unanswered questions picks out a batch.
    const QVariant latest = Sql::scalar(db(),
                                        QStringLiteral("SELECT MAX(created_at) FROM questions WHERE subject_id = ? "
                                                       "AND (correct_answer IS NULL OR correct_answer = '')"),
                                        { subjectId });
    if (latest.isNull())
        return {};
    // Returns every question of that batch in id order, including the ones that already have
    // answers.
    const QList<Row> rows = Sql::select(
        db(), QStringLiteral("SELECT * FROM questions WHERE subject_id = ? AND created_at = ? ORDER BY id ASC"),
        { subjectId, latest });
    QList<Question> out;
    out.reserve(rows.size());
    for (const Row &row : rows)
        out.append(Question::fromMap(row));
    return out;
}

int DatabaseService::fillMissingAnswers(const QList<std::pair<qint64, QString>> &answers)
{
    const QSqlDatabase d = db();
    Transaction tx(d);
    // Only an empty or NULL answer is replaced, so an answer already set is kept.
    QSqlQuery update = Sql::prepare(d, QStringLiteral("UPDATE questions SET correct_answer = ? WHERE id = ? AND "
                                                      "(correct_answer IS NULL OR correct_answer = '')"));
    int written = 0;
    for (const auto &[id, answer] : answers) {
        Sql::run(update, { answer, id });
        // Counts only questions actually filled, so unknown or already-answered ids add nothing.
        written += update.numRowsAffected() > 0 ? 1 : 0;
    }
    tx.commit();
    return written;
}

QList<Question> DatabaseService::getQuestionsByIds(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    QHash<qint64, Question> byId;
    // Rows come back in the database's order, so they are gathered by id first.
    forEachIdSlice(ids, [&](const QString &p, const QVariantList &args) {
        for (Question &q : readQuestions(QStringLiteral("WHERE id IN (%1)").arg(p), args))
            byId.insert(*q.id, std::move(q));
    });
    QList<Question> out;
    out.reserve(ids.size());
    // The result follows the order of ids: unknown ids are dropped, and an id listed twice appears
    // twice.
    for (qint64 id : ids) {
        const auto it = byId.constFind(id);
        if (it != byId.cend())
            out.append(*it);
    }
    return out;
}

void DatabaseService::updateQuestion(qint64 id, const QString &content, const QString &correctAnswer)
{
    // QString() would bind as NULL; an empty answer is stored as the empty text.
    const QString answer = correctAnswer.isNull() ? QStringLiteral("") : correctAnswer;
    // Whether a row matched is not reported here; saveQuestionEdit checks changes() right after
    // the call.
    Sql::exec(db(), QStringLiteral("UPDATE questions SET content = ?, correct_answer = ? WHERE id = ?"),
              { content, answer, id });
}

void DatabaseService::saveQuestionEdit(qint64 id, const QString &content, const QString &correctAnswer,
                                       std::optional<int> mastery)
{
    const QSqlDatabase d = db();
    Transaction tx(d);
    updateQuestion(id, content, correctAnswer);
    // changes() counts the rows touched by the last statement on this connection, here the UPDATE
    // in updateQuestion; 0 means the id is gone and the throw rolls everything back.
    if (Sql::scalar(d, QStringLiteral("SELECT changes()")).toInt() == 0)
        throw StoreError(QStringLiteral("这道题已不存在"));
    if (mastery)
        setMastery(id, *mastery);
    tx.commit();
}

void DatabaseService::saveQuestionEdit(qint64 id, const QuestionEdit &edit)
{
    // The stored forms of type and options are the ones a new question gets.
    Question shape;
    // A non-empty option list makes a choice question; no list or an empty one makes an essay.
    if (edit.options && !edit.options->isEmpty()) {
        shape.questionType = QuestionType::MultipleChoice;
        shape.options = edit.options;
    } else {
        shape.questionType = QuestionType::Essay;
    }
    const QString explanation = edit.explanation ? edit.explanation->trimmed() : QString();
    // A blank or whitespace-only explanation leaves shape's explanation unset.
    if (!explanation.isEmpty())
        shape.explanation = explanation;
    // Taking the values from toMap gives the stored forms that toMap gives an imported question.
    const Row row = shape.toMap();

    const QSqlDatabase d = db();
    Transaction tx(d);
    updateQuestion(id, edit.content, edit.correctAnswer);
    if (Sql::scalar(d, QStringLiteral("SELECT changes()")).toInt() == 0)
        throw StoreError(QStringLiteral("这道题已不存在"));
    // Written after the existence check and inside the same transaction as the text.
    Sql::exec(
        d,
        QStringLiteral("UPDATE questions SET question_type = ?, options = ?, explanation = ? WHERE id = ?"),
        { row.value(QStringLiteral("question_type")), row.value(QStringLiteral("options")),
          row.value(QStringLiteral("explanation")), id });
    if (edit.mastery)
        setMastery(id, *edit.mastery);
    tx.commit();
}

void DatabaseService::deleteQuestion(qint64 id)
{
    deleteQuestions({ id });
}

void DatabaseService::deleteQuestions(const QList<qint64> &ids)
{
    // Runs before the empty-list check, so it happens even when nothing is deleted.
    questionsAddedOrRemoved();
    if (ids.isEmpty())
        return;
    const QSqlDatabase d = db();
    Transaction tx(d);
    // Each slice removes dependent rows before the questions themselves.
    forEachIdSlice(ids, [&](const QString &p, const QVariantList &args) {
        Sql::exec(d, QStringLiteral("DELETE FROM answer_details WHERE question_id IN (%1)").arg(p), args);
        Sql::exec(d, QStringLiteral("DELETE FROM wrong_questions WHERE question_id IN (%1)").arg(p), args);
        Sql::exec(d, QStringLiteral("DELETE FROM study_log WHERE question_id IN (%1)").arg(p), args);
        Sql::exec(d, QStringLiteral("DELETE FROM questions WHERE id IN (%1)").arg(p), args);
    });
    tx.commit();
}

// ---- Statistics ----

GlobalStats DatabaseService::getGlobalStats()
{
    const QSqlDatabase d = db();
    GlobalStats stats;
    // TOTAL() sums as a real number: SUM() fails with "integer overflow" on counts that a restored
    // or hand-edited file may hold, and that failure would keep the home screen from loading.
    QSqlQuery q = Sql::exec(d,
                            QStringLiteral("SELECT TOTAL(total_count) AS t, TOTAL(correct_count) AS c "
                                           "FROM exam_records"));
    if (q.next()) {
        stats.totalAnswered = clampedInt(q.value(0).toDouble());
        stats.totalCorrect = clampedInt(q.value(1).toDouble());
    }
    // All wrong-book entries, whatever their status.
    stats.wrongTotal = toInt(Sql::scalar(d, QStringLiteral("SELECT COUNT(*) AS c FROM wrong_questions")));
    // Only status 'pending' counts, so a NULL status is left out here, unlike in practiceHistory.
    stats.wrongPending = toInt(
        Sql::scalar(d, QStringLiteral("SELECT COUNT(*) AS c FROM wrong_questions WHERE status = 'pending'")));
    return stats;
}

QList<SubjectOverview> DatabaseService::getSubjectOverviews()
{
    const QSqlDatabase d = db();
    const QList<Subject> subjects = getSubjects();
    // Maps the first column, the subject id, to the second; three grouped queries replace one
    // query per subject.
    auto countsBy = [&](const QString &sql) {
        QHash<qint64, QVariant> out;
        QSqlQuery q = Sql::exec(d, sql);
        while (q.next())
            out.insert(q.value(0).toLongLong(), q.value(1));
        return out;
    };
    const QHash<qint64, int> questionCounts = questionCountsBySubject();
    const auto wrongCounts = countsBy(QStringLiteral("SELECT subject_id, COUNT(*) AS c FROM wrong_questions "
                                                     "WHERE status = 'pending' GROUP BY subject_id"));
    const auto lastTimes = countsBy(
        QStringLiteral("SELECT subject_id, MAX(answered_at) AS t FROM exam_records GROUP BY subject_id"));

    QList<SubjectOverview> out;
    out.reserve(subjects.size());
    for (const Subject &s : subjects) {
        SubjectOverview o;
        o.subject = s;
        // A subject without an id looks up -1, which finds nothing and gives zero counts.
        const qint64 id = s.id.value_or(-1);
        o.questionCount = questionCounts.value(id);
        // A subject with no pending entries gives a null QVariant, which reads as 0.
        o.pendingWrongCount = toInt(wrongCounts.value(id));
        const QVariant t = lastTimes.value(id);
        // A subject never answered keeps lastAnsweredAt unset.
        if (!t.isNull())
            o.lastAnsweredAt = t.toString();
        out.append(o);
    }
    return out;
}

QHash<qint64, int> DatabaseService::questionCountsBySubject()
{
    const QSqlDatabase d = db();
    // Changes when another connection (the command line, a second window) commits to the file.
    const qint64 dataVersion = Sql::scalar(d, QStringLiteral("PRAGMA data_version")).toLongLong();
    CountCache &cache = m_questionCounts;
    // Reused only when nothing has changed through this service, tracked by the generation, or
    // through another connection, tracked by data_version.
    if (cache.generation == m_questionsGeneration && cache.dataVersion == dataVersion)
        return cache.counts;
    QHash<qint64, int> counts;
    QSqlQuery q
        = Sql::exec(d, QStringLiteral("SELECT subject_id, COUNT(*) AS c FROM questions GROUP BY subject_id"));
    while (q.next())
        counts.insert(q.value(0).toLongLong(), toInt(q.value(1)));
    cache = { m_questionsGeneration, dataVersion, counts };
    return counts;
}

// ---- Practice records and the wrong-answer book ----

qint64 DatabaseService::saveExamResult(qint64 subjectId, const GradeResult &result)
{
    const QSqlDatabase d = db();
    const QString now = nowText();
    Transaction tx(d);
    // Checked inside the transaction, as requireSubject needs.
    requireSubject(d, subjectId);
    RowIds recordIds(d, QStringLiteral("exam_records"));
    RowIds detailIds(d, QStringLiteral("answer_details"));
    RowIds wrongIds(d, QStringLiteral("wrong_questions"));
    // total_count is the number of graded answers and correct_count is what the result reports as
    // correct.
    QSqlQuery rec = Sql::exec(
        d,
        QStringLiteral("INSERT INTO exam_records (id, subject_id, total_count, correct_count, "
                       "answered_at) VALUES (?, ?, ?, ?, ?)"),
        { recordIds.next(), subjectId, qint64(result.answers.size()), result.correctCount(), now });
    const qint64 recordId = rec.lastInsertId().toLongLong();
    QSqlQuery detail = Sql::prepare(d,
                                    QStringLiteral("INSERT INTO answer_details (id, record_id, question_id, "
                                                   "user_answer, is_correct) VALUES (?, ?, ?, ?, ?)"));
    for (const GradedAnswer &a : result.answers) {
        // An answer without a question id is stored as id 0 and writes no study log.
        const qint64 questionId = a.question.id.value_or(0);
        const QString userAnswer = a.userAnswer.isNull() ? QStringLiteral("") : a.userAnswer;
        Sql::run(detail, { detailIds.next(), recordId, questionId, userAnswer, a.isCorrect ? 1 : 0 });
        if (questionId > 0)
            logStudy(d, questionId, subjectId, StudyKind::Exam, a.isCorrect, now);
        if (a.isCorrect)
            continue;
        const QVariant existing
            = Sql::scalar(d, QStringLiteral("SELECT id FROM wrong_questions WHERE question_id = ? LIMIT 1"),
                          { questionId });
        // A question already in the book is reset to pending with the newest answer and time
        // instead of getting a second entry.
        if (existing.isValid() && !existing.isNull()) {
            Sql::exec(
                d,
                QStringLiteral("UPDATE wrong_questions SET user_answer = ?, status = 'pending', added_at = ? "
                               "WHERE question_id = ?"),
                { userAnswer, now, questionId });
        } else {
            // A new entry takes this exam's subject and its next id from RowIds.
            Sql::exec(d,
                      QStringLiteral("INSERT INTO wrong_questions (id, question_id, subject_id, user_answer, "
                                     "status, added_at) VALUES (?, ?, ?, ?, 'pending', ?)"),
                      { wrongIds.next(), questionId, subjectId, userAnswer, now });
        }
    }
    tx.commit();
    return recordId;
}

QList<WrongQuestionItem> DatabaseService::getWrongQuestions(const std::optional<QString> &status,
                                                            std::optional<qint64> subjectId)
{
    // Starting from 1=1 lets each optional condition be appended with AND; an empty status string
    // means no status filter.
    QString where = QStringLiteral("1=1");
    QVariantList args;
    if (subjectId) {
        where += QStringLiteral(" AND w.subject_id = ?");
        args.append(*subjectId);
    }
    if (status && !status->isEmpty()) {
        where += QStringLiteral(" AND w.status = ?");
        args.append(*status);
    }
    return m_questionRows.readWrong(Sql::handle(db()), where, args);
}

void DatabaseService::updateWrongStatus(qint64 wrongEntryId)
{
    // Marks one wrong-book entry mastered by the entry's own id, not the question's.
    Sql::exec(db(), QStringLiteral("UPDATE wrong_questions SET status = 'mastered' WHERE id = ?"),
              { wrongEntryId });
}

QSqlDatabase DatabaseService::reopenReadOnly(QSqlDatabase &d, const QString &filePath, bool immutable)
{
    // Reuses the same connection name with new options; the caller tests the result with canRead,
    // since the open's own result is not returned.
    d.close();
    if (immutable) {
        // Nobody can change a file in a read-only folder, so SQLite may read it without the
        // shared-memory file it cannot create there.
        QUrl url = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath());
        // immutable=1 is a SQLite URI parameter, so the open below is also told to accept URIs.
        url.setQuery(QStringLiteral("immutable=1"));
        d.setDatabaseName(url.toString(QUrl::FullyEncoded));
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        d.setDatabaseName(filePath);
        d.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    }
    d.open();
    return d;
}

std::array<qint64, 3> DatabaseService::contentStamp()
{
    // Three numbers that move with a new open, a write through this connection, or a commit from
    // another connection; when closed, the last two are -1.
    sqlite3 *raw = isOpen() ? Sql::handle(db()) : nullptr;
    if (!raw)
        return { m_opens, -1, -1 };
    return { m_opens, qint64(sqlite3_total_changes64(raw)), dataVersion() };
}

qint64 DatabaseService::dataVersion()
{
    // data_version stays the same across this connection's own commits and changes after another
    // connection commits.
    return Sql::scalar(db(), QStringLiteral("PRAGMA data_version")).toLongLong();
}

bool DatabaseService::changedElsewhere()
{
    if (!isOpen())
        return false;
    const qint64 now = dataVersion();
    // Compares against the value recorded at open or at the last call: seen 7 and now 9 gives true
    // and records 9, and the next call at 9 gives false; after close the -1 only records a
    // baseline.
    const bool changed = m_seenDataVersion >= 0 && now != m_seenDataVersion;
    m_seenDataVersion = now;
    return changed;
}
