/*
 * Shows the chunk in the constructor if no other is on show and hides it in the destructor, both
 * under the same lock; shown marks the object that has to tidy up when several are nested.
 */
#include "processor/ChunkShownWhileApplied.h"

#include "processor/PluginProcessor.h"

ChunkShownWhileApplied::ChunkShownWhileApplied (PluginProcessor& p, const void* data, size_t size,
                                                std::optional<SoundOnItsWay::ControllerMap> map)
    : processor (p)
{
    const juce::ScopedLock sl (processor.deferredChunkLock);

    if (processor.applyingChunk.isEmpty())
    {
        processor.applyingChunk.show (data, size, map);
        ++processor.soundChangesBegun;
        shown = true;
    }
}

ChunkShownWhileApplied::~ChunkShownWhileApplied()
{
    if (! shown)
        return;

    const juce::ScopedLock sl (processor.deferredChunkLock);
    processor.applyingChunk.reset();
}
