#pragma once

#include <string>
#include <vector>

namespace testing_support
{
// Bank and preset names that are single entries of their folder but that
// path handling reads otherwise: a leading "~" (a home folder to
// juce::File::getChildFile), a backslash (a separator elsewhere), spaces
// only, a hidden name and dots only; and a preset name of 249 bytes, as long as
// a file name allows with " 2.prm" after it, which leaves a temporary file's
// mark no room beside it. Every one is a bank or preset like any other.
struct BankAndPreset
{
    const char* bank;
    const char* preset;
};

inline const std::vector<BankAndPreset>& unusualBankAndPresetNames()
{
    static const std::string longPreset = "A long name" + std::string (238, 'o');
    static const std::vector<BankAndPreset> names {
        { "~Favourites", "Warm Pad" },
        { "~", "~" },
        { "back\\slash", "a\\b" },
        { "   ", "   " },
        { ".hidden", ".dot" },
        { "Tilde~Mid", "~Lead" },
        { "...", "..." },
        { "Long Names", longPreset.c_str() },
    };
    return names;
}
} // namespace testing_support
