#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct stat;

// Preset and bank names come from users, from preset files and from state
// chunks. Each is used as one path component inside its folder and nothing
// else: a name that is empty, "." or "..", or holds the path separator "/"
// (or a NUL, which ends a path) never reaches a file operation. Every other
// name is one a folder can hold, a leading "~", a backslash or nothing but
// spaces included, and is joined to its folder as text, never read as a path.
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

    // What a file's status says of its identity, size and times (the link
    // followed). Not valid when the status could not be read. A file written
    // in any way changes its status-change time, which no program can set
    // back; its size and modification time usually change with it.
    struct FileStamp
    {
        bool valid = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0;
        juce::int64 modifiedSeconds = 0, modifiedNanos = 0, changedSeconds = 0, changedNanos = 0;

        bool operator== (const FileStamp& other) const;
        bool operator!= (const FileStamp& other) const { return ! operator== (other); }

        // The modification time in whole milliseconds, 0 when the status
        // could not be read (the oldest). JUCE's own file times are whole
        // seconds on Linux, which would put every preset saved within one
        // second in an undefined order; the date order needs the nanoseconds
        // as well.
        juce::int64 modifiedMillis() const;
    };

    // The stamp of one file or folder (the link followed), of a file
    // already open, or of a status already read.
    FileStamp stampOf (const juce::File& file);
    FileStamp stampOfOpenFile (int fileDescriptor);
    FileStamp stampOf (const struct ::stat& info);

    // What a status says of a folder entry: its kind and stamp (the link
    // followed). Neither kind and no valid stamp when it could not be read.
    struct EntryStatus
    {
        bool isDirectory = false;
        bool isRegular = false;
        FileStamp stamp;
    };

    // One entry of a folder as the preset code needs it. The kind comes from
    // the folder listing itself where the file system gives it, so a listing
    // does not ask for every file's status separately: with thousands of
    // presets that halves the time the manager page takes to open. Links and
    // file systems that give no kind are asked, following the link. The
    // stamp is there only when the status was asked for.
    struct FolderEntry : EntryStatus
    {
        juce::String name;
    };

    // Every entry of the folder but "." and "..", in the file system's own
    // order; nothing for a folder that cannot be read. An entry whose name
    // no text gives back (bytes that are no UTF-8, FileNames::shownName) is
    // left out: whatever it were listed as would open another entry or none.
    // With withStamps, each entry's status is read as well (relative to the
    // open folder, so the path is not walked again for each), and its kind
    // taken from it.
    std::vector<FolderEntry> listFolder (const juce::File& folder, bool withStamps = false);

    // The preset a bank folder's entry of this name is, by its name: the name
    // without ".prm" (exactly, so "Lead.PRM" is none), or the empty string
    // when it is no preset (no ".prm", or a name that is not safe: ".prm",
    // "..prm" and "...prm" make none). The entry's kind is the caller's to ask.
    juce::String presetNameOf (const juce::String& fileName);

    // Whether a file name fits the 255 bytes a file system gives one.
    bool fitsFileName (const juce::String& fileName);

    // The name PASTE gives the copy of a preset: the name + "_copy", or with
    // a number above 1 the name + "_copy" + that number. A file name holds at
    // most 255 bytes, so of a name too long to take the mark and ".prm"
    // within them, only as many whole characters from its start as leave
    // room for them (a character's bytes are never cut apart).
    juce::String copyName (const juce::String& preset, int number = 1);

    // bankFolder / bank, or an invalid File when the name is not safe.
    juce::File bankDirectory (const juce::File& bankFolder, const juce::String& bank);

    // bankFolder / bank / (preset + ".prm"), or an invalid File when either
    // name is not safe.
    juce::File presetFile (const juce::File& bankFolder, const juce::String& bank, const juce::String& preset);
}
