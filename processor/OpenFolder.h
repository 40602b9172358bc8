#pragma once

#include <juce_core/juce_core.h>

#include "processor/PresetPaths.h"

#include <vector>

// A folder held open while the preset code asks about its entries by name.
// Each status is read relative to the open folder, so its path is not walked
// again for every file of a bank of thousands, and every answer comes from
// the folder that was opened, even when another is renamed into its place
// meanwhile.
class OpenFolder
{
public:
    explicit OpenFolder (const juce::File& folder);
    // A folder inside another open one, found by its entry name.
    OpenFolder (const OpenFolder& parent, const juce::String& name);
    ~OpenFolder();

    // Whether the folder was found. One that cannot be read still is; it
    // lists nothing.
    bool isOpen() const { return descriptor >= 0; }

    // The folder's own stamp; not valid when it could not be opened.
    PresetPaths::FileStamp stamp() const;

    // One entry's status, the link followed.
    PresetPaths::EntryStatus status (const juce::String& fileName) const;

    // Every entry, as PresetPaths::listFolder gives them. With `complete`,
    // also whether the folder was read to its end: a folder that was not
    // found, could not be opened for reading (no descriptor to be had, no
    // permission) or failed part way lists only what was read, and says so.
    std::vector<PresetPaths::FolderEntry> list (bool withStamps, bool* complete = nullptr) const;

    // An entry opened for reading, or -1. It does not wait for a writer when
    // the entry is a pipe; the caller closes it.
    int openForReading (const juce::String& fileName) const;

private:
    int descriptor = -1;

    PresetPaths::EntryStatus status (const char* rawName) const;

    JUCE_DECLARE_NON_COPYABLE (OpenFolder)
};
