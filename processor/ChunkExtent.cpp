/*
 * Measures a chunk from its header in stages: each early return hands back the extent as filled so
 * far, so a failed check leaves the kind set by the stage before.
 */
#include "processor/ChunkExtent.h"

#include "processor/ChunkLayout.h"

#include <cstring>

namespace
{
    juce::int32 headerIntAt (const unsigned char* bytes, juce::int64 offset)
    {
        return (juce::int32) juce::ByteOrder::littleEndianInt (bytes + offset);
    }
}

ChunkExtent ChunkExtent::of (const void* data, juce::int64 available)
{
    ChunkExtent extent;

    if (data == nullptr || available < ChunkLayout::fixedHeaderSize)
        return extent;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (std::memcmp (bytes, ChunkLayout::magic, 4) != 0
        || headerIntAt (bytes, ChunkLayout::versionOffset) != ChunkLayout::version)
        return extent;

    const auto N = headerIntAt (bytes, ChunkLayout::numParametersOffset);
    const auto L = headerIntAt (bytes, ChunkLayout::numLayersOffset);

    // The upper limit on L also keeps the loop's index inside stateSizes.
    if (N < 0 || L < 0 || L > NUM_LAYERS)
        return extent;

    // From here on the header is ours, and the rest must be as it says.
    extent.kind = Kind::cutShort;
    extent.numValues = N;
    extent.numLayers = L;

    // The size table ends here, at byte 104 for L = 4, so the loop below stays within the given
    // bytes.
    if (available < ChunkLayout::valuesOffset (L))
        return extent;

    // 64 bits wide, because several int32 sizes can add up past an int32.
    juce::int64 states = 0;
    bool withinBounds = N <= ChunkLayout::maxValues;

    for (int l = 0; l < L; ++l)
    {
        const auto size = headerIntAt (bytes, ChunkLayout::sizesOffset + 4 * l);

        if (size < 0)
            return extent;

        extent.stateSizes[(size_t) l] = size;
        states += size;
        withinBounds = withinBounds && size <= ChunkLayout::maxStateBytes;
    }

    extent.kind = withinBounds ? Kind::measured : Kind::beyondBound;
    // N = 1507 and L = 4 give 88 + 16 + 6028 = 6132 bytes before the states.
    extent.length = ChunkLayout::statesOffset (L, N) + states;
    return extent;
}

juce::int64 ChunkExtent::largestHeader()
{
    return ChunkLayout::valuesOffset (NUM_LAYERS);
}
