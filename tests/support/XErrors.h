#pragma once

// JUCE installs a forgiving X error handler only in a standalone application.
// In a test process Xlib's default handler ends the process at the first
// error, and a bare X server with no window manager (Xvfb) lacks atoms such as
// WM_PROTOCOLS and WM_STATE that JUCE uses as it puts a window on the desktop.
// Tests that make windows call this first: errors are then ignored, as the
// application ignores them. Safe to call more than once.
void tolerateXErrors();

// Puts Xlib's own handlers in place, as in a host that never installed any:
// the first X error then ends the process with status 1, after "X Error of
// failed request" on standard error.
void useXlibsDefaultXErrorHandlers();

// Whether Xlib's own handlers (for errors and for a lost connection) are the
// ones in place.
bool xlibsDefaultXErrorHandlersInPlace();
