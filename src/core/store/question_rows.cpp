#include "question_rows.h"

#include "store_error.h"

#include <algorithm>
#include <limits>
#include <sqlite3.h>

namespace {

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

StoreError failure(sqlite3 *db, int code)
{
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return StoreError::busy();
    return StoreError(QStringLiteral("读取题目失败（%1）").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

/// Closes the statement however the read ends.
struct Statement
{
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
        Last &last = m_last[column];
        if (!last.valid || last.bytes != v) {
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
        const int at = int(i) + 1;
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(s.stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(s.stmt, at, v.toLongLong());
        }
    }
}

} // namespace

const char *QuestionRows::columns()
{
    return "id, subject_id, question_number, question_type, content, options, correct_answer, source, "
           "created_at, mastery, review_stage, next_review_at, last_reviewed_at, review_count, explanation";
}

const OptionMap &QuestionRows::options(qint64 id, QByteArrayView json)
{
    auto it = m_options.find(id);
    if (it != m_options.end() && it->json == json)
        return it->options;
    // Parsed before anything is kept: malformed JSON throws and caches nothing.
    OptionMap parsed = decodeOptions(RowReader::decode(json));
    if (it == m_options.end())
        it = m_options.insert(id, {});
    it->json = json.toByteArray();
    it->options = std::move(parsed);
    return it->options;
}

QList<Question> QuestionRows::read(sqlite3 *db, const QString &tail, const QVariantList &args,
                                   qsizetype expected)
{
    Statement s;
    prepare(db, s, QByteArray("SELECT ") + columns() + " FROM questions " + tail.toUtf8(), args);
    QList<Question> out;
    // Growing a list of big values copies them again and again: a quarter of a long read.
    out.reserve(expected);
    RowReader row(s.stmt, kNames);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // Filled in place: a question is too big to build aside and move in.
        Question &q = out.emplaceBack();
        q.id = row.optionalInt(Id);
        q.subjectId = row.requiredInt(SubjectId);
        q.questionNumber = row.optionalText(Number);
        std::optional<QString> type = row.word(Type, { &QuestionType::MultipleChoice, &QuestionType::Essay });
        if (!type)
            row.missing(Type);
        q.questionType = std::move(*type);
        q.content = row.requiredText(Content);
        bool noOptions = false;
        if (const QByteArrayView json = row.utf8(Options, &noOptions); !noOptions)
            q.options = q.id ? options(*q.id, json) : decodeOptions(RowReader::decode(json));
        q.correctAnswer = row.optionalText(Answer);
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
    if (rc != SQLITE_DONE)
        throw failure(db, rc);
    return out;
}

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
