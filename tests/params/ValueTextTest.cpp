/*
 * Checks the text a host sees for a parameter value by writing normalised values into a processor
 * and comparing the strings it returns with literals. Table rows drive the bulk of the tests: a
 * row's writes go in first, then one index is read back through the fixture's helper. Parameter
 * state carries over from row to row within a test, so row order matters. Further tests call the
 * formatting routines directly, run them from two threads at once, and repeat some readings under
 * a numeric locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "params/ParameterText.h"
#include "params/SharedTables.h"
#include "support/ProcessorFixture.h"

#include <array>
#include <clocale>
#include <climits>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace valueTextTest
{

// One row of the global and layer tables. An empty setup writes nothing and reads whatever the
// index holds at that point.
struct TextCase
{
    std::vector<std::pair<int, float>> setup;   // written in order before reading
    int index;
    const char* text;
};

// Adds the table runner to the processor fixture. The expectations it makes are non-fatal, so one
// wrong row does not hide the results of the rows after it.
class ValueTexts : public ProcessorFixture
{
protected:
    juce::String textOf (int index) { return processor.getParameterText (index); }

    // Runs the rows against the same processor without resetting it in between. A row may
    // therefore build on values left by an earlier one, and reordering or removing rows can change
    // what a later row reads.
    void check (const std::vector<TextCase>& cases)
    {
        for (auto& c : cases)
        {
            for (auto& [i, v] : c.setup)
                processor.setParameter (i, v);

            // The rows share a single expectation line, so the trace is what identifies the
            // failing one. It must stand in the loop body before the expectation, since it lasts
            // until the end of that iteration.
            SCOPED_TRACE ("index " + std::to_string (c.index) + " expecting \"" + c.text + "\"");
            EXPECT_EQ (textOf (c.index), juce::String (c.text));
        }
    }
};

//==============================================================================
TEST_F (ValueTexts, GlobalBlock)
{
    // Mute overrides the gain text with "-100 db", so it has to be off before the first volume
    // rows are read.
    processor.setParameter (PARAM_MASTER_MUTE, 0.0f);

    // Index 1 is read as gain 4 * v^3: 0.63 gives about 1.0002, hence "0 db". The row that
    // switches mute on expects "-100 db", and the next one clears mute without writing index 1
    // again, so its "-6 db" shows that the 0.5 survived. Keep those two rows together and in this
    // order. Effect types are coded as number / 32, so 26 / 32 selects the name of type 26.
    check ({
        { { { 1, 0.5f } }, 1, "-6 db" },            // gain 4 * 0.5^3 = 0.5
        { { { 1, 0.63f } }, 1, "0 db" },
        { { { 1, 1.0f } }, 1, "+12 db" },           // gain 4
        { { { 1, 0.0f } }, 1, "-100 db" },
        { { { 1, 0.5f }, { PARAM_MASTER_MUTE, 1.0f } }, 1, "-100 db" },
        { { { PARAM_MASTER_MUTE, 0.0f } }, 1, "-6 db" },
        { { { 2, 0.0f } }, 2, "Layers" },
        { { { 2, 0.1f } }, 2, "Master FX/EQ" },
        { { { 2, 0.2f } }, 2, "Preset Manager" },
        { { { 2, 0.3f } }, 2, "" },
        { { { 3, 0.0f } }, 3, "Original" },
        { { { 3, 0.001f } }, 3, "Edited" },
        { {}, 0, "" },
        { { { 4, 1.0f } }, 4, "" },
        { { { 100, 0.3f } }, 100, "" },
        { { { 1200, 0.0f } }, 1200, "Off" },
        { { { 1203, 0.2f } }, 1203, "On" },
        { { { 1204, 0.0f } }, 1204, "None" },
        { { { 1205, 26.0f / 32.0f } }, 1205, "Clampa" },
        { { { 1207, 1.0f } }, 1207, "AutoWah" },
        { { { 1208, 0.0f } }, 1208, "-60 db" },
        { { { 1209, 0.75f } }, 1209, "0 db" },
        { { { 1211, 1.0f } }, 1211, "20 db" },
        { { { 1212, 0.25f } }, 1212, "100D/50W" },
        { { { 1213, 0.5f } }, 1213, "100D/100W" },
        { { { 1214, 0.75f } }, 1214, "50D/100W" },
        { { { 1215, 1.0f } }, 1215, "0D/100W" },
        { { { 1212, 0.0f } }, 1212, "100D/0W" },
        { { { 1216, 0.1f } }, 1216, "100L/20R" },
        { { { 1219, 0.75f } }, 1219, "50L/100R" },
        { { { 1300, 1.0f } }, 1300, "" },           // the master EQ has no texts
        { { { 1350, 0.5f } }, 1350, "50 %" },
        { { { 1353, 1.0f } }, 1353, "100 %" },
        { { { 1354, 0.0f } }, 1354, "-100 %" },
        { { { 1360, 0.5f } }, 1360, "0 %" },
        { { { 1369, 1.0f } }, 1369, "100 %" },
        { { { 1330, 0.7f } }, 1330, "" },
        { { { 1506, 0.7f } }, 1506, "" },
    });
}

TEST_F (ValueTexts, LayerBlocks)
{
    // Layer numbers count from zero. Using two different bases shows that the offset within a
    // layer decides the text, whichever block it is in.
    const int L1 = layerBase (1), L3 = layerBase (3);

    // Channel texts are 16 * v with up to six significant digits, so a third reads 5.33333. For
    // transpose, 5.0f / 48.0f is stored slightly below 5/48, so 48 times it falls just short of 5;
    // cut to 4, less 24, that gives -20. 6 / 48 is exact and gives -18. Frequencies follow 20 *
    // 2^(10 v): 0.5 gives 640, and 1 gives 20480, written here in full hertz rather than in kHz as
    // the effect texts do.
    check ({
        { { { L1 + LAYER_VOLUME, 0.5f } }, L1 + LAYER_VOLUME, "-6 db" },
        { { { L3 + LAYER_VOLUME, 0.0f } }, L3 + LAYER_VOLUME, "-100 db" },
        { { { L1 + LAYER_PAN, 0.3f } }, L1 + LAYER_PAN, "-39" },     // 0.3f lies below 0.3
        { { { L1 + LAYER_PAN, 1.0f } }, L1 + LAYER_PAN, "100" },
        { { { L1 + LAYER_PAN, 0.5f } }, L1 + LAYER_PAN, "0" },
        { { { L1 + LAYER_SOLO, 0.0f } }, L1 + LAYER_SOLO, "Off" },
        { { { L1 + LAYER_ON, 1.0f } }, L1 + LAYER_ON, "On" },
        { { { L1 + LAYER_MIDI_CHANNEL, 0.0f } }, L1 + LAYER_MIDI_CHANNEL, "0" },
        { { { L1 + LAYER_MIDI_CHANNEL, 0.1f } }, L1 + LAYER_MIDI_CHANNEL, "1.6" },
        { { { L1 + LAYER_MIDI_CHANNEL, 1.0f } }, L1 + LAYER_MIDI_CHANNEL, "16" },
        { { { L1 + LAYER_MIDI_CHANNEL, 1.0f / 3.0f } }, L1 + LAYER_MIDI_CHANNEL, "5.33333" },
        { { { L1 + LAYER_FX_SEND, 0.5f } }, L1 + LAYER_FX_SEND, "-6 db" },
        { { { L3 + LAYER_FX_SEND + 3, 1.0f } }, L3 + LAYER_FX_SEND + 3, "+12 db" },
        { { { L1 + LAYER_MIDI_FILTER, 0.0f } }, L1 + LAYER_MIDI_FILTER, "Off" },
        { { { L1 + LAYER_MIDI_FILTER + 7, 1.0f } }, L1 + LAYER_MIDI_FILTER + 7, "On" },
        { { { L1 + LAYER_USER_CC, 0.5f } }, L1 + LAYER_USER_CC, "64" },
        { { { L1 + LAYER_USER_CC + 1, 1.0f } }, L1 + LAYER_USER_CC + 1, "128" },
        { { { L1 + LAYER_TRANSPOSE, 0.5f } }, L1 + LAYER_TRANSPOSE, "0" },
        { { { L1 + LAYER_TRANSPOSE, 0.0f } }, L1 + LAYER_TRANSPOSE, "-24" },
        { { { L1 + LAYER_TRANSPOSE, 1.0f } }, L1 + LAYER_TRANSPOSE, "24" },
        { { { L1 + LAYER_TRANSPOSE, 5.0f / 48.0f } }, L1 + LAYER_TRANSPOSE, "-20" },  // single-precision read
        { { { L1 + LAYER_TRANSPOSE, 6.0f / 48.0f } }, L1 + LAYER_TRANSPOSE, "-18" },
        { { { L1 + LAYER_EQ, 1.0f } }, L1 + LAYER_EQ, "On" },
        { { { L1 + 181, 0.0f } }, L1 + 181, "Off" },
        { { { L1 + 182, 0.5f } }, L1 + 182, "640 hz" },
        { { { L1 + 186, 0.0f } }, L1 + 186, "20 hz" },
        { { { L1 + 196, 1.0f } }, L1 + 196, "20480 hz" },
        { { { L1 + 183, 0.5f } }, L1 + 183, "50 %" },
        { { { L1 + 184, 0.5f } }, L1 + 184, "0 db" },
        { { { L1 + 188, 0.0f } }, L1 + 188, "-20 db" },
        { { { L1 + 192, 1.0f } }, L1 + 192, "20 db" },
        { { { L1 + 193, 1.0f } }, L1 + 193, "On" },
        { { { L1 + 195, 0.0f } }, L1 + 195, "Off" },
        { { { L1 + 194, 0.5f } }, L1 + 194, "640 hz" },
        { { { L1 + 0, 0.3f } }, L1 + 0, "" },
        { { { L1 + LAYER_PROGRAM, 0.5f } }, L1 + LAYER_PROGRAM, "" },
        { { { L1 + LAYER_KEY_RANGE, 0.5f } }, L1 + LAYER_KEY_RANGE, "" },
        { { { L1 + 199, 0.5f } }, L1 + 199, "" },
        { {}, 999, "" },
    });
}

// Follows one easy control through its states: no instrument, no assignment, a valid assignment,
// and an assignment beyond the instrument's parameters. Only the valid one yields a text, and that
// text comes from the instrument itself.
TEST_F (ValueTexts, EasyValueShowsTheInstrumentsOwnText)
{
    const int easy = layerBase (2) + LAYER_EASY_VALUE;
    // The assignments form a block directly after the easy values, in the same order, so the
    // partner of a value lies NUM_EASY_CONTROLS further on.
    const int assign = easy + NUM_EASY_CONTROLS;

    EXPECT_EQ (textOf (easy), "");   // no instrument

    // The layer number must match the one used for the base above, or the control would still see
    // no instrument. Three names give parameters 0 to 2.
    auto& fake = loadInstrument (2, { "Zero", "Cutoff", "Res" });
    fake.setValueOf (1, 0.25f);

    processor.setParameter (assign, 0.5f);                      // no assignment
    EXPECT_EQ (textOf (easy), "");

    // The distance above 0.5, in steps of 1/65536, is the parameter number. These sums are exact
    // in single precision, so one step selects parameter 1 without rounding.
    processor.setParameter (assign, 0.5f + 1.0f / 65536.0f);    // parameter 1
    EXPECT_EQ (textOf (easy), fake.parameter (1)->getCurrentValueAsText());
    // Without this, the comparison above would also pass if both sides were empty.
    EXPECT_TRUE (textOf (easy).isNotEmpty());

    // Three steps select parameter 3, one past the last index of 2, which must give an empty text
    // rather than an out-of-range access.
    processor.setParameter (assign, 0.5f + 3.0f / 65536.0f);    // past the last parameter
    EXPECT_EQ (textOf (easy), "");
}

TEST_F (ValueTexts, IndicesOutsideTheHostRangeHaveNoText)
{
    // 1506 is read as a valid index in the global table, so 1507 probes the first value past it.
    // INT_MIN and INT_MAX catch range checks that do arithmetic on the index before comparing it.
    for (int index : { -1, -200, INT_MIN, 1507, 1508, 5000, INT_MAX })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (textOf (index), "");
    }
}

//==============================================================================
// Effect parameters: unit u's type at 1204 + u, parameter p at 1220 + 4 p + u.

struct EffectCase
{
    // The effect number, 0 to 32 in the table below; it is divided by 32 when written to the type
    // parameter.
    int type;
    int p;
    float v;
    const char* text;
    // A negative number means that no second parameter is written. Rows whose text switches
    // between time and note length name the switch here, because the unit may still hold a value
    // from an earlier row.
    int syncParameter = -1;     // this effect parameter of the same unit ...
    float syncValue = 0.0f;     // ... is set to this first
};

// The point where sync takes over differs by type. For type 1 a sync value of 0.5 still reads "64
// ms" and 0.51 reads "1/8", while for types 7, 13, 24 and 29 0.5 already gives the note length.
// The two 0.0525000058 rows pin down precision: 200 v - 100 is about -89.4999988, which single
// precision rounds to -89.5 and so shows as -90, whereas double precision keeps it and shows -89.
// Unifying either the thresholds or the arithmetic would break rows here.
const EffectCase effectCases[] = {
    { 0, 0, 0.5f, "-" },
    { 0, 9, 1.0f, "-" },
    // 1 Mono Delay
    { 1, 0, 0.5f, "64 ms", 1, 0.0f },
    { 1, 0, 0.5f, "64 ms", 1, 0.5f },
    { 1, 0, 0.5f, "1/8", 1, 0.51f },
    { 1, 1, 0.5f, "On" },
    { 1, 1, 0.49f, "Off" },
    { 1, 2, 0.75f, "+50 %" },
    { 1, 2, 0.25f, "-50 %" },
    { 1, 2, 0.5f, "+0 %" },
    { 1, 3, 0.5f, "640 Hz" },
    { 1, 4, 0.6f, "1.3 kHz" },
    { 1, 5, 0.5f, "50 %" },
    { 1, 7, 0.5f, "0.43 hz" },
    { 1, 7, 0.0f, "off" },
    { 1, 8, 0.5f, "-" },
    // 2 Stereo Delay
    { 2, 2, 0.5f, "Off" },
    { 2, 2, 0.75f, "On" },
    { 2, 0, 0.5f, "1/8", 2, 0.75f },
    { 2, 1, 1.0f, "4096 ms", 2, 0.0f },
    { 2, 4, 0.0f, "-100 %" },
    { 2, 5, 1.0f, "On" },
    { 2, 9, 1.0f, "13.75 hz" },
    // 3 Mono Tape Delay
    { 3, 0, 0.0f, "1 ms", 1, 0.0f },
    { 3, 0, 0.0f, "1/32T", 1, 1.0f },
    { 3, 6, 0.25f, "25 %" },
    // 4 Stereo Tape Delay
    { 4, 1, 1.0f, "1/2*", 2, 1.0f },
    { 4, 7, 1.0f, "20.5 kHz" },
    // 5 Comb Filter
    { 5, 3, 0.0f, "off" },
    { 5, 3, 1.0f, "1/32T" },
    { 5, 7, 0.5f, "1/1T" },
    { 5, 5, 1.0f, "+100 %" },
    { 5, 8, 0.5f, "-" },
    // 6 HQ Reverb
    { 6, 0, 0.5f, "15.5 ms" },
    { 6, 0, 1.0f, "511.5 ms" },
    { 6, 0, 0.0f, "0.0 ms" },
    { 6, 1, 0.0f, "0.25 m" },
    { 6, 1, 1.0f, "7.75 m" },
    { 6, 2, 0.0f, "1 %" },
    { 6, 2, 0.75f, "100 %" },
    { 6, 2, 1.0f, "400 %" },
    { 6, 7, 0.5f, "-20.0 dB" },
    { 6, 7, 1.0f, "0.0 dB" },
    { 6, 8, 0.5f, "128 ms" },
    { 6, 9, 1.0f, "16384 ms" },
    // 7 Chorus .. 12 Tape Flanger
    { 7, 0, 0.5f, "25.0 ms" },
    { 7, 2, 0.5f, "0.43 hz", 3, 0.0f },
    { 7, 2, 0.5f, "1/1T", 3, 0.5f },
    { 7, 3, 0.75f, "On" },
    { 8, 4, 0.333f, "33 %" },
    { 8, 8, 0.5f, "-" },
    { 9, 5, 0.5f, "1/8" },
    { 9, 7, 1.0f, "100 %" },
    { 10, 2, 1.0f, "1/32T", 3, 1.0f },
    { 10, 8, 0.0f, "20 Hz" },
    { 10, 9, 0.5f, "-" },
    { 11, 4, 1.0f, "+100 %" },
    { 11, 0, 1.0f, "50.0 ms" },
    { 12, 5, 1.0f, "100 %" },
    { 12, 2, 0.0f, "off", 3, 0.0f },
    // 13 Phaser, 14 Ana. Phaser
    { 13, 0, 0.0f, "1" },
    { 13, 0, 1.0f, "8" },
    { 13, 4, 0.5f, "1/1T", 5, 0.5f },
    { 13, 4, 0.5f, "0.43 hz", 5, 0.49f },
    { 13, 8, 0.5f, "-" },
    { 14, 8, 0.5f, "50 %" },
    { 14, 9, 0.5f, "-" },
    // 15 Ring-Mod
    { 15, 0, 0.25f, "Saw" },
    { 15, 0, 1.0f, "L+R" },
    { 15, 1, 0.5f, "640 Hz" },
    { 15, 3, 0.5f, "-" },
    // 16 Distort
    { 16, 5, 0.0f, "-20 db" },
    { 16, 5, 0.5f, "+0 db" },
    { 16, 5, 1.0f, "+20 db" },
    { 16, 6, 0.0f, "-100 %" },
    { 16, 7, 0.5f, "-" },
    // 17 Multi Distort
    { 17, 0, 1.0f, "Square" },
    { 17, 0, 0.0f, "None" },
    { 17, 1, 0.5f, "0.0 dB" },
    { 17, 1, 0.75f, "+15.0 dB" },
    { 17, 7, 0.0f, "-30.0 dB" },
    // 18 Low Fi
    { 18, 0, 0.0f, "16" },
    { 18, 0, 1.0f, "1" },
    { 18, 1, 0.0f, "44100" },
    { 18, 1, 0.25f, "22050" },
    { 18, 1, 1.0f, "1378" },
    { 18, 3, 0.75f, "+50 %" },
    { 18, 4, 0.5f, "-" },
    // 19 Waveshaper
    { 19, 5, 0.5f, "1/1T" },
    { 19, 2, 0.5f, "+0 %" },
    { 19, 6, 0.5f, "-" },
    // 20 Clipper
    { 20, 0, 0.5f, "0.0 dB" },
    { 20, 3, 0.25f, "-50 %" },
    { 20, 3, 0.75f, "50 %" },
    { 20, 3, 0.0525000058f, "-90 %" },   // single-precision subtraction
    { 20, 6, 1.0f, "+30.0 dB" },
    // 21 Amp Sim, 22 Cabinet
    { 21, 0, 0.5f, "4x12" },
    { 21, 0, 1.0f, "Radio" },
    { 21, 2, 0.25f, "-10.0 dB" },
    { 21, 4, 1.0f, "+20.0 dB" },
    { 22, 0, 1.0f, "Off Axis" },
    { 22, 0, 0.3f, "Fender" },
    { 22, 5, 0.5f, "-" },
    // 23 Widener
    { 23, 2, 1.0f, "13.75 hz" },
    { 23, 4, 0.5f, "640 Hz" },
    // 24 AutoPan, 25 Tremelo
    { 24, 0, 1.0f, "Square" },
    { 24, 0, 0.5f, "Saw up" },
    { 24, 2, 0.5f, "50 %" },
    { 24, 3, 0.5f, "0.43 hz", 4, 0.25f },
    { 24, 3, 0.5f, "1/1T", 4, 0.5f },
    { 24, 4, 0.5f, "Off" },
    { 25, 3, 0.5f, "0.43 hz", 4, 0.49f },
    { 25, 3, 0.5f, "1/1T", 4, 1.0f },
    { 25, 5, 0.5f, "-" },
    // 26 Clampa
    { 26, 0, 0.5f, "1/1T" },
    { 26, 1, 0.5f, "50 %" },
    { 26, 2, 0.5f, "Left only" },
    { 26, 2, 1.0f, "Right only" },
    { 26, 3, 1.0f, "Auto" },
    { 26, 3, 0.0f, "Off" },
    // 27 Compressor
    { 27, 0, 0.25f, "-30.0 dB" },
    { 27, 1, 0.0f, "None" },
    { 27, 1, 0.5f, "Ratio 11:1" },
    { 27, 1, 1.0f, "Limiter" },
    { 27, 2, 0.0f, "Off" },
    { 27, 2, 0.5f, "15.52 ms" },
    { 27, 3, 1.0f, "256 ms" },
    { 27, 4, 0.5f, "0.0 dB" },
    // 28 Noise-Gate
    { 28, 0, 1.0f, "0.0 dB" },
    { 28, 2, 0.0f, "1 ms" },
    { 28, 4, 0.5f, "-" },
    // 29 Filter
    { 29, 0, 1.0f, "Ring" },
    { 29, 0, 0.0f, "Bypass" },
    { 29, 4, 0.6f, "I" },
    { 29, 5, 0.25f, "Triangle" },
    { 29, 7, 0.5f, "0.43 hz", 8, 0.0f },
    { 29, 7, 0.5f, "1/1T", 8, 0.5f },
    { 29, 9, 0.0f, "-100 %" },
    { 29, 9, 0.75f, "50 %" },
    { 29, 9, 0.0525000058f, "-89 %" },   // double-precision subtraction
    // 30 Bass
    { 30, 0, 0.5f, "80 hz" },
    { 30, 0, 1.0f, "640 hz" },
    { 30, 1, 0.0f, "-30.0 dB" },
    { 30, 3, 1.0f, "+30.0 dB" },
    // 31 WahWah Delay
    { 31, 3, 0.25f, "25 %" },
    { 31, 4, 0.5f, "1/1T", 5, 1.0f },
    { 31, 7, 0.0f, "1/32T" },
    { 31, 9, 0.5f, "50 %" },
    // 32 AutoWah
    { 32, 0, 0.49f, "LowPass" },
    { 32, 0, 0.5f, "BandPass" },
    { 32, 5, 1.0f, "100 %" },
    { 32, 6, 0.5f, "-" },
};

TEST_F (ValueTexts, EffectParametersOfEveryType)
{
    int row = 0;

    for (auto& c : effectCases)
    {
        // The unit depends on the row's position, so inserting a row shifts the later ones to
        // other units. The third row, for example, gets unit 2: its type goes to 1206, its value
        // to 1220 + 4 * 0 + 2 = 1222 and its sync parameter 1 to 1226.
        const int u = row++ % NUM_FX_UNITS;   // spread the rows over the four units
        processor.setParameter (PARAM_FX_TYPE + u, (float) c.type / 32.0f);

        // The type, this switch and the value must all be in place before the text is read, since
        // the text depends on the three together.
        if (c.syncParameter >= 0)
            processor.setParameter (PARAM_FX_PARAMS + 4 * c.syncParameter + u, c.syncValue);

        const int index = PARAM_FX_PARAMS + 4 * c.p + u;
        processor.setParameter (index, c.v);

        SCOPED_TRACE ("type " + std::to_string (c.type) + " parameter " + std::to_string (c.p)
                      + " unit " + std::to_string (u) + " value " + std::to_string (c.v));
        EXPECT_EQ (textOf (index), juce::String (c.text));
    }
}

// A parameter has a text exactly where its type gives it a label, and an
// unlabelled one reads "-" whatever its value.
TEST_F (ValueTexts, EffectTextsFollowTheLabels)
{
    // Walks the label table instead of a list of expected strings, so a type whose labels and
    // texts disagree shows up even if no row above covers it. Unit 2 is used throughout.
    for (int t = 0; t < fxTypeCount; ++t)
    {
        processor.setParameter (PARAM_FX_TYPE + 2, (float) t / 32.0f);

        for (int p = 0; p < kFxLabelsPerType; ++p)
        {
            // The label table is flat with ten entries per type, so parameter 3 of type 2 is entry
            // 23.
            const bool labelled = displayFxLabelStr[10 * t + p] != "-";
            const int index = PARAM_FX_PARAMS + 4 * p + 2;

            // Both ends and the middle are included because texts such as "off", "None" or a
            // switch position change there; none of them may turn into "-" or an empty string.
            for (float v : { 0.0f, 0.3f, 0.5f, 0.77f, 1.0f })
            {
                processor.setParameter (index, v);
                const auto text = textOf (index);

                SCOPED_TRACE ("type " + std::to_string (t) + " parameter " + std::to_string (p)
                              + " value " + std::to_string (v) + " text " + text.toStdString());
                EXPECT_TRUE (text.isNotEmpty());
                // Checks both directions at once: a labelled parameter must not read "-", and an
                // unlabelled one must.
                EXPECT_EQ (text == "-", ! labelled);
            }
        }
    }
}

//==============================================================================
TEST (ValueTextRoutines, Float2db)
{
    // Decibels are cut towards zero, not rounded: a gain of 1.1 is about 0.83 dB and reads "0",
    // and 0.0000101 is about -99.9 dB and reads "-99". Zero and negative gains, which have no
    // logarithm, read "-100". Positive results carry a plus sign, zero does not.
    const std::pair<float, const char*> cases[] = {
        { 0.5f, "-6" }, { 1.0f, "0" }, { 2.0f, "+6" }, { 1.13f, "+1" }, { 1.1f, "0" },
        { 0.0f, "-100" }, { -1.0f, "-100" }, { 0.00001f, "-100" }, { 0.0000101f, "-99" },
        { 4.0f, "+12" }, { 0.89f, "-1" },
    };

    for (auto& [gain, text] : cases)
    {
        SCOPED_TRACE (gain);
        EXPECT_EQ (float2db (gain), juce::String (text));
    }
}

TEST (ValueTextRoutines, FormattingRoutines)
{
    using namespace ParameterText;

    // The pairs sit close to the switching points: 0.00009 is "off" but 0.0001 is already a rate,
    // and a delay changes from time to note length above a sync value of 0.5. The dbStr rows map 0
    // to 1 linearly onto the given range, so 0.51 between -30 and 30 is -30 + 0.51 * 60 = 0.6.
    const std::pair<juce::String, const char*> cases[] = {
        { ToFilterStrC (0.0f), "20 Hz" },
        { ToFilterStrC (0.5f), "640 Hz" },
        { ToFilterStrC (0.749185f), "3.6 kHz" },
        { ToFilterStrC (1.0f), "20.5 kHz" },
        { ToFreqStr (0.00009f), "off" },
        { ToFreqStr (0.0001f), "0.01 hz" },
        { ToFreqStr (0.5f), "0.43 hz" },
        { ToFreqStr (1.0f), "13.75 hz" },
        { envShortLenString (0.0009f), "Off" },
        { envShortLenString (0.5f), "15.52 ms" },
        { envShortLenString (1.0f), "256 ms" },
        { getDelayLenStr (0.5f, 0.5f), "64 ms" },
        { getDelayLenStr (0.5f, 0.6f), "1/8" },
        { getDelayLenStr (1.0f, 1.0f), "1/2*" },
        { dbStr (0.5f, -30.0f, 30.0f), "0.0 dB" },
        { dbStr (0.51f, -30.0f, 30.0f), "+0.6 dB" },
        { dbStr (0.0f, -40.0f, 0.0f), "-40.0 dB" },
    };

    for (auto& [actual, expected] : cases)
        EXPECT_EQ (actual, juce::String (expected));
}

//==============================================================================
// Many values through the routines and the processor, from two threads at
// once: every text equals the one formatted alone.

std::vector<juce::String> formatSweep (PluginProcessor& processor, int phase)
{
    // Local to the call, so concurrent sweeps share no container.
    std::vector<juce::String> texts;

    for (int i = 0; i < 400; ++i)
    {
        // As 7 and 401 have no common factor, the 400 steps give 400 different values from 0 to 1
        // in scattered order. The phase shifts the sequence: i = 0 gives 0 in phase 0 and 13 / 400
        // = 0.0325 in phase 1, so the two threads format different values side by side.
        const float v = (float) ((i * 7 + phase * 13) % 401) / 400.0f;
        texts.push_back (float2db (v * 3.0f));
        texts.push_back (ParameterText::ToFilterStrC (v));
        texts.push_back (ParameterText::ToFreqStr (v));
        texts.push_back (ParameterText::envShortLenString (v));
        // The low bit of i alternates the sync argument between 0 and 1, so both time and note
        // length are formatted.
        texts.push_back (ParameterText::getDelayLenStr (v, (float) (i & 1)));
        texts.push_back (ParameterText::dbStr (v, -30.0f, 30.0f));

        // The whole unit gets the same value, so a text that also looks at a sync parameter finds
        // a defined one.
        std::array<float, 10> unit {};
        unit.fill (v);
        texts.push_back (ParameterText::effectParameterText (1 + i % 32, i % 10, unit));
    }

    // Phase 0 reads each host index and phase 1 every second one. The phase must not be negative:
    // -1 would make the step zero and the loop endless.
    for (int index = 0; index < NUM_HOST_PARAMETERS; index += 1 + phase)
        texts.push_back (processor.getParameterText (index));

    return texts;
}

TEST_F (ValueTexts, TwoThreadsFormatApart)
{
    // Gives the four units types 6, 11, 16 and 21, so the threads meet different formatting paths.
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        processor.setParameter (PARAM_FX_TYPE + u, (float) (6 + 5 * u) / 32.0f);

    for (int i = PARAM_FX_PARAMS; i < PARAM_FX_PARAMS + 40; ++i)
        processor.setParameter (i, (float) (i % 17) / 16.0f);

    // Both reference lists are made before a thread starts. From here on the test writes no
    // parameter, so a difference can only come from formatting at the same time.
    const auto expectedA = formatSweep (processor, 0);
    const auto expectedB = formatSweep (processor, 1);

    std::vector<std::vector<juce::String>> resultsA, resultsB;

    // Each thread appends to its own vector, so the results need no lock. Twenty repetitions make
    // it likelier that the sweeps overlap.
    std::thread a ([&] { for (int r = 0; r < 20; ++r) resultsA.push_back (formatSweep (processor, 0)); });
    std::thread b ([&] { for (int r = 0; r < 20; ++r) resultsB.push_back (formatSweep (processor, 1)); });
    // Both joins must come before the results are read, and before the locals captured by
    // reference go out of scope.
    a.join();
    b.join();

    for (auto& r : resultsA)
        EXPECT_EQ (r, expectedA);

    for (auto& r : resultsB)
        EXPECT_EQ (r, expectedB);
}

//==============================================================================
// A user locale with a decimal comma must not reach the texts.

class CommaLocale
{
public:
    CommaLocale()
    {
        // A null second argument queries the locale without changing it. The name is copied
        // because later setlocale calls may overwrite the returned buffer.
        if (auto* current = std::setlocale (LC_NUMERIC, nullptr))
            previous = current;

        // Locale names differ between systems, so several spellings are tried; a null result means
        // that the name is not installed and the setting is unchanged.
        for (auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8" })
        {
            if (std::setlocale (LC_NUMERIC, name) == nullptr)
                continue;

            char probe[16];
            // The name alone proves nothing, so a number is printed to see whether the comma
            // really takes effect.
            std::snprintf (probe, sizeof (probe), "%.1f", 1.5);

            if (juce::String (probe) == "1,5")
            {
                active = true;
                return;
            }
        }

        // Reached when no candidate printed a comma. One of them may still have been set, so the
        // old locale is put back here.
        std::setlocale (LC_NUMERIC, previous.c_str());
    }

    ~CommaLocale() { std::setlocale (LC_NUMERIC, previous.c_str()); }

    // True while a comma locale is in force; the test must look at it, because otherwise its
    // checks would pass without testing anything.
    bool active = false;

private:
    std::string previous = "C";
};

TEST_F (ValueTexts, TextsIgnoreTheUserLocale)
{
    // Must exist before the texts are made and stay until the last check. It also restores the
    // locale when the test leaves early through the skip.
    CommaLocale locale;

    if (! locale.active)
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    processor.setParameter (layerBase (0) + LAYER_MIDI_CHANNEL, 0.1f);
    processor.setParameter (PARAM_FX_TYPE, 27.0f / 32.0f);
    processor.setParameter (PARAM_FX_PARAMS + 4 * 2, 0.5f);    // Attack
    // With type 27 this parameter spans -20 to 20 dB, so 0.51 gives -20 + 0.51 * 40 = 0.4. Like
    // the other values here, it was picked to have a decimal point in its text.
    processor.setParameter (PARAM_FX_PARAMS + 4 * 4, 0.51f);   // Post-Boost

    EXPECT_EQ (textOf (layerBase (0) + LAYER_MIDI_CHANNEL), "1.6");
    EXPECT_EQ (textOf (PARAM_FX_PARAMS + 4 * 2), "15.52 ms");
    EXPECT_EQ (textOf (PARAM_FX_PARAMS + 4 * 4), "+0.4 dB");
    // The direct calls check that the routines themselves ignore the locale, not just the path
    // through the processor.
    EXPECT_EQ (ParameterText::ToFilterStrC (1.0f), "20.5 kHz");
    EXPECT_EQ (ParameterText::ToFreqStr (0.5f), "0.43 hz");
    EXPECT_EQ (ParameterText::getDelayLenStr (0.5f, 0.0f), "64 ms");
}

} // namespace valueTextTest
