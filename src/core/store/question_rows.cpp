#include "question_rows.h"

#include "store_error.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

// Each value is both the result column index and the index into kNames used in error texts, so the
// order must match columns().
enum Column
{
    Id,
    SubjectId,
    Number,
    Type,
    Content,
    Options,
    Answer,
    Source,
    CreatedAt,
    Mastery,
    ReviewStage,
    NextReviewAt,
    LastReviewedAt,
    ReviewCount,
    Explanation,
};

const char *const kNames[]
    = { "id",           "subject_id",     "question_number",  "question_type", "content",
        "options",      "correct_answer", "source",           "created_at",    "mastery",
        "review_stage", "next_review_at", "last_reviewed_at", "review_count",  "explanation" };

// Column indexes of the select in readWrong, and indexes into kWrongNames; the three must stay in
// the same order.
enum WrongColumn
{
    EntryId,
    EntryQuestionId,
    EntrySubjectId,
    EntryUserAnswer,
    EntryStatus,
    EntryLevel,
    EntryAddedAt,
    EntryNumber,
    EntryType,
    EntryContent,
    EntryOptions,
    EntryAnswer,
    EntrySubjectName,
    EntryExplanation,
};

const char *const kWrongNames[]
    = { "id",      "question_id",    "subject_id",      "user_answer",   "status",
        "level",   "added_at",       "question_number", "question_type", "content",
        "options", "correct_answer", "subject_name",    "explanation" };

// Busy and locked codes become the store's busy error, like a write that gave up waiting; any
// other code carries SQLite's latest message for the connection.
StoreError failure(sqlite3 *db, int code)
{
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return StoreError::busy();
    return StoreError(QStringLiteral("读取题目失败（%1）").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

/// Closes the statement however the read ends.
struct Statement
{
    // A failed prepare leaves the pointer null, and finalizing null does nothing, so every path
    // through prepare() is covered.
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

class RowReader
{
public:
    RowReader(sqlite3_stmt *stmt, const char *const *names)
        : m_stmt(stmt)
        , m_names(names)
    { }

    [[noreturn]] void wrongKind(int column, const char *expected) const
    {
        throw StoreError(QStringLiteral("列 %1 的值不是%2")
                             .arg(QLatin1String(m_names[column]), QString::fromUtf8(expected)));
    }
    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    [[noreturn]] void missing(int column) const
    {
        throw StoreError(QStringLiteral("列 %1 不能为空").arg(QLatin1String(m_names[column])));
    }

    std::optional<qint64> optionalInt(int column) const
    {
        // The stored storage class decides, not the declared column type: a number stored as text
        // or real is refused rather than converted.
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_stmt, column);
        default:
            wrongKind(column, "整数");
        }
    }
    qint64 requiredInt(int column) const
    {
        const auto v = optionalInt(column);
        if (!v)
            missing(column);
        return *v;
    }
    // Example: a stored 5000000000 reads as INT_MAX, and NULL reads as `fallback`.
    int intOr(int column, int fallback) const
    {
        const auto v = optionalInt(column);
        // Saturate: a huge stored value must not wrap round to a small or negative one.
        return v
            ? int(std::clamp<qint64>(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            : fallback;
    }

    /// The text's UTF-8 bytes, or an empty view for NULL with `*null` set; anything but text throws.
    QByteArrayView utf8(int column, bool *null) const
    {
        const int type = sqlite3_column_type(m_stmt, column);
        *null = type == SQLITE_NULL;
        if (*null)
            return {};
        if (type != SQLITE_TEXT)
            wrongKind(column, "文字");
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        // A null text pointer is read as an empty view rather than dereferenced. The byte count is
        // asked after the text, so it is the UTF-8 length.
        return QByteArrayView(text ? text : "", sqlite3_column_bytes(m_stmt, column));
    }
    std::optional<QString> optionalText(int column) const
    {
        bool null = false;
        const QByteArrayView v = utf8(column, &null);
        if (null)
            return std::nullopt;
        return decode(v);
    }
    QString requiredText(int column) const
    {
        auto v = optionalText(column);
        if (!v)
            missing(column);
        return std::move(*v);
    }
    /// Text that often repeats from one row to the next (an import's time stamp): the last row's
    /// string is shared when the bytes are the same.
    std::optional<QString> repeatedText(int column)
    {
        bool null = false;
        const QByteArrayView v = utf8(column, &null);
        if (null)
            return std::nullopt;
        // There is one slot per column index; the 16 slots cover both column sets (15 and 14
        // columns).
        Last &last = m_last[column];
        // The bytes are compared first, so a time stamp repeated down the rows is decoded once and
        // the returned string shares the same data.
        if (!last.valid || last.bytes != v) {
            // The bytes are copied because the view points into SQLite's buffer, which the next
            // step may reuse.
            last.bytes = v.toByteArray();
            last.text = decode(v);
            last.valid = true;
        }
        return last.text;
    }
    /// One of a few fixed words, shared rather than copied when the stored text is one of them.
    std::optional<QString> word(int column, std::initializer_list<const QString *> known) const
    {
        bool null = false;
        const QByteArrayView v = utf8(column, &null);
        if (null)
            return std::nullopt;
        for (const QString *w : known) {
            // The size is checked first, and a match returns the constant itself, so equal words
            // share one string.
            if (w->size() == v.size() && QLatin1String(v.data(), v.size()) == *w)
                return *w;
        }
        return decode(v);
    }

    /// UTF-8 to a string keeping leading byte order marks, which the plain conversion drops.
    static QString decode(QByteArrayView bytes)
    {
        static constexpr char kMark[] = "\xEF\xBB\xBF";
        qsizetype marks = 0;
        // Example: two marks followed by "abc" give two U+FEFF characters and then "abc". The loop
        // only goes on while a full mark follows, so each slice stays in range.
        while (bytes.sliced(marks * 3).startsWith(QByteArrayView(kMark, 3)))
            ++marks;
        if (marks == 0)
            return QString::fromUtf8(bytes);
        return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(marks * 3));
    }

private:
    struct Last
    {
        bool valid = false;
        QByteArray bytes;
        QString text;
    };

    sqlite3_stmt *m_stmt;
    const char *const *m_names;
    Last m_last[16];
};

/// Prepares `sql` with `args` (integers or texts) bound in order.
void prepare(sqlite3 *db, Statement &s, const QByteArray &sql, const QVariantList &args)
{
    if (!db)
        throw StoreError(QStringLiteral("数据库未打开"));
    if (const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s.stmt, nullptr);
        rc != SQLITE_OK)
        throw failure(db, rc);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QVariant &v = args.at(i);
        // SQLite numbers its parameters from 1.
        const int at = int(i) + 1;
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
            // destroyed at the end of this iteration.
            sqlite3_bind_text(s.stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            // Every value that is not a string is bound through toLongLong.
            sqlite3_bind_int64(s.stmt, at, v.toLongLong());
        }
    }
}

} // namespace

const char *QuestionRows::columns()
{
    // This order must match the Column enum, which decodeQuestion reads by index.
    return "id, subject_id, question_number, question_type, content, options, correct_answer, source, "
           "created_at, mastery, review_stage, next_review_at, last_reviewed_at, review_count, explanation";
}

const OptionMap &QuestionRows::options(qint64 id, QByteArrayView json)
{
    // A cached entry is used only while the stored JSON is byte for byte what was parsed, so a
    // question whose options were edited is parsed again.
    auto it = m_options.find(id);
    if (it != m_options.end() && it->json == json)
        return it->options;
    // Parsed before anything is kept: malformed JSON throws and caches nothing.
    OptionMap parsed = decodeOptions(json);
    if (it == m_options.end())
        it = m_options.insert(id, {});
    it->json = json.toByteArray();
    it->options = std::move(parsed);
    return it->options;
}

void QuestionRows::watch(sqlite3 *db)
{
    // Clearing first means nothing kept from an earlier connection survives, and the old hook is
    // removed before the new one is set.
    clear();
    m_watched = db;
    if (db)
        sqlite3_update_hook(db, &QuestionRows::rowChanged, this);
}

void QuestionRows::clear()
{
    if (m_watched)
        sqlite3_update_hook(m_watched, nullptr, nullptr);
    m_watched = nullptr;
    m_options.clear();
    m_kept.clear();
    m_keptVersion = -1;
}

void QuestionRows::rowChanged(void *self, int, const char *database, const char *table, qint64 rowId)
{
    // Called for every row the connection inserts, updates or deletes, before the statement ends.
    if (qstrcmp(table, "questions") == 0 && qstrcmp(database, "main") == 0)
        static_cast<QuestionRows *>(self)->m_kept.remove(rowId);
}

void QuestionRows::keep(const Question &q)
{
    // At the limit the whole cache is dropped rather than one entry evicted; later reads fill it
    // again.
    if (m_kept.size() >= KeptLimit)
        m_kept.clear();
    m_kept.insert(*q.id, q);
}

namespace {

/// A read transaction around the reads of one call, so that the ids, the kept questions and the
/// connection's data version all describe the same state of the file.
class Snapshot
{
public:
    explicit Snapshot(sqlite3 *db)
        : m_db(db)
    {
        // A plain BEGIN takes its read lock at the first read, and the following reads in the call
        // then see that same state.
        if (const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            throw failure(db, rc);
    }
    ~Snapshot()
    {
        // Only reads happened: ending the transaction either way loses nothing, and it must end.
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3 *m_db;
};

// The value changes when another connection commits, but not on this connection's own commits:
// those are what the update hook handles.
qint64 dataVersion(sqlite3 *db)
{
    Statement s;
    prepare(db, s, "PRAGMA data_version", {});
    if (const int rc = sqlite3_step(s.stmt); rc != SQLITE_ROW)
        throw failure(db, rc);
    return sqlite3_column_int64(s.stmt, 0);
}

// The same tail is used as in the full read, so the ids come in the same order and under the same
// filter.
QList<qint64> readIds(sqlite3 *db, const QByteArray &tail, const QVariantList &args, qsizetype expected)
{
    Statement s;
    prepare(db, s, "SELECT id FROM questions " + tail, args);
    QList<qint64> ids;
    ids.reserve(expected);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
        ids.append(sqlite3_column_int64(s.stmt, 0));
    if (rc != SQLITE_DONE)
        throw failure(db, rc);
    return ids;
}

/// One row into `q`; `parsed(id, json)` gives a stored question's parsed options.
template<typename ParseOptions> void decodeQuestion(RowReader &row, Question &q, ParseOptions parsed)
{
    // A NULL id is tolerated, but such a row is never kept and its options are parsed without the
    // cache.
    q.id = row.optionalInt(Id);
    q.subjectId = row.requiredInt(SubjectId);
    q.questionNumber = row.optionalText(Number);
    // An unknown type is kept as its decoded text; only NULL throws.
    std::optional<QString> type = row.word(Type, { &QuestionType::MultipleChoice, &QuestionType::Essay });
    if (!type)
        row.missing(Type);
    q.questionType = std::move(*type);
    q.content = row.requiredText(Content);
    bool noOptions = false;
    if (const QByteArrayView json = row.utf8(Options, &noOptions); !noOptions)
        q.options = q.id ? parsed(*q.id, json) : decodeOptions(json);
    q.correctAnswer = row.optionalText(Answer);
    // A NULL source reads as Txt, a NULL mastery as 0 and a NULL review stage as -1.
    q.source = row.word(Source, { &QuestionSource::Txt, &QuestionSource::Text, &QuestionSource::Share })
                   .value_or(QuestionSource::Txt);
    q.createdAt = row.repeatedText(CreatedAt);
    q.mastery = row.intOr(Mastery, 0);
    q.reviewStage = row.intOr(ReviewStage, -1);
    q.nextReviewAt = row.repeatedText(NextReviewAt);
    q.lastReviewedAt = row.repeatedText(LastReviewedAt);
    q.reviewCount = row.intOr(ReviewCount, 0);
    q.explanation = row.optionalText(Explanation);
}

} // namespace

QList<Question> QuestionRows::readRows(sqlite3 *db, const QByteArray &tail, const QVariantList &args,
                                       qsizetype expected, bool keep)
{
    Statement s;
    prepare(db, s, QByteArray("SELECT ") + columns() + " FROM questions " + tail, args);
    QList<Question> out;
    // Growing a list of big values copies them again and again: a quarter of a long read.
    out.reserve(expected);
    // The kept table is reserved only when the whole read fits under the limit, so the reserve
    // never runs past it.
    if (keep && m_kept.size() + expected <= KeptLimit)
        m_kept.reserve(m_kept.size() + expected);
    RowReader row(s.stmt, kNames);
    const auto parsedOptions
        = [this](qint64 id, QByteArrayView json) -> const OptionMap & { return options(id, json); };
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        if (keep) {
            // Only the id column is read before a hit, which skips decoding the rest of the row.
            if (const auto it = m_kept.constFind(sqlite3_column_int64(s.stmt, Id)); it != m_kept.cend()) {
                out.append(*it);
                continue;
            }
        }
        // Filled in place: a question is too big to build aside and move in.
        Question &q = out.emplaceBack();
        decodeQuestion(row, q, parsedOptions);
        if (keep && q.id)
            this->keep(q);
    }
    if (rc != SQLITE_DONE)
        throw failure(db, rc);
    return out;
}

// Builds the result in the order of `ids`: kept questions come from the cache, and the others come
// from one prepared statement, rebound once per id.
QList<Question> QuestionRows::assemble(sqlite3 *db, const QList<qint64> &ids)
{
    Statement s;
    prepare(db, s, QByteArray("SELECT ") + columns() + " FROM questions WHERE id = ?", {});
    RowReader row(s.stmt, kNames);
    const auto parsedOptions
        = [this](qint64 id, QByteArrayView json) -> const OptionMap & { return options(id, json); };
    QList<Question> out;
    out.reserve(ids.size());
    for (const qint64 id : ids) {
        if (const auto it = m_kept.constFind(id); it != m_kept.cend()) {
            out.append(*it);
            continue;
        }
        // The statement is reset before each rebind; resetting one that was never stepped does
        // nothing.
        sqlite3_reset(s.stmt);
        sqlite3_bind_int64(s.stmt, 1, id);
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            continue; // cannot happen inside the snapshot, but a missing row is left out, not invented
        if (rc != SQLITE_ROW)
            throw failure(db, rc);
        Question &q = out.emplaceBack();
        decodeQuestion(row, q, parsedOptions);
        keep(q);
    }
    return out;
}

QList<Question> QuestionRows::read(sqlite3 *db, const QString &tail, const QVariantList &args,
                                   qsizetype expected)
{
    if (!db)
        throw StoreError(QStringLiteral("数据库未打开"));
    const QByteArray query = tail.toUtf8();
    // Inside a transaction the rows may be ones that are rolled back later.
    if (db != m_watched || sqlite3_get_autocommit(db) == 0)
        return readRows(db, query, args, expected, false);
    const Snapshot snapshot(db);
    if (m_kept.isEmpty()) {
        // With nothing kept, one full read fills the cache, and the version is read inside the
        // same snapshot as those rows.
        QList<Question> out = readRows(db, query, args, expected, true);
        m_keptVersion = dataVersion(db);
        return out;
    }
    const QList<qint64> ids = readIds(db, query, args, expected);
    // Another program committed since: nothing kept can be trusted.
    if (const qint64 version = dataVersion(db); version != m_keptVersion) {
        m_kept.clear();
        m_keptVersion = version;
    }
    const auto missing
        = std::count_if(ids.cbegin(), ids.cend(), [&](qint64 id) { return !m_kept.contains(id); });
    // One statement per row is slower than a scan once more than a few rows changed.
    if (missing * 8 > ids.size())
        return readRows(db, query, args, ids.size(), true);
    return assemble(db, ids);
}

// `where` is pasted into the SQL as text and only `args` are bound. Red entries come before yellow
// ones, each newest first. The entries themselves are never kept, but their options go through the
// same per-question cache as question reads.
QList<WrongQuestionItem> QuestionRows::readWrong(sqlite3 *db, const QString &where, const QVariantList &args)
{
    Statement s;
    prepare(
        db, s,
        "SELECT w.id, w.question_id, w.subject_id, w.user_answer, w.status, w.level, w.added_at, "
        "q.question_number, q.question_type, q.content, q.options, q.correct_answer, s.name, q.explanation "
        "FROM wrong_questions w JOIN questions q ON w.question_id = q.id "
        "JOIN subjects s ON w.subject_id = s.id WHERE "
            + where.toUtf8() + " ORDER BY CASE WHEN w.level = 'yellow' THEN 1 ELSE 0 END, w.added_at DESC",
        args);
    QList<WrongQuestionItem> out;
    RowReader row(s.stmt, kWrongNames);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        WrongQuestionItem w;
        w.id = row.requiredInt(EntryId);
        w.questionId = row.requiredInt(EntryQuestionId);
        w.subjectId = row.requiredInt(EntrySubjectId);
        // value_or only fills the field for a moment; a NULL subject name throws on the next
        // check.
        w.subjectName = row.repeatedText(EntrySubjectName).value_or(QString());
        if (row.isNull(EntrySubjectName))
            row.missing(EntrySubjectName);
        w.userAnswer = row.optionalText(EntryUserAnswer);
        w.status
            = row.word(EntryStatus, { &WrongStatus::Pending, &WrongStatus::Reviewed, &WrongStatus::Mastered })
                  .value_or(WrongStatus::Pending);
        w.level = row.word(EntryLevel, { &WrongLevel::Red, &WrongLevel::Yellow }).value_or(WrongLevel::Red);
        w.addedAt = row.repeatedText(EntryAddedAt).value_or(QString());
        if (row.isNull(EntryAddedAt))
            row.missing(EntryAddedAt);
        w.questionNumber = row.optionalText(EntryNumber);
        std::optional<QString> type
            = row.word(EntryType, { &QuestionType::MultipleChoice, &QuestionType::Essay });
        if (!type)
            row.missing(EntryType);
        w.questionType = std::move(*type);
        w.content = row.requiredText(EntryContent);
        bool noOptions = false;
        if (const QByteArrayView json = row.utf8(EntryOptions, &noOptions); !noOptions)
            w.options = options(w.questionId, json);
        w.correctAnswer = row.optionalText(EntryAnswer);
        w.explanation = row.optionalText(EntryExplanation);
        out.append(std::move(w));
    }
    if (rc != SQLITE_DONE)
        throw failure(db, rc);
    return out;
}
