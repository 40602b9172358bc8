// Category tags, stars and search over every preset of every bank.
//
// A preset's 66 tags live in its own parameters 10..15, eleven per parameter,
// so the scan reads them straight out of each ".prm" file, and keeps them for
// later scans while the file's stamp stays as it was (PresetTagCache).
// Stars live apart from the presets, in "Star.txt" in the bank root: one
// "bank||preset" line per starred preset. The lines are only ever compared with the names the scan
// found on disk; no line is turned into a path.

#include "processor/PluginProcessor.h"

#include "platform/AtomicFile.h"
#include "processor/PresetPaths.h"

#include <unordered_map>
#include <vector>

namespace
{
    const char* const placeholderPresetName = "-- Select Preset --";

    juce::String starLine (const juce::String& bank, const juce::String& preset)
    {
        return bank + "||" + preset;
    }

    // The record's name set to this one, unless it already shares its text.
    void takeName (juce::String& name, const juce::String& wanted)
    {
        if (name.getCharPointer().getAddress() != wanted.getCharPointer().getAddress())
            name = wanted;
    }
}

void PluginProcessor::scanBankPresetTag()
{
    juce::StringArray starLines;

    if (starFile.getFullPathName().isNotEmpty() && PresetPaths::isRegularFile (starFile))
        starFile.readLines (starLines);

    if (bankFolder.getFullPathName().isEmpty() || ! bankFolder.exists())
    {
        presetTagTable.clear();
        presetTagCache.clear();
        presetTagCache.indexTableOfBanks (presetTagTable);
        return;
    }

    presetTagCache.refresh (bankFolder);

    // A bank's position in the bank table, as indexOf finds it (the first).
    std::unordered_map<juce::String, int> bankPositions;
    for (int i = bankNames.size(); --i >= 0;)
        bankPositions[bankNames[i]] = i;

    size_t presets = 0;
    for (const auto& bank : presetTagCache.banks())
        presets += bank.presets.size();

    // The table is written over in place: with tens of thousands of presets,
    // most records already hold the names they get, and leaving those alone
    // spares touching every name's text to count its users up and down.
    presetTagTable.resize ((int) presets);
    int position = 0;

    for (const auto& bank : presetTagCache.banks())
    {
        const auto found = bankPositions.find (bank.name);
        const auto bankIndex = found != bankPositions.end() ? found->second : -1;

        for (const auto& preset : bank.presets)
        {
            auto& record = presetTagTable.getReference (position++);
            takeName (record.presetName, preset.name);
            takeName (record.bankName, bank.name);
            record.bankIndex = bankIndex;
            record.tags = preset.tags;
            record.starred = false;
        }
    }

    presetTagCache.indexTableOfBanks (presetTagTable);

    // A line stars the preset whose "bank||preset" it is, exactly. A line
    // holding "||" more than once may name several: every split is tried.
    for (const auto& line : starLines)
    {
        for (int split = line.indexOf ("||"); split >= 0; split = line.indexOf (split + 1, "||"))
        {
            const auto position = presetTagCache.find (presetTagTable, line.substring (0, split), line.substring (split + 2));
            if (position >= 0)
                presetTagTable.getReference (position).starred = true;
        }
    }
}

void PluginProcessor::doSearchCategoryPreset (juce::String)
{
    searchResultCount = 0;
    searchResults.clear();

    for (auto& record : presetTagTable)
    {
        if (record.presetName == placeholderPresetName)
            continue;

        bool matches = true;

        for (size_t t = 0; t < searchTags.size() && matches; ++t)
            if (searchTags[t] != 0 && ! record.tags[t])
                matches = false;

        if (matches)
        {
            searchResults.add (record);
            ++searchResultCount;
        }
    }
}

bool PluginProcessor::getIsPresetStarred (juce::String& bank, juce::String& preset)
{
    const auto position = presetTagCache.find (presetTagTable, bank, preset);
    return position >= 0 && presetTagTable.getReference (position).starred;
}

void PluginProcessor::toggleStarPresetName (juce::String& bank, juce::String& preset)
{
    const auto position = presetTagCache.find (presetTagTable, bank, preset);

    if (position >= 0)
    {
        // The toggled preset moves to the end of the table, and so to the
        // end of later search results, until the next scan.
        auto moved = presetTagTable.getReference (position);
        moved.starred = ! moved.starred;
        presetTagTable.remove (position);
        presetTagTable.add (moved);
        presetTagCache.recordMovedToEnd (presetTagTable, position);
    }

    // The file is rebuilt from the table, so lines naming presets that no
    // longer exist drop out. It is only written into an existing bank root.
    if (starFile.getFullPathName().isEmpty() || ! starFile.getParentDirectory().isDirectory())
        return;

    juce::String text;

    for (auto& record : presetTagTable)
    {
        // A name holding a line break would split into lines that star other
        // presets; such a star lasts only until the next scan.
        if (! record.starred || record.bankName.containsAnyOf ("\r\n") || record.presetName.containsAnyOf ("\r\n"))
            continue;

        text << starLine (record.bankName, record.presetName) << "\n";
    }

    // Written beside the old file and renamed over it: an interrupted write
    // never leaves half a star list. A failure is not reported.
    writeFileAtomically (starFile, text);
}

void PluginProcessor::renameStars (const juce::String& oldBank, const juce::String& oldPreset,
                                   const juce::String& newBank, const juce::String& newPreset)
{
    const bool wholeBank = oldPreset.isEmpty() && newPreset.isEmpty();
    const auto renamed = [&] (const juce::String& bank, const juce::String& preset, juce::String& toBank,
                              juce::String& toPreset)
    {
        if (bank != oldBank || (! wholeBank && preset != oldPreset))
            return false;
        toBank = newBank;
        toPreset = wholeBank ? preset : newPreset;
        return true;
    };

    for (auto& record : presetTagTable)
    {
        juce::String bank, preset;
        if (renamed (record.bankName, record.presetName, bank, preset))
        {
            record.bankName = bank;
            record.presetName = preset;
        }
    }

    presetTagCache.recordsRenamed (presetTagTable);

    if (starFile.getFullPathName().isEmpty() || ! PresetPaths::isRegularFile (starFile))
        return;

    juce::StringArray lines;
    starFile.readLines (lines);
    lines.removeEmptyStrings (false);
    bool changed = false;

    for (auto& line : lines)
    {
        const int split = line.indexOf ("||");
        if (split < 0)
            continue;

        juce::String bank, preset;
        if (renamed (line.substring (0, split), line.substring (split + 2), bank, preset))
        {
            line = starLine (bank, preset);
            changed = true;
        }
    }

    // Written beside the old list and renamed over it, as a star toggle does.
    if (changed)
        writeFileAtomically (starFile, lines.joinIntoString ("\n") + "\n");
}
