/*
 * Holds the one process-wide engine factory behind available() and create(), and maps the app's
 * speed scale to the engine's.
 */
#include "speech_engine.h"

#include <algorithm>

namespace {
SpeechEngine::Factory &factory()
{
    static SpeechEngine::Factory f;
    return f;
}
} // namespace

void SpeechEngine::setFactory(Factory f)
{
    factory() = std::move(f);
}

bool SpeechEngine::available()
{
    return bool(factory());
}

SpeechEngine *SpeechEngine::create(QObject *parent)
{
    return factory() ? factory()(parent) : nullptr;
}

double SpeechEngine::engineRate(double rate)
{
    rate = std::clamp(rate, 0.1, 1.0);
    // Examples: 0.1→−1, 0.3→−0.5, 0.5→0, 0.75→0.5, 1.0→1.
    return rate <= 0.5 ? (rate - 0.5) / 0.4 : (rate - 0.5) / 0.5;
}
