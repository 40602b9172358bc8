#include "platform/XErrorHandlerGuard.h"

#include "platform/DisplayConnection.h"

// Xlib as JUCE loads it, through JUCE's own symbol table.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // The host's display connection, opened now when no window has opened
    // it yet (a window is about to be made anyway); null without a display.
    ::Display* hostDisplay()
    {
        return DisplayConnection::isAvailable() ? juce::XWindowSystem::getInstance()->getDisplay() : nullptr;
    }

    // Stands in for a moment while the current handlers are read: Xlib only
    // tells the old handler when it is given a new one.
    int ignoreError (::Display*, XErrorEvent*) { return 0; }
    int ignoreIoError (::Display*) { return 0; }
}

void* XErrorHandlerGuard::currentErrorHandler()
{
    if (hostDisplay() == nullptr)
        return nullptr;

    auto& x = *juce::X11Symbols::getInstance();
    const auto current = x.xSetErrorHandler (ignoreError);
    x.xSetErrorHandler (current);
    return reinterpret_cast<void*> (current);
}

XErrorHandlerGuard::XErrorHandlerGuard()
{
    auto* display = hostDisplay();

    if (display == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();

    // Errors of what the host has asked so far go to the host's handler,
    // not to whatever the editor is about to install.
    x.xSync (display, False);

    const auto error = x.xSetErrorHandler (ignoreError);
    x.xSetErrorHandler (error);
    const auto ioError = x.xSetIOErrorHandler (ignoreIoError);
    x.xSetIOErrorHandler (ioError);

    errorHandler = reinterpret_cast<void*> (error);
    ioErrorHandler = reinterpret_cast<void*> (ioError);
    active = true;
}

XErrorHandlerGuard::~XErrorHandlerGuard()
{
    if (! active)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    x.xSetErrorHandler (reinterpret_cast<XErrorHandler> (errorHandler));
    x.xSetIOErrorHandler (reinterpret_cast<XIOErrorHandler> (ioErrorHandler));
}
