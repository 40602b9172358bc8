#pragma once

#include <juce_core/juce_core.h>

// Whether a path names a regular file (links followed): not a folder, pipe,
// socket or device. Decided from the file's status alone, without opening it,
// so a pipe that nobody writes to cannot make the caller wait. Every reader of
// a file that comes from outside asks this first and treats any other kind of
// file as one it cannot read: opening a pipe for reading waits for a writer,
// and a device such as /dev/zero never ends.
bool isRegularFile (const juce::File& file);

// Whether anything lies at a path, of any kind: a link whose target is gone
// counts too (it names a file that a reader then cannot read, which a reader
// says, where a path with nothing at it is simply not there). Links are not
// followed.
bool entryExists (const juce::File& file);
