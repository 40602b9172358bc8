#pragma once

#include <juce_core/juce_core.h>

// A library of real preset files in a HOME of its own, made by the
// processor's own save path: a processor holding the four test instruments
// and the heaviest effects saves every preset, each with tags of its own, and
// a share of them is starred. The HOME is removed with the library.
//
// Making one takes seconds, so each benchmark file keeps its library for the
// whole process. The processor's own default bank is there beside the
// generated ones, as it is in every player's library.
class PresetLibrary
{
public:
    PresetLibrary (int bankCount, int presetsPerBank, int starredCount);
    ~PresetLibrary();

    // "Bank 000", "Bank 001", ...: the list order is the generated order.
    static juce::String bankNameFor (int bank);
    juce::String presetNameFor (int bank, int index) const;

    const int bankCount, presetsPerBank;
    juce::File folder;   // the HOME
    juce::File bankRoot; // the processor's bank folder inside it
    bool ok = false;     // every preset saved, the star file written, no dialog shown
    double madeInSeconds = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
