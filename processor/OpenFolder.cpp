#include "processor/OpenFolder.h"

#include "platform/FileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OpenFolder::OpenFolder (const juce::File& folder)
{
    // Held only as a place to ask from: opening it so costs no more than
    // asking for its status, which matters with thousands of banks.
    if (folder.getFullPathName().isNotEmpty())
        descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::OpenFolder (const OpenFolder& parent, const juce::String& name)
{
    if (parent.isOpen() && name.isNotEmpty())
        descriptor = ::openat (parent.descriptor, name.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

OpenFolder::~OpenFolder()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

PresetPaths::FileStamp OpenFolder::stamp() const
{
    return isOpen() ? PresetPaths::stampOfOpenFile (descriptor) : PresetPaths::FileStamp();
}

PresetPaths::EntryStatus OpenFolder::status (const juce::String& fileName) const
{
    return status (fileName.toRawUTF8());
}

PresetPaths::EntryStatus OpenFolder::status (const char* rawName) const
{
    PresetPaths::EntryStatus status;
    struct stat info;

    if (isOpen() && ::fstatat (descriptor, rawName, &info, 0) == 0)
    {
        status.isDirectory = S_ISDIR (info.st_mode);
        status.isRegular = S_ISREG (info.st_mode);
        status.stamp = PresetPaths::stampOf (info);
    }

    return status;
}

std::vector<PresetPaths::FolderEntry> OpenFolder::list (bool withStamps, bool* complete) const
{
    std::vector<PresetPaths::FolderEntry> entries;

    if (complete != nullptr)
        *complete = false;

    if (! isOpen())
        return entries;

    const bool read = FileNames::eachEntry (descriptor, [&] (const FileNames::Entry& e)
    {
        // A name that no text gives back is left out: listed under what JUCE
        // reads it as, it would open another entry or none.
        if (e.name.isEmpty())
            return;

        PresetPaths::FolderEntry entry;

        // The kind comes from the listing itself where the file system gives
        // it; links and file systems that give none are asked.
        if (! withStamps && (e.type == DT_DIR || e.type == DT_REG))
        {
            entry.isDirectory = e.type == DT_DIR;
            entry.isRegular = e.type == DT_REG;
        }
        else
        {
            static_cast<PresetPaths::EntryStatus&> (entry) = status (e.bytes);
        }

        entry.name = e.name;
        entries.push_back (std::move (entry));
    });

    if (complete != nullptr)
        *complete = read;

    return entries;
}

int OpenFolder::openForReading (const juce::String& fileName) const
{
    return isOpen() ? ::openat (descriptor, fileName.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
}
