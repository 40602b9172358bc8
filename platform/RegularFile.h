#pragma once

#include <juce_core/juce_core.h>

// Whether a path names a regular file (links followed): not a folder, pipe,
// socket or device. Decided from the file's status alone, without opening it,
// so a pipe that nobody writes to cannot make the caller wait. Every reader of
// a file that comes from outside asks this first and treats any other kind of
// file as one it cannot read: opening a pipe for reading waits for a writer,
// and a device such as /dev/zero never ends.
bool isRegularFile (const juce::File& file);
