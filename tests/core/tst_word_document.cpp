/*
 * Tests WordDocument::extract, which turns .docx and .odt packages into plain text that BankReader
 * can parse. It writes automatic list numbering as the document shows it, flattens tables into
 * rows of cells joined by " | ", drops deletions, field instructions and comments, and refuses
 * unreadable input with a fixed message. Each test builds its package from XML strings with the
 * helpers below and writes it into the temporary directory with DocumentFixtures::writeZip. It
 * then compares the extracted text line by line and, for question banks, the questions BankReader
 * reads from it. The helpers nest as para inside row inside docxBody.
 */
#include "document_fixtures.h"
#include "documents/word_document.h"
#include "parser_cases.h"
#include "text/bank_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using DocumentFixtures::Parts;
using DocumentFixtures::writeZip;

// Namespace declaration spliced into the root element of every WordprocessingML part here, so the
// w: prefix resolves in the document, numbering and styles parts alike.
const QByteArray W = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Wraps body markup in a complete document part and appends an empty sectPr, so the last child of
// the body is never one of the test's own paragraphs or tables.
QByteArray docxBody(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document " + W + "><w:body>" + body
        + "<w:sectPr/></w:body></w:document>";
}

// Builds one paragraph with a single run. With numId 0 and no style it gets no pPr at all, so it
// is unnumbered. For example, para("鲸", 1, 1) becomes an item of list 1 at level 1.
QByteArray para(const QString &text, int numId = 0, int ilvl = 0, const QString &style = {})
{
    QByteArray pPr;
    // The style is written before numPr inside pPr, so a paragraph can carry both.
    if (numId > 0 || !style.isEmpty()) {
        pPr = "<w:pPr>";
        if (!style.isEmpty())
            pPr += "<w:pStyle w:val=\"" + style.toUtf8() + "\"/>";
        if (numId > 0)
            pPr += "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(ilvl) + "\"/><w:numId w:val=\""
                + QByteArray::number(numId) + "\"/></w:numPr>";
        pPr += "</w:pPr>";
    }
    // The text is HTML-escaped before encoding, so "<" or "&" in a test string stays character
    // data. xml:space="preserve" keeps leading and trailing spaces in the run.
    return "<w:p>" + pPr + "<w:r><w:t xml:space=\"preserve\">" + text.toHtmlEscaped().toUtf8()
        + "</w:t></w:r></w:p>";
}

// Each cell string becomes one table cell holding a single unnumbered paragraph.
QByteArray row(const QStringList &cells)
{
    QByteArray out = "<w:tr>";
    for (const QString &c : cells)
        out += "<w:tc>" + para(c) + "</w:tc>";
    return out + "</w:tr>";
}

// Level 0 counts "1．", level 1 letters "A."; list 2 counts on from 1 with its own counter; the
// style "Option" brings level 1 of list 1 with it.
const QByteArray Numbering = "<?xml version=\"1.0\"?><w:numbering " + W
    + "><w:abstractNum w:abstractNumId=\"0\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
      "w:val=\"%1．\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperLetter\"/><w:lvlText "
      "w:val=\"%2.\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"chineseCounting\"/><w:lvlText "
      "w:val=\"%1、\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"2\">"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimalEnclosedCircle\"/><w:lvlText "
      "w:val=\"%1\"/></w:lvl>"
      "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"
      "</w:numbering>";

// The Option style carries numPr for level 1 of numId 1. Paragraphs that name only this style are
// therefore numbered as list 1's letters, which is why "H2O" and "CO2" come out as "A." and "B.".
const QByteArray Styles = "<?xml version=\"1.0\"?><w:styles " + W
    + "><w:style w:styleId=\"Option\"><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId "
      "w:val=\"1\"/></w:numPr></w:pPr>"
      "</w:style></w:styles>";

} // namespace

// All slots write into m_dir, one temporary directory for the whole object, using a distinct file
// name per test.
class TestWordDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTemporaryDir can fail to create its directory; checking here fails each test up front
    // instead of writing to an invalid path.
    void init() { QVERIFY(m_dir.isValid()); }

    // Traces the numbering through. numId 2 (chinese counting, suffix "、") numbers the two section
    // headings "一" and "二". Level 0 of numId 1 keeps one counter across both sections, giving 1,
    // 2, then 3. Its level 1 letters restart at A under each new level-0 item. numId 3 gives
    // circled numbers with no suffix. Each number is followed by one space, and unnumbered answer
    // lines pass through unchanged.
    void autoNumberedBankReadsAsTheDocumentShowsIt()
    {
        const QString path = m_dir.filePath(QStringLiteral("bank.docx"));
        const QByteArray body = para(QStringLiteral("选择题"), 2)
            + para(QStringLiteral("下列属于哺乳动物的是"), 1, 0) + para(QStringLiteral("鲸"), 1, 1)
            + para(QStringLiteral("鲨鱼"), 1, 1) + para(QStringLiteral("答案：A"))
            + para(QStringLiteral("水的化学式是"), 1, 0)
            + para(QStringLiteral("H2O"), 0, 0, QStringLiteral("Option"))
            + para(QStringLiteral("CO2"), 0, 0, QStringLiteral("Option")) + para(QStringLiteral("答案：A"))
            + para(QStringLiteral("简答题"), 2) + para(QStringLiteral("简述光合作用"), 1, 0)
            + para(QStringLiteral("第一点"), 3) + para(QStringLiteral("第二点"), 3);
        // The package holds content types, document, numbering and styles parts; numbering.xml and
        // styles.xml are what let extract resolve the numIds and the Option style.
        QVERIFY(writeZip(path,
                         { { QStringLiteral("[Content_Types].xml"), "<Types/>" },
                           { QStringLiteral("word/document.xml"), docxBody(body) },
                           { QStringLiteral("word/numbering.xml"), Numbering },
                           { QStringLiteral("word/styles.xml"), Styles } }));
        const DocumentText doc = WordDocument::extract(path);
        QCOMPARE(doc.text.split(u'\n'),
                 QStringList({ QStringLiteral("一、 选择题"), QStringLiteral("1． 下列属于哺乳动物的是"),
                               QStringLiteral("A. 鲸"), QStringLiteral("B. 鲨鱼"), QStringLiteral("答案：A"),
                               QStringLiteral("2． 水的化学式是"), QStringLiteral("A. H2O"),
                               QStringLiteral("B. CO2"), QStringLiteral("答案：A"),
                               QStringLiteral("二、 简答题"), QStringLiteral("3． 简述光合作用"),
                               QStringLiteral("① 第一点"), QStringLiteral("② 第二点") }));
        // The third question has no answer line. It is expected with no options and an answer
        // shown as ∅, and its two circled lines stay inside its stem.
        QCOMPARE(describe(BankReader::read(doc.text).questions),
                 list({ u"下列属于哺乳动物的是 | A=鲸,B=鲨鱼 | A", u"水的化学式是 | A=H2O,B=CO2 | A",
                        u"简述光合作用⏎① 第一点⏎② 第二点 |  | ∅" }));
    }

    // Two table shapes are checked. The first is a row of question numbers over a row of answers,
    // which gives question 1 the answer B and question 2 the answer A. The second is a two-column
    // question and answer table, which becomes a question of its own. The "A．a B．b" lines hold two
    // options on one line.
    void tablesBecomeRowsOfCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("tables.docx"));
        const QByteArray body = para(QStringLiteral("1．甲")) + para(QStringLiteral("A．a B．b"))
            + para(QStringLiteral("2．乙")) + para(QStringLiteral("A．a B．b")) + "<w:tbl>"
            + row({ QStringLiteral("题号"), QStringLiteral("1"), QStringLiteral("2") })
            + row({ QStringLiteral("答案"), QStringLiteral("B"), QStringLiteral("A") }) + "</w:tbl>"
            + "<w:tbl>" + row({ QStringLiteral("题目"), QStringLiteral("答案") })
            + row({ QStringLiteral("什么是细胞？"), QStringLiteral("生物体的基本单位") }) + "</w:tbl>";
        // Only document.xml is written, with no numbering or styles part. Extraction must still
        // succeed, and the "1．" numbers here are literal text.
        QVERIFY(writeZip(path, { { QStringLiteral("word/document.xml"), docxBody(body) } }));
        DocumentText doc;
        // A thrown DocumentTextError is turned into a test failure that shows its message, rather
        // than an uncaught exception ending the run.
        try {
            doc = WordDocument::extract(path);
        } catch (const DocumentTextError &e) {
            QFAIL(qPrintable(e.message()));
        }
        // On failure the whole extracted text is printed, to show how the rows were actually
        // joined.
        QVERIFY2(doc.text.contains(QStringLiteral("题号 | 1 | 2\n答案 | B | A")), qPrintable(doc.text));
        QCOMPARE(describe(BankReader::read(doc.text).questions),
                 list({ u"甲 | A=a,B=b | B", u"乙 | A=a,B=b | A", u"什么是细胞？ |  | 生物体的基本单位" }));
    }

    // The deleted run, the PAGE field instruction and the comment reference all drop out. The tab
    // element becomes "\t" and the break becomes "\n". The ideographic space inside the text is
    // kept as it is.
    void revisionsFieldsAndCommentsAreLeftOut()
    {
        const QString path = m_dir.filePath(QStringLiteral("marks.docx"));
        const QByteArray body
            = "<w:p><w:r><w:t>保留</w:t></w:r><w:del><w:r><w:delText>删掉的</w:delText></w:r></w:del>"
              "<w:r><w:tab/><w:t>制表</w:t><w:br/><w:t>换行\u3000全角空格</w:t></w:r>"
              "<w:r><w:instrText> PAGE </w:instrText></w:r><w:commentReference w:id=\"1\"/></w:p>";
        QVERIFY(writeZip(path, { { QStringLiteral("word/document.xml"), docxBody(body) } }));
        QCOMPARE(WordDocument::extract(path).text, QStringLiteral("保留\t制表\n换行\u3000全角空格"));
    }

    // Checks the same features in an OpenDocument text. The list style L1 numbers level 1 as "1"
    // with suffix "．" and level 2 as "A" with suffix ".". A nested list is level 2. text:s with
    // c="2" expands to two spaces, as in "错  ！". The annotation inside "乙题" is dropped. The second
    // top-level item still counts 2 after its nested items.
    void openDocumentListsAndTables()
    {
        const QString path = m_dir.filePath(QStringLiteral("bank.odt"));
        const QByteArray ns = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                              "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";
        const QByteArray content = "<?xml version=\"1.0\"?><office:document-content " + ns
            + "><office:automatic-styles><text:list-style style:name=\"L1\">"
              "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
              "style:num-suffix=\"．\"/>"
              "<text:list-level-style-number text:level=\"2\" style:num-format=\"A\" style:num-suffix=\".\"/>"
              "</text:list-style></office:automatic-styles><office:body><office:text>"
              "<text:p>期末复习</text:p>"
              "<text:list text:style-name=\"L1\"><text:list-item><text:p>甲题</text:p>"
              "<text:list><text:list-item><text:p>对</text:p></text:list-item>"
              "<text:list-item><text:p>错<text:s text:c=\"2\"/>！</text:p></text:list-item></text:list>"
              "</text:list-item><text:list-item><text:p>乙题<office:annotation><text:p>批注</text:p></"
              "office:annotation>"
              "</text:p></text:list-item></text:list>"
              "<table:table><table:table-row><table:table-cell><text:p>题号</text:p></table:table-cell>"
              "<table:table-cell><text:p>1</text:p></table:table-cell></table:table-row></table:table>"
              "</office:text></office:body></office:document-content>";
        // The package holds only a mimetype entry and content.xml, with no manifest or styles
        // part.
        QVERIFY(writeZip(path,
                         { { QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text" },
                           { QStringLiteral("content.xml"), content } }));
        QCOMPARE(WordDocument::extract(path).text.split(u'\n'),
                 QStringList({ QStringLiteral("期末复习"), QStringLiteral("1． 甲题"),
                               QStringLiteral("A. 对"), QStringLiteral("B. 错  ！"),
                               QStringLiteral("2． 乙题"), QStringLiteral("题号 | 1") }));
    }

    // The bytes column holds either raw file contents or one of the markers "zip", "xml" or empty,
    // which refusals turns into a built package.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: a zip with an oversized part
        QTest::addColumn<QString>("message");
        // Four raw bytes written under a .doc name must give LegacyWordText rather than the
        // general damaged message.
        QTest::newRow("legacy .doc") << QStringLiteral("old.doc") << QByteArray("\xD0\xCF\x11\xE0")
                                     << WordDocument::LegacyWordText;
        // Plain text under a .docx name is not a zip at all.
        QTest::newRow("not a zip") << QStringLiteral("fake.docx") << QByteArray("plain text")
                                   << WordDocument::DamagedText;
        // The "zip" marker gives a valid zip whose only part is not word/document.xml.
        QTest::newRow("a zip without a document")
            << QStringLiteral("empty.docx") << QByteArray("zip") << WordDocument::DamagedText;
        // The "xml" marker gives a document part whose elements are never closed.
        QTest::newRow("broken XML") << QStringLiteral("broken.docx") << QByteArray("xml")
                                    << WordDocument::DamagedText;
        QTest::newRow("a part that inflates past the limit")
            << QStringLiteral("bomb.docx") << QByteArray() << WordDocument::DamagedText;
    }

    // Builds the input from the marker, or writes the raw bytes, then expects extract to throw
    // DocumentTextError with exactly the row's message.
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(name);
        if (bytes == "zip") {
            QVERIFY(writeZip(path, { { QStringLiteral("other.xml"), "<a/>" } }));
        } else if (bytes == "xml") {
            QVERIFY(writeZip(path, { { QStringLiteral("word/document.xml"), "<w:document><w:body><w:p>" } }));
        } else if (bytes.isEmpty()) {
            // The part holds MaxPartBytes spaces plus the wrapper markup. Its inflated size is
            // therefore over the limit by exactly the length of the wrapper.
            QVERIFY(writeZip(path,
                             { { QStringLiteral("word/document.xml"),
                                 docxBody(QByteArray(WordDocument::MaxPartBytes, ' ')) } }));
        } else {
            // f is scoped to this branch, so it is closed and flushed before extract opens the
            // same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        try {
            WordDocument::extract(path);
            // Reached only if extract returned normally. Exceptions other than DocumentTextError
            // are not caught here.
            QFAIL("read");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.message(), message);
        }
    }

private:
    // Created once with the test object; init only checks that it is valid.
    QTemporaryDir m_dir;
};

// Runs on a QCoreApplication, since extraction needs no GUI.
QTEST_GUILESS_MAIN(TestWordDocument)
#include "tst_word_document.moc"
