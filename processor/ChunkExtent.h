#pragma once

#include "params/ParameterIndex.h"

#include <juce_core/juce_core.h>

#include <array>

// What the first bytes of a state chunk say of the whole chunk, read as the
// chunk reader reads them: whether it is a chunk of ours at all and, from its
// counts and the instruments' state sizes, how long it is. So whoever holds
// more bytes than that (a preset file with more after its chunk) knows where
// the chunk ends, and whoever holds fewer knows from the header alone that
// the reader will refuse it as too short.
struct ChunkExtent
{
    enum class Kind
    {
        notAChunk,  // shorter than the fixed header, another magic or version, or counts no chunk
                    // can have: the reader passes it over without a word
        cutShort,   // ours, but the bytes end inside the header, or a state size is negative:
                    // the reader refuses it as too short
        measured,   // ours, and its length is known
        beyondBound // ours and measured, but claiming more values or a larger instrument state
                    // than any chunk holds (ChunkLayout::maxValues, maxStateBytes): no reader takes it
    };

    Kind kind = Kind::notAChunk;
    int numValues = 0;                                  // N
    int numLayers = 0;                                  // L
    std::array<juce::int32, NUM_LAYERS> stateSizes {};  // 0 for layers from L on
    // measured and beyondBound: the header, the values and the states
    // together, which may be more than the bytes at hand (up to about 16 GB
    // for the largest counts).
    juce::int64 length = 0;

    // The first `available` bytes of a chunk: the whole of it, or its start.
    static ChunkExtent of (const void* bytes, juce::int64 available);

    // The most bytes that ever need to be at hand to measure a chunk: its
    // header with as many layers as a chunk may have.
    static juce::int64 largestHeader();
};
