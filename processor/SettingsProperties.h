#pragma once

#include "platform/ValueLeftOnDisk.h"

#include <juce_data_structures/juce_data_structures.h>

// The properties object of a settings file whose values were read, and
// checked, before it was made: it starts with those values and never reads
// the file itself, so what was checked is what it holds, even when another
// process replaces the file in between. It saves to the file as JUCE's
// properties object saves (the XML form, through a temporary file beside it,
// on its own after the options' delay, and when it ends).
//
// JUCE's properties object reads its file as it is made; this one is made on
// no file, and keeps the file to save to itself: save, saveIfNeeded and
// getFile here stand for JUCE's. Hold it by this type so that those are the
// ones called.
class SettingsProperties : public juce::PropertiesFile
{
public:
    // The file to save to (none: saved nowhere), the options, and the values
    // read from it (keys compared as the options say); stateOnDisk: the file
    // holds a stored state that was left out of those values.
    SettingsProperties (const juce::File& file, const Options& options, const juce::StringPairArray& values,
                        bool stateOnDisk = false);

    // The processor state the application stores at quit ("filterState"),
    // hundreds of megabytes at the most, and read by nobody at start. It is
    // kept on disk alone: a read leaves its text out (the key then holds an
    // empty text in its place), and a save carries over the text the file
    // holds, unless a new one was stored, which is written and then let go
    // of in turn. So a start, and the saves of a run, never decode it or
    // hold it, and the key keeps the value stored last.
    static constexpr const char* storedStateKey = "filterState";
    static const ValueLeftOnDisk& storedState();

    // Writes text (with an empty stored state in it) to the file, the
    // state that the file holds now carried over into it.
    static bool writeCarryingStoredState (const juce::File& file, const juce::String& text);
    ~SettingsProperties() override;

    const juce::File& getFile() const noexcept { return target; }

    bool save();
    bool saveIfNeeded();

    // The values it started with differ from the file's: saved as after any
    // change.
    void markChanged();

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;

    juce::File target;
    int millisecondsBeforeSaving;
    bool stateOnDisk;

    JUCE_DECLARE_NON_COPYABLE (SettingsProperties)
};
