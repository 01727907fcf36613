/*
 * Compile-time switch: with TARNVIK_HAVE_TEXTTOSPEECH defined, the Qt speech engine's factory is
 * installed and read-aloud is reported as present; otherwise registerBackends does nothing and
 * hasReadAloud returns false.
 */
#include "desktop_speech.h"

#ifdef TARNVIK_HAVE_TEXTTOSPEECH
#include "qt_speech_engine.h"
#endif

namespace DesktopSpeech {

void registerBackends()
{
#ifdef TARNVIK_HAVE_TEXTTOSPEECH
    QtSpeechEngine::registerEngine();
#endif
}

bool hasReadAloud()
{
#ifdef TARNVIK_HAVE_TEXTTOSPEECH
    return true;
#else
    return false;
#endif
}

} // namespace DesktopSpeech
