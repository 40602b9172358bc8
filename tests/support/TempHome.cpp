#include "support/TempHome.h"

#include "platform/FolderRemoval.h"

#include <cstdlib>

TempHome::TempHome()
{
    if (const char* h = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = h;
    }

    home = juce::File::createTempFile ("kaleon-home");
    home.createDirectory();

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

TempHome::~TempHome()
{
    if (hadHome)
        setenv ("HOME", previousHome.c_str(), 1);
    else
        unsetenv ("HOME");

    // By the entries' bytes: JUCE's own removal lists names through its
    // decoder, which a name that is no UTF-8 makes write past its buffer.
    removeFolderWhole (home);
}
