#pragma once

#include "processor/SharedChunk.h"

#include <juce_core/juce_core.h>

// What a layer keeps of an instrument that a sound names but that could not
// be put in the layer (not listed, or its file gone or failing to load): the
// instrument's name and its state, as the sound held them. A save writes
// them back unchanged, so that the sound is whole again once the instrument
// is there, for as long as the layer still names that instrument; putting
// another instrument in the layer, or emptying it, renames the layer.
//
// The state stays in the chunk it came in (shared, never copied), which a
// preset load holds anyway. Kept on the message thread, read by saves on any
// thread.
class MissingInstrumentState
{
public:
    // Keeps size bytes from offset on in chunk.
    void keep (const juce::String& instrumentName, const SharedChunk& chunk, size_t offset, size_t size);
    void forget();

    // The kept state while the layer still names the kept instrument
    // (storedName, as its name values hold it); empty otherwise.
    juce::MemoryBlock stateFor (const juce::String& storedName) const;

private:
    juce::CriticalSection lock;
    juce::String name;
    SharedChunk chunk;
    size_t offset = 0, size = 0;
};
