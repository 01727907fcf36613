// Reading aloud and listening without a window: which answer a recognition yields and for which
// question, and when the read-aloud engine comes to exist.
#include "fake_speech.h"
#include "models/question.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "screens/voice_controller.h"
#include "ui_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestVoiceController : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The fake is owned here, while SpeechRecognizer::setInstance is given only its raw pointer,
    // so cleanup clears the global instance before this pointer frees the fake.
    std::unique_ptr<FakeSpeechRecognizer> stt;

private Q_SLOTS:
    void init()
    {
        // Each test gets its own temporary data directory, so preferences written by one test
        // (such as the stored speech rate) never reach the next.
        dir = std::make_unique<QTemporaryDir>();
        AppPaths::setDataDir(dir->path());
        // The reload after switching the data directory makes Preferences read from the new, empty
        // directory rather than keep values from before.
        Preferences::reload();
        stt = std::make_unique<FakeSpeechRecognizer>();
        // The controllers made in a test find this fake as the recogniser; each step in
        // recognition() drives it directly.
        SpeechRecognizer::setInstance(stt.get());
        // Engines made after this are fakes, counted by FakeSpeechEngine::made(), which lets
        // engineOnDemand() check when and how often one is created.
        FakeSpeechEngine::install();
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init(): the global recogniser is cleared before
        // the fake it points to is freed, and the data directory is reset before its temporary
        // directory is deleted.
        FakeSpeechEngine::uninstall();
        SpeechRecognizer::setInstance(nullptr);
        stt.reset();
        Preferences::reload();
        AppPaths::setDataDir({});
        dir.reset();
    }

    // Steps: "press:N" (the talk bar, question N shown), "release", "abandon", "partial:…",
    // "final:…", "status:…", "error". The answers are "position=words".
    void recognition_data()
    {
        // available is what the fake recogniser reports; answers are the answerHeard signals in
        // order, written "position=words"; listeningAfter is the controller's state after the last
        // step.
        QTest::addColumn<bool>("available");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("listeningAfter");

        // The plainest path: the final result after the release becomes the one answer for
        // question 0.
        QTest::newRow("final result") << true << strings({ "press:0", "release", "final:天地玄黄" })
                                      << strings({ "0=天地玄黄" }) << false;
        // The status "done" ends listening and commits the partial "天地" for question 2; the final
        // result that follows is not a second answer.
        QTest::newRow("partial words taken when listening ends")
            << true << strings({ "press:2", "partial:天地", "release", "status:done", "final:天地玄黄" })
            << strings({ "2=天地" }) << false;
        // The recognition was for question 1; whatever it still reports after the page changed is
        // no one's answer.
        QTest::newRow("abandoned on a page change")
            << true << strings({ "press:1", "partial:天地", "abandon", "final:天地玄黄", "status:done" })
            << QStringList() << false;
        // The error ends the recognition, so neither the partial words before it nor the final
        // result after it become an answer.
        QTest::newRow("error drops the rest")
            << true << strings({ "press:0", "partial:天地", "error", "final:天地玄黄" }) << QStringList()
            << false;
        // A press while listening stops it, and since nothing was heard there is no answer.
        QTest::newRow("second press stops listening")
            << true << strings({ "press:0", "press:0" }) << QStringList() << false;
        // The first recognition's answer goes to question 0; the press on question 1 starts a new
        // one, and its partial "乙" is committed by the notListening status as question 1's answer.
        QTest::newRow("each recognition its own question")
            << true << strings({ "press:0", "final:甲", "press:1", "partial:乙", "status:notListening" })
            << strings({ "0=甲", "1=乙" }) << false;
        // With no recogniser available, initRecognition() fails, recognitionUnavailable is
        // emitted, and a final result yields nothing.
        QTest::newRow("no recognition on this computer")
            << false << strings({ "press:0", "final:天地玄黄" }) << QStringList() << false;
        // A listening status does not end the recognition, so the partial words are not yet an
        // answer and the controller is still listening.
        QTest::newRow("still listening")
            << true << strings({ "press:0", "partial:天", "status:listening" }) << QStringList() << true;
    }
    void recognition()
    {
        QFETCH(bool, available);
        QFETCH(QStringList, steps);
        stt->available = available;
        VoiceController voice(QStringLiteral("zh"));
        // initRecognition() reports exactly what the fake was set to, so both branches of
        // availability are covered by the data rows.
        QCOMPARE(voice.initRecognition(), available);
        QStringList answers;
        connect(&voice, &VoiceController::answerHeard, this, [&](int position, const QString &words) {
            answers.append(QStringLiteral("%1=%2").arg(QString::number(position), words));
        });
        QSignalSpy unavailable(&voice, &VoiceController::recognitionUnavailable);
        for (const QString &step : std::as_const(steps)) {
            // section(':', 1) gives the text after the first colon: "press:2" gives "2",
            // "final:天地玄黄" gives "天地玄黄", and a step without a colon gives an empty string.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("press:")))
                voice.pressTalk(arg.toInt());
            else if (step == QLatin1String("release"))
                QVERIFY(voice.releaseTalk());
            else if (step == QLatin1String("abandon"))
                voice.abandonRecognition();
            else if (step.startsWith(QLatin1String("partial:")))
                stt->partial(arg);
            else if (step.startsWith(QLatin1String("final:")))
                stt->finalResult(arg);
            else if (step.startsWith(QLatin1String("status:")))
                stt->status(arg);
            else if (step == QLatin1String("error"))
                stt->error();
        }
        QTEST(answers, "answers");
        QTEST(voice.listening(), "listeningAfter");
        // The unavailable signal must be emitted at least once when recognition is missing and
        // never when it is present.
        QCOMPARE(unavailable.isEmpty(), available);
    }

    // The engine comes on the first need and only once, with the stored speed; without one,
    // reading is a quiet no-op.
    void engineOnDemand()
    {
        // The rate is stored before the controller exists, so the engine made later must read it
        // from the preferences.
        Preferences::setValue(VoiceController::TtsRateKey, 0.3);
        VoiceController voice(QStringLiteral("zh"));
        // Speaking before any engine exists does nothing and does not create one: there is still
        // no engine and no fake was made.
        voice.speak(QStringLiteral("天地玄黄"));
        QVERIFY(!voice.speaking());
        QVERIFY(!voice.hasEngine());
        QVERIFY(FakeSpeechEngine::made().isEmpty());

        // The second ensureEngine() call reuses the engine, so exactly one fake exists afterwards,
        // given the stored rate 0.3 once.
        QVERIFY(voice.ensureEngine());
        QVERIFY(voice.ensureEngine());
        QCOMPARE(FakeSpeechEngine::made().size(), 1);
        FakeSpeechEngine *tts = FakeSpeechEngine::last();
        QCOMPARE(tts->rates, QList<double>({ 0.3 }));

        // changed is counted from here: one emission when speaking starts and one when the engine
        // finishes, hence 2.
        QSignalSpy changed(&voice, &VoiceController::changed);
        voice.speak(QStringLiteral("The answer is freedom."));
        QVERIFY(voice.speaking());
        // Mostly Latin text is read with the en-US voice.
        QCOMPARE(tts->languages.last(), QStringLiteral("en-US"));
        tts->finish();
        QVERIFY(!voice.speaking());
        QCOMPARE(changed.size(), 2);

        // An engine that never reports an end is stopped by the timeout.
        Question q;
        q.content = QStringLiteral("简述（ ）的含义");
        // Position 4 is counted from zero, so it is read as 第5题, and the blank "（ ）" is spoken as
        // 什么.
        voice.speakQuestion(q, 4);
        QCOMPARE(tts->spoken.last(), QStringLiteral("第5题。简述什么的含义"));
        auto *timeout = voice.findChild<QTimer *>(QStringLiteral("speakingTimeout"));
        QVERIFY(timeout && timeout->isActive());
        // Restarting the timeout with 0 makes it fire on the next event loop pass, standing in for
        // an engine that never reports an end; the timeout then stops the engine exactly once.
        timeout->start(0);
        QTRY_VERIFY(!voice.speaking());
        QCOMPARE(tts->stops, 1);

        // Listening stops reading.
        voice.initRecognition();
        voice.speak(QStringLiteral("天地"));
        // Pressing to talk while reading stops the reading and starts listening.
        voice.pressTalk(0);
        QVERIFY(!voice.speaking());
        QVERIFY(voice.listening());

        // With the fake engine uninstalled, a new controller cannot make an engine, so
        // ensureEngine() fails.
        FakeSpeechEngine::uninstall();
        VoiceController without(QStringLiteral("zh"));
        QVERIFY(!without.ensureEngine());
    }

    void locales_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("listenedWith");
        // zh-CN is chosen for Chinese even though zh-TW is offered first.
        QTest::newRow("mainland Chinese first") << strings({ "zh-TW", "zh-CN", "en-GB" }) << "zh"
                                                << "zh-CN";
        // Without zh-CN, the Chinese locale that is offered is used.
        QTest::newRow("any Chinese") << strings({ "zh-HK", "en-GB" }) << "zh"
                                     << "zh-HK";
        QTest::newRow("US English first") << strings({ "en-GB", "en-US" }) << "en"
                                          << "en-US";
        // With no locales offered, English falls back to en-US.
        QTest::newRow("nothing offered: the defaults") << QStringList() << "en"
                                                       << "en-US";
    }
    void locales()
    {
        QFETCH(QStringList, offered);
        QFETCH(QString, lang);
        // Each offered locale is entered with the same string as its id and its name.
        for (const QString &id : std::as_const(offered))
            stt->localeList.append({ id, id });
        VoiceController voice(lang);
        QVERIFY(voice.initRecognition());
        voice.pressTalk(0);
        // The locale the recogniser was last asked to listen with is the one the controller
        // picked.
        QTEST(stt->listenedWith.last(), "listenedWith");
    }
};

// The controller is tested without a window, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestVoiceController)
#include "tst_voice_controller.moc"
