#pragma once

// JUCE installs a forgiving X error handler only in a standalone JUCE
// application. In a plain program Xlib's default handler ends the process at
// the first error, and a bare X server without a window manager (Xvfb) lacks
// atoms such as WM_PROTOCOLS and WM_STATE that JUCE uses when it puts a window
// on the desktop. The popup menu and the alert box are real desktop windows,
// so the sheet ignores X errors the way the application does. Safe to call
// more than once.
void tolerateXErrors();
