/*
 * Sorts a parameter index into a kind of unit, then uses that kind to choose the dialog hint and
 * to convert typed text to 0..1. The functions keep no state, and hints and conversions must
 * change together.
 */
#include "params/NumericEntry.h"

#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>

namespace NumericEntry
{
Kind kindOf (int index) noexcept
{
    if (index == PARAM_MASTER_VOLUME)
        return Kind::gain;

    if (index >= PARAM_LAYER_BASE && index < layerBase (NUM_LAYERS) - 1)
    {
        const int offset = (index - PARAM_LAYER_BASE) % LAYER_BLOCK_SIZE;

        if (offset == LAYER_VOLUME || (offset >= LAYER_FX_SEND && offset < LAYER_FX_SEND + 4))
            return Kind::gain;

        return offset == LAYER_PAN ? Kind::centred : Kind::plain;
    }

    if (index >= PARAM_MULTI_FADER && index < PARAM_MULTI_FADER + 4)
        return Kind::percent;

    // This test and the fader test must stay ahead of the wide range below, which would otherwise
    // claim any of their indices it contains as plain.
    if (index >= PARAM_MULTI_DEPTH && index < PARAM_MULTI_DEPTH + 16)
        return Kind::centred;

    if (index >= layerBase (NUM_LAYERS) && index < NUM_HOST_PARAMETERS)
        return Kind::plain;

    return Kind::none;
}

juce::String hintFor (Kind kind)
{
    switch (kind)
    {
        case Kind::gain:    return "-100 to +12";
        case Kind::centred: return "-100 to +100";
        case Kind::percent: return "0 to 100";
        case Kind::plain:   return "0 to 1";
        case Kind::none:    break;
    }

    return {};
}

int readInteger (const juce::String& text) noexcept
{
    return ParameterEncoding::leadingInteger (text);
}

// The classic locale keeps the decimal point a dot whatever the global locale. Six digits can lose
// precision: one third becomes "0.333333".
juce::String plainText (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (6);
    out << value;
    return out.str();
}

namespace
{
float clampUnit (double v) noexcept
{
    return v > 0.0 ? (float) std::min (v, 1.0) : 0.0f; // NaN goes to 0 too
}
} // namespace

// Out-of-range entries are clamped, not refused: "150" as a percentage gives 1. Except for plain
// values, fractions are dropped, so "-6.5" counts as -6.
float valueFromText (Kind kind, const juce::String& text)
{
    switch (kind)
    {
        case Kind::gain:
        {
            // Decibels through the gain law 4·v³ backwards; the division by
            // 20 is a floating one, so that −6 dB is −0.3 and not 0.
            const auto gain = (float) std::pow (10.0, readInteger (text) / 20.0);
            // For 0 dB the gain is 1 and the cube root of 0.25 is about 0.63, which is also the
            // result for text without digits. "-100" gives about 0.0136, not 0.
            return clampUnit ((double) (float) std::pow ((double) gain * 0.25, 1.0 / 3.0));
        }

        case Kind::centred:
            return clampUnit ((double) (float) (readInteger (text) / 200.0 + 0.5));

        case Kind::percent:
            return clampUnit ((double) ((float) readInteger (text) / 100.0f));

        case Kind::plain:
            return clampUnit ((double) text.getFloatValue());

        case Kind::none:
            break;
    }

    return 0.0f;
}
} // namespace NumericEntry
