// Value texts of the parameters. The float expressions are kept in single
// precision on purpose (see the header); where a text needs double precision
// the cast says so.

#include "params/ParameterText.h"

#include "dsp/FilterModel.h"
#include "dsp/FxType.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"

#include <charconv>
#include <cmath>

namespace ParameterText
{
namespace
{
    //==============================================================================
    // Text tables of the effect parameters.

    const char* const PERIOD_STR[] = {
        "off",
        "16/1*", "16/1", "16/1T", "8/1*", "8/1", "8/1T", "4/1*", "4/1", "4/1T",
        "2/1*", "2/1", "2/1T", "1/1*", "1/1", "1/1T", "1/2*", "1/2", "1/2T",
        "1/4*", "1/4", "1/4T", "1/8*", "1/8", "1/8T", "1/16*", "1/16", "1/16T",
        "1/32*", "1/32", "1/32T"
    };

    // Runs from short to long, the reverse of PERIOD_STR, and has no "off" entry. The order and
    // the fifteen entries belong to the factor 14.99 in noteLength: v = 0.5 gives int (7.495) = 7,
    // "1/8".
    const char* const DELAY_LEN_STR[] = {
        "1/32T", "1/32", "1/32*", "1/16T", "1/16", "1/16*", "1/8T", "1/8", "1/8*",
        "1/4T", "1/4", "1/4*", "1/2T", "1/2", "1/2*"
    };

    const char* const OFF_ON_STR[]       = { "Off", "On" };
    const char* const LFO_WAVE_STR[]     = { "Sine", "Triangle", "Saw up", "Saw down", "Square" };
    const char* const RING_STR[]         = { "Sine", "Saw", "Sqr", "Tri", "L+R" };
    const char* const DISTORT_TYPE_STR[] = { "None", "Atan", "Cos", "Cross", "Foldover", "Fuzz",
                                             "Limiter", "Overdrive", "Power", "Rectifier", "Saturator", "Square" };
    const char* const AMP_MODEL_STR[]    = { "None", "4x10", "4x12", "Bass", "Combo", "Radio" };
    const char* const CAB_MODEL_STR[]    = { "None", "Fender", "Marshall", "Off Axis" };
    const char* const GATER_MODE_STR[]   = { "Left & Right", "Left only", "Right only" };
    const char* const GATER_SYNC_STR[]   = { "Off", "On", "Auto" };
    // The index comes from filterModelValueScale, so the entries must keep the order and number
    // that this scale expects. The last two share one text, so a text alone does not identify an
    // entry.
    const char* const FILTER_TYPE_STR[]  = {
        "Bypass", "6 LP", "6 HP", "12 LP", "12 HP", "12 BP", "12 N", "12 LP2", "12 HP2", "12 BP2",
        "12 N2", "18 LP", "18 HP", "24 LP", "24 HP", "24 BP", "24 N", "24 LP2", "24 HP2", "24 BP2",
        "24 N2", "36 LP", "36 HP", "Comb +", "Comb -", "Vox", "Form2", "Form4", "Ring", "Ring"
    };
    const char* const VOWEL_STR[]        = { "A", "E", "I", "O", "U" };
    const char* const PAGE_NAMES[]       = { "Layers", "Master FX/EQ", "Preset Manager" };

    // The array length is deduced, so the bounds check follows the table when entries are added.
    // An index outside it gives an empty text instead of a read past the end.
    template <size_t N>
    juce::String entry (const char* const (&table)[N], int k)
    {
        return k >= 0 && k < (int) N ? juce::String (table[k]) : juce::String();
    }

    //==============================================================================
    // Number formatting. std::to_chars with a precision writes what printf
    // writes in the "C" locale, without looking at any locale at all.

    juce::String charsToString (const char* first, const char* last)
    {
        // std::to_chars writes no terminating zero, so the length has to be passed along.
        return juce::String (first, (size_t) (last - first));
    }

    // printf "%[+][width].<decimals>f"
    juce::String fixed (double x, int decimals, bool showPlus = false, int width = 0)
    {
        if (! std::isfinite (x))
            return {};

        char buffer[64];
        char* first = buffer;

        // std::to_chars writes a minus but no plus, so the plus goes in first and the digits
        // follow it. The sign bit is tested rather than x >= 0 so that a negative zero does not
        // become "+-0"; a positive zero reads "+0".
        if (showPlus && ! std::signbit (x))
            *first++ = '+';

        auto result = std::to_chars (first, buffer + sizeof (buffer), x, std::chars_format::fixed, decimals);

        // A number too long for the buffer gives an empty text rather than some of its digits.
        if (result.ec != std::errc())
            return {};

        auto text = charsToString (buffer, result.ptr);
        auto length = (int) (result.ptr - buffer);
        // The width is a minimum, as in printf: a shorter text gets spaces on the left, so 1.5
        // with width 4 becomes " 1.5", and a longer one is left whole.
        return length < width ? juce::String::repeatedString (" ", width - length) + text : text;
    }

    // printf "%g": six significant digits, no trailing zeros.
    juce::String general (double x)
    {
        if (! std::isfinite (x))
            return {};

        char buffer[64];
        auto result = std::to_chars (buffer, buffer + sizeof (buffer), x, std::chars_format::general, 6);
        return result.ec == std::errc() ? charsToString (buffer, result.ptr) : juce::String();
    }

    // Anything but an exact zero is "On" here. The other switches turn near the middle:
    // onOffSwitch at 1 / 1.99, about 0.503, and Kind::halfSwitch at 0.5. They are not
    // interchangeable for values in between.
    juce::String offOn (float v) { return v == 0.0f ? "Off" : "On"; }

    //==============================================================================
    // The routines behind the effect parameter texts.

    juce::String percent (float v)           { return fixed (100.0f * v, 0) + " %"; }
    // Maps 0..1 onto -100..+100: v = 0.75 reads "+50 %". The exact centre reads "+0 %", because
    // fixed puts a plus before a positive zero; centredPercent gives "0 %" there.
    juce::String signedPercent (float v)     { return fixed (200.0f * v - 100.0f, 0, true) + " %"; }
    juce::String centredPercent (float v)    { return fixed (200.0f * v - 100.0f, 0) + " %"; }
    // The product is still single precision and only the subtraction is done in double. The text
    // can differ from centredPercent where the single-precision subtraction would round a value
    // near a half onto or across it.
    juce::String centredPercentInDouble (float v){ return fixed ((double) (200.0f * v) - 100.0, 0) + " %"; }
    // The factor is just under the 31 entries, so v = 1 gives index 30, the last one, and not 31,
    // which would read as empty. v = 0.5 gives int (15.495) = 15, "1/1T". The other list factors
    // ending in .99 work the same way.
    juce::String period (float v)            { return entry (PERIOD_STR, (int) (v * 30.99f)); }
    juce::String noteLength (float v)        { return entry (DELAY_LEN_STR, (int) (v * 14.99f)); }
    juce::String onOffSwitch (float v)       { return entry (OFF_ON_STR, (int) (v * 1.99f)); }
    juce::String wave (float v)              { return entry (LFO_WAVE_STR, (int) (v * 4.99f)); }
    // Exponential from 1 ms at v = 0 through 128 ms at 0.5 to 16384 ms at 1.
    juce::String longTime (float v)          { return fixed (std::exp2 (14.0f * v), 0) + " ms"; }
    juce::String modulationTime (float v)    { return fixed (50.0f * v, 1) + " ms"; }

    juce::String rateOrPeriod (float v, float sync)
    {
        // A sync value of exactly 0.5 already selects the note period here, whereas getDelayLenStr
        // needs more than 0.5.
        return sync < 0.5f ? ToFreqStr (v) : period (v);
    }

    //==============================================================================
    // How each effect type shows each of its ten parameters.

    enum class Kind : juce::uint8
    {
        // Each kind needs its own case in applyRule; one without a case would show "-". That
        // switch has no default, which lets a compiler warn about a forgotten kind.
        absent, percent, signedPercent, centredPercent, centredPercentInDouble, filter, rate,
        rateOrPeriod, period, delay, noteLength, onOffSwitch, halfSwitch, wave, decibels,
        shortTime, longTime, modulationTime, list,
        reverbPreDelay, reverbSize, reverbLength, phaserStages, distortPostBoost,
        lowFiBits, lowFiSample, compressorRatio, bassFrequency, autoWahType
    };

    // Describes how one cell of effectRules is shown. The kind selects the case in applyRule, and
    // the other fields matter only to the kinds named beside them. The helpers below fill the
    // fields by position, so a field added or moved here must be added or moved in their brace
    // lists too.
    struct Rule
    {
        Kind kind = Kind::absent;
        int sync = 0;                       // the sync parameter of rateOrPeriod and delay
        float low = 0.0f, high = 0.0f;      // decibels: the range
        const char* const* table = nullptr; // list: the entries, their number and the factor
        int tableSize = 0;
        float factor = 0.0f;
    };

    constexpr Rule R (Kind k)                    { return { k, 0, 0.0f, 0.0f, nullptr, 0, 0.0f }; }
    // q is the zero-based position of the switch within the same effect's row. Mono Delay's
    // parameter 0, for example, uses q = 1 and so reads the halfSwitch beside it. If a row is
    // rearranged, q has to follow.
    constexpr Rule synced (Kind k, int q)        { return { k, q, 0.0f, 0.0f, nullptr, 0, 0.0f }; }
    constexpr Rule dB (float a, float b)         { return { Kind::decibels, 0, a, b, nullptr, 0, 0.0f }; }

    // Takes the size from the array, so only the factor has to be kept in step by hand. It should
    // lie between the last index and the entry count: 4.99 for the five entries of RING_STR
    // reaches index 4 at v = 1.
    template <size_t N>
    constexpr Rule list (const char* const (&table)[N], float factor)
    {
        return { Kind::list, 0, 0.0f, 0.0f, table, (int) N, factor };
    }

    constexpr Rule none = R (Kind::absent);
    constexpr Rule PCT = R (Kind::percent);
    constexpr Rule SPCT = R (Kind::signedPercent);
    constexpr Rule FLT = R (Kind::filter);
    constexpr Rule RATE = R (Kind::rate);
    constexpr Rule PER = R (Kind::period);
    constexpr Rule SW = R (Kind::onOffSwitch);
    constexpr Rule WAVE = R (Kind::wave);
    constexpr Rule NOTE = R (Kind::noteLength);
    constexpr Rule MOD = R (Kind::modulationTime);
    constexpr Rule SHORT = R (Kind::shortTime);
    constexpr Rule LONG = R (Kind::longTime);

    // The Smooth parameters of AutoPan, Tremelo and WahWah Delay show a
    // percentage, as the other Smooth parameters do.
    const Rule effectRules[fxTypeCount][kFxLabelsPerType] = {
        /*  0 None */           { none, none, none, none, none, none, none, none, none, none },
        /*  1 Mono Delay */     { synced (Kind::delay, 1), R (Kind::halfSwitch), SPCT, FLT, FLT, PCT, PCT, RATE, none, none },
        /*  2 Stereo Delay */   { synced (Kind::delay, 2), synced (Kind::delay, 2), SW, SPCT, SPCT, SW, FLT, FLT, PCT, RATE },
        /*  3 Mono Tape */      { synced (Kind::delay, 1), R (Kind::halfSwitch), SPCT, FLT, FLT, PCT, PCT, RATE, none, none },
        /*  4 Stereo Tape */    { synced (Kind::delay, 2), synced (Kind::delay, 2), SW, SPCT, SPCT, SW, FLT, FLT, PCT, RATE },
        /*  5 Comb Filter */    { FLT, SPCT, PCT, PER, FLT, SPCT, PCT, PER, none, none },
        /*  6 HQ Reverb */      { R (Kind::reverbPreDelay), R (Kind::reverbSize), R (Kind::reverbLength), PCT, PCT,
                                  FLT, FLT, dB (-40.0f, 0.0f), LONG, LONG },
        /*  7 Chorus */         { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, PCT, PCT, FLT, FLT, none, none },
        /*  8 Tape Chorus */    { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, PCT, PCT, FLT, FLT, none, none },
        /*  9 Chorus/Delay */   { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, PCT, NOTE, PCT, PCT, none, none },
        /* 10 Ensemble */       { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, PCT, PCT, PCT, FLT, FLT, none },
        /* 11 Flanger */        { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, SPCT, PCT, FLT, FLT, none, none },
        /* 12 Tape Flanger */   { MOD, PCT, synced (Kind::rateOrPeriod, 3), SW, SPCT, PCT, FLT, FLT, none, none },
        /* 13 Phaser */         { R (Kind::phaserStages), FLT, PCT, PCT, synced (Kind::rateOrPeriod, 5), SW, PCT, PCT, none, none },
        /* 14 Ana. Phaser */    { R (Kind::phaserStages), FLT, PCT, PCT, synced (Kind::rateOrPeriod, 5), SW, PCT, PCT, PCT, none },
        /* 15 Ring-Mod */       { list (RING_STR, 4.99f), FLT, PCT, none, none, none, none, none, none, none },
        /* 16 Distort */        { PCT, SPCT, PCT, FLT, PCT, R (Kind::distortPostBoost), SPCT, none, none, none },
        /* 17 Multi Distort */  { list (DISTORT_TYPE_STR, 11.99f), dB (-30.0f, 30.0f), PCT, PCT, PCT, FLT, FLT,
                                  dB (-30.0f, 30.0f), none, none },
        /* 18 Low Fi */         { R (Kind::lowFiBits), R (Kind::lowFiSample), FLT, SPCT, none, none, none, none, none, none },
        /* 19 Waveshaper */     { PCT, PCT, SPCT, FLT, PCT, PER, none, none, none, none },
        /* 20 Clipper */        { dB (-30.0f, 30.0f), FLT, PCT, R (Kind::centredPercent), FLT, FLT, dB (-30.0f, 30.0f),
                                  none, none, none },
        /* 21 Amp Sim */        { list (AMP_MODEL_STR, 5.99f), PCT, dB (-20.0f, 20.0f), dB (-20.0f, 20.0f),
                                  dB (-20.0f, 20.0f), none, none, none, none, none },
        /* 22 Cabinet */        { list (CAB_MODEL_STR, 3.99f), PCT, dB (-20.0f, 20.0f), dB (-20.0f, 20.0f),
                                  dB (-20.0f, 20.0f), none, none, none, none, none },
        /* 23 Widener */        { PCT, PCT, RATE, FLT, FLT, none, none, none, none, none },
        /* 24 AutoPan */        { WAVE, PCT, PCT, synced (Kind::rateOrPeriod, 4), SW, none, none, none, none, none },
        /* 25 Tremelo */        { WAVE, PCT, PCT, synced (Kind::rateOrPeriod, 4), SW, none, none, none, none, none },
        /* 26 Clampa */         { PER, PCT, list (GATER_MODE_STR, 2.99f), list (GATER_SYNC_STR, 2.99f), PCT,
                                  none, none, none, none, none },
        /* 27 Compressor */     { dB (-40.0f, 0.0f), R (Kind::compressorRatio), SHORT, SHORT, dB (-20.0f, 20.0f),
                                  none, none, none, none, none },
        /* 28 Noise-Gate */     { dB (-40.0f, 0.0f), SHORT, LONG, LONG, none, none, none, none, none, none },
        /* 29 Filter */         { list (FILTER_TYPE_STR, filterModelValueScale), PCT, FLT, PCT, list (VOWEL_STR, 4.99f), WAVE, PCT,
                                  synced (Kind::rateOrPeriod, 8), SW, R (Kind::centredPercentInDouble) },
        /* 30 Bass */           { R (Kind::bassFrequency), dB (-30.0f, 0.0f), PCT, dB (-30.0f, 30.0f),
                                  none, none, none, none, none, none },
        /* 31 WahWah Delay */   { FLT, FLT, WAVE, PCT, synced (Kind::rateOrPeriod, 5), SW, PCT, NOTE, PCT, PCT },
        /* 32 AutoWah */        { R (Kind::autoWahType), FLT, FLT, PCT, PCT, PCT, none, none, none, none },
    };

    // Turns a value into text by its rule. effectParameterText has already clamped v to 0..1, and
    // the cases rely on that for their ranges; unit is needed only to look up a sync switch.
    juce::String applyRule (const Rule& rule, float v, const std::array<float, 10>& unit)
    {
        // Called only by the two synced kinds. The switch value comes straight from the unit's
        // array, so it is clamped here separately from v.
        auto syncValue = [&] { return juce::jlimit (0.0f, 1.0f, unit[(size_t) juce::jlimit (0, 9, rule.sync)]); };

        switch (rule.kind)
        {
            case Kind::absent:              return "-";
            case Kind::percent:             return percent (v);
            case Kind::signedPercent:       return signedPercent (v);
            case Kind::centredPercent:      return centredPercent (v);
            case Kind::centredPercentInDouble:  return centredPercentInDouble (v);
            case Kind::filter:              return ToFilterStrC (v);
            case Kind::rate:                return ToFreqStr (v);
            case Kind::rateOrPeriod:        return rateOrPeriod (v, syncValue());
            case Kind::period:              return period (v);
            case Kind::delay:               return getDelayLenStr (v, syncValue());
            case Kind::noteLength:          return noteLength (v);
            case Kind::onOffSwitch:         return onOffSwitch (v);
            case Kind::halfSwitch:          return v < 0.5f ? "Off" : "On";
            case Kind::wave:                return wave (v);
            case Kind::decibels:            return dbStr (v, rule.low, rule.high);
            case Kind::shortTime:           return envShortLenString (v);
            case Kind::longTime:            return longTime (v);
            case Kind::modulationTime:      return modulationTime (v);

            case Kind::list:
            {
                // The factor differs from table to table, so the index is checked against the
                // stored size before the entry is read.
                auto k = (int) (v * rule.factor);
                return k >= 0 && k < rule.tableSize ? juce::String (rule.table[k]) : juce::String();
            }

            // Subtracting 1 makes the delay start at exactly 0.0 ms; the top is (1024 - 1) / 2 =
            // 511.5 ms.
            case Kind::reverbPreDelay:      return fixed ((std::exp2 (10.0f * v) - 1.0f) * 0.5f, 1) + " ms";
            // The floor makes steps of a quarter metre, from 0.25 m at v = 0 to 7.75 m at v = 1. v
            // = 0.5 gives floor (16.375) * 0.25 = 4.00 m.
            case Kind::reverbSize:          return fixed (std::floor (v * 30.75f + 1.0f) * 0.25f, 2) + " m";
            // The neutral 100 % lies at v = 0.75, where the exponent is 0. The ends are 1 %
            // (1.5625 truncated) and 400 %.
            case Kind::reverbLength:        return juce::String ((int) (std::exp2 (8.0f * v - 6.0f) * 100.0f)) + " %";
            // Gives 1 to 8; with a factor of 8 the top value would read 9.
            case Kind::phaserStages:        return juce::String ((int) (v * 7.99f) + 1);
            case Kind::distortPostBoost:    return fixed (40.0f * v - 20.0f, 0, true) + " db";
            // Runs downwards, from 16 at v = 0 to 1 at v = 1.
            case Kind::lowFiBits:           return juce::String (16 - (int) (v * 15.99f));

            case Kind::lowFiSample:
            {
                // The rate is divided by a whole number from 1 to 32, so the text moves in uneven
                // steps: v = 0.5 gives 2^2.5 = 5.66, truncated to 5, and 44100 / 5 = 8820. The
                // base is the constant 44100, so the text depends on v alone.
                auto divisor = juce::jmax (1, (int) std::exp2 (5.0f * v));
                return juce::String (44100 / divisor);
            }

            case Kind::compressorRatio:
                // Only the exact end values have words of their own. Between them the ratio is
                // 2^(7 v): v = 0.5 gives 11.3, "Ratio 11:1", and a value just below 1 still reads
                // "Ratio 128:1".
                if (v == 0.0f) return "None";
                if (v == 1.0f) return "Limiter";
                return "Ratio " + fixed (std::exp2 (7.0f * v), 0) + ":1";

            // Six octaves from 10 hz to 640 hz, with 80 hz at v = 0.5.
            case Kind::bassFrequency:       return fixed (10.0f * std::exp2 (6.0f * v), 0) + " hz";
            case Kind::autoWahType:         return v < 0.5f ? "LowPass" : "BandPass";
        }

        // Reached only if the kind holds a number outside the enumeration.
        return "-";
    }
} // namespace

//==============================================================================
    juce::String layerValueText (int o, float v)
    {
        // Offsets with a text of their own are dealt with first, then the runs of neighbouring
        // offsets by range. Whatever matches neither falls through to the empty text at the end.
        switch (o)
        {
            // Truncation toward zero makes a small dead zone around the centre: anything less than
            // half a percent of the range away from 0.5 reads 0. v = 0.25 reads -50.
            case LAYER_PAN:          return juce::String ((int) (((double) v - 0.5) * 200.0));
            case LAYER_SOLO:
            case LAYER_ON:           return offOn (v);
            // The product is not made an integer, so a value between two channels shows its
            // fraction: 0.25 reads "4", 0.1 reads "1.6".
            case LAYER_MIDI_CHANNEL: return general (16.0f * v);
            // The same expression as ParameterEncoding::decodeTranspose, so both have to change
            // together. Single precision matters: v = 0.5 divides to exactly 24 after rounding and
            // reads 0, while in double the quotient lies just under 24 and would truncate to -1.
            case LAYER_TRANSPOSE:    return juce::String ((int) (v / 0.020833334f) - 24);
            default: break;
        }

        if (o >= LAYER_MIDI_FILTER && o < LAYER_MIDI_FILTER + NUM_MIDI_FILTERS)
            return offOn (v);

        if (o == LAYER_USER_CC || o == LAYER_USER_CC + 1)
            return juce::String ((int) (128.0f * v));

        if (o >= LAYER_EQ && o < LAYER_EQ + NUM_EQ_PARAMETERS)
        {
            auto e = o - LAYER_EQ;   // the EQ switch, then four per band, then the pass filters

            // The pass filters must be picked out before the band arithmetic below. Their offsets
            // also have a remainder there: 15, the high-pass switch, gives (15 - 1) % 4 = 2 and
            // would be shown as a band width.
            if (e == EQ_SWITCH || e == EQ_LOW_PASS_ON || e == EQ_HIGH_PASS_ON)
                return offOn (v);

            // Ten octaves from 20 hz to 20480 hz, with 640 hz at v = 0.5. Fractions are cut off,
            // unlike in ToFilterStrC, which rounds.
            if (e == EQ_LOW_PASS_FREQUENCY || e == EQ_HIGH_PASS_FREQUENCY)
                return juce::String ((int) ((double) std::exp2 (10.0f * v) * 20.0)) + " hz";

            // The remainder drops the band number, so the three bands share these cases: e = 6
            // gives 5 % 4 = 1, the frequency of the second band.
            switch ((e - EQ_FIRST_BAND) % EQ_BAND_STRIDE)
            {
                case EQ_BAND_ON:        return offOn (v);
                case EQ_BAND_FREQUENCY: return juce::String ((int) ((double) std::exp2 (10.0f * v) * 20.0)) + " hz";
                case EQ_BAND_WIDTH:     return juce::String ((int) (100.0f * v)) + " %";
                // Truncation comes before the 20 is taken off, so values between two steps go
                // down, also below zero: v = 0.49 gives 19 - 20 = -1 db. The range is -20 to 20,
                // with 0 at v = 0.5.
                default:                return juce::String ((int) (v / 0.025f) - 20) + " db";
            }
        }

        return {};
    }

    // Takes an index into the whole array, where layerValueText takes an offset inside a layer
    // block. Indices handled nowhere below give an empty text, which leaves the caller to find one
    // elsewhere.
    juce::String globalValueText (int index, float v)
    {
        switch (index)
        {
            case PARAM_VIEW:          return entry (PAGE_NAMES, pageOf (v));
            case PARAM_EDITED:        return v == 0.0f ? "Original" : "Edited";
            default: break;
        }

        if (index >= PARAM_FX_ON && index < PARAM_FX_ON + NUM_FX_UNITS)
            return offOn (v);

        if (index >= PARAM_FX_TYPE && index < PARAM_FX_TYPE + NUM_FX_UNITS)
            return displayFxTypeStr[fxTypeOfValue (v)];   // empty outside the list

        // Steps of one decibel from -60 at v = 0 to 20 at v = 1, with 0 db at v = 0.75. No plus is
        // written.
        if (index >= PARAM_FX_VOLUME && index < PARAM_FX_VOLUME + NUM_FX_UNITS)
            return juce::String ((int) (v / 0.0125f) - 60) + " db";

        // One side stays at 100 while the other moves: v = 0.25 reads "100D/50W", 0.5 reads
        // "100D/100W" and 0.75 reads "50D/100W". The two branches agree at the middle.
        if (index >= PARAM_FX_MIX && index < PARAM_FX_MIX + NUM_FX_UNITS)
            return v < 0.5f ? "100D/" + fixed (200.0f * v, 0) + "W"
                            : fixed (200.0f * (1.0f - v), 0) + "D/100W";

        // Same crossfade as the mix above, with left in the place of dry: v = 0.25 reads
        // "100L/50R".
        if (index >= PARAM_FX_PAN && index < PARAM_FX_PAN + NUM_FX_UNITS)
            return v < 0.5f ? "100L/" + fixed (200.0f * v, 0) + "R"
                            : fixed (200.0f * (1.0f - v), 0) + "L/100R";

        if (index >= PARAM_MULTI_FADER && index < PARAM_MULTI_FADER + 4)
            return juce::String ((int) (100.0f * v)) + " %";

        // A signed depth from -100 % to 100 %, where v = 0.5 is "0 %". The faders above are
        // unsigned, from 0 % to 100 %.
        if (index >= PARAM_MULTI_DEPTH && index < PARAM_MULTI_DEPTH + NUM_MULTI_SLOTS)
            return juce::String ((int) (((double) v - 0.5) * 200.0)) + " %";

        return {};
    }

//==============================================================================
juce::String getDelayLenStr (float v, float sync)
{
    if (sync > 0.5f)
        return noteLength (v);

    // v = 0.5 gives 2^6, "64 ms".
    return fixed (std::exp2 (12.0f * v), 0) + " ms";
}

juce::String ToFilterStrC (float v)
{
    auto f = 20.0f * std::exp2 (10.0f * v);

    // The unit is chosen before rounding, so a frequency of 999.7 reads "1000 Hz" and not "1.0
    // kHz".
    if (f < 1000.0f)
        return fixed (f, 0) + " Hz";

    return fixed (f / 1000.0f, 1) + " kHz";
}

juce::String ToFreqStr (float v)
{
    // Without this test the bottom of the range would read "0.01 hz", since the exponential does
    // not reach zero.
    if (v < 0.0001f)
        return "off";

    // For v up to 1 the rate ends at 1024 * 55 / 4096 = 13.75 hz; v = 0.5 gives "0.43 hz".
    auto f = std::exp2 (10.0f * v) * 0.013427734375f;

    if (f < 1000.0f)
        return fixed (f, 2, false, 4) + " hz";

    return fixed (f / 1000.0f, 1, false, 4) + " khz";
}

juce::String envShortLenString (float v)
{
    if (v < 0.001f)
        return "Off";

    // The constant makes the top 2^8.002815 - 0.5, about 256 ms. Times under 100 ms keep two
    // decimals and longer ones none. The shortest time shown, at v = 0.001, is "0.51 ms".
    auto t = std::exp2 (8.002815f * v) - 0.5f;
    return fixed (t, t < 100.0f ? 2 : 0) + " ms";
}

juce::String dbStr (float v, float min, float max)
{
    auto x = v * (max - min) + min;
    // The plus is decided on the unrounded level, so 0.04 reads "+0.0 dB" while an exact 0 reads
    // "0.0 dB". With limits -30 and 30, v = 0.75 gives "+15.0 dB".
    return fixed (x, 1, x > 0.0f) + " dB";
}

juce::String effectParameterText (int type, int p, const std::array<float, 10>& unitValues)
{
    // These checks guard the table lookup below, which has no bounds check of its own. Type 0 has
    // a row of absent rules and would give "-" there too.
    if (type <= 0 || type >= fxTypeCount || p < 0 || p >= kFxLabelsPerType)
        return "-";

    // Clamping here keeps the scaled indices and exponents in applyRule inside their ranges, so a
    // value of 1.2 shows the text of 1.
    auto v = juce::jlimit (0.0f, 1.0f, unitValues[(size_t) p]);
    return applyRule (effectRules[type][p], v, unitValues);
}
} // namespace ParameterText

//==============================================================================
juce::String float2db (float gain)
{
    // The logarithm is taken only of gains above the threshold, so zero and negative gains give
    // -100 without reaching it. A NaN fails the comparison and ends up there as well.
    auto d = gain > 0.00001f ? 20.0f * std::log10 (gain) : -100.0f;

    // An infinite gain has an infinite logarithm; it becomes 1000 and reads "+1000".
    if (! std::isfinite (d))
        d = d > 0.0f ? 1000.0f : -100.0f;

    // The limit comes before the cast because converting a float outside the int range is
    // undefined. The cast truncates toward zero: a gain of 0.5 is -6.02 dB and reads "-6", a gain
    // of 2 reads "+6".
    auto n = (int) juce::jlimit (-1000.0f, 1000.0f, d);
    return d >= 1.0f ? "+" + juce::String (n) : juce::String (n);
}
