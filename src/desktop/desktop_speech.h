#pragma once

/// The desktop's speech services: read-aloud through Qt TextToSpeech when the build has it.
/// Recognition: no offline recogniser for Mandarin exists on this platform, so the app's
/// recogniser stays the one that reports itself unusable.
namespace DesktopSpeech {
/// Installs the backends (main.cpp).
void registerBackends();
/// Whether this build reads aloud at all.
bool hasReadAloud();
} // namespace DesktopSpeech
