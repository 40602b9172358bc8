#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A library of real preset files in a HOME of its own, made by the
// processor's own save path: a processor holding the four test instruments
// and the heaviest effects saves the presets, each with tags of its own, and
// a share of them is starred. The HOME is removed with the library.
//
// Making one takes seconds, so each benchmark file keeps its library for the
// whole process. A library is handed over a second after its last change,
// when a scan no longer reads anything again for being recent. The
// processor's own default bank is there beside the generated ones, as it is
// in every player's library.
class PresetLibrary
{
public:
    // How the files are made.
    enum class Making
    {
        // Every preset saved by the processor: slow, seconds per thousand.
        everyPresetSaved,
        // The first preset of each bank saved by the processor, the others
        // copies of its file with their own tags written into the copy.
        // Every file is still a whole preset as the processor writes it;
        // tens of thousands are made in seconds.
        copiesOfOneSavedPerBank
    };

    PresetLibrary (int bankCount, int presetsPerBank, int starredCount, Making making = Making::everyPresetSaved);
    // Banks of these sizes, in this order.
    PresetLibrary (std::vector<int> presetsInBank, int starredCount, Making making = Making::everyPresetSaved);
    ~PresetLibrary();

    // "Bank 000", "Bank 001", ...: the list order is the generated order.
    static juce::String bankNameFor (int bank);
    juce::String presetNameFor (int bank, int index) const;

    const std::vector<int> presetsInBank;
    const int bankCount;
    int presetCount = 0;
    juce::File folder;   // the HOME
    juce::File bankRoot; // the processor's bank folder inside it
    bool ok = false;     // every preset saved, the star file written, no dialog shown
    double madeInSeconds = 0.0;

private:
    std::vector<int> firstNumber;   // the running number of each bank's first preset

    void make (int starredCount, Making making);

    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
