// Loaded with LD_PRELOAD into a program a test starts (and so into the
// programs that one starts in turn): the home folder that the password
// database gives for the user's own account is the one KALEON_ACCOUNT_HOME
// names. A test can so start the application with a HOME it does not use
// and find what is written in the account's home below a temporary folder,
// never in the real user's home. Plain C++, no JUCE, no sanitizers: it also
// goes into the system's own helper programs.

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace
{
    // Kept at the first call: the program may change its environment later.
    char* standInHome()
    {
        static char* const home = []
        {
            const char* named = std::getenv ("KALEON_ACCOUNT_HOME");
            return named != nullptr ? ::strdup (named) : nullptr;
        }();
        return home;
    }

    template <typename Function>
    Function real (const char* name)
    {
        return reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));
    }
}

extern "C" __attribute__ ((visibility ("default")))
int getpwuid_r (uid_t uid, struct passwd* entry, char* buffer, size_t size, struct passwd** result)
{
    using Function = int (*) (uid_t, struct passwd*, char*, size_t, struct passwd**);
    static const auto next = real<Function> ("getpwuid_r");
    const int status = next (uid, entry, buffer, size, result);

    if (status == 0 && *result != nullptr && uid == ::getuid() && standInHome() != nullptr)
        (*result)->pw_dir = standInHome();

    return status;
}

extern "C" __attribute__ ((visibility ("default")))
struct passwd* getpwuid (uid_t uid)
{
    using Function = struct passwd* (*) (uid_t);
    static const auto next = real<Function> ("getpwuid");
    auto* entry = next (uid);

    if (entry != nullptr && uid == ::getuid() && standInHome() != nullptr)
        entry->pw_dir = standInHome();

    return entry;
}
