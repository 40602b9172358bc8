#pragma once

// Some instruments bring a toolkit of their own into the process when their
// editor opens (a GTK editor, for one), and that toolkit replaces the
// process's X error handler with its own, which ends the process at the first
// X error it did not ask for. The host's windows make harmless X errors now
// and then (a window manager atom missing on a bare server, a window already
// gone), so a guard taken before the editor opens puts back, when it goes,
// the handlers that were in place before. It installs no handler of its
// own, not even for a moment: it reads the ones in place from Xlib, and
// sets a handler again only when one was replaced while it lived. Use it on
// the message thread, around the call that may replace them.
//
// It opens the host's X connection when no window has yet; without a
// display it does nothing.
class XErrorHandlerGuard
{
public:
    XErrorHandlerGuard();
    ~XErrorHandlerGuard();

    XErrorHandlerGuard (const XErrorHandlerGuard&) = delete;
    XErrorHandlerGuard& operator= (const XErrorHandlerGuard&) = delete;

    // The error handler in place now, as an opaque pointer (null without Xlib).
    static void* currentErrorHandler();

private:
    void* errorHandler = nullptr;
    void* ioErrorHandler = nullptr;
    bool active = false;
};
