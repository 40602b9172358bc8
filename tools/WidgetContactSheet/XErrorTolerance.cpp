#include "XErrorTolerance.h"

#include <dlfcn.h>

namespace
{
    int ignoreXError (void*, void*) { return 0; }
}

void tolerateXErrors()
{
    // JUCE opens Xlib at run time, so the program does not link it either.
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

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
