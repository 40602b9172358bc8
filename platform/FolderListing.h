#pragma once

#include <juce_core/juce_core.h>

// The files directly inside a folder (hidden ones included, sub-folders not
// searched) whose extension is exactly the given one, letter case included,
// sorted by name as people read it (numbers by value, letter case ignored;
// names that differ only in case keep a fixed order). Empty when the folder
// is not set, does not exist or cannot be listed. A name whose bytes are no
// UTF-8 is not listed.
juce::Array<juce::File> filesWithExtension (const juce::File& folder, const juce::String& extension);

// The file a save chooser's answer names: the chosen file with the extension
// ("." included) added to its name, unless it ends with exactly that
// extension already, so that what is saved is listed afterwards.
juce::File withExtension (const juce::File& chosen, const juce::String& extension);
