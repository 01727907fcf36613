// The desktop's read-aloud choices that do not need a running speech daemon: which voice reads
// which language, and how the app's speed scale lands on the engine's.
#include "platform/speech_engine.h"
#include "speech_voices.h"

#include <QTest>

using SpeechVoices::Voice;
// Registering the list type lets QTest use it as a data column; addColumn and QFETCH need it as a
// metatype.
Q_DECLARE_METATYPE(QList<Voice>)

class TestDesktopSpeech : public QObject
{
    Q_OBJECT

    // The voices speech-dispatcher with espeak-ng lists, in its order (a sample).
    static QList<Voice> espeak()
    {
        // The order is deliberate. Two Mandarin voices come before the Pinyin one, and the
        // Caribbean voice comes before the American one with the same en_US locale. The rows below
        // can therefore tell a chosen voice from the first match. Several voices carry the locale
        // "C", so they can be found only by their names.
        return {
            { QStringLiteral("Bishnupriya Manipuri"), QStringLiteral("C") },
            { QStringLiteral("Chinese (Mandarin, latin as English)"), QStringLiteral("C") },
            { QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("C") },
            { QStringLiteral("Hakka Chinese"), QStringLiteral("C") },
            { QStringLiteral("English (Caribbean)"), QStringLiteral("en_US") },
            { QStringLiteral("English (America)"), QStringLiteral("en_US") },
            { QStringLiteral("English (Great Britain)"), QStringLiteral("en_GB") },
            { QStringLiteral("Chinese (Cantonese)"), QStringLiteral("yue_HK") },
        };
    }

private Q_SLOTS:
    void pickVoice_data()
    {
        QTest::addColumn<QList<Voice>>("voices");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected"); // empty: the engine's default voice

        // The tag uses a hyphen ("zh-CN"), while the voices' locales use an underscore, so the two
        // never match as plain strings.
        QTest::newRow("Mandarin by its Pinyin voice, not the first Mandarin one")
            << espeak() << "zh-CN"
            << "Chinese (Mandarin, latin as Pinyin)";
        QTest::newRow("English (America), not the first en_US voice") << espeak() << "en-US"
                                                                      << "English (America)";
        // Index 2 is "Chinese (Mandarin, latin as Pinyin)". Without it, the first Mandarin voice
        // left is the one expected.
        QList<Voice> plain = espeak();
        plain.removeAt(2);
        QTest::newRow("without the Pinyin voice: any Mandarin one") << plain << "zh-CN"
                                                                    << "Chinese (Mandarin, latin as English)";
        // Hakka Chinese has no Mandarin name and only the "C" locale. Xiaoyan has no telling name
        // but does have the zh_CN locale, so the locale alone must pick it.
        QTest::newRow("a zh locale when no voice is named Mandarin")
            << QList<Voice> { { QStringLiteral("Hakka Chinese"), QStringLiteral("C") },
                              { QStringLiteral("Xiaoyan"), QStringLiteral("zh_CN") } }
            << "zh-CN"
            << "Xiaoyan";
        // yue_HK shares the "Chinese" name with Mandarin but is another language, so the engine's
        // default voice is expected.
        QTest::newRow("Cantonese is not Mandarin")
            << QList<Voice> { { QStringLiteral("Chinese (Cantonese)"), QStringLiteral("yue_HK") } } << "zh-CN"
            << "";
        // With no en_US voice, a voice of the same language in another region is taken.
        QTest::newRow("another English when there is no American one")
            << QList<Voice> { { QStringLiteral("English (Great Britain)"), QStringLiteral("en_GB") } }
            << "en-US"
            << "English (Great Britain)";
        QTest::newRow("no voices at all") << QList<Voice>() << "zh-CN"
                                          << "";
    }
    // pick returns an index into voices. A negative index means no voice and compares as an empty
    // name, like the empty expected values above.
    void pickVoice()
    {
        QFETCH(QList<Voice>, voices);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const int i = SpeechVoices::pick(voices, tag);
        QCOMPARE(i >= 0 ? voices.at(i).name : QString(), expected);
    }

    // The rows put 0.5 at the engine's 0. From 0.1 up to 0.5 the scale runs from −1 to 0, so 0.3
    // gives (0.3 − 0.5) × 2.5 = −0.5. From 0.5 up to 1.0 it runs from 0 to 1, so 0.75 gives 0.5.
    // Values outside 0.1 to 1.0 are held at the ends.
    void engineRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("engine");
        QTest::newRow("slowest") << 0.1 << -1.0;
        QTest::newRow("slow") << 0.3 << -0.5;
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("fast") << 0.75 << 0.5;
        QTest::newRow("fastest") << 1.0 << 1.0;
        QTest::newRow("below the scale: slowest") << 0.0 << -1.0;
        QTest::newRow("above the scale: fastest") << 3.0 << 1.0;
    }
    void engineRate()
    {
        QFETCH(double, rate);
        QFETCH(double, engine);
        // A tolerance absorbs floating-point rounding, and the message names the rate of the row
        // that failed.
        QVERIFY2(qAbs(SpeechEngine::engineRate(rate) - engine) < 1e-9, qPrintable(QString::number(rate)));
    }
};

// No GUI application is created, since neither test draws anything.
QTEST_GUILESS_MAIN(TestDesktopSpeech)
#include "tst_desktop_speech.moc"
