#include <gtest/gtest.h>

#include "platform/KeyedValues.h"

#include <utility>
#include <vector>

// The settings reader and the properties object fill their values through
// KeyedValues instead of juce::StringPairArray::set: the same runs of pairs
// must give the same keys, values and order as set gives them, with keys
// compared with their case and without.
namespace keyedValuesTest
{
TEST (KeyedValues, KeepsWhatStringPairArraySetKeeps)
{
    // Keys again, in other cases, and letters whose upper case is another's
    // ("\xc5\xbf", long s, is "S" in upper case; the dotless i is "I").
    const std::vector<std::pair<juce::String, juce::String>> pairs = {
        { "scale", "0.5" },      { "tempo", "96" },         { "Scale", "1" },        { "scale", "0.75" },
        { "", "empty key" },     { "SCALE", "0.625" },      { juce::String::fromUTF8 ("\xc5\xbf" "cale"), "long s" },
        { juce::String::fromUTF8 ("\xc4\xb1"), "dotless i" }, { "I", "capital I" },  { "i", "small i" },
        { juce::String::fromUTF8 ("stra\xc3\x9f" "e"), "sharp s" }, { juce::String::fromUTF8 ("STRA\xc3\x9f" "E"), "sharp s, upper" },
        { "tempo", "120" },
    };

    for (const bool ignoreCase : { false, true })
    {
        SCOPED_TRACE (ignoreCase ? "ignoring case" : "with case");
        juce::StringPairArray expected (ignoreCase);
        KeyedValues values (ignoreCase);

        for (const auto& [key, value] : pairs)
        {
            expected.set (key, value);
            values.set (key, value);
        }

        const auto made = values.toStringPairArray();
        EXPECT_EQ (values.size(), expected.size());
        EXPECT_EQ (made.getAllKeys(), expected.getAllKeys());
        EXPECT_EQ (made.getAllValues(), expected.getAllValues());
        EXPECT_EQ (made.getIgnoresCase(), ignoreCase);
    }
}

// JUCE's String::hash takes no seed, so keys that all hash alike are easy to
// make, and a file can hold them: "a\xc3\x88" ("a" and a capital E grave) and
// "bc" hash alike, and so does every run of such blocks. Keys looked up
// without their case are looked up in upper case, where "A\xc2\xa8" (a
// diaeresis) and "BC" hash alike. Such keys keep what other keys keep (the
// first place, the last value), and finding each one's place takes a few
// comparisons for every key, not one for every key before it.
TEST (KeyedValues, KeysThatAllHashAlikeAreKeptWithFewComparisons)
{
    struct Case
    {
        bool ignoreCase;
        const char* blocks[2];
    };
    const Case cases[] = {
        { false, { "a\xc3\x88", "bc" } },
        { true,  { "a\xc2\xa8", "bc" } },
    };

    constexpr int numBlocks = 12, numKeys = 1 << numBlocks;
    // A set walks down a balanced tree: at most twice the binary logarithm,
    // and one comparison more to tell an equal key.
    constexpr std::size_t comparisonsForEachSet = 2 * numBlocks + 2;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ignoreCase ? "ignoring case" : "with case");
        const auto lookedUp = [&c] (const juce::String& key) { return c.ignoreCase ? key.toUpperCase() : key; };

        juce::StringArray keys;

        for (int i = 0; i < numKeys; ++i)
        {
            juce::String key;

            for (int b = 0; b < numBlocks; ++b)
                key += juce::String::fromUTF8 (c.blocks[(i >> b) & 1]);

            keys.add (key);
            ASSERT_EQ (lookedUp (key).hash(), lookedUp (keys[0]).hash()) << key;
        }

        KeyedValues values (c.ignoreCase);

        // Each key, then each again (in upper case where case is ignored).
        for (int i = 0; i < numKeys; ++i)
            values.set (keys[i], "first " + juce::String (i));

        juce::StringArray lastValues;

        for (int i = 0; i < numKeys; ++i)
        {
            lastValues.add ("last " + juce::String (i));
            values.set (c.ignoreCase ? keys[i].toUpperCase() : keys[i], lastValues[i]);
        }

        const auto made = values.toStringPairArray();
        EXPECT_EQ (values.size(), numKeys);
        EXPECT_EQ (made.getAllKeys(), keys);
        EXPECT_EQ (made.getAllValues(), lastValues);
        EXPECT_LE (values.keyComparisons(), 2 * numKeys * comparisonsForEachSet);
    }
}
} // namespace keyedValuesTest
