/*
 * Keeps a pointer to a chunk's bytes and copies them out on request, writing the controller map,
 * if one was given, into the copy and not the shown bytes.
 */
#include "processor/SoundOnItsWay.h"

#include "processor/ChunkLayout.h"

#include <cstring>

void SoundOnItsWay::show (const void* bytes, size_t numBytes, std::optional<ControllerMap> map)
{
    // A null pointer or a zero length both end as null and zero, so isEmpty() can go by the size
    // alone.
    data = numBytes > 0 ? bytes : nullptr;
    size = data != nullptr ? numBytes : 0;
    controllerMap = map;
}

void SoundOnItsWay::show (const juce::MemoryBlock& chunk, std::optional<ControllerMap> map)
{
    show (chunk.getData(), chunk.getSize(), map);
}

void SoundOnItsWay::reset() noexcept
{
    data = nullptr;
    size = 0;
    controllerMap.reset();
}

void SoundOnItsWay::copyTo (juce::MemoryBlock& destination) const
{
    destination.replaceAll (data, size);

    if (! controllerMap.has_value() || size < (size_t) ChunkLayout::fixedHeaderSize)
        return;

    const auto* header = static_cast<const char*> (destination.getData());
    const auto numValues = (int) juce::ByteOrder::littleEndianInt (header + ChunkLayout::numParametersOffset);
    const auto numLayers = (int) juce::ByteOrder::littleEndianInt (header + ChunkLayout::numLayersOffset);

    // The layer count shifts where the values begin; with one out of range the copy keeps its own
    // map.
    if (numLayers < 0 || numLayers > NUM_LAYERS)
        return;

    for (int k = 0; k < NUM_ZMR_ENTRIES && PARAM_ZMR_MAP + k < numValues; ++k)
    {
        const auto offset = ChunkLayout::valueOffset (numLayers, PARAM_ZMR_MAP + k);

        // A value at offset 100 needs 104 bytes: with 103 the loop stops, and entries already
        // written stay.
        if (offset + 4 > (long long) size)
            break;

        const float value = (*controllerMap)[(size_t) k];
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, 4);
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        destination.copyFrom (&bits, (size_t) offset, 4);
    }
}
