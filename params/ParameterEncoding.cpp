/*
 * Converts integers and tag masks to and from 0..1 floats, and reads ranges, transpositions, text
 * and leading integers. Both encoders clamp first, so their results stay inside 0..1, while the
 * numeric decoders scale whatever they get. The functions share no state.
 */
#include "params/ParameterEncoding.h"

#include <cmath>
#include <limits>

namespace ParameterEncoding
{
    float encodeIndex (int i) noexcept
    {
        return (float) juce::jlimit (-32767, 32767, i) / 65536.0f + 0.5f;
    }

    int decodeIndex (float v) noexcept
    {
        return (int) ((v - 0.5f) * 65536.0f);
    }

    float encodeTags (int mask) noexcept
    {
        // The half step puts the value in the middle of its cell, so truncation restores the mask:
        // 3 becomes 3.5 / 4096 and decodes to 3.
        return ((float) juce::jlimit (0, 2047, mask) + 0.5f) / 4096.0f;
    }

    int decodeTags (float v) noexcept
    {
        return (int) (v * 4096.0f);
    }

    int decodeRange (float v) noexcept
    {
        return (int) (v / 0.0078740157f);
    }

    int decodeTranspose (float v) noexcept
    {
        return (int) (v / 0.020833334f) - 24;
    }

    juce::String decodeText (const float* values, int slots)
    {
        juce::String text;

        for (int i = 0; i < slots; ++i)
        {
            // A full 1.0 gives 256 here, which the jmin below lowers to 255.
            auto c = (int) (juce::jlimit (0.0f, 1.0f, values[i]) * 256.0f);

            if (c <= 0)
                break;

            text += (juce::juce_wchar) juce::jmin (c, 255);
        }

        return text;
    }

    int leadingInteger (const juce::String& line)
    {
        auto* p = line.toRawUTF8();

        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
            ++p;

        bool negative = false;

        if (*p == '+' || *p == '-')
            negative = (*p++ == '-');

        juce::int64 value = 0;

        // The cap is one above the int maximum so that -2147483648 survives negation.
        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);

        value = negative ? -value : value;
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(), value);
    }

    float sanitise (float v) noexcept
    {
        if (! std::isfinite (v))
            return 0.0f;

        return juce::jlimit (0.0f, 1.0f, v);
    }
}
