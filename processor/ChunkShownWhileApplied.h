#pragma once

#include "processor/SoundOnItsWay.h"

#include <cstddef>
#include <optional>

class PluginProcessor;

// While a chunk is being applied (the layers emptied, the values copied one
// by one, the instruments loaded again), a host that saves on a thread of its
// own gets the chunk itself back: this shows it (the processor's
// applyingChunk, under deferredChunkLock), from where its caller holds it,
// not copied, and counts the change that begins (soundChangesBegun). The view
// is emptied again when this goes, however the applying ends, an exception
// included: so it must be made after the bytes it shows, and go before them.
// A caller inside another's applying, which already shows its own chunk,
// shows nothing and empties nothing.
class ChunkShownWhileApplied
{
public:
    // Given a controller map, a save gets the chunk with that map in place of
    // its own (a preset load keeps the player's map).
    ChunkShownWhileApplied (PluginProcessor& processor, const void* data, size_t size,
                            std::optional<SoundOnItsWay::ControllerMap> map = std::nullopt);
    ~ChunkShownWhileApplied();

    ChunkShownWhileApplied (const ChunkShownWhileApplied&) = delete;
    ChunkShownWhileApplied& operator= (const ChunkShownWhileApplied&) = delete;

private:
    PluginProcessor& processor;
    bool shown = false;
};
