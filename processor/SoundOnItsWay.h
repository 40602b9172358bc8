#pragma once

#include "params/ParameterIndex.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// A chunk on its way into the processor, as a host that saves meanwhile is
// to get it back. The bytes are not copied: they stay where they are held (a
// preset file as its load read it, a chunk while it is applied), and whoever
// holds them empties this before they go. Given a controller map, what is
// handed out carries that map in place of the chunk's own, as a preset load
// keeps the player's map. Shown, emptied and copied under the processor's
// deferredChunkLock.
class SoundOnItsWay
{
public:
    using ControllerMap = std::array<float, NUM_ZMR_ENTRIES>;

    void show (const void* bytes, size_t numBytes, std::optional<ControllerMap> map = std::nullopt);
    void show (const juce::MemoryBlock& chunk, std::optional<ControllerMap> map = std::nullopt);
    void reset() noexcept;

    bool isEmpty() const noexcept { return size == 0; }
    size_t getSize() const noexcept { return size; }

    // The chunk as it will be in place, in place of destination's content.
    void copyTo (juce::MemoryBlock& destination) const;

private:
    const void* data = nullptr;
    size_t size = 0;
    std::optional<ControllerMap> controllerMap;
};
