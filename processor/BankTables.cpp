// The bank folders and the preset tables built from them.
//
// The tree is not watched: the tables are rebuilt whenever a caller asks, and
// a missing folder leaves the previous lists in place with a count of 0, so
// callers that stop at the count see an empty bank. A bank folder whose stamp
// is unchanged since it was last listed is not listed again; its files' times
// are asked for each time (PresetTagCache).

#include "processor/PluginProcessor.h"

#include "processor/PresetPaths.h"


void PluginProcessor::loadBankTable()
{
    bankCount = 0;

    if (bankFolder.getFullPathName().isEmpty() || ! bankFolder.exists())
        return;

    bankNames.clear();
    currentBankIndex = -1;

    // Every folder is a bank, hidden ones and names such as "~Favourites" or
    // "..." included; the listing leaves out only names that would not open
    // the folder again (PresetPaths::listFolder).
    for (const auto& entry : PresetPaths::listFolder (bankFolder))
        if (entry.isDirectory && PresetPaths::isSafeName (entry.name))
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
    const auto* listed = presetTagCache.listBank (bankFolder, bankName.get());

    if (listed == nullptr)
        return;

    presetNamesByDate = listed->newestFirst;
    presetNames = listed->byName;
    presetCount = presetNames.size();
    currentPresetIndex = presetNames.indexOf (presetName.get());
}
