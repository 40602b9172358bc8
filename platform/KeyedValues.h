#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

// Keys with their values, one value to a key (the last one given), in the
// order the keys first came: what juce::StringPairArray::set makes of a run
// of pairs, in time that grows with their number alone. The array's set looks
// each key up among all the keys before it, so filling one with n keys costs
// n²/2 comparisons: for the 65,536 a settings file may hold, most of a
// minute. Keys are compared with their case or without, as the array
// compares them.
class KeyedValues
{
public:
    explicit KeyedValues (bool ignoreCaseOfKeys);

    // Room for this many keys.
    void reserve (int numKeys);

    void set (const juce::String& key, const juce::String& value);

    int size() const noexcept { return keys.size(); }

    // The pairs as a StringPairArray comparing keys as these were compared,
    // in their order.
    juce::StringPairArray toStringPairArray() const;

    // Puts the pairs into an empty array that compares its keys as these were
    // compared, in their order, without a look-up for each.
    void fill (juce::StringPairArray& empty) const;

private:
    juce::String lookUpKey (const juce::String& key) const;

    bool ignoreCase;
    juce::StringArray keys, values;
    std::unordered_map<juce::String, int> indexOfKey;
};
