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
    juce::String withoutInnerProcessingInstructions (const juce::String& text)
    {
        // One pass over the UTF-8 bytes (the markers are ASCII, so no marker
        // byte sits inside a multi-byte character). The output keeps the
        // first "<?" still open; the first "?>" at least two bytes after it
        // cuts the output back to it, and the "<" before it may then open a
        // new one with the next "?", as when the text is searched again from
        // one character before the cut.
        const std::string in = text.toStdString();
        std::size_t declarationEnd = 0;
        const auto start = in.find ('<');

        if (start != std::string::npos && in.compare (start, 5, "<?xml") == 0)
        {
            const auto end = in.find ("?>", start);

            if (end == std::string::npos)
                return text;

            declarationEnd = end + 2;
        }

        std::string out (in, 0, declarationEnd);
        out.reserve (in.size());
        std::size_t open = std::string::npos;

        for (std::size_t i = declarationEnd; i < in.size(); ++i)
        {
            const char c = in[i];

            if (open == std::string::npos)
            {
                if (c == '?' && out.size() > declarationEnd && out.back() == '<')
                    open = out.size() - 1;
            }
            else if (c == '>' && out.back() == '?' && out.size() - 1 >= open + 2)
            {
                out.resize (open);
                open = std::string::npos;
                continue;
            }

            out += c;
        }

        if (out.size() == in.size())
            return text;

        return juce::String::fromUTF8 (out.data(), (int) out.size());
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
