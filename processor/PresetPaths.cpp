/*
 * Turns bank and preset names into files inside a bank folder, and file statuses into stamps that
 * can be compared. A name passes isSafeName before it is joined to a folder, and a refused one
 * comes back as an empty File or String, so callers test the result instead of catching an error.
 * The stampOf overloads and stampOfOpenFile differ only in how they get the status; one conversion
 * fills the stamp. Nothing here keeps state between calls.
 */
#include "processor/PresetPaths.h"

#include "platform/FileNames.h"
#include "platform/RegularFile.h"
#include "processor/OpenFolder.h"

#include <sys/stat.h>

#include <string>

namespace PresetPaths
{
    bool isSafeName (const juce::String& name)
    {
        // What would leave the folder, or name no entry of it. A backslash is
        // no separator here, and a leading "~" means a home folder only to
        // path parsing, which these names never go through.
        return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/')
               && ! name.containsChar (0);
    }

    juce::String presetNameOf (const juce::String& fileName)
    {
        if (! fileName.endsWith (".prm"))
            return {};

        auto name = fileName.dropLastCharacters (4);
        return isSafeName (name) ? name : juce::String();
    }

    constexpr size_t maxNameBytes = 255;

    bool fitsFileName (const juce::String& fileName)
    {
        // Counts bytes, not characters: 200 characters of two bytes each make 400 and do not fit.
        return fileName.getNumBytesAsUTF8() <= maxNameBytes;
    }

    juce::String copyName (const juce::String& preset, int number)
    {
        const std::string mark = number > 1 ? "_copy" + std::to_string (number) : std::string ("_copy"),
                          extension = ".prm";
        // "_copy" leaves 255 - 5 - 4 = 246 bytes for the name, "_copy12" leaves 244.
        const auto room = maxNameBytes - mark.size() - extension.size();
        auto name = preset.toStdString();

        if (name.size() > room)
        {
            auto cut = room;

            // name[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte
            // (10xxxxxx), the cut lies inside a character and moves back to that character's first
            // byte, which goes too. With room 246 and a two-byte character at bytes 245 and 246,
            // cut becomes 245.
            while (cut > 0 && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
                --cut;

            name.resize (cut);
        }

        return juce::String::fromUTF8 (name.data(), (int) name.size()) + juce::String (mark);
    }

    juce::String nameWithoutExtension (const juce::File& file)
    {
        return file.getFileName().dropLastCharacters (file.getFileExtension().length());
    }

    bool isRegularFile (const juce::File& file)
    {
        // Without the leading "::" this would call itself without end.
        return ::isRegularFile (file);
    }

    bool FileStamp::operator== (const FileStamp& other) const
    {
        // Two stamps left at their defaults are equal, so equality alone does not show that a file
        // could be read; check valid as well.
        return valid == other.valid && device == other.device && inode == other.inode && size == other.size
               && modifiedSeconds == other.modifiedSeconds && modifiedNanos == other.modifiedNanos
               && changedSeconds == other.changedSeconds && changedNanos == other.changedNanos;
    }

    juce::int64 FileStamp::modifiedMillis() const
    {
        // 12 s and 345678901 ns give 12345; files changed within the same millisecond tie.
        return valid ? modifiedSeconds * 1000 + modifiedNanos / 1000000 : 0;
    }

    FileStamp stampOf (const struct ::stat& info)
    {
        FileStamp stamp;
        stamp.valid = true;
        stamp.device = (juce::uint64) info.st_dev;
        stamp.inode = (juce::uint64) info.st_ino;
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
        stamp.modifiedNanos = (juce::int64) info.st_mtim.tv_nsec;
        stamp.changedSeconds = (juce::int64) info.st_ctim.tv_sec;
        stamp.changedNanos = (juce::int64) info.st_ctim.tv_nsec;
        return stamp;
    }

    FileStamp stampOf (const juce::File& file)
    {
        struct stat info;
        if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return {};

        return stampOf (info);
    }

    FileStamp stampOfOpenFile (int fileDescriptor)
    {
        struct stat info;
        // Asks the descriptor, not the path, so the stamp belongs to the file being read even if
        // another has since taken its name.
        if (::fstat (fileDescriptor, &info) != 0)
            return {};

        return stampOf (info);
    }

    std::vector<FolderEntry> listFolder (const juce::File& folder, bool withStamps)
    {
        return OpenFolder (folder).list (withStamps);
    }

    juce::File bankDirectory (const juce::File& bankFolder, const juce::String& bank)
    {
        if (bankFolder.getFullPathName().isEmpty() || ! isSafeName (bank))
            return {};

        return FileNames::child (bankFolder, bank);
    }

    juce::File presetFile (const juce::File& bankFolder, const juce::String& bank, const juce::String& preset)
    {
        auto directory = bankDirectory (bankFolder, bank);

        // An empty directory stands for both an unsafe bank name and a bank folder without a path.
        if (directory == juce::File() || ! isSafeName (preset))
            return {};

        return FileNames::child (directory, preset + ".prm");
    }
}
