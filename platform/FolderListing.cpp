#include "platform/FolderListing.h"

#include "platform/FileNames.h"

#include <algorithm>

juce::Array<juce::File> filesWithExtension (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> files;

    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return files;

    // Listed from the folder's own bytes: a name that is no UTF-8 never
    // reaches JUCE's decoder, and is left out, as it names no file as text.
    FileNames::eachEntry (folder, [&] (const FileNames::Entry& entry)
    {
        if (entry.name.isEmpty() || entry.isDirectory())
            return;

        const auto file = FileNames::child (folder, entry.name);

        if (file.getFileExtension() == extension)
            files.add (file);
    });

    // The folder listing comes in no fixed order.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        const int byName = a.getFileName().compareNatural (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName().compare (b.getFileName()) < 0;
    });
    return files;
}

juce::File withExtension (const juce::File& chosen, const juce::String& extension)
{
    return chosen.getFileExtension() == extension ? chosen : chosen.getSiblingFile (chosen.getFileName() + extension);
}
