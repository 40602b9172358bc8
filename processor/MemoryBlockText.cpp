/*
 * Writes bytes as counted text with JUCE's encoder and reads them back with a stricter decoder,
 * which checks count and length before it allocates.
 */
#include "processor/MemoryBlockText.h"

namespace
{
    const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    int sixBitsOf (juce::juce_wchar c)
    {
        for (int i = 0; i < 64; ++i)
            if ((juce::juce_wchar) table[i] == c)
                return i;

        return -1;
    }
}

juce::String MemoryBlockText::encode (const juce::MemoryBlock& data)
{
    return data.toBase64Encoding();
}

std::optional<juce::MemoryBlock> MemoryBlockText::decode (const juce::String& text)
{
    // The first full stop ends the count; later ones are data, as the table holds that character
    // too.
    const auto dot = text.indexOfChar ('.');

    if (dot <= 0)
        return std::nullopt;

    const auto countText = text.substring (0, dot);

    // Digits only, so a minus sign is refused, and ten at most, so the conversion cannot overflow.
    if (countText.length() > 10 || ! countText.containsOnly ("0123456789"))
        return std::nullopt;

    const auto count = (size_t) countText.getLargeIntValue();

    if (count > maxBytes)
        return std::nullopt;

    const auto chars = text.substring (dot + 1);

    // Rounded up to whole characters: 4 bytes are 32 bits, and 37 / 6 gives 6.
    if ((size_t) chars.length() != (count * 8 + 5) / 6)
        return std::nullopt;

    juce::MemoryBlock data (count, true);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    size_t written = 0;
    juce::uint32 pending = 0;
    int pendingBits = 0;

    for (auto p = chars.getCharPointer(); ! p.isEmpty();)
    {
        const auto value = sixBitsOf (p.getAndAdvance());

        if (value < 0)
            return std::nullopt;

        // Later characters go in above the bits still waiting. Values 1 and 4 make 1 + 4 * 64 =
        // 257: byte 1 goes out and 1 stays as four bits.
        pending |= (juce::uint32) value << pendingBits;
        pendingBits += 6;

        if (pendingBits >= 8)
        {
            if (written < count)
                bytes[written++] = (juce::uint8) (pending & 0xff);

            pending >>= 8;
            pendingBits -= 8;
        }
    }

    return data;
}

std::optional<juce::int64> MemoryBlockText::encodedLengthFromStart (const char* start, size_t available)
{
    // Counts of up to fifteen digits, whose text's length an int64 holds
    // (any that a file can hold are far smaller).
    constexpr size_t maxDigits = 15;
    juce::int64 count = 0;
    size_t digits = 0;

    // May take a sixteenth digit, so that a count too long is noticed below.
    for (; digits < available && digits <= maxDigits && start[digits] >= '0' && start[digits] <= '9'; ++digits)
        count = count * 10 + (start[digits] - '0');

    if (digits == 0 || digits > maxDigits || digits >= available || start[digits] != '.')
        return std::nullopt;

    return encodedLength (count);
}
