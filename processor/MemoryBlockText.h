#pragma once

#include "processor/ChunkLayout.h"

#include <juce_core/juce_core.h>

#include <optional>

// Byte data held in a text value: the decimal byte count, a full stop, then
// the bytes six bits to a character, lowest bits first, in JUCE's own
// character table (what juce::MemoryBlock::toBase64Encoding writes; not
// standard Base64).
//
// JUCE's own reader (MemoryBlock::fromBase64Encoding) keeps its writes within
// the size it gave the block, but it takes whatever the text holds. It
// allocates as many bytes as the count says before it looks at the
// characters: two thousand million ask for 2 GB, and a negative count wraps
// to a size no allocation can give. The block holds its bytes in a
// HeapBlock<char, true>, which throws std::bad_alloc when an allocation
// fails, so "-5.AAAA" throws out of the reader: an empty block stays empty,
// and a block that held bytes keeps its old size with its memory gone (a
// null pointer behind it). Otherwise it fills with zeros what a text cut
// short leaves out, drops characters past the count, skips those outside its
// table, and reports success, so a damaged value would reach the processor as
// a chunk of zeros or a cut one. Text from a file goes through decode
// instead, which takes only what encode writes.
class MemoryBlockText
{
public:
    static juce::String encode (const juce::MemoryBlock& data);

    // The bytes, or nothing when the text is not exactly what encode writes for
    // some data of at most maxBytes: the count must be plain decimal digits
    // and the characters after the full stop must be from the table and just
    // as many as the count needs.
    static std::optional<juce::MemoryBlock> decode (const juce::String& text);

    // The longest state chunk the processor takes (its bounds on the values
    // and the instrument states a chunk may claim), far longer than any it
    // writes and small enough to allocate without fear.
    static constexpr size_t maxBytes = (size_t) ChunkLayout::largestChunk();

    // The length of the whole text encode writes, told from its first
    // bytes: its count and the full stop after it. Nothing when they are not
    // there, or the count is no plain decimal number.
    static std::optional<juce::int64> encodedLengthFromStart (const char* start, size_t available);

    // The length of the text encode writes for this many bytes: the count's
    // digits, the full stop, and a character for every six bits.
    static constexpr juce::int64 encodedLength (juce::int64 numBytes) noexcept
    {
        juce::int64 digits = 1;

        for (auto rest = numBytes; rest >= 10; rest /= 10)
            ++digits;

        return digits + 1 + (numBytes * 8 + 5) / 6;
    }
};
