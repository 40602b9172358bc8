#include "platform/XmlReading.h"

#include <limits>

namespace
{
    // Well-formed UTF-8 without zero bytes: no stray continuation bytes, no
    // sequence cut short, no overlong forms, surrogates or values past U+10FFFF.
    bool isCleanUtf8 (const juce::uint8* p, size_t n)
    {
        size_t i = 0;

        while (i < n)
        {
            const auto b = p[i];

            if (b == 0)
                return false;

            if (b < 0x80)
            {
                ++i;
                continue;
            }

            int extra;
            juce::uint32 value;

            if      ((b & 0xe0) == 0xc0) { extra = 1; value = b & 0x1fu; }
            else if ((b & 0xf0) == 0xe0) { extra = 2; value = b & 0x0fu; }
            else if ((b & 0xf8) == 0xf0) { extra = 3; value = b & 0x07u; }
            else return false;

            if (n - i <= (size_t) extra)
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto c = p[i + (size_t) k];

                if ((c & 0xc0) != 0x80)
                    return false;

                value = (value << 6) | (c & 0x3fu);
            }

            static constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };

            if (value < smallest[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }

    // Removes every "<?...?>" after the leading XML declaration. A removal can
    // join the pieces around it into a new one, so the search goes on from
    // where the removed one began. An unterminated one is left: the reader
    // stops at it.
    juce::String withoutInnerProcessingInstructions (juce::String text)
    {
        int declarationEnd = 0;
        const auto start = text.indexOfAnyOf ("<");

        if (start >= 0 && text.substring (start).startsWith ("<?xml"))
        {
            const auto end = text.indexOf (start, "?>");

            if (end < 0)
                return text;

            declarationEnd = end + 2;
        }

        int from = declarationEnd;

        for (;;)
        {
            const auto open = text.indexOf (from, "<?");

            if (open < 0)
                return text;

            const auto close = text.indexOf (open + 2, "?>");

            if (close < 0)
                return text;

            text = text.replaceSection (open, close + 2 - open, {});
            from = juce::jmax (declarationEnd, open - 1);
        }
    }
}

std::optional<juce::String> XmlReading::readableText (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const juce::uint8*> (data);

    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                           || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return withoutInnerProcessingInstructions (juce::String::createStringFromData (data, (int) numBytes));

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! isCleanUtf8 (bytes, numBytes))
        return std::nullopt;

    return withoutInnerProcessingInstructions (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes));
}

std::unique_ptr<juce::XmlElement> XmlReading::parse (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return nullptr;

    const auto text = readableText (bytes.getData(), bytes.getSize());

    if (! text.has_value())
        return nullptr;

    return juce::parseXML (*text);
}
