// The bank folders and the preset tables built from them.
//
// The tree is not watched: the tables are rebuilt whenever a caller asks, and
// a missing folder leaves the previous lists in place with a count of 0, so
// callers that stop at the count see an empty bank.

#include "processor/PluginProcessor.h"

#include "processor/PresetPaths.h"

#include <sys/stat.h>

namespace
{
    // Modification time in whole milliseconds. JUCE's own file times are whole
    // seconds on Linux, which would put every preset saved within one second
    // in an undefined order; the date order needs the nanoseconds as well.
    juce::int64 modificationMillis (const juce::File& file)
    {
        const auto path = file.getFullPathName();

        if (path.isEmpty())
            return 0;

        struct stat info;

        if (::stat (path.toRawUTF8(), &info) != 0)
            return 0;

        return (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) (info.st_mtim.tv_nsec / 1000000);
    }
}

// Orders files newest first, for juce::Array::sort. A file whose time cannot
// be read counts as the oldest.
struct MyFileDateLatestComparator
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        const auto ta = modificationMillis (a);
        const auto tb = modificationMillis (b);
        return ta > tb ? -1 : (ta < tb ? 1 : 0);
    }
};

void PluginProcessor::loadBankTable()
{
    bankCount = 0;

    if (bankFolder.getFullPathName().isEmpty() || ! bankFolder.exists())
        return;

    bankNames.clear();
    currentBankIndex = -1;

    // Hidden folders are banks too; only names that can be used as one path
    // component are listed, so every listed bank can be opened again by name.
    for (auto& folder : bankFolder.findChildFiles (juce::File::findDirectories, false, "*"))
        if (PresetPaths::isSafeName (folder.getFileName()))
            bankNames.add (folder.getFileName());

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

    auto files = dir.findChildFiles (juce::File::findFiles, false, "*");

    if (files.isEmpty())
        return;

    if (files.size() > 1)
    {
        MyFileDateLatestComparator newestFirst;
        files.sort (newestFirst);
    }

    for (auto& file : files)
    {
        // Exactly ".prm": "Lead.PRM" is no preset.
        if (file.getFileExtension() != ".prm")
            continue;

        const auto name = PresetPaths::nameWithoutExtension (file);

        // ".prm" alone would be a preset without a name.
        if (PresetPaths::isSafeName (name))
            presetNames.add (name);
    }

    presetCount = presetNames.size();
    presetNamesByDate = presetNames;
    presetNames.sort (true);
    currentPresetIndex = presetNames.indexOf (presetName.get());
}
