#pragma once

#include <juce_core/juce_core.h>

#include <tuple>
#include <vector>

class PluginProcessor;
struct presetBankTag;

// The processor's preset tables as tests compare them.
namespace testing_support
{
    // The tags a record carries, by number.
    std::vector<int> setTags (const presetBankTag& record);

    // One record of the tag table: every field.
    using TableRow = std::tuple<juce::String, juce::String, int, std::vector<int>, bool>;

    std::vector<TableRow> rowsOf (const juce::Array<presetBankTag>& table);

    // The tag table and the current bank's date order are those a scan and a
    // listing that read everything give: the cache and the table are cleared,
    // and the bank table, the tag scan and the preset table made again.
    void expectTablesOfAFreshRead (PluginProcessor& processor);
} // namespace testing_support
