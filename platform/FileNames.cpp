#include "platform/FileNames.h"

namespace FileNames
{
    juce::File child (const juce::File& folder, const juce::String& name)
    {
        if (folder.getFullPathName().isEmpty() || name.isEmpty())
            return {};

        // The folder's path is already a whole one; the name is put after it
        // as it is, with nothing in it read as a step or a home folder.
        return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folder.getFullPathName())
                                                          + name);
    }
}
