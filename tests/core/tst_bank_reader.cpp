/*
 * Tests BankReader::read, which turns bank text into ParsedQuestion records plus counts of
 * explanations, key answers and key conflicts. It also tests AnswerKey::entriesOf, fold and
 * choiceLetters, and BankReader::prefer, which weighs that reading against
 * TxtParserService::parse. Most tables compare describe() lines of the form "stem | options |
 * answer". In these lines ⏎ marks a line break inside a field, an empty middle means no options,
 * and ∅ means no answer. Sample banks are read from files, and huge or random texts must still
 * return well-formed questions.
 */
#include "parser_cases.h"
#include "text/answer_key.h"
#include "text/bank_reader.h"
#include "text/text_file.h"
#include "text/txt_parser_service.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Banks are kept in the encodings students' files come in (UTF-8, GB18030, UTF-16 with CRLF).
QString bank(const QString &name)
{
    // TextFile::read decodes the file. TARNVIK_BANKS_DIR is a macro that must expand to a string
    // literal naming the folder of sample banks.
    return TextFile::read(QDir(QStringLiteral(TARNVIK_BANKS_DIR)).filePath(name));
}

// Gives one entry per question: its explanation passed through escaped, or ∅ when it has none, so
// the result lines up with the expected lists.
QStringList explanationsOf(const QList<ParsedQuestion> &questions)
{
    QStringList out;
    for (const ParsedQuestion &q : questions)
        out.append(q.explanation ? escaped(*q.explanation) : QStringLiteral("∅"));
    return out;
}

} // namespace

// The slots are declared here and defined below. Each _data slot fills the table that its test of
// the same name reads.
class TestBankReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void sameAsTheParserOnItsGrammar_data();
    void sameAsTheParserOnItsGrammar();
    void lookAlikesOfTheGrammarAreTaken_data();
    void lookAlikesOfTheGrammarAreTaken();
    void numbering_data();
    void numbering();
    void answerKeys_data();
    void answerKeys();
    void furnitureAndNoise_data();
    void furnitureAndNoise();
    void explanationsKeptApart_data();
    void explanationsKeptApart();
    void keyEntries_data();
    void keyEntries();
    void choiceLetters_data();
    void choiceLetters();
    void sampleBanks_data();
    void sampleBanks();
    void prefer_data();
    void prefer();
    void hugeAndHostileInputReturns_data();
    void hugeAndHostileInputReturns();
    void randomTextReturnsWellFormedQuestions();
};

void TestBankReader::formats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The expected number in reading.explanations for the whole text.
    QTest::addColumn<int>("explanations");

    // Numbering
    QTest::newRow("number with a full-width stop")
        << lines({ u"1．题一", u"A．甲", u"B．乙", u"答案：B", u"2．题二", u"答案：二" })
        << list({ u"题一 | A=甲,B=乙 | B", u"题二 |  | 二" }) << 0;
    // Only 题目5 has its stem on the next line: a number alone on its line takes the following line
    // as its stem.
    QTest::newRow("题目N, 第N题, 【例 N】, 例题N")
        << lines({ u"题目1：甲题", u"第 2 题 乙题", u"【例 3】丙题", u"例题4．丁题", u"题目5", u"戊题" })
        << list({ u"甲题 |  | ∅", u"乙题 |  | ∅", u"丙题 |  | ∅", u"丁题 |  | ∅", u"戊题 |  | ∅" }) << 0;
    // Markdown heading marks before a number are removed, so the heading becomes the question, and
    // the 答： lines give the answers.
    QTest::newRow("numbers in markdown headings")
        << lines({ u"## 1. 甲题", u"答：一", u"### 题目2：乙题", u"答：二" })
        << list({ u"甲题 |  | 一", u"乙题 |  | 二" }) << 0;
    // A number followed only by a space still counts as numbering inside a heading.
    QTest::newRow("heading numbered with a space alone")
        << lines({ u"## 3 关于死锁", u"A. 互斥", u"答案：A" }) << list({ u"关于死锁 | A=互斥 | A" }) << 0;
    QTest::newRow("heading over options is an unnumbered stem")
        << lines({ u"### 下列哪个是质数", u"A. 4", u"B. 5", u"答案：B" })
        << list({ u"下列哪个是质数 | A=4,B=5 | B" }) << 0;
    // The markdown title and both section titles, scoring note included, disappear without
    // becoming questions or joining a stem.
    QTest::newRow("section titles go")
        << lines({ u"# 期末复习", u"一、单项选择题（每题2分，共20分）", u"1．甲", u"A．对", u"答案：A",
                   u"二、简答题", u"2．乙", u"答：乙答" })
        << list({ u"甲 | A=对 | A", u"乙 |  | 乙答" }) << 0;

    // Options
    QTest::newRow("bracketed letters and a full-width stop")
        << lines({ u"1、题", u"(A) 甲", u"（B）乙", u"( C ) 丙", u"D．丁" })
        << list({ u"题 | A=甲,B=乙,C=丙,D=丁 | ∅" }) << 0;
    // Several options on one line are split at each letter and its stop.
    QTest::newRow("four options on one line")
        << lines({ u"1、题", u"A. 交换 B. 动态链接 C. 静态链接 D. 装入" })
        << list({ u"题 | A=交换,B=动态链接,C=静态链接,D=装入 | ∅" }) << 0;
    // Ideographic spaces between options separate them just as ASCII spaces do.
    QTest::newRow("two a line, ideographic spaces between")
        << lines({ u"1、题", u"A．甲　　B．乙", u"C．丙　　D．丁" })
        << list({ u"题 | A=甲,B=乙,C=丙,D=丁 | ∅" }) << 0;
    // With no spaces at all, each option's text runs up to the next letter and stop.
    QTest::newRow("options with no space between")
        << lines({ u"1、题", u"A.1919年B.1921年C.1924年D.1927年" })
        << list({ u"题 | A=1919年,B=1921年,C=1924年,D=1927年 | ∅" }) << 0;
    // Options on the stem's own line are split off, and the stem keeps its blank （ ）.
    QTest::newRow("options on the stem's line")
        << lines({ u"1．操作系统是（ ）A．系统软件 B．应用软件" })
        << list({ u"操作系统是（ ） | A=系统软件,B=应用软件 | ∅" }) << 0;
    // Bracketed letters on one line split the same way, and the slashes in CSMA/CD stay in the
    // option text.
    QTest::newRow("bracketed options on one line")
        << lines({ u"1、题", u"(A) CSMA/CD (B) CSMA/CA (C) 令牌环" })
        << list({ u"题 | A=CSMA/CD,B=CSMA/CA,C=令牌环 | ∅" }) << 0;
    // Inside a fence, a run of lines starting with A, B and C is read as options. Compare the code
    // row below, whose fenced lines stay in the stem.
    QTest::newRow("letters glued to their text in a code block")
        << lines({ u"1、题", u"```", u"A原子性", u"B一致性", u"C隔离性", u"```" })
        << list({ u"题 | A=原子性,B=一致性,C=隔离性 | ∅" }) << 0;
    QTest::newRow("letters and a space, no separator")
        << lines({ u"1、题", u"A 甲", u"B 乙" }) << list({ u"题 | A=甲,B=乙 | ∅" }) << 0;
    // List bullets before the options and before the answer label are dropped.
    QTest::newRow("list bullets before options and answer")
        << lines({ u"1、题", u"- A. 甲", u"- B. 乙", u"* 答案：A" }) << list({ u"题 | A=甲,B=乙 | A" }) << 0;

    // Answers
    QTest::newRow("answer labels of other banks")
        << lines({ u"1、甲", u"参考答案：A", u"2、乙", u"正确答案：B", u"3、丙", u"【答案】C", u"4、丁",
                   u"【参考答案】：D", u"5、戊", u"标准答案:对" })
        << list({ u"甲 |  | A", u"乙 |  | B", u"丙 |  | C", u"丁 |  | D", u"戊 | A=正确,B=错误 | A" }) << 0;
    // The text after the bold answer and the line after it count as one explanation, and the
    // answer is just A.
    QTest::newRow("bold answer, its explanation after it")
        << lines({ u"1、题", u"A. 甲", u"**答案：A** — 因为甲", u"续写的解释" }) << list({ u"题 | A=甲 | A" })
        << 1;
    // An answer label with nothing after it takes the following lines as the answer, joined by
    // line breaks.
    QTest::newRow("answer label alone, the answer below it")
        << lines({ u"1、题", u"**参考答案：**", u"第一点", u"第二点" }) << list({ u"题 |  | 第一点⏎第二点" })
        << 0;
    // In a bank numbered "题目N", "1." lines under an answer label are the answer's points, even
    // when they skip a number.
    QTest::newRow("numbered points of an answer below its label")
        << lines({ u"题目1：简述三次握手", u"参考答案：", u"1. 发送 SYN", u"2. 回复 SYN+ACK", u"补充",
                   u"3. 发送 ACK", u"题目2：简述四次挥手", u"参考答案：", u"1. 第一步", u"3. 跳号" })
        << list({ u"简述三次握手 |  | 1. 发送 SYN⏎2. 回复 SYN+ACK⏎补充⏎3. 发送 ACK",
                  u"简述四次挥手 |  | 1. 第一步⏎3. 跳号" })
        << 0;
    // 。解析： after the answer on the same line splits it: A stays as the answer and the rest becomes
    // one explanation.
    QTest::newRow("explanation after the answer on its line")
        << lines({ u"1、题", u"A. 甲", u"答案：A。解析：甲对" }) << list({ u"题 | A=甲 | A" }) << 1;
    // A letter in the stem's trailing brackets that names an option becomes the answer, and the
    // brackets are left holding a single space.
    QTest::newRow("answer in the stem's trailing parentheses")
        << lines({ u"1、与进程有关的是?(B)", u"A. 甲", u"B. 乙" })
        << list({ u"与进程有关的是?( ) | A=甲,B=乙 | B" }) << 0;
    // Several letters in the brackets, joined by 、, give a multi-select answer written without
    // separators.
    QTest::newRow("several letters in the parentheses: a multi-select answer")
        << lines({ u"1、包括（A、C）。", u"A. 甲", u"B. 乙", u"C. 丙" })
        << list({ u"包括（ ）。 | A=甲,B=乙,C=丙 | AC" }) << 0;
    // When the bracket and the answer line agree, the bracket is still emptied.
    QTest::newRow("parentheses that agree with the answer line leave the stem")
        << lines({ u"1、题（ B ）", u"A. 甲", u"B. 乙", u"答案：B" }) << list({ u"题（ ） | A=甲,B=乙 | B" })
        << 0;
    // Letters that are no options of the question stay as written for the student to check.
    QTest::newRow("multi-letter answers as letters, unknown letters as written")
        << lines({ u"1、题", u"A. 甲", u"C. 丙", u"答案：A, C", u"2、题", u"A. 甲", u"正确答案：A、B、C、D",
                   u"3、题", u"A. 甲", u"B. 乙", u"D. 丁", u"答案：B D A" })
        << list({ u"题 | A=甲,C=丙 | AC", u"题 | A=甲 | A、B、C、D", u"题 | A=甲,B=乙,D=丁 | ABD" }) << 0;
    // A disclosure or a container titled 答案 holds the answer, and its markup is removed.
    QTest::newRow("disclosure titled 答案")
        << lines({ u"1、题", u"A. 甲", u"B. 乙", u"<details><summary>答案</summary>", u"B", u"</details>" })
        << list({ u"题 | A=甲,B=乙 | B" }) << 0;
    QTest::newRow("container titled 答案")
        << lines({ u"1、题", u"::: tip 答案", u"简答内容", u":::" }) << list({ u"题 |  | 简答内容" }) << 0;

    // Explanations
    QTest::newRow("explanations of every label leave the answers, with their lines")
        << lines({ u"1、题一", u"答案：A", u"解析：第一行", u"第二行", u"2、题二", u"答：二", u"【解析】说明",
                   u"3、题三", u"答：三", u"官方解析：说明" })
        << list({ u"题一 |  | A", u"题二 |  | 二", u"题三 |  | 三" }) << 3;
    // Under 解析：, the 1. and 2. lines are points of the explanation, not questions, in a bank whose
    // questions are numbered 题目N.
    QTest::newRow("numbered points of an explanation in a bank numbered otherwise")
        << lines(
               { u"题目1：甲", u"答案：A", u"解析：", u"1. 第一点", u"2. 第二点", u"题目2：乙", u"答案：B" })
        << list({ u"甲 |  | A", u"乙 |  | B" }) << 1;
    // The disclosure titled 查看解析 becomes the explanation, its 1. line included. 2、乙 after it is
    // still read as a question.
    QTest::newRow("disclosure titled 解析, numbered points and all")
        << lines({ u"1、甲", u"答：A", u"<details>", u"<summary>查看解析</summary>", u"1. 点一",
                   u"</details>", u"2、乙" })
        << list({ u"甲 |  | A", u"乙 |  | ∅" }) << 1;
    // The explanation may come before the answer line, and the two are still kept apart.
    QTest::newRow("explanation before the answer")
        << lines({ u"1、甲", u"解析：先看解析", u"答案：B" }) << list({ u"甲 |  | B" }) << 1;

    // Decoration
    QTest::newRow("quote, bold and rule go")
        << lines({ u"> **1.** 甲题", u"---", u"答案：**A**" }) << list({ u"甲题 |  | A" }) << 0;
    // Lines inside a code fence stay in the stem with their line breaks, even a # comment and a **
    // that would be decoration elsewhere.
    QTest::newRow("code keeps its own lines")
        << lines({ u"1、下面代码输出什么", u"```python", u"# 注释", u"print(2**10)", u"```", u"A. 1024",
                   u"B. 20" })
        << list({ u"下面代码输出什么⏎# 注释⏎print(2**10) | A=1024,B=20 | ∅" }) << 0;

    // Near misses
    QTest::newRow("near miss: a blank （ ） is not an answer")
        << lines({ u"1．下列说法正确的是（ ）", u"A．甲", u"B．乙" })
        << list({ u"下列说法正确的是（ ） | A=甲,B=乙 | ∅" }) << 0;
    // (B) stays in question 1 because B is not among its options. Question 2 has no options at
    // all, so (A) stays there too.
    QTest::newRow("near miss: (B) whose letter is not an option stays in the stem")
        << lines({ u"1．如图(B)", u"A．甲", u"2．如图(A)" })
        << list({ u"如图(B) | A=甲 | ∅", u"如图(A) |  | ∅" }) << 0;
    // None of these number-like lines starts a question: 1．5 秒 continues a sentence, and the
    // others mention a question inside a sentence. All of them join question 1's stem.
    QTest::newRow("near miss: numbers inside sentences are not questions")
        << lines(
               { u"1．物体运动", u"1．5 秒后的位置是", u"第1题中的变量", u"题目1中提到", u"其中 2. 为常数" })
        << list({ u"物体运动⏎1．5 秒后的位置是⏎第1题中的变量⏎题目1中提到⏎其中 2. 为常数 |  | ∅" }) << 0;
    // A. and B. inside words, and an A glued to 公司, are not options, so all three lines make up
    // the stem.
    QTest::newRow("near miss: letters inside words are not options")
        << lines({ u"1、维生素A.和维生素B.的作用", u"A公司收购了乙公司", u"乙公司随后破产" })
        << list({ u"维生素A.和维生素B.的作用⏎A公司收购了乙公司⏎乙公司随后破产 |  | ∅" }) << 0;
    // （1） and （2） inside an answer are part of that answer, not new questions.
    QTest::newRow("near miss: bracketed numbers stay in the answer")
        << lines({ u"1、简述", u"答：（1）第一点", u"（2）第二点" })
        << list({ u"简述 |  | （1）第一点⏎（2）第二点" }) << 0;
    // Labels that do not start the line, and an unpaired **, are kept as text.
    QTest::newRow("near miss: labels inside sentences, an unpaired **")
        << lines({ u"1、本题答案：见教材", u"请解析：下列句子", u"2**10 等于多少" })
        << list({ u"本题答案：见教材⏎请解析：下列句子⏎2**10 等于多少 |  | ∅" }) << 0;
}

void TestBankReader::formats()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, explanations);
    const BankReading reading = BankReader::read(text);
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.explanations, explanations);
}

// addParserGrammarRows fills the rows. On these texts the reader must match
// TxtParserService::parse exactly.
void TestBankReader::sameAsTheParserOnItsGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    addParserGrammarRows();
}

void TestBankReader::sameAsTheParserOnItsGrammar()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const BankReading reading = BankReader::read(text);
    // Full equality with the parser's result. When the two readings are equal, prefer must not
    // choose the reader.
    QCOMPARE(reading.questions, TxtParserService::parse(text));
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.explanations, 0);
    QVERIFY(!BankReader::prefer(TxtParserService::parse(text), reading.questions));
}

void TestBankReader::lookAlikesOfTheGrammarAreTaken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    addParserLookAlikeRows();
}

void TestBankReader::lookAlikesOfTheGrammarAreTaken()
{
    // These rows are the parser's on purpose: the bank reader must not agree with it there.
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Only inequality is checked: the reader may read these rows any way other than the parser's.
    QVERIFY(describe(BankReader::read(text).questions) != expected);
}

void TestBankReader::sampleBanks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("explanations");
    QTest::addColumn<int>("keyAnswers");

    // Each question checked by hand against its paper.
    QTest::newRow("exam paper from a word processor")
        << QStringLiteral("os_word.txt")
        << list({ u"操作系统是一种（ ）。 | A=系统软件,B=应用软件,C=通用软件,D=工具软件 | A",
                  u"进程和程序的本质区别是（ ）。 | "
                  u"A=存储在内存和外存,B=顺序和非顺序执行机器指令,C=分时使用和独占使用计算机资源,D="
                  u"动态和静态特征 | D",
                  u"在页式存储管理中，页表的作用是实现从页号到（ ）的地址映射。 | "
                  u"A=物理块号,B=段号,C=逻辑地址,D=外存地址 | A",
                  u"什么是死锁？产生死锁的必要条件有哪些？ |  | "
                  u"死锁是指多个进程因竞争资源而造成的一种互相等待的僵局。⏎必要条件：互斥、请求与保持、不剥夺"
                  u"、循环等待。" })
        << 2 << 0;
    QTest::newRow("markdown notes with code blocks and disclosures")
        << QStringLiteral("db_markdown.md")
        << list({ u"事务的哪个特性保证了“要么全做，要么全不做”？ | A=原子性,B=一致性,C=隔离性,D=持久性 | A",
                  u"在关系数据库中，用来唯一标识一个元组的属性组称为 | A=外码,B=主码,C=候选码,D=全码 | B",
                  u"SQL 中用于删除表的语句是 | A=DELETE TABLE,B=DROP TABLE,C=REMOVE TABLE,D=TRUNCATE | B" })
        << 2 << 0;
    QTest::newRow("worked examples from a web page")
        << QStringLiteral("network_web.txt")
        << list({ u"以太网采用的介质访问控制方法是（ ）。 | A=CSMA/CD,B=CSMA/CA,C=令牌环,D=令牌总线 | A",
                  u"下列关于交换机的叙述中，正确的是（ ）。 | "
                  u"A=交换机工作在物理层,B=交换机可以隔离冲突域,C=交换机可以隔离广播域,D="
                  u"交换机只能连接同种网络 | B",
                  u"数据链路层的协议数据单元称为（ ）。 | A=比特,B=帧,C=分组,D=报文段 | B" })
        << 2 << 0;
    QTest::newRow("answers in the stems' parentheses")
        << QStringLiteral("politics_paren.txt")
        << list({ u"马克思主义最根本的世界观和方法论是（ ） | "
                  u"A=辩证唯物主义和历史唯物主义,B=唯物辩证法,C=剩余价值学说,D=科学社会主义 | A",
                  u"下列选项中，与“物质是运动的承担者”有关的是?( ) | "
                  u"A=运动是物质的固有属性,B=离开物质谈运动必然导致唯心主义,C=静止是运动的特殊状态,D="
                  u"时间和空间是物质运动的存在形式 | B",
                  u"实践的基本特征包括（ ）。 | A=客观物质性,B=自觉能动性,C=社会历史性,D=绝对性 | ABC",
                  u"检验真理的唯一标准是（ ） | A=实践,B=逻辑证明,C=权威,D=多数人的意见 | A" })
        << 1 << 0;
    QTest::newRow("documentation site with containers")
        << QStringLiteral("java_docs.md")
        << list({ u"下列关于 Java 中 final 关键字的说法，正确的是 | A=final 修饰的类可以被继承,B=final "
                  u"修饰的方法不能被重写,C=final 修饰的变量一定要在声明时赋值,D=final 不能修饰局部变量 | B",
                  u"以下属于 Java 基本数据类型的有（多选） | A=int,B=String,C=boolean,D=Integer | AC",
                  u"下面代码的输出是⏎int x = 2;⏎// 计算 2 的 10 次方⏎System.out.println(1 << 10); | "
                  u"A=1024,B=2048,C=20,D=编译错误 | A" })
        << 2 << 0;
    QTest::newRow("review sheet mixing formats")
        << QStringLiteral("history_mixed.txt")
        << list({ u"鸦片战争爆发的时间是 | A=1839年,B=1840年,C=1842年,D=1856年 | B",
                  u"中国共产党第一次全国代表大会召开于 | A=1919年,B=1921年,C=1924年,D=1927年 | B",
                  u"简述辛亥革命的历史意义。 |  | "
                  u"推翻了清王朝的统治，结束了中国两千多年的封建君主专制制度；⏎使民主共和观念深入人心。" })
        << 1 << 0;
    // The key supplies all eleven answers, so no question here has an answer at the question
    // itself.
    QTest::newRow("paper with notices, sections, footers and the key at the end")
        << QStringLiteral("biology_paper_key.txt")
        << list({ u"下列生物中，属于单细胞生物的是（　　） | A=草履虫,B=水绵,C=蘑菇,D=蚯蚓 | A",
                  u"关于细胞结构的叙述，正确的是（　　）⏎①细胞膜能控制物质进出⏎②植物细胞都有叶绿体⏎③细胞核是"
                  u"遗传的控制中心 | A=①②,B=①③,C=②③,D=①②③ | C",
                  u"显微镜下观察到的物像在视野左上方，要移到中央应向哪个方向移动装片？ | "
                  u"A=左上方,B=右上方,C=左下方,D=右下方 | A",
                  u"绿色植物进行光合作用的主要器官是（　　） | A=根,B=茎,C=叶,D=花 | C",
                  u"下列属于生态系统的是（　　） | A=一片森林,B=一群羊,C=一条河里的鱼,D=池塘中的所有植物 | A",
                  u"病毒没有细胞结构。（　　） | A=正确,B=错误 | A",
                  u"所有的细菌都对人体有害。（　　） | A=正确,B=错误 | B",
                  u"种子萌发需要适宜的温度。（　　） | A=正确,B=错误 | A",
                  u"蒸腾作用散失的水分约占吸收水分的1%。（　　） | A=正确,B=错误 | B",
                  u"简述呼吸作用与光合作用的区别。 |  | "
                  u"（1）场所不同：光合作用在叶绿体中进行，呼吸作用在所有活细胞中进行；（2）光合作用合成有机"
                  u"物，呼吸作用分解有机物。",
                  u"为什么说森林是“地球之肺”？ |  | "
                  u"森林通过光合作用吸收二氧化碳、释放氧气，维持大气碳氧平衡。" })
        << 0 << 11;
    // The file is GB18030, and bank() decodes it through TextFile::read before the reader sees it.
    QTest::newRow("key as a 题号/答案 table, GB18030")
        << QStringLiteral("chemistry_key_table.md")
        << list(
               { u"下列物质属于电解质的是 | A=铜,B=NaCl,C=蔗糖,D=CO2 | B",
                 u"下列反应属于氧化还原反应的是 | A=CaCO3 高温分解,B=Fe + CuSO4,C=NaOH + HCl,D=CaO + H2O | B",
                 u"下列离子在溶液中能大量共存的是 | A=H+、OH-,B=Na+、Cl-,C=Ag+、Cl-,D=Ba2+、SO4 2- | B" })
        << 0 << 3;
    QTest::newRow("reading material before its questions, key with remarks")
        << QStringLiteral("chinese_reading.txt")
        << list({ u"阅读下面的文字，完成1～3题。⏎科技的发展深刻改变了人们的阅读方式。数字阅读以其便捷性受到越"
                  u"来越多人的青睐，但也有人担心碎片化阅读会削弱深度思考的能力。⏎下列对原文内容的理解和分析，"
                  u"不正确的一项是（3分） | "
                  u"A=数字阅读具有便捷性的特点,B=有人担心碎片化阅读会削弱深度思考,C="
                  u"数字阅读已经完全取代纸质阅读,D=科技发展改变了阅读方式 | C",
                  u"根据原文，下列说法正确的一项是（3分） | "
                  u"A=深度思考只能通过纸质阅读实现,B=数字阅读受到越来越多人的青睐,C=碎片化阅读没有任何好处,D="
                  u"科技发展对阅读没有影响 | B",
                  u"请简要分析数字阅读的利与弊。（6分） |  | "
                  u"①利：便捷，随时随地可读；②弊：碎片化，不利于深度思考。（每点3分）" })
        << 0 << 3;
    QTest::newRow("English unit test with directions")
        << QStringLiteral("english_unit.txt")
        << list({ u"She ______ to school by bus every day. | A=go,B=goes,C=going,D=gone | B",
                  u"There ______ a lot of books on the desk. | A=is,B=are,C=be,D=am | B",
                  u"I have lived here ______ 2010. | A=for,B=since,C=in,D=at | B" })
        << 0 << 0;
    QTest::newRow("circled numbers and a key in one line")
        << QStringLiteral("geography_circled.txt")
        << list({ u"下列城市中，是我国首都的是 | A=上海,B=北京,C=广州,D=深圳 | B",
                  u"长江发源于 | A=青藏高原,B=云贵高原,C=黄土高原,D=内蒙古高原 | A" })
        << 0 << 2;
    QTest::newRow("true/false marks in the stems")
        << QStringLiteral("geography_judge.txt")
        << list({ u"地球是太阳系中唯一有生命的行星。（ ） | A=正确,B=错误 | A",
                  u"月球本身会发光。（ ） | A=正确,B=错误 | B",
                  u"水在4℃时密度最大。（ ） | A=正确,B=错误 | A",
                  u"声音可以在真空中传播。（ ） | A=正确,B=错误 | B" })
        << 0 << 0;
    QTest::newRow("worked solutions ending 故选")
        << QStringLiteral("math_worked.txt")
        << list({ u"下列计算正确的是（　　） | A=a²+a³=a⁵,B=a²·a³=a⁶,C=(a²)³=a⁶,D=a⁶÷a²=a³ | C",
                  u"若x=2是方程2x+a=0的解，则a的值是（　　） | A=4,B=-4,C=2,D=-2 | B" })
        << 4 << 0;
    QTest::newRow("questions marked 【题目】")
        << QStringLiteral("network_labels.txt")
        << list({ u"TCP 建立连接需要几次握手？ | A=一次,B=两次,C=三次,D=四次 | C",
                  u"HTTP 状态码 404 表示什么？ |  | 请求的资源不存在",
                  u"下列属于应用层协议的是 | A=IP,B=TCP,C=HTTP,D=ARP | C" })
        << 1 << 0;
    // The file is UTF-16 with CRLF line ends and must read the same as the UTF-8 banks.
    QTest::newRow("Q numbering, UTF-16 with CRLF, bracketed points in answers")
        << QStringLiteral("philosophy_q.txt")
        << list({ u"什么是物质？ |  | 物质是标志客观实在的哲学范畴，这种客观实在是人通过感觉感知的。",
                  u"实践的基本特征有哪些？ |  | "
                  u"（1）实践是物质性的活动；⏎（2）实践是人类能动的活动；⏎（3）实践是社会历史性的活动。",
                  u"简述认识的本质。 |  | 认识的本质是主体在实践基础上对客体的能动反映。" })
        << 0 << 0;
    QTest::newRow("chat copy with senders, pictures and a key message")
        << QStringLiteral("politics_chat.txt")
        << list({ u"我国的根本政治制度是（ ） | "
                  u"A=人民代表大会制度,B=民族区域自治制度,C=基层群众自治制度,D=中国共产党领导的多党合作制度 "
                  u"| A",
                  u"宪法规定，国家的一切权力属于（ ） | A=人民,B=全国人大,C=国务院,D=中国共产党 | A",
                  u"公民的基本义务包括（ ）（多选） | A=维护国家统一,B=遵守宪法和法律,C=依法纳税,D=参加选举 "
                  u"| ABC" })
        << 0 << 3;
    // The second question has a fifth option, E, which is kept as an option.
    QTest::newRow("第N题 with colon and full-width options, an option E")
        << QStringLiteral("programming_fullwidth.txt")
        << list({ u"下列哪种语言是编译型语言？ | A=Python,B=C++,C=JavaScript,D=Ruby | B",
                  u"HTTP默认端口号是 | A=21,B=80,C=443,D=8080,E=22 | B",
                  u"以下属于关系型数据库的有 | A=MySQL,B=MongoDB,C=PostgreSQL,D=Redis | AC" })
        << 0 << 0;
    QTest::newRow("bracketed numbering with circled points in an answer")
        << QStringLiteral("python_paren.txt")
        << list({ u"下列关于函数的说法正确的是 | A=函数可以没有返回值,B=函数必须有参数 | A",
                  u"下面哪个不是Python的关键字 | A=if,B=then,C=else,D=while | B",
                  u"简述递归的两个要素。 |  | ① 递归出口；② 递归体。" })
        << 0 << 0;
}

void TestBankReader::sampleBanks()
{
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QFETCH(int, explanations);
    QFETCH(int, keyAnswers);
    const QString text = bank(file);
    // An empty text fails here, naming the file, before any reading is compared.
    QVERIFY2(!text.isEmpty(), qPrintable(file));
    const BankReading reading = BankReader::read(text);
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.explanations, explanations);
    QCOMPARE(reading.keyAnswers, keyAnswers);
    // The parser alone reads these banks poorly, so the preview shows this reading.
    QVERIFY(BankReader::prefer(TxtParserService::parse(text), reading.questions));

    // Handed over one at a time (the command line's import), the reading is the same.
    QList<ParsedQuestion> taken;
    // With a callback, the reader passes each question to it in order. taken must end up equal to
    // the whole list read without one.
    const BankReading streamed = BankReader::read(text, [&taken](const ParsedQuestion &q) {
        taken.append(q);
        return true;
    });
    QCOMPARE(taken, reading.questions);
    // The callback took every question, so the returned reading holds none but still reports the
    // key answers.
    QVERIFY(streamed.questions.isEmpty());
    QCOMPARE(streamed.keyAnswers, keyAnswers);
}

void TestBankReader::prefer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("prefer");
    // prefer(parserResult, readerResult) is true when the reader's questions should be shown
    // instead of the parser's. Each true row differs from the parser in one way.
    QTest::newRow("more questions") << lines({ u"1．甲", u"2．乙" }) << true;
    QTest::newRow("more answers") << lines({ u"1、甲", u"参考答案：对" }) << true;
    QTest::newRow("more choice questions") << lines({ u"1、甲", u"(A) 对", u"(B) 错" }) << true;
    QTest::newRow("explanation taken out of the answer")
        << lines({ u"1、甲", u"答：乙", u"解析：丙" }) << true;
    // The parser takes the year title as a question and the reader drops it, which is enough to
    // prefer the reader.
    QTest::newRow("a title that the parser makes a question")
        << lines({ u"2024年期末复习题", u"1、甲", u"A. 对", u"答案：A" }) << true;
    // When both read the text the same way, prefer is false and the parser's reading stays.
    QTest::newRow("the same reading") << lines({ u"1、甲", u"答：乙" }) << false;
    QTest::newRow("a rule taken out of the stem") << lines({ u"1、甲", u"---", u"答：乙" }) << true;
    // Stems with no text count for neither side, so the readings tie and the parser's is kept.
    QTest::newRow("stems without text do not count") << lines({ u"1、", u"(A) 对", u"(B) 错" }) << false;
}

void TestBankReader::prefer()
{
    QFETCH(QString, text);
    QFETCH(bool, prefer);
    QCOMPARE(BankReader::prefer(TxtParserService::parse(text), BankReader::read(text).questions), prefer);
}

void TestBankReader::numbering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("every family of numbers")
        << lines({ u"1) 甲", u"A) 对", u"B) 错", u"2) 乙", u"A) 对", u"B) 错" })
        << list({ u"甲 | A=对,B=错 | ∅", u"乙 | A=对,B=错 | ∅" });
    // （1） numbers questions here, while inside an answer it numbers points, as the near-miss rows
    // show.
    QTest::newRow("bracketed numbers, full width and ASCII")
        << lines({ u"（1）甲", u"A．对", u"(2) 乙", u"A．对" })
        << list({ u"甲 | A=对 | ∅", u"乙 | A=对 | ∅" });
    QTest::newRow("circled numbers") << lines({ u"①甲", u"A．对", u"②乙", u"A．对" })
                                     << list({ u"甲 | A=对 | ∅", u"乙 | A=对 | ∅" });
    // Q1. and Question 2: number the questions, and the Answer: labels give their answers.
    QTest::newRow("Q and Question") << lines({ u"Q1. 甲", u"Answer: x", u"Question 2: 乙", u"Answer: y" })
                                    << list({ u"甲 |  | x", u"乙 |  | y" });
    QTest::newRow("第N题 in Chinese numerals")
        << lines({ u"第一题：甲", u"答：x", u"第二题 乙", u"答：y" }) << list({ u"甲 |  | x", u"乙 |  | y" });
    // A numbered list inside a stem is its content: it does not continue the count.
    QTest::newRow("statements numbered like the questions stay in the stem")
        << lines({ u"1．甲", u"A．对", u"2．下列说法正确的是", u"1．第一种说法", u"2．第二种说法",
                   u"3．第三种说法", u"A．1、2", u"B．2、3", u"3．丙", u"A．对" })
        << list({ u"甲 | A=对 | ∅",
                  u"下列说法正确的是⏎1．第一种说法⏎2．第二种说法⏎3．第三种说法 | A=1、2,B=2、3 | ∅",
                  u"丙 | A=对 | ∅" });
    // Circled statements stay in the stem and bracketed points stay in the answer; neither starts
    // a new question.
    QTest::newRow("circled statements and bracketed points are content")
        << lines({ u"1．下列正确的是", u"①甲", u"②乙", u"A．①② B．② C．① D．都不对", u"2．简述理由",
                   u"答：（1）第一点", u"（2）第二点" })
        << list({ u"下列正确的是⏎①甲⏎②乙 | A=①②,B=②,C=①,D=都不对 | ∅",
                  u"简述理由 |  | （1）第一点⏎（2）第二点" });
    // After 二、简答题 the count restarts at 1, so 1．丙 is a new question and does not join 乙.
    QTest::newRow("a new section counts again from 1")
        << lines({ u"一、选择题", u"1．甲", u"A．对", u"2．乙", u"A．对", u"二、简答题", u"1．丙", u"答：x" })
        << list({ u"甲 | A=对 | ∅", u"乙 | A=对 | ∅", u"丙 |  | x" });
    // Numbers may also run on across sections: 2．乙 follows 1．甲 without a restart.
    QTest::newRow("numbers go on across sections") << lines(
        { u"一、单选题", u"1．甲", u"A．对", u"二、多选题", u"2．乙", u"A．对", u"B．错", u"答案：AB" })
                                                   << list({ u"甲 | A=对 | ∅", u"乙 | A=对,B=错 | AB" });
    // A gap in the numbers, from 2 to 4, still starts a new question at 4 and does not merge it
    // into question 2.
    QTest::newRow("a question lost in the copy does not merge the rest")
        << lines({ u"1．甲", u"A．对", u"2．乙", u"A．对", u"4．丁", u"A．对", u"5．戊", u"A．对" })
        << list({ u"甲 | A=对 | ∅", u"乙 | A=对 | ∅", u"丁 | A=对 | ∅", u"戊 | A=对 | ∅" });
    // The text switches from Q numbering to 1) numbering partway through, and both parts are read.
    QTest::newRow("one family per part of a text")
        << lines({ u"Q1 甲", u"A. 对", u"Q2 乙", u"A. 对", u"1) 丙", u"A. 对", u"答案：A", u"2) 丁", u"A. 对",
                   u"答案：A" })
        << list({ u"甲 | A=对 | ∅", u"乙 | A=对 | ∅", u"丙 | A=对 | A", u"丁 | A=对 | A" });
    // Letters go up to F here, and an E after D carries on the options.
    QTest::newRow("options E to H, and E after D is an option")
        << lines({ u"1、题", u"A. 甲", u"B. 乙", u"C. 丙", u"D. 丁", u"E. 戊", u"F. 己", u"答案：F" })
        << list({ u"题 | A=甲,B=乙,C=丙,D=丁,E=戊,F=己 | F" });
    // ASCII and full-width colons both end an option letter.
    QTest::newRow("options with a colon, ASCII and full width")
        << lines({ u"第1题 甲", u"A:对", u"B：错", u"答案：B" }) << list({ u"甲 | A=对,B=错 | B" });
    // Full-width digits, letters and stops read the same as their ASCII forms.
    QTest::newRow("full-width letters, digits and answer")
        << lines({ u"１．甲", u"Ａ．对　Ｂ．错", u"答案：Ｂ" }) << list({ u"甲 | A=对,B=错 | B" });
    // The directions line names A), B), C) and D) but is dropped; it is read neither as options
    // nor as a question.
    QTest::newRow("English options and directions")
        << lines({ u"Directions: choose the best answer from A), B), C) and D).", u"1. She ___ here.",
                   u"A) is B) are C) am D) be", u"Answer: A" })
        << list({ u"She ___ here. | A=is,B=are,C=am,D=be | A" });
    // Found by fuzzing: text after an answer box of a question taken back had no option to go to.
    QTest::newRow("text after the answer box of a finished question")
        << lines({ u"1．题", u"A. 甲", u"一、选择题", u"::: tip 答案", u"A", u":::", u"续行" })
        << list({ u"题 | A=甲⏎续行 | A" });
    // Each ::: tip 题目 box starts its own question, and the ::: details 答案 box after it gives that
    // question's answer.
    QTest::newRow("containers titled 题目, each its own question")
        << lines({ u"# 面试题", u"::: tip 题目", u"甲", u"A. 对", u"B. 错", u":::", u"::: details 答案", u"B",
                   u":::", u"::: tip 题目", u"乙", u":::", u"::: details 答案", u"二", u":::" })
        << list({ u"甲 | A=对,B=错 | B", u"乙 |  | 二" });
    // Each 【题目】 starts a question even without a number.
    QTest::newRow("【题目】 blocks, each its own question")
        << lines({ u"【题目】甲", u"A. 对", u"【答案】A", u"【题目】乙", u"【答案】二" })
        << list({ u"甲 | A=对 | A", u"乙 |  | 二" });

    // Near misses
    QTest::newRow("near miss: a decimal and a year are not numbers of questions")
        << lines({ u"1．甲", u"1.5 秒后", u"2024. 年份", u"A．对" })
        << list({ u"甲⏎1.5 秒后⏎2024. 年份 | A=对 | ∅" });
    // QQ and 第1题中 only look like numbering, so their lines join the stem.
    QTest::newRow("near miss: Q and 第 inside words")
        << lines({ u"1．甲", u"QQ群里说", u"第1题中提到", u"A．对" })
        << list({ u"甲⏎QQ群里说⏎第1题中提到 | A=对 | ∅" });
    // A.M. is not taken as option A, and its line joins the stem.
    QTest::newRow("near miss: A.M. is no option")
        << lines({ u"1．会议在 9 点", u"A.M. 开始" }) << list({ u"会议在 9 点⏎A.M. 开始 |  | ∅" });
}

void TestBankReader::numbering()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(BankReader::read(text).questions), expected);
}

void TestBankReader::answerKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // keyAnswers counts the answers the key filled in. keyConflicts counts questions whose own
    // answer differs from the key, and those questions are also marked keyConflict.
    QTest::addColumn<int>("keyAnswers");
    QTest::addColumn<int>("keyConflicts");

    // Three four-option questions with no answers. Each row below appends its key to them after a
    // blank line.
    const QString q123 = lines({ u"1．甲", u"A．a B．b C．c D．d", u"2．乙", u"A．a B．b C．c D．d", u"3．丙",
                                 u"A．a B．b C．c D．d" });
    const QStringList abc
        = list({ u"甲 | A=a,B=b,C=c,D=d | B", u"乙 | A=a,B=b,C=c,D=d | C", u"丙 | A=a,B=b,C=c,D=d | A" });
    // 参考答案 on its own line heads the key, and the pairs on the next line fill questions 1 to 3.
    QTest::newRow("pairs after 参考答案")
        << q123 + lines({ u"", u"参考答案", u"1．B 2．C 3．A" }) << abc << 3 << 0;
    // 1-3 BCA gives one letter to each number in the range, in order.
    QTest::newRow("a range") << q123 + lines({ u"", u"参考答案：1-3 BCA" }) << abc << 3 << 0;
    QTest::newRow("a range with a wave and a colon")
        << q123 + lines({ u"", u"答案", u"1～3：BCA" }) << abc << 3 << 0;
    // Glued pairs with no heading still read as a key, since there are several of them on the
    // line.
    QTest::newRow("glued pairs, no heading") << q123 + lines({ u"", u"1.B2.C3.A" }) << abc << 3 << 0;
    QTest::newRow("one answer a line under a heading")
        << q123 + lines({ u"", u"参考答案：", u"1．B", u"2．C", u"3．A" }) << abc << 3 << 0;
    // A markdown table with a 题号 row and an 答案 row gives one answer per column, and the |---| row
    // is ignored.
    QTest::newRow("a table in pipes")
        << q123 + lines({ u"", u"|题号|1|2|3|", u"|---|---|---|---|", u"|答案|B|C|A|" }) << abc << 3 << 0;
    // A tab-separated table with one row per question works too.
    QTest::newRow("a table in tabs, a row a question")
        << q123 + lines({ u"", u"题号\t答案", u"1\tB", u"2\tC", u"3\tA" }) << abc << 3 << 0;
    // The explanations in the key section stay out of the answers.
    QTest::newRow("answers with explanations, one a question") << q123
            + lines({ u"", u"答案与解析", u"1．B【解析】因为乙", u"2．【答案】C", u"【解析】见课本",
                      u"3．A" }) << abc << 3 << 0;
    // Question 1 keeps its own A, and the key's B for it counts as a conflict. Only question 2 is
    // filled, so there is one key answer.
    QTest::newRow("a key never overwrites an answer given at the question")
        << lines({ u"1．甲", u"A．a B．b", u"答案：A", u"2．乙", u"A．a B．b", u"参考答案：1-2 BB" })
        << list({ u"甲 | A=a,B=b | A", u"乙 | A=a,B=b | B" }) << 1 << 1;
    // The given Ｂ．b reads as B and agrees with the key. The key's entry 2 has no question, so
    // nothing is filled and nothing conflicts.
    QTest::newRow("a key that agrees is no conflict")
        << lines({ u"1．甲", u"A．a B．b", u"答案：Ｂ．b", u"参考答案：1．B 2．A" })
        << list({ u"甲 | A=a,B=b | B" }) << 0 << 0;
    // Each key fills the questions of the section it follows, so the two 1-2 keys reach different
    // questions. The √ and × also give the true/false questions their options.
    QTest::newRow("keys of two sections that both count from 1")
        << lines({ u"一、单选题", u"1．甲", u"A．a B．b", u"2．乙", u"A．a B．b", u"答案：1-2 AB",
                   u"二、判断题", u"1．丙", u"2．丁", u"答案：1．√ 2．×" })
        << list({ u"甲 | A=a,B=b | A", u"乙 | A=a,B=b | B", u"丙 | A=正确,B=错误 | A",
                  u"丁 | A=正确,B=错误 | B" })
        << 4 << 0;
    // The key repeats the section titles, which tell which question 1 each answer belongs to. The
    // short answer spans two lines.
    QTest::newRow("answer section with its own section titles")
        << lines({ u"一、选择题", u"1．甲", u"A．a B．b", u"二、简答题", u"1．乙", u"参考答案", u"一、选择题",
                   u"1．B", u"二、简答题", u"1．要点一", u"要点二" })
        << list({ u"甲 | A=a,B=b | B", u"乙 |  | 要点一⏎要点二" }) << 2 << 0;
    // ABD and B、C both become answers written without separators.
    QTest::newRow("multi-select in a key")
        << lines({ u"1．甲", u"A．a B．b C．c D．d", u"2．乙", u"A．a B．b C．c D．d",
                   u"答案：1．ABD 2．B、C" })
        << list({ u"甲 | A=a,B=b,C=c,D=d | ABD", u"乙 | A=a,B=b,C=c,D=d | BC" }) << 2 << 0;
    // Each spelling of true and false (√, ×, 对, 错误, T) becomes option A or B. A blank bracket, or
    // no answer at all, leaves ∅.
    QTest::newRow("true/false in every spelling")
        << lines({ u"判断题", u"1．甲（√）", u"2．乙（×）", u"3．丙", u"答案：对", u"4．丁", u"答案：错误",
                   u"5．戊", u"答案：T", u"6．己（ ）", u"7．庚" })
        << list({ u"甲（ ） | A=正确,B=错误 | A", u"乙（ ） | A=正确,B=错误 | B", u"丙 | A=正确,B=错误 | A",
                  u"丁 | A=正确,B=错误 | B", u"戊 | A=正确,B=错误 | A", u"己（ ） | A=正确,B=错误 | ∅",
                  u"庚 | A=正确,B=错误 | ∅" })
        << 0 << 0;
    // Collected banks run past 9999 questions, and so do their keys.
    QTest::newRow("five-digit numbers and their key")
        << lines({ u"9999．甲", u"A．a B．b", u"10000．乙", u"A．a B．b", u"10001．丙", u"A．a B．b",
                   u"参考答案：9999-10001 BAB" })
        << list({ u"甲 | A=a,B=b | B", u"乙 | A=a,B=b | A", u"丙 | A=a,B=b | B" }) << 3 << 0;
    QTest::newRow("near miss: a number list in a stem is no key")
        << lines({ u"1．下列年份中", u"1. A 2. B 两种说法", u"A．a B．b" })
        << list({ u"下列年份中⏎1. A 2. B 两种说法 | A=a,B=b | ∅" }) << 0 << 0;
    // 对 at the start of an answer word is no true/false answer, so the question gets no options.
    QTest::newRow("near miss: words that start like true/false marks")
        << lines({ u"1．简述对称性", u"答：对称是一种美" }) << list({ u"简述对称性 |  | 对称是一种美" }) << 0
        << 0;
}

void TestBankReader::answerKeys()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, keyAnswers);
    QFETCH(int, keyConflicts);
    const BankReading reading = BankReader::read(text);
    QCOMPARE(describe(reading.questions), expected);
    QCOMPARE(reading.keyAnswers, keyAnswers);
    QCOMPARE(reading.keyConflicts, keyConflicts);
    // The flags set on the questions must add up to the total the reading reports.
    int marked = 0;
    for (const ParsedQuestion &q : reading.questions)
        marked += q.keyConflict ? 1 : 0;
    QCOMPARE(marked, keyConflicts);
}

void TestBankReader::furnitureAndNoise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The title, the class line, the time limit and the numbered notices under 注意事项 are all
    // dropped; the notices' 1．and 2．do not become questions.
    QTest::newRow("title, head of the paper and notices") << lines(
        { u"2024—2025学年第二学期期末考试", u"高二 数学", u"姓名：_______ 班级：_______",
          u"（考试时间：120分钟 满分：150分）", u"注意事项：", u"1．答题前，考生务必将姓名填写在答题卡上。",
          u"2．考试结束后，将答题卡交回。", u"一、选择题（本大题共2小题，每小题5分）", u"1．甲", u"A．a B．b",
          u"2．乙", u"A．a B．b" }) << list({ u"甲 | A=a,B=b | ∅", u"乙 | A=a,B=b | ∅" });
    // Page footers, page numbers, binding lines and score table rows vanish between questions
    // without joining their options.
    QTest::newRow("score tables, footers and binding lines")
        << lines({ u"得分 | 评卷人", u"1．甲", u"A．a B．b", u"第1页 共4页", u"数学试卷 第 2 页（共 4 页）",
                   u"- 3 -", u"……………装……………订……………线……………", u"2．乙", u"A．a B．b", u"题号 一 二 三 总分" })
        << list({ u"甲 | A=a,B=b | ∅", u"乙 | A=a,B=b | ∅" });
    // Chat senders with times, picture marks, recall notices and short replies are all removed.
    QTest::newRow("chat senders, pictures, recalls and thanks")
        << lines({ u"王老师 20:15", u"1. 甲", u"A. a", u"B. b", u"[图片]", u"李明 20:16", u"收到👌",
                   u"张三 撤回了一条消息", u"2024-03-05 20:17:03 王老师", u"2. 乙", u"A. a", u"B. b", u"好的",
                   u"谢谢老师！" })
        << list({ u"甲 | A=a,B=b | ∅", u"乙 | A=a,B=b | ∅" });
    // Material that introduces later questions is put in front of the next question's stem.
    QTest::newRow("a text introducing questions goes with the next one")
        << lines({ u"1．甲", u"A．a B．b", u"阅读下面的材料，完成2～3题。", u"材料正文。", u"2．乙",
                   u"A．a B．b" })
        << list({ u"甲 | A=a,B=b | ∅", u"阅读下面的材料，完成2～3题。⏎材料正文。⏎乙 | A=a,B=b | ∅" });
    // 第12页 and 姓名 inside sentences do not make these lines count as furniture.
    QTest::newRow("near miss: sentences that mention pages and names stay")
        << lines({ u"1．课本第12页的例题说明了什么", u"答：姓名与班级的关系" })
        << list({ u"课本第12页的例题说明了什么 |  | 姓名与班级的关系" });
}

void TestBankReader::furnitureAndNoise()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(BankReader::read(text).questions), expected);
}

void TestBankReader::explanationsKeptApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("explanations");

    // 【分析】 and 【点睛】 under one question join into a single explanation with a line break between
    // them.
    QTest::newRow("every label, with its lines")
        << lines({ u"1、甲", u"答案：A", u"解析：第一行", u"第二行", u"2、乙", u"答：二", u"【分析】说明",
                   u"【点睛】要点", u"3、丙", u"答案：B。解析：在答案后" })
        << list({ u"A", u"二", u"B" }) << list({ u"第一行⏎第二行", u"说明⏎要点", u"在答案后" });
    // In a worked solution the letter after 故选 is the answer, and the 【解答】 text without its label
    // is the explanation.
    QTest::newRow("worked solution: the answer from 故选")
        << lines({ u"1．题", u"A．a B．b C．c", u"【解答】解：逐项判断", u"故选：C．" }) << list({ u"C" })
        << list({ u"解：逐项判断" });
    // The true/false word becomes answer B, and the reason after 。 becomes the explanation.
    QTest::newRow("true/false answer with its reason")
        << lines({ u"1．甲", u"答案：错误。因为乙" }) << list({ u"B" }) << list({ u"因为乙" });
}

void TestBankReader::explanationsKeptApart()
{
    QFETCH(QString, text);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, explanations);
    const BankReading reading = BankReader::read(text);
    QStringList gotAnswers;
    for (const ParsedQuestion &q : reading.questions)
        gotAnswers.append(q.answer ? escaped(*q.answer) : QStringLiteral("∅"));
    QCOMPARE(gotAnswers, answers);
    QCOMPARE(explanationsOf(reading.questions), explanations);
}

void TestBankReader::keyEntries_data()
{
    QTest::addColumn<QString>("line");
    // single lets a lone pair count as a key, as inside an answer section. Without it, a line
    // holding just one pair yields nothing.
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("expected"); // "1=B 2=C", empty when not a key

    // A number may be followed by ．, . or 、.
    QTest::newRow("pairs") << QStringLiteral("1．B 2．C 3、D") << false << QStringLiteral("1=B 2=C 3=D");
    QTest::newRow("glued pairs") << QStringLiteral("1.B2.C") << false << QStringLiteral("1=B 2=C");
    // A range hands out its letters one per number, and a ～ range works with √ and × too.
    QTest::newRow("ranges") << QStringLiteral("1-5 BCADB 6～7：√×") << false
                            << QStringLiteral("1=B 2=C 3=A 4=D 5=B 6=√ 7=×");
    // Bracketed and circled numbers both give numbers, and ① reads as 1, so a number may repeat in
    // the result.
    QTest::newRow("bracketed and circled numbers")
        << QStringLiteral("(1)A (2)C ①B") << false << QStringLiteral("1=A 2=C 1=B");
    QTest::newRow("multi-select") << QStringLiteral("1．ABD 2．BC") << false << QStringLiteral("1=ABD 2=BC");
    // True/false words come back as written and are not turned into letters here.
    QTest::newRow("true/false words")
        << QStringLiteral("1．对 2．错 3．T 4．F") << false << QStringLiteral("1=对 2=错 3=T 4=F");
    QTest::newRow("one pair only inside an answer section")
        << QStringLiteral("1．B") << true << QStringLiteral("1=B");
    QTest::newRow("near miss: one pair alone") << QStringLiteral("1．B") << false << QString();
    // 1-5 needs five answers, so three letters make the line no key.
    QTest::newRow("near miss: a range of the wrong length")
        << QStringLiteral("1-5 BCA") << false << QString();
    // B超, CT, Book and Cat start with letters but are words, and neither line yields entries.
    QTest::newRow("near miss: words after a letter")
        << QStringLiteral("1. B超检查 2. CT") << false << QString();
    QTest::newRow("near miss: a word") << QStringLiteral("1. Book 2. Cat") << false << QString();
    QTest::newRow("near miss: numbers only") << QStringLiteral("1 2 3") << false << QString();
}

void TestBankReader::keyEntries()
{
    QFETCH(QString, line);
    QFETCH(bool, single);
    QFETCH(QString, expected);
    QStringList got;
    // The entries are written as number=answer and joined by spaces to compare with the expected
    // string.
    for (const KeyEntry &e : AnswerKey::entriesOf(AnswerKey::fold(line), single))
        got.append(QString::number(e.number) + u'=' + e.answer);
    QCOMPARE(got.join(u' '), expected);
}

void TestBankReader::choiceLetters_data()
{
    QTest::addColumn<QString>("answer");
    // choiceLetters returns the option letters an answer names, upper-cased, folded to ASCII,
    // sorted and without repeats, or nothing when the answer is not made of these options'
    // letters.
    QTest::addColumn<QString>("expected"); // empty: not letters of these options

    QTest::newRow("one letter") << QStringLiteral("B") << QStringLiteral("B");
    QTest::newRow("lower case") << QStringLiteral(" b ") << QStringLiteral("B");
    QTest::newRow("full width") << QStringLiteral("Ｃ") << QStringLiteral("C");
    QTest::newRow("sorted, separators gone") << QStringLiteral("D、A,B") << QStringLiteral("ABD");
    QTest::newRow("spaces between") << QStringLiteral("B C D") << QStringLiteral("BCD");
    QTest::newRow("repeats once") << QStringLiteral("AAB") << QStringLiteral("AB");
    QTest::newRow("选 before") << QStringLiteral("选B") << QStringLiteral("B");
    // The option text after the letter and its stop is ignored.
    QTest::newRow("letter and its text") << QStringLiteral("B．北京") << QStringLiteral("B");
    QTest::newRow("near miss: a letter not among the options") << QStringLiteral("E") << QString();
    // A sentence that mentions A and B gives no letters.
    QTest::newRow("near miss: a sentence") << QStringLiteral("因为A比B大") << QString();
    QTest::newRow("near miss: an English word") << QStringLiteral("Bed") << QString();
}

void TestBankReader::choiceLetters()
{
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    const OptionMap options { { QStringLiteral("A"), QStringLiteral("a") },
                              { QStringLiteral("B"), QStringLiteral("b") },
                              { QStringLiteral("C"), QStringLiteral("c") },
                              { QStringLiteral("D"), QStringLiteral("d") } };
    QCOMPARE(AnswerKey::choiceLetters(answer, options).value_or(QString()), expected);
}

void TestBankReader::hugeAndHostileInputReturns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("questions");
    // addHostileRows adds its own rows with these two columns before the large ones built here.
    addHostileRows();

    // Most texts below are about two million characters long, made by repeating one pattern.
    const qsizetype big = 2'000'000;
    // Paired bold marks are decoration: what is left is an empty question start.
    QTest::newRow("a line of bold marks") << QStringLiteral("1、") + QString(big, QLatin1Char('*')) << 0;
    // Option letters that never form a run stay as text of the one question.
    QTest::newRow("option letters without a run")
        << QStringLiteral("1、题 ") + QStringLiteral("A. ").repeated(big / 3) << 1;
    // The text opens with an option A and then repeats a (C) that never follows a B; it yields one
    // question.
    QTest::newRow("an option run's next letter never comes")
        << QStringLiteral("A. ") + QStringLiteral("(C) x ").repeated(big / 6) << 1;
    // A long run of open brackets with a closing letter only at the very end still returns one
    // question.
    QTest::newRow("open brackets without a letter")
        << QStringLiteral("1、题 ") + QStringLiteral("（ ").repeated(big / 2) + QStringLiteral("B）") << 1;
    QTest::newRow("unclosed tags") << QStringLiteral("1、") + QStringLiteral("<summary").repeated(big / 8)
                                   << 1;
    // A million disclosures or headings with no numbers yield no question.
    QTest::newRow("a million disclosures") << QStringLiteral("<details>\n").repeated(1'000'000) << 0;
    QTest::newRow("a million headings") << QStringLiteral("## 标题\n").repeated(1'000'000) << 0;
    // A million empty answer labels still leave the one question.
    QTest::newRow("a million answer labels alone")
        << QStringLiteral("1、题\n") + QStringLiteral("答案：\n").repeated(1'000'000) << 1;
    // A million lines of letters glued to text, outside any code fence, stay with the one
    // question.
    QTest::newRow("a million glued lines")
        << QStringLiteral("1、题\n") + QStringLiteral("A甲\n").repeated(1'000'000) << 1;
}

void TestBankReader::hugeAndHostileInputReturns()
{
    QFETCH(QString, text);
    QFETCH(int, questions);
    // Only the count is checked; the test needs read to return at all on these inputs.
    QCOMPARE(BankReader::read(text).questions.size(), questions);
}

void TestBankReader::randomTextReturnsWellFormedQuestions()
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
    // A fixed seed makes every run try the same texts, so a failure repeats.
    QRandomGenerator rng(20261216);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Up to 59 pieces per text. About one piece in eight is a random UTF-16 code unit, which
        // may be a lone surrogate.
        const int length = int(rng.bounded(60));
        for (int i = 0; i < length; ++i) {
            if (rng.bounded(8) == 0)
                text += QChar(char16_t(rng.bounded(0x10000)));
            else
                text += pieces.at(rng.bounded(int(pieces.size())));
        }
        const BankReading reading = BankReader::read(text);
        // Each check prints the failing text, so it can be added as a fixed row.
        QVERIFY2(reading.explanations >= 0, qPrintable(text));
        for (const ParsedQuestion &q : reading.questions) {
            // Every question returned has content, no carriage return survives in a stem, and each
            // option key is a single letter.
            QVERIFY2(!q.isEmpty(), qPrintable(text));
            QVERIFY2(!q.stem.contains(QLatin1Char('\r')), qPrintable(text));
            // Option keys are compared as strings and must lie from A to H.
            for (const auto &entry : q.options)
                QVERIFY2(entry.first.size() == 1 && entry.first >= QStringLiteral("A")
                             && entry.first <= QStringLiteral("H"),
                         qPrintable(text));
        }
    }
}

QTEST_GUILESS_MAIN(TestBankReader)
#include "tst_bank_reader.moc"
