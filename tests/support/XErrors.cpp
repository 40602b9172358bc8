/*
 * Swaps the process's X error handlers through setters looked up in libX11 at run time, so no X11
 * header is needed here. The tolerant handler goes in at most once per process: a call to
 * tolerateXErrors after the defaults were restored does not bring it back if it has already run.
 * Where the library or a setter is not found, nothing is changed and the query answers false.
 */
#include "support/XErrors.h"

#include <dlfcn.h>

namespace
{
    int ignoreXError (void*, void*) { return 0; }
}

void tolerateXErrors()
{
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        // The handle is never closed, so the library stays loaded for as long as its handler is in
        // use.
        if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
            {
                set (ignoreXError);
                return true;
            }

        return false;
    }();

    (void) installed;
}

namespace
{
    using ErrorHandler = int (*) (void*, void*);
    using IoErrorHandler = int (*) (void*);

    // Xlib's handler setters, from the library the process has loaded.
    struct XlibSetters
    {
        ErrorHandler (*setError) (ErrorHandler) = nullptr;
        IoErrorHandler (*setIoError) (IoErrorHandler) = nullptr;

        XlibSetters()
        {
            if (auto* xlib = dlopen ("libX11.so.6", RTLD_NOW))
            {
                setError = reinterpret_cast<decltype (setError)> (dlsym (xlib, "XSetErrorHandler"));
                setIoError = reinterpret_cast<decltype (setIoError)> (dlsym (xlib, "XSetIOErrorHandler"));
            }
        }
    };

    const XlibSetters& xlib()
    {
        static const XlibSetters setters;
        return setters;
    }
}

void useXlibsDefaultXErrorHandlers()
{
    if (xlib().setError != nullptr && xlib().setIoError != nullptr)
    {
        xlib().setError (nullptr);
        xlib().setIoError (nullptr);
    }
}

bool xlibsDefaultXErrorHandlersInPlace()
{
    if (xlib().setError == nullptr || xlib().setIoError == nullptr)
        return false;

    // Xlib tells a handler only as it replaces it: given none, it puts its own
    // default in place and hands back what was there.
    const auto error = xlib().setError (nullptr);
    // Putting the found handler back also returns the default set a line earlier, so the
    // comparison needs no handler address and leaves things as they were.
    const auto defaultError = xlib().setError (error);
    const auto ioError = xlib().setIoError (nullptr);
    const auto defaultIoError = xlib().setIoError (ioError);
    return error == defaultError && ioError == defaultIoError;
}
