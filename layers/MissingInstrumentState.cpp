/*
 * Remembers which stretch of a shared chunk holds an instrument's state and copies it out on
 * request, with one lock keeping name, chunk, offset and size in step.
 */
#include "layers/MissingInstrumentState.h"

void MissingInstrumentState::keep (const juce::String& instrumentName, const SharedChunk& bytes,
                                   size_t start, size_t length)
{
    SharedChunk kept (bytes);
    const juce::ScopedLock sl (lock);
    name = instrumentName;
    std::swap (chunk, kept);
    offset = start;
    size = length;
}

void MissingInstrumentState::forget()
{
    // Declared before the lock, so it is destroyed after it: the old chunk, swapped in here, is
    // let go outside the lock.
    SharedChunk dropped;
    const juce::ScopedLock sl (lock);
    name = {};
    std::swap (chunk, dropped);
    offset = size = 0;
}

juce::MemoryBlock MissingInstrumentState::stateFor (const juce::String& storedName) const
{
    // The bytes stay alive while they are copied, whatever keep or forget
    // does meanwhile.
    SharedChunk bytes;
    size_t start = 0, length = 0;

    {
        const juce::ScopedLock sl (lock);

        // An empty name means nothing is kept, even for an empty storedName.
        if (name.isEmpty() || name != storedName)
            return {};

        bytes = chunk;
        start = offset;
        length = size;
    }

    return { static_cast<const char*> (bytes.getData()) + start, length };
}
