#pragma once

#include <juce_core/juce_core.h>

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

private:
    static juce::File xdgFolder (const char* variable, const char* fallbackBelowHome);
};
