#include "platform/KaleonFolders.h"

#include <cstdlib>
#include <optional>

namespace
{
    const char* const makerName   = "Velmorane";
    const char* const productName = "Kaleon";

    // An absolute folder named by the environment. Its bytes are UTF-8, as
    // every Linux desktop writes them (juce::String's plain char constructor
    // would read them as Latin-1 and name another folder); a relative path
    // counts as none, as the XDG rules say.
    std::optional<juce::File> absoluteFolderFromEnvironment (const char* variable)
    {
        const char* value = std::getenv (variable);

        if (value == nullptr)
            return std::nullopt;

        const auto path = juce::String::fromUTF8 (value);

        if (! juce::File::isAbsolutePath (path))
            return std::nullopt;

        return juce::File (path);
    }
}

juce::File KaleonFolders::homeFolder()
{
    if (auto home = absoluteFolderFromEnvironment ("HOME"))
        return *home;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File KaleonFolders::xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    if (auto folder = absoluteFolderFromEnvironment (variable))
        return *folder;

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
