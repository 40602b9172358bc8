#include "processor/PresetPaths.h"

namespace PresetPaths
{
    bool isSafeName (const juce::String& name)
    {
        if (name.isEmpty() || name == "." || name == "..")
            return false;

        // Separators and the NUL character; a name of only spaces would be a
        // folder nobody can see in a list.
        return ! name.containsAnyOf ("/\\") && ! name.containsChar (0) && name.trim().isNotEmpty();
    }

    juce::File bankDirectory (const juce::File& bankFolder, const juce::String& bank)
    {
        if (bankFolder.getFullPathName().isEmpty() || ! isSafeName (bank))
            return {};

        return bankFolder.getChildFile (bank);
    }

    juce::File presetFile (const juce::File& bankFolder, const juce::String& bank, const juce::String& preset)
    {
        auto directory = bankDirectory (bankFolder, bank);

        if (directory == juce::File() || ! isSafeName (preset))
            return {};

        return directory.getChildFile (preset + ".prm");
    }
}
