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
} // namespace keyedValuesTest
