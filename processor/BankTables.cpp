// The bank folders and the preset tables built from them.
//
// The tree is not watched: the tables are rebuilt whenever a caller asks, and
// a missing folder leaves the previous lists in place with a count of 0, so
// callers that stop at the count see an empty bank.

#include "processor/PluginProcessor.h"

#include "processor/PresetPaths.h"

#include <algorithm>
#include <vector>

namespace
{
    // Modification time in whole milliseconds, 0 when it cannot be read (the
    // oldest). JUCE's own file times are whole seconds on Linux, which would
    // put every preset saved within one second in an undefined order; the
    // date order needs the nanoseconds as well.
    juce::int64 modificationMillis (const PresetPaths::FileStamp& stamp)
    {
        if (! stamp.valid)
            return 0;

        return stamp.modifiedSeconds * 1000 + stamp.modifiedNanos / 1000000;
    }
}

void PluginProcessor::loadBankTable()
{
    bankCount = 0;

    if (bankFolder.getFullPathName().isEmpty() || ! bankFolder.exists())
        return;

    bankNames.clear();
    currentBankIndex = -1;

    // Hidden folders are banks too; only names that can be used as one path
    // component are listed, so every listed bank can be opened again by name.
    // Names of dots only are no entries of a file list.
    for (const auto& entry : PresetPaths::listFolder (bankFolder))
        if (entry.isDirectory && ! entry.name.containsOnly (".") && PresetPaths::isSafeName (entry.name))
            bankNames.add (entry.name);

    bankCount = bankNames.size();

    if (bankCount == 0)
        return;

    bankNames.sort (true);
    currentBankIndex = bankNames.indexOf (bankName.get());
}

void PluginProcessor::loadPresetTable()
{
    presetCount = 0;

    // A bank name from a chunk or a preset file that is no plain folder name
    // is treated as a missing bank.
    const auto dir = PresetPaths::bankDirectory (bankFolder, bankName);

    if (dir == juce::File() || ! dir.exists())
        return;

    presetNames.clear();
    presetNamesByDate.clear();
    currentPresetIndex = -1;

    // Each file's time is read once, before the sort: newest first, files
    // of the same time in listing order.
    struct Dated
    {
        juce::String name;
        juce::int64 modified;
    };

    std::vector<Dated> presets;

    for (const auto& entry : PresetPaths::listFolder (dir, true))
    {
        // Exactly ".prm": "Lead.PRM" is no preset. Anything but a folder
        // counts, as a file list has it.
        if (entry.isDirectory || ! entry.name.endsWith (".prm"))
            continue;

        const auto name = entry.name.dropLastCharacters (4);

        // ".prm" alone would be a preset without a name.
        if (PresetPaths::isSafeName (name))
            presets.push_back ({ name, modificationMillis (entry.stamp) });
    }

    if (presets.empty())
        return;

    std::stable_sort (presets.begin(), presets.end(),
                      [] (const Dated& a, const Dated& b) { return a.modified > b.modified; });

    presetNames.ensureStorageAllocated ((int) presets.size());
    for (const auto& preset : presets)
        presetNames.add (preset.name);

    presetCount = presetNames.size();
    presetNamesByDate = presetNames;
    presetNames.sort (true);
    currentPresetIndex = presetNames.indexOf (presetName.get());
}
