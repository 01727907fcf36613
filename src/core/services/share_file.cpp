/*
 * Builds, writes and reads the share file of one subject. On the way out, exportSubject loads the
 * subject's questions, shareFileName picks the name, shareDocument lays them out as ordered JSON,
 * encodeDocument turns it into UTF-8 text, and writeShareFile replaces the file whole through
 * AtomicFile. Each failure is wrapped as a ShareError carrying ShareError::textOf's text. On the
 * way in, readShare takes an already parsed document and reads each element with readQuestion,
 * raising FormatFault, which names the 1-based question, at the first value of a wrong kind.
 */
#include "share_file.h"

#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/json_io.h"
#include "services/file_reading.h"
#include "services/share_error.h"
#include "store/database_service.h"
#include "store/sql.h"

#include <QDir>

using json = nlohmann::ordered_json;
using file_reading::FormatFault;

namespace {

const QString kNothingToShare = QStringLiteral("该科目还没有题目，先录几道再分享吧");

// Absent and null both give none, while any other non-string value stops the whole read. For
// example, a number under "type" in the element at index 0 is reported as question 1.
std::optional<QString> optionalText(const json &obj, const char *key, qsizetype index)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw FormatFault {
            QStringLiteral("第 %1 题的 %2 不是文字").arg(QString::number(index + 1), QLatin1String(key))
        };
    return jsonToQString(*it);
}

SharedQuestion readQuestion(const json &element, qsizetype index)
{
    if (!element.is_object())
        throw FormatFault { QStringLiteral("第 %1 题不是对象").arg(index + 1) };
    SharedQuestion q;
    q.type = optionalText(element, "type", index);
    q.number = optionalText(element, "number", index);
    q.content = optionalText(element, "content", index);
    q.answer = optionalText(element, "answer", index);
    // An extra key: a value of another kind is passed over rather than refusing the whole file.
    if (const auto why = element.find("explanation"); why != element.end() && why->is_string())
        q.explanation = jsonToQString(*why);
    const auto opts = element.find("options");
    // Options must be an object whose values are all strings; they are appended in the file's key
    // order, which ordered_json keeps.
    if (opts != element.end() && !opts->is_null()) {
        if (!opts->is_object())
            throw FormatFault { QStringLiteral("第 %1 题的 options 不是对象").arg(index + 1) };
        OptionMap options;
        for (const auto &[letter, text] : opts->items()) {
            if (!text.is_string())
                throw FormatFault { QStringLiteral("第 %1 题的选项 %2 不是文字")
                                        .arg(QString::number(index + 1), QString::fromStdString(letter)) };
            options.appendNew(QString::fromStdString(letter), jsonToQString(text));
        }
        q.options = std::move(options);
    }
    return q;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    AtomicFile::replace(path, bytes);
}

} // namespace

QString share_file::storedType(const std::optional<QString> &type)
{
    // An absent type compares unequal to MultipleChoice, so it too is stored as an essay.
    return type == QuestionType::MultipleChoice ? QuestionType::MultipleChoice : QuestionType::Essay;
}

Question SharedQuestion::toQuestion(qint64 subjectId) const
{
    Question q;
    q.subjectId = subjectId;
    q.questionNumber = number;
    q.questionType = share_file::storedType(type);
    // A missing content becomes an empty text, while the other optional fields stay none.
    q.content = content.value_or(QString());
    q.options = options;
    q.correctAnswer = answer;
    q.explanation = explanation;
    q.source = QuestionSource::Share;
    return q;
}

nlohmann::ordered_json share_file::shareDocument(const QString &subjectName, const QList<Question> &questions,
                                                 const QDateTime &exportedAt)
{
    json items = json::array();
    for (const Question &q : questions) {
        json item = json::object();
        item["type"] = toJsonString(q.questionType);
        // Absent number, options and answer are written as null, which readQuestion reads back as
        // none. An empty or absent explanation leaves its key out.
        item["number"] = q.questionNumber ? json(toJsonString(*q.questionNumber)) : json(nullptr);
        item["content"] = toJsonString(q.content);
        if (q.options) {
            json options = json::object();
            for (const auto &[letter, text] : *q.options)
                appendNewMember(options, toJsonString(letter), toJsonString(text));
            item["options"] = std::move(options);
        } else {
            item["options"] = nullptr;
        }
        item["answer"] = q.correctAnswer ? json(toJsonString(*q.correctAnswer)) : json(nullptr);
        if (q.explanation && !q.explanation->isEmpty())
            item["explanation"] = toJsonString(*q.explanation);
        items.push_back(std::move(item));
    }
    json doc = json::object();
    doc["app"] = toJsonString(ShareMarker);
    doc["version"] = 1;
    doc["subject"] = toJsonString(subjectName);
    doc["exportedAt"] = toJsonString(toStoredTime(exportedAt));
    doc["count"] = questions.size();
    doc["questions"] = std::move(items);
    return doc;
}

QByteArray share_file::encodeDocument(const nlohmann::ordered_json &document)
{
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString share_file::safeFileStem(const QString &name)
{
    // Path separators, what Windows refuses and leading dots become "_"; control and direction-changing
    // characters go, so that a name can neither leave the chosen folder nor disguise the file's extension.
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString stem;
    stem.reserve(name.size());
    // Characters are dropped before the leading-dot pass below, so a dot that is left first once a
    // control character ahead of it is removed is still replaced.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || (u >= 0x200E && u <= 0x200F)
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        stem.append(refused.contains(c) ? QLatin1Char('_') : c);
    }
    // A leading dot hides the file on Linux and macOS.
    for (qsizetype i = 0; i < stem.size() && stem.at(i) == QLatin1Char('.'); ++i)
        stem[i] = QLatin1Char('_');
    // File systems allow 255 bytes a name; the stem keeps well below that in UTF-8 (a Chinese
    // character takes three), leaving room for the suffix, and never splits a surrogate pair.
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const bool pair
            = stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate();
        // The width is the character's UTF-8 length: 1 below 0x80, 2 below 0x800, otherwise 3, and
        // 4 for a surrogate pair. A lone surrogate counts as 3.
        const int width = pair ? 4 : stem.at(i).unicode() < 0x80 ? 1 : stem.at(i).unicode() < 0x800 ? 2 : 3;
        // For example, with 61 Chinese characters the count reaches 180 after 60 of them, and the
        // 61st would make 183, so the stem is cut to 60 characters.
        if (bytes + width > kMaxStemBytes) {
            stem.truncate(i);
            break;
        }
        bytes += width;
        // Skipping the low half counts a pair once, so a cut can only fall before its high half.
        if (pair)
            ++i;
    }
    return stem;
}

QString share_file::shareFileName(const QString &subjectName, int count)
{
    // For example, subject "数学" with 12 questions gives "数学-12题.qorvel".
    return QStringLiteral("%1-%2题.qorvel").arg(safeFileStem(subjectName), QString::number(count));
}

QString share_file::shareText(const QString &subjectName, int count)
{
    return QStringLiteral("我用「Solvane」整理了《%1》共 %2 道题，下载Solvane打开此文件即可导入背诵 📚")
        .arg(subjectName, QString::number(count));
}

ShareFile share_file::readShare(const json &doc, const json &questions)
{
    ShareFile file;
    file.subjectName = share_file::DefaultSubjectName;
    const auto subject = doc.find("subject");
    if (subject != doc.end() && !subject->is_null()) {
        if (!subject->is_string())
            throw FormatFault { QStringLiteral("subject 不是文字") };
        file.subjectName = jsonToQString(*subject);
    }
    // Elements are read in array order and each one's index is passed on for the fault text; the
    // first bad element ends the read.
    file.questions.reserve(qsizetype(questions.size()));
    qsizetype index = 0;
    for (const json &element : questions)
        file.questions.append(readQuestion(element, index++));
    return file;
}

SubjectShareFile share_file::exportSubject(DatabaseService &db, qint64 subjectId, const QString &subjectName,
                                           const QString &dir)
{
    QList<Question> questions;
    // A store failure becomes ShareFailed here, before the empty check, so a read error is never
    // reported as an empty subject.
    try {
        questions = db.getQuestionsBySubject(subjectId);
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::ShareFailed, QStringLiteral("分享失败: %1").arg(detail), detail);
    }
    // This is checked before anything is written, so an empty subject leaves no file behind.
    if (questions.isEmpty())
        throw ShareError(ShareError::Kind::NothingToShare, kNothingToShare);
    return writeShareFile(QDir(dir).filePath(shareFileName(subjectName, int(questions.size()))), subjectName,
                          questions);
}

SubjectShareFile share_file::writeShareFile(const QString &path, const QString &subjectName,
                                            const QList<Question> &questions)
{
    try {
        SubjectShareFile out;
        out.count = int(questions.size());
        out.path = path;
        // exportedAt is the clock at writing time. The share text is built only after the file is
        // written, so a failed write returns nothing.
        writeFile(out.path, encodeDocument(shareDocument(subjectName, questions, Clock::now())));
        out.shareText = shareText(subjectName, out.count);
        return out;
    } catch (const std::exception &e) {
        const QString detail = ShareError::textOf(e);
        throw ShareError(ShareError::Kind::ShareFailed, QStringLiteral("分享失败: %1").arg(detail), detail);
    }
}
