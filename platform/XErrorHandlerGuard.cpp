#include "platform/XErrorHandlerGuard.h"

#include "platform/DisplayConnection.h"

// Xlib as JUCE loads it, through JUCE's own symbol table.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <optional>

namespace
{
    // The host's display connection, opened now when no window has opened
    // it yet (a window is about to be made anyway); null without a display.
    ::Display* hostDisplay()
    {
        return DisplayConnection::isAvailable() ? juce::XWindowSystem::getInstance()->getDisplay() : nullptr;
    }

    // Where Xlib keeps the handlers in place, read where they lie rather than
    // by installing one of our own for a moment: Xlib tells the old handler
    // only when it is given a new one, and a handler of the plug-in's in
    // place, however briefly, could be taken by another thread of the host's
    // for the one to put back later, and outlive the plug-in's code. Xlib
    // keeps null there until a handler is set, and then uses its defaults.
    struct XlibHandlers
    {
        XErrorHandler* error = nullptr;
        XIOErrorHandler* ioError = nullptr;
        XErrorHandler defaultError = nullptr;
        XIOErrorHandler defaultIoError = nullptr;

        XlibHandlers()
        {
            // The library JUCE has loaded already, not another copy.
            if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
            {
                error = reinterpret_cast<XErrorHandler*> (dlsym (xlib, "_XErrorFunction"));
                ioError = reinterpret_cast<XIOErrorHandler*> (dlsym (xlib, "_XIOErrorFunction"));
                defaultError = reinterpret_cast<XErrorHandler> (dlsym (xlib, "_XDefaultError"));
                defaultIoError = reinterpret_cast<XIOErrorHandler> (dlsym (xlib, "_XDefaultIOError"));
                dlclose (xlib);
            }
        }

        bool found() const
        {
            return error != nullptr && ioError != nullptr && defaultError != nullptr && defaultIoError != nullptr;
        }

        // Xlib sets them under a lock of its own, which is not ours to take;
        // a pointer read whole is enough to compare and keep.
        XErrorHandler currentError() const
        {
            const auto handler = __atomic_load_n (error, __ATOMIC_ACQUIRE);
            return handler != nullptr ? handler : defaultError;
        }

        XIOErrorHandler currentIoError() const
        {
            const auto handler = __atomic_load_n (ioError, __ATOMIC_ACQUIRE);
            return handler != nullptr ? handler : defaultIoError;
        }
    };

    // Looked up at each use: JUCE unloads Xlib with its window system, and
    // a later one may load it elsewhere.
    std::optional<XlibHandlers> xlibHandlers()
    {
        if (hostDisplay() == nullptr)
            return std::nullopt;

        XlibHandlers handlers;
        return handlers.found() ? std::optional<XlibHandlers> (handlers) : std::nullopt;
    }
}

void* XErrorHandlerGuard::currentErrorHandler()
{
    if (const auto handlers = xlibHandlers())
        return reinterpret_cast<void*> (handlers->currentError());

    return nullptr;
}

XErrorHandlerGuard::XErrorHandlerGuard()
{
    const auto handlers = xlibHandlers();

    if (! handlers.has_value())
        return;

    // Errors of what the host has asked so far go to the host's handler,
    // not to whatever the editor is about to install.
    juce::X11Symbols::getInstance()->xSync (hostDisplay(), False);

    errorHandler = reinterpret_cast<void*> (handlers->currentError());
    ioErrorHandler = reinterpret_cast<void*> (handlers->currentIoError());
    active = true;
}

XErrorHandlerGuard::~XErrorHandlerGuard()
{
    if (! active)
        return;

    // Only a handler that was replaced is put back: when nothing changed,
    // nothing is set.
    const auto handlers = xlibHandlers();

    if (! handlers.has_value())
        return;

    auto& x = *juce::X11Symbols::getInstance();
    const auto error = reinterpret_cast<XErrorHandler> (errorHandler);
    const auto ioError = reinterpret_cast<XIOErrorHandler> (ioErrorHandler);

    if (handlers->currentError() != error)
        x.xSetErrorHandler (error);

    if (handlers->currentIoError() != ioError)
        x.xSetIOErrorHandler (ioError);
}
