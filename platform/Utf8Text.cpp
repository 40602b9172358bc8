/*
 * Decodes a byte range one character at a time and refuses the whole range at the first sequence
 * that breaks a rule. The overload for terminated text measures its length and hands over to the
 * same loop.
 */
#include "platform/Utf8Text.h"

#include <cstdint>
#include <cstring>

bool Utf8Text::isStrictUtf8 (const void* data, std::size_t numBytes)
{
    const auto* p = static_cast<const unsigned char*> (data);
    std::size_t i = 0;

    while (i < numBytes)
    {
        const unsigned b = p[i];

        if (b == 0)
            return false;

        if (b < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte: 0xc2..0xdf, 0xe0..0xef, 0xf0..0xf4 (0xc0 and 0xc1
        // could only start an overlong form, 0xf5 on only a value above
        // U+10FFFF; the checks below refuse both).
        std::size_t extra;
        std::uint32_t value;

        if      ((b & 0xe0) == 0xc0) { extra = 1; value = b & 0x1fu; }
        else if ((b & 0xf0) == 0xe0) { extra = 2; value = b & 0x0fu; }
        else if ((b & 0xf8) == 0xf0) { extra = 3; value = b & 0x07u; }
        else return false;

        // i is below numBytes here, so the subtraction cannot wrap. A three-byte lead with two
        // bytes left gives 2 <= 2 and is refused before p[i + k] could pass the end.
        if (numBytes - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned c = p[i + k];

            if ((c & 0xc0) != 0x80)
                return false;

            value = (value << 6) | (c & 0x3fu);
        }

        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };

        // e0 80 80 decodes to 0, under 0x800, and ed a0 80 to 0xd800, a surrogate.
        if (value < smallest[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}

bool Utf8Text::isStrictUtf8 (const char* text)
{
    return text != nullptr && isStrictUtf8 (text, std::strlen (text));
}
