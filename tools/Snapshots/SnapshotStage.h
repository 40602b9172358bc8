#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "support/ScriptedDialogs.h"

#include <memory>

class PluginProcessor;

// A processor set up the way a player would have it when looking around the
// editor: four different test instruments in the four layers, effects
// switched on, and a bank of a few saved presets, the last of them current.
// It installs and writes under HOME, which the caller points at a throw-away
// folder first; dialogs are answered by script, so nothing ever waits for a
// click. The processor's
// and the layers' timers are stopped: the pictures show the state as staged,
// not whatever a timer tick would make of it later.
class SnapshotStage
{
public:
    // The catalogue names installed and loaded, one per layer.
    static const juce::StringArray instrumentNames;
    // The bank the presets are saved into, and the presets, oldest first.
    static const juce::String bankName;
    static const juce::StringArray presetNames;
    static const juce::StringArray otherBanks;

    SnapshotStage();
    ~SnapshotStage();

    PluginProcessor& processor() { return *owned; }

    // The same stage in a processor built as the multi-output plug-in, which
    // shows the same bank: its editor has the output menus and the "MULTI"
    // label. Made after the application's processor has saved the bank.
    PluginProcessor& multiOutputProcessor() { return *ownedMultiOutput; }

    // What went wrong while staging (empty when all went well): instruments
    // that would not load, presets that were not saved, dialogs shown.
    const juce::StringArray& problems() const { return trouble; }

private:
    std::unique_ptr<PluginProcessor> makeProcessor (bool multiOutput);
    void loadInstruments (PluginProcessor& p);
    void switchOnEffects (PluginProcessor& p);
    void saveBank();
    void showBank (PluginProcessor& p);

    ScriptedDialogs dialogs;
    std::unique_ptr<PluginProcessor> owned, ownedMultiOutput;
    juce::StringArray trouble;

    JUCE_DECLARE_NON_COPYABLE (SnapshotStage)
};
