#pragma once

#include <juce_core/juce_core.h>

// Moves a file the program cannot use out of its way, as "<name>.damaged"
// beside it (replacing an earlier one), so that the program starts without it
// and the user can still look at it. When it cannot be moved it is deleted.
// Renamed, never copied: copying would read it, and a pipe or a device in its
// place would never let the copy end.
void setAsideAsDamaged (const juce::File& file);
