#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The one place that knows where Kaleon keeps its files on this system.
//
// Kaleon keeps its files in three base folders (the applications folder, the
// user's application data folder and the common plug-in folder). On Linux they are
// per-user folders under HOME, so a user needs no root rights and a test can
// isolate everything by pointing HOME at a temporary folder:
//   applications folder     -> $XDG_DATA_HOME   or ~/.local/share
//   user application data   -> $XDG_CONFIG_HOME or ~/.config
//   common VST folder       -> ~/.vst
// Every call reads the environment afresh, so a changed HOME takes effect at once.
//
// The environment holds bytes. A folder whose bytes are no UTF-8 is not used:
// read as text it would name another folder, and JUCE's decoder writes past
// its buffer on some such bytes. Nor is one that is no full path (starting
// with "/"): JUCE reads a leading "~" as HOME, and a relative path from the
// working folder. In its place comes the home of the user's account (for
// HOME; also when HOME is not set) or the default below the home (for an XDG
// folder), when that one's name is UTF-8 and a full path. When none is left,
// the folder is an invalid File and so is every folder below it: nothing is
// read or written, and the notice says so.
class KaleonFolders
{
public:
    static juce::File homeFolder();

    // The three base folders.
    static juce::File applicationsFolder();
    static juce::File userApplicationDataFolder();
    static juce::File vstPluginFolder();

    // The maker's folders inside them.
    static juce::File makerApplicationsFolder();   // applications / "Velmorane"
    static juce::File productFolder();             // applications / "Velmorane" / "Kaleon"
    static juce::File sessionsFolder();            // applications / "Velmorane" / "Kaleon" / "Sessions"
    static juce::File settingsFolder();            // user application data / "Velmorane" / "Kaleon"
    static juce::File makerVstFolder();            // VST folder / "Velmorane"

    // What the user is told of the environment's folders that were not used,
    // which one and why, and what is used instead: one text, empty when
    // every folder named was used. The same text is given once per process.
    static juce::String takeNotice();

    // For the application, before anything else starts: when HOME names no
    // folder Kaleon can use, HOME is set to the home folder used in its place,
    // so that the programs JUCE starts (gsettings, which keeps a cache below
    // HOME) and the instruments it hosts keep their files there too, not in
    // a folder that HOME's bytes name from the working folder. The notice
    // still tells of HOME as it was given. A plug-in never calls this: its
    // host's environment is not its own to change.
    static void putHomeInEnvironment();

    // The home folder's bytes as the user's account names it, in place of the
    // password database's, for as long as it lives (tests).
    class AccountHomeForTests
    {
    public:
        explicit AccountHomeForTests (std::optional<std::string> bytes);
        ~AccountHomeForTests();

    private:
        JUCE_DECLARE_NON_COPYABLE (AccountHomeForTests)
    };

private:
    static juce::File xdgFolder (const char* variable, const char* fallbackBelowHome);
};
