/*
 * Tests what a single setParameter call does in the processor: the value it stores and the derived
 * state it refreshes. The tests write by parameter index and then look at the stored array, the
 * mix gains, the layers, the EQ arrays, the hosted instrument or the change flags. One write can
 * set off others, as with range partners, Easy controls and multi-control targets, so several
 * tests compare snapshots of the whole store or log host events to show that nothing else moved.
 * Steps within a test build on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include "support/IndexValues.h"
#include "support/ProcessorFixture.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace parameterStoreTest
{

using namespace testing_support;

// The expected curve from a volume or send value to a gain: the cube times 4. So 1.0 gives 4.0,
// 0.8 gives 0.512 * 4 = 2.048, and 0.63 gives about 1.0002, close to unity.
float gainOf (float v)   { return v * v * v * 4.0f; }

// Base of the other fixtures below; it adds a count of raised change flags to what
// ProcessorFixture offers.
class ParameterStore : public ProcessorFixture
{
protected:
    // Counts over the whole flag array, so a test that expects a total also catches a flag raised
    // at an index it never names. Call clearChangeFlags first, or flags from earlier writes are
    // counted too.
    int raisedFlags() const
    {
        int n = 0;
        for (auto& flag : processor.parameterChanged)
            n += flag.load() != 0 ? 1 : 0;
        return n;
    }
};

//==============================================================================
// Storing, clamping, flags

TEST_F (ParameterStore, IndicesOutsideTheArrayChangeNothingAndReadZero)
{
    // Cleared first, so that the count of 0 at the end speaks for the writes below alone.
    clearChangeFlags();
    auto before = storedValues();

    // 1508 is the first index past the end, since 1507 still stores a value. The extreme ints
    // catch a bounds test that does arithmetic on the index before comparing it.
    for (int index : { 1508, 2000, INT_MAX, -1, -200, INT_MIN })
    {
        SCOPED_TRACE (index);
        processor.setParameter (index, 0.3f);
        EXPECT_EQ (processor.getParameter (index), 0.0f);
    }

    // Comparing the whole store shows that a bad index did not land in some other parameter's
    // slot.
    EXPECT_EQ (storedValues(), before);
    EXPECT_EQ (raisedFlags(), 0);
}

TEST_F (ParameterStore, ValuesAreClampedAndNonFiniteValuesStoredAsZero)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float written, stored;
    };

    // Finite values are clamped to 0..1 however large they are, so the greatest float becomes 1.
    // Infinity does not count as a very large value: both infinities and NaN become 0.
    const std::vector<Case> cases {
        { 0.25f, 0.25f },
        { 1.7f, 1.0f },
        { -0.2f, 0.0f },
        { std::numeric_limits<float>::max(), 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { inf, 0.0f },
        { -inf, 0.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.written);
        // Start from 0.7, which no case expects, so that a dropped write cannot pass for a stored
        // 0 or 1.
        processor.setParameter (5, 0.7f);
        processor.setParameter (5, c.written);
        // The stored value is checked besides the getter's, because the getter clamps too and
        // would hide a setter that had stored 1.7.
        EXPECT_EQ (stored (5), c.stored);
        EXPECT_EQ (processor.getParameter (5), c.stored);
    }
}

TEST_F (ParameterStore, NonFiniteValueNeverReachesADerivedQuantity)
{
    // The finite 0.8 first raises the master gain to 2.048, so the 0 expected next must come from
    // the NaN write.
    processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);
    processor.setParameter (PARAM_MASTER_VOLUME, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (processor.mixGains[8].load(), 0.0f);

    // Index 236 is layer 0's MIDI channel. 0.5 selects channel 8, and infinity, stored as 0, takes
    // it back to 0.
    processor.setParameter (236, 0.5f);
    processor.setParameter (236, std::numeric_limits<float>::infinity());
    EXPECT_EQ (layer (0).midiChannel.load(), 0);

    // A depth of NaN moves its target as a depth of 0 would.
    processor.setParameter (232, 0.6f);
    // A fader at 1 gives the depth its full reach. Menu id 1 then makes 232 the target of slot 0,
    // whose running value starts from the 0.6 stored there.
    processor.setParameter (PARAM_MULTI_FADER, 1.0f);
    processor.setParameter (PARAM_MULTI_TARGET, indexValue (1));
    processor.setParameter (PARAM_MULTI_DEPTH, std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ (stored (PARAM_MULTI_DEPTH), 0.0f);
    EXPECT_TRUE (std::isfinite (processor.multiControlValue[0].load()));
    // Depth 0 adds (0 - 0.5) * 2 * 1 = -1, so the running value is 0.6 - 1 = -0.4. It is left
    // unclamped, while the value stored at 232 stops at 0. The tolerance covers float rounding in
    // that subtraction.
    EXPECT_NEAR (processor.multiControlValue[0].load(), -0.4f, 1e-6);
    EXPECT_EQ (stored (232), 0.0f);
    EXPECT_TRUE (std::isfinite (processor.mixGains[0].load()));
}

TEST_F (ParameterStore, GetterClampsWhatItFinds)
{
    // Written straight into the array, because setParameter would clamp the value before the
    // getter could meet it.
    processor.parameterValues[5] = 1.5f;
    EXPECT_EQ (processor.getParameter (5), 1.0f);
    processor.parameterValues[5] = -0.5f;
    EXPECT_EQ (processor.getParameter (5), 0.0f);
}

TEST_F (ParameterStore, ChangeFlagsRiseForHostVisibleIndicesOnly)
{
    clearChangeFlags();

    // 0 and 1507 are the two ends of the store. They keep their values like the others but raise
    // no flag.
    processor.setParameter (0, 0.2f);
    processor.setParameter (1507, 0.2f);
    EXPECT_EQ (stored (0), 0.2f);
    EXPECT_EQ (stored (1507), 0.2f);
    EXPECT_EQ (processor.getParameter (1507), 0.2f);
    EXPECT_EQ (raisedFlags(), 0);

    processor.setParameter (1, processor.getParameter (1));   // unchanged, flagged all the same
    processor.setParameter (5, 1.7f);
    processor.setParameter (1506, 0.4f);

    EXPECT_EQ (processor.parameterChanged[1].load(), 1);
    EXPECT_EQ (processor.parameterChanged[5].load(), 1);
    EXPECT_EQ (processor.parameterChanged[1506].load(), 1);
    // Exactly the three writes above count: a clamped value and an unchanged one raise their flags
    // just as a new one does.
    EXPECT_EQ (raisedFlags(), 3);
}

// A meta parameter, in JUCE's terms, is one whose change may alter other parameters. Here a write
// can move a range partner, an Easy value or a multi-control target, and the sampled indices, both
// ends included, all report it.
TEST_F (ParameterStore, EveryIndexIsAMetaParameter)
{
    for (int index : { 0, 1, 232, 1330, 1506, 1507 })
        EXPECT_TRUE (processor.isMetaParameter (index)) << index;
}

//==============================================================================
// Master, layer and send gains

TEST_F (ParameterStore, MasterGainFollowsVolumeUnlessMuted)
{
    struct Step
    {
        int index;
        float value;
        float masterGain;
    };

    // The steps run on one processor without a reset, so each expectation depends on the steps
    // before it. The volume of 0.8 written while muted leaves the gain at 0, yet it is kept: the
    // unmute that follows gives 2.048 without a new volume write.
    const std::vector<Step> steps {
        { PARAM_MASTER_MUTE, 1.0f, 0.0f },
        { PARAM_MASTER_VOLUME, 0.8f, 0.0f },
        { PARAM_MASTER_MUTE, 0.0f, 2.048f },
        { PARAM_MASTER_MUTE, 0.5f, 2.048f },    // mute needs more than a half
        { PARAM_MASTER_MUTE, 0.51f, 0.0f },
        { PARAM_MASTER_VOLUME, 0.63f, 0.0f },
        { PARAM_MASTER_MUTE, 0.0f, gainOf (0.63f) },
        { PARAM_MASTER_VOLUME, 1.0f, 4.0f },
    };

    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (i);
        processor.setParameter (steps[i].index, steps[i].value);
        EXPECT_FLOAT_EQ (processor.mixGains[8].load(), steps[i].masterGain);
    }
}

TEST_F (ParameterStore, LayerPanIsALinearBalance)
{
    struct Case
    {
        float volume, pan;
        float left, right;
    };

    const auto g = gainOf (0.63f);

    // The side the pan moves away from falls linearly while the other keeps the full gain: left is
    // g * min (1, 2 * (1 - pan)) and right is g * min (1, 2 * pan). At pan 0.25 the right side
    // gets 2 * 0.25 = 0.5 of g.
    const std::vector<Case> cases {
        { 0.63f, 0.5f, g, g },
        { 0.63f, 0.0f, g, 0.0f },           // hard left silences the right
        { 0.63f, 1.0f, 0.0f, g },           // hard right silences the left
        { 0.63f, 0.25f, g, 0.5f * g },
        { 0.63f, 0.75f, 0.5f * g, g },
        { 1.0f, 0.5f, 4.0f, 4.0f },
        { 0.0f, 0.25f, 0.0f, 0.0f },
    };

    // Layers 0 and 2 are written and layer 1 is left out, so that a write which spills into a
    // neighbour shows in the checks after the loop.
    for (int L : { 0, 2 })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE ("layer " + juce::String (L) + " volume " + juce::String (c.volume) + " pan " + juce::String (c.pan));
            auto B = layerBase (L);

            processor.setParameter (B + LAYER_VOLUME, c.volume);
            processor.setParameter (B + LAYER_PAN, c.pan);

            // Gain slots for layer L: L is the left side, 4 + L the right side, and 26 + L the
            // volume gain before panning, which must not follow the pan.
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) L].load(), c.left);
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) (4 + L)].load(), c.right);
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) (26 + L)].load(), gainOf (c.volume));

            // The volume written after the pan gives the same gains.
            processor.setParameter (B + LAYER_PAN, 0.5f);
            // The pan is already in place when the volume is written, so the volume write has to
            // apply the stored pan again and not fall back to the centre.
            processor.setParameter (B + LAYER_PAN, c.pan);
            processor.setParameter (B + LAYER_VOLUME, c.volume);
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) L].load(), c.left);
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) (4 + L)].load(), c.right);
        }
    }

    // Layer 1 was never touched.
    EXPECT_FLOAT_EQ (processor.mixGains[1].load(), g);
    // The untouched layer has its initial volume of 0.63 and a centred pan, hence g on both sides.
    EXPECT_FLOAT_EQ (processor.mixGains[5].load(), g);
}

TEST_F (ParameterStore, EachSendHasItsOwnGainSlot)
{
    // Gives the sends different values so that swapped slots are noticed. Layer 2, send 1 gets 0.1
    // + 0.05 * 9 = 0.55.
    auto sendValue = [] (int L, int k) { return 0.1f + 0.05f * (float) (4 * L + k); };

    for (int L = 0; L < NUM_LAYERS; ++L)
        for (int k = 0; k < NUM_FX_UNITS; ++k)
            processor.setParameter (layerBase (L) + LAYER_FX_SEND + k, sendValue (L, k));

    // Read back only after all sends are written, so that a later write landing in an earlier
    // send's slot is caught. Slots run by send first, then by layer: layer 2, send 1 is at 10 + 4
    // * 1 + 2 = 16.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        for (int k = 0; k < NUM_FX_UNITS; ++k)
        {
            SCOPED_TRACE ("layer " + juce::String (L) + " send " + juce::String (k));
            EXPECT_FLOAT_EQ (processor.mixGains[(size_t) (10 + 4 * k + L)].load(), gainOf (sendValue (L, k)));
        }
    }
}

//==============================================================================
// The layers' MIDI settings

TEST_F (ParameterStore, MidiChannelFiltersAndUserControllersReachTheLayer)
{
    struct Case
    {
        int layer, offset;
        float value;
        int expected;
    };

    // Both scales truncate. The channel is value * 16, so 0.99 gives 15.84 and thus 15, and only a
    // full 1.0 reaches 16. The controller is value * 128, so 0.5 gives 64 and 1.0 gives 128, one
    // past the last MIDI controller number, 127.
    const std::vector<Case> cases {
        { 0, LAYER_MIDI_CHANNEL, 0.0f, 0 },          // every channel
        { 0, LAYER_MIDI_CHANNEL, 1.0f / 16.0f, 1 },
        { 0, LAYER_MIDI_CHANNEL, 0.5f, 8 },
        { 3, LAYER_MIDI_CHANNEL, 0.99f, 15 },
        { 3, LAYER_MIDI_CHANNEL, 1.0f, 16 },
        { 0, LAYER_USER_CC, 39.0f / 128.0f, 39 },
        { 0, LAYER_USER_CC, 1.0f, 128 },             // a controller number no message carries
        { 2, LAYER_USER_CC, 0.0f, 0 },
        { 1, LAYER_USER_CC + 1, 0.5f, 64 },
        { 1, LAYER_USER_CC + 1, 1.0f, 128 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("layer " + juce::String (c.layer) + " offset " + juce::String (c.offset) + " value " + juce::String (c.value));
        processor.setParameter (layerBase (c.layer) + c.offset, c.value);

        auto& l = layer (c.layer);
        // Any offset other than the channel and the first controller is read as the second
        // controller, so a case with a new offset needs its own branch here.
        auto actual = c.offset == LAYER_MIDI_CHANNEL ? l.midiChannel.load()
                    : c.offset == LAYER_USER_CC      ? l.userCC1.load()
                                                     : l.userCC2.load();
        EXPECT_EQ (actual, c.expected);
    }

    // Eight different values, 0.1 to 0.8, so that filters stored in the wrong order do not go
    // unnoticed.
    for (int f = 0; f < 8; ++f)
        processor.setParameter (layerBase (2) + LAYER_MIDI_FILTER + f, 0.1f * (float) (f + 1));

    for (int f = 0; f < 8; ++f)
    {
        SCOPED_TRACE (f);
        EXPECT_FLOAT_EQ (layer (2).midiFilter[(size_t) f].load(), 0.1f * (float) (f + 1));
        // Layer 1 keeps its zeros, which shows that the filter writes stay within their layer.
        EXPECT_EQ (layer (1).midiFilter[(size_t) f].load(), 0.0f);
    }
}

TEST_F (ParameterStore, TransposeRequestsAllNotesOffOnEveryWrite)
{
    struct Case
    {
        float value;
        int semitones;
    };

    // The 0..1 range covers 48 semitone steps from -24 to 24, so 29 / 48 gives 29 - 24 = 5.
    const std::vector<Case> cases {
        { 0.5f, 0 },
        { 0.5f, 0 },                    // the same value again still asks
        { 0.0f, -24 },
        { 1.0f, 24 },
        { 29.0f / 48.0f, 5 },
        { 28.0f / 48.0f, 3 },           // one of the steps that read back a semitone lower
    };

    auto& l = layer (1);
    // Cleared once, outside the loop: no write to layer 1 may raise layer 0's request in any
    // round.
    layer (0).allNotesOffRequest = false;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Lowered before each write, otherwise the request left by the previous case would satisfy
        // the check.
        l.allNotesOffRequest = false;
        processor.setParameter (layerBase (1) + LAYER_TRANSPOSE, c.value);
        EXPECT_EQ (l.transpose.load(), c.semitones);
        EXPECT_TRUE (l.allNotesOffRequest.load());
        EXPECT_FALSE (layer (0).allNotesOffRequest.load());
    }
}

//==============================================================================
// Range pairs: writing one end past the other pushes the other along, through
// the host parameter so that the host hears of it.

class RangePairs : public ParameterStore
{
protected:
    // The layer field behind a range offset.
    static int field (VirtualInstrument& l, int offset)
    {
        switch (offset)
        {
            case 60: return l.keyRangeMin;
            case 61: return l.keyRangeMax;
            case 62: return l.velocityRangeMin;
            case 63: return l.velocityRangeMax;
            default: break;
        }

        // Zone offsets lie in two blocks that join in the array: 70 maps to entry 0 and 101 to 31,
        // then 150 continues at entry 32. Offsets in between belong to no zone range and must not
        // be passed in.
        return l.zoneRanges[(size_t) (offset < 150 ? offset - 70 : offset - 118)];
    }

    // Names a pair by the offset of its lowest end; the highest end is the next offset.
    struct Pair
    {
        int layer, lowOffset;
    };

    static std::vector<Pair> pairs()
    {
        return {
            { 0, 60 }, { 0, 62 },               // key and velocity range
            { 0, 70 }, { 0, 100 },              // zone 0 key, zone 7 velocity
            { 0, 150 }, { 0, 154 }, { 0, 156 }, // zones 8 and 9 (index 354 is zone 8's lowest velocity)
            { 2, 86 }, { 3, 60 }, { 3, 152 },
        };
    }
};

TEST_F (RangePairs, HighestBelowLowestPushesTheLowestDown)
{
    for (auto& p : pairs())
    {
        auto low = layerBase (p.layer) + p.lowOffset, high = low + 1;
        SCOPED_TRACE (low);

        // This order leaves the range at 0.5..1.0 whatever it was before. If the first write
        // pushes the highest end up, the second one overwrites it.
        processor.setParameter (low, 0.5f);
        processor.setParameter (high, 1.0f);
        // Reset after the preparation, as those writes may have pushed a partner and marked the
        // preset as edited.
        processor.presetEdited = false;

        // The log is created only now, so the preparing writes are not in it.
        HostEventLog host (processor);
        processor.setParameter (high, 0.2f);

        EXPECT_EQ (stored (high), 0.2f);
        EXPECT_EQ (stored (low), 0.2f);
        // Ranges map to 0..127 and truncate: 0.2 * 127 = 25.4 gives 25. Both layer fields must
        // follow, not just the stored values.
        EXPECT_EQ (field (layer (p.layer), p.lowOffset + 1), 25);
        EXPECT_EQ (field (layer (p.layer), p.lowOffset), 25);

        // Only the pushed partner went through the host parameter.
        ASSERT_EQ (host.events.size(), 1u);
        // The direct write to the highest end does not appear as an event, since setParameter
        // itself does not tell the host.
        EXPECT_EQ (host.events[0].kind, HostEventLog::Kind::value);
        EXPECT_EQ (host.events[0].index, low);
        EXPECT_EQ (host.events[0].value, 0.2f);
        EXPECT_TRUE (processor.presetEdited.load());
    }
}

TEST_F (RangePairs, LowestAboveHighestPushesTheHighestUp)
{
    for (auto& p : pairs())
    {
        auto low = layerBase (p.layer) + p.lowOffset, high = low + 1;
        SCOPED_TRACE (low);

        // The mirrored preparation: whatever the range was, it ends as 0.0..0.5, and the write of
        // 0.9 then passes the highest end.
        processor.setParameter (high, 0.5f);
        processor.setParameter (low, 0.0f);
        processor.presetEdited = false;

        HostEventLog host (processor);
        processor.setParameter (low, 0.9f);

        EXPECT_EQ (stored (low), 0.9f);
        EXPECT_EQ (stored (high), 0.9f);
        // 0.9 * 127 = 114.3 gives 114 at both ends.
        EXPECT_EQ (field (layer (p.layer), p.lowOffset), 114);
        EXPECT_EQ (field (layer (p.layer), p.lowOffset + 1), 114);

        ASSERT_EQ (host.events.size(), 1u);
        EXPECT_EQ (host.events[0].index, high);
        EXPECT_EQ (host.events[0].value, 0.9f);
        EXPECT_TRUE (processor.presetEdited.load());
    }
}

TEST_F (RangePairs, OrderedOrEqualEndsPushNothing)
{
    for (auto& p : pairs())
    {
        auto low = layerBase (p.layer) + p.lowOffset, high = low + 1;
        SCOPED_TRACE (low);

        processor.setParameter (low, 0.3f);
        processor.setParameter (high, 0.6f);
        processor.presetEdited = false;

        HostEventLog host (processor);
        // Moves the lowest end up to exactly 0.6, where the highest stands. A comparison that took
        // equal ends as crossed would push here and log an event.
        processor.setParameter (low, 0.6f);    // equal is in order
        processor.setParameter (high, 0.6f);
        processor.setParameter (high, 0.8f);
        processor.setParameter (low, 0.1f);

        EXPECT_TRUE (host.events.empty());
        EXPECT_FALSE (processor.presetEdited.load());
        EXPECT_EQ (stored (low), 0.1f);
        EXPECT_EQ (stored (high), 0.8f);
        // 0.1 * 127 = 12.7 gives 12, and 0.8 * 127 = 101.6 gives 101.
        EXPECT_EQ (field (layer (p.layer), p.lowOffset), 12);
        EXPECT_EQ (field (layer (p.layer), p.lowOffset + 1), 101);
    }
}

//==============================================================================
// EQ arrays: every write of an EQ parameter refreshes the whole EQ it belongs to.

class EqArrays : public ParameterStore
{
protected:
    // Entry e of the EQ arrays in parameter order.
    std::vector<float> view (int e) const
    {
        auto on = [] (bool b) { return b ? 1.0f : 0.0f; };
        auto E = (size_t) e;
        std::vector<float> v { on (processor.eqEnabled[E]) };

        // The band arrays are indexed by band first and EQ second. Band b fills positions 1 + 4 *
        // b to 4 + 4 * b of the view, in the order switch, frequency, Q, gain.
        for (size_t b = 0; b < 3; ++b)
        {
            v.push_back (on (processor.eqBandEnabled[b][E]));
            v.push_back (processor.eqBandFreq[b][E]);
            v.push_back (processor.eqBandQ[b][E]);
            v.push_back (processor.eqBandGain[b][E]);
        }

        v.push_back (on (processor.eqLowPassEnabled[E]));
        v.push_back (processor.eqLowPassFreq[E]);
        v.push_back (processor.eqHighPassEnabled[E] ? 1.0f : 0.0f);
        v.push_back (processor.eqHighPassFreq[E]);
        return v;
    }

    // Positions of the on/off parameters among the 17 of an EQ: the EQ itself, its three bands,
    // low pass and high pass. They must agree with the order in view().
    static bool isSwitch (int i) { return i == 0 || i == 1 || i == 5 || i == 9 || i == 13 || i == 15; }
};

TEST_F (EqArrays, LayerAndMasterEqParametersFillTheirOwnEntry)
{
    struct Case
    {
        int firstParameter, entry;
    };

    const std::vector<Case> cases {
        { layerBase (0) + LAYER_EQ, 0 },
        { layerBase (1) + LAYER_EQ, 1 },
        { layerBase (2) + LAYER_EQ, 2 },
        { layerBase (3) + LAYER_EQ, 3 },
        { PARAM_MASTER_EQ, 4 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.entry);

        // Switches are on for any value above 0, so 0.01 is enough. The second pass turns them off
        // again, which shows that they follow the write in both directions.
        for (auto switchValue : { 0.01f, 0.0f })
        {
            // Taken anew in each pass, before the writes, so that the other entries are compared
            // with their state just before this EQ was written.
            std::vector<std::vector<float>> others;
            for (int e = 0; e < NUM_EQS; ++e)
                others.push_back (view (e));

            std::vector<float> expected;

            for (int i = 0; i < 17; ++i)
            {
                auto v = isSwitch (i) ? switchValue : 0.03f * (float) (i + 1);
                processor.setParameter (c.firstParameter + i, v);
                // Built beside the writes in the same order as view(): switches as 1 or 0, other
                // parameters as the value written, up to 0.03 * 17 = 0.51 for the last.
                expected.push_back (isSwitch (i) ? (v != 0.0f ? 1.0f : 0.0f) : v);
            }

            EXPECT_EQ (view (c.entry), expected);

            for (int e = 0; e < NUM_EQS; ++e)
            {
                if (e != c.entry)
                {
                    EXPECT_EQ (view (e), others[(size_t) e]) << "entry " << e;
                }
            }
        }
    }
}

TEST_F (EqArrays, OneWriteRefreshesTheWholeEntry)
{
    // Values stored without the setter (as a chunk reader might) are taken up
    // by the next write to any parameter of the same EQ.
    processor.parameterValues[PARAM_MASTER_EQ + 13] = 1.0f;
    processor.parameterValues[PARAM_MASTER_EQ + 2] = 0.9f;
    // Offset 16 is the high-pass frequency, while the values planted above belong to the low-pass
    // switch and the first band's frequency. They show up in the arrays only if the write reloads
    // all parameters of that EQ.
    processor.setParameter (PARAM_MASTER_EQ + 16, 0.3f);

    EXPECT_TRUE (processor.eqLowPassEnabled[MASTER_EQ].load());
    EXPECT_FLOAT_EQ (processor.eqBandFreq[0][MASTER_EQ].load(), 0.9f);
    EXPECT_FLOAT_EQ (processor.eqHighPassFreq[MASTER_EQ].load(), 0.3f);
}

//==============================================================================
// Easy controls: an Easy value mirrors the hosted parameter it is assigned to.

class EasyControls : public ParameterStore
{
protected:
    void SetUp() override
    {
        juce::StringArray names;
        for (int i = 0; i < 20; ++i)
            names.add ("P" + juce::String (i));

        instrument = &loadInstrument (0, names);

        // Hosted parameter i starts at 0.3 + 0.01 * i, so a value such as 0.37 tells which
        // parameter it was read from.
        for (int i = 0; i < 20; ++i)
            instrument->setValueOf (i, 0.3f + 0.01f * (float) i);
    }

    std::vector<float> instrumentValues() const
    {
        std::vector<float> v;
        for (int i = 0; i < 20; ++i)
            v.push_back (instrument->valueOf (i));
        return v;
    }

    // Not owned by the fixture; it points to the instrument loadInstrument returned for layer 0.
    FakeInstrument* instrument = nullptr;
};

TEST_F (EasyControls, AssignmentTakesUpTheHostedParametersValue)
{
    // 322 is the assignment of the Easy control at 310. Assigning reads the hosted value into the
    // Easy control, never the reverse, so choosing a parameter does not change the sound.
    processor.setParameter (322, indexValue (7));

    EXPECT_FLOAT_EQ (stored (310), 0.37f);
    EXPECT_FLOAT_EQ (instrument->valueOf (7), 0.37f);

    processor.setParameter (310, 0.9f);
    EXPECT_FLOAT_EQ (instrument->valueOf (7), 0.9f);
    // The neighbours keep their starting values, which rules out an index that is off by one.
    EXPECT_FLOAT_EQ (instrument->valueOf (6), 0.36f);
    EXPECT_FLOAT_EQ (instrument->valueOf (8), 0.38f);
}

TEST_F (EasyControls, EveryEasyControlDrivesItsOwnAssignment)
{
    // Assigned in reverse, Easy control 0 to hosted parameter 19 and 11 to 8, so that a mix-up of
    // the two indices cannot pass.
    for (int e = 0; e < 12; ++e)
        processor.setParameter (322 + e, indexValue (19 - e));

    for (int e = 0; e < 12; ++e)
        processor.setParameter (310 + e, 0.05f * (float) e);

    for (int e = 0; e < 12; ++e)
    {
        SCOPED_TRACE (e);
        EXPECT_FLOAT_EQ (instrument->valueOf (19 - e), 0.05f * (float) e);
    }

    // Hosted parameters 0 to 7 were assigned to nothing and keep their starting values.
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (instrument->valueOf (i), 0.3f + 0.01f * (float) i) << i;
}

TEST_F (EasyControls, AssignmentsOutsideTheInstrumentDoNothing)
{
    const std::vector<float> assignments {
        0.5f,               // none
        0.0f,               // none
        indexValue (0),     // hosted parameter 0 cannot be assigned
        indexValue (20),    // one past the instrument's last parameter
        indexValue (-1),
        indexValue (32767),
    };

    for (auto assignment : assignments)
    {
        SCOPED_TRACE (assignment);
        // Clear the assignment first, then store 0.11. In the other order the Easy write could
        // still reach a hosted parameter.
        processor.setParameter (322, 0.5f);
        processor.setParameter (310, 0.11f);
        auto before = instrumentValues();

        processor.setParameter (322, assignment);
        // Had the assignment been accepted, the Easy value would have been replaced by a hosted
        // one, and those lie between 0.3 and 0.49.
        EXPECT_EQ (stored (310), 0.11f);

        processor.setParameter (310, 0.8f);
        EXPECT_EQ (instrumentValues(), before);
    }
}

TEST_F (EasyControls, LastHostedParameterCanBeAssigned)
{
    processor.setParameter (322, indexValue (19));
    EXPECT_FLOAT_EQ (stored (310), 0.49f);
}

TEST_F (EasyControls, LayerWithoutAnInstrumentOnlyStores)
{
    auto before = instrumentValues();
    // 510 and 522 are layer 1's counterparts of 310 and 322, 200 further on. Only layer 0 holds an
    // instrument.
    processor.setParameter (510, 0.25f);
    processor.setParameter (522, indexValue (7));

    EXPECT_EQ (stored (510), 0.25f);
    EXPECT_EQ (stored (522), indexValue (7));
    EXPECT_EQ (instrumentValues(), before);

    // The assignment names parameter 7, which layer 0's instrument does have, so a write that
    // picked the wrong layer would show here.
    processor.setParameter (510, 0.75f);
    EXPECT_EQ (instrumentValues(), before);
}

//==============================================================================
// Multi-controls: slot k adds (depth - 0.5) * 2 * fader to its target.

class MultiControls : public ParameterStore
{
protected:
    void setTarget (int slot, int menuId) { processor.setParameter (PARAM_MULTI_TARGET + slot, indexValue (menuId)); }
    void setDepth (int slot, float d)     { processor.setParameter (PARAM_MULTI_DEPTH + slot, d); }
    void setFader (int f, float v)        { processor.setParameter (PARAM_MULTI_FADER + f, v); }

    int target (int slot) const  { return processor.multiControlTarget[(size_t) slot].load(); }
    float value (int slot) const { return processor.multiControlValue[(size_t) slot].load(); }
};

TEST_F (MultiControls, DepthMovesTheTargetAndBack)
{
    processor.setParameter (232, 0.6f);
    setFader (0, 1.0f);
    setTarget (0, 1);
    EXPECT_EQ (target (0), 232);
    EXPECT_FLOAT_EQ (value (0), 0.6f);

    clearChangeFlags();
    setDepth (0, 0.75f);
    // 0.6 + (0.75 - 0.5) * 2 * 1 = 1.1. The overshoot has to be kept: starting again from a
    // clamped 1.0, the way back would end at 0.5 and not at 0.6.
    EXPECT_FLOAT_EQ (value (0), 1.1f);              // the running value is not clamped
    EXPECT_EQ (stored (232), 1.0f);                 // the stored one is
    EXPECT_FLOAT_EQ (processor.mixGains[26].load(), 4.0f);   // the target's own side effect ran
    EXPECT_EQ (processor.parameterChanged[232].load(), 1);

    setDepth (0, 0.5f);
    EXPECT_FLOAT_EQ (value (0), 0.6f);
    EXPECT_FLOAT_EQ (stored (232), 0.6f);
    EXPECT_FLOAT_EQ (processor.mixGains[26].load(), gainOf (0.6f));
}

TEST_F (MultiControls, NewTargetGetsTheOldOneBackFirst)
{
    processor.setParameter (232, 0.6f);
    setFader (0, 1.0f);
    setTarget (0, 1);
    setDepth (0, 0.75f);

    // Releasing the old target undoes its shift. The depth also returns to its neutral 0.5,
    // otherwise the kept 0.75 would apply to the pan, which is to stay where it is.
    setTarget (0, 2);   // layer 0 pan

    EXPECT_FLOAT_EQ (stored (232), 0.6f);
    EXPECT_EQ (stored (PARAM_MULTI_DEPTH), 0.5f);
    EXPECT_EQ (target (0), 233);
    EXPECT_EQ (value (0), 0.5f);
    EXPECT_EQ (stored (233), 0.5f);

    // Moves the pan by (0.6 - 0.5) * 2 = 0.2 from its 0.5, and no longer touches the old target.
    setDepth (0, 0.6f);
    EXPECT_FLOAT_EQ (stored (233), 0.7f);
    EXPECT_FLOAT_EQ (stored (232), 0.6f);
}

TEST_F (MultiControls, FaderMovesEveryLiveSlotOfItsGroupByItsDepth)
{
    processor.setParameter (238, 0.2f);         // layer 0, FX1 send
    setTarget (4, 3);
    setDepth (4, 0.75f);
    setTarget (5, 19);                          // layer 1 volume
    setDepth (5, 0.25f);
    setDepth (6, 0.9f);                         // no target
    setTarget (0, 2);                           // another group
    setDepth (0, 0.9f);

    auto before = storedValues();
    // Half the fader gives 238 a shift of 0.25 * 2 * 0.5 = 0.25, from 0.2 to 0.45, and 432 the
    // opposite shift, from 0.63 to 0.38.
    setFader (1, 0.5f);

    EXPECT_FLOAT_EQ (stored (238), 0.45f);
    EXPECT_FLOAT_EQ (processor.mixGains[10].load(), gainOf (0.45f));
    EXPECT_FLOAT_EQ (stored (432), 0.38f);
    EXPECT_FLOAT_EQ (processor.mixGains[27].load(), gainOf (0.38f));

    // Slot 6 has a depth but no target, and slot 0 belongs to fader 0, so neither may add an index
    // to this list.
    EXPECT_EQ (changedSince (before), (std::vector<int> { 238, 432, PARAM_MULTI_FADER + 1 }));

    setFader (1, 0.0f);
    EXPECT_FLOAT_EQ (stored (238), 0.2f);
    EXPECT_FLOAT_EQ (stored (432), 0.63f);
}

TEST_F (MultiControls, MenuIdsNameALayerAndAnItem)
{
    struct Case
    {
        int menuId, parameter;
    };

    // A layer has 18 menu items: volume, pan, four sends and twelve Easy controls, with ids
    // counted from 1 and layers 200 indices apart. Id 37 is 36 = 2 * 18 + 0, the volume of layer
    // 2, at 232 + 400 = 632.
    const std::vector<Case> cases {
        { 1, 232 }, { 2, 233 }, { 3, 238 }, { 6, 241 }, { 7, 310 }, { 18, 321 },
        { 19, 432 }, { 37, 632 }, { 54, 721 }, { 55, 832 }, { 72, 921 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.menuId);
        // Written before the target is chosen, because the slot takes its running value from the
        // parameter at that moment.
        processor.setParameter (c.parameter, 0.4f);
        setTarget (3, c.menuId);
        EXPECT_EQ (target (3), c.parameter);
        EXPECT_FLOAT_EQ (value (3), 0.4f);
    }
}

TEST_F (MultiControls, MenuIdsOutsideTheMenuNeverDriveAParameter)
{
    // Without the menu's bounds, 79 would reach the controller map (1110), 91
    // an effect parameter (1232) and 109 a multi-control name (1432).
    const std::vector<int> ids { 0, -1, -32767, 73, 79, 91, 109, 1000, 32767 };

    for (auto id : ids)
    {
        SCOPED_TRACE (id);
        // How an unbounded id would go astray: 79 - 1 = 4 * 18 + 6 asks for Easy control 0 of a
        // fifth layer, at 310 + 4 * 200 = 1110.
        auto before = storedValues();

        setTarget (1, id);
        EXPECT_EQ (target (1), NO_TARGET);

        setFader (0, 1.0f);
        setDepth (1, 0.9f);
        setFader (0, 0.3f);
        setDepth (1, 0.2f);

        EXPECT_EQ (target (1), NO_TARGET);
        EXPECT_EQ (value (1), 0.0f);

        // The slot's own three settings are stored as usual; no other parameter may differ.
        EXPECT_EQ (changedSince (before),
                   (std::vector<int> { PARAM_MULTI_TARGET + 1, PARAM_MULTI_FADER, PARAM_MULTI_DEPTH + 1 }));

        // Back to rest, so that the fader and the depth count as changed again for the next id.
        setFader (0, 0.0f);
        setDepth (1, 0.5f);
    }
}

TEST_F (MultiControls, IdOutsideTheMenuReleasesTheOldTarget)
{
    processor.setParameter (232, 0.6f);
    setFader (0, 1.0f);
    setTarget (0, 1);
    setDepth (0, 0.75f);

    // The id is refused, but the old target is still released as with a valid one: it gets its 0.6
    // back and the depth returns to 0.5.
    setTarget (0, 79);

    EXPECT_FLOAT_EQ (stored (232), 0.6f);
    EXPECT_EQ (target (0), NO_TARGET);
    EXPECT_EQ (value (0), 0.0f);
    EXPECT_EQ (stored (PARAM_MULTI_DEPTH), 0.5f);

    auto before = storedValues();
    setDepth (0, 0.9f);
    setFader (0, 0.2f);

    EXPECT_EQ (changedSince (before), (std::vector<int> { PARAM_MULTI_FADER, PARAM_MULTI_DEPTH }));

    // A valid id afterwards makes the slot live again.
    setTarget (0, 2);
    EXPECT_EQ (target (0), 233);
    // The depth of 0.9 stored while the slot had no target is dropped here, so the new target does
    // not jump.
    EXPECT_EQ (stored (PARAM_MULTI_DEPTH), 0.5f);
}

} // namespace parameterStoreTest
