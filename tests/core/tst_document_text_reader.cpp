/*
 * Tests DocumentTextReader::result on futures from the documents reader registered in
 * NativeFeatures. FakeDocuments records each requested path and returns whatever future its answer
 * callback builds. A successful read returns the DocumentText unchanged, while a missing reader,
 * the reader's own failure and a cancelled read each surface as a thrown DocumentTextError.
 * cleanup resets NativeFeatures after each test so a registration never carries into the next one.
 */
#include "native_fakes.h"
#include "platform/document_text_reader.h"
#include "platform/native_features.h"

#include <QPromise>
#include <QTest>

// Reason must be a registered metatype to serve as a QTest data column.
Q_DECLARE_METATYPE(DocumentTextError::Reason)

class TestDocumentTextReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { NativeFeatures::reset(); }

    void readsThroughTheRegisteredReader()
    {
        FakeDocuments fake;
        fake.answer = [](const QString &) {
            return QtFuture::makeReadyFuture(DocumentText { QStringLiteral("甲"), 1, true });
        };
        NativeFeatures::setDocuments(&fake);
        QVERIFY(NativeFeatures::hasDocuments());
        const DocumentText text
            = DocumentTextReader::result(NativeFeatures::documents().read(QStringLiteral("/tmp/题库.pdf")));
        QCOMPARE(text, (DocumentText { QStringLiteral("甲"), 1, true }));
        QCOMPARE(fake.paths, QStringList { QStringLiteral("/tmp/题库.pdf") });
    }

    // No reader, the reader's own failure, a read cancelled before its end: each reaches the caller
    // as a DocumentTextError with a reason and a Chinese text.
    void failuresReachTheCallerUnchanged_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<DocumentTextError::Reason>("reason");
        QTest::addColumn<QString>("message");
        // With no registration, documents() falls back to a reader that fails with Unavailable.
        QTest::newRow("no reader") << false << false << DocumentTextError::Reason::Unavailable
                                   << QStringLiteral("本机没有 PDF 文字识别功能");
        QTest::newRow("the reader's failure") << true << false << DocumentTextError::Reason::Damaged
                                              << QStringLiteral("PDF 文件已损坏，无法打开");
        QTest::newRow("cancelled") << true << true << DocumentTextError::Reason::Cancelled
                                   << QStringLiteral("已取消");
    }
    void failuresReachTheCallerUnchanged()
    {
        QFETCH(bool, registered);
        QFETCH(bool, cancelled);
        QFETCH(DocumentTextError::Reason, reason);
        QFETCH(QString, message);
        FakeDocuments fake;
        fake.answer = [&](const QString &) {
            if (!cancelled)
                return documentFailure(reason, message);
            // The future is cancelled before it finishes and carries no result; result must report
            // this as Cancelled, not as a missing value.
            QPromise<DocumentText> promise;
            promise.start();
            promise.future().cancel();
            promise.finish();
            return promise.future();
        };
        if (registered)
            NativeFeatures::setDocuments(&fake);
        try {
            DocumentTextReader::result(NativeFeatures::documents().read(QStringLiteral("a.pdf")));
            // Reaching this line means result returned instead of throwing.
            QFAIL("the read did not fail");
        } catch (const DocumentTextError &e) {
            QCOMPARE(e.reason(), reason);
            QCOMPARE(e.message(), message);
        }
    }

    void registeringNothingGoesBackToTheNullReader()
    {
        FakeDocuments fake;
        NativeFeatures::setDocuments(&fake);
        // Registering nullptr removes the fake, so the read must fail and the fake must receive no
        // call.
        NativeFeatures::setDocuments(nullptr);
        QVERIFY(!NativeFeatures::hasDocuments());
        QVERIFY_THROWS_EXCEPTION(
            DocumentTextError,
            DocumentTextReader::result(NativeFeatures::documents().read(QStringLiteral("a.pdf"))));
        QVERIFY(fake.paths.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentTextReader)
#include "tst_document_text_reader.moc"
