#pragma once

/// Enter and Return press the focused button, as Space does, in every screen and dialog. Qt's own
/// buttons take Enter only as a dialog's default button; the app's screens and overlay dialogs are
/// no QDialog, so without this Enter did nothing on most of them.
namespace ButtonKeys {
/// Starts handling Enter for the whole application; once, before any window.
void install();
} // namespace ButtonKeys
