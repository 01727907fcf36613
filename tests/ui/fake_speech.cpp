/*
 * Keeps a process-wide list of every fake engine the installed factory creates, newest last, so a
 * test can let the app build engines and then reach them through last(); each QPointer turns null
 * once its engine is destroyed.
 */
#include "fake_speech.h"

QList<QPointer<FakeSpeechEngine>> &FakeSpeechEngine::made()
{
    static QList<QPointer<FakeSpeechEngine>> list;
    return list;
}

void FakeSpeechEngine::install()
{
    made().clear();
    SpeechEngine::setFactory([](QObject *parent) {
        auto *engine = new FakeSpeechEngine(parent);
        made().append(engine);
        return engine;
    });
}

void FakeSpeechEngine::uninstall()
{
    SpeechEngine::setFactory({});
    made().clear();
}

FakeSpeechEngine *FakeSpeechEngine::last()
{
    return made().isEmpty() ? nullptr : made().last().data();
}
