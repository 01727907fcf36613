/*
 * Checks the asynchronous reader that runs the document worker away from the GUI thread. read
 * returns a QFuture<DocumentText>. The future reports each page through its progress value and
 * progress text, and finishes with the text or with a failure. DocumentTextReader::result takes
 * the outcome from the future and throws DocumentTextError for a refusal, an empty path or a
 * cancelled read. Cancelling the future stops the read before the last page.
 */
#include "document_fixtures.h"
#include "worker_document_reader.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestWorkerDocumentReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One reader serves every test in turn.
    WorkerDocumentReader m_reader;

private Q_SLOTS:

    void readsOffTheGuiThreadWithProgress()
    {
        const QString file = m_dir.filePath(QStringLiteral("bank.pdf"));
        QVERIFY(DocumentFixtures::writeMixedPdf(
            file, { DocumentFixtures::sampleBank(), QString(), QStringLiteral("3、第三页\n答案：有") }));
        QFutureWatcher<DocumentText> watcher;
        QStringList pages;
        connect(&watcher, &QFutureWatcher<DocumentText>::progressTextChanged, this,
                [&](const QString &text) { pages.append(text); });
        // The read happens off this thread, so the spy waits up to 30 seconds for the future to
        // finish.
        QSignalSpy finished(&watcher, &QFutureWatcher<DocumentText>::finished);
        watcher.setFuture(m_reader.read(file));
        QVERIFY(finished.wait(30000));
        const DocumentText result = DocumentTextReader::result(watcher.future());
        QCOMPARE(result.pages, 3);
        QCOMPARE(result.ocr, false);
        QVERIFY(result.text.startsWith(QStringLiteral("1、中国的首都")));
        QVERIFY(result.text.endsWith(QStringLiteral("3、第三页\n答案：有")));
        // Signals may be merged on the way; the last page is always reported.
        QVERIFY2(!pages.isEmpty() && pages.last() == QStringLiteral("第 3/3 页"),
                 qPrintable(pages.join(u',')));
    }

    void failsWithTheReasonInChinese()
    {
        const QString file = m_dir.filePath(QStringLiteral("notes.pdf"));
        QVERIFY(DocumentFixtures::writeFile(file, "1、题\n答案：甲\n"));
        try {
            DocumentTextReader::result(m_reader.read(file));
            QFAIL("a text file was read as a PDF");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.reason(), DocumentTextError::Reason::NotPdf);
            QCOMPARE(e.message(), QStringLiteral("这不是 PDF 文件"));
        }
        try {
            // An empty path is refused with its own message, before any file is read.
            DocumentTextReader::result(m_reader.read(QString()));
            QFAIL("a read without a path succeeded");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.message(), QStringLiteral("没有给出文件路径"));
        }
    }

    void cancellingStopsTheWorker()
    {
        // Ten scanned pages take several seconds; cancelled on the first, the worker ends at once.
        const QString file = m_dir.filePath(QStringLiteral("scans.pdf"));
        QStringList scans;
        for (int i = 0; i < 10; ++i)
            scans.append(DocumentFixtures::sampleBank());
        QVERIFY(DocumentFixtures::writeScannedPdf(file, scans));
        QFuture<DocumentText> call = m_reader.read(file);
        // Polls until the first page is recognised, so the cancel lands while the worker is
        // running.
        QTRY_VERIFY(call.progressValue() >= 1);
        call.cancel();
        call.waitForFinished();
        QVERIFY(call.isCanceled());
        QCOMPARE(call.resultCount(), 0);
        // A cancelled future holds no result, so asking for one throws.
        QVERIFY_THROWS_EXCEPTION(DocumentTextError, DocumentTextReader::result(call));
        // A page's recognition notices the cancel within a fraction of its time.
        QVERIFY2(call.progressValue() < 10, "the worker ran to the end");
    }
};

QTEST_MAIN(TestWorkerDocumentReader)
#include "tst_worker_document_reader.moc"
