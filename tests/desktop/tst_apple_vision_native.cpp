/*
 * Tests AppleVisionEngine::pdfToText through the method channel that AppleVisionNative registers.
 * A PDF is read on a worker that reports page progress as text. A file that is not a PDF fails
 * with a Chinese reason carried by ChannelError. Cancelling stops recognition well before the last
 * page. init registers the native side before each test and cleanup resets every channel, so
 * registrations from one test do not reach the next.
 */
#include "apple_vision_native.h"
#include "document_fixtures.h"
#include "platform/method_channel.h"
#include "services/apple_vision_engine.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAppleVisionNative : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Paired with MethodChannel::resetAll in cleanup.
    void init() { AppleVisionNative::registerSide(); }
    void cleanup() { MethodChannel::resetAll(); }

    // The mixed PDF has three pages: the sample bank, an empty page, and a short third page. The
    // result must count 3 pages with ocr false, and its text must run from the first page's
    // opening question to the third page's text.
    void readsOffTheGuiThreadWithProgress()
    {
        const QString file = m_dir.filePath(QStringLiteral("bank.pdf"));
        QVERIFY(DocumentFixtures::writeMixedPdf(
            file, { DocumentFixtures::sampleBank(), QString(), QStringLiteral("3、第三页\n答案：有") }));
        QFutureWatcher<QVariant> watcher;
        QStringList pages;
        // Connected before setFuture, so progress texts reported early are collected too.
        connect(&watcher, &QFutureWatcher<QVariant>::progressTextChanged, this,
                [&](const QString &text) { pages.append(text); });
        QSignalSpy finished(&watcher, &QFutureWatcher<QVariant>::finished);
        watcher.setFuture(AppleVisionEngine::pdfToText(file));
        // Allows up to 30 seconds for the worker before the test fails.
        QVERIFY(finished.wait(30000));
        // result unwraps the future's QVariant into the map with pages, ocr and text.
        const QVariantMap result = AppleVisionEngine::result(watcher.future());
        QCOMPARE(result.value(QStringLiteral("pages")), QVariant(3));
        QCOMPARE(result.value(QStringLiteral("ocr")), QVariant(false));
        QVERIFY(result.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("1、中国的首都")));
        QVERIFY(
            result.value(QStringLiteral("text")).toString().endsWith(QStringLiteral("3、第三页\n答案：有")));
        // Signals may be merged on the way; the last page is always reported.
        QVERIFY2(!pages.isEmpty() && pages.last() == QStringLiteral("第 3/3 页"),
                 qPrintable(pages.join(u',')));
    }

    void failsWithTheReasonInChinese()
    {
        const QString file = m_dir.filePath(QStringLiteral("notes.pdf"));
        // Plain text saved under a .pdf name.
        QVERIFY(DocumentFixtures::writeFile(file, "1、题\n答案：甲\n"));
        try {
            // result rethrows the worker's failure as ChannelError, and its message is compared
            // exactly.
            AppleVisionEngine::result(AppleVisionEngine::pdfToText(file));
            QFAIL("a text file was read as a PDF");
        } catch (const ChannelError &e) {
            QCOMPARE(e.message(), QStringLiteral("这不是 PDF 文件"));
        }
        // Calling pdfToText over the channel with no arguments also fails. The error surfaces from
        // waitForFinished.
        QVERIFY_THROWS_EXCEPTION(ChannelError,
                                 MethodChannel(AppleVisionEngine::Channel)
                                     .invoke(QStringLiteral("pdfToText"), {})
                                     .waitForFinished());
    }

    void cancellingStopsTheWorker()
    {
        // Ten scanned pages take several seconds; cancelled on the first, the worker ends at once.
        const QString file = m_dir.filePath(QStringLiteral("scans.pdf"));
        QStringList scans;
        for (int i = 0; i < 10; ++i)
            scans.append(DocumentFixtures::sampleBank());
        // Ten scanned pages, each holding the sample bank, so every page needs recognition.
        QVERIFY(DocumentFixtures::writeScannedPdf(file, scans));
        QFuture<QVariant> call = AppleVisionEngine::pdfToText(file);
        // Waits until at least one page is reported, so the cancel lands while the worker is
        // running.
        QTRY_VERIFY(call.progressValue() >= 1);
        call.cancel();
        call.waitForFinished();
        // A cancelled call has no result, and result throws ChannelError instead of returning an
        // empty map.
        QVERIFY(call.isCanceled());
        QCOMPARE(call.resultCount(), 0);
        QVERIFY_THROWS_EXCEPTION(ChannelError, AppleVisionEngine::result(call));
        // A page's recognition notices the cancel within a fraction of its time.
        QVERIFY2(call.progressValue() < 10, "the worker ran to the end");
    }
};

QTEST_MAIN(TestAppleVisionNative)
#include "tst_apple_vision_native.moc"
