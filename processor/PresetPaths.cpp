#include "processor/PresetPaths.h"

#include "platform/RegularFile.h"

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
