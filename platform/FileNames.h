#pragma once

#include <juce_core/juce_core.h>

// How a name becomes a path. File names on Linux are bytes; the program names
// files by juce::String, which a path turns back into UTF-8 bytes.
namespace FileNames
{
    // The entry `name` directly inside `folder`, joined as text. The name is
    // never read as a path: juce::File::getChildFile would take a leading
    // "~" for a home folder and "." or ".." for steps up the tree. The caller
    // knows the name is one entry's name (no separator, not "." or "..");
    // an empty name, or a folder without a path, gives an invalid File.
    juce::File child (const juce::File& folder, const juce::String& name);
}
