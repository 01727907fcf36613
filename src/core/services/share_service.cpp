/*
 * Reads, writes and imports the app's JSON share files and backups, and passes on files the
 * platform asks the app to open. Share files are read whole, up to a size limit, and turned into
 * ShareFile values. Backups are recognised by a streaming TopLevelSax pass and are later checked
 * or restored either from their path or from an already parsed document. The internal faults
 * FormatFault, Malformed and TooLarge are plain structs, not std::exception, and the public
 * readers turn them into a ShareError of a fitting kind. Imports compare questions by a
 * whitespace-free key of type, content and options, and write them inside a Transaction.
 */
#include "share_service.h"

#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/json_io.h"
#include "platform/json_stream.h"
#include "platform/native_features.h"
#include "platform/opened_files.h"
#include "store/database_service.h"
#include "store/sql.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

const QString kCorrupt = QStringLiteral("文件损坏或格式不对，导入失败");
const QString kNotShareFile = QStringLiteral("不是Solvane的分享文件，无法导入");
const QString kNotBackup = QStringLiteral("文件格式不对，不是本应用的备份");
const QString kNothingToShare = QStringLiteral("该科目还没有题目，先录几道再分享吧");
const QString kAllBlank = QStringLiteral("没有可导入的题目（题干都是空的）");

// Every Corrupt error from this helper shows the same user text, with the fault's own wording kept
// as the detail.
ShareError corrupt(const QString &detail)
{
    return ShareError(ShareError::Kind::Corrupt, kCorrupt, detail);
}

// Turns any exception into user text. A ShareError gives its detail when it has one and its
// message otherwise. Allocation failures get a fixed text, store errors keep their own message,
// and file write errors are wrapped in a hint about disk space and permissions. Anything else
// falls back to what().
QString textOf(const std::exception &e)
{
    if (const auto *share = dynamic_cast<const ShareError *>(&e))
        return share->detail().isEmpty() ? share->message() : share->detail();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return ShareService::OutOfMemoryText;
    if (const auto *store = dynamic_cast<const StoreError *>(&e))
        return store->message();
    if (const auto *write = dynamic_cast<const FileWriteError *>(&e))
        return QStringLiteral("无法写入文件，请检查磁盘空间和文件夹权限（%1）").arg(write->message());
    return QString::fromUtf8(e.what());
}

/// A format fault found while reading; each reader turns it into its own message.
struct FormatFault
{
    // Human-readable cause. The catching reader decides the ShareError kind and message around it.
    QString detail;
};

/// A file that was read but is no JSON document of either kind.
struct Malformed
{
    // Raised from inside the SAX callbacks and by scanTopLevel. Callers map it to Corrupt or
    // RestoreFailed, depending on the flow.
    QString detail;
};

/// A share file over the size limit: said as it is, not as a damaged file.
struct TooLarge
{
};

// Used as both the message and the detail, so textOf shows it either way.
const QString kTooLarge = QStringLiteral("文件过大");

// Parse errors become FormatFault, so callers catch a single fault type. A valid JSON value that
// is not an object, such as an array or a number, is refused here as well.
json parseDocument(const QByteArray &bytes)
{
    json doc;
    try {
        doc = parseJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const JsonParseError &e) {
        throw FormatFault { QString::fromUtf8(e.what()) };
    }
    if (!doc.is_object())
        throw FormatFault { QStringLiteral("顶层不是 JSON 对象") };
    return doc;
}

// An absent or non-string "app" gives an empty string, which matches neither marker.
QString markerOf(const json &doc)
{
    const auto it = doc.find("app");
    return it != doc.end() && it->is_string() ? jsonToQString(*it) : QString();
}

/// Elements of `questions` of a backup; absent and null count as none.
int backupQuestionCount(const json &doc)
{
    // Clamped to int because the count is reported as an int. A non-array questions value is a
    // format fault, not zero.
    const auto it = doc.find("questions");
    if (it == doc.end() || it->is_null())
        return 0;
    if (!it->is_array())
        throw FormatFault { QStringLiteral("questions 不是数组") };
    return int(std::min<size_t>(it->size(), size_t(std::numeric_limits<int>::max())));
}

// Absent or null gives nullopt, and any other non-string value is refused. The question number in
// the message is 1-based, so index 0 reads as question 1.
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
    // Every field except explanation is strict: a wrong type anywhere fails the whole file with
    // the position of the question.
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
    // Options keep the order they have in the file because the document is an ordered_json. Every
    // value must be a string, and each letter is added with appendNew.
    const auto opts = element.find("options");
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

// The caller has already checked that `questions` is an array. A missing or null subject falls
// back to the default name, and any other non-string subject is refused.
ShareFile readShare(const json &doc, const json &questions)
{
    ShareFile file;
    file.subjectName = ShareService::DefaultSubjectName;
    const auto subject = doc.find("subject");
    if (subject != doc.end() && !subject->is_null()) {
        if (!subject->is_string())
            throw FormatFault { QStringLiteral("subject 不是文字") };
        file.subjectName = jsonToQString(*subject);
    }
    // Questions are read in file order and numbered from 0 for messages. The first bad question
    // aborts the whole read.
    file.questions.reserve(qsizetype(questions.size()));
    qsizetype index = 0;
    for (const json &element : questions)
        file.questions.append(readQuestion(element, index++));
    return file;
}

/// The whole file, or a fault for a file that cannot be read or is larger than the limit.
QByteArray readBytes(const QString &path)
{
    // A file that cannot be opened is reported as a format fault. openFile maps that to
    // Unreadable.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    const auto tooLarge = [] { return TooLarge {}; };
    QByteArray bytes;
    // For a regular file, the size is checked before any byte is read. Sequential devices have no
    // reliable size, so they rely on the check inside the loop.
    if (!file.isSequential()) {
        if (file.size() > ShareService::kMaxFileBytes)
            throw tooLarge();
        bytes.reserve(qsizetype(file.size()));
    }
    // Read in slices so that a pipe or a growing file cannot exceed the limit either.
    constexpr qint64 kSlice = 1 << 20;
    for (;;) {
        // QFile::read returns an empty array both at end of file and on error. The error() check
        // after the loop tells the two apart.
        const QByteArray slice = file.read(kSlice);
        if (slice.isEmpty())
            break;
        bytes += slice;
        // The limit is checked after each 1 MiB slice, so at most one slice beyond the limit is
        // ever held before the fault.
        if (bytes.size() > ShareService::kMaxFileBytes)
            throw tooLarge();
    }
    if (file.error() != QFileDevice::NoError)
        throw FormatFault { QStringLiteral("读取失败: %1").arg(file.errorString()) };
    return bytes;
}

/// What one streaming pass learns of a file's top level without keeping it: the marker and the
/// number of questions, for a backup of any size.
class TopLevelSax : public JsonSaxBase
{
public:
    // The last string value under the top-level "app" key. It stays empty when that key is absent
    // or not a string.
    QString marker;
    bool hasQuestions = false; ///< present and not null
    bool questionsIsArray = false;
    // Counts only elements directly inside the top-level questions array; nested values are
    // ignored. For [1,{"a":[2,3]},null] the result is 3: the 1 and the null are counted in
    // value(), the object in start(), and the inner array and its numbers lie deeper.
    qint64 questionCount = 0;

    bool null() { return value(true); }
    bool boolean(bool) { return value(false); }
    bool number_integer(json::number_integer_t) { return value(false); }
    bool number_unsigned(json::number_unsigned_t) { return value(false); }
    bool number_float(json::number_float_t, const json::string_t &) { return value(false); }
    bool string(json::string_t &v)
    {
        // depth() == 1 means a value of the top-level object, with m_key naming its key.
        if (depth() == 1 && m_key == "app")
            marker = QString::fromStdString(v);
        return value(false);
    }
    bool key(json::string_t &k)
    {
        // Only top-level keys are remembered, so keys inside questions or other nested objects
        // never change which member is being tracked.
        if (depth() == 1)
            m_key = std::move(k);
        return true;
    }
    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

private:
    bool value(bool isNull)
    {
        // A scalar at depth 0 is a whole document that is not an object.
        if (depth() == 0)
            throw Malformed { QStringLiteral("顶层不是 JSON 对象") };
        // A scalar under "questions" replaces any earlier tracking. A null counts as absent, and
        // any other scalar counts as present but not an array. A repeated key wins with its last
        // value.
        if (depth() == 1 && m_key == "questions") {
            hasQuestions = !isNull;
            questionsIsArray = false;
        }
        if (depth() == 2 && m_inQuestions)
            ++questionCount;
        return true;
    }
    bool start(bool object)
    {
        if (depth() == 0 && !object)
            throw Malformed { QStringLiteral("顶层不是 JSON 对象") };
        // A container under "questions" starts a fresh count. Only an array turns counting on; an
        // object leaves m_inQuestions false.
        if (depth() == 1 && m_key == "questions") {
            hasQuestions = true;
            questionsIsArray = !object;
            m_inQuestions = !object;
            questionCount = 0;
        } else if (depth() == 2 && m_inQuestions) {
            ++questionCount;
        }
        enter();
        return true;
    }
    // leave() runs first, so depth() == 1 here means the container just closed was a top-level
    // member. That stops counting once the questions array ends.
    bool end()
    {
        leave();
        if (depth() == 1)
            m_inQuestions = false;
        return true;
    }

    std::string m_key;
    bool m_inQuestions = false;
};

// Streams the whole file without keeping it. A parse error anywhere becomes Malformed, while an
// open failure stays a FormatFault.
TopLevelSax scanTopLevel(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    TopLevelSax sax;
    try {
        parseJsonStream(file, sax);
    } catch (const JsonParseError &e) {
        throw Malformed { QString::fromUtf8(e.what()) };
    }
    return sax;
}

/// Whether the first megabyte of the file names it a backup.
bool startsAsBackup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatFault { QStringLiteral("无法打开文件: %1").arg(file.errorString()) };
    // Only the first 1 MiB (1 << 20 bytes) is parsed, so a huge file costs one bounded read.
    // Missing bytes show up as a parse error, which is ignored.
    QByteArray head = file.read(1 << 20);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    TopLevelSax sax;
    try {
        parseJsonStream(buffer, sax);
    } catch (const JsonParseError &) {
        // Cut off in the middle: what was read before the cut still counts.
    } catch (const Malformed &) {
        // A top-level array or scalar cannot be a backup, so the file is rejected at once.
        return false;
    }
    return sax.marker == ShareService::BackupMarker;
}

/// Replaces the file at `path` with `bytes` as a whole; throws with the system's text.
void writeFile(const QString &path, const QByteArray &bytes)
{
    AtomicFile::replace(path, bytes);
}

// Builds a duplicate key as "type|content|letter:text#letter:text" with all whitespace removed and
// options sorted by letter. For example, type T, content "a b" and options {B:"y", A:"x z"} give
// "T|ab|A:xz#B:y". An empty option map gives the same key as no options.
QString keyOf(const QString &type, const QString &content, const std::optional<OptionMap> &options)
{
    QString key = type + QLatin1Char('|') + ShareService::norm(content) + QLatin1Char('|');
    if (options) {
        QList<std::pair<QString, QString>> entries = options->entries();
        std::sort(entries.begin(), entries.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QStringList parts;
        parts.reserve(entries.size());
        for (const auto &[letter, text] : entries)
            parts.append(letter + QLatin1Char(':') + ShareService::norm(text));
        key += parts.join(QLatin1Char('#'));
    }
    return key;
}

QString storedType(const std::optional<QString> &type)
{
    // An absent type, or any value other than MultipleChoice, is stored as Essay.
    return type == QuestionType::MultipleChoice ? QuestionType::MultipleChoice : QuestionType::Essay;
}

// A function-local static, created on first use, that holds the handler for files the platform
// opens.
std::function<void(const QString &)> &openFileHandler()
{
    static std::function<void(const QString &)> handler;
    return handler;
}

// Stays false until init(). Until then receiveOpenedFile reports that the file was not taken.
bool &listening()
{
    static bool on = false;
    return on;
}

} // namespace

// Absent content becomes an empty string. Every converted question is marked as coming from a
// share.
Question SharedQuestion::toQuestion(qint64 subjectId) const
{
    Question q;
    q.subjectId = subjectId;
    q.questionNumber = number;
    q.questionType = storedType(type);
    q.content = content.value_or(QString());
    q.options = options;
    q.correctAnswer = answer;
    q.explanation = explanation;
    q.source = QuestionSource::Share;
    return q;
}

// ---- The document ----

nlohmann::ordered_json ShareService::shareDocument(const QString &subjectName,
                                                   const QList<Question> &questions,
                                                   const QDateTime &exportedAt)
{
    // Number, options and answer are always written, as null when absent. Explanation is written
    // only when non-empty. ordered_json keeps the keys in the order they are set here.
    json items = json::array();
    for (const Question &q : questions) {
        json item = json::object();
        item["type"] = toJsonString(q.questionType);
        // The reader treats null as absent, so these fields read back as they were stored.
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
    // "app" is set first so that it leads the file. The other fields follow in a fixed order.
    json doc = json::object();
    doc["app"] = toJsonString(ShareMarker);
    doc["version"] = 1;
    doc["subject"] = toJsonString(subjectName);
    doc["exportedAt"] = toJsonString(toStoredTime(exportedAt));
    // "count" is written for readers of the file; readShare ignores it and uses the questions
    // array.
    doc["count"] = questions.size();
    doc["questions"] = std::move(items);
    return doc;
}

QByteArray ShareService::encodeDocument(const nlohmann::ordered_json &document)
{
    // Indented by two spaces, with ensure_ascii off so non-ASCII text stays raw UTF-8. Invalid
    // UTF-8 is replaced instead of making dump throw.
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString ShareService::safeFileStem(const QString &name)
{
    // Path separators, what Windows refuses and leading dots become "_"; control and direction-changing
    // characters go, so that a name can neither leave the chosen folder nor disguise the file's extension.
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    // For example, "../a:b" becomes ".._a_b" in this loop, and then "___a_b" once the leading dots
    // are replaced below.
    QString stem;
    stem.reserve(name.size());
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
    // Each character is counted at its UTF-8 width: 1 byte below 0x80, 2 below 0x800, 3 otherwise,
    // and 4 for a surrogate pair. The stem is cut before the first character that would pass
    // kMaxStemBytes, so it never ends halfway through a pair.
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const bool pair
            = stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate();
        const int width = pair ? 4 : stem.at(i).unicode() < 0x80 ? 1 : stem.at(i).unicode() < 0x800 ? 2 : 3;
        if (bytes + width > kMaxStemBytes) {
            stem.truncate(i);
            break;
        }
        bytes += width;
        if (pair)
            ++i;
    }
    return stem;
}

QString ShareService::shareFileName(const QString &subjectName, int count)
{
    // For example, subject "数学" with 12 questions gives "数学-12题.qorvel".
    return QStringLiteral("%1-%2题.qorvel").arg(safeFileStem(subjectName), QString::number(count));
}

QString ShareService::backupFileName(const QDateTime &when)
{
    // Uses local time to the minute, so two backups made in the same minute get the same name.
    return QStringLiteral("Solvane备份_%1.qorvel")
        .arg(when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HHmm")));
}

QString ShareService::shareText(const QString &subjectName, int count)
{
    return QStringLiteral("我用「Solvane」整理了《%1》共 %2 道题，下载Solvane打开此文件即可导入背诵 📚")
        .arg(subjectName, QString::number(count));
}

// ---- Duplicate keys ----

QString ShareService::norm(const QString &text)
{
    // Drops every whitespace character, including ones inside the text, so "a b\n" and "ab"
    // compare equal.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

QString ShareService::questionKey(const SharedQuestion &question)
{
    // The type as it will be stored, so that a file whose types were absent or unknown finds its
    // questions again once imported.
    return keyOf(storedType(question.type), question.content.value_or(QString()), question.options);
}

QString ShareService::questionKey(const Question &question)
{
    // A stored question already has its stored type, so it is used as it is.
    return keyOf(question.questionType, question.content, question.options);
}

QSet<QString> ShareService::keysOf(const QList<Question> &questions)
{
    QSet<QString> keys;
    keys.reserve(questions.size());
    for (const Question &q : questions)
        keys.insert(questionKey(q));
    return keys;
}

int ShareService::duplicateCount(const QList<SharedQuestion> &questions, const QSet<QString> &storedKeys)
{
    // Counts questions that match the store and every repeat within the file after its first
    // occurrence. For stored {K1} and a file with keys K1, K2, K2, the result is 2. Stored matches
    // always count here, whatever skipDuplicates is.
    QSet<QString> seen = storedKeys;
    int duplicates = 0;
    for (const SharedQuestion &q : questions) {
        const QString key = questionKey(q);
        if (seen.contains(key))
            ++duplicates;
        else
            seen.insert(key);
    }
    return duplicates;
}

ImportSelection ShareService::selectForImport(const QList<SharedQuestion> &questions,
                                              const QSet<QString> &storedKeys, bool skipDuplicates)
{
    ImportSelection selection;
    QSet<QString> takenKeys;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const QString key = questionKey(questions.at(i));
        // A repeat within the file is always skipped. A question matching the store is skipped
        // only when skipDuplicates is set. For stored {K1} and a file with K1, K2, K2, the result
        // is taken [0,1] and skipped 1 without the flag, and taken [1] and skipped 2 with it.
        if (takenKeys.contains(key) || (skipDuplicates && storedKeys.contains(key))) {
            ++selection.skipped;
            continue;
        }
        takenKeys.insert(key);
        // Indices into `questions`, in file order. importShared converts only these.
        selection.taken.append(int(i));
    }
    return selection;
}

QString ShareService::uniqueSubjectName(const QString &name, const QStringList &existingNames)
{
    // Comparison is exact and case-sensitive. For "A" with existing ["A", "A(2)"], the result is
    // "A(3)". The loop always ends because the list is finite.
    if (!existingNames.contains(name))
        return name;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)").arg(name, QString::number(n));
        if (!existingNames.contains(candidate))
            return candidate;
    }
}

QString ShareService::importMessage(const ImportResult &result)
{
    // Nothing taken also covers a file with no questions, which reports zero duplicates.
    if (result.taken == 0)
        return QStringLiteral("都是重复题目，没有需要导入的（共 %1 道重复）").arg(result.skipped);
    // Questions were taken but the store kept none, which happens when all of them were blank.
    if (result.imported == 0)
        return kAllBlank;
    QString text = QStringLiteral("导入成功！「%1」新增 %2 道")
                       .arg(result.subjectName, QString::number(result.imported));
    if (result.skipped > 0)
        text += QStringLiteral("，跳过重复 %1 道").arg(result.skipped);
    return text;
}

// ---- Reading files ----

OpenedFile ShareService::readOpenedFile(const QByteArray &bytes)
{
    try {
        // A ShareError thrown inside this block is not caught here, so NotBackup reaches the
        // caller unchanged.
        json doc = parseDocument(bytes);
        const QString marker = markerOf(doc);
        OpenedFile file;
        if (marker == BackupMarker) {
            // The restore's own test: a marker alone is no backup, and restoring it would empty the bank.
            const auto questions = doc.find("questions");
            if (questions == doc.end() || questions->is_null())
                throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
            file.kind = OpenedFile::Kind::Backup;
            // A questions value that is not an array throws FormatFault from here and is reported
            // as Corrupt.
            file.backup.questionCount = backupQuestionCount(doc);
            file.backup.document = std::move(doc);
            return file;
        }
        const auto questions = doc.find("questions");
        // A share needs its marker and an array of questions. Every other object falls through to
        // NotShareFile below.
        if (marker == ShareMarker && questions != doc.end() && questions->is_array()) {
            file.kind = OpenedFile::Kind::Share;
            file.share = readShare(doc, *questions);
            return file;
        }
    } catch (const FormatFault &fault) {
        throw corrupt(fault.detail);
    } catch (const std::bad_alloc &) {
        // Running out of memory on a huge file is reported as a damaged file with the memory text
        // as detail.
        throw ShareError(ShareError::Kind::Corrupt, OutOfMemoryText, OutOfMemoryText);
    }
    throw ShareError(ShareError::Kind::NotShareFile, kNotShareFile);
}

namespace {

int clampedCount(qint64 n)
{
    // Streaming counts are qint64; they are clamped so that a huge backup cannot wrap the int
    // count.
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

} // namespace

OpenedFile ShareService::openFile(const QString &path)
{
    QByteArray bytes;
    try {
        // Over the share file limit only a backup can be taken; its marker comes first in every
        // backup this app writes, so a look at the beginning tells without reading the rest.
        const QFileInfo info(path);
        // Only regular files are size-checked here. A pipe or other non-file passes on, and
        // readBytes limits it slice by slice.
        if (info.isFile() && info.size() > kMaxFileBytes && !startsAsBackup(path))
            throw TooLarge {};
        // A backup can be far larger than any share file: it is recognised in one streaming pass
        // and restored from the file later, never held whole.
        const TopLevelSax top = scanTopLevel(path);
        if (top.marker == BackupMarker) {
            // The questions key is missing or null, which is the same test readOpenedFile applies
            // to a parsed backup.
            if (!top.hasQuestions)
                throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
            if (!top.questionsIsArray)
                throw Malformed { QStringLiteral("questions 不是数组") };
            OpenedFile file;
            file.kind = OpenedFile::Kind::Backup;
            file.backup.questionCount = clampedCount(top.questionCount);
            file.backup.path = path;
            return file;
        }
        // A file larger than the limit that began like a backup but proved not to be one is
        // refused by this size check.
        bytes = readBytes(path);
    } catch (const FormatFault &fault) {
        // Open and read failures are reported as Unreadable. Malformed JSON and oversized files
        // are reported as Corrupt.
        throw ShareError(ShareError::Kind::Unreadable, kCorrupt, fault.detail);
    } catch (const Malformed &fault) {
        throw corrupt(fault.detail);
    } catch (const TooLarge &) {
        throw ShareError(ShareError::Kind::Corrupt, kTooLarge, kTooLarge);
    }
    return readOpenedFile(bytes);
}

BackupFile ShareService::readBackup(const QByteArray &bytes)
{
    // Every failure in this reader is reported as RestoreFailed. NotBackup, thrown as a
    // ShareError, passes through unchanged.
    const auto failed = [](const QString &detail) {
        return ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail),
                          detail);
    };
    try {
        json doc = parseDocument(bytes);
        const auto questions = doc.find("questions");
        if (markerOf(doc) != BackupMarker || questions == doc.end() || questions->is_null())
            throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
        BackupFile file;
        file.questionCount = backupQuestionCount(doc);
        file.document = std::move(doc);
        return file;
    } catch (const FormatFault &fault) {
        throw failed(fault.detail);
    } catch (const std::bad_alloc &) {
        throw failed(OutOfMemoryText);
    }
}

BackupFile ShareService::readBackupFile(const QString &path)
{
    try {
        // Streams the file to check it and leaves `document` empty. The non-empty path is what
        // makes restore and checkBackup read from the file.
        const TopLevelSax top = scanTopLevel(path);
        if (top.marker != BackupMarker || !top.hasQuestions)
            throw ShareError(ShareError::Kind::NotBackup, kNotBackup);
        if (!top.questionsIsArray)
            throw Malformed { QStringLiteral("questions 不是数组") };
        BackupFile file;
        file.questionCount = clampedCount(top.questionCount);
        file.path = path;
        return file;
    } catch (const FormatFault &fault) {
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(fault.detail),
                         fault.detail);
    } catch (const Malformed &fault) {
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(fault.detail),
                         fault.detail);
    }
}

// ---- Flows over the store ----

SubjectShareFile ShareService::exportSubject(DatabaseService &db, qint64 subjectId,
                                             const QString &subjectName, const QString &dir)
{
    QList<Question> questions;
    try {
        // Store errors become ShareFailed. An empty subject is reported separately as
        // NothingToShare, and no file is written.
        questions = db.getQuestionsBySubject(subjectId);
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::ShareFailed, QStringLiteral("分享失败: %1").arg(detail), detail);
    }
    if (questions.isEmpty())
        throw ShareError(ShareError::Kind::NothingToShare, kNothingToShare);
    return writeShareFile(QDir(dir).filePath(shareFileName(subjectName, int(questions.size()))), subjectName,
                          questions);
}

SubjectShareFile ShareService::writeShareFile(const QString &path, const QString &subjectName,
                                              const QList<Question> &questions)
{
    try {
        SubjectShareFile out;
        out.count = int(questions.size());
        out.path = path;
        // The document is stamped with Clock::now(). Any exception, including a failed write,
        // becomes ShareFailed with textOf's detail.
        writeFile(out.path, encodeDocument(shareDocument(subjectName, questions, Clock::now())));
        out.shareText = shareText(subjectName, out.count);
        return out;
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::ShareFailed, QStringLiteral("分享失败: %1").arg(detail), detail);
    }
}

std::optional<Subject> ShareService::findSubjectByName(DatabaseService &db, const QString &name)
{
    // A linear, exact, case-sensitive search that returns the first subject whose name matches.
    for (const Subject &s : db.getSubjects()) {
        if (s.name == name)
            return s;
    }
    return std::nullopt;
}

ImportResult ShareService::importSharedByName(DatabaseService &db, const ShareFile &file, bool skipDuplicates)
{
    try {
        // The look-up and the writes in one write transaction taken up front: two programs that
        // import the same file at once make one subject, which the second one fills (or skips).
        Transaction tx(db.db());
        const std::optional<Subject> existing = findSubjectByName(db, file.subjectName);
        // With no subject of that name, importShared creates one, named through uniqueSubjectName.
        ImportResult result = importShared(db, file, existing ? existing->id : std::nullopt, skipDuplicates);
        tx.commit();
        return result;
    } catch (const ShareError &) {
        throw;
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::SaveFailed, QStringLiteral("导入失败: %1").arg(detail), detail);
    }
}

QSet<QString> ShareService::storedKeys(DatabaseService &db, std::optional<qint64> subjectId)
{
    // With no subject there is nothing stored to compare against, so the set is empty.
    return subjectId ? keysOf(db.getQuestionsBySubject(*subjectId)) : QSet<QString>();
}

ImportResult ShareService::importShared(DatabaseService &db, const ShareFile &file,
                                        std::optional<qint64> targetSubjectId, bool skipDuplicates)
{
    ImportResult result;
    try {
        // The subjects read and the rows written belong to one write transaction, so the names
        // and keys compared are still the stored ones when the questions go in.
        Transaction tx(db.db());
        const QList<Subject> subjects = db.getSubjects();
        QSet<QString> stored;
        // For an existing target, the subject must be among the ones just read, and its stored
        // keys feed duplicate skipping.
        if (targetSubjectId) {
            const auto target = std::find_if(subjects.cbegin(), subjects.cend(),
                                             [&](const Subject &s) { return s.id == targetSubjectId; });
            if (target == subjects.cend())
                throw corrupt(QStringLiteral("科目 %1 不存在").arg(*targetSubjectId));
            result.subjectId = *targetSubjectId;
            result.subjectName = target->name;
            stored = storedKeys(db, targetSubjectId);
        } else {
            // For a new subject, the stored key set stays empty, so only repeats within the file
            // are skipped.
            QStringList names;
            for (const Subject &s : subjects)
                names.append(s.name);
            result.subjectName = uniqueSubjectName(file.subjectName, names);
        }

        const ImportSelection selection = selectForImport(file.questions, stored, skipDuplicates);
        result.skipped = selection.skipped;
        result.taken = int(selection.taken.size());
        // Nothing to write: this path returns with imported 0 and no subject created.
        // importMessage then reports everything as duplicates.
        if (selection.taken.isEmpty()) {
            tx.commit();
            return result;
        }
        QList<Question> questions;
        questions.reserve(selection.taken.size());
        for (const int i : selection.taken)
            questions.append(file.questions.at(i).toQuestion(result.subjectId));
        if (targetSubjectId) {
            result.imported = db.insertQuestions(questions);
        } else if (const auto created = db.insertSubjectWithQuestions(result.subjectName, questions)) {
            result.subjectId = created->subject.id.value_or(0);
            result.createdSubject = true;
            result.imported = created->inserted;
        }
        tx.commit();
        return result;
    } catch (const ShareError &) {
        throw;
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::SaveFailed, QStringLiteral("导入失败: %1").arg(detail), detail);
    }
}

namespace {

void restore(DatabaseService &db, const BackupFile &backup)
{
    // An empty path means the backup was parsed in memory by readBackup or readOpenedFile, so the
    // document is used.
    if (backup.path.isEmpty()) {
        db.restoreFromJson(backup.document);
        return;
    }
    QFile file(backup.path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法打开文件: %1").arg(file.errorString()).toStdString());
    db.restoreFrom(file);
}

} // namespace

void ShareService::checkBackup(DatabaseService &db, const BackupFile &backup)
{
    try {
        // Uses the same choice between document and path as restore, and every failure becomes
        // RestoreFailed.
        if (backup.path.isEmpty()) {
            db.checkBackup(backup.document);
            return;
        }
        QFile file(backup.path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("无法打开文件: %1").arg(file.errorString()).toStdString());
        db.checkBackup(file);
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail), detail);
    }
}

void ShareService::restoreBackup(DatabaseService &db, const BackupFile &backup)
{
    try {
        // Any exception from the store or from opening the file becomes RestoreFailed, with
        // textOf's detail.
        restore(db, backup);
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::RestoreFailed, QStringLiteral("恢复失败: %1").arg(detail), detail);
    }
}

void ShareService::exportBackup(DatabaseService &db, const QString &path)
{
    try {
        // Streamed into a file that replaces the old one only once complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        db.exportAllTo(file);
        if (!file.commit())
            throw std::runtime_error(file.errorString().toStdString());
    } catch (const std::exception &e) {
        const QString detail = textOf(e);
        throw ShareError(ShareError::Kind::ExportFailed, QStringLiteral("导出失败: %1").arg(detail), detail);
    }
}

// ---- Files handed over by the platform ----

void ShareService::init()
{
    // From here on, receiveOpenedFile accepts paths.
    listening() = true;
}

void ShareService::setOnOpenFile(std::function<void(const QString &)> handler)
{
    // Replaces any earlier handler. An empty function is allowed.
    openFileHandler() = std::move(handler);
}

bool ShareService::receiveOpenedFile(const QString &path)
{
    if (!listening())
        return false;
    // Returns true once listening even without a handler, in which case the path is dropped.
    if (const auto &handler = openFileHandler())
        handler(path);
    return true;
}

QFuture<std::optional<QString>> ShareService::takePendingFile()
{
    try {
        // An empty path counts as none. Any exception also yields none, so the returned future is
        // always ready and never fails.
        std::optional<QString> path = NativeFeatures::openedFiles().takePendingFile();
        if (path && path->isEmpty())
            path.reset();
        return QtFuture::makeReadyFuture(path);
    } catch (const std::exception &) {
        return QtFuture::makeReadyFuture(std::optional<QString>());
    }
}
