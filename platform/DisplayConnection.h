#pragma once

// Whether this process can show a window at all. Windows need an X display;
// a host that runs without one (a render server, a headless export tool, a
// validator in CI) still loads the plug-in, and there a window cannot be made
// (JUCE crashes placing one on a screen that does not exist).
//
// Every dialog asks this one question (see DialogService::get), so what
// Kaleon has to tell goes to standard error instead of a window.
class DisplayConnection
{
public:
    // True when DISPLAY names a display and JUCE's window system holds a
    // connection to it. The connection is opened on the first call (as the
    // first window would open it), and JUCE keeps the answer for as long as
    // its window system lives. Safe from any thread.
    //
    // An unset or empty DISPLAY counts as no display: JUCE would then try
    // ":0.0", which in a process started without a desktop is someone else's
    // screen, if any.
    static bool isAvailable();
};
