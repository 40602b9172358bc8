#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Byte data held in a text value: the decimal byte count, a full stop, then
// the bytes six bits to a character, lowest bits first, in JUCE's own
// character table (what juce::MemoryBlock::toBase64Encoding writes; not
// standard Base64).
//
// JUCE's own reader sizes its block from the count and then writes every
// character it finds, so a count that is negative, huge or shorter than the
// text writes outside the block. Text from a file goes through decode instead.
class MemoryBlockText
{
public:
    static juce::String encode (const juce::MemoryBlock& data);

    // The bytes, or nothing when the text is not exactly what encode writes for
    // some data of at most maxBytes: the count must be plain decimal digits
    // and the characters after the full stop must be from the table and just
    // as many as the count needs.
    static std::optional<juce::MemoryBlock> decode (const juce::String& text);

    // Larger than any state chunk the processor writes (1507 parameters and
    // four instrument states) by far, small enough to allocate without fear.
    static constexpr size_t maxBytes = 256 * 1024 * 1024;
};
