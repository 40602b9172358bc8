// Feeds arbitrary bytes as "Star.txt" (one "bank||preset" line per starred
// preset) to the tag scan of a processor whose bank folder holds a few real
// presets, then stars or unstars one of them, which rewrites the file, and
// scans again. These must hold: a preset is starred exactly when a line of
// the file names it, the category search finds every preset but the
// placeholder, and the rewritten file gives back the same stars.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"

#include <cstdint>
#include <set>
#include <utility>

using namespace fuzzing;

namespace
{
    using Star = std::pair<juce::String, juce::String>;

    // Banks and presets as users name them, the placeholder included. Each
    // preset file is a saved state chunk, so its tags are real ones.
    PluginProcessor& processorWithBanks()
    {
        static PluginProcessor* made = []
        {
            auto& p = *harness().processor;
            const std::pair<const char*, const char*> presets[] = {
                { "Pads", "Warm Choir" },
                { "Pads", "Warm choir" },
                { "Pads", "-- Select Preset --" },
                { "B\xc3\xa4sse & Leads", "Sub 1" },
                { "B\xc3\xa4sse & Leads", "Warm Choir" },
                { "99 Default Preset", "Default Preset" },
            };

            juce::MemoryBlock chunk;
            p.getStateInformation (chunk);

            for (auto [bank, preset] : presets)
            {
                auto file = p.bankFolder.getChildFile (juce::String::fromUTF8 (bank))
                                        .getChildFile (juce::String::fromUTF8 (preset) + ".prm");
                file.getParentDirectory().createDirectory();
                file.replaceWithData (chunk.getData(), chunk.getSize());
            }

            p.loadBankTable();
            return &p;
        }();

        return *made;
    }

    std::set<Star> starsOf (PluginProcessor& p)
    {
        std::set<Star> stars;

        for (auto& r : p.presetTagTable)
            if (r.starred)
                stars.insert ({ r.bankName, r.presetName });

        return stars;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processorWithBanks();

    writeInput (p.starFile, data, size);
    p.scanBankPresetTag();

    // The lines as the file holds them, read independently of the scan.
    const auto lines = juce::StringArray::fromLines (p.starFile.loadFileAsString());

    if (p.presetTagTable.isEmpty())
        fail ("the scan found no presets", 0);

    for (int i = 0; i < p.presetTagTable.size(); ++i)
    {
        const auto& r = p.presetTagTable.getReference (i);

        if (r.starred != lines.contains (r.bankName + "||" + r.presetName))
            fail ("star differs from the file's lines", i);
    }

    // No tag selected: every preset but the placeholder.
    std::fill (std::begin (p.searchTags), std::end (p.searchTags), (juce::uint8) 0);
    p.doSearchCategoryPreset ({});

    if (p.searchResultCount != p.presetTagTable.size() - 1 || p.searchResults.size() != p.searchResultCount)
        fail ("category search without tags lost presets", p.searchResultCount);

    // Toggle one preset, chosen by the input, and read the rewritten file back.
    const auto& chosen = p.presetTagTable.getReference ((int) (size % (size_t) p.presetTagTable.size()));
    auto bank = chosen.bankName;
    auto preset = chosen.presetName;
    const bool wasStarred = p.getIsPresetStarred (bank, preset);

    p.toggleStarPresetName (bank, preset);

    if (p.getIsPresetStarred (bank, preset) == wasStarred)
        fail ("toggle did not change the star", (int) wasStarred);

    const auto stars = starsOf (p);
    p.scanBankPresetTag();

    if (starsOf (p) != stars)
        fail ("rewritten star file gives other stars", (int) stars.size());

    return 0;
}
