#pragma once

#include "params/ParameterIndex.h"

// Where things lie in a state chunk (the content of every ".prm" preset file).
// Integers are int32 and values float32, both little-endian:
//
//   0             "ztvq"
//   4             current program (always 0)
//   8             number of programs (always 1)
//   12            N, the number of parameter values stored (1507)
//   16            L, the number of layers (4)
//   20            format version, 1
//   24            preset name: 32 bytes of UTF-8, zero-padded (no zero when full)
//   56            bank name, the same way
//   88            L hosted-state sizes in bytes, 0 for an empty layer
//   88 + 4L       N parameter values
//   88 + 4L + 4N  the hosted states, one after another in layer order
//
// The writer, the reader and the preset-tag scan (which reads the tag
// parameters straight out of preset files) all take their offsets from here.
namespace ChunkLayout
{
    constexpr char magic[4] = { 'z', 't', 'v', 'q' };
    constexpr int version = 1;

    constexpr int numParametersOffset = 12;
    constexpr int numLayersOffset     = 16;
    constexpr int versionOffset       = 20;
    constexpr int fixedHeaderSize     = 24;
    constexpr int nameFieldSize       = 32;
    constexpr int presetNameOffset    = fixedHeaderSize;
    constexpr int bankNameOffset      = presetNameOffset + nameFieldSize;
    constexpr int sizesOffset         = bankNameOffset + nameFieldSize;

    // The first parameter value of a chunk with this many layers.
    constexpr long long valuesOffset (long long numLayers) noexcept
    {
        return sizesOffset + 4 * numLayers;
    }

    // Parameter value "index" of a chunk with this many layers.
    constexpr long long valueOffset (long long numLayers, long long index) noexcept
    {
        return valuesOffset (numLayers) + 4 * index;
    }

    // The hosted states of a chunk with this many layers and values.
    constexpr long long statesOffset (long long numLayers, long long numValues) noexcept
    {
        return valueOffset (numLayers, numValues);
    }

    // Chunks of 1514 values or more carry the effect units' output buses
    // (parameters 22 to 25) a second time, in values 1510 to 1513, and the
    // multi-output plug-in takes them from there.
    constexpr int longChunkValues     = 1514;
    constexpr int longChunkFxBusValue = 1510;

    // The most a chunk may claim. A header that claims more values or a
    // larger instrument state is refused from its first bytes, before
    // anything else of it is read or copied: a crafted file of gigabytes
    // would otherwise hold that much memory (a host's memory, in a host)
    // and the message thread for as long as it takes to read. Both bounds lie
    // far above anything written: this program stores 1507 values (a long
    // chunk of another build a few more), and the largest state that the
    // instrument catalogue expects (32768 values to a program, a bank of 128
    // programs) is about 16 MB, a quarter of the bound for one state.
    constexpr int maxValues = 1 << 16;
    constexpr int maxStateBytes = 64 * 1024 * 1024;

    // The longest chunk the bounds allow: the longest that any reader takes.
    constexpr long long largestChunk() noexcept
    {
        return statesOffset (NUM_LAYERS, maxValues) + (long long) NUM_LAYERS * maxStateBytes;
    }

    // Every chunk this program writes holds all its layers.
    constexpr long long writtenValueOffset (int index) noexcept
    {
        return valueOffset (NUM_LAYERS, index);
    }
}
