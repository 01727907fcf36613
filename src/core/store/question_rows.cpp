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
};

const char *const kNames[]
    = { "id",           "subject_id",     "question_number",  "question_type", "content",
        "options",      "correct_answer", "source",           "created_at",    "mastery",
        "review_stage", "next_review_at", "last_reviewed_at", "review_count" };

[[noreturn]] void wrongKind(int column, const char *expected)
{
    throw StoreError(
        QStringLiteral("列 %1 的值不是%2").arg(QLatin1String(kNames[column]), QString::fromUtf8(expected)));
}

[[noreturn]] void missing(int column)
{
    throw StoreError(QStringLiteral("列 %1 不能为空").arg(QLatin1String(kNames[column])));
}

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
    explicit RowReader(sqlite3_stmt *stmt)
        : m_stmt(stmt)
    { }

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

    /// The text as UTF-16, as the SQL driver reads it (a leading byte order mark stays), or an empty
    /// view for NULL with `*null` set; anything but text throws.
    QStringView text(int column, bool *null) const
    {
        const int type = sqlite3_column_type(m_stmt, column);
        *null = type == SQLITE_NULL;
        if (*null)
            return {};
        if (type != SQLITE_TEXT)
            wrongKind(column, "文字");
        const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, column));
        const int bytes = sqlite3_column_bytes16(m_stmt, column);
        return chars ? QStringView(chars, bytes / 2) : QStringView(u"");
    }
    std::optional<QString> optionalText(int column) const
    {
        bool null = false;
        const QStringView v = text(column, &null);
        if (null)
            return std::nullopt;
        return v.toString();
    }
    QString requiredText(int column) const
    {
        auto v = optionalText(column);
        if (!v)
            missing(column);
        return std::move(*v);
    }
    /// One of a few fixed words, shared rather than copied when the stored text is one of them.
    std::optional<QString> word(int column, std::initializer_list<const QString *> known) const
    {
        bool null = false;
        const QStringView v = text(column, &null);
        if (null)
            return std::nullopt;
        for (const QString *w : known) {
            if (v == *w)
                return *w;
        }
        return v.toString();
    }

private:
    sqlite3_stmt *m_stmt;
};

} // namespace

const char *QuestionRows::columns()
{
    return "id, subject_id, question_number, question_type, content, options, correct_answer, source, "
           "created_at, mastery, review_stage, next_review_at, last_reviewed_at, review_count";
}

const OptionMap &QuestionRows::options(qint64 id, QStringView json)
{
    auto it = m_options.find(id);
    if (it != m_options.end() && it->json == json)
        return it->options;
    // Parsed before anything is kept: malformed JSON throws and caches nothing.
    QString stored = json.toString();
    OptionMap parsed = decodeOptions(stored);
    if (it == m_options.end())
        it = m_options.insert(id, {});
    it->json = std::move(stored);
    it->options = std::move(parsed);
    return it->options;
}

QList<Question> QuestionRows::read(sqlite3 *db, const QString &tail, const QVariantList &args)
{
    if (!db)
        throw StoreError(QStringLiteral("数据库未打开"));
    const QByteArray sql = QByteArray("SELECT ") + columns() + " FROM questions " + tail.toUtf8();
    Statement s;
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

    QList<Question> out;
    const RowReader row(s.stmt);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        Question q;
        q.id = row.optionalInt(Id);
        q.subjectId = row.requiredInt(SubjectId);
        q.questionNumber = row.optionalText(Number);
        std::optional<QString> type = row.word(Type, { &QuestionType::MultipleChoice, &QuestionType::Essay });
        if (!type)
            missing(Type);
        q.questionType = std::move(*type);
        q.content = row.requiredText(Content);
        bool noOptions = false;
        if (const QStringView json = row.text(Options, &noOptions); !noOptions)
            q.options = q.id ? options(*q.id, json) : decodeOptions(json.toString());
        q.correctAnswer = row.optionalText(Answer);
        q.source = row.word(Source, { &QuestionSource::Txt, &QuestionSource::Text, &QuestionSource::Share })
                       .value_or(QuestionSource::Txt);
        q.createdAt = row.optionalText(CreatedAt);
        q.mastery = row.intOr(Mastery, 0);
        q.reviewStage = row.intOr(ReviewStage, -1);
        q.nextReviewAt = row.optionalText(NextReviewAt);
        q.lastReviewedAt = row.optionalText(LastReviewedAt);
        q.reviewCount = row.intOr(ReviewCount, 0);
        out.append(std::move(q));
    }
    if (rc != SQLITE_DONE)
        throw failure(db, rc);
    return out;
}
