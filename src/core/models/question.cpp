/*
 * Converts questions between their struct form and table rows, and option maps to and from JSON
 * text. fromMap reads each column through the strict RowRead readers and decodes the options
 * column with decodeOptions; toMap writes the same columns back, turning absent optionals into SQL
 * NULL and encoding options with encodeOptions. Options keep their insertion order on both paths,
 * because ordered_json and OrderedMap both preserve it; only sortedOptions reorders, and only a
 * copy. GradeResult's counts are computed from its answers on each call.
 */
#include "question.h"

#include "platform/json_io.h"
#include "store/store_error.h"

#include <algorithm>

namespace {
const QString kOptions = QStringLiteral("options");
}

QString encodeOptions(const OptionMap &options)
{
    // An ordered_json object writes its keys in the order they were added, so the stored text
    // lists options in the map's order.
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto &[letter, text] : options)
        appendNewMember(obj, toJsonString(letter), toJsonString(text));
    return QString::fromStdString(obj.dump());
}

namespace {
OptionMap optionsOf(const nlohmann::ordered_json &doc)
{
    if (!doc.is_object())
        throw StoreError(QStringLiteral("options 不是 JSON 对象"));
    OptionMap out;
    // Keys of the parsed object are unique, so appendNew can skip the search that insert() makes.
    for (const auto &[key, value] : doc.items()) {
        // Option texts are strings; a number or null written by another tool still reads as its text.
        QString text;
        if (value.is_string())
            text = jsonToQString(value);
        else if (!value.is_null())
            text = QString::fromStdString(value.dump());
        out.appendNew(QString::fromStdString(key), text);
    }
    return out;
}
} // namespace

OptionMap decodeOptions(const QString &json)
{
    nlohmann::ordered_json doc;
    try {
        doc = parseJson(json.toStdString());
    } catch (const JsonParseError &e) {
        // Parse failures are rethrown as StoreError, so callers of fromMap handle a single error
        // kind.
        throw StoreError(QStringLiteral("options 不是有效的 JSON: %1").arg(QString::fromUtf8(e.what())));
    }
    return optionsOf(doc);
}

OptionMap decodeOptions(QByteArrayView utf8)
{
    nlohmann::ordered_json doc;
    try {
        // When the bytes parse, no QString is built; when they do not, the string overload parses
        // again and throws StoreError if the text is still malformed.
        doc = parseJson(std::string_view(utf8.data(), size_t(utf8.size())));
    } catch (const JsonParseError &) {
        // Damaged bytes read as "�" through a string, as every other stored text does.
        return decodeOptions(QString::fromUtf8(utf8));
    }
    return optionsOf(doc);
}

Question Question::fromMap(const Row &row)
{
    using namespace RowRead;
    Question q;
    q.id = optionalInt(row, QStringLiteral("id"));
    q.subjectId = requiredInt(row, QStringLiteral("subject_id"));
    q.questionNumber = optionalText(row, QStringLiteral("question_number"));
    q.questionType = requiredText(row, QStringLiteral("question_type"));
    q.content = requiredText(row, QStringLiteral("content"));
    // A NULL options column leaves q.options empty; a non-text value throws in optionalText, and
    // text that is not a JSON object throws in decodeOptions.
    if (const auto opts = optionalText(row, kOptions))
        q.options = decodeOptions(*opts);
    q.correctAnswer = optionalText(row, QStringLiteral("correct_answer"));
    q.source = textOr(row, QStringLiteral("source"), QuestionSource::Txt);
    q.createdAt = optionalText(row, QStringLiteral("created_at"));
    q.mastery = intOr(row, QStringLiteral("mastery"), 0);
    // A NULL or missing column reads as -1, the same as a new Question's default.
    q.reviewStage = intOr(row, QStringLiteral("review_stage"), -1);
    q.nextReviewAt = optionalText(row, QStringLiteral("next_review_at"));
    q.lastReviewedAt = optionalText(row, QStringLiteral("last_reviewed_at"));
    q.reviewCount = intOr(row, QStringLiteral("review_count"), 0);
    q.explanation = optionalText(row, QStringLiteral("explanation"));
    return q;
}

Row Question::toMap() const
{
    Row row;
    row.insert(QStringLiteral("id"), toVariant(id));
    row.insert(QStringLiteral("subject_id"), subjectId);
    row.insert(QStringLiteral("question_number"), toVariant(questionNumber));
    row.insert(QStringLiteral("question_type"), questionType);
    row.insert(QStringLiteral("content"), content);
    // Absent options are stored as NULL rather than "{}", so fromMap reads them back as empty and
    // the round trip compares equal.
    row.insert(kOptions, options ? QVariant(encodeOptions(*options)) : QVariant());
    row.insert(QStringLiteral("correct_answer"), toVariant(correctAnswer));
    row.insert(QStringLiteral("source"), source);
    row.insert(QStringLiteral("created_at"), toVariant(createdAt));
    row.insert(QStringLiteral("mastery"), mastery);
    row.insert(QStringLiteral("review_stage"), reviewStage);
    row.insert(QStringLiteral("next_review_at"), toVariant(nextReviewAt));
    row.insert(QStringLiteral("last_reviewed_at"), toVariant(lastReviewedAt));
    row.insert(QStringLiteral("review_count"), reviewCount);
    row.insert(QStringLiteral("explanation"), toVariant(explanation));
    return row;
}

QList<std::pair<QString, QString>> Question::sortedOptions() const
{
    if (!options)
        return {};
    QList<std::pair<QString, QString>> out = options->entries();
    // Letters compare by QString's operator<, so uppercase sorts before lowercase; for example,
    // stored C, A, B come back as A, B, C.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

int GradeResult::correctCount() const
{
    return int(
        std::count_if(answers.cbegin(), answers.cend(), [](const GradedAnswer &a) { return a.isCorrect; }));
}

double GradeResult::accuracy() const
{
    // An empty exam gives 0.0 instead of dividing by zero; 3 correct answers out of 4 give 0.75.
    return answers.isEmpty() ? 0.0 : double(correctCount()) / double(answers.size());
}
