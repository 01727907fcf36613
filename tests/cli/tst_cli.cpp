// The command-line companion end to end: the real binary on a temporary data folder.
#include "document_fixtures.h"
#include "platform/json_io.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using json = nlohmann::ordered_json;

namespace {
// What one run of the command-line program left: its exit code and both streams decoded as UTF-8;
// exit stays -1 when the program did not start.
struct Result
{
    int exit = -1;
    QString out;
    QString err;
    // Parses standard output as JSON, for commands given --json or that print JSON.
    json outJson() const { return parseJson(out.toStdString()); }
};

// Splits on single spaces, so a string command cannot carry an argument that holds a space; such
// tests use the list overload.
QStringList words(const QString &s)
{
    return s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Three questions: a choice question whose answer is written " b " in lower case, an essay with
// its answer, and one with no answer, so an import counts one choice and two essays.
const char *kBank = "1、中国的首都是？\nA. 上海\nB. 北京\n答案： b \n"
                    "2、简述实事求是的内涵\n答：从实际出发，理论联系实际\n"
                    "3、没有答案的题\n";
} // namespace

// Each test starts from an empty temporary folder made in init() and removed in cleanup(), so no
// test sees another's data.
class TestCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Runs the real binary with its data folder pointed into the temporary folder, writes `input`,
    // then closes the write channel so a command that reads "-" sees end of input.
    Result run(const QStringList &args, const QByteArray &input = {}, bool asOtherUser = false)
    {
        QProcess p;
        // Permissions do not bind the superuser: a read-only folder is only read-only to another user.
        if (asOtherUser && ::geteuid() == 0) {
            p.setChildProcessModifier([] {
                // If dropping the group or the user fails, the child exits with 99 at once, so the
                // test fails instead of running with root rights.
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVIK_DATA_DIR"), m_dir->filePath(QStringLiteral("data")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARNVIK_CLI_PATH), args);
        // A failed start returns the default Result, exit -1, which fails every exit check.
        if (!p.waitForStarted())
            return {};
        p.write(input);
        p.closeWriteChannel();
        // Waits up to a minute; the exit code and output are read whether or not the process
        // finished.
        p.waitForFinished(60000);
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                 QString::fromUtf8(p.readAllStandardError()) };
    }
    Result run(const QString &args, const QByteArray &input = {}, bool asOtherUser = false)
    {
        return run(words(args), input, asOtherUser);
    }

    // Writes into the temporary folder; a name with a folder in it, such as data/preferences.ini,
    // needs that folder to exist already.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }

    /// The whole store as the backup sees it, to show that a refused command changed nothing.
    QString snapshot()
    {
        // exported_at changes with each export, so it is removed to let two snapshots of an
        // unchanged store compare equal; a failed export yields a text that no real snapshot
        // equals.
        const QString path = m_dir->filePath(QStringLiteral("snapshot.json"));
        const Result r
            = run({ QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), path });
        if (r.exit != 0)
            return QStringLiteral("export failed: ") + r.err;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        json doc = parseJson(f.readAll().toStdString());
        doc.erase("exported_at");
        return QString::fromStdString(doc.dump());
    }

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // Usage errors end with exit 2 and their text on standard error; help ends with 0 and prints
    // to standard output.
    void usage_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("text"); // expected in stdout (exit 0) or stderr
        QTest::newRow("no command") << QString() << 2 << QStringLiteral("Commands:");
        QTest::newRow("overview") << QStringLiteral("--help") << 0 << QStringLiteral("subject add");
        QTest::newRow("unknown command")
            << QStringLiteral("frobnicate") << 2 << QStringLiteral("unknown command");
        QTest::newRow("unknown option") << QStringLiteral("subjects --bogus") << 2 << QStringLiteral("bogus");
        QTest::newRow("missing argument")
            << QStringLiteral("subject add") << 2 << QStringLiteral("expected 1");
        QTest::newRow("review without a verdict")
            << QStringLiteral("review 1") << 2 << QStringLiteral("exactly one");
        QTest::newRow("two verdicts")
            << QStringLiteral("review 1 --passed --failed") << 2 << QStringLiteral("exactly one");
        // The match percentage must lie in 0 to 100; 101 is the first value outside.
        QTest::newRow("match out of range")
            << QStringLiteral("review 1 --match 101 --points 1/2") << 2 << QStringLiteral("0 to 100");
        QTest::newRow("match without points")
            << QStringLiteral("review 1 --match 60") << 2 << QStringLiteral("--points");
        // Hits may not exceed points: 3 of 2 is refused.
        QTest::newRow("more hits than points")
            << QStringLiteral("review 1 --match 60 --points 3/2") << 2 << QStringLiteral("--points");
        QTest::newRow("bad time") << QStringLiteral("due --as-of tomorrow") << 2 << QStringLiteral("ISO");
        QTest::newRow("import without subject")
            << QStringLiteral("import -") << 2 << QStringLiteral("--subject");
        QTest::newRow("export without file")
            << QStringLiteral("backup export") << 2 << QStringLiteral("-o FILE");
        QTest::newRow("help of a two-word command")
            << QStringLiteral("subject add --help") << 0 << QStringLiteral("Usage: tarnvik-cli subject add");
    }
    void usage()
    {
        QFETCH(QString, args);
        QFETCH(int, exit);
        QFETCH(QString, text);
        const Result r = run(args);
        QCOMPARE(r.exit, exit);
        // Which stream is searched follows from the expected exit code.
        const QString shown = exit == 0 ? r.out : r.err;
        QVERIFY2(shown.contains(text), qPrintable(shown));
    }

    void subjectsAndImport()
    {
        QCOMPARE(run(QStringLiteral("subject add 政治 --exam 2026-06-07")).exit, 0);
        Result r = run({ QStringLiteral("import"), writeFile(QStringLiteral("bank.txt"), kBank),
                         QStringLiteral("--subject"), QStringLiteral("政治"), QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        json j = r.outJson();
        // kBank gives three questions: one choice question and two essays.
        QVERIFY(j["imported"] == 3 && j["choice"] == 1 && j["essay"] == 2);

        // From standard input into a new subject.
        QCOMPARE(run(QStringLiteral("import - --subject 英语")).exit, 1);
        // The same command fails with exit 1 without --create; with it, the subject is made and
        // the piped text imported.
        r = run(QStringLiteral("import - --subject 英语 --create"), "1、apple 的意思\n答：苹果\n");
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains(QStringLiteral("已导入 1 题")), qPrintable(r.out));

        r = run(QStringLiteral("subjects --json"));
        QCOMPARE(r.exit, 0);
        j = r.outJson();
        // Two subjects: the test expects 英语, made later, at index 0, and 政治 with its three
        // questions and exam date at index 1.
        QCOMPARE(int(j.size()), 2);
        QVERIFY(j[1]["name"] == "政治" && j[1]["questionCount"] == 3 && j[1]["examDate"] == "2026-06-07");
        QVERIFY(j[0]["name"] == "英语" && j[0]["examDate"].is_null());

        // The choice answer is stored as its letter, the missing answer as absent.
        QFile backup(m_dir->filePath(QStringLiteral("b.json")));
        QCOMPARE(run({ QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"),
                       backup.fileName() })
                     .exit,
                 0);
        // A full backup shows how each question was stored.
        QVERIFY(backup.open(QIODevice::ReadOnly));
        const json doc = parseJson(backup.readAll().toStdString());
        // The answer " b " is stored trimmed and upper-case, as "B".
        QVERIFY(doc["questions"][0]["correct_answer"] == "B");
        QVERIFY(doc["questions"][0]["source"] == "text");
        // Options are stored as a JSON text inside the backup, not as a nested object.
        QVERIFY(doc["questions"][0]["options"] == R"({"A":"上海","B":"北京"})");
        // The question without an answer stores null, not an empty string.
        QVERIFY(doc["questions"][2]["correct_answer"].is_null());
    }

    // Each row is a command that must fail and a text that its standard error must contain.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank text") << QStringLiteral("import - --subject 政治 --create")
                                    << QByteArray(" \n　\n") << QStringLiteral("请先粘贴题目文本");
        QTest::newRow("only empty stems")
            << QStringLiteral("import - --subject 政治 --create") << QByteArray("1、\nA. 选项\n")
            << QStringLiteral("没有可导入的题目（题干都是空的）");
        QTest::newRow("unknown subject") << QStringLiteral("import - --subject 化学") << QByteArray("1、题\n")
                                         << QStringLiteral("没有名为「化学」的科目");
        QTest::newRow("missing file") << QStringLiteral("import /nonexistent/bank.txt --subject 政治")
                                      << QByteArray() << QStringLiteral("无法读取文件");
        // A name made of a full-width space alone trims to nothing; the empty message matches any
        // error text.
        QTest::newRow("empty subject name")
            << QStringLiteral("subject add") + QStringLiteral(" 　") << QByteArray() << QString();
        QTest::newRow("bad exam date") << QStringLiteral("subject add 物理 --exam 2026-2-30") << QByteArray()
                                       << QStringLiteral("YYYY-MM-DD");
        QTest::newRow("review of a missing question") << QStringLiteral("review 999 --passed") << QByteArray()
                                                      << QStringLiteral("没有 id 为 999 的题目");
        QTest::newRow("notes without marks")
            << QStringLiteral("notes -") << QByteArray("没有标记\n") << QStringLiteral("还没有可转换的条目");
        // An endless device: the run must end within run()'s minute with a refusal as non-text,
        // not read forever.
        QTest::newRow("endless binary device") << QStringLiteral("import /dev/zero --subject 政治")
                                               << QByteArray() << QStringLiteral("这不是文本文件");
        // The length 8 is given because the bytes hold a NUL, which would otherwise end the
        // literal.
        QTest::newRow("binary on standard input")
            << QStringLiteral("import - --subject 政治") << QByteArray("1、\0\x01\x02\xFF", 8)
            << QStringLiteral("这不是文本文件");
        // Bytes that are not valid UTF-8, refused with a hint to save the file as UTF-8.
        QTest::newRow("undecodable text") << QStringLiteral("parse -") << QByteArray("1\xFF\xFE\x80\x80")
                                          << QStringLiteral("文件编码无法识别（请另存为 UTF-8）");
        QTest::newRow("notes in an unknown encoding")
            << QStringLiteral("notes -") << QByteArray("\xFF\xFF【a】") << QStringLiteral("文件编码无法识别");
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        // A subject exists first, so the rows that name 政治 reach the check they aim at and the
        // snapshot has content to compare.
        QCOMPARE(run(QStringLiteral("subject add 政治")).exit, 0);
        const QString before = snapshot();
        const Result r = run(args, input);
        // Either exit 1 or the usage exit 2 counts as a refusal.
        QVERIFY2(r.exit == 1 || r.exit == 2, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // The store after the refused command must equal the one before it.
        QCOMPARE(snapshot(), before);
    }

    // A name holding "%1" was expanded by the next arg() of a chain: 「1」(id %2), 「2(%2)」.
    void namesWithPlaceholders_data()
    {
        // Each name holds arg() placeholders; the expected texts below are built with a single
        // arg() call, so the name is put in once and its own placeholders stay as written.
        QTest::addColumn<QString>("name");
        QTest::newRow("%1") << QStringLiteral("%1");
        QTest::newRow("%2") << QStringLiteral("%2");
        QTest::newRow("%L1") << QStringLiteral("%L1");
        QTest::newRow("several") << QStringLiteral("a%1b%2c%3");
    }
    void namesWithPlaceholders()
    {
        QFETCH(QString, name);
        // The name goes as an argument of its own, so its placeholders reach the program
        // untouched.
        Result r = run({ QStringLiteral("subject"), QStringLiteral("add"), name });
        QCOMPARE(r.out, QStringLiteral("已添加科目「%1」(id 1)\n").arg(name));
        // The stem holds placeholders as well; the due listing below must show them unchanged.
        r = run({ QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--subject"), name },
                "1、问%1题%2\n答：答案\n");
        QCOMPARE(r.out, QStringLiteral("已导入 1 题到「%1」：选择题 0，问答题 1\n").arg(name));
        r = run(QStringLiteral("subjects"));
        QCOMPARE(r.out, QStringLiteral("1\t%1\t1 道题\t0 道错题待复习\n").arg(name));
        // A failed review puts question 1 on the review plan, so due far in the future lists it.
        QCOMPARE(run(QStringLiteral("review 1 --failed")).exit, 0);
        r = run({ QStringLiteral("due"), QStringLiteral("--as-of"), QStringLiteral("2999-01-01") });
        QVERIFY2(r.out.contains(QStringLiteral("\t#1\t问%1题%2\t")), qPrintable(r.out));

        const QString file = m_dir->filePath(QStringLiteral("s.qorvel"));
        // With -o the file name is reported as given.
        r = run({ QStringLiteral("share"), QStringLiteral("export"), name, QStringLiteral("-o"), file });
        QCOMPARE(r.out, QStringLiteral("已写出 %1（1 道题）\n").arg(file));
        // The default file name, in the current folder.
        const QString named = QDir::current().filePath(name + QStringLiteral("-1题.qorvel"));
        // The default file name is made from the subject name and the question count, in the test
        // process's current folder, which the child inherits.
        r = run({ QStringLiteral("share"), QStringLiteral("export"), name });
        // Removed before the comparison, so a failing QCOMPARE does not leave the file behind.
        const bool written = QFile::remove(named);
        QCOMPARE(r.out, QStringLiteral("已写出 %1（1 道题）\n").arg(named));
        QVERIFY(written);
        // --new picks a free name by appending "(2)".
        r = run({ QStringLiteral("share"), QStringLiteral("import"), file, QStringLiteral("--new") });
        QCOMPARE(r.out, QStringLiteral("导入成功！「%1(2)」新增 1 道\n").arg(name));

        // A second subject of the same name is accepted; looking up that name afterwards is
        // refused as ambiguous.
        QCOMPARE(run({ QStringLiteral("subject"), QStringLiteral("add"), name }).exit, 0);
        r = run({ QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--subject"), name },
                "1、q\n");
        // The message gives the number of subjects that share the name.
        QVERIFY2(r.err.contains(QStringLiteral("有 2 个科目都叫「%1」").arg(name)), qPrintable(r.err));
        r = run({ QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--subject"),
                  name + QStringLiteral("x") },
                "1、q\n");
        // A name that matches none is quoted as given, placeholders and all.
        QVERIFY2(r.err.contains(QStringLiteral("没有名为「%1x」的科目").arg(name)), qPrintable(r.err));
    }

    // Names are trimmed where they are added, and the same way where they are looked up.
    void namesAreTrimmedAlike()
    {
        // Leading and trailing ASCII spaces and a trailing full-width space are all trimmed.
        QCOMPARE(run({ QStringLiteral("subject"), QStringLiteral("add"), QStringLiteral("  x　") }).out,
                 QStringLiteral("已添加科目「x」(id 1)\n"));
        QCOMPARE(run({ QStringLiteral("import"), QStringLiteral("-"), QStringLiteral("--subject"),
                       QStringLiteral(" x ") },
                     "1、q\n")
                     .exit,
                 0);
        const QString file = m_dir->filePath(QStringLiteral("x.qorvel"));
        // Export looks the subject up with the same trimming.
        const Result r = run({ QStringLiteral("share"), QStringLiteral("export"), QStringLiteral("  x  "),
                               QStringLiteral("-o"), file });
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(file));
    }

    // Escape sequences in a received subject name must not reach the terminal as commands.
    void noControlCharactersFromData()
    {
        // Holds C0 controls (ESC, BEL, CR), DEL and the single C1 character U+009B; the literal is
        // split because "2J" right after "\x9b" would otherwise be read as more hex digits of that
        // escape.
        const QByteArray name = "\x1b]0;title\x07\x1b[31mRED\xc2\x9b"
                                "2J\x7f\rX";
        // The same name as JSON escapes (moc cannot read raw strings holding these).
        const QByteArray escaped = "\\u001b]0;title\\u0007\\u001b[31mRED\\u009b2J\\u007f\\rX";
        const QString file = writeFile(QStringLiteral("esc.qorvel"),
                                       "{\"app\":\"tarnvik_share\",\"subject\":\"" + escaped
                                           + "\",\"questions\":[{\"content\":\"q\\u001b[2J\"}]}");
        // Refuses C0 controls other than newline and tab, DEL, and all of C1 (0x7F to 0x9F); CR is
        // refused as well.
        const auto clean = [](const QString &text) {
            for (const QChar c : text) {
                const char16_t u = c.unicode();
                if ((u < 0x20 && u != '\n' && u != '\t') || (u >= 0x7F && u <= 0x9F))
                    return false;
            }
            return true;
        };
        Result r = run({ QStringLiteral("share"), QStringLiteral("import"), file });
        QCOMPARE(r.exit, 0);
        // Plain output must be free of controls and still show the printable part of the name.
        QVERIFY2(clean(r.out) && r.out.contains(QStringLiteral("RED")), qPrintable(r.out));
        r = run(QStringLiteral("subjects"));
        // One subject, one line: no carried CR or newline may split or rewrite it.
        QVERIFY2(clean(r.out) && r.out.count(QLatin1Char('\n')) == 1, qPrintable(r.out));
        // A failed review, so that due lists the question with its content.
        QCOMPARE(run(QStringLiteral("review 1 --failed")).exit, 0);
        r = run(QStringLiteral("due --as-of 2999-01-01"));
        QVERIFY2(clean(r.out), qPrintable(r.out));
        // JSON keeps the name exactly, escaped.
        r = run(QStringLiteral("subjects --json"));
        QVERIFY2(clean(r.out), qPrintable(r.out));
        // Only JSON carries the name exactly, as escapes that decode back to the original bytes.
        QCOMPARE(QByteArray::fromStdString(r.outJson()[0]["name"].get<std::string>()), name);
    }

    void parseAndNotes()
    {
        Result r = run(QStringLiteral("parse -"), kBank);
        QCOMPARE(r.exit, 0);
        const json doc = r.outJson();
        // Plain text has no pages and no OCR.
        QVERIFY(doc["pages"] == 0 && doc["ocr"] == false);
        const json &j = doc["questions"];
        QCOMPARE(int(j.size()), 3);
        // The options keep their letters as keys, starting at A.
        QVERIFY(j[0]["options"].begin().key() == "A");
        // parse keeps the answer as written, lower-case "b", while an import stores "B".
        QVERIFY(j[0]["answer"] == "b");
        QVERIFY(j[2]["answer"].is_null());

        // Windows line ends are accepted; the second line has no 【】 mark and is counted, not
        // converted.
        r = run(QStringLiteral("notes -"), "水的沸点是【100】摄氏度\r\n没有标记的条目\n");
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, QStringLiteral("1、水的沸点是（　　）摄氏度\n答案：100\n"));
        QVERIFY(r.err.contains(QStringLiteral("1 条没有【】标记")));
        // The notes' text reads back through the parser.
        QVERIFY(run(QStringLiteral("parse -"), r.out.toUtf8()).outJson()["questions"][0]["answer"]
                == json("100"));
    }

    // A paper imported without its key, then its answer page: answers go by number, an answer the
    // paper had is kept, a dry run stores nothing, and a second run finds nothing left to fill.
    void answerPageFillsTheLatestImport()
    {
        // Question 2 already has the answer A; questions 1 and 3 have none.
        const QString paper = writeFile(
            QStringLiteral("paper.txt"),
            QStringLiteral("1．甲\nA．a B．b\n2．乙\nA．a B．b\n答案：A\n3．丙\nA．a B．b\n").toUtf8());
        QCOMPARE(run({ QStringLiteral("import"), paper, QStringLiteral("--subject"), QStringLiteral("物理"),
                       QStringLiteral("--create"), QStringLiteral("--tolerant") })
                     .exit,
                 0);
        // "1-3 BBA" gives 1→B, 2→B, 3→A; "4．C" names a question the paper does not have.
        const QString page
            = writeFile(QStringLiteral("key.txt"), QStringLiteral("参考答案\n1-3 BBA\n4．C").toUtf8());
        Result r = run({ QStringLiteral("answers"), page, QStringLiteral("--subject"), QStringLiteral("物理"),
                         QStringLiteral("--dry-run") });
        QCOMPARE(r.exit, 0);
        json doc = r.outJson();
        // Two filled, questions 1 and 3; question 2 is skipped because it already has an answer; 4
        // is unmatched.
        QVERIFY(doc["filled"] == 2 && doc["dryRun"] == true);
        QVERIFY(doc["unmatched"] == json::parse("[4]") && doc["skipped"] == json::parse("[2]"));
        QVERIFY(doc["matches"][0]["stem"] == "甲" && doc["matches"][0]["answer"] == "B");
        // Taken after the dry run, so the real run below must be what changes the store.
        const QString before = snapshot();

        // Without --dry-run the same page stores its two answers.
        r = run({ QStringLiteral("answers"), page, QStringLiteral("--subject"), QStringLiteral("物理") });
        QCOMPARE(r.exit, 0);
        QVERIFY(r.outJson()["filled"] == 2);
        QVERIFY(snapshot() != before);
        r = run({ QStringLiteral("answers"), page, QStringLiteral("--subject"), QStringLiteral("物理") });
        QCOMPARE(r.exit, 0);
        // Every question now has an answer, so a second run fills nothing.
        QVERIFY(r.outJson()["filled"] == 0);

        // A text with no answers in it is refused with a hint.
        r = run({ QStringLiteral("answers"), paper, QStringLiteral("--subject"), QStringLiteral("物理") });
        // The paper itself, given as an answer page, is refused with a hint.
        QVERIFY(r.exit != 0);
        QVERIFY2(r.err.contains(QStringLiteral("没有识别到答案")), qPrintable(r.err));
    }

    void tolerantReading()
    {
        // Worked examples copied from a web page: 【例 N】, (A) options, 【答案】 and 【解析】.
        const QString path
            = QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(QStringLiteral("network_web.txt"));
        // Without --tolerant the test expects one question and no explanations key.
        Result r = run({ QStringLiteral("parse"), path });
        QCOMPARE(r.exit, 0);
        QCOMPARE(int(r.outJson()["questions"].size()), 1);
        QVERIFY(!r.outJson().contains("explanations"));

        r = run({ QStringLiteral("parse"), path, QStringLiteral("--tolerant") });
        QCOMPARE(r.exit, 0);
        json doc = r.outJson();
        // With --tolerant: three questions, the page title not among them.
        QCOMPARE(int(doc["questions"].size()), 3); // the page's title is no question
        QVERIFY(doc["explanations"] == 2);
        QVERIFY(doc["questions"][0]["stem"] == "以太网采用的介质访问控制方法是（ ）。");
        QVERIFY(doc["questions"][0]["options"]
                == json::parse(R"({"A":"CSMA/CD","B":"CSMA/CA","C":"令牌环","D":"令牌总线"})"));
        QVERIFY(doc["questions"][0]["answer"] == "A");
        QVERIFY(doc["questions"][0]["explanation"]
                == "传统以太网使用带冲突检测的载波监听多路访问，即 CSMA/CD。");

        // A tolerant import stores all three as choice questions.
        r = run({ QStringLiteral("import"), path, QStringLiteral("--subject"), QStringLiteral("网络"),
                  QStringLiteral("--create"), QStringLiteral("--tolerant"), QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        doc = r.outJson();
        QVERIFY(doc["imported"] == 3 && doc["choice"] == 3 && doc["essay"] == 0);
        // The test expects no mention of 解析 on standard error once explanations are taken in.
        QVERIFY2(!r.err.contains(QStringLiteral("解析")), qPrintable(r.err));
        // The explanations are stored with their questions.
        const json stored = parseJson(snapshot().toStdString());
        QStringList explanations;
        // A question without a string explanation adds an empty entry, so the count of empty
        // entries is the count of questions without one.
        for (const json &q : stored["questions"])
            explanations.append(q.contains("explanation") && q["explanation"].is_string()
                                    ? jsonToQString(q["explanation"])
                                    : QString());
        QCOMPARE(explanations.first(),
                 QStringLiteral("传统以太网使用带冲突检测的载波监听多路访问，即 CSMA/CD。"));
        // Three stored questions and two explanations leave one empty entry.
        QCOMPARE(explanations.count(QString()), 1);
    }

    void readsTextFilesInTheirEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString bank = QString::fromUtf8(kBank);
        // A UTF-8 byte order mark before the text.
        QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + bank.toUtf8();
        // Little-endian UTF-16 after its FF FE mark.
        QTest::newRow("UTF-16 with BOM")
            << "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(bank);
        // GB18030 has no byte order mark, so the program must recognise it without one.
        QTest::newRow("GB18030") << QByteArray(QStringEncoder("GB18030").encode(bank));
    }
    void readsTextFilesInTheirEncoding()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("bank.txt"), bytes);
        const Result parsed = run({ QStringLiteral("parse"), path });
        QCOMPARE(parsed.exit, 0);
        // The first stem must come out the same in each encoding.
        QVERIFY(parsed.outJson()["questions"][0]["stem"] == "中国的首都是？");
        const Result r
            = run({ QStringLiteral("import"), path, QStringLiteral("--subject"), QStringLiteral("政治"),
                    QStringLiteral("--create"), QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        QVERIFY(r.outJson()["imported"] == 3);
    }

    void readsPdfs()
    {
        const QString bank = DocumentFixtures::sampleBank();
        // An upper-case .PDF extension must still be read as a PDF.
        const QString text = m_dir->filePath(QStringLiteral("题库.PDF"));
        const QString scan = m_dir->filePath(QStringLiteral("scan.pdf"));
        const QString blank = m_dir->filePath(QStringLiteral("blank.pdf"));
        QVERIFY(DocumentFixtures::writeTextPdf(text, { bank }));
        QVERIFY(DocumentFixtures::writeScannedPdf(scan, { bank }));
        // A text PDF with one empty page: readable, but with no text.
        QVERIFY(DocumentFixtures::writeTextPdf(blank, { QString() }));

        // parse only reads; nothing is stored.
        Result r = run({ QStringLiteral("parse"), scan });
        QCOMPARE(r.exit, 0);
        json j = r.outJson();
        // The scanned fixture has one page and needs OCR.
        QVERIFY(j["pages"] == 1 && j["ocr"] == true);
        QCOMPARE(int(j["questions"].size()), 3);

        r = run({ QStringLiteral("import"), text, QStringLiteral("--subject"), QStringLiteral("政治"),
                  QStringLiteral("--create"), QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        j = r.outJson();
        // A text PDF needs no OCR.
        QVERIFY(j["imported"] == 3 && j["choice"] == 1 && j["ocr"] == false);
        r = run({ QStringLiteral("import"), scan, QStringLiteral("--subject"), QStringLiteral("政治") });
        QCOMPARE(r.exit, 0);
        // An OCR import says so on standard error.
        QVERIFY2(r.err.contains(QStringLiteral("文字识别")), qPrintable(r.err));

        // Every import from here on is refused, so the store must end as it is now.
        const QString before = snapshot();
        // The blank PDF is refused with exit 1 and a hint about blank pages or poor picture
        // quality.
        r = run({ QStringLiteral("import"), blank, QStringLiteral("--subject"), QStringLiteral("政治") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）")),
                 qPrintable(r.err));
        // A PDF header followed by a broken object.
        const QString damaged = writeFile(QStringLiteral("damaged.pdf"), "%PDF-1.4\n\x93 obj <<");
        r = run({ QStringLiteral("import"), damaged, QStringLiteral("--subject"), QStringLiteral("政治") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("PDF提取失败: 文件过于复杂或已损坏，无法读取")),
                 qPrintable(r.err));
        // Hostile files end in the document worker, quickly; a PDF without pages is not taken for
        // empty pasted text.
        using DocumentFixtures::HostilePdf;
        // Each hostile kind goes through both parse and import, each expecting exit 1 and the
        // damaged-file text.
        for (const HostilePdf kind :
             { HostilePdf::NoPages, HostilePdf::Truncated, HostilePdf::HugeBlankPage }) {
            // Each kind is written to its own file, named by its enum value.
            const QString hostile = writeFile(QStringLiteral("hostile%1.pdf").arg(int(kind)),
                                              DocumentFixtures::hostilePdf(kind));
            for (const QStringList &args :
                 { QStringList { QStringLiteral("parse"), hostile },
                   QStringList { QStringLiteral("import"), hostile, QStringLiteral("--subject"),
                                 QStringLiteral("政治") } }) {
                r = run(args);
                QCOMPARE(r.exit, 1);
                QVERIFY2(r.err.contains(QStringLiteral("PDF提取失败: 文件过于复杂或已损坏，无法读取")),
                         qPrintable(r.err));
            }
        }
        // None of the refused files changed the store.
        QCOMPARE(snapshot(), before);
    }

    // A screenshot of a bank and a phone photo of its answer page: the questions come from the
    // one, their answers from the other. A picture without text, and one whose header claims a
    // size no page has, are refused and leave the store as it was.
    void readsPictures()
    {
        // Encodes an image in memory in the given format; a quality of -1 keeps the encoder's
        // default.
        auto encoded = [](const QImage &image, const char *format, int quality = -1) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, format, quality);
            return bytes;
        };
        const QString sans = QStringLiteral("Noto Sans CJK SC");
        const QString paper = QStringLiteral("1、中国的首都是哪座城市？\nA. 上海\nB. 北京\n"
                                             "2、长江最终流入哪个海？\nA. 东海\nB. 南海\n"
                                             "3、我国面积最大的省级行政区是？\nA. 西藏\nB. 新疆");
        // Rendered text saved as PNG and imported through OCR into a new subject.
        const QString screenshot = writeFile(
            QStringLiteral("截图.png"), encoded(DocumentFixtures::textPicture(paper, sans, 18, 640), "PNG"));
        Result r = run({ QStringLiteral("import"), screenshot, QStringLiteral("--subject"),
                         QStringLiteral("地理"), QStringLiteral("--create"), QStringLiteral("--json") });
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        json j = r.outJson();
        // The screenshot's three questions arrive through OCR.
        QVERIFY(j["imported"] == 3 && j["ocr"] == true);

        // The answer page rendered large, then put through simulated photo defects and returned as
        // encoded bytes.
        const QByteArray photo = DocumentFixtures::photographed(
            DocumentFixtures::textPicture(QStringLiteral("参考答案\n1．B  2．A  3．B"), sans, 56, 1400),
            DocumentFixtures::PhotoDefects { -3, 1, 0.5, 0.7, 70, 5 });
        // The photographed answer page fills all three answers of the latest import.
        r = run({ QStringLiteral("answers"), writeFile(QStringLiteral("IMG_0412.jpg"), photo),
                  QStringLiteral("--subject"), QStringLiteral("地理") });
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        j = r.outJson();
        QVERIFY2(j["filled"] == 3, j.dump().c_str());

        const QString before = snapshot();
        // A plain white image: no text to find.
        QImage white(800, 600, QImage::Format_RGB32);
        white.fill(Qt::white);
        r = run({ QStringLiteral("import"), writeFile(QStringLiteral("blank.png"), encoded(white, "PNG")),
                  QStringLiteral("--subject"), QStringLiteral("地理") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("图片里没有识别出文字")), qPrintable(r.err));
        // In a BMP header the width and height sit at bytes 18 and 22; setting both to 60000
        // claims 3.6 billion pixels, far above the 48 million the refusal names.
        QByteArray huge = encoded(white, "BMP");
        qToLittleEndian(qint32(60000), huge.data() + 18);
        qToLittleEndian(qint32(60000), huge.data() + 22);
        r = run({ QStringLiteral("import"), writeFile(QStringLiteral("huge.bmp"), huge),
                  QStringLiteral("--subject"), QStringLiteral("地理") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("图片尺寸过大（超过 4800 万像素），无法识别")),
                 qPrintable(r.err));
        // Neither refused picture changed the store.
        QCOMPARE(snapshot(), before);
    }

    void dueAndReview()
    {
        // After this import, question 2 is the essay that the reviews below use.
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        // Freshly imported questions are not due.
        QCOMPARE(run(QStringLiteral("due --json")).outJson().size(), size_t(0));
        // A partial match, 3 of 5 points at 65%, stays at stage 0 with mastery 1 and counts as a
        // pending wrong item.
        Result r = run(QStringLiteral("review 2 --match 65 --points 3/5 --answer 从实际出发 --json"));
        QCOMPARE(r.exit, 0);
        json q = r.outJson();
        QVERIFY(q["reviewStage"] == 0 && q["mastery"] == 1 && q["reviewCount"] == 1);
        QVERIFY(run(QStringLiteral("subjects --json")).outJson()[0]["pendingWrongCount"] == json(1));

        // Due a day later, not now.
        QCOMPARE(run(QStringLiteral("due --json")).outJson().size(), size_t(0));
        // Two days ahead the item is due, and only question 2 is listed.
        r = run({ QStringLiteral("due"), QStringLiteral("--json"), QStringLiteral("--as-of"),
                  QDateTime::currentDateTime().addDays(2).toString(Qt::ISODate) });
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.outJson().size(), size_t(1));
        QVERIFY(r.outJson()[0]["id"] == 2);

        // A pass clears the pending count.
        QCOMPARE(run(QStringLiteral("review 2 --passed")).exit, 0);
        QVERIFY(run(QStringLiteral("subjects --json")).outJson()[0]["pendingWrongCount"] == json(0));
    }

    // The command line reads the exam-aware switch from the app's preferences: with it on, a review
    // that would fall on the exam day is pulled to the day before, and due lists it then.
    void reviewFollowsTheExamSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("dueInDays");
        // Off: the second review's two-day interval lands on the exam day itself.
        QTest::newRow("off: the fixed schedule") << false << 2;
        QTest::newRow("on: the day before the exam") << true << 1;
    }
    // The exam is two days off, so the second review would fall on it.
    void reviewFollowsTheExamSwitch()
    {
        QFETCH(bool, on);
        QFETCH(int, dueInDays);
        const QDate today = QDate::currentDate();
        QCOMPARE(run({ QStringLiteral("subject"), QStringLiteral("add"), QStringLiteral("政治"),
                       QStringLiteral("--exam"), today.addDays(2).toString(Qt::ISODate) })
                     .exit,
                 0);
        QCOMPARE(run(QStringLiteral("import - --subject 政治"), kBank).exit, 0);
        // The data folder exists once the runs above have made the store, so the preferences file
        // can be written into it.
        writeFile(QStringLiteral("data/preferences.ini"),
                  on ? QByteArray("[General]\nexam_review_plan=true\n") : QByteArray("[General]\n"));
        // Stage 0 then stage 1: one day, then two.
        QCOMPARE(run(QStringLiteral("review 2 --passed")).exit, 0);
        // The second pass sets the next review at stage 1.
        const Result r = run(QStringLiteral("review 2 --passed --json"));
        QCOMPARE(r.exit, 0);
        // nextReviewAt is read as text.
        const QString next = QString::fromStdString(r.outJson()["nextReviewAt"].get<std::string>());
        // Only the date part is compared; the time of day follows the time of the run.
        QCOMPARE(next.left(10), today.addDays(dueInDays).toString(Qt::ISODate));
        // Counts the items due at 23:59 on the given day.
        const auto dueAt = [&](int days) {
            return run({ QStringLiteral("due"), QStringLiteral("--json"), QStringLiteral("--as-of"),
                         QDateTime(today.addDays(days), QTime(23, 59)).toString(Qt::ISODate) })
                .outJson()
                .size();
        };
        // With the switch on, the item is due on day 1; with it off, not yet.
        QCOMPARE(dueAt(1), size_t(on ? 1 : 0));
        // By the end of day 2 it is due in both cases.
        QCOMPARE(dueAt(2), size_t(1));
    }

    void shareRoundTrip()
    {
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        const QString file = m_dir->filePath(QStringLiteral("share.qorvel"));
        QCOMPARE(run({ QStringLiteral("share"), QStringLiteral("export"), QStringLiteral("政治"),
                       QStringLiteral("-o"), file })
                     .exit,
                 0);

        // Into the subject of the same name: everything is a duplicate.
        Result r = run({ QStringLiteral("share"), QStringLiteral("import"), file });
        QCOMPARE(r.exit, 0);
        // Same subject name: all three are duplicates, none is imported, and the exit is still 0.
        QVERIFY2(r.out.contains(QStringLiteral("都是重复题目，没有需要导入的（共 3 道重复）")),
                 qPrintable(r.out));
        // Into a new subject: a free name is found.
        r = run({ QStringLiteral("share"), QStringLiteral("import"), file, QStringLiteral("--new"),
                  QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        // 政治 is taken, so --new makes 政治(2).
        QVERIFY(r.outJson()["subject"] == "政治(2)" && r.outJson()["imported"] == 3);
        // Duplicates kept on request.
        r = run({ QStringLiteral("share"), QStringLiteral("import"), file, QStringLiteral("--into"),
                  QStringLiteral("政治"), QStringLiteral("--keep-duplicates") });
        // --keep-duplicates imports all three again into 政治.
        QVERIFY2(r.out.contains(QStringLiteral("新增 3 道")), qPrintable(r.out));
        // The test expects 政治 at index 1 with 3 + 3 = 6 questions.
        QVERIFY(run(QStringLiteral("subjects --json")).outJson()[1]["questionCount"] == 6);
    }

    void shareRefusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("not json {")
                                  << QStringLiteral("文件损坏或格式不对，导入失败");
        QTest::newRow("another app") << QByteArray(R"({"app":"other"})")
                                     << QStringLiteral("不是Solvane的分享文件");
        // 100000 opening brackets, expected to end in the plain format refusal.
        QTest::newRow("deeply nested") << QByteArray(100000, '[') << QStringLiteral("文件损坏或格式不对");
        QTest::newRow("wrong type of content")
            << QByteArray(R"({"app":"tarnvik_share","questions":[{"content":5}]})")
            << QStringLiteral("文件损坏或格式不对");
        // A backup given to share import points the user to backup restore.
        QTest::newRow("a backup") << QByteArray(R"({"app":"tarn_vik","questions":[]})")
                                  << QStringLiteral("backup restore");
        // Blank content and a question without content leave nothing to import.
        QTest::newRow("only blank questions") << QByteArray(
            R"({"app":"tarnvik_share","subject":"新","questions":[{"content":" "},{"type":"essay"}]})")
                                              << QStringLiteral("没有可导入的题目（题干都是空的）");
    }
    void shareRefusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QCOMPARE(run(QStringLiteral("subject add 政治")).exit, 0);
        const QString before = snapshot();
        const Result r = run({ QStringLiteral("share"), QStringLiteral("import"),
                               writeFile(QStringLiteral("f.qorvel"), content) });
        // Every refusal exits 1.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(snapshot(), before);
        // A subject without questions has nothing to export.
        QCOMPARE(run(QStringLiteral("share export 政治")).exit, 1); // a subject without questions
    }

    // The app shows one text for every failure; the command line names the cause it has.
    void shareImportNamesTheCause()
    {
        // A file that does not exist: the message begins with its path and is not the damaged-file
        // text.
        Result r = run({ QStringLiteral("share"), QStringLiteral("import"),
                         m_dir->filePath(QStringLiteral("missing.qorvel")) });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("missing.qorvel: "))
                     && !r.err.contains(QStringLiteral("文件损坏")),
                 qPrintable(r.err));
        // A folder given as the file is named by its path as well.
        r = run({ QStringLiteral("share"), QStringLiteral("import"), m_dir->path() });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.startsWith(m_dir->path() + QStringLiteral(": ")), qPrintable(r.err));
        r = run({ QStringLiteral("share"), QStringLiteral("import"),
                  writeFile(QStringLiteral("bad.qorvel"), "{\"app\":") });
        // Truncated JSON gets the generic text alone.
        QCOMPARE(r.err, QStringLiteral("文件损坏或格式不对，导入失败\n"));
    }

    // A refused restore touches nothing: no safety copy is written and none is rotated out, so
    // the copy kept by an earlier real restore survives any number of refusals.
    void refusedRestoresKeepTheUndoCopy()
    {
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        const QString file = m_dir->filePath(QStringLiteral("backup.qorvel"));
        QCOMPARE(run({ QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), file }).exit,
                 0);
        QCOMPARE(run(QStringLiteral("subject add 英语")).exit, 0);
        // The restore over the store that has 英语 keeps exactly one safety copy in data/backups.
        QCOMPARE(
            run({ QStringLiteral("backup"), QStringLiteral("restore"), file, QStringLiteral("--yes") }).exit,
            0);
        const QDir backups(m_dir->filePath(QStringLiteral("data/backups")));
        const QStringList copies = backups.entryList({ QStringLiteral("*.qorvel") });
        QCOMPARE(copies.size(), 1);
        const QString after = snapshot();

        // Passes the first look (marker, questions array) and fails in its rows, each time differently.
        for (int i = 0; i < 12; ++i) {
            // Odd i repeats subject id 1 while even i uses id 2, so the files fail differently;
            // each also carries an exam record with an oversized total_count.
            const QString bad = writeFile(
                QStringLiteral("bad%1.qorvel").arg(i),
                QStringLiteral(R"({"app":"tarn_vik","questions":[],"subjects":[)"
                               R"({"id":1,"name":"a","created_at":"2026-03-05T07:04:09.123"},)"
                               R"({"id":%1,"name":"b","created_at":"2026-03-05T07:04:09.123"}],)"
                               R"("exam_records":[{"subject_id":1,"total_count":4611686018427387904,)"
                               R"("correct_count":0,"answered_at":"2026-03-05T07:04:09.123"}]})")
                    .arg(i % 2 ? 1 : 2)
                    .toUtf8());
            const Result r
                = run({ QStringLiteral("backup"), QStringLiteral("restore"), bad, QStringLiteral("--yes") });
            // Each bad file is refused with "恢复失败" and no mention of a safety copy.
            QCOMPARE(r.exit, 1);
            QVERIFY2(r.err.startsWith(QStringLiteral("恢复失败: ")), qPrintable(r.err));
            QVERIFY2(!r.err.contains(QStringLiteral("备份到")), qPrintable(r.err));
        }
        // The same copies as before: no new copy written and the earlier one not rotated out.
        QCOMPARE(backups.entryList({ QStringLiteral("*.qorvel") }), copies);
        QCOMPARE(snapshot(), after);
    }

    // Two programs that create one subject by name at the same moment make it once, and both fill it.
    void twoProgramsCreateOneSubject_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("stored");
        // Both processes import into 丙 with --create: one subject and both banks, 600 questions.
        QTest::newRow("paste imports with --create")
            << QStringList { QStringLiteral("import"), QStringLiteral("{file}"), QStringLiteral("--subject"),
                             QStringLiteral("丙"), QStringLiteral("--create") }
            << 2 * 300;
        // The second finds the first one's questions and skips them all as duplicates.
        QTest::newRow("share imports of one file")
            << QStringList { QStringLiteral("share"), QStringLiteral("import"), QStringLiteral("{share}") }
            << 300;
    }
    void twoProgramsCreateOneSubject()
    {
        QFETCH(QStringList, args);
        QFETCH(int, stored);
        // 300 essay questions, built both as pasted text and as a share file.
        QByteArray bank;
        json share = { { "app", "tarnvik_share" }, { "subject", "丙" }, { "questions", json::array() } };
        for (int i = 1; i <= 300; ++i) {
            // Every stem is numbered "1、", and still each line pair is expected to count as its
            // own question.
            bank += "1、题" + QByteArray::number(i) + "\n答：答案\n";
            share["questions"].push_back({ { "type", "essay" }, { "content", "题" + std::to_string(i) } });
        }
        const QString file = writeFile(QStringLiteral("bank.txt"), bank);
        const QString shareFile
            = writeFile(QStringLiteral("share.qorvel"), QByteArray::fromStdString(share.dump()));
        args.replaceInStrings(QStringLiteral("{file}"), file);
        args.replaceInStrings(QStringLiteral("{share}"), shareFile);
        // The store is made before the race, so the two processes contend for the subject only.
        QCOMPARE(run(QStringLiteral("subject add 甲")).exit, 0); // the store exists before the race
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVIK_DATA_DIR"), m_dir->filePath(QStringLiteral("data")));
        // Three rounds make it more likely that the two starts overlap.
        for (int trial = 0; trial < 3; ++trial) {
            QProcess a;
            QProcess b;
            // Both are started back to back, so they race to create 丙.
            for (QProcess *p : { &a, &b }) {
                p->setProcessEnvironment(env);
                p->start(QStringLiteral(TARNVIK_CLI_PATH), args);
            }
            for (QProcess *p : { &a, &b }) {
                QVERIFY(p->waitForFinished(60000));
                const QByteArray err = p->readAllStandardError();
                // The share import that finds only duplicates refuses nothing: it says so and exits 0.
                QVERIFY2(p->exitCode() == 0, err.constData());
            }
            const json subjects = run(QStringLiteral("subjects --json")).outJson();
            // Two subjects: 甲 and a single 丙.
            QCOMPARE(int(subjects.size()), 2);
            QVERIFY(subjects[0]["name"] == "丙");
            QCOMPARE(subjects[0]["questionCount"].get<int>(), stored);
            // The next trial starts from a store with only 甲 again.
            QVERIFY(QDir(m_dir->filePath(QStringLiteral("data"))).removeRecursively());
            QCOMPARE(run(QStringLiteral("subject add 甲")).exit, 0);
        }
    }

    // Whatever fails, a student or a script reads a Chinese text that says what to do; the text of
    // a library or driver may follow in brackets but never stands alone.
    void messagesNeverShowRawLibraryText_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QStringList restore { QStringLiteral("backup"), QStringLiteral("restore"),
                                    QStringLiteral("{file}"), QStringLiteral("--yes") };
        const QStringList import { QStringLiteral("share"), QStringLiteral("import"),
                                   QStringLiteral("{file}") };
        // Malformed JSON is named in Chinese rather than with the parser's own text.
        QTest::newRow("malformed backup") << restore << QByteArray(R"({"app":"tarn_vik","questions":[}]})")
                                          << QStringLiteral("恢复失败: 内容不是完整有效的 JSON");
        QTest::newRow("backup cut short") << restore << QByteArray(R"({"app":"tarn_vik","questions":[{"id")")
                                          << QStringLiteral("恢复失败: 内容不是完整有效的 JSON");
        QTest::newRow("backup with duplicate subject ids")
            << restore
            << QByteArray(R"({"app":"tarn_vik","questions":[],"subjects":[)"
                          R"({"id":1,"name":"a","created_at":"2026-03-05T07:04:09.123"},)"
                          R"({"id":1,"name":"b","created_at":"2026-03-05T07:04:09.123"}]})")
            << QStringLiteral("subjects 第 2 行: 数据不一致");
        // Length 38: the 33 bytes of JSON, the NUL and the four bytes of "junk"; without it the
        // literal would end at the NUL.
        QTest::newRow("backup with junk after a NUL byte")
            << restore
            << QByteArray(R"({"app":"tarn_vik","questions":[]})"
                          "\0"
                          "junk",
                          38)
            << QStringLiteral("恢复失败: 内容中有空字符");
        // Length 40: the 38 bytes of JSON, the NUL and "{".
        QTest::newRow("share file with junk after a NUL byte")
            << import
            << QByteArray(R"({"app":"tarnvik_share","questions":[]})"
                          "\0"
                          "{",
                          40)
            << QStringLiteral("文件损坏或格式不对，导入失败");
        // No file content: this row damages the database instead.
        QTest::newRow("damaged database") << QStringList { QStringLiteral("subjects") } << QByteArray()
                                          << QStringLiteral("数据库文件已损坏，请从备份恢复");
    }
    void messagesNeverShowRawLibraryText()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QCOMPARE(run(QStringLiteral("subject add 政治")).exit, 0);
        if (content.isEmpty()) {
            // Pages past the header overwritten: SQLite opens the file and fails on the first read.
            QFile db(m_dir->filePath(QStringLiteral("data/databases/tarn_vik.db")));
            QVERIFY(db.open(QIODevice::ReadWrite));
            // More than one 4096-byte page, so writing past the header reaches real data.
            QVERIFY(db.size() > 4096);
            // The first 100 bytes, SQLite's file header, stay intact so the file still opens.
            db.seek(100);
            // Every byte after the header is overwritten with 0xA5.
            db.write(QByteArray(int(db.size()) - 100, '\xA5'));
        }
        args.replaceInStrings(QStringLiteral("{file}"), writeFile(QStringLiteral("f.qorvel"), content));
        const Result r = run(args);
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Outside brackets: no English library text.
        static const QRegularExpression bracketed(QStringLiteral("（[^（）]*）|\\([^()]*\\)"));
        QString outside = r.err;
        // Drops spans in full-width or ASCII brackets, where library text may appear.
        outside.remove(bracketed);
        // None of these library phrases may remain outside brackets, in any letter case.
        for (const char *raw : { "json.exception", "Unable to", "constraint failed", "malformed",
                                 "std::", "bad_alloc", "No space", "parse error" })
            QVERIFY2(!outside.contains(QLatin1String(raw), Qt::CaseInsensitive), qPrintable(r.err));
    }

    // A data folder that cannot be written (permissions, a read-only mount) still gives its data:
    // listing, what is due and a full backup work; a write says why it cannot.
    void readOnlyFolderIsReadAndExported()
    {
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        const QString saved = snapshot();
        const QString data = m_dir->filePath(QStringLiteral("data"));
        const QString out = m_dir->filePath(QStringLiteral("out"));
        // The temporary folder is then opened for traversal, and the output folder for writing, by
        // the other user.
        QVERIFY(QDir().mkpath(out));
        ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
        ::chmod(QFile::encodeName(out).constData(), 0777);
        // Both data folders become 0555 and their files 0444, so nothing in them can be changed.
        const QStringList readOnly { data, data + QStringLiteral("/databases") };
        for (const QString &dir : readOnly) {
            for (const QString &f : QDir(dir).entryList(QDir::Files))
                ::chmod(QFile::encodeName(dir + QLatin1Char('/') + f).constData(), 0444);
            ::chmod(QFile::encodeName(dir).constData(), 0555);
        }
        // Only the folders are made writable again, which is enough for the temporary folder to be
        // deleted afterwards.
        const auto unlock = [&] {
            for (const QString &dir : readOnly)
                ::chmod(QFile::encodeName(dir).constData(), 0755);
        };
        // Restores the folders even when a QVERIFY returns early.
        auto unlockOnFailure = qScopeGuard(unlock);

        // Runs as another user when the test is root, since root ignores the permission bits.
        Result r = run(QStringLiteral("subjects --json"), {}, true);
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        QVERIFY(r.outJson()[0]["questionCount"] == 3);
        // due works on the read-only store as well.
        r = run(QStringLiteral("due"), {}, true);
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        const QString exported = out + QStringLiteral("/backup.qorvel");
        // A full backup export into the writable folder outside the data.
        r = run({ QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), exported }, {},
                true);
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        r = run(QStringLiteral("subject add 英语"), {}, true);
        QCOMPARE(r.exit, 1);
        // The refused write names the read-only state.
        QVERIFY2(r.err.contains(QStringLiteral("只读")), qPrintable(r.err));

        // Dismissed and run by hand, so the folders are writable again before the exported file is
        // checked.
        unlockOnFailure.dismiss();
        unlock();
        QFile f(exported);
        QVERIFY(f.open(QIODevice::ReadOnly));
        json doc = parseJson(f.readAll().toStdString());
        doc.erase("exported_at");
        // The export taken from the read-only store equals the snapshot made before locking.
        QCOMPARE(QString::fromStdString(doc.dump()), saved);
    }

    // Two imports at the same moment: the second waits for the first instead of failing.
    void concurrentWritersBothSucceed()
    {
        QCOMPARE(run(QStringLiteral("subject add 甲")).exit, 0);
        QByteArray bank;
        // 2000 questions, so that the two imports overlap in time.
        for (int i = 1; i <= 2000; ++i)
            bank += "1、题" + QByteArray::number(i) + "\n答：答案\n";
        const QString file = writeFile(QStringLiteral("bank.txt"), bank);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVIK_DATA_DIR"), m_dir->filePath(QStringLiteral("data")));
        for (int trial = 0; trial < 3; ++trial) {
            QProcess a;
            QProcess b;
            for (QProcess *p : { &a, &b })
                p->setProcessEnvironment(env);
            // a imports into the existing 甲 without --create.
            a.start(QStringLiteral(TARNVIK_CLI_PATH),
                    { QStringLiteral("import"), file, QStringLiteral("--subject"), QStringLiteral("甲") });
            // b creates 乙 in the first round and imports into the existing 乙 in later ones.
            b.start(QStringLiteral(TARNVIK_CLI_PATH),
                    { QStringLiteral("import"), file, QStringLiteral("--subject"), QStringLiteral("乙"),
                      QStringLiteral("--create") });
            for (QProcess *p : { &a, &b }) {
                // A minute per process; each must exit 0, neither failing on the other's lock.
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
        }
        const json subjects = run(QStringLiteral("subjects --json")).outJson();
        // Three rounds of 2000 each give 6000 in both subjects.
        QCOMPARE(subjects[0]["questionCount"].get<int>(), 6000);
        QCOMPARE(subjects[1]["questionCount"].get<int>(), 6000);
    }

    void backupRestore()
    {
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        const QString saved = snapshot();
        const QString file = m_dir->filePath(QStringLiteral("backup.qorvel"));
        QCOMPARE(run({ QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("-o"), file }).exit,
                 0);
        QCOMPARE(run(QStringLiteral("subject add 英语")).exit, 0);
        const QString changed = snapshot();

        // Without --yes nothing changes, and it says so.
        Result r = run({ QStringLiteral("backup"), QStringLiteral("restore"), file });
        // Without --yes the restore exits 1 and describes the backup.
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("备份中有 3 道题")), qPrintable(r.err));
        QCOMPARE(snapshot(), changed);
        // A share file is not a backup.
        const QString share = m_dir->filePath(QStringLiteral("s.qorvel"));
        QCOMPARE(run({ QStringLiteral("share"), QStringLiteral("export"), QStringLiteral("政治"),
                       QStringLiteral("-o"), share })
                     .exit,
                 0);
        // A share file given to restore is refused as not a backup.
        r = run({ QStringLiteral("backup"), QStringLiteral("restore"), share, QStringLiteral("--yes") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("文件格式不对，不是本应用的备份")), qPrintable(r.err));
        // A backup with a bad row is refused as a whole.
        const QString bad = writeFile(
            QStringLiteral("bad.json"),
            R"({"app":"tarn_vik","questions":[],"subjects":[{"name":"x","created_at":"t","bogus":1}]})");
        // A subject row with an unknown field, bogus, fails the whole restore.
        r = run({ QStringLiteral("backup"), QStringLiteral("restore"), bad, QStringLiteral("--yes") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("恢复失败")), qPrintable(r.err));
        QCOMPARE(snapshot(), changed);

        // The real restore brings back the exported state.
        r = run({ QStringLiteral("backup"), QStringLiteral("restore"), file, QStringLiteral("--yes") });
        QCOMPARE(r.exit, 0);
        QCOMPARE(snapshot(), saved);

        // Each restore first kept the data it replaced; restoring that copy undoes it.
        static const QRegularExpression copyLine(QStringLiteral("当前数据已先备份到 (.+)（恢复它即可撤销）"));
        // The safety copy's path is read from the message.
        const QRegularExpressionMatch m = copyLine.match(r.err);
        QVERIFY2(m.hasMatch(), qPrintable(r.err));
        const QString copy = m.captured(1);
        QVERIFY(copy.startsWith(m_dir->filePath(QStringLiteral("data/backups/"))));
        QCOMPARE(
            run({ QStringLiteral("backup"), QStringLiteral("restore"), copy, QStringLiteral("--yes") }).exit,
            0);
        // Restoring the safety copy returns the store to what it was before the restore.
        QCOMPARE(snapshot(), changed);
    }

    void shareImportIntoAFilledSubjectKeepsACopy()
    {
        QCOMPARE(run(QStringLiteral("import - --subject 政治 --create"), kBank).exit, 0);
        const QString file = m_dir->filePath(QStringLiteral("share.qorvel"));
        QCOMPARE(run({ QStringLiteral("share"), QStringLiteral("export"), QStringLiteral("政治"),
                       QStringLiteral("-o"), file })
                     .exit,
                 0);
        // The store before the share import, to compare after the undo.
        const QString before = snapshot();
        Result r
            = run({ QStringLiteral("share"), QStringLiteral("import"), file, QStringLiteral("--into"),
                    QStringLiteral("政治"), QStringLiteral("--keep-duplicates"), QStringLiteral("--json") });
        QCOMPARE(r.exit, 0);
        QVERIFY(r.outJson()["imported"] == 3);
        // Importing into a subject that already has questions writes a safety copy first.
        QVERIFY2(r.err.contains(QStringLiteral("当前数据已先备份到 ")), qPrintable(r.err));
        const QStringList copies
            = QDir(m_dir->filePath(QStringLiteral("data/backups"))).entryList({ QStringLiteral("*.qorvel") });
        // Exactly one copy is expected in data/backups.
        QCOMPARE(copies.size(), 1);
        QCOMPARE(run({ QStringLiteral("backup"), QStringLiteral("restore"),
                       m_dir->filePath(QStringLiteral("data/backups/")) + copies.first(),
                       QStringLiteral("--yes") })
                     .exit,
                 0);
        // Restoring that copy undoes the share import.
        QCOMPARE(snapshot(), before);

        // A new subject has nothing to lose: no copy.
        r = run({ QStringLiteral("share"), QStringLiteral("import"), file, QStringLiteral("--new") });
        QCOMPARE(r.exit, 0);
        // --new mentions no copy.
        QVERIFY(!r.err.contains(QStringLiteral("备份到")));
    }

    void stats()
    {
        // A small store with fixed times: two subjects, four questions, one exam, four log rows.
        const QString backup = writeFile(
            QStringLiteral("fixed.json"),
            R"({"app":"tarn_vik","version":2,)"
            R"("subjects":[{"id":1,"name":"政治","created_at":"2026-03-01T08:00:00.000","exam_date":"2026-03-07"},)"
            R"(            {"id":2,"name":"历史","created_at":"2026-03-01T08:00:00.000","exam_date":null}],)"
            R"("questions":[)"
            R"( {"id":1,"subject_id":1,"question_type":"essay","content":"一","correct_answer":"答","created_at":"2026-03-01T08:00:00.000",)"
            R"(  "mastery":1,"review_stage":0,"next_review_at":"2026-03-05T09:00:00.000"},)"
            R"( {"id":2,"subject_id":1,"question_type":"essay","content":"二","correct_answer":"答","created_at":"2026-03-01T08:00:00.000",)"
            R"(  "mastery":2,"review_stage":1,"next_review_at":"2026-03-06T10:00:00.000"},)"
            R"( {"id":3,"subject_id":2,"question_type":"essay","content":"三","correct_answer":"答","created_at":"2026-03-01T08:00:00.000",)"
            R"(  "mastery":0,"review_stage":0,"next_review_at":"2026-03-07T08:00:00.000"},)"
            R"( {"id":4,"subject_id":2,"question_type":"multiple_choice","content":"四",)"
            R"(  "correct_answer":"A","created_at":"2026-03-01T08:00:00.000"}],)"
            R"("exam_records":[{"id":1,"subject_id":1,"total_count":4,"correct_count":3,"answered_at":"2026-03-04T10:00:00.000"}],)"
            R"("study_log":[)"
            R"( {"id":1,"question_id":1,"subject_id":1,"studied_at":"2026-03-03T21:00:00.000","kind":"recitation","passed":1},)"
            R"( {"id":2,"question_id":2,"subject_id":1,"studied_at":"2026-03-04T08:00:00.000","kind":"recitation","passed":1},)"
            R"( {"id":3,"question_id":3,"subject_id":2,"studied_at":"2026-03-04T23:59:59.999","kind":"recitation","passed":0},)"
            R"( {"id":4,"question_id":4,"subject_id":2,"studied_at":"2026-03-05T00:00:00.000","kind":"exam","passed":1}]})");
        // Restoring the fixed store puts every row in place with its times.
        Result r
            = run({ QStringLiteral("backup"), QStringLiteral("restore"), backup, QStringLiteral("--yes") });
        QVERIFY2(r.exit == 0, qPrintable(r.err));

        // As of 2026-03-05 20:00, with three days of log.
        r = run(QStringLiteral("stats --as-of 2026-03-05T20:00 --days 3"));
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        json forecast = json::array();
        // Fourteen days from 03-05: questions 1, 2 and 3 are due on 03-05, 03-06 and 03-07;
        // question 1's 09:00 has already passed and counts on that day, and question 4 has no
        // review time.
        for (int i = 0; i < 14; ++i)
            forecast.push_back({ { "date", QDate(2026, 3, 5).addDays(i).toString(Qt::ISODate).toStdString() },
                                 { "due", i < 3 ? 1 : 0 } });
        // Log rows fall on 03-03 (one), 03-04 (two, one at 23:59:59.999) and 03-05 (one at
        // midnight), a streak of 3; 政治's exam is 2 days off, with questions 1 and 2 due before it,
        // and 3 of 4 correct is 75%.
        json expected = parseJson(
            R"({"today":"2026-03-05","subject":null,"currentStreak":3,"longestStreak":3,)"
            R"("days":[{"date":"2026-03-03","items":1},{"date":"2026-03-04","items":2},{"date":"2026-03-05","items":1}],)"
            R"("forecast":[],)"
            R"("subjects":[)"
            R"( {"id":1,"name":"政治","examDate":"2026-03-07","daysUntilExam":2,"dueBeforeExam":2,)"
            R"(  "mastery":[{"level":0,"label":"生疏","count":0},{"level":1,"label":"模糊","count":1},{"level":2,"label":"熟练","count":1}],)"
            R"(  "exams":[{"answeredAt":"2026-03-04T10:00:00.000","total":4,"correct":3,"percent":75}]},)"
            R"( {"id":2,"name":"历史","examDate":null,"daysUntilExam":null,"dueBeforeExam":null,)"
            R"(  "mastery":[{"level":0,"label":"生疏","count":1},{"level":1,"label":"模糊","count":0},{"level":2,"label":"熟练","count":0}],)"
            R"(  "exams":[]}]})");
        expected["forecast"] = forecast;
        QVERIFY2(r.outJson() == expected, r.out.toUtf8().constData());

        // One subject by name: its log, its due items, its card.
        r = run(QStringLiteral("stats --as-of 2026-03-05T20:00 --days 2 --subject 历史"));
        QVERIFY2(r.exit == 0, qPrintable(r.err));
        // For 历史 alone, its rows on 03-04 and 03-05 give a streak of 2, and question 3 falls on
        // 03-07, forecast index 2.
        const json one = r.outJson();
        QVERIFY(one["subject"] == json({ { "id", 2 }, { "name", "历史" } }));
        QVERIFY(one["days"]
                == parseJson(R"([{"date":"2026-03-04","items":1},{"date":"2026-03-05","items":1}])"));
        QVERIFY(one["currentStreak"] == 2 && one["longestStreak"] == 2);
        QVERIFY(one["forecast"][0]["due"] == 0 && one["forecast"][2]["due"] == 1);
        QVERIFY(one["subjects"].size() == 1 && one["subjects"][0]["name"] == "历史");

        // Without --days the calendar's sixteen weeks: from the Monday fifteen weeks back.
        r = run(QStringLiteral("stats --as-of 2026-03-05T20:00"));
        // 2026-03-05 is a Thursday; the Monday fifteen weeks before its week is 2025-11-17, and 15
        // × 7 + 4 = 109 days run from there through that Thursday.
        QCOMPARE(r.outJson()["days"].size(), size_t(15 * 7 + 4));
        QVERIFY(r.outJson()["days"][0]["date"] == "2025-11-17");
    }

    void statsRefusals_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("message");
        // --days must be 1 to 3660; 0 and 3661 are the first values outside.
        QTest::newRow("no days") << QStringLiteral("stats --days 0") << 1
                                 << QStringLiteral("--days 应为 1 到 3660 之间的整数");
        QTest::newRow("too many days")
            << QStringLiteral("stats --days 3661") << 1 << QStringLiteral("--days 应为");
        QTest::newRow("days not a number")
            << QStringLiteral("stats --days 一周") << 1 << QStringLiteral("收到「一周」");
        QTest::newRow("unknown subject")
            << QStringLiteral("stats --subject 没有") << 1 << QStringLiteral("没有");
        // A bad time is a usage error, exit 2.
        QTest::newRow("bad time") << QStringLiteral("stats --as-of soon") << 2 << QStringLiteral("ISO");
    }
    void statsRefusals()
    {
        QFETCH(QString, args);
        QFETCH(int, exit);
        QFETCH(QString, message);
        const Result r = run(args);
        QCOMPARE(r.exit, exit);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refusal prints nothing on standard output.
        QVERIFY(r.out.isEmpty());
    }

    void remind()
    {
        QCOMPARE(run(QStringLiteral("subject add 政治 --exam 2030-01-02")).exit, 0);
        // 21:00 on the day before the exam.
        Result r = run(QStringLiteral("remind --now 2030-01-01T21:00"));
        QCOMPARE(r.exit, 0);
        const json items = r.outJson()["items"];
        // Seven items are expected: the daily ones, then one on the exam morning.
        QCOMPARE(int(items.size()), 7); // days 1 to 6, then the exam morning
        QVERIFY(items[0]["id"] == "daily_1");
        QVERIFY(items[0]["body"].get<std::string>().find("今天暂无待背题目") == 0);
        QVERIFY(items[6]["id"] == "exam_1");
        // The exam item falls at 08:00 local time on the exam day.
        QCOMPARE(items[6]["timestamp"].get<qint64>(),
                 QDateTime(QDate(2030, 1, 2), QTime(8, 0)).toMSecsSinceEpoch());
    }

    void check_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rate");
        // Two characters swapped halve the plain match rate; --fuzzy takes them as matching.
        QTest::newRow("homophones are plain misses")
            << QStringList { QStringLiteral("--reference"), QStringLiteral("实事求是"),
                             QStringLiteral("--answer"), QStringLiteral("实是求事") }
            << 50;
        QTest::newRow("homophones tolerated when fuzzy")
            << QStringList { QStringLiteral("--reference"), QStringLiteral("实事求是"),
                             QStringLiteral("--answer"), QStringLiteral("实是求事"),
                             QStringLiteral("--fuzzy") }
            << 100;
    }
    void check()
    {
        QFETCH(QStringList, args);
        QFETCH(int, rate);
        const Result r = run(QStringList { QStringLiteral("check") } + args);
        QCOMPARE(r.exit, 0);
        const json j = r.outJson();
        QCOMPARE(j["matchRate"].get<int>(), rate);
        // The output carries both point lists and the point total.
        QVERIFY(j["expected"].is_array() && j["actual"].is_array() && j.contains("pointTotal"));
    }

    void checkFromFiles()
    {
        // A two-point reference; the answer on standard input holds only the first point.
        const QString reference
            = writeFile(QStringLiteral("ref.txt"), "1. 实事就是客观存在着的一切事物\n2. 是就是规律性\n");
        Result r = run({ QStringLiteral("check"), QStringLiteral("--reference-file"), reference,
                         QStringLiteral("--answer-file"), QStringLiteral("-") },
                       "1. 实事就是客观存在着的一切事物\n");
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.outJson()["pointTotal"].get<int>(), 2);
        QCOMPARE(r.outJson()["pointHits"].get<int>(), 1);
        // A reference given both as text and as a file is a usage error.
        r = run({ QStringLiteral("check"), QStringLiteral("--reference"), QStringLiteral("a"),
                  QStringLiteral("--reference-file"), reference, QStringLiteral("--answer"),
                  QStringLiteral("b") });
        QCOMPARE(r.exit, 2);
    }

    // Text longer than the matcher compares is refused by its size, from a file, a pipe or the
    // command line alike: two 40 MB texts once took a minute and gigabytes.
    void checkRefusesTextBeyondTheMatcher()
    {
        // 125,000 characters: one over the matcher's bound, and still short enough to be one
        // argument of a command line.
        const QByteArray chapter = QByteArray("abcd ").repeated(25'000);
        // The same 125,000 characters as a file, then repeated 400 times on standard input (50
        // million bytes), then as one argument.
        const QString file = writeFile(QStringLiteral("chapter.txt"), chapter);
        const QString expected = QStringLiteral("太长（超过 100000 字），无法比对");
        // Each source is refused with exit 1 and the same text.
        for (const auto &[args, input] :
             { std::pair { QStringList { QStringLiteral("--reference-file"), file, QStringLiteral("--answer"),
                                         QStringLiteral("实事求是") },
                           QByteArray() },
               std::pair { QStringList { QStringLiteral("--reference"), QStringLiteral("实事求是"),
                                         QStringLiteral("--answer-file"), QStringLiteral("-") },
                           chapter.repeated(400) },
               std::pair { QStringList { QStringLiteral("--reference"), QString::fromUtf8(chapter),
                                         QStringLiteral("--answer"), QStringLiteral("实事求是") },
                           QByteArray() } }) {
            const Result r = run(QStringList { QStringLiteral("check") } + args, input);
            QCOMPARE(r.exit, 1);
            QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        }
    }

    // A write that finds the data held by another program's write waits, saying so, instead of
    // failing after ten seconds; --wait-timeout gives up after its time.
    void writesWaitForAnotherProgram()
    {
        QCOMPARE(run(QStringLiteral("subject add 政治")).exit, 0);
        const QString bank = writeFile(QStringLiteral("bank.txt"), "1、题\n答案：甲\n");
        const QString connection = QStringLiteral("another program");
        // Declared before the connection, so it runs after the QSqlDatabase handle is destroyed,
        // when removing the connection no longer finds it in use.
        const auto removeConnection = qScopeGuard([&] { QSqlDatabase::removeDatabase(connection); });
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        other.setDatabaseName(m_dir->filePath(QStringLiteral("data/databases/tarn_vik.db")));
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes the write lock and holds it until COMMIT.
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));

        // With --wait-timeout 2 the import gives up after two seconds and says the database is in
        // use.
        Result r = run({ QStringLiteral("--wait-timeout"), QStringLiteral("2"), QStringLiteral("import"), bank,
                         QStringLiteral("--subject"), QStringLiteral("政治") });
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.contains(QStringLiteral("正在等待另一个程序完成…"))
                     && r.err.contains(QStringLiteral("数据库正被另一个程序使用")),
                 qPrintable(r.err));

        QProcess waiting;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVIK_DATA_DIR"), m_dir->filePath(QStringLiteral("data")));
        waiting.setProcessEnvironment(env);
        // A second import without a timeout, left waiting on the held lock.
        waiting.start(QStringLiteral(TARNVIK_CLI_PATH),
                      { QStringLiteral("import"), bank, QStringLiteral("--subject"), QStringLiteral("政治") });
        QByteArray said;
        // Standard error is gathered across polls until the waiting message appears.
        QTRY_VERIFY_WITH_TIMEOUT((said += waiting.readAllStandardError()).contains("正在等待另一个程序完成"), 20000);
        // The other write ends: the waiting import goes on.
        QVERIFY(hold.exec(QStringLiteral("COMMIT")));
        // Once the lock is released, the waiting import goes on and exits 0.
        QVERIFY(waiting.waitForFinished(30000));
        QCOMPARE(waiting.exitCode(), 0);
        QVERIFY2(waiting.readAllStandardOutput().contains("已导入 1 题"), "the waiting import did not store");
        // The query is finished and the connection closed before the scope guard removes it.
        hold.finish();
        other.close();
    }

    // A text file with damaged bytes is read with a mark in each one's place, and the command
    // says how many, as the app's preview does.
    void undecodableBytesAreCounted()
    {
        // Two bytes, \xFF and \x80, are not valid UTF-8 here, which makes two marks.
        const QString file
            = writeFile(QStringLiteral("damaged.txt"),
                        "1、中华人民共和国的首都\xFF是哪座城市呢\n答案：北京是中华人民共\x80和国的首都\n");
        QCOMPARE(run(QStringLiteral("subject add 政治")).exit, 0);
        // parse and import must both count them.
        for (const QString &command :
             { QStringLiteral("parse %1"), QStringLiteral("import %1 --subject 政治") }) {
            const Result r = run(command.arg(file));
            QCOMPARE(r.exit, 0);
            // The message gives the number of bad spots, 2.
            QVERIFY2(r.err.contains(QStringLiteral("有 2 处字符无法识别，已用 � 标出")), qPrintable(r.err));
        }
    }
};

// QTEST_MAIN gives the test its main() and an application object.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
