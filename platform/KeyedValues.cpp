#include "platform/KeyedValues.h"

KeyedValues::KeyedValues (bool ignoreCaseOfKeys) : ignoreCase (ignoreCaseOfKeys)
{
}

void KeyedValues::reserve (int numKeys)
{
    keys.ensureStorageAllocated (numKeys);
    values.ensureStorageAllocated (numKeys);
}

// The array compares keys without their case character by character, each
// made upper case (JUCE's compareIgnoreCase, which its equalsIgnoreCase is):
// keys whose upper-case forms hold the same characters are the same key, and
// only those. Such forms hold the same characters exactly when their UTF-8
// bytes are the same (a string holds whole UTF-8 and no zero byte), so keys
// are found by those bytes, in their order.
juce::String KeyedValues::lookUpKey (const juce::String& key) const
{
    return ignoreCase ? key.toUpperCase() : key;
}

void KeyedValues::set (const juce::String& key, const juce::String& value)
{
    const auto [found, added] = indexOfKey.try_emplace (lookUpKey (key), keys.size());

    if (added)
    {
        keys.add (key);
        values.add (value);
    }
    else
    {
        values.set (found->second, value);
    }
}

juce::StringPairArray KeyedValues::toStringPairArray() const
{
    juce::StringPairArray pairs (ignoreCase);
    fill (pairs);
    return pairs;
}

void KeyedValues::fill (juce::StringPairArray& empty) const
{
    jassert (empty.size() == 0 && empty.getIgnoresCase() == ignoreCase);

    // The array adds a pair only through set, with its look-up. These keys
    // are all different as the array compares them, so each goes straight
    // into its two lists, where set would add it (they are the array's own,
    // not constant: it hands them out read-only).
    auto& arrayKeys = const_cast<juce::StringArray&> (empty.getAllKeys());
    auto& arrayValues = const_cast<juce::StringArray&> (empty.getAllValues());
    arrayKeys = keys;
    arrayValues = values;
}
