/*
 * Checks TolerantParser::parse against hand-written inputs by comparing the described questions
 * and the count of dropped explanations with expected values. Most rows are written here. The
 * grammar, look-alike and hostile rows come from parser_cases.h, so the TxtParserService tests run
 * the same inputs. On the parser's own grammar, the two readings must be equal and findsMore must
 * be false. On the sample bank files, findsMore must be true. The last slots only check that large
 * or random input returns with a bounded count or with well-formed questions.
 */
#include "parser_cases.h"
#include "text/tolerant_parser.h"
#include "text/txt_parser_service.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Reads a sample bank from the directory named by TARNVIK_BANKS_DIR and decodes it as UTF-8. A
// file that cannot be opened gives an empty string, and sampleBanks reports that as a failure
// naming the file.
QString bank(const QString &name)
{
    QFile file(QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Each pair of slots follows the QtTest data-driven pattern: the _data slot fills a table, and its
// partner runs once per row, fetching the columns by name.
class TestTolerantParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void sameAsTheParserOnItsGrammar_data();
    void sameAsTheParserOnItsGrammar();
    void lookAlikesOfTheGrammarAreTaken_data();
    void lookAlikesOfTheGrammarAreTaken();
    void sampleBanks_data();
    void sampleBanks();
    void findsMore_data();
    void findsMore();
    void hugeAndHostileInputReturns_data();
    void hugeAndHostileInputReturns();
    void randomTextReturnsWellFormedQuestions();
};

// Each row holds the input lines, the expected questions and the expected number of dropped
// explanations. Each expected entry reads stem | letter=text options | answer. ∅ marks no answer,
// ⏎ joins lines, and an empty middle field means no options.
void TestTolerantParser::formats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("explanations");

    // Numbering
    QTest::newRow("number with a full-width stop")
        << lines({ u"1．题一", u"A．甲", u"B．乙", u"答案：B", u"2．题二", u"答案：二" })
        << list({ u"题一 | A=甲,B=乙 | B", u"题二 |  | 二" }) << 0;
    // A number with nothing after it, as in 题目5, takes its stem from the following line, 戊题.
    QTest::newRow("题目N, 第N题, 【例 N】, 例题N")
        << lines({ u"题目1：甲题", u"第 2 题 乙题", u"【例 3】丙题", u"例题4．丁题", u"题目5", u"戊题" })
        << list({ u"甲题 |  | ∅", u"乙题 |  | ∅", u"丙题 |  | ∅", u"丁题 |  | ∅", u"戊题 |  | ∅" }) << 0;
    QTest::newRow("numbers in markdown headings")
        << lines({ u"## 1. 甲题", u"答：一", u"### 题目2：乙题", u"答：二" })
        << list({ u"甲题 |  | 一", u"乙题 |  | 二" }) << 0;
    // A heading number followed only by a space still opens a question; the stem is the rest of
    // the heading.
    QTest::newRow("heading numbered with a space alone")
        << lines({ u"## 3 关于死锁", u"A. 互斥", u"答案：A" }) << list({ u"关于死锁 | A=互斥 | A" }) << 0;
    QTest::newRow("heading over options is an unnumbered stem")
        << lines({ u"### 下列哪个是质数", u"A. 4", u"B. 5", u"答案：B" })
        << list({ u"下列哪个是质数 | A=4,B=5 | B" }) << 0;
    // The # title and the 一、/二、 section lines yield no questions, so only the two numbered items
    // remain.
    QTest::newRow("section titles go")
        << lines({ u"# 期末复习", u"一、单项选择题（每题2分，共20分）", u"1．甲", u"A．对", u"答案：A",
                   u"二、简答题", u"2．乙", u"答：乙答" })
        << list({ u"甲 | A=对 | A", u"乙 |  | 乙答" }) << 0;

    // Options
    QTest::newRow("bracketed letters and a full-width stop")
        << lines({ u"1、题", u"(A) 甲", u"（B）乙", u"( C ) 丙", u"D．丁" })
        << list({ u"题 | A=甲,B=乙,C=丙,D=丁 | ∅" }) << 0;
    QTest::newRow("four options on one line")
        << lines({ u"1、题", u"A. 交换 B. 动态链接 C. 静态链接 D. 装入" })
        << list({ u"题 | A=交换,B=动态链接,C=静态链接,D=装入 | ∅" }) << 0;
    QTest::newRow("two a line, ideographic spaces between")
        << lines({ u"1、题", u"A．甲　　B．乙", u"C．丙　　D．丁" })
        << list({ u"题 | A=甲,B=乙,C=丙,D=丁 | ∅" }) << 0;
    // With no spaces, each following letter-and-stop ends the previous option: A.1919年B.1921年…
    // splits into four options of 5 characters each.
    QTest::newRow("options with no space between")
        << lines({ u"1、题", u"A.1919年B.1921年C.1924年D.1927年" })
        << list({ u"题 | A=1919年,B=1921年,C=1924年,D=1927年 | ∅" }) << 0;
    // The options split off the stem's own line, and the stem keeps its blank （ ）.
    QTest::newRow("options on the stem's line")
        << lines({ u"1．操作系统是（ ）A．系统软件 B．应用软件" })
        << list({ u"操作系统是（ ） | A=系统软件,B=应用软件 | ∅" }) << 0;
    QTest::newRow("bracketed options on one line")
        << lines({ u"1、题", u"(A) CSMA/CD (B) CSMA/CA (C) 令牌环" })
        << list({ u"题 | A=CSMA/CD,B=CSMA/CA,C=令牌环 | ∅" }) << 0;
    QTest::newRow("letters glued to their text in a code block")
        << lines({ u"1、题", u"```", u"A原子性", u"B一致性", u"C隔离性", u"```" })
        << list({ u"题 | A=原子性,B=一致性,C=隔离性 | ∅" }) << 0;
    QTest::newRow("letters and a space, no separator")
        << lines({ u"1、题", u"A 甲", u"B 乙" }) << list({ u"题 | A=甲,B=乙 | ∅" }) << 0;
    QTest::newRow("list bullets before options and answer")
        << lines({ u"1、题", u"- A. 甲", u"- B. 乙", u"* 答案：A" }) << list({ u"题 | A=甲,B=乙 | A" }) << 0;

    // Answers
    QTest::newRow("answer labels of other banks")
        << lines({ u"1、甲", u"参考答案：A", u"2、乙", u"正确答案：B", u"3、丙", u"【答案】C", u"4、丁",
                   u"【参考答案】：D", u"5、戊", u"标准答案:对" })
        << list({ u"甲 |  | A", u"乙 |  | B", u"丙 |  | C", u"丁 |  | D", u"戊 |  | 对" }) << 0;
    // Both the text after the bold answer and the continuation line below it are dropped, and
    // together they count as one explanation. The answer keeps only A.
    QTest::newRow("bold answer, its explanation after it")
        << lines({ u"1、题", u"A. 甲", u"**答案：A** — 因为甲", u"续写的解释" }) << list({ u"题 | A=甲 | A" })
        << 1;
    // The lines under a bare answer label join into the answer, one ⏎ between each.
    QTest::newRow("answer label alone, the answer below it")
        << lines({ u"1、题", u"**参考答案：**", u"第一点", u"第二点" }) << list({ u"题 |  | 第一点⏎第二点" })
        << 0;
    // In a bank numbered "题目N", "1." lines under an answer label are the answer's points, as long
    // as they count on from 1; a number out of turn starts a question as the parser would.
    QTest::newRow("numbered points of an answer below its label")
        << lines({ u"题目1：简述三次握手", u"参考答案：", u"1. 发送 SYN", u"2. 回复 SYN+ACK", u"补充",
                   u"3. 发送 ACK", u"题目2：简述四次挥手", u"参考答案：", u"1. 第一步", u"3. 跳号" })
        << list({ u"简述三次握手 |  | 1. 发送 SYN⏎2. 回复 SYN+ACK⏎补充⏎3. 发送 ACK",
                  u"简述四次挥手 |  | 1. 第一步", u"跳号 |  | ∅" })
        << 0;
    QTest::newRow("explanation after the answer on its line")
        << lines({ u"1、题", u"A. 甲", u"答案：A。解析：甲对" }) << list({ u"题 | A=甲 | A" }) << 1;
    // B names an existing option, so it moves to the answer and the stem keeps empty parentheses
    // "( )" in its place.
    QTest::newRow("answer in the stem's trailing parentheses")
        << lines({ u"1、与进程有关的是?(B)", u"A. 甲", u"B. 乙" })
        << list({ u"与进程有关的是?( ) | A=甲,B=乙 | B" }) << 0;
    // Several letters move to the answer exactly as written, with their 、 separator.
    QTest::newRow("several letters in the parentheses, as written")
        << lines({ u"1、包括（A、C）。", u"A. 甲", u"B. 乙", u"C. 丙" })
        << list({ u"包括（ ）。 | A=甲,B=乙,C=丙 | A、C" }) << 0;
    // The bracketed B matches the answer line's B, so the stem is blanked to （ ） and the answer is
    // B once.
    QTest::newRow("parentheses that agree with the answer line leave the stem")
        << lines({ u"1、题（ B ）", u"A. 甲", u"B. 乙", u"答案：B" }) << list({ u"题（ ） | A=甲,B=乙 | B" })
        << 0;
    QTest::newRow("multi-letter answers as written")
        << lines({ u"1、题", u"A. 甲", u"C. 丙", u"答案：AC", u"2、题", u"A. 甲", u"正确答案：A、B、C、D" })
        << list({ u"题 | A=甲,C=丙 | AC", u"题 | A=甲 | A、B、C、D" }) << 0;
    // A details block whose summary is 答案 supplies the answer from its body; the tags themselves
    // vanish.
    QTest::newRow("disclosure titled 答案")
        << lines({ u"1、题", u"A. 甲", u"B. 乙", u"<details><summary>答案</summary>", u"B", u"</details>" })
        << list({ u"题 | A=甲,B=乙 | B" }) << 0;
    // A ::: container titled 答案 works the same way as the disclosure above.
    QTest::newRow("container titled 答案")
        << lines({ u"1、题", u"::: tip 答案", u"简答内容", u":::" }) << list({ u"题 |  | 简答内容" }) << 0;

    // Explanations
    QTest::newRow("explanations of every label go, with their lines")
        << lines({ u"1、题一", u"答案：A", u"解析：第一行", u"第二行", u"2、题二", u"答：二", u"【解析】说明",
                   u"3、题三", u"答：三", u"官方解析：说明" })
        << list({ u"题一 |  | A", u"题二 |  | 二", u"题三 |  | 三" }) << 3;
    // Inside an explanation, 1./2. lines do not start questions in a 题目N bank; all of them go with
    // the explanation, counted once.
    QTest::newRow("numbered points of an explanation in a bank numbered otherwise")
        << lines(
               { u"题目1：甲", u"答案：A", u"解析：", u"1. 第一点", u"2. 第二点", u"题目2：乙", u"答案：B" })
        << list({ u"甲 |  | A", u"乙 |  | B" }) << 1;
    // A disclosure whose summary mentions 解析 is dropped whole, numbered line included, as one
    // explanation. 2、乙 still follows as its own question.
    QTest::newRow("disclosure titled 解析, numbered points and all")
        << lines({ u"1、甲", u"答：A", u"<details>", u"<summary>查看解析</summary>", u"1. 点一",
                   u"</details>", u"2、乙" })
        << list({ u"甲 |  | A", u"乙 |  | ∅" }) << 1;
    // An explanation placed before the answer is still dropped, and the later answer line still
    // attaches.
    QTest::newRow("explanation before the answer")
        << lines({ u"1、甲", u"解析：先看解析", u"答案：B" }) << list({ u"甲 |  | B" }) << 1;

    // Decoration
    QTest::newRow("quote, bold and rule go")
        << lines({ u"> **1.** 甲题", u"---", u"答案：**A**" }) << list({ u"甲题 |  | A" }) << 0;
    // Lines inside the fence join the stem verbatim, so the # line and the ** in print(2**10) are
    // not read as a heading or bold.
    QTest::newRow("code keeps its own lines")
        << lines({ u"1、下面代码输出什么", u"```python", u"# 注释", u"print(2**10)", u"```", u"A. 1024",
                   u"B. 20" })
        << list({ u"下面代码输出什么⏎# 注释⏎print(2**10) | A=1024,B=20 | ∅" }) << 0;

    // Near misses
    QTest::newRow("near miss: a blank （ ） is not an answer")
        << lines({ u"1．下列说法正确的是（ ）", u"A．甲", u"B．乙" })
        << list({ u"下列说法正确的是（ ） | A=甲,B=乙 | ∅" }) << 0;
    // The first (B) stays because question 1 has no option B; 2．如图(A) has no options at all, so
    // its (A) stays too.
    QTest::newRow("near miss: (B) whose letter is not an option stays in the stem")
        << lines({ u"1．如图(B)", u"A．甲", u"2．如图(A)" })
        << list({ u"如图(B) | A=甲 | ∅", u"如图(A) |  | ∅" }) << 0;
    // None of these lines opens a new question, so all five join the single stem.
    QTest::newRow("near miss: numbers inside sentences are not questions")
        << lines(
               { u"1．物体运动", u"1．5 秒后的位置是", u"第1题中的变量", u"题目1中提到", u"其中 2. 为常数" })
        << list({ u"物体运动⏎1．5 秒后的位置是⏎第1题中的变量⏎题目1中提到⏎其中 2. 为常数 |  | ∅" }) << 0;
    // Letters inside words, such as A. after 维生素 or A before 公司, are not options, so all three
    // lines form one stem.
    QTest::newRow("near miss: letters inside words are not options")
        << lines({ u"1、维生素A.和维生素B.的作用", u"A公司收购了乙公司", u"乙公司随后破产" })
        << list({ u"维生素A.和维生素B.的作用⏎A公司收购了乙公司⏎乙公司随后破产 |  | ∅" }) << 0;
    // Bracketed numbers such as （1） continue the answer rather than starting questions.
    QTest::newRow("near miss: bracketed numbers stay in the answer")
        << lines({ u"1、简述", u"答：（1）第一点", u"（2）第二点" })
        << list({ u"简述 |  | （1）第一点⏎（2）第二点" }) << 0;
    // Labels in mid-sentence are not labels, and a lone ** is not decoration, so every line stays
    // in the stem.
    QTest::newRow("near miss: labels inside sentences, an unpaired **")
        << lines({ u"1、本题答案：见教材", u"请解析：下列句子", u"2**10 等于多少" })
        << list({ u"本题答案：见教材⏎请解析：下列句子⏎2**10 等于多少 |  | ∅" }) << 0;
}

void TestTolerantParser::formats()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, explanations);
    // Only the tolerant reading is checked here, with no comparison to TxtParserService.
    const TolerantReading reading = TolerantParser::parse(text);
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.droppedExplanations, explanations);
}

void TestTolerantParser::sameAsTheParserOnItsGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    addParserGrammarRows();
}

void TestTolerantParser::sameAsTheParserOnItsGrammar()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const TolerantReading reading = TolerantParser::parse(text);
    // This compares the full ParsedQuestion values, not just their descriptions, so every field
    // must match the strict parser's reading.
    QCOMPARE(reading.questions, TxtParserService::parse(text));
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.droppedExplanations, 0);
    // The tolerant reading adds nothing on the parser's own grammar, so the preview would have no
    // reason to offer it.
    QVERIFY(!TolerantParser::findsMore(TxtParserService::parse(text), reading.questions));
}

void TestTolerantParser::lookAlikesOfTheGrammarAreTaken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    addParserLookAlikeRows();
}

void TestTolerantParser::lookAlikesOfTheGrammarAreTaken()
{
    // These rows are the parser's on purpose: the tolerant reading must not agree with it there.
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Only a difference is required. The row passes whatever the tolerant reading yields, as long
    // as its description differs from the parser's expected one.
    QVERIFY(describe(TolerantParser::parse(text).questions) != expected);
}

// Each file is loaded by bank(). Most banks open with a title read as a first question without
// options or answer (∅). The java_docs.md row has no such title. The last column is the number of
// explanations dropped per file.
void TestTolerantParser::sampleBanks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("explanations");

    QTest::newRow("exam paper from a word processor")
        << QStringLiteral("os_word.txt")
        << list({ u"操作系统原理 期末复习题 |  | ∅",
                  u"操作系统是一种（ ）。 | A=系统软件,B=应用软件,C=通用软件,D=工具软件 | A",
                  u"进程和程序的本质区别是（ ）。 | A=存储在内存和外存,B=顺序和非顺序执行机器指令,"
                  u"C=分时使用和独占使用计算机资源,D=动态和静态特征 | D",
                  u"在页式存储管理中，页表的作用是实现从页号到（ ）的地址映射。 | "
                  u"A=物理块号,B=段号,C=逻辑地址,D=外存地址 | A",
                  u"什么是死锁？产生死锁的必要条件有哪些？ |  | "
                  u"死锁是指多个进程因竞争资源而造成的一种互相等待的僵局。⏎必要条件：互斥、请求与保持、不剥夺"
                  u"、循环等待。" })
        << 2;
    QTest::newRow("markdown notes with code blocks and disclosures")
        << QStringLiteral("db_markdown.md")
        << list({ u"数据库系统概论 · 刷题笔记⏎整理自课堂练习，答案仅供参考。 |  | ∅",
                  u"事务的哪个特性保证了“要么全做，要么全不做”？ | A=原子性,B=一致性,C=隔离性,D=持久性 | A",
                  u"在关系数据库中，用来唯一标识一个元组的属性组称为 | A=外码,B=主码,C=候选码,D=全码 | B",
                  u"SQL 中用于删除表的语句是 | A=DELETE TABLE,B=DROP TABLE,C=REMOVE TABLE,D=TRUNCATE | B" })
        << 2;
    QTest::newRow("worked examples from a web page")
        << QStringLiteral("network_web.txt")
        << list({ u"计算机网络 第三章 数据链路层 例题精讲 |  | ∅",
                  u"以太网采用的介质访问控制方法是（ ）。 | A=CSMA/CD,B=CSMA/CA,C=令牌环,D=令牌总线 | A",
                  u"下列关于交换机的叙述中，正确的是（ ）。 | A=交换机工作在物理层,B=交换机可以隔离冲突域,"
                  u"C=交换机可以隔离广播域,D=交换机只能连接同种网络 | B",
                  u"数据链路层的协议数据单元称为（ ）。 | A=比特,B=帧,C=分组,D=报文段 | B" })
        << 2;
    QTest::newRow("answers in the stems' parentheses")
        << QStringLiteral("politics_paren.txt")
        << list({ u"马克思主义基本原理 单选题练习（答案在括号内） |  | ∅",
                  u"马克思主义最根本的世界观和方法论是（ ） | A=辩证唯物主义和历史唯物主义,B=唯物辩证法,"
                  u"C=剩余价值学说,D=科学社会主义 | A",
                  u"下列选项中，与“物质是运动的承担者”有关的是?( ) | A=运动是物质的固有属性,"
                  u"B=离开物质谈运动必然导致唯心主义,C=静止是运动的特殊状态,D=时间和空间是物质运动的存在形式 "
                  u"| B",
                  u"实践的基本特征包括（ ）。 | A=客观物质性,B=自觉能动性,C=社会历史性,D=绝对性 | ABC",
                  u"检验真理的唯一标准是（ ） | A=实践,B=逻辑证明,C=权威,D=多数人的意见 | A" })
        << 1;
    QTest::newRow("documentation site with containers")
        << QStringLiteral("java_docs.md")
        << list({ u"下列关于 Java 中 final 关键字的说法，正确的是 | A=final 修饰的类可以被继承,"
                  u"B=final 修饰的方法不能被重写,C=final 修饰的变量一定要在声明时赋值,D=final "
                  u"不能修饰局部变量 | B",
                  u"以下属于 Java 基本数据类型的有（多选） | A=int,B=String,C=boolean,D=Integer | A、C",
                  u"下面代码的输出是⏎int x = 2;⏎// 计算 2 的 10 次方⏎System.out.println(1 << 10); | "
                  u"A=1024,B=2048,C=20,D=编译错误 | A" })
        << 2;
    QTest::newRow("review sheet mixing formats")
        << QStringLiteral("history_mixed.txt")
        << list({ u"中国近现代史纲要 复习题 |  | ∅",
                  u"鸦片战争爆发的时间是 | A=1839年,B=1840年,C=1842年,D=1856年 | B",
                  u"中国共产党第一次全国代表大会召开于 | A=1919年,B=1921年,C=1924年,D=1927年 | B",
                  u"简述辛亥革命的历史意义。 |  | "
                  u"推翻了清王朝的统治，结束了中国两千多年的封建君主专制制度；⏎使民主共和观念深入人心。" })
        << 1;
}

void TestTolerantParser::sampleBanks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(int, explanations);
    const QString text = bank(file);
    // A missing or empty file fails here with its name, instead of being compared as an empty
    // reading.
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    const TolerantReading reading = TolerantParser::parse(text);
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.droppedExplanations, explanations);
    // The parser alone reads these banks poorly, so the preview offers the tolerant reading.
    QVERIFY(TolerantParser::findsMore(TxtParserService::parse(text), reading.questions));
}

// The rows show that a larger count of questions, answers or choice questions makes findsMore
// true. Dropped explanations or decoration alone leave it false, as does an extra choice question
// whose stem is empty.
void TestTolerantParser::findsMore_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("more");
    QTest::newRow("more questions") << lines({ u"1．甲", u"2．乙" }) << true;
    QTest::newRow("more answers") << lines({ u"1、甲", u"参考答案：对" }) << true;
    QTest::newRow("more choice questions") << lines({ u"1、甲", u"(A) 对", u"(B) 错" }) << true;
    QTest::newRow("only explanations dropped") << lines({ u"1、甲", u"答：乙", u"解析：丙" }) << false;
    QTest::newRow("only decoration dropped") << lines({ u"1、甲", u"---", u"答：乙" }) << false;
    QTest::newRow("stems without text do not count") << lines({ u"1、", u"(A) 对", u"(B) 错" }) << false;
}

void TestTolerantParser::findsMore()
{
    QFETCH(QString, text);
    QFETCH(bool, more);
    // The strict parser's questions go first and the tolerant reading's second; the rows assume
    // this order.
    QCOMPARE(TolerantParser::findsMore(TxtParserService::parse(text), TolerantParser::parse(text).questions),
             more);
}

// Only question counts are compared, so each row also shows that parse returns on the input,
// however long or malformed.
void TestTolerantParser::hugeAndHostileInputReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("questions");
    addHostileRows();

    // Each body is sized from big to about two million characters. For example, the 3-character
    // "A. " repeated big/3 = 666,666 times gives 1,999,998 characters. The other pieces follow the
    // same rule: "(C) x " is 6 characters, "（ " is 2 and "<summary" is 8.
    const qsizetype big = 2'000'000;
    // Paired bold marks are decoration: what is left is an empty question start.
    QTest::newRow("a line of bold marks") << QStringLiteral("1、") + QString(big, QLatin1Char('*')) << 0;
    // "A. " repeats with no B ever following, so no option run forms and only the numbered
    // question remains.
    QTest::newRow("option letters without a run")
        << QStringLiteral("1、题 ") + QStringLiteral("A. ").repeated(big / 3) << 1;
    // The input starts with an option, not a number, and the (C) pieces never follow on from A.
    // One question still comes out.
    QTest::newRow("an option run's next letter never comes")
        << QStringLiteral("A. ") + QStringLiteral("(C) x ").repeated(big / 6) << 1;
    // The single closing B） sits after a million unmatched opening brackets, and the stem still
    // yields exactly one question.
    QTest::newRow("open brackets without a letter")
        << QStringLiteral("1、题 ") + QStringLiteral("（ ").repeated(big / 2) + QStringLiteral("B）") << 1;
    QTest::newRow("unclosed tags") << QStringLiteral("1、") + QStringLiteral("<summary").repeated(big / 8)
                                   << 1;
    // A million opening disclosure lines and a million heading lines each produce no question at
    // all.
    QTest::newRow("a million disclosures") << QStringLiteral("<details>\n").repeated(1'000'000) << 0;
    QTest::newRow("a million headings") << QStringLiteral("## 标题\n").repeated(1'000'000) << 0;
    // A million bare answer labels all follow one question, which stays one question.
    QTest::newRow("a million answer labels alone")
        << QStringLiteral("1、题\n") + QStringLiteral("答案：\n").repeated(1'000'000) << 1;
    QTest::newRow("a million glued lines")
        << QStringLiteral("1、题\n") + QStringLiteral("A甲\n").repeated(1'000'000) << 1;
}

// Unlike the TxtParserService version, this checks only the count, not the text sizes.
void TestTolerantParser::hugeAndHostileInputReturns()
{
    QFETCH(QString, text);
    QFETCH(int, questions);
    QCOMPARE(TolerantParser::parse(text).questions.size(), questions);
}

// Runs 3000 rounds of 0 to 59 random picks from the markers below. It asserts only structural
// rules: a non-negative drop count, no empty question, no carriage return in a stem, and option
// keys that are one letter from A to D. QVERIFY2 prints the failing input.
void TestTolerantParser::randomTextReturnsWellFormedQuestions()
{
    // The markers of every format, decoration, white space and invalid UTF-16, shuffled.
    const QStringList pieces = {
        QStringLiteral("1、"),       QStringLiteral("2．"),       QStringLiteral("题目3："),
        QStringLiteral("【例 4】"),  QStringLiteral("A. "),       QStringLiteral("(B)"),
        QStringLiteral("（C）"),     QStringLiteral("D"),         QStringLiteral("答案："),
        QStringLiteral("【答案】"),  QStringLiteral("解析："),    QStringLiteral("**"),
        QStringLiteral("## "),       QStringLiteral("```"),       QStringLiteral(":::"),
        QStringLiteral("<details>"), QStringLiteral("<summary>"), QStringLiteral("</details>"),
        QStringLiteral("> "),        QStringLiteral("题"),        QStringLiteral("\n"),
        QStringLiteral("\r\n"),      QStringLiteral(" "),         QStringLiteral("\u3000"),
        QString(QChar(0xD800)),      QString(QChar(0)),
    };
    // A fixed seed makes every run generate the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(rng.bounded(60));
        for (int i = 0; i < length; ++i) {
            // One pick in eight is an arbitrary UTF-16 code unit from 0 to 0xFFFF, which may be an
            // unpaired surrogate.
            if (rng.bounded(8) == 0)
                text += QChar(char16_t(rng.bounded(0x10000)));
            else
                text += pieces.at(rng.bounded(int(pieces.size())));
        }
        const TolerantReading reading = TolerantParser::parse(text);
        QVERIFY2(reading.droppedExplanations >= 0, qPrintable(text));
        for (const ParsedQuestion &q : reading.questions) {
            QVERIFY2(!q.isEmpty(), qPrintable(text));
            QVERIFY2(!q.stem.contains(QLatin1Char('\r')), qPrintable(text));
            // Keys are compared as strings, so a single character between "A" and "D" means
            // exactly A, B, C or D.
            for (const auto &entry : q.options)
                QVERIFY2(entry.first.size() == 1 && entry.first >= QStringLiteral("A")
                             && entry.first <= QStringLiteral("D"),
                         qPrintable(text));
        }
    }
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestTolerantParser)
#include "tst_tolerant_parser.moc"
