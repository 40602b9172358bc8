#include "processor/PresetPaths.h"

#include "platform/RegularFile.h"

#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace PresetPaths
{
    bool isSafeName (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == "..")
            return false;

        // Separators and the NUL character; a name of only spaces would be a
        // folder nobody can see in a list; a leading "~" is read as a home
        // folder by path handling.
        return ! name.containsAnyOf ("/\\") && ! name.containsChar (0) && name.trim().isNotEmpty()
               && ! name.startsWithChar ('~');
    }

    juce::String nameWithoutExtension (const juce::File& file)
    {
        return file.getFileName().dropLastCharacters (file.getFileExtension().length());
    }

    bool isRegularFile (const juce::File& file)
    {
        return ::isRegularFile (file);
    }

    std::vector<FolderEntry> listFolder (const juce::File& folder)
    {
        std::vector<FolderEntry> entries;
        const auto path = folder.getFullPathName().toStdString();
        DIR* dir = ::opendir (path.c_str());

        if (dir == nullptr)
            return entries;

        while (auto* e = ::readdir (dir))
        {
            if (std::strcmp (e->d_name, ".") == 0 || std::strcmp (e->d_name, "..") == 0)
                continue;

            FolderEntry entry;
            entry.name = juce::String::fromUTF8 (e->d_name);

            if (e->d_type == DT_DIR || e->d_type == DT_REG)
            {
                entry.isDirectory = e->d_type == DT_DIR;
                entry.isRegular = e->d_type == DT_REG;
            }
            else
            {
                struct stat info;
                const auto full = path + "/" + e->d_name;
                if (::stat (full.c_str(), &info) == 0)
                {
                    entry.isDirectory = S_ISDIR (info.st_mode);
                    entry.isRegular = S_ISREG (info.st_mode);
                }
            }

            entries.push_back (std::move (entry));
        }

        ::closedir (dir);
        return entries;
    }

    juce::File bankDirectory (const juce::File& bankFolder, const juce::String& bank)
    {
        if (bankFolder.getFullPathName().isEmpty() || ! isSafeName (bank))
            return {};

        return juce::File (bankFolder.getFullPathName() + juce::File::getSeparatorString() + bank);
    }

    juce::File presetFile (const juce::File& bankFolder, const juce::String& bank, const juce::String& preset)
    {
        auto directory = bankDirectory (bankFolder, bank);

        if (directory == juce::File() || ! isSafeName (preset))
            return {};

        return juce::File (directory.getFullPathName() + juce::File::getSeparatorString() + preset + ".prm");
    }
}
