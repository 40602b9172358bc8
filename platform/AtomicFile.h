#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content as one step: the bytes are written to a temporary
// file beside it and synced to the disk, the temporary file is renamed over the
// target, and the folder is synced so the rename lasts. A failed or interrupted
// write (a power cut included) leaves the old file whole. The temporary file is
// hidden: "." + the target's name + ".tmp" + hexadecimal digits; those that a
// killed earlier write of the same target left behind are removed by the next
// write. Missing parent folders are created. Returns false when anything
// failed, a failed sync of the bytes included (the target is then as it was
// and the temporary file gone).
bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);
bool writeFileAtomically (const juce::File& target, const juce::String& text);

// Removes what writes cut short (the program killed, the machine stopped
// mid-write) left in a folder: its hidden files named as the temporary files
// above, "." + a name + ".tmp" + hexadecimal digits, whatever file they were
// written for, last changed more than a minute ago and not held by a write
// still running. With subFolders, each folder directly inside it is swept the
// same way (one level down, as the bank folders lie in theirs). One listing
// per folder, and only names of that form are looked at any further, so a
// large preset library costs little more than reading its folders. Nothing
// else is touched; a missing folder is no error.
void removeLeftoverTemporaryFiles (const juce::File& folder, bool subFolders = false);
