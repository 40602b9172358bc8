#include "ScratchHome.h"

#include <cstdlib>

ScratchHome::ScratchHome()
{
    if (const char* h = std::getenv ("HOME"))
    {
        hadHome = true;
        previousHome = h;
    }

    // The temporary folder does not depend on HOME, so this never lands
    // inside the home it replaces.
    home = juce::File::createTempFile ("kaleon-contact-sheet-home");
    home.createDirectory();

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

ScratchHome::~ScratchHome()
{
    if (hadHome)
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        unsetenv ("HOME");

    home.deleteRecursively();
}
