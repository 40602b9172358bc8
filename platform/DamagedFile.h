#pragma once

#include <juce_core/juce_core.h>

// Moves a file the program cannot use out of its way, so that the program
// starts without it and the user can still look at it: beside it as
// "<name>.damaged", or, when that name is taken by an earlier one,
// "<name>.damaged-2", "<name>.damaged-3" and so on. An earlier copy is never
// replaced, and the file is never deleted.
//
// Renamed, never copied: copying would read it, and a pipe or a device in its
// place would never let the copy end. When it cannot be renamed (its folder
// refuses the change), it is left where it is; the caller must then neither
// read it nor write over it, since a write that replaced it would lose it.
struct SetAsideFile
{
    enum class Outcome
    {
        moved,        // it now lies at copy
        leftInPlace,  // it could not be moved and is still where it was
        gone          // nothing was there any more (another process moved it first)
    };

    Outcome outcome = Outcome::gone;
    juce::File copy;
};

SetAsideFile setAsideAsDamaged (const juce::File& file);

// What the user is told of it, once: what the file is (for example "The
// settings file"), its path, where it lies now, and what the program does
// instead (a sentence without its full stop). Empty when there is nothing to
// tell (the file was gone).
juce::String damagedFileNotice (const juce::String& whatItIs, const juce::File& file,
                                const SetAsideFile& setAside, const juce::String& instead);
