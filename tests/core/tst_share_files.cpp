/*
 * Checks how one subject's questions travel as share files and how the whole store travels as a
 * backup. Raw bytes go either through readOpenedFile, which tells a share file from a backup by
 * its app marker, or through readBackup, which takes only backups. Each refusal is a ShareError
 * whose kind selects either a fixed text or a prefix followed by the cause in detail. Shared
 * questions are compared by a normalised key, duplicate_keys picks what an import takes, and
 * share_import stores those under an existing or newly named subject. Export, import, restore and
 * the hand-over of a file opened from outside run on a StoreFixture store.
 */
#include "native_fakes.h"
#include "platform/json_io.h"
#include "platform/native_features.h"
#include "services/backup_file.h"
#include "services/duplicate_keys.h"
#include "services/opened_file.h"
#include "services/share_error.h"
#include "services/share_file.h"
#include "services/share_import.h"
#include "store/database_service.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using json = nlohmann::ordered_json;
using Kind = ShareError::Kind;

// Registers these types so that QTest data tables can hold them as columns.
Q_DECLARE_METATYPE(SharedQuestion)
Q_DECLARE_METATYPE(QList<SharedQuestion>)
Q_DECLARE_METATYPE(QList<Question>)
Q_DECLARE_METATYPE(ShareError::Kind)
Q_DECLARE_METATYPE(OpenedFile::Kind)
Q_DECLARE_METATYPE(std::optional<ShareError::Kind>)

namespace {

// Turns a UTF-8 literal into a QString, so Chinese literals keep their text.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A null pointer leaves that field absent, and an empty map leaves options absent as well. A test
// that needs an empty but present map therefore sets it afterwards.
SharedQuestion shared(const char *type, const char *content, OptionMap options = {},
                      const char *answer = nullptr)
{
    SharedQuestion q;
    if (type)
        q.type = s(type);
    if (content)
        q.content = s(content);
    if (!options.isEmpty())
        q.options = options;
    if (answer)
        q.answer = s(answer);
    return q;
}

// Inserts in the given order, which OptionMap keeps, so tests can choose an order that differs
// from the sorted one.
OptionMap opts(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    OptionMap m;
    for (const auto &[letter, text] : entries)
        m.insert(s(letter), s(text));
    return m;
}

// Gives the fixed user text for the three kinds whose message never carries a cause. For any other
// kind it gives an empty string, so comparing against it only makes sense for these three.
QString expectedMessage(Kind kind)
{
    switch (kind) {
    case Kind::Corrupt:
        return s("文件损坏或格式不对，导入失败");
    case Kind::NotShareFile:
        return s("不是Solvane的分享文件，无法导入");
    case Kind::NotBackup:
        return s("文件格式不对，不是本应用的备份");
    default:
        return {};
    }
}

// Wraps a raw questions fragment in a share document with marker, version and subject. The
// fragment is pasted as it is, so it may be malformed on purpose.
QByteArray shareWith(const char *questionsJson)
{
    return QByteArray(R"({"app":"tarnvik_share","version":1,"subject":"政治","questions":)") + questionsJson
        + "}";
}

// Gives depth openers followed by depth closers; for example "[", "]" and 3 give "[[[]]]".
QByteArray nested(const char *open, const char *close, int depth)
{
    return QByteArray(open).repeated(depth) + QByteArray(close).repeated(depth);
}

/// The exception a reader threw, or none when it returned.
template<typename F> std::optional<ShareError> failureOf(F &&read)
{
    // Only ShareError is caught; any other exception leaves the helper and fails the test. A
    // reader that returns gives nullopt.
    try {
        read();
    } catch (const ShareError &e) {
        return e;
    }
    return std::nullopt;
}

// Counts rows through the fixture's scalar query; the table name is pasted into the SQL text.
qint64 countRows(StoreFixture &fx, const char *table)
{
    return fx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
}

} // namespace

// The slots fall into four groups: the document, keys and duplicates, reading files, and flows
// over the store. Each flow builds its own StoreFixture, so no data carries over between them.
class ShareFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shareDocument_data();
    void shareDocument();
    void shareDocument_readsBackAsWritten();
    void explanationKey_data();
    void explanationKey();
    void qKey_data();
    void qKey();
    void duplicates_data();
    void duplicates();
    void uniqueSubjectName_data();
    void uniqueSubjectName();
    void fileNames_data();
    void fileNames();
    void toQuestion_data();
    void toQuestion();
    void recognises_data();
    void recognises();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesFilesThatCannotBeRead();
    void readsBackupForRestore_data();
    void readsBackupForRestore();
    void fuzzedBytesNeverEscape();

    void exportSubject_writesTheFile();
    void exportSubject_failures();
    void import_sameFileTwice();
    void import_newSubjectNames();
    void import_storesQuestionsAsShared();
    void byteOrderMarksSurviveTheRoundTrip();
    void import_failedSaveLeavesNoEmptySubject();
    void import_nothingStoredMakesNoSubject();
    void namesWithPlaceholders_data();
    void namesWithPlaceholders();
    void restore_throughBothEntries();
    void pendingAndOpenedFiles();
};

// ---- The document ----

void ShareFilesTest::shareDocument_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QList<Question>>("questions");
    QTest::addColumn<QByteArray>("expected");

    // The choice has options B before A, plus an id and a review stage that must not appear in the
    // file. The expected text fixes the key order, the two-space indentation, exportedAt with
    // milliseconds from the time passed in, and null for every absent number, options and answer.
    // No explanation key appears because neither question has an explanation.
    Question choice = makeChoice(7, s("下列哪项正确"), opts({ { "B", "乙" }, { "A", "甲" } }), s("A"));
    choice.questionNumber = s("1");
    choice.id = 42;
    choice.reviewStage = 3;
    Question essay = makeEssay(7, s("简述"));
    QTest::newRow("choice keeps its option order, absent values are null")
        << s("政治") << QList<Question> { choice, essay } << QByteArray(R"({
  "app": "tarnvik_share",
  "version": 1,
  "subject": "政治",
  "exportedAt": "2024-03-07T21:05:09.123",
  "count": 2,
  "questions": [
    {
      "type": "multiple_choice",
      "number": "1",
      "content": "下列哪项正确",
      "options": {
        "B": "乙",
        "A": "甲"
      },
      "answer": "A"
    },
    {
      "type": "essay",
      "number": null,
      "content": "简述",
      "options": null,
      "answer": null
    }
  ]
})");

    // The content has quotes, a newline and a tab, the answer is one backslash, and the option map
    // is empty but present. The escapes are JSON's own, the empty map is written as {} rather than
    // null, and the slash in the subject is not escaped.
    Question quoted = makeEssay(1, s("他说：\"好\"\n\t下一行"), s("\\"));
    quoted.options = OptionMap();
    QTest::newRow("escapes and an empty option map")
        << s("a/b") << QList<Question> { quoted } << QByteArray(R"({
  "app": "tarnvik_share",
  "version": 1,
  "subject": "a/b",
  "exportedAt": "2024-03-07T21:05:09.123",
  "count": 1,
  "questions": [
    {
      "type": "essay",
      "number": null,
      "content": "他说：\"好\"\n\t下一行",
      "options": {},
      "answer": "\\"
    }
  ]
})");
}

// A fixed export time makes exportedAt predictable, so the comparison can be byte for byte.
void ShareFilesTest::shareDocument()
{
    QFETCH(QString, subject);
    QFETCH(QList<Question>, questions);
    QFETCH(QByteArray, expected);
    const QDateTime at(QDate(2024, 3, 7), QTime(21, 5, 9, 123));
    QCOMPARE(share_file::encodeDocument(share_file::shareDocument(subject, questions, at)), expected);
}

// Writes three questions and reads them back through the general reader, which must see a share
// file. Every field, including the explanation with its newline, and each duplicate key must match
// the source, so what is exported is what an import would find.
void ShareFilesTest::shareDocument_readsBackAsWritten()
{
    Question choice = makeChoice(1, s("选 择"), opts({ { "C", "丙" }, { "A", "甲" } }), s("C"));
    choice.questionNumber = s("12");
    choice.explanation = s("丙是唯一\n正确的");
    const QList<Question> questions { choice, makeEssay(1, s("问"), s("答")), makeEssay(1, s("无答案")) };
    const OpenedFile file = opened_file::readOpenedFile(share_file::encodeDocument(
        share_file::shareDocument(s("历史"), questions, QDateTime::currentDateTime())));
    QCOMPARE(file.kind, OpenedFile::Kind::Share);
    QCOMPARE(file.share.subjectName, s("历史"));
    QCOMPARE(file.share.questions.size(), questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question &q = questions.at(i);
        const SharedQuestion &r = file.share.questions.at(i);
        QCOMPARE(r.type, q.questionType);
        QCOMPARE(r.number, q.questionNumber);
        QCOMPARE(r.content, q.content);
        QCOMPARE(r.options, q.options);
        QCOMPARE(r.answer, q.correctAnswer);
        QCOMPARE(r.explanation, q.explanation);
        QCOMPARE(duplicate_keys::questionKey(r), duplicate_keys::questionKey(q));
    }
}

// Only a text explanation is kept. Absent, null, a number or an object all read as no explanation
// while the question itself is still accepted, unlike the other fields, where a wrong kind refuses
// the whole file.
void ShareFilesTest::explanationKey_data()
{
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("explanation");

    QTest::newRow("with an explanation")
        << QByteArray(R"({"content":"问","explanation":"因为\n所以"})") << true << s("因为\n所以");
    QTest::newRow("a file from before explanations were kept")
        << QByteArray(R"({"content":"问"})") << false << QString();
    QTest::newRow("null") << QByteArray(R"({"content":"问","explanation":null})") << false << QString();
    QTest::newRow("a number is passed over, the question is still read")
        << QByteArray(R"({"content":"问","explanation":42})") << false << QString();
    QTest::newRow("an object is passed over")
        << QByteArray(R"({"content":"问","explanation":{"text":"x"}})") << false << QString();
}

// Follows one explanation through three steps: reading the file, storing it and reading it back
// from the store, and writing a new share document. In that document the key is left out entirely
// when there is no explanation.
void ShareFilesTest::explanationKey()
{
    QFETCH(QByteArray, question);
    QFETCH(bool, kept);
    QFETCH(QString, explanation);
    const std::optional<QString> expected = kept ? std::optional<QString>(explanation) : std::nullopt;

    const ShareFile file = opened_file::readOpenedFile(shareWith("[" + question + "]")).share;
    QCOMPARE(file.questions.size(), qsizetype(1));
    QCOMPARE(file.questions.first().explanation, expected);

    // Into the store and out again as a share file of its own.
    StoreFixture fx;
    const qint64 id = fx.addSubject(s("政治"));
    // With skipping off, the one question is imported into the existing subject.
    QCOMPARE(share_import::importShared(fx.store(), file, id, false).imported, 1);
    const QList<Question> stored = fx.store().getQuestionsBySubject(id);
    QCOMPARE(stored.first().explanation, expected);
    const json doc = share_file::shareDocument(s("政治"), stored, QDateTime::currentDateTime());
    const json &written = doc.at("questions").at(0);
    QCOMPARE(written.contains("explanation"), kept);
    if (kept)
        QCOMPARE(jsonToQString(written.at("explanation")), explanation);
}

// ---- Keys and duplicates ----

void ShareFilesTest::qKey_data()
{
    // A key joins with | the stored type, the content with all white space removed, and the
    // options as letter:text joined by #. The options are sorted by letter and lose the white
    // space in their texts. Answer and number take no part. The type is the one the question would
    // be stored with, so an absent or unknown type keys as essay.
    QTest::addColumn<SharedQuestion>("question");
    QTest::addColumn<QString>("key");

    // The space in the content goes, the options sort to A then B, and the trailing space of A's
    // text goes, which gives the key shown.
    QTest::newRow("documented example")
        << shared("multiple_choice", "下列 哪项正确", opts({ { "B", "乙" }, { "A", "甲 " } }))
        << s("multiple_choice|下列哪项正确|A:甲#B:乙");
    QTest::newRow("answer and number take no part") << [] {
        SharedQuestion q
            = shared("multiple_choice", "下列 哪项正确", opts({ { "A", "甲" }, { "B", "乙" } }), "B");
        q.number = s("99");
        return q;
    }() << s("multiple_choice|下列哪项正确|A:甲#B:乙");
    // White space here covers tab, the line breaks, the ideographic space, the no-break space, the
    // em space, the line separator and next line. The zero-width space is not white space and
    // stays.
    QTest::newRow("every kind of white space goes")
        << shared("essay", "a\tb\nc\r\nd\u3000e\u00a0f\u2003g  h\u2028i\u0085j") << s("essay|abcdefghij|");
    QTest::newRow("white space inside option texts goes")
        << shared("multiple_choice", "q", opts({ { "A", " 甲\n 乙 " } })) << s("multiple_choice|q|A:甲乙");
    QTest::newRow("zero-width space is not white space")
        << shared("essay", "a\u200bb") << s("essay|a\u200bb|");
    QTest::newRow("absent content is empty") << shared(nullptr, nullptr) << s("essay||");
    QTest::newRow("empty option map writes nothing") << [] {
        SharedQuestion q = shared("essay", "x");
        q.options = OptionMap();
        return q;
    }() << s("essay|x|");
    // Sorting is by UTF-16 code unit, so upper-case letters come before lower-case ones.
    QTest::newRow("letters sort by code unit, upper case first")
        << shared("multiple_choice", "q", opts({ { "b", "4" }, { "A", "1" }, { "a", "3" }, { "B", "2" } }))
        << s("multiple_choice|q|A:1#B:2#a:3#b:4");
    // The key holds the type as stored: a re-import of a file without types finds its questions.
    QTest::newRow("unknown type keys as the essay it is stored as") << shared("Essay", "x") << s("essay|x|");
    QTest::newRow("absent type keys as essay") << shared(nullptr, "x") << s("essay|x|");
}

// The second check keys the Question that toQuestion builds, so a question in a file and the same
// question after import get the same key.
void ShareFilesTest::qKey()
{
    QFETCH(SharedQuestion, question);
    QFETCH(QString, key);
    QCOMPARE(duplicate_keys::questionKey(question), key);
    // The question once stored has the same key.
    QCOMPARE(duplicate_keys::questionKey(question.toQuestion(1)), key);
}

// The columns are the file's questions, those already stored, whether to skip stored ones, the
// expected duplicate count, the indexes taken and the count left out. duplicateCount counts file
// questions whose key is stored or appeared earlier in the file. With skipping on, both kinds are
// left out; with it off, only repeats within the file are. For a, a, b against a stored a, both
// a's are duplicates, so the count is 2. Skipping takes only index 2; not skipping takes 0 and 2.
void ShareFilesTest::duplicates_data()
{
    QTest::addColumn<QList<SharedQuestion>>("file");
    QTest::addColumn<QList<SharedQuestion>>("stored");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<QList<int>>("taken");
    QTest::addColumn<int>("skipped");

    // a and aSpaced differ only in white space and answer, so they share a key.
    const SharedQuestion a = shared("essay", "什么是 矛盾？", {}, "对立统一");
    const SharedQuestion aSpaced = shared("essay", "什么是\n矛盾？ ", {}, "另一个答案");
    const SharedQuestion b = shared("essay", "什么是实践？");
    const SharedQuestion c1
        = shared("multiple_choice", "选一个", opts({ { "B", "乙" }, { "A", "甲" } }), "A");
    const SharedQuestion c2
        = shared("multiple_choice", "选 一个", opts({ { "A", "甲" }, { "B", "乙 " } }), "B");
    // It has the same content and options as c1 but is typed as an essay; the type in the key
    // keeps the two apart.
    const SharedQuestion asEssay = shared("essay", "选一个", opts({ { "A", "甲" }, { "B", "乙" } }));

    QTest::newRow("fresh subject") << QList { a, b } << QList<SharedQuestion> {} << true << 0
                                   << QList { 0, 1 } << 0;
    QTest::newRow("same file again, skipping")
        << QList { a, b } << QList { a, b } << true << 2 << QList<int> {} << 2;
    QTest::newRow("same file again, not skipping stores all again")
        << QList { a, b } << QList { a, b } << false << 2 << QList { 0, 1 } << 0;
    QTest::newRow("repeat within the file is left out even when not skipping")
        << QList { a, aSpaced, b } << QList<SharedQuestion> {} << false << 1 << QList { 0, 2 } << 1;
    QTest::newRow("option order, spacing and answer do not matter")
        << QList { c1, c2 } << QList<SharedQuestion> {} << true << 1 << QList { 0 } << 1;
    QTest::newRow("same text as choice and as essay differ")
        << QList { c1, asEssay } << QList<SharedQuestion> {} << true << 0 << QList { 0, 1 } << 0;
    QTest::newRow("stored one repeated in the file, skipping")
        << QList { a, a, b } << QList { a } << true << 2 << QList { 2 } << 2;
    QTest::newRow("stored one repeated in the file, not skipping")
        << QList { a, a, b } << QList { a } << false << 2 << QList { 0, 2 } << 1;
}

void ShareFilesTest::duplicates()
{
    QFETCH(QList<SharedQuestion>, file);
    QFETCH(QList<SharedQuestion>, stored);
    QFETCH(bool, skip);
    QFETCH(int, duplicates);
    QFETCH(QList<int>, taken);
    QFETCH(int, skipped);

    // Stored keys come from Questions, as they would from the store, not from the shared form.
    QList<Question> storedQuestions;
    for (const SharedQuestion &q : stored)
        storedQuestions.append(q.toQuestion(1));
    const QSet<QString> keys = duplicate_keys::keysOf(storedQuestions);
    QCOMPARE(duplicate_keys::duplicateCount(file, keys), duplicates);
    const ImportSelection selection = duplicate_keys::selectForImport(file, keys, skip);
    QCOMPARE(selection.taken, taken);
    QCOMPARE(selection.skipped, skipped);
}

// uniqueSubjectName keeps a free name and otherwise appends the lowest free (n), counting from 2.
// Only exact matches count, so a trailing space, full-width brackets or a different case make a
// different name.
void ShareFilesTest::uniqueSubjectName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free name is kept") << s("政治") << QStringList { s("历史") } << s("政治");
    QTest::newRow("taken name gets (2)") << s("政治") << QStringList { s("政治") } << s("政治(2)");
    QTest::newRow("(2) taken as well gives (3)")
        << s("政治") << QStringList { s("政治(2)"), s("政治") } << s("政治(3)");
    QTest::newRow("first free number, not the next after the highest")
        << s("政治") << QStringList { s("政治"), s("政治(3)") } << s("政治(2)");
    QTest::newRow("only an exact match counts")
        << s("政治") << QStringList { s("政治 "), s("政治（2）") } << s("政治");
    QTest::newRow("case matters") << s("Math") << QStringList { s("math") } << s("Math");
}

void ShareFilesTest::uniqueSubjectName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    QCOMPARE(share_import::uniqueSubjectName(name, existing), expected);
}

void ShareFilesTest::fileNames_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("slash and colon") << s("a/b:c") << 3 << s("a_b_c-3题.qorvel");
    QTest::newRow("every refused character") << s("\\/:*?\"<>|") << 1 << s("_________-1题.qorvel");
    QTest::newRow("Chinese and spaces are kept") << s("高等 数学") << 20 << s("高等 数学-20题.qorvel");
    QTest::newRow("full-width look-alikes are kept") << s("甲／乙：丙") << 2 << s("甲／乙：丙-2题.qorvel");
    // The two leading dots become __, each slash becomes _, and the inner .. stays, so no path
    // separator or parent step remains.
    QTest::newRow("parent folder cannot be named") << s("../../etc/x") << 1 << s("___.._etc_x-1题.qorvel");
    QTest::newRow("leading dots would hide the file") << s("..") << 1 << s("__-1题.qorvel");
    QTest::newRow("inner dots are kept") << s("v1.2") << 1 << s("v1.2-1题.qorvel");
    QTest::newRow("control characters go")
        << s("a\nb\tc\r") + QChar(0) + QChar(0x7f) + QChar(0x85) + s("d") << 1 << s("abcd-1题.qorvel");
    QTest::newRow("direction overrides cannot disguise the extension")
        << s("x") + QChar(0x202E) + s("lov") << 1 << s("xlov-1题.qorvel");
    QTest::newRow("300 Chinese characters are cut to 60")
        << QString(300, QChar(0x6570)) << 3 << QString(60, QChar(0x6570)) + s("-3题.qorvel");
    QTest::newRow("300 Latin letters are cut to 180")
        << QString(300, u'a') << 3 << QString(180, u'a') + s("-3题.qorvel");
    QTest::newRow("a cut never splits a surrogate pair")
        << s("a") + QString::fromUcs4(U"😀").repeated(60) << 1
        << s("a") + QString::fromUcs4(U"😀").repeated(44) + s("-1题.qorvel");
}

void ShareFilesTest::fileNames()
{
    QFETCH(QString, subject);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(share_file::shareFileName(subject, count), expected);
}

// Only the exact text multiple_choice gives a choice question; an absent type, another case or an
// unknown type is stored as an essay.
void ShareFilesTest::toQuestion_data()
{
    QTest::addColumn<SharedQuestion>("question");
    QTest::addColumn<QString>("type");

    QTest::newRow("choice") << shared("multiple_choice", "q") << QuestionType::MultipleChoice;
    QTest::newRow("essay") << shared("essay", "q") << QuestionType::Essay;
    QTest::newRow("absent type") << shared(nullptr, "q") << QuestionType::Essay;
    QTest::newRow("other spelling of choice") << shared("Multiple_choice", "q") << QuestionType::Essay;
    QTest::newRow("unknown type") << shared("fill_blank", "q") << QuestionType::Essay;
}

// toQuestion carries the number, the answer and the subject id over and marks the source as
// shared. It starts the question outside the schedule: mastery 0, stage -1, count 0, no id and no
// review times.
void ShareFilesTest::toQuestion()
{
    QFETCH(SharedQuestion, question);
    QFETCH(QString, type);
    question.number = s("5");
    question.answer = s("答");
    const Question q = question.toQuestion(9);
    QCOMPARE(q.questionType, type);
    QCOMPARE(q.subjectId, qint64(9));
    QCOMPARE(q.source, QuestionSource::Share);
    QCOMPARE(q.questionNumber, std::optional<QString>(s("5")));
    QCOMPARE(q.correctAnswer, std::optional<QString>(s("答")));
    QCOMPARE(q.mastery, 0);
    QCOMPARE(q.reviewStage, -1);
    QCOMPARE(q.reviewCount, 0);
    QVERIFY(!q.id && !q.nextReviewAt && !q.lastReviewedAt);
}

// ---- Reading files ----

void ShareFilesTest::recognises_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OpenedFile::Kind>("kind");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("count");

    // The marker decides the kind. A share file without a subject, or with a null one, gets the
    // default subject name. Unknown keys, a text count and empty question objects are accepted,
    // and a leading UTF-8 byte order mark is skipped. A backup reports how many entries its
    // questions array holds, whatever they contain. Its marker wins even over a number subject,
    // which would refuse a share file.
    const auto share = OpenedFile::Kind::Share;
    const auto backup = OpenedFile::Kind::Backup;
    QTest::newRow("share file") << shareWith(
        R"([{"type":"essay","number":"1","content":"问","options":null,"answer":"答"},
                         {"type":"multiple_choice","content":"选","options":{"A":"甲"},"answer":"A"}])")
                                << share << s("政治") << 2;
    QTest::newRow("share without subject")
        << QByteArray(R"({"app":"tarnvik_share","questions":[{"content":"问"}]})") << share << s("分享题库")
        << 1;
    QTest::newRow("share with null subject")
        << QByteArray(R"({"app":"tarnvik_share","subject":null,"questions":[]})") << share << s("分享题库")
        << 0;
    QTest::newRow("share with empty object questions and unknown keys")
        << QByteArray(R"({"questions":[{},{"extra":[1,2]}],"app":"tarnvik_share","count":"many"})") << share
        << s("分享题库") << 2;
    QTest::newRow("byte order mark before the document")
        << QByteArray("\xEF\xBB\xBF") + shareWith("[]") << share << s("政治") << 0;
    QTest::newRow("backup") << QByteArray(R"({"app":"tarn_vik","version":2,"questions":[{},{},{}]})")
                            << backup << QString() << 3;
    QTest::newRow("backup with no questions")
        << QByteArray(R"({"app":"tarn_vik","questions":[]})") << backup << QString() << 0;
    QTest::newRow("backup marker wins over share-like content")
        << QByteArray(R"({"app":"tarn_vik","subject":5,"questions":[1,2]})") << backup << QString() << 2;
}

// For a share file, the subject and question count are checked. For a backup, the count is
// checked, and the kept document must equal a plain parse of the same bytes.
void ShareFilesTest::recognises()
{
    QFETCH(QByteArray, bytes);
    QFETCH(OpenedFile::Kind, kind);
    QFETCH(QString, subject);
    QFETCH(int, count);

    const OpenedFile file = opened_file::readOpenedFile(bytes);
    QCOMPARE(file.kind, kind);
    if (kind == OpenedFile::Kind::Share) {
        QCOMPARE(file.share.subjectName, subject);
        QCOMPARE(file.share.questions.size(), qsizetype(count));
    } else {
        QCOMPARE(file.backup.questionCount, count);
        // The document goes to the store as it was read.
        QVERIFY(file.backup.document == parseJson(std::string_view(bytes.constData(), size_t(bytes.size()))));
    }
}

void ShareFilesTest::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");

    // Corrupt covers bytes that are not a JSON object and share files with any wrongly typed
    // field. NotShareFile covers a missing, different, differently cased or non-text marker, and a
    // share marker without a questions array. NotBackup covers a backup marker whose questions are
    // absent or null; other non-array questions in a backup are Corrupt. Deep nesting, bad UTF-8
    // in any form, lone surrogate escapes, a NUL byte and UTF-16 text are all refused as Corrupt.
    const auto bad = Kind::Corrupt;
    const auto notOurs = Kind::NotShareFile;
    QTest::newRow("empty file") << QByteArray() << bad;
    QTest::newRow("plain text") << QByteArray("1. 什么是矛盾？\n答：对立统一") << bad;
    QTest::newRow("truncated") << QByteArray(R"({"app":"tarnvik_share","questions":[)") << bad;
    QTest::newRow("trailing garbage") << shareWith("[]") + " x" << bad;
    QTest::newRow("top level array") << QByteArray(R"([{"app":"tarnvik_share"}])") << bad;
    QTest::newRow("top level text") << QByteArray(R"("tarnvik_share")") << bad;
    QTest::newRow("top level null") << QByteArray("null") << bad;
    QTest::newRow("no marker") << QByteArray(R"({"questions":[]})") << notOurs;
    QTest::newRow("another app") << QByteArray(R"({"app":"other","questions":[]})") << notOurs;
    QTest::newRow("marker in other case")
        << QByteArray(R"({"app":"Tarnvik_share","questions":[]})") << notOurs;
    QTest::newRow("marker not text") << QByteArray(R"({"app":1,"questions":[]})") << notOurs;
    QTest::newRow("share without questions")
        << QByteArray(R"({"app":"tarnvik_share","subject":"x"})") << notOurs;
    QTest::newRow("share with null questions") << shareWith("null") << notOurs;
    QTest::newRow("share with questions object") << shareWith(R"({"0":{}})") << notOurs;
    QTest::newRow("subject a number")
        << QByteArray(R"({"app":"tarnvik_share","subject":3,"questions":[]})") << bad;
    QTest::newRow("question not an object") << shareWith(R"([{"content":"ok"}, "问"])") << bad;
    QTest::newRow("type a number") << shareWith(R"([{"type":1,"content":"q"}])") << bad;
    QTest::newRow("number a number") << shareWith(R"([{"number":1,"content":"q"}])") << bad;
    QTest::newRow("content an array") << shareWith(R"([{"content":["q"]}])") << bad;
    QTest::newRow("answer a boolean") << shareWith(R"([{"content":"q","answer":true}])") << bad;
    QTest::newRow("options an array") << shareWith(R"([{"content":"q","options":["甲","乙"]}])") << bad;
    QTest::newRow("options text") << shareWith(R"([{"content":"q","options":"A.甲"}])") << bad;
    QTest::newRow("option text a number") << shareWith(R"([{"content":"q","options":{"A":1}}])") << bad;
    QTest::newRow("option text null") << shareWith(R"([{"content":"q","options":{"A":null}}])") << bad;
    QTest::newRow("option text an object")
        << shareWith(R"([{"content":"q","options":{"A":{"x":"y"}}}])") << bad;
    QTest::newRow("number beyond double range") << shareWith(R"([{"content":"q","number":1e999}])") << bad;
    // A marker alone would restore as an empty backup and wipe every subject.
    QTest::newRow("backup marker only") << QByteArray(R"({"app":"tarn_vik"})") << Kind::NotBackup;
    QTest::newRow("backup with null questions")
        << QByteArray(R"({"app":"tarn_vik","questions":null})") << Kind::NotBackup;
    QTest::newRow("backup with questions object")
        << QByteArray(R"({"app":"tarn_vik","questions":{}})") << bad;
    QTest::newRow("backup with questions text") << QByteArray(R"({"app":"tarn_vik","questions":"3"})") << bad;
    QTest::newRow("100000 nested arrays in questions")
        << shareWith(nested("[", "]", 100000).constData()) << bad;
    QTest::newRow("100000 open brackets") << QByteArray("[").repeated(100000) << bad;
    QTest::newRow("100000 nested objects") << nested(R"({"a":)", "}", 100000) << bad;
    QTest::newRow("deep option value")
        << shareWith((R"([{"content":"q","options":{"A":)" + nested("[", "]", 300) + "}}]").constData())
        << bad;
    QTest::newRow("invalid UTF-8 in a text") << shareWith("[{\"content\":\"\xff\xfe\"}]") << bad;
    QTest::newRow("overlong UTF-8") << shareWith("[{\"content\":\"\xc0\xaf\"}]") << bad;
    QTest::newRow("UTF-8 encoded surrogate") << shareWith("[{\"content\":\"\xed\xa0\x80\"}]") << bad;
    QTest::newRow("truncated UTF-8 sequence") << shareWith("[{\"content\":\"\xe4\xb8\"}]") << bad;
    QTest::newRow("lone surrogate escape") << shareWith(R"([{"content":"\ud800"}])") << bad;
    QTest::newRow("Latin-1 byte outside strings") << QByteArray("{\"app\":\"tarnvik_share\",\xe9}") << bad;
    // The explicit length keeps the embedded NUL, which the char-pointer constructor would stop
    // at.
    QTest::newRow("NUL byte") << QByteArray("{\"app\":\0\"x\"}", 13) << bad;
    // An FF FE mark followed by the share document's UTF-16 code units in host byte order.
    QTest::newRow("UTF-16 text") << [] {
        const QString text = QString::fromUtf8(shareWith("[]"));
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return bytes;
    }() << bad;
}

// Both the kind and the exact user text are checked for every refused file.
void ShareFilesTest::refusesBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    const auto failure = failureOf([&] { opened_file::readOpenedFile(bytes); });
    QVERIFY2(failure, "the file was accepted");
    QCOMPARE(failure->kind(), kind);
    QCOMPARE(failure->message(), expectedMessage(kind));
}

void ShareFilesTest::refusesFilesThatCannotBeRead()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // Past the share-file limit and no backup at its start: refused for its size before any
    // parse (the file is sparse).
    const QString huge = dir.filePath(QStringLiteral("huge.qorvel"));
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // kMaxFileBytes + 1 is the smallest size above the limit.
        QVERIFY(f.resize(share_file::kMaxFileBytes + 1));
    }
    const auto hugeOpened = failureOf([&] { opened_file::openFile(huge); });
    QVERIFY(hugeOpened && hugeOpened->kind() == Kind::Corrupt);
    // The size refusal has its own text instead of the Corrupt kind's usual one.
    QCOMPARE(hugeOpened->message(), QStringLiteral("文件过大"));
    const QString missing = dir.filePath(QStringLiteral("missing.qorvel"));

    // A missing path and a folder path both fail to read. openFile reports Unreadable with the
    // Corrupt kind's text, and readBackupFile reports RestoreFailed with the restore prefix.
    for (const QString &path : { missing, dir.path() }) {
        // The app shows its one text; the cause is kept for the command line.
        const auto opened = failureOf([&] { opened_file::openFile(path); });
        QVERIFY2(opened && opened->kind() == Kind::Unreadable, qPrintable(path));
        QCOMPARE(opened->message(), expectedMessage(Kind::Corrupt));
        QVERIFY(!opened->detail().isEmpty());

        const auto restored = failureOf([&] { backup_file::readBackupFile(path); });
        QVERIFY2(restored && restored->kind() == Kind::RestoreFailed, qPrintable(path));
        QVERIFY(restored->message().startsWith(s("恢复失败: ")));
    }

    // Just at the limit the size alone does not refuse it; the content does.
    {
        QFile f(huge);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(0));
        QVERIFY(f.write(shareWith("[]")) > 0);
    }
    // The same path, emptied and rewritten with a small share document, opens as a share file, so
    // the earlier refusal came from the size alone.
    QCOMPARE(opened_file::openFile(huge).kind, OpenedFile::Kind::Share);
}

void ShareFilesTest::readsBackupForRestore_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Kind>>("failure");
    QTest::addColumn<int>("count");

    // ok is an empty optional, meaning no failure is expected. readBackup accepts only the backup
    // marker with a questions array, empty or not. Absent or null questions, a share file or no
    // marker give NotBackup. Non-array questions, text that is not JSON, a top-level array or deep
    // nesting give RestoreFailed, even where readOpenedFile would say Corrupt.
    const std::optional<Kind> ok;
    QTest::newRow("backup") << QByteArray(R"({"app":"tarn_vik","questions":[{},{}],"subjects":[]})") << ok
                            << 2;
    QTest::newRow("empty question list is a backup")
        << QByteArray(R"({"app":"tarn_vik","questions":[]})") << ok << 0;
    QTest::newRow("questions absent")
        << QByteArray(R"({"app":"tarn_vik","subjects":[]})") << std::optional(Kind::NotBackup) << 0;
    QTest::newRow("questions null") << QByteArray(R"({"app":"tarn_vik","questions":null})")
                                    << std::optional(Kind::NotBackup) << 0;
    QTest::newRow("share file") << shareWith("[]") << std::optional(Kind::NotBackup) << 0;
    QTest::newRow("no marker") << QByteArray(R"({"questions":[]})") << std::optional(Kind::NotBackup) << 0;
    QTest::newRow("questions not an array")
        << QByteArray(R"({"app":"tarn_vik","questions":{}})") << std::optional(Kind::RestoreFailed) << 0;
    QTest::newRow("not JSON") << QByteArray("{app: tarn_vik}") << std::optional(Kind::RestoreFailed) << 0;
    QTest::newRow("top level array") << QByteArray("[]") << std::optional(Kind::RestoreFailed) << 0;
    QTest::newRow("deep nesting") << QByteArray("[").repeated(100000) << std::optional(Kind::RestoreFailed)
                                  << 0;
}

void ShareFilesTest::readsBackupForRestore()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Kind>, failure);
    QFETCH(int, count);

    if (!failure) {
        QCOMPARE(backup_file::readBackup(bytes).questionCount, count);
        return;
    }
    const auto error = failureOf([&] { backup_file::readBackup(bytes); });
    QVERIFY2(error, "the file was accepted");
    QCOMPARE(error->kind(), *failure);
    // NotBackup carries the fixed text; RestoreFailed is the restore prefix followed by the
    // non-empty cause.
    if (*failure == Kind::NotBackup) {
        QCOMPARE(error->message(), expectedMessage(Kind::NotBackup));
    } else {
        QVERIFY(!error->detail().isEmpty());
        QCOMPARE(error->message(), s("恢复失败: ") + error->detail());
    }
}

// Runs 3000 inputs through both readers: one in three is random bytes, and the rest are mutations
// of a share seed and a backup seed. readOpenedFile may only throw Corrupt, NotShareFile or
// NotBackup with their fixed texts, and readBackup only RestoreFailed or NotBackup. Any other
// exception fails the run, and a share file that is read must also give keys for all its
// questions.
void ShareFilesTest::fuzzedBytesNeverEscape()
{
    const QByteArray shareSeed = shareWith(
        R"([{"type":"multiple_choice","number":"1","content":"下列哪项正确？","options":{"A":"甲","B":"乙"},"answer":"A"},
            {"type":"essay","number":null,"content":"简述矛盾","options":null,"answer":"对立统一"}])");
    const QByteArray backupSeed = QByteArray(
        R"({"app":"tarn_vik","version":2,"subjects":[{"id":1,"name":"政治"}],"questions":[{"id":1,"options":"{\"A\":\"甲\"}"}]})");
    // The pieces break structure, strings and escapes, overflow a number, and insert invalid UTF-8
    // forms or a NUL.
    static const char *const pieces[]
        = { "[",    "]",     "{",    "}",    "\"",           ",",        ":", "\\", "\\u",
            "null", "1e999", "\xff", "\xc0", "\xed\xa0\x80", "\xe4\xb8", "\0" };

    // A fixed seed makes every run see the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20240307);
    const auto mutate = [&](QByteArray bytes) {
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            // Picks a position in [0, size). The loop stops on empty bytes, so the bound is never
            // zero.
            const qsizetype at = qsizetype(rng.bounded(quint32(bytes.size())));
            switch (rng.bounded(5)) {
            case 0:
                bytes[at] = char(rng.bounded(256));
                break;
            case 1:
                // Removes 1 to size - at bytes. bounded gives 0 to size - at - 1, and the +1 makes
                // at least one byte go without running past the end.
                bytes.remove(at, qsizetype(rng.bounded(quint32(bytes.size() - at))) + 1);
                break;
            case 2:
                // Duplicates up to 39 following bytes in place; mid stops at the end.
                bytes.insert(at, bytes.mid(at, qsizetype(rng.bounded(40))));
                break;
            case 3: {
                const char *piece = pieces[rng.bounded(int(std::size(pieces)))];
                // piece[0] is zero only for the NUL piece, which qstrlen would measure as empty,
                // so it is inserted as one byte.
                bytes.insert(at, QByteArray(piece, piece[0] ? qsizetype(qstrlen(piece)) : 1));
                break;
            }
            default:
                // Inserts up to 999 array or object openers at once, to reach the depth limits.
                bytes.insert(at,
                             QByteArray(rng.bounded(2) ? "[" : "{\"a\":").repeated(int(rng.bounded(1000))));
            }
        }
        return bytes;
    };
    const auto randomBytes = [&] {
        QByteArray bytes(qsizetype(rng.bounded(300)), Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng.bounded(256));
        return bytes;
    };

    for (int i = 0; i < 3000; ++i) {
        // i % 3 picks random bytes, the share seed or the backup seed, so each gets 1000 inputs.
        const QByteArray input = i % 3 == 0 ? randomBytes() : mutate(i % 3 == 1 ? shareSeed : backupSeed);
        // Names the failing input by its index and its first 80 bytes, percent-encoded so that any
        // byte prints.
        const QByteArray where = "input " + QByteArray::number(i) + ": " + input.left(80).toPercentEncoding();
        try {
            const OpenedFile file = opened_file::readOpenedFile(input);
            if (file.kind == OpenedFile::Kind::Share) {
                // Builds the key of every question read, so that key building also meets the odd
                // text the reader lets through.
                for (const SharedQuestion &q : file.share.questions)
                    duplicate_keys::questionKey(q);
            }
        } catch (const ShareError &e) {
            QVERIFY2(e.kind() == Kind::Corrupt || e.kind() == Kind::NotShareFile
                         || e.kind() == Kind::NotBackup,
                     where.constData());
            QVERIFY2(e.message() == expectedMessage(e.kind()), where.constData());
        } catch (...) {
            QFAIL(where.constData());
        }
        try {
            backup_file::readBackup(input);
        } catch (const ShareError &e) {
            QVERIFY2(e.kind() == Kind::RestoreFailed || e.kind() == Kind::NotBackup, where.constData());
        } catch (...) {
            QFAIL(where.constData());
        }
    }
}

// ---- Flows over the store ----

void ShareFilesTest::exportSubject_writesTheFile()
{
    // The subject name holds / and :, so the file name is sanitised while the share text keeps the
    // name as given. A question of another subject must not be exported, and a file already at the
    // target path is replaced. The written bytes equal the document built at the fixture time, so
    // exportedAt comes from the fixture clock.
    StoreFixture fx;
    QTemporaryDir out;
    const qint64 id = fx.addSubject(s("a/b:c"));
    fx.addChoice(id, s("选择"), s("B"));
    fx.addEssay(id, s("问答"), s("答案"));
    const qint64 other = fx.addSubject(s("其他"));
    fx.addEssay(other, s("不属于它"));

    // A file of the same name from an earlier share is replaced.
    const QString expectedPath = out.filePath(s("a_b_c-2题.qorvel"));
    {
        QFile old(expectedPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing");
    }

    const SubjectShareFile file = share_file::exportSubject(fx.store(), id, s("a/b:c"), out.path());
    QCOMPARE(file.path, expectedPath);
    QCOMPARE(file.count, 2);
    QCOMPARE(file.shareText,
             s("我用「Solvane」整理了《a/b:c》共 2 道题，下载Solvane打开此文件即可导入背诵 📚"));

    QFile written(file.path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             share_file::encodeDocument(
                 share_file::shareDocument(s("a/b:c"), fx.store().getQuestionsBySubject(id), fx.now())));
}

// A subject without questions gives NothingToShare with its fixed text and writes nothing. A
// target folder that does not exist gives ShareFailed: the share prefix followed by a non-empty
// cause.
void ShareFilesTest::exportSubject_failures()
{
    StoreFixture fx;
    QTemporaryDir out;
    const qint64 empty = fx.addSubject(s("空"));
    auto failure = failureOf([&] { share_file::exportSubject(fx.store(), empty, s("空"), out.path()); });
    QVERIFY(failure);
    QCOMPARE(failure->kind(), Kind::NothingToShare);
    QCOMPARE(failure->message(), s("该科目还没有题目，先录几道再分享吧"));
    QVERIFY(QDir(out.path()).isEmpty());

    const qint64 id = fx.addSubject(s("政治"));
    fx.addEssay(id);
    failure = failureOf([&] {
        share_file::exportSubject(fx.store(), id, s("政治"), out.filePath(QStringLiteral("missing/dir")));
    });
    QVERIFY(failure);
    QCOMPARE(failure->kind(), Kind::ShareFailed);
    QCOMPARE(failure->message(), s("分享失败: ") + failure->detail());
    QVERIFY(!failure->detail().isEmpty());
}

// Exports a subject, opens the file and imports it back. findSubjectByName finds the existing
// subject, and all 3 questions are duplicates of its stored keys, while storedKeys for nullopt
// matches none of them. Importing with skipping takes nothing and says so. Without skipping, all 3
// are stored again in the same subject, doubling the rows.
void ShareFilesTest::import_sameFileTwice()
{
    StoreFixture fx;
    QTemporaryDir out;
    const qint64 id = fx.addSubject(s("政治"));
    fx.addChoice(id, s("选择"));
    fx.addEssay(id, s("问答一"));
    fx.addEssay(id, s("问答二"));
    const SubjectShareFile shared = share_file::exportSubject(fx.store(), id, s("政治"), out.path());
    const ShareFile file = opened_file::openFile(shared.path).share;

    const auto existing = share_import::findSubjectByName(fx.store(), file.subjectName);
    QVERIFY(existing);
    QCOMPARE(existing->id, std::optional<qint64>(id));
    QCOMPARE(
        duplicate_keys::duplicateCount(file.questions, duplicate_keys::storedKeys(fx.store(), existing->id)),
        3);
    QCOMPARE(
        duplicate_keys::duplicateCount(file.questions, duplicate_keys::storedKeys(fx.store(), std::nullopt)),
        0);

    ImportResult result = share_import::importShared(fx.store(), file, existing->id, true);
    QCOMPARE(result.taken, 0);
    QCOMPARE(share_import::importMessage(result), s("都是重复题目，没有需要导入的（共 3 道重复）"));
    QCOMPARE(countRows(fx, "questions"), 3);

    result = share_import::importShared(fx.store(), file, existing->id, false);
    QCOMPARE(result.imported, 3);
    QCOMPARE(share_import::importMessage(result), s("导入成功！「政治」新增 3 道"));
    QCOMPARE(countRows(fx, "questions"), 6);
    QCOMPARE(countRows(fx, "subjects"), 1);
}

// With no subject id, each import makes a new subject named by uniqueSubjectName, so a taken name
// gives (2) and then (3). The two spellings of the first question share a key, so with skipping
// one of them is left out. The default name is used as it is, since no subject has it yet.
void ShareFilesTest::import_newSubjectNames()
{
    StoreFixture fx;
    fx.addSubject(s("政治"));
    ShareFile file { s("政治"),
                     { shared("essay", "新题"), shared("essay", "新 题"), shared("essay", "另一题") } };

    ImportResult result = share_import::importShared(fx.store(), file, std::nullopt, true);
    QVERIFY(result.createdSubject);
    QCOMPARE(result.subjectName, s("政治(2)"));
    QCOMPARE(share_import::importMessage(result), s("导入成功！「政治(2)」新增 2 道，跳过重复 1 道"));
    QCOMPARE(fx.store().getQuestionsBySubject(result.subjectId).size(), qsizetype(2));

    result = share_import::importShared(fx.store(), file, std::nullopt, true);
    QCOMPARE(result.subjectName, s("政治(3)"));

    file.subjectName = share_file::DefaultSubjectName;
    result = share_import::importShared(fx.store(), file, std::nullopt, true);
    QCOMPARE(result.subjectName, s("分享题库"));
    QCOMPARE(countRows(fx, "subjects"), 4);
}

void ShareFilesTest::import_storesQuestionsAsShared()
{
    StoreFixture fx;
    const qint64 id = fx.addSubject(s("政治"));
    fx.addEssay(id, s("已有"));
    // Of the four questions, the second has a differently cased type and is stored as an essay,
    // the third has blank content and the fourth has none.
    const ShareFile file = opened_file::readOpenedFile(shareWith(R"([
        {"type":"multiple_choice","number":"17","content":"选","options":{"B":"乙","A":"甲"},"answer":"B"},
        {"type":"Essay","content":"问","answer":"答"},
        {"content":"   "},
        {"type":"multiple_choice","number":"x"}])"))
                               .share;

    const ImportResult result = share_import::importShared(fx.store(), file, id, true);
    // Blank questions are handed over but the store leaves them out; the message counts what was stored.
    QCOMPARE(result.taken, 4);
    QCOMPARE(result.imported, 2);
    QCOMPARE(share_import::importMessage(result), s("导入成功！「政治」新增 2 道"));

    // The file's numbers, 17 and x, are not kept: the new questions get 2 and 3, after the
    // subject's existing one. The options keep the order B, A.
    const QList<Question> stored = fx.store().getQuestionsBySubject(id);
    QCOMPARE(stored.size(), qsizetype(3));
    const Question &choice = stored.at(1);
    QCOMPARE(choice.questionType, QuestionType::MultipleChoice);
    QCOMPARE(choice.questionNumber, std::optional<QString>(s("2")));
    QCOMPARE(choice.options, std::optional<OptionMap>(opts({ { "B", "乙" }, { "A", "甲" } })));
    QCOMPARE(choice.correctAnswer, std::optional<QString>(s("B")));
    QCOMPARE(choice.source, QuestionSource::Share);
    QCOMPARE(choice.reviewStage, -1);
    const Question &essay = stored.at(2);
    QCOMPARE(essay.questionType, QuestionType::Essay);
    QCOMPARE(essay.questionNumber, std::optional<QString>(s("3")));
    QVERIFY(!essay.options);
}

void ShareFilesTest::byteOrderMarksSurviveTheRoundTrip()
{
    // A leading U+FEFF is part of a value, in every string of the file; a value of nothing but
    // U+FEFF is blank content.
    StoreFixture fx;
    QTemporaryDir out;
    // One U+FEFF sits inside the subject name, an option text, the content (twice) and the answer,
    // and all must come through export and reading unchanged. A byte order mark is therefore
    // skipped only at the very start of the file.
    const QString bom(QChar(0xFEFF));
    const QString name = bom + s("政治");
    const qint64 id = fx.addSubject(name);
    OptionMap options = opts({ { "B", "乙" } });
    options.insert(s("A"), bom + s("甲"));
    fx.store().insertQuestions({ makeChoice(id, bom + bom + s("选择"), options, s("A")),
                                 makeEssay(id, bom + s("问答"), bom + s("答案")) });

    const SubjectShareFile written = share_file::exportSubject(fx.store(), id, name, out.path());
    const OpenedFile opened = opened_file::openFile(written.path);
    QCOMPARE(opened.share.subjectName, name);
    QCOMPARE(opened.share.questions.size(), qsizetype(2));
    const SharedQuestion &choice = opened.share.questions.at(0);
    QCOMPARE(choice.content, std::optional<QString>(bom + bom + s("选择")));
    QCOMPARE(choice.options->value(s("A")), bom + s("甲"));
    QCOMPARE(opened.share.questions.at(1).content, std::optional<QString>(bom + s("问答")));
    QCOMPARE(opened.share.questions.at(1).answer, std::optional<QString>(bom + s("答案")));

    // The blank question is added to a copy of the file, and the import into a new subject stores
    // only the two real questions.
    ShareFile withBlank = opened.share;
    SharedQuestion blank = shared("essay", nullptr);
    blank.content = bom + QLatin1Char(' ') + bom;
    withBlank.questions.append(blank);
    const ImportResult result = share_import::importShared(fx.store(), withBlank, std::nullopt, false);
    QCOMPARE(result.imported, 2);
    const QList<Question> stored = fx.store().getQuestionsBySubject(result.subjectId);
    QCOMPARE(stored.size(), qsizetype(2));
    QCOMPARE(stored.at(0).content, bom + bom + s("选择"));
    QCOMPARE(stored.at(0).options->value(s("A")), bom + s("甲"));
    QCOMPARE(stored.at(1).correctAnswer, std::optional<QString>(bom + s("答案")));
}

// A trigger refuses every insert into questions. Importing into a new subject then fails with
// SaveFailed carrying the database's text, and the subject count stays 1, so the new subject goes
// with the failed save. An existing subject fails the same way, and an id with no subject is
// reported as Corrupt.
void ShareFilesTest::import_failedSaveLeavesNoEmptySubject()
{
    StoreFixture fx;
    const qint64 id = fx.addSubject(s("政治"));
    QSqlQuery trigger(fx.store().db());
    QVERIFY(trigger.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON questions "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    const ShareFile file { s("政治"), { shared("essay", "问") } };

    auto failure = failureOf([&] { share_import::importShared(fx.store(), file, std::nullopt, true); });
    QVERIFY(failure);
    QCOMPARE(failure->kind(), Kind::SaveFailed);
    // The file was good: the store's failure is said as it is, not blamed on the file.
    QCOMPARE(failure->message(), s("导入失败: ") + failure->detail());
    QVERIFY(failure->detail().contains(QStringLiteral("disk full")));
    QCOMPARE(countRows(fx, "subjects"), 1);

    failure = failureOf([&] { share_import::importShared(fx.store(), file, id, true); });
    QVERIFY(failure && failure->kind() == Kind::SaveFailed);
    QCOMPARE(countRows(fx, "subjects"), 1);

    failure = failureOf([&] { share_import::importShared(fx.store(), file, id + 100, true); });
    QVERIFY(failure && failure->kind() == Kind::Corrupt);
    QCOMPARE(countRows(fx, "subjects"), 1);
}

// The store refuses three questions with blank or absent content. No subject is created, and
// importMessage gives the blank-content text whether the target is a new or an existing subject.
// The message follows the counts: an empty file takes nothing and gets the duplicates text with 0,
// still without creating a subject.
void ShareFilesTest::import_nothingStoredMakesNoSubject()
{
    StoreFixture fx;
    const qint64 id = fx.addSubject(s("政治"));
    const ShareFile blank
        = opened_file::readOpenedFile(shareWith(R"([{"content":"  "},{"content":"\n　"},{"type":"essay"}])"))
              .share;

    ImportResult result = share_import::importShared(fx.store(), blank, std::nullopt, true);
    QVERIFY(!result.createdSubject);
    QCOMPARE(result.imported, 0);
    QCOMPARE(share_import::importMessage(result), s("没有可导入的题目（题干都是空的）"));
    QCOMPARE(countRows(fx, "subjects"), 1);

    result = share_import::importShared(fx.store(), blank, id, false);
    QCOMPARE(result.imported, 0);
    QCOMPARE(share_import::importMessage(result), s("没有可导入的题目（题干都是空的）"));

    const ShareFile none { s("空的"), {} };
    result = share_import::importShared(fx.store(), none, std::nullopt, true);
    QCOMPARE(share_import::importMessage(result), s("都是重复题目，没有需要导入的（共 0 道重复）"));
    QCOMPARE(countRows(fx, "subjects"), 1);
    QCOMPARE(countRows(fx, "questions"), 0);
}

// A name holding "%1" was expanded by the next arg() of a chain: "%1" became "2(%2)".
void ShareFilesTest::namesWithPlaceholders_data()
{
    // Each name holds sequences that QString::arg would read as placeholders: %1 to %99, the L
    // form and a doubled percent. Every text the flows build must show the name literally.
    QTest::addColumn<QString>("name");
    QTest::newRow("%1") << s("%1");
    QTest::newRow("%2") << s("%2");
    QTest::newRow("%L1") << s("%L1");
    QTest::newRow("several") << s("a%1b%2c%3%99");
    QTest::newRow("percent before a placeholder") << s("%%1");
}

// Goes through every place a subject name ends up: the share text, the file name, the unique name,
// the import message, the stored subject, and the exported file and its subject when read back.
void ShareFilesTest::namesWithPlaceholders()
{
    QFETCH(QString, name);
    const QString tail = s("，下载Solvane打开此文件即可导入背诵 📚");
    QCOMPARE(share_file::shareText(name, 3), s("我用「Solvane」整理了《") + name + s("》共 3 道题") + tail);
    // % is not among the characters replaced in file names.
    QCOMPARE(share_file::shareFileName(name, 12), name + s("-12题.qorvel"));
    QCOMPARE(share_import::uniqueSubjectName(name, { name }), name + s("(2)"));
    ImportResult shown;
    shown.subjectName = name;
    shown.taken = 4;
    shown.imported = 3;
    shown.skipped = 1;
    QCOMPARE(share_import::importMessage(shown), s("导入成功！「") + name + s("」新增 3 道，跳过重复 1 道"));

    StoreFixture fx;
    fx.addSubject(name);
    const ShareFile file { name, { shared("essay", "题") } };
    const ImportResult result = share_import::importShared(fx.store(), file, std::nullopt, true);
    QCOMPARE(result.subjectName, name + s("(2)"));
    QCOMPARE(fx.store().getSubjects().first().name, name + s("(2)"));
    QCOMPARE(share_import::importMessage(result), s("导入成功！「") + name + s("(2)」新增 1 道"));
    QTemporaryDir out;
    const SubjectShareFile written
        = share_file::exportSubject(fx.store(), result.subjectId, result.subjectName, out.path());
    QCOMPARE(QFileInfo(written.path).fileName(), name + s("(2)-1题.qorvel"));
    QCOMPARE(opened_file::openFile(written.path).share.subjectName, name + s("(2)"));
}

void ShareFilesTest::restore_throughBothEntries()
{
    StoreFixture fx;
    QTemporaryDir out;
    const qint64 id = fx.addSubject(s("政治"));
    fx.addEssay(id, s("一"));
    fx.addChoice(id, s("二"));
    // backupFileName keeps hours and minutes but not seconds. The backup is then restored twice,
    // once through openFile's backup result and once through readBackupFile.
    const QString path
        = out.filePath(backup_file::backupFileName(QDateTime(QDate(2026, 12, 16), QTime(20, 15, 42))));
    QCOMPARE(QFileInfo(path).fileName(), s("Solvane备份_2026-12-16_2015.qorvel"));
    backup_file::exportBackup(fx.store(), path);

    fx.addSubject(s("后来的"));
    const OpenedFile opened = opened_file::openFile(path);
    QCOMPARE(opened.kind, OpenedFile::Kind::Backup);
    QCOMPARE(opened.backup.questionCount, 2);
    // Restore replaces the whole store, so the subject added after the export is gone.
    backup_file::restoreBackup(fx.store(), opened.backup);
    QCOMPARE(countRows(fx, "subjects"), 1);

    fx.addSubject(s("又一个"));
    const BackupFile chosen = backup_file::readBackupFile(path);
    QCOMPARE(chosen.questionCount, 2);
    backup_file::restoreBackup(fx.store(), chosen);
    QCOMPARE(countRows(fx, "subjects"), 1);
    QCOMPARE(countRows(fx, "questions"), 2);

    // A row the store refuses: the restore fails with the store's text and nothing changes.
    // It sits in the last table, so the streamed restore has already inserted the other tables.
    json document;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        document = parseJson(f.readAll().toStdString());
    }
    // Replaces the wrong_questions list with one row naming a column the table lacks.
    document["wrong_questions"] = json::array({ json::object({ { "no_such_column", 1 } }) });
    const QString brokenPath = out.filePath(QStringLiteral("broken.json"));
    {
        QFile f(brokenPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(share_file::encodeDocument(document));
    }
    const BackupFile broken = backup_file::readBackupFile(brokenPath);
    fx.addSubject(s("保留"));
    auto failure = failureOf([&] { backup_file::restoreBackup(fx.store(), broken); });
    QVERIFY(failure && failure->kind() == Kind::RestoreFailed);
    QCOMPARE(failure->message(), s("恢复失败: ") + failure->detail());
    // Two subjects remain: the restored one and the one added before the failed restore, so the
    // failure changed nothing.
    QCOMPARE(countRows(fx, "subjects"), 2);

    // A path inside a folder that does not exist gives ExportFailed: the export prefix followed by
    // the cause.
    failure
        = failureOf([&] { backup_file::exportBackup(fx.store(), out.filePath(QStringLiteral("no/dir/x"))); });
    QVERIFY(failure && failure->kind() == Kind::ExportFailed);
    QCOMPARE(failure->message(), s("导出失败: ") + failure->detail());
}

// Without native opened-files support, no pending file is reported. With the fake, a pending path
// is handed out once, and nullopt or an empty path both give nullopt. receiveOpenedFile refuses a
// path before init and accepts one after it, even with no handler set, but a handler only sees
// paths that arrive after it is set.
void ShareFilesTest::pendingAndOpenedFiles()
{
    NativeFeatures::reset();
    QCOMPARE(opened_file::takePendingFile().result(), std::optional<QString>());

    FakeOpenedFiles files;
    NativeFeatures::setOpenedFiles(&files);
    const struct
    {
        std::optional<QString> pending;
        std::optional<QString> expected;
    } pending[] = { { s("/tmp/政治-3题.qorvel"), s("/tmp/政治-3题.qorvel") },
                    { std::nullopt, std::nullopt },
                    { QString(), std::nullopt } };
    for (const auto &row : pending) {
        files.pending = row.pending;
        QCOMPARE(opened_file::takePendingFile().result(), row.expected);
        // Given once: a second start-up in the same process finds nothing.
        QCOMPARE(opened_file::takePendingFile().result(), std::optional<QString>());
    }

    QStringList opened;
    QVERIFY(!opened_file::receiveOpenedFile(s("/early.qorvel"))); // nobody listens before init
    opened_file::init();
    QVERIFY(opened_file::receiveOpenedFile(s("/a.qorvel")));
    opened_file::setOnOpenFile([&](const QString &path) { opened.append(path); });
    QVERIFY(opened_file::receiveOpenedFile(s("/b.qorvel")));
    QCOMPARE(opened, QStringList { s("/b.qorvel") });

    opened_file::setOnOpenFile(nullptr);
    // The fake lives only in this function, so it is unregistered before it goes.
    NativeFeatures::reset();
}

QTEST_GUILESS_MAIN(ShareFilesTest)
#include "tst_share_files.moc"
