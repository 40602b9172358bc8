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
