#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>

class PluginProcessor;

// A bank folder tree on disk for editor tests: banks with presets under the
// processor's bankFolder, written as real preset files, and a snapshot of the
// whole tree to show that a refused command left it as it was.
class BankTree
{
public:
    // Starts from an empty bank root (anything there before is removed).
    explicit BankTree (PluginProcessor& processor);

    // bankFolder / bank / preset.prm with the processor's current state, its
    // category tags set from the six masks (parameters 10..15) while it is
    // written. A non-zero age makes the file that many seconds older than now,
    // for the date order.
    juce::File writePreset (const juce::String& bank, const juce::String& preset,
                            const std::array<int, 6>& tagMasks = {}, int ageSeconds = 0);

    // A bank holding these presets (an empty list makes an empty folder).
    void makeBank (const juce::String& bank, const juce::StringArray& presets);

    // Replaces the starred list ("Star.txt") with these bank||preset lines.
    void writeStars (const juce::StringArray& bankPresetPairs);

    // Every file and folder under the root (paths relative to it), folders as
    // "<dir>" and files by their bytes.
    std::map<juce::String, juce::String> snapshot() const;

    const juce::File& root() const { return bankRoot; }

private:
    PluginProcessor& processor;
    juce::File bankRoot;
};
