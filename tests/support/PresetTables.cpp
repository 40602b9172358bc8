/*
 * Turns the preset tables into comparable values and checks them against tables rebuilt from
 * nothing.
 */
#include "support/PresetTables.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace testing_support
{
    std::vector<int> setTags (const presetBankTag& record)
    {
        // Flags 2 and 5 set give { 2, 5 }; no flags give an empty list.
        std::vector<int> tags;
        for (int t = 0; t < 66; ++t)
            if (record.tags[(size_t) t])
                tags.push_back (t);
        return tags;
    }

    std::vector<TableRow> rowsOf (const juce::Array<presetBankTag>& table)
    {
        std::vector<TableRow> rows;
        for (auto& r : table)
            rows.emplace_back (r.bankName, r.presetName, r.bankIndex, setTags (r), r.starred);
        return rows;
    }

    void expectTablesOfAFreshRead (PluginProcessor& processor)
    {
        // Copied before the rebuild below replaces them. The processor keeps the rebuilt tables
        // afterwards, whether or not the expectations hold.
        const auto rows = rowsOf (processor.presetTagTable);
        const auto byDate = processor.presetNamesByDate;

        processor.presetTagCache.clear();
        processor.presetTagTable.clear();
        processor.loadBankTable();
        processor.scanBankPresetTag();
        processor.loadPresetTable();

        EXPECT_EQ (rowsOf (processor.presetTagTable), rows);
        EXPECT_EQ (processor.presetNamesByDate, byDate);
    }
} // namespace testing_support
