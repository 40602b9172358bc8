#include "platform/KaleonFolders.h"

#include <cstdlib>

namespace
{
    const char* const makerName   = "Velmorane";
    const char* const productName = "Kaleon";
}

juce::File KaleonFolders::homeFolder()
{
    if (const char* home = std::getenv ("HOME"))
        if (juce::File::isAbsolutePath (home))
            return juce::File (home);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File KaleonFolders::xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    // The XDG rules ignore a relative path in these variables.
    if (const char* value = std::getenv (variable))
        if (*value != 0 && juce::File::isAbsolutePath (value))
            return juce::File (value);

    return homeFolder().getChildFile (fallbackBelowHome);
}

juce::File KaleonFolders::applicationsFolder()        { return xdgFolder ("XDG_DATA_HOME", ".local/share"); }
juce::File KaleonFolders::userApplicationDataFolder() { return xdgFolder ("XDG_CONFIG_HOME", ".config"); }
juce::File KaleonFolders::vstPluginFolder()           { return homeFolder().getChildFile (".vst"); }

juce::File KaleonFolders::makerApplicationsFolder()   { return applicationsFolder().getChildFile (makerName); }
juce::File KaleonFolders::productFolder()             { return makerApplicationsFolder().getChildFile (productName); }
juce::File KaleonFolders::sessionsFolder()            { return productFolder().getChildFile ("Sessions"); }
juce::File KaleonFolders::settingsFolder()            { return userApplicationDataFolder().getChildFile (makerName).getChildFile (productName); }
juce::File KaleonFolders::makerVstFolder()            { return vstPluginFolder().getChildFile (makerName); }
