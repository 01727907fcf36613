/*
 * Tests the PDF text path: radical code points mapped to ideographs, tidying of recognised text,
 * and extraction from generated PDFs with text, blank and scanned pages. It also covers the error
 * reason and message for each refused file, and the progress and cancellation hooks. Each test
 * writes its PDFs with DocumentFixtures into the m_dir temporary directory, which is removed with
 * the test object. Scanned pages are checked by character accuracy rather than exact text.
 */
#include "document_fixtures.h"
#include "documents/pdf_text_extractor.h"
#include "text/radicals.h"
#include "text/txt_parser_service.h"

#include <QTemporaryDir>
#include <QTest>

using Reason = DocumentTextError::Reason;
// Registers the enum so it can serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DocumentTextError::Reason)

class TestPdfTextExtractor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Incremented once per extracts row, so rows write extract-1.pdf, extract-2.pdf and so on
    // instead of overwriting one file.
    int m_files = 0;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void radicalsBecomeIdeographs_data();
    void radicalsBecomeIdeographs();
    void tidiesRecognisedText_data();
    void tidiesRecognisedText();
    void extracts_data();
    void extracts();
    void scannedBankParsesLikeTheTextOne();
    void refuses_data();
    void refuses();
    void reportsProgressAndStopsWhenCancelled();
    void stopsInsideRecognitionWhenCancelled();
};

void TestPdfTextExtractor::radicalsBecomeIdeographs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Kangxi radicals as Qt writes them")
        << QStringLiteral("中国的⾸都；⼴州") << QStringLiteral("中国的首都；广州");
    QTest::newRow("CJK Radicals Supplement, which NFKC leaves alone")
        << QStringLiteral("⻓沙，⻓期") << QStringLiteral("长沙，长期");
    // U+2E87 maps to an ideograph outside the BMP, so the expected text is a surrogate pair and is
    // longer than the input.
    QTest::newRow("radical of an ideograph outside the BMP")
        << QStringLiteral("\u2E87") << QString::fromUcs4(U"\U00020628");
    QTest::newRow("full-width punctuation and digits stay")
        << QStringLiteral("１、答：（Ａ）？") << QStringLiteral("１、答：（Ａ）？");
    QTest::newRow("code points without an equivalent stay")
        << QStringLiteral("\u2E80\u2E9A\u2FDF") << QStringLiteral("\u2E80\u2E9A\u2FDF");
}

void TestPdfTextExtractor::radicalsBecomeIdeographs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Radicals::toIdeographs(text), expected);
}

void TestPdfTextExtractor::tidiesRecognisedText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank lines between text lines go")
        << QStringLiteral("1、甲\n\n\n答案：乙\n\n") << QStringLiteral("1、甲\n答案：乙");
    QTest::newRow("spaces between Chinese characters go")
        << QStringLiteral("中 国 的  首都，  是") << QStringLiteral("中国的首都，是");
    QTest::newRow("spaces next to Latin text stay")
        << QStringLiteral("A. 上海 B. 北京 apple 苹果") << QStringLiteral("A. 上海 B. 北京 apple 苹果");
    // Only a comma right after a leading option letter turns into a full-width full stop; the
    // comma in "A，B两项" and the list "A,B,C" stay as written.
    QTest::newRow("an option letter's full stop read as a comma")
        << QStringLiteral("A，细胞膜主要由脂质组成\nB,糖蛋白\n答：A，B两项\nA,B,C")
        << QStringLiteral("A．细胞膜主要由脂质组成\nB．糖蛋白\n答：A，B两项\nA,B,C");
    QTest::newRow("lines are trimmed")
        << QStringLiteral("  答: 从实际出发  ") << QStringLiteral("答: 从实际出发");
}

void TestPdfTextExtractor::tidiesRecognisedText()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(PdfTextExtractor::tidyOcrText(raw), expected);
}

void TestPdfTextExtractor::extracts_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ocr");
    QTest::addColumn<double>("minAccuracy"); // 1.0: exactly `expected`

    const QString bank = DocumentFixtures::sampleBank();
    QTest::newRow("Chinese text page, radicals mapped back") << QStringList { bank } << bank << false << 1.0;
    QTest::newRow("text pages in order, one line break between")
        << QStringList { QStringLiteral("1、甲\n答案：乙"), QStringLiteral("2、丙\n答案：丁") }
        << QStringLiteral("1、甲\n答案：乙\n2、丙\n答案：丁") << false << 1.0;
    // A page with no text still counts towards result.pages, here 1, and gives empty text.
    QTest::newRow("empty page") << QStringList { QString() } << QString() << false << 1.0;
    QTest::newRow("scanned page read by OCR")
        << QStringList { QStringLiteral("scan:") + bank } << bank << true << 0.9;
    // The blank middle page adds no line, so the expected text joins the first and third pages
    // with one line break. A single scanned page is enough to make ocr true.
    QTest::newRow("text, blank and scanned pages")
        << QStringList { QStringLiteral("1、甲乙丙\n答案：丁"), QString(),
                         QStringLiteral("scan:2、中国的首都是哪座城市？\n答案：北京") }
        << QStringLiteral("1、甲乙丙\n答案：丁\n2、中国的首都是哪座城市？\n答案：北京") << true << 0.9;
}

void TestPdfTextExtractor::extracts()
{
    QFETCH(QStringList, pages);
    QFETCH(QString, expected);
    QFETCH(bool, ocr);
    QFETCH(double, minAccuracy);

    const QString file = path(QStringLiteral("extract-%1.pdf").arg(++m_files));
    QVERIFY(DocumentFixtures::writeMixedPdf(file, pages));
    const DocumentText result = PdfTextExtractor::extract(file);
    QCOMPARE(result.pages, pages.size());
    QCOMPARE(result.ocr, ocr);
    // Rows at 1.0 compare exactly. Lower values let OCR output pass with a few wrong characters,
    // and the failure message prints the share and the text.
    if (minAccuracy >= 1.0) {
        QCOMPARE(result.text, expected);
    } else {
        const double accuracy = DocumentFixtures::characterAccuracy(expected, result.text);
        QVERIFY2(accuracy >= minAccuracy,
                 qPrintable(QStringLiteral("%1 right of:\n%2").arg(QString::number(accuracy), result.text)));
    }
}

void TestPdfTextExtractor::scannedBankParsesLikeTheTextOne()
{
    const QString file = path(QStringLiteral("scanned-bank.pdf"));
    QVERIFY(DocumentFixtures::writeScannedPdf(file, { DocumentFixtures::sampleBank() }));
    // Runs the scanned sample bank through OCR and then the text parser; the parse must find the
    // same three questions, four options and answer B as the text bank.
    const QList<ParsedQuestion> parsed = TxtParserService::parse(PdfTextExtractor::extract(file).text);
    QCOMPARE(parsed.size(), 3);
    QCOMPARE(parsed[0].options.size(), 4);
    QCOMPARE(parsed[0].answer, QStringLiteral("B"));
    // Questions 2 and 3 only need some answer, since OCR may alter their answer text.
    QVERIFY(parsed[1].answer && parsed[2].answer);
}

void TestPdfTextExtractor::refuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written unless null
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("message");

    // A null byte array means no file is written, so extract sees a missing path.
    QTest::newRow("missing file") << QStringLiteral("missing.pdf") << QByteArray() << Reason::Unreadable
                                  << QStringLiteral("文件不存在");
    QTest::newRow("text file named .pdf") << QStringLiteral("bank.pdf") << QByteArray("1、题\n答案：甲\n")
                                          << Reason::NotPdf << QStringLiteral("这不是 PDF 文件");
    // QByteArray("") is empty but not null, so an empty file is written, unlike the missing-file
    // row.
    QTest::newRow("empty file") << QStringLiteral("empty.pdf") << QByteArray("") << Reason::NotPdf
                                << QStringLiteral("这不是 PDF 文件");
    QTest::newRow("damaged: header, then garbage")
        << QStringLiteral("damaged.pdf") << QByteArray("%PDF-1.7\n\x93\x8c\x8b\x9e garbage obj << /Type")
        << Reason::Damaged << QStringLiteral("文件过于复杂或已损坏，无法读取");
    QTest::newRow("password protected") << QStringLiteral("locked.pdf") << QByteArray() << Reason::Locked
                                        << QStringLiteral("PDF 有密码保护，请先在其他应用里去掉密码再导入");
}

void TestPdfTextExtractor::refuses()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(Reason, reason);
    QFETCH(QString, message);
    const QString file = path(name);
    // The Locked case goes first because its bytes column is null and would otherwise leave no
    // file.
    if (reason == Reason::Locked)
        QVERIFY(DocumentFixtures::writeLockedPdf(file));
    else if (!bytes.isNull())
        QVERIFY(DocumentFixtures::writeFile(file, bytes));
    // Failures arrive as a thrown DocumentTextError; if extract returns instead, QFAIL shows the
    // text it produced.
    try {
        const DocumentText result = PdfTextExtractor::extract(file);
        QFAIL(qPrintable(QStringLiteral("extracted: ") + result.text));
    } catch (const DocumentTextError &e) {
        QCOMPARE(e.reason(), reason);
        QCOMPARE(e.message(), message);
    }
}

void TestPdfTextExtractor::reportsProgressAndStopsWhenCancelled()
{
    const QString file = path(QStringLiteral("three.pdf"));
    QVERIFY(DocumentFixtures::writeTextPdf(
        file, { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") }));

    QStringList seen;
    PdfTextExtractor::Hooks hooks;
    // The hook receives the 1-based page number and the page count.
    hooks.progress = [&](int page, int count) {
        seen.append(QStringLiteral("%1/%2").arg(QString::number(page), QString::number(count)));
    };
    QCOMPARE(PdfTextExtractor::extract(file, hooks).text, QStringLiteral("甲\n乙\n丙"));
    QCOMPARE(seen, QStringList({ QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3") }));

    seen.clear();
    // Cancels once two pages have reported. The expected list stops at 2/3, so the third page is
    // checked before it reports, and extract throws Cancelled instead of returning partial text.
    hooks.isCancelled = [&] { return seen.size() >= 2; };
    try {
        PdfTextExtractor::extract(file, hooks);
        QFAIL("not cancelled");
    } catch (const DocumentTextError &e) {
        QCOMPARE(e.reason(), Reason::Cancelled);
    }
    QCOMPARE(seen, QStringList({ QStringLiteral("1/3"), QStringLiteral("2/3") }));
}

void TestPdfTextExtractor::stopsInsideRecognitionWhenCancelled()
{
    const QString file = path(QStringLiteral("scan.pdf"));
    QVERIFY(DocumentFixtures::writeScannedPdf(file, { DocumentFixtures::sampleBank() }));
    bool cancel = false;
    PdfTextExtractor::Hooks hooks;
    // Cancelled once the only page has started: only recognition itself can notice.
    hooks.progress = [&](int, int) { cancel = true; };
    hooks.isCancelled = [&] { return cancel; };
    // Any DocumentTextError passes here; the reason is not checked.
    QVERIFY_THROWS_EXCEPTION(DocumentTextError, PdfTextExtractor::extract(file, hooks));
}

QTEST_MAIN(TestPdfTextExtractor)
#include "tst_pdf_text_extractor.moc"
