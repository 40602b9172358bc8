#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <map>

// Keys with their values, one value to a key (the last one given), in the
// order the keys first came: what juce::StringPairArray::set makes of a run
// of pairs, in time that grows with their number alone. The array's set looks
// each key up among all the keys before it, so filling one with n keys costs
// n²/2 comparisons: for the 65,536 a settings file may hold, most of a
// minute. Keys are compared with their case or without, as the array
// compares them.
//
// The keys are found in an ordered tree, a few dozen comparisons for each
// whatever the keys are, and never by a hash: JUCE's String::hash takes no
// seed, so a file may hold keys that all hash alike, and a hashed look-up
// then compares each key with every one before it.
class KeyedValues
{
public:
    explicit KeyedValues (bool ignoreCaseOfKeys);

    // Room for this many keys.
    void reserve (int numKeys);

    void set (const juce::String& key, const juce::String& value);

    int size() const noexcept { return keys.size(); }

    // How many times two keys have been compared so far, to find each key's
    // place: the work that filling takes, whatever the keys are.
    std::size_t keyComparisons() const noexcept { return comparisons; }

    // The pairs as a StringPairArray comparing keys as these were compared,
    // in their order.
    juce::StringPairArray toStringPairArray() const;

    // Puts the pairs into an empty array that compares its keys as these were
    // compared, in their order, without a look-up for each.
    void fill (juce::StringPairArray& empty) const;

private:
    juce::String lookUpKey (const juce::String& key) const;

    // Keys in the order of their UTF-8 bytes, each comparison counted.
    struct CountedLess
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept
        {
            ++*count;
            return std::strcmp (a.getCharPointer().getAddress(), b.getCharPointer().getAddress()) < 0;
        }

        std::size_t* count;
    };

    bool ignoreCase;
    juce::StringArray keys, values;
    std::size_t comparisons = 0;
    std::map<juce::String, int, CountedLess> indexOfKey { CountedLess { &comparisons } };

    JUCE_DECLARE_NON_COPYABLE (KeyedValues)
};
