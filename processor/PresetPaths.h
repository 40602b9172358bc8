#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Preset and bank names come from users, from preset files and from state
// chunks. Each is used as one path component inside its folder and nothing
// else: a name that is empty, "." or "..", or holds a path separator (or a
// character no file name may hold) never reaches a file operation.
namespace PresetPaths
{
    bool isSafeName (const juce::String& name);

    // The name a chosen or listed file gives a preset: its file name without
    // the extension (from the last dot on). A file named ".prm" gives the
    // empty name, which isSafeName refuses; juce::File's own
    // getFileNameWithoutExtension would give ".prm", a preset whose file is
    // the hidden ".prm.prm".
    juce::String nameWithoutExtension (const juce::File& file);

    // A regular file (not a folder, pipe or device), following links: the
    // platform's one check (platform/RegularFile.h), under the name the preset
    // code has always called it by.
    bool isRegularFile (const juce::File& file);

    // One entry of a folder as the preset code needs it. The kind comes from
    // the folder listing itself where the file system gives it, so a listing
    // does not ask for every file's status separately: with thousands of
    // presets that halves the time the manager page takes to open. Links and
    // file systems that give no kind are asked, following the link.
    struct FolderEntry
    {
        juce::String name;
        bool isDirectory = false;
        bool isRegular = false;
    };

    // Every entry of the folder but "." and "..", in the file system's own
    // order; nothing for a folder that cannot be read.
    std::vector<FolderEntry> listFolder (const juce::File& folder);

    // bankFolder / bank, or an invalid File when the name is not safe.
    juce::File bankDirectory (const juce::File& bankFolder, const juce::String& bank);

    // bankFolder / bank / (preset + ".prm"), or an invalid File when either
    // name is not safe.
    juce::File presetFile (const juce::File& bankFolder, const juce::String& bank, const juce::String& preset);
}
