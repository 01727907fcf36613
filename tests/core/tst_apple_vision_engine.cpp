/*
 * Tests AppleVisionEngine over a MethodChannel whose native side is a test lambda. readReply turns
 * a native reply into a map with exactly three entries: text, pages and ocr. Missing or null
 * entries become an empty string, 0 and false, other entries are dropped, and an entry of the
 * wrong type throws ChannelError. pdfToText sends the method pdfToText with a path argument, and
 * result gives back the read reply or rethrows the failure unchanged. cleanup resets every channel
 * so that a native side registered by one test cannot answer the next.
 */
#include "platform/method_channel.h"
#include "services/apple_vision_engine.h"

#include <QPromise>
#include <QTest>

namespace {
// The map readReply is expected to return: the three kept entries with these values.
QVariantMap reply(const QString &text, int pages, bool ocr)
{
    return { { QStringLiteral("text"), text },
             { QStringLiteral("pages"), pages },
             { QStringLiteral("ocr"), ocr } };
}
} // namespace

class TestAppleVisionEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MethodChannel::resetAll(); }

    void readsReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("full reply") << QVariant(reply(QStringLiteral("1、题"), 3, true))
                                    << reply(QStringLiteral("1、题"), 3, true);
        // An invalid QVariant reads like an empty map, so all three entries take their defaults.
        QTest::newRow("empty reply") << QVariant() << reply(QString(), 0, false);
        QTest::newRow("empty map") << QVariant(QVariantMap()) << reply(QString(), 0, false);
        QTest::newRow("no ocr entry: not recognised")
            << QVariant(QVariantMap { { QStringLiteral("text"), QStringLiteral("甲") } })
            << reply(QStringLiteral("甲"), 0, false);
        QTest::newRow("null entries count as missing")
            << QVariant(QVariantMap { { QStringLiteral("text"), QVariant::fromValue(nullptr) },
                                      { QStringLiteral("ocr"), QVariant::fromValue(nullptr) } })
            << reply(QString(), 0, false);
        // A qint64 page count is accepted and read back as the int 40.
        QTest::newRow("pages as a 64-bit number")
            << QVariant(QVariantMap { { QStringLiteral("pages"), qint64(40) } })
            << reply(QString(), 40, false);
        QTest::newRow("extra entries are dropped")
            << QVariant(QVariantMap { { QStringLiteral("lang"), QStringLiteral("zh") } })
            << reply(QString(), 0, false);
    }
    void readsReplies()
    {
        QFETCH(QVariant, reply);
        QFETCH(QVariantMap, expected);
        QCOMPARE(AppleVisionEngine::readReply(reply), expected);
    }

    void refusesMalformedReplies_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::newRow("text is a number") << QVariant(QVariantMap { { QStringLiteral("text"), 42 } });
        QTest::newRow("ocr is text") << QVariant(
            QVariantMap { { QStringLiteral("ocr"), QStringLiteral("yes") } });
        // A fraction is refused, not rounded, so pages must be a whole number.
        QTest::newRow("pages is a fraction") << QVariant(QVariantMap { { QStringLiteral("pages"), 1.5 } });
        QTest::newRow("reply is a list") << QVariant(QVariantList { QStringLiteral("甲") });
        QTest::newRow("reply is text") << QVariant(QStringLiteral("甲"));
    }
    void refusesMalformedReplies()
    {
        QFETCH(QVariant, reply);
        QVERIFY_THROWS_EXCEPTION(ChannelError, AppleVisionEngine::readReply(reply));
    }

    void callsTheNativeSide()
    {
        QVariant seen;
        // The fake native side records the method and arguments it receives and answers with a
        // future that is already ready.
        MethodChannel::registerNativeSide(
            AppleVisionEngine::Channel, [&](const QString &method, const QVariant &args) {
                seen = QVariantList { method, args };
                return QtFuture::makeReadyFuture(QVariant(reply(QStringLiteral("甲"), 1, true)));
            });
        const QVariantMap result
            = AppleVisionEngine::result(AppleVisionEngine::pdfToText(QStringLiteral("/tmp/题库.pdf")));
        QCOMPARE(result, reply(QStringLiteral("甲"), 1, true));
        QCOMPARE(seen,
                 QVariant(QVariantList {
                     QStringLiteral("pdfToText"),
                     QVariantMap { { QStringLiteral("path"), QStringLiteral("/tmp/题库.pdf") } } }));
    }

    void failuresReachTheCallerUnchanged()
    {
        // No native side at all.
        try {
            // With nothing registered on the channel, the call fails with MissingPlugin.
            AppleVisionEngine::result(AppleVisionEngine::pdfToText(QStringLiteral("a.pdf")));
            QFAIL("no failure without a native side");
        } catch (const ChannelError &e) {
            QCOMPARE(e.code(), ChannelError::MissingPlugin);
        }

        // The native side's own failure, with its own text.
        MethodChannel::registerNativeSide(AppleVisionEngine::Channel, [](const QString &, const QVariant &) {
            // The promise is started, given a ChannelError and finished, so its future holds that
            // failure. result must rethrow it with its message intact.
            QPromise<QVariant> p;
            p.start();
            p.setException(std::make_exception_ptr(
                ChannelError(QStringLiteral("pdf_error"), QStringLiteral("PDF 文件已损坏，无法打开"))));
            p.finish();
            return p.future();
        });
        try {
            AppleVisionEngine::result(AppleVisionEngine::pdfToText(QStringLiteral("a.pdf")));
            QFAIL("the native failure was lost");
        } catch (const ChannelError &e) {
            QCOMPARE(e.message(), QStringLiteral("PDF 文件已损坏，无法打开"));
        }
    }
};

QTEST_GUILESS_MAIN(TestAppleVisionEngine)
#include "tst_apple_vision_engine.moc"
