#include "platform/JackMessages.h"

#include <dlfcn.h>
#include <initializer_list>

namespace
{
    void dropMessage (const char*) {}
}

void quietenJackConnectionMessages()
{
    // The names JUCE opens the library by; the loader hands JUCE the same
    // instance later, so the handlers set here are the ones libjack uses.
    // The library stays loaded for the process, as JUCE keeps it.
    static void* const library = []
    {
        void* handle = dlopen ("libjack.so.0", RTLD_LAZY);
        return handle != nullptr ? handle : dlopen ("libjack.so", RTLD_LAZY);
    }();

    if (library == nullptr)
        return;

    using SetHandler = void (*) (void (*) (const char*));

    for (const char* name : { "jack_set_error_function", "jack_set_info_function" })
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (library, name)))
            setHandler (dropMessage);
}
