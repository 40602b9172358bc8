#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

// Little-endian writes into a chunk under test, at a byte offset, for tests
// that build or damage chunks by hand.
namespace ChunkBytes
{
inline void putInt (juce::MemoryBlock& b, int offset, juce::int32 value)
{
    auto* p = static_cast<juce::uint8*> (b.getData()) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = (juce::uint8) (((juce::uint32) value >> (8 * i)) & 0xff);
}

inline void putFloat (juce::MemoryBlock& b, int offset, float value)
{
    juce::int32 bits;
    std::memcpy (&bits, &value, 4);
    putInt (b, offset, bits);
}
} // namespace ChunkBytes
