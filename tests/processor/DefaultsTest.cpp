/*
 * Checks the values the processor's parameters take at start-up, after setDefaultVariables and
 * after setInstrumentDefaults, and the settings derived from them, such as gains, ranges and EQ
 * arrays. Two predicates say which parameter indices the defaults write, and layerDefaults gives
 * the values inside a layer block; the tests compare these tables with what the processor stores.
 * Some tests look at the state right after the fixture has started up. Others first overwrite
 * parameters, run a defaults call, and then tell written from untouched parameters by value and by
 * change flag.
 */
#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "support/IndexValues.h"
#include "support/ProcessorFixture.h"

#include <map>
#include <vector>

namespace
{

using testing_support::indexValue;

// Layer offsets that setInstrumentDefaults writes; the others (the program,
// the Easy values and the unused offsets) keep what they hold.
bool isDefaultedLayerOffset (int o)
{
    // The skipped offsets are 42, 55, 65 to 69, 110 to 121, 134 to 149, 160 to 179 and 197 to 199.
    // These ranges must cover the same offsets as the keys of layerDefaults, so a new default has
    // to be entered in both.
    return (o >= 0 && o <= 41) || (o >= 43 && o <= 54) || (o >= 56 && o <= 64)
        || (o >= 70 && o <= 109) || (o >= 122 && o <= 133) || (o >= 150 && o <= 159)
        || (o >= 180 && o <= 196);
}

// Indices that setDefaultVariables writes.
bool isDefaultedIndex (int i)
{
    // Four layer blocks of 200 parameters fill 200 to 999, and the remainder gives the offset
    // within a block. Index 642 gives 442 % 200 = 42, an offset the defaults skip.
    if (i >= 200 && i <= 999)
        return isDefaultedLayerOffset ((i - 200) % 200);

    // Names start 25 apart and use 24 slots. Index 1394 gives 24 and is rejected, while 1468 gives
    // 98 % 25 = 23 and is the last slot of the fourth name.
    if (i >= 1370 && i <= 1468)
        return (i - 1370) % 25 < 24;   // the four names, not the slot after each

    // The gaps at 1301, 1313 and 1315 are master EQ switches;
    // MapTagsEffectsAndMasterEqSwitchesSurviveADefaultsRun sets them and expects them to outlast
    // the defaults.
    return (i >= 1 && i <= 4) || (i >= 16 && i <= 20) || (i >= 100 && i <= 163)
        || (i >= 1200 && i <= 1219)
        || i == 1300 || (i >= 1302 && i <= 1304) || (i >= 1306 && i <= 1308)
        || (i >= 1310 && i <= 1312) || i == 1314 || i == 1316
        || (i >= 1330 && i <= 1345) || (i >= 1350 && i <= 1369) || (i >= 1490 && i <= 1505);
}

// The values of a layer block after its defaults, by offset.
std::map<int, float> layerDefaults()
{
    // Offsets missing from this map are not compared at all in EveryLayerBlockStartsTheSame, so an
    // entry left out weakens that test without failing it.
    std::map<int, float> v;

    v[0] = 0.0f;
    for (int o = 1; o < 32; ++o)
        v[o] = 0.125f;

    v[32] = 0.63f; v[33] = 0.5f; v[34] = 0.0f; v[35] = 1.0f; v[36] = 0.0f; v[37] = 0.0f;
    for (int o = 38; o <= 41; ++o) v[o] = 0.0f;
    for (int o = 43; o <= 50; ++o) v[o] = 0.0f;
    // Controller numbers are stored as n / 128, unlike the key and velocity limits below, which
    // are n / 127. LayerSettingsFollowTheirDefaults expects to read back 39 and 42 from them.
    v[51] = 39.0f / 128.0f; v[52] = 42.0f / 128.0f;
    v[53] = 0.0f; v[54] = 0.0f;
    for (int o = 56; o <= 59; ++o) v[o] = 0.0f;
    // With a divisor of 127, the value 1.0 stands for 127, so these pairs describe keys 24 to 127
    // and velocities 1 to 127.
    v[60] = 24.0f / 127.0f; v[61] = 1.0f; v[62] = 1.0f / 127.0f; v[63] = 1.0f; v[64] = 0.5f;

    // Eight low and high pairs, at offsets 70 to 85, followed in the next loop by eight velocity
    // pairs at 86 to 101. The step of 2 keeps low limits on even offsets and high limits on odd
    // ones.
    for (int o = 70; o <= 84; o += 2)  { v[o] = 24.0f / 127.0f; v[o + 1] = 1.0f; }
    for (int o = 86; o <= 100; o += 2) { v[o] = 1.0f / 127.0f; v[o + 1] = 1.0f; }
    for (int o = 102; o <= 109; ++o) v[o] = 1.0f;
    // Easy control e points to hosted parameter e + 1, so the twelve controls take parameters 1 to
    // 12 and parameter 0 stays unassigned.
    for (int e = 0; e < 12; ++e) v[122 + e] = indexValue (e + 1);
    v[150] = v[152] = 24.0f / 127.0f; v[151] = v[153] = 1.0f;
    v[154] = v[156] = 1.0f / 127.0f;  v[155] = v[157] = 1.0f;
    v[158] = 1.0f; v[159] = 0.0f;

    // The leading value is the EQ's own switch. The next three rows are one band each, beginning
    // with the band's switch and its frequency: 0.25, 0.5 and 0.75. The 1.0 in the last row is the
    // low-pass frequency.
    const float eq[17] = { 0.0f,
                           0.0f, 0.25f, 0.2f, 0.5f,
                           0.0f, 0.5f, 0.2f, 0.5f,
                           0.0f, 0.75f, 0.2f, 0.5f,
                           0.0f, 1.0f, 0.0f, 0.0f };
    for (int i = 0; i < 17; ++i) v[180 + i] = eq[i];

    return v;
}

// Adds to the fixture what is needed to detect writes: fill with a marker, run the defaults, then
// ask which parameters lost the marker or raised their flag.
class Defaults : public ProcessorFixture
{
protected:
    juce::String textAt (int first, int slots) const
    {
        // The decoder takes a contiguous array, so the slots are first copied out of the
        // parameters one at a time.
        std::vector<float> values;
        for (int i = 0; i < slots; ++i)
            values.push_back (stored (first + i));
        return ParameterEncoding::decodeText (values.data(), slots);
    }

    // Every parameter written with a value that no default has.
    void fillWithSentinel()
    {
        for (int i = 0; i < NUM_PARAMETERS; ++i)
            processor.setParameter (i, sentinel);
    }

    // Must differ from each value the defaults write. A default of 0.123 would look like a
    // parameter that was never touched.
    static constexpr float sentinel = 0.123f;

    // Exact comparison is intended: an untouched parameter still holds the very float that was put
    // in.
    bool holdsSentinel (int i) const { return stored (i) == sentinel; }
    bool flagged (int i) const       { return processor.parameterChanged[(size_t) i].load() != 0; }

    // The indices at which the two predicates disagree.
    template <typename Expected, typename Actual>
    static std::vector<int> mismatches (Expected expected, Actual actual)
    {
        // Differences count in both directions, so a missed write and a stray write both appear.
        // Returning the indices instead of a bool makes a failure print the parameters concerned.
        std::vector<int> result;
        for (int i = 0; i < NUM_PARAMETERS; ++i)
            if (expected (i) != actual (i))
                result.push_back (i);
        return result;
    }
};

//==============================================================================
TEST_F (Defaults, GlobalValuesAfterStartUp)
{
    struct Case
    {
        // Both ends are included; a single parameter has the same index twice.
        int first, last;
        float value;
    };

    const std::vector<Case> cases {
        { PARAM_MASTER_VOLUME, PARAM_MASTER_VOLUME, 0.63f },
        { PARAM_VIEW, PARAM_VIEW, 0.3f },
        { PARAM_EDITED, PARAM_EDITED, 0.0f },
        { PARAM_MASTER_MUTE, PARAM_MASTER_MUTE, 0.0f },
        { 16, 19, 1.0f },                   // controller filter on for every layer
        { PARAM_SOFT_CLIP, PARAM_SOFT_CLIP, 0.0f },
        { 1200, 1207, 0.0f },               // effect units off, type None
        { 1208, 1211, 0.75f },
        { 1212, 1215, 1.0f },
        { 1216, 1219, 0.5f },
        { 1300, 1300, 0.0f },
        { 1302, 1302, 0.25f }, { 1306, 1306, 0.5f }, { 1310, 1310, 0.75f },
        { 1303, 1303, 0.2f }, { 1307, 1307, 0.2f }, { 1311, 1311, 0.2f },
        { 1304, 1304, 0.5f }, { 1308, 1308, 0.5f }, { 1312, 1312, 0.5f },
        { 1314, 1314, 1.0f },
        { 1316, 1316, 0.0f },
        { 1330, 1345, 0.0f },
        { 1350, 1353, 0.0f },
        { 1354, 1369, 0.5f },
        { 1490, 1505, 0.5f },
    };

    // No defaults call comes first, since the test is about the state that start-up itself leaves
    // behind.
    for (auto& c : cases)
    {
        for (int i = c.first; i <= c.last; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (stored (i), c.value);
        }
    }

    // The gain is the cube of the volume times 4: 0.63 cubed is about 0.25, so the default volume
    // gives a gain of about 1.
    EXPECT_FLOAT_EQ (processor.mixGains[PluginProcessor::MASTER_GAIN].load(), 0.63f * 0.63f * 0.63f * 4.0f);
    EXPECT_FALSE (processor.presetEdited.load());

    // The EQ arrays hold the layers' EQs and the master EQ side by side, with MASTER_EQ as the
    // index of the latter.
    EXPECT_FALSE (processor.eqEnabled[MASTER_EQ].load());
    EXPECT_EQ (processor.eqBandFreq[2][MASTER_EQ].load(), 0.75f);
    EXPECT_EQ (processor.eqLowPassFreq[MASTER_EQ].load(), 1.0f);

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
    {
        // The stored target is 0 here too, yet the slot must have no target;
        // SlotsEndWithoutATargetWhateverTheStoredZeroWouldSay covers the same rule after a rerun.
        EXPECT_EQ (processor.multiControlTarget[(size_t) k].load(), NO_TARGET) << k;
        EXPECT_EQ (processor.multiControlValue[(size_t) k].load(), 0.0f) << k;
    }
}

TEST_F (Defaults, PresetAndBankNamesAreInTheirBlocks)
{
    EXPECT_EQ (textAt (PARAM_PRESET_NAME, 32), "Default Preset");
    EXPECT_EQ (textAt (PARAM_BANK_NAME, 32), "99 Default Preset");
    // "Default Preset" has 14 characters, in slots 0 to 13. Slot 14 holds the end mark, which
    // makes slot 15 the first blank.
    EXPECT_EQ (stored (PARAM_PRESET_NAME + 15), 0.125f);   // blanks after the end mark
}

TEST_F (Defaults, EveryLayerBlockStartsTheSame)
{
    const auto expected = layerDefaults();

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        for (auto& [offset, value] : expected)
        {
            // Traces the absolute parameter index, for example 600 + 51 = 651 for layer 2, so a
            // failure names the parameter directly.
            SCOPED_TRACE (layerBase (L) + offset);
            EXPECT_EQ (stored (layerBase (L) + offset), value);
        }
    }
}

TEST_F (Defaults, LayerSettingsFollowTheirDefaults)
{
    // The same cube law as for the master volume, applied to the layer's default of 0.63.
    const auto unity = 0.63f * 0.63f * 0.63f * 4.0f;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        SCOPED_TRACE (L);
        auto& l = layer (L);

        EXPECT_EQ (l.midiChannel.load(), 0);
        EXPECT_EQ (l.userCC1.load(), 39);
        EXPECT_EQ (l.userCC2.load(), 42);
        EXPECT_EQ (l.keyRangeMin.load(), 24);
        EXPECT_EQ (l.keyRangeMax.load(), 127);
        EXPECT_EQ (l.velocityRangeMin.load(), 1);
        EXPECT_EQ (l.velocityRangeMax.load(), 127);
        EXPECT_EQ (l.transpose.load(), 0);

        // Walks two tables at once: entries 0 to 15 are key limits and 16 to 31 velocity limits,
        // with the low limit at the even entry. The last pass, z = 14, reaches entry 31.
        for (size_t z = 0; z < 16; z += 2)
        {
            EXPECT_EQ (l.zoneRanges[z].load(), 24) << z;
            EXPECT_EQ (l.zoneRanges[z + 1].load(), 127) << z;
            EXPECT_EQ (l.zoneRanges[z + 16].load(), 1) << z;
            EXPECT_EQ (l.zoneRanges[z + 17].load(), 127) << z;
        }

        // Entries 32 to 39 hold two more key pairs and then two velocity pairs; the first and last
        // entry of each group are checked.
        EXPECT_EQ (l.zoneRanges[32].load(), 24);
        EXPECT_EQ (l.zoneRanges[35].load(), 127);
        EXPECT_EQ (l.zoneRanges[36].load(), 1);
        EXPECT_EQ (l.zoneRanges[39].load(), 127);

        EXPECT_FLOAT_EQ (processor.mixGains[PluginProcessor::leftGainSlot (L)].load(), unity);
        EXPECT_FLOAT_EQ (processor.mixGains[PluginProcessor::rightGainSlot (L)].load(), unity);

        for (int k = 0; k < NUM_FX_UNITS; ++k)
            EXPECT_EQ (processor.mixGains[PluginProcessor::sendGainSlot (k, L)].load(), 0.0f) << k;

        EXPECT_FALSE (processor.eqEnabled[(size_t) L].load());
        EXPECT_EQ (processor.eqBandFreq[1][(size_t) L].load(), 0.5f);
        EXPECT_EQ (processor.eqLowPassFreq[(size_t) L].load(), 1.0f);
    }
}

//==============================================================================
TEST_F (Defaults, MultiControlNamesAreNumberedAndEndWithZeros)
{
    // Start-up has already written the names, so they are overwritten first. Otherwise zeros left
    // from start-up could pass for the work of the call below.
    for (int i = PARAM_MULTI_NAMES; i <= 1468; ++i)
        processor.setParameter (i, 0.3f);

    processor.setDefaultVariables();

    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE (n);
        auto first = PARAM_MULTI_NAMES + 25 * n;

        EXPECT_EQ (textAt (first, MULTI_NAME_SLOTS), "Multicontrol " + juce::String (n + 1));

        // "Multicontrol 1" also has 14 characters, so the rest begins at slot 14. These names are
        // padded with 0, whereas the preset name is padded with 0.125.
        for (int c = 14; c < MULTI_NAME_SLOTS; ++c)
            EXPECT_EQ (stored (first + c), 0.0f) << c;
    }
}

TEST_F (Defaults, SlotsEndWithoutATargetWhateverTheStoredZeroWouldSay)
{
    // Gives slot 0 a raised fader, a target and a depth, and slot 5 another target, so the call
    // has live assignments to remove.
    processor.setParameter (PARAM_MULTI_FADER, 1.0f);
    processor.setParameter (PARAM_MULTI_TARGET, indexValue (1));
    processor.setParameter (PARAM_MULTI_DEPTH, 0.75f);
    processor.setParameter (PARAM_MULTI_TARGET + 5, indexValue (20));

    processor.setDefaultVariables();

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (stored (PARAM_MULTI_TARGET + k), 0.0f);
        EXPECT_EQ (processor.multiControlTarget[(size_t) k].load(), NO_TARGET);
        EXPECT_EQ (processor.multiControlValue[(size_t) k].load(), 0.0f);
        EXPECT_EQ (stored (PARAM_MULTI_DEPTH + k), 0.5f);
    }

    // No slot drives anything any more.
    auto before = storedValues();
    // Both values differ from their defaults, so both parameters must show up as changed. A slot
    // that still had a target would move that parameter as well and lengthen the list.
    processor.setParameter (PARAM_MULTI_FADER, 1.0f);
    processor.setParameter (PARAM_MULTI_DEPTH, 0.9f);

    EXPECT_EQ (changedSince (before), (std::vector<int> { PARAM_MULTI_FADER, PARAM_MULTI_DEPTH }));
}

//==============================================================================
// What the defaults leave alone: the controller map, the category tags, the
// effect parameters, the master EQ's switches, the Easy values and everything
// unused.

TEST_F (Defaults, SetDefaultVariablesWritesExactlyItsParameters)
{
    // The order matters: flags are cleared after the fill, so that those raised below can come
    // only from the defaults call.
    fillWithSentinel();
    clearChangeFlags();

    processor.setDefaultVariables();

    auto written = [this] (int i) { return ! holdsSentinel (i); };
    auto raised = [this] (int i) { return flagged (i); };

    // Values and flags are checked separately, because a parameter could change without raising
    // its flag, or raise it without changing.
    EXPECT_EQ (mismatches (isDefaultedIndex, written), std::vector<int> {});
    EXPECT_EQ (mismatches (isDefaultedIndex, raised), std::vector<int> {});
}

TEST_F (Defaults, MapTagsEffectsAndMasterEqSwitchesSurviveADefaultsRun)
{
    processor.setParameter (PARAM_ZMR_MAP + 7, indexValue (232));
    processor.setParameter (PARAM_ZMR_MAP + 127, indexValue (1300));
    // The added half puts the value in the middle of step 5 of 4096, away from the borders between
    // steps. Such fractions are exact in a float, which allows the exact comparison below.
    processor.setParameter (PARAM_CATEGORY_TAGS, (5.0f + 0.5f) / 4096.0f);
    processor.setParameter (PARAM_CATEGORY_TAGS + 5, (2047.0f + 0.5f) / 4096.0f);
    processor.setParameter (PARAM_FX_PARAMS, 0.7f);
    processor.setParameter (PARAM_FX_PARAMS + 39, 0.2f);
    // Index 1300, the master EQ's main switch, is left out on purpose: the defaults do write that
    // one.
    processor.setParameter (1301, 1.0f);
    processor.setParameter (1313, 1.0f);
    processor.setParameter (1315, 1.0f);
    processor.setParameter (layerBase (1) + LAYER_EQ, 1.0f);
    processor.setParameter (layerBase (1) + LAYER_EQ + 5, 1.0f);

    processor.setDefaultVariables();

    EXPECT_EQ (stored (PARAM_ZMR_MAP + 7), indexValue (232));
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 127), indexValue (1300));
    EXPECT_EQ (stored (PARAM_CATEGORY_TAGS), 5.5f / 4096.0f);
    EXPECT_EQ (stored (PARAM_CATEGORY_TAGS + 5), 2047.5f / 4096.0f);
    EXPECT_EQ (stored (PARAM_FX_PARAMS), 0.7f);
    EXPECT_EQ (stored (PARAM_FX_PARAMS + 39), 0.2f);

    // The master EQ keeps its switches, in the parameters and in the EQ arrays.
    EXPECT_EQ (stored (1301), 1.0f);
    EXPECT_EQ (stored (1313), 1.0f);
    EXPECT_EQ (stored (1315), 1.0f);
    EXPECT_TRUE (processor.eqBandEnabled[0][MASTER_EQ].load());
    EXPECT_TRUE (processor.eqLowPassEnabled[MASTER_EQ].load());
    EXPECT_TRUE (processor.eqHighPassEnabled[MASTER_EQ].load());

    // A layer EQ's switches are reset.
    EXPECT_EQ (stored (layerBase (1) + LAYER_EQ), 0.0f);
    EXPECT_EQ (stored (layerBase (1) + LAYER_EQ + 5), 0.0f);
    // The first index of eqBandEnabled is the band and the second the EQ, so the next check is
    // about band 1 of layer 1, the switch raised through LAYER_EQ + 5.
    EXPECT_FALSE (processor.eqEnabled[1].load());
    EXPECT_FALSE (processor.eqBandEnabled[1][1].load());
}

// Nothing is left over from before the defaults: every parameter starts at 0.
TEST_F (Defaults, ParametersTheDefaultsLeaveAloneStartAtZero)
{
    // Collects the offending indices so that one failure shows them together.
    std::vector<int> notZero;

    for (int i = 0; i < NUM_PARAMETERS; ++i)
    {
        // The window scale is written at start-up from the settings.
        if (! isDefaultedIndex (i) && i != PARAM_SCALE && stored (i) != 0.0f)
            notZero.push_back (i);
    }

    EXPECT_EQ (notZero, std::vector<int> {});
    EXPECT_EQ (stored (PARAM_SCALE), 0.5f);
}

//==============================================================================
TEST_F (Defaults, InstrumentDefaultsWriteOnlyTheirLayersBlock)
{
    fillWithSentinel();

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        // Set for all layers, so the test can show that the call clears the two marks of layer 2
        // and leaves the others standing.
        processor.thudraLayer[(size_t) L] = true;
        processor.thudra2Layer[(size_t) L] = true;
    }

    clearChangeFlags();
    processor.setInstrumentDefaults (2);

    // Layer 2 starts at 200 + 2 * 200 = 600, and 796 is its last defaulted offset, 196.
    auto inLayer2 = [] (int i) { return i >= 600 && i <= 796 && isDefaultedLayerOffset (i - 600); };
    auto written = [this] (int i) { return ! holdsSentinel (i); };
    auto raised = [this] (int i) { return flagged (i); };

    EXPECT_EQ (mismatches (inLayer2, written), std::vector<int> {});
    EXPECT_EQ (mismatches (inLayer2, raised), std::vector<int> {});

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        SCOPED_TRACE (L);
        EXPECT_EQ (processor.thudraLayer[(size_t) L].load(), L != 2);
        EXPECT_EQ (processor.thudra2Layer[(size_t) L].load(), L != 2);
    }
}

TEST_F (Defaults, InstrumentDefaultsTakeUpTheHostedParametersIntoTheEasyValues)
{
    juce::StringArray names;
    for (int i = 0; i < 20; ++i)
        names.add ("P" + juce::String (i));

    // The instrument must be loaded and hold its values before the defaults run, because the call
    // reads them at that moment. The values differ per parameter, so an assignment off by one
    // would show.
    auto& instrument = loadInstrument (1, names);
    for (int i = 0; i < 20; ++i)
        instrument.setValueOf (i, 0.02f * (float) i);

    processor.setInstrumentDefaults (1);

    // Easy control e is assigned to hosted parameter e + 1 and takes up its value.
    for (int e = 0; e < 12; ++e)
    {
        SCOPED_TRACE (e);
        // Control 0 must read 0.02 and control 11 must read 0.24. With an instrument loaded the
        // Easy values do change, although isDefaultedLayerOffset leaves them out; the tests that
        // use it load none.
        EXPECT_FLOAT_EQ (stored (layerBase (1) + LAYER_EASY_VALUE + e), 0.02f * (float) (e + 1));
        // The value travels from the instrument to the Easy control, so the hosted parameter
        // itself must stay as it was.
        EXPECT_FLOAT_EQ (instrument.valueOf (e + 1), 0.02f * (float) (e + 1));
    }
}

} // namespace
