// Question text in the paste grammar: parse it, import it, and turn class notes into it.
#include "cli.h"
#include "cli_util.h"
#include "document_worker.h"
#include "platform/document_files.h"
#include "platform/json_io.h"
#include "store/database_service.h"
#include "store/sql.h"
#include "text/answer_page.h"
#include "text/bank_reader.h"
#include "text/class_note_text.h"
#include "text/paste_import.h"
#include "text/text_file.h"
#include "text/text_matcher.h"
#include "text/txt_parser_service.h"
#include "text/white_space.h"

#include <QCommandLineParser>

using json = nlohmann::ordered_json;
using namespace CliUtil;

namespace {

using DocumentFiles::Kind;

/// What an import of a document without text says, as the app's import hub does.
QString noTextIn(const QString &path)
{
    switch (DocumentFiles::kindOf(path)) {
    case Kind::Pdf:
        return QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）");
    case Kind::Picture:
        return QStringLiteral("图片里没有识别出文字（可能图片不清晰或不含文字）");
    default:
        return QStringLiteral("文档里没有文字（可能只有图片）");
    }
}

/// Says how many characters of a text file could not be decoded (each is marked "�"), as the
/// app's preview does.
void reportUndecodable(Cli &cli, const QString &text)
{
    const qsizetype marks = text.count(QChar(0xFFFD));
    if (marks > 0)
        cli.err() << QStringLiteral("有 %1 处字符无法识别，已用 � 标出").arg(marks) << Qt::endl;
}

/// The kinds of file read by the document worker rather than as text.
bool isDocument(const QString &path)
{
    if (path == QLatin1String("-"))
        return false;
    const Kind kind = DocumentFiles::kindOf(path);
    return kind == Kind::Pdf || kind == Kind::Word || kind == Kind::Picture;
}

/// FILE's text: a PDF, Word file or picture through the same worker as the app's import hub (OCR
/// of scanned pages and pictures included), anything else, and standard input, as a text file.
DocumentText readQuestionText(Cli &cli, const QString &path)
{
    if (!isDocument(path)) {
        DocumentText text { cli.readInput(path) };
        reportUndecodable(cli, text.text);
        return text;
    }
    try {
        return DocumentWorker::read(path);
    } catch (const DocumentTextError &e) {
        const QString what = DocumentFiles::kindOf(path) == Kind::Pdf
            ? QStringLiteral("PDF提取失败: %1").arg(e.message())
            : e.message();
        throw CliError { Cli::Refused, QStringLiteral("%1: %2").arg(path, what) };
    }
}

/// No subject has this name (trimmed or not), so `--create` may make it.
bool subjectMissing(const QString &name)
{
    for (const Subject &s : DatabaseService::instance().getSubjects()) {
        if (s.name == name)
            return false;
    }
    return true;
}

void addTolerantOption(QCommandLineParser &p)
{
    p.addOption(
        QCommandLineOption(QStringLiteral("tolerant"),
                           QStringLiteral("Read banks as papers, web pages and chats lay them out: "
                                          "numbering such as 1． （1） 第1题 Q1, options such as (A) or "
                                          "Ａ．, answer keys at the end (1-5 BCADB, 题号/答案 tables), "
                                          "true/false marks, explanations kept with their question.")));
}

json questionJson(const ParsedQuestion &q)
{
    json options = json::object();
    for (const auto &[letter, optionText] : q.options)
        appendNewMember(options, toJsonString(letter), toJsonString(optionText));
    json out = { { "stem", toJsonString(q.stem) },
                 { "options", options },
                 { "answer", q.answer ? json(toJsonString(*q.answer)) : json(nullptr) },
                 { "explanation", q.explanation ? json(toJsonString(*q.explanation)) : json(nullptr) } };
    if (q.keyConflict)
        out["keyConflict"] = true;
    return out;
}

/// `text` with every line but the first indented by `spaces` more.
QString indented(const QString &text, int spaces)
{
    QString out = text;
    return out.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(spaces, QLatin1Char(' ')));
}

int parseText(Cli &cli, const QCommandLineParser &parser)
{
    const DocumentText input = readQuestionText(cli, positionals(parser, 1).first());
    const bool tolerant = parser.isSet(QStringLiteral("tolerant"));
    // The JSON is written as the questions come: a bank of a million questions is never held whole,
    // neither as questions nor as JSON.
    QTextStream &out = cli.out();
    out << "{\n  \"pages\": " << input.pages << ",\n  \"ocr\": " << (input.ocr ? "true" : "false")
        << ",\n  \"questions\": [";
    qsizetype count = 0;
    const auto print = [&](const ParsedQuestion &q) {
        out << (count++ == 0 ? "\n    " : ",\n    ") << indented(jsonText(questionJson(q)), 4);
        if (count % 1000 == 0)
            out.flush();
        return true;
    };
    BankReading reading;
    if (tolerant) {
        reading = BankReader::read(input.text);
        for (const ParsedQuestion &q : std::as_const(reading.questions))
            print(q);
    } else {
        TxtParserService::parse(QStringView(input.text), print);
    }
    out << (count > 0 ? "\n  ]" : "]");
    if (tolerant) {
        out << ",\n  \"explanations\": " << reading.explanations << ",\n  \"keyAnswers\": "
            << reading.keyAnswers << ",\n  \"keyConflicts\": " << reading.keyConflicts;
    }
    out << "\n}" << Qt::endl;
    return Cli::Ok;
}

/// An answer page ("1-5 BCADB", a 题号/答案 table, a photo of one) filled into the questions of the
/// subject's latest import that still lack answers, by their place on the paper.
int fillAnswers(Cli &cli, const QCommandLineParser &parser)
{
    const QString path = positionals(parser, 1).first();
    const QString subjectName = WhiteSpace::trim(parser.value(QStringLiteral("subject")));
    if (subjectName.isEmpty())
        throw CliError { Cli::Usage, QStringLiteral("give the subject with --subject NAME") };
    const BankReading reading = BankReader::read(readQuestionText(cli, path).text);
    if (reading.keys.isEmpty())
        throw CliError { Cli::Refused,
                         QStringLiteral("没有识别到答案（答案页应像“1-5 BCADB”或“1．B 2．C”）") };
    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    const Subject subject = findSubject(subjectName);
    const AnswerPagePlan plan
        = AnswerPage::match(reading.keys, store.getLatestImportLackingAnswers(*subject.id));
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    int filled = int(plan.fills.size());
    if (!dryRun && !plan.fills.isEmpty()) {
        QList<std::pair<qint64, QString>> answers;
        for (const AnswerFill &fill : plan.fills)
            answers.append({ fill.questionId, fill.answer });
        filled = store.fillMissingAnswers(answers);
    }
    json matches = json::array();
    for (const AnswerFill &fill : plan.fills)
        matches.push_back({ { "number", fill.number },
                            { "stem", toJsonString(fill.stem) },
                            { "answer", toJsonString(fill.answer) } });
    printJson(cli,
              { { "subject", toJsonString(subject.name) },
                { "dryRun", dryRun },
                { "filled", filled },
                { "unmatched", plan.unmatched },
                { "skipped", plan.skipped },
                { "matches", matches } });
    return Cli::Ok;
}

/// Whether the parser finds at least one question in `text` (it stops at the first).
bool hasQuestion(QStringView text)
{
    bool found = false;
    TxtParserService::parse(text, [&found](ParsedQuestion &&) {
        found = true;
        return false;
    });
    return found;
}

int importText(Cli &cli, const QCommandLineParser &parser)
{
    const QString path = positionals(parser, 1).first();
    const QString subjectName = WhiteSpace::trim(parser.value(QStringLiteral("subject")));
    if (subjectName.isEmpty())
        throw CliError { Cli::Usage, QStringLiteral("give the subject with --subject NAME") };
    const DocumentText input = readQuestionText(cli, path);
    const QStringView text = WhiteSpace::trimView(input.text);
    if (text.isEmpty())
        throw CliError { Cli::Refused,
                         isDocument(path) ? noTextIn(path) : QStringLiteral("请先粘贴题目文本") };
    // Either reader's questions are converted and stored a batch at a time; the bank reader still
    // sees the whole text first (answer keys at the end fill questions before them).
    const bool tolerant = parser.isSet(QStringLiteral("tolerant"));
    const CliError noQuestion { Cli::Refused, QStringLiteral("未解析出题目，请检查格式") };
    if (!tolerant && !hasQuestion(text))
        throw noQuestion;

    cli.openStore();
    DatabaseService &store = DatabaseService::instance();
    const bool create = parser.isSet(QStringLiteral("create"));
    // Looking the subject up and storing are one write transaction taken first: two imports that
    // create the same subject at once make it once, and the second fills it.
    Transaction tx(store.db());
    std::optional<Subject> existing;
    try {
        existing = findSubject(subjectName);
    } catch (const CliError &) {
        if (!create || !subjectMissing(subjectName))
            throw;
    }
    // A new subject is stored with its questions, or not at all: the transaction rolls back when
    // none is stored.
    const Subject subject = existing ? *existing : store.insertSubject(subjectName);
    QuestionImport import(store);
    constexpr qsizetype Batch = 2000;
    QList<ParsedQuestion> batch;
    int choice = 0;
    const auto storeBatch = [&] {
        const QList<Question> questions
            = PasteImport::questionsFrom(PasteImport::draftsFrom(batch), *subject.id);
        for (const Question &q : questions)
            choice += q.isMultipleChoice() ? 1 : 0;
        import.add(questions);
        batch.clear();
    };
    qsizetype taken = 0;
    const auto take = [&](const ParsedQuestion &q) {
        ++taken;
        batch.append(q);
        if (batch.size() >= Batch)
            storeBatch();
        return true;
    };
    BankReading reading;
    if (tolerant)
        reading = BankReader::read(input.text, take);
    else
        TxtParserService::parse(text, take);
    if (taken == 0)
        throw noQuestion; // the bank reader found none; the transaction leaves no subject behind
    storeBatch();
    const int stored = import.stored();
    if (stored == 0)
        throw CliError { Cli::Refused, QStringLiteral("没有可导入的题目（题干都是空的）") };
    import.commit();
    tx.commit();
    const int essay = stored - choice;
    if (wantsJson(parser)) {
        printJson(cli,
                  { { "subjectId", *subject.id },
                    { "subject", toJsonString(subject.name) },
                    { "imported", stored },
                    { "choice", choice },
                    { "essay", essay },
                    { "ocr", input.ocr } });
    } else {
        cli.out() << QStringLiteral("已导入 %1 题到「%2」：选择题 %3，问答题 %4")
                         .arg(QString::number(stored), shown(subject.name), QString::number(choice),
                              QString::number(essay))
                  << Qt::endl;
    }
    if (reading.keyConflicts > 0)
        cli.err()
            << QStringLiteral("有 %1 题的答案与文末答案不一致，已保留题目处的答案").arg(reading.keyConflicts)
            << Qt::endl;
    if (input.ocr)
        cli.err() << QStringLiteral("注意：有页面来自扫描版的文字识别，准确率有限，请抽查校对") << Qt::endl;
    return Cli::Ok;
}

int notesToText(Cli &cli, const QCommandLineParser &parser)
{
    const QString text = cli.readInput(positionals(parser, 1).first());
    QStringList entries = text.split(QLatin1Char('\n'));
    for (QString &e : entries) {
        if (e.endsWith(QLatin1Char('\r')))
            e.chop(1);
    }
    const auto built = ClassNoteText::buildImportText(entries);
    if (!built)
        throw CliError { Cli::Refused, QStringLiteral("还没有可转换的条目：请把考点用【】括起来") };
    cli.out() << *built;
    const int unmarked = ClassNoteText::noMarkCount(entries);
    if (unmarked > 0)
        cli.err() << QStringLiteral("%1 条没有【】标记，已跳过").arg(unmarked) << Qt::endl;
    return Cli::Ok;
}

json spansJson(const QList<MatchSpan> &spans)
{
    json out = json::array();
    for (const MatchSpan &s : spans)
        out.push_back(
            { { "text", toJsonString(s.text) }, { "matched", s.matched }, { "isMarker", s.isMarker } });
    return out;
}

/// `--NAME TEXT` or `--NAME-file FILE|-`, exactly one of them, no longer than the matcher compares.
QString textOrFile(Cli &cli, const QCommandLineParser &parser, const QString &name)
{
    const QString fileOption = name + QStringLiteral("-file");
    const bool text = parser.isSet(name);
    const bool file = parser.isSet(fileOption);
    if (text == file)
        throw CliError { Cli::Usage,
                         QStringLiteral("give exactly one of --%1 or --%2").arg(name, fileOption) };
    const QString tooLong
        = QStringLiteral("%1 太长（超过 %2 字），无法比对：请只比对一道题的答案")
              .arg(name == QLatin1String("reference") ? QStringLiteral("参考答案") : QStringLiteral("回答"),
                   QString::number(TextMatcher::MaxLength));
    QString out;
    if (text) {
        out = parser.value(name);
    } else {
        // Refused by its size before it is read: no character takes less than one byte, or more
        // than four per code unit.
        try {
            const QString path = parser.value(fileOption);
            out = path == QLatin1String("-") ? TextFile::read(cli.in(), 4 * TextMatcher::MaxLength)
                                             : TextFile::read(path, 4 * TextMatcher::MaxLength);
        } catch (const TextFileError &e) {
            if (e.reason() == TextFileError::Reason::TooLarge)
                throw CliError { Cli::Refused, tooLong };
            throw CliError {
                Cli::Refused,
                QStringLiteral("无法读取文件 %1: %2").arg(shown(parser.value(fileOption)), e.message())
            };
        }
    }
    if (out.size() > TextMatcher::MaxLength)
        throw CliError { Cli::Refused, tooLong };
    return out;
}

int checkAnswer(Cli &cli, const QCommandLineParser &parser)
{
    positionals(parser, 0);
    const QString reference = textOrFile(cli, parser, QStringLiteral("reference"));
    const QString answer = textOrFile(cli, parser, QStringLiteral("answer"));
    const TextMatchResult r = TextMatcher::compare(reference, answer, parser.isSet(QStringLiteral("fuzzy")));
    printJson(cli,
              { { "matchRate", r.matchRate },
                { "pointHits", r.pointHits },
                { "pointTotal", r.pointTotal },
                { "expected", spansJson(r.expected) },
                { "actual", spansJson(r.actual) } });
    return Cli::Ok;
}

} // namespace

QList<CliCommand> textCommands()
{
    return {
        { QStringLiteral("import"),
          QStringLiteral(
              "Import question text (numbered questions, A-D options, 答/答案 lines) from a "
              ".txt, .pdf, .docx or .odt file, or a picture (.png, .jpg, .bmp, .tif, .webp) read by OCR."),
          [](QCommandLineParser &p) {
              addJsonOption(p);
              p.addOption(QCommandLineOption(QStringLiteral("subject"),
                                             QStringLiteral("Subject to import into."),
                                             QStringLiteral("name")));
              p.addOption(QCommandLineOption(QStringLiteral("create"),
                                             QStringLiteral("Create the subject if missing.")));
              addTolerantOption(p);
          },
          QStringLiteral("FILE|-"), importText },
        { QStringLiteral("answers"),
          QStringLiteral(
              "Fill the answers of an answer page (1-5 BCADB, 1．B 2．C, a 题号/答案 table) into the "
              "questions of the subject's latest import that lack one, by their number on the "
              "paper; prints JSON."),
          [](QCommandLineParser &p) {
              p.addOption(QCommandLineOption(QStringLiteral("subject"),
                                             QStringLiteral("Subject of the paper."),
                                             QStringLiteral("name")));
              p.addOption(QCommandLineOption(QStringLiteral("dry-run"),
                                             QStringLiteral("Show what would be filled; store nothing.")));
          },
          QStringLiteral("FILE|-"), fillAnswers },
        { QStringLiteral("parse"),
          QStringLiteral(
              "Print the questions found in a .txt, .pdf, .docx or .odt file or a picture as JSON (with the "
              "page count and whether OCR read any page); stores nothing."),
          addTolerantOption, QStringLiteral("FILE|-"), parseText },
        { QStringLiteral("notes"),
          QStringLiteral(
              "Turn class notes (one per line, 【】 around the words to recall) into question text."),
          nullptr, QStringLiteral("FILE|-"), notesToText },
        { QStringLiteral("check"),
          QStringLiteral("Compare a recited answer with the reference, point by point (JSON)."),
          [](QCommandLineParser &p) {
              for (const QString &name : { QStringLiteral("reference"), QStringLiteral("answer") }) {
                  p.addOption(QCommandLineOption(name, QStringLiteral("The %1 text.").arg(name),
                                                 QStringLiteral("text")));
                  p.addOption(QCommandLineOption(
                      name + QStringLiteral("-file"),
                      QStringLiteral("Read the %1 from a file (- for standard input).").arg(name),
                      QStringLiteral("file")));
              }
              p.addOption(QCommandLineOption(QStringLiteral("fuzzy"),
                                             QStringLiteral("Tolerate homophones (spoken answers).")));
          },
          QString(), checkAnswer },
    };
}
