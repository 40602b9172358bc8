#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's content as one step: the bytes are written to a temporary
// file beside it, flushed, and the temporary file is renamed over the target.
// A failed or interrupted write leaves the old file whole. Missing parent
// folders are created. Returns false when anything failed (the target is then
// as it was).
bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data);
bool writeFileAtomically (const juce::File& target, const juce::String& text);
