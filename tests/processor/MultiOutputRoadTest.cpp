#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "layers/VirtualInstrument.h"
#include "plugin/OutputBuses.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "support/FakeInstrument.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <array>
#include <cmath>
#include <vector>

// The plug-in's block road: every layer and effect unit lands in the output
// pair its routing selects, the input never comes out, the master section
// covers all sixteen channels, and the play head follows the host's.
//
// The effect units run type 0 with mix 0: a unit that is on returns its send
// dry at unity level.

namespace multiOutputRoadTest
{

constexpr int blockSize = 128;
// Bus b owns channels 2 * b (left) and 2 * b + 1 (right); the channel arithmetic in the tests
// rests on this layout.
constexpr int numOutputs = 2 * kNumOutputBuses;

int layerParam (int L, int offset) { return layerBase (L) + offset; }

// A host play head that answers with whatever the test put in it.
class FakeHostPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // Empty until a test assigns it, which stands for a host that has no position to give.
    juce::Optional<PositionInfo> position;
};

// Holds the processor under test and the helpers that set it up, render and compare. Tests work on
// the processor's fields directly between blocks, which relies on no timer running meanwhile.
class MultiOutputRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (processor.multiOutputBuild);
        // The processor's timer and the layers' timers are stopped before the first block, so
        // nothing but the test itself changes state between a block and its checks.
        processor.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.getLayer (L)->stopTimer();

        resetRoad();
    }

    // Fresh silent instruments in every layer, round gains, every unit off.
    void resetRoad()
    {
        // Prepared before the instruments go in, and with the block size that run() uses unless
        // told otherwise.
        processor.prepareToPlay (44100.0, blockSize);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), numOutputs);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            auto fake = std::make_unique<FakeInstrument> (juce::StringArray {});
            sources[(size_t) L] = fake.get();
            processor.getLayer (L)->hostedPlugin = std::move (fake);
            processor.setParameter (layerParam (L, LAYER_VOLUME), 0.5f);   // gain 0.5
        }

        processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);                // gain 0.5

        for (int u = 0; u < NUM_FX_UNITS; ++u)
        {
            processor.setParameter (PARAM_FX_MIX + u, 0.0f);
            processor.setParameter (PARAM_FX_ON + u, 0.0f);
        }

        run();
        for (auto* s : sources)
            s->receivedMidi.clear();
    }

    // This body runs before any member is destroyed, so the instruments go while the processor and
    // its layers are still whole.
    ~MultiOutputRoad() override
    {
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.getLayer (L)->hostedPlugin.reset();
    }

    // One block with a loud input in every channel, which must never come out.
    juce::AudioBuffer<float> run (int samples = blockSize)
    {
        juce::AudioBuffer<float> buffer (numOutputs, samples);
        for (int ch = 0; ch < numOutputs; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.9f, samples);

        juce::MidiBuffer midi;
        // The note at sample 0 gives even a block of one sample an event to deliver.
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    void routeLayer (int L, int bus) { processor.setParameter (layerParam (L, LAYER_OUTPUT_BUS), OutputBuses::valueOfBus (bus)); }
    void routeUnit (int u, int bus)  { processor.setParameter (PARAM_FX_OUTPUT_BUS + u, OutputBuses::valueOfBus (bus)); }

    // Layer 0 feeds unit u before its fader and is itself silenced by it, so
    // only the unit's return carries its signal.
    void feedUnitFromLayer0 (int u)
    {
        // With the fader at 0, the pre-fader send still passes 0.5 / 0.25 to the unit. The send
        // needs its pre switch, its amount and the unit itself turned on; resetRoad() undoes the
        // fader and the unit, but neither of the send settings.
        processor.setParameter (layerParam (0, LAYER_VOLUME), 0.0f);
        processor.setParameter (layerParam (0, LAYER_FX_SEND_PRE + u), 1.0f);
        processor.setParameter (layerParam (0, LAYER_FX_SEND + u), 1.0f);
        processor.setParameter (PARAM_FX_ON + u, 1.0f);
        sources[0]->outputLevels = { 0.5f, 0.25f };
    }

    // Every channel's level; each channel must be constant over the block.
    static std::array<float, numOutputs> levelsOf (const juce::AudioBuffer<float>& buffer)
    {
        std::array<float, numOutputs> levels {};
        for (int ch = 0; ch < numOutputs; ++ch)
        {
            // The equality is exact: minimum and maximum must be the same float. Only then can the
            // first sample stand for the whole channel, so a ramp or a gap inside the block fails
            // here.
            auto range = buffer.findMinMax (ch, 0, buffer.getNumSamples());
            EXPECT_EQ (range.getStart(), range.getEnd()) << "channel " << ch << " is not constant";
            levels[(size_t) ch] = buffer.getSample (ch, 0);
        }
        return levels;
    }

    // Only the pair of `bus` carries left / right; every other channel is silent.
    static void expectOnlyBus (const juce::AudioBuffer<float>& buffer, int bus, float left, float right)
    {
        auto levels = levelsOf (buffer);
        for (int ch = 0; ch < numOutputs; ++ch)
        {
            // For bus 5, channel 10 expects left, channel 11 expects right and the other channels
            // expect 0.
            const float expected = ch == 2 * bus ? left : ch == 2 * bus + 1 ? right : 0.0f;
            EXPECT_NEAR (levels[(size_t) ch], expected, 1e-6f) << "channel " << ch;
        }
    }

    // Members are built in this order and destroyed in reverse, so the home, the dialogs and the
    // device setup exist before the processor is constructed and outlast it. Keep the processor
    // below them.
    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
    MultiOutputProcessor processor;
    std::array<FakeInstrument*, NUM_LAYERS> sources {};
};

//==============================================================================
TEST_F (MultiOutputRoad, EveryLayerAndEveryUnitReachesTheBusItsRoutingSelects)
{
    enum class Source { layer, unit };

    struct Row
    {
        Source kind;
        int index;
        float left, right;   // what its bus carries
    };

    // Layer: 0.5 / 0.25 at layer gain 0.5 and master 0.5. Unit: the dry send
    // at master 0.5.
    const std::vector<Row> rows {
        { Source::layer, 0, 0.125f, 0.0625f }, { Source::layer, 1, 0.125f, 0.0625f },
        { Source::layer, 2, 0.125f, 0.0625f }, { Source::layer, 3, 0.125f, 0.0625f },
        { Source::unit,  0, 0.25f,  0.125f },  { Source::unit,  1, 0.25f,  0.125f },
        { Source::unit,  2, 0.25f,  0.125f },  { Source::unit,  3, 0.25f,  0.125f },
    };

    for (auto& r : rows)
    {
        // Each row starts from silent instruments and units that are off, so the level set for the
        // row before cannot add to this one.
        resetRoad();
        if (r.kind == Source::layer)
            sources[(size_t) r.index]->outputLevels = { 0.5f, 0.25f };
        else
            feedUnitFromLayer0 (r.index);

        for (int bus = 0; bus < kNumOutputBuses; ++bus)
        {
            SCOPED_TRACE (juce::String (r.kind == Source::layer ? "layer " : "unit ") + juce::String (r.index)
                          + " on " + kKaleonOutputBusNames[bus]);

            // The others are all parked on another bus, where they are silent.
            for (int i = 0; i < NUM_LAYERS; ++i)
            {
                // The modulo wraps the last bus to bus 0. In a unit row layer 0 is parked here
                // too, so any of its direct sound that got past the closed fader would show on the
                // neighbouring pair.
                routeLayer (i, (bus + 1) % kNumOutputBuses);
                routeUnit (i, (bus + 1) % kNumOutputBuses);
            }

            // Comes after the parking loop, which has just routed this source away as well.
            if (r.kind == Source::layer)
                routeLayer (r.index, bus);
            else
                routeUnit (r.index, bus);

            expectOnlyBus (run(), bus, r.left, r.right);
        }

        // resetRoad() leaves the pre-fader switches alone, so they are cleared here before the
        // next row.
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.setParameter (layerParam (0, LAYER_FX_SEND_PRE + u), 0.0f);
    }
}

TEST_F (MultiOutputRoad, ALayerAndAUnitOnOneBusAreSummed)
{
    feedUnitFromLayer0 (2);            // the return: 0.25 / 0.125
    sources[1]->outputLevels = { 0.5f, 0.25f };  // layer 1: 0.125 / 0.0625

    for (int L = 0; L < NUM_LAYERS; ++L)
        routeLayer (L, 0);
    // Moved after the loop that put every layer on bus 0, so layer 1 and unit 2 meet on bus 5
    // while layer 0, the unit's source, stays elsewhere.
    routeLayer (1, 5);
    routeUnit (2, 5);

    // Left is 0.25 + 0.125 = 0.375 and right is 0.125 + 0.0625 = 0.1875.
    expectOnlyBus (run(), 5, 0.375f, 0.1875f);
}

TEST_F (MultiOutputRoad, ALoudInputNeverReachesAnOutput)
{
    // With no instrument left, the input is the one signal in the buffer, so any sample other than
    // zero must come from it. The pointers in sources are dangling from here on.
    for (int L = 0; L < NUM_LAYERS; ++L)
        processor.getLayer (L)->hostedPlugin.reset();
    // Full volume is a gain of 4, which would make a leaking input louder instead of hiding it.
    processor.setParameter (PARAM_MASTER_VOLUME, 1.0f);

    struct Row
    {
        const char* name;
        bool fadeOutEnds;
    };

    for (auto& r : { Row { "a plain block", false }, Row { "the block that ends a fade-out", true } })
    {
        SCOPED_TRACE (r.name);
        if (r.fadeOutEnds)
        {
            // The fade gain falls by 0.01 per block, so 0.005 is less than one step and the next
            // block ends the fade.
            processor.mixGains[PluginProcessor::FADE_GAIN] = 0.005f;
            processor.fadeOutActive = true;
        }

        auto out = run();
        for (int ch = 0; ch < numOutputs; ++ch)
            EXPECT_EQ (out.getMagnitude (ch, 0, blockSize), 0.0f) << "channel " << ch;
        EXPECT_FALSE (processor.fadeOutActive);
    }
}

TEST_F (MultiOutputRoad, TheEndOfAFadeOutWaitsLongerForAClosedEditorWindow)
{
    for (bool windowWasOpen : { false, true })
    {
        SCOPED_TRACE (windowWasOpen);
        // Set again on every pass, because the block that ends the fade uses the gain up.
        processor.mixGains[PluginProcessor::FADE_GAIN] = 0.005f;
        // -1 means no countdown is running, so the value read after the block was set by that
        // block.
        processor.fadeOutCountdown = -1;
        processor.pluginWindowWasOpen = windowWasOpen;
        processor.fadeOutActive = true;

        run();

        // The count is in timer ticks. With the timer stopped, the full starting value is still
        // there to read.
        EXPECT_EQ (processor.fadeOutCountdown, windowWasOpen ? 50 : 1);
        // The block uses the flag up, so one closed window lengthens one wait and not the next.
        EXPECT_FALSE (processor.pluginWindowWasOpen);
    }
}

TEST_F (MultiOutputRoad, MasterGainMuteAndSoftClipCoverEveryChannelAndTheMetersReadTheMainPair)
{
    struct Row
    {
        const char* name;
        float masterVolume;
        bool mute;
        bool softClip;
    };

    const std::vector<Row> rows {
        { "master volume 0.5",       0.5f,  false, false },
        { "master volume 0.75",      0.75f, false, false },
        { "muted",                   0.5f,  true,  false },
        { "soft clip on",            1.0f,  false, true },
    };

    // Each layer on a pair of its own, each unit on one of the upper four.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        routeLayer (L, L);
        sources[(size_t) L]->outputLevels = { 1.6f, 0.8f };   // 0.8 / 0.4 after the layer gain
    }

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        processor.setParameter (PARAM_MASTER_VOLUME, r.masterVolume);
        processor.setParameter (PARAM_MASTER_MUTE, r.mute ? 1.0f : 0.0f);
        processor.setParameter (PARAM_SOFT_CLIP, r.softClip ? 1.0f : 0.0f);

        // The volume law is cubic: 0.5 gives 4 * 0.125 = 0.5, 0.75 gives 1.6875 and 1.0 gives 4.
        // Without the soft clip nothing is limited, so 0.8 at volume 0.75 is expected as 1.35.
        const float master = r.mute ? 0.0f : 4.0f * r.masterVolume * r.masterVolume * r.masterVolume;
        // The expected value comes from the processor's own softClip, so this checks that the
        // curve is applied to each channel, not what the curve looks like. At full volume it
        // receives 3.2 and 1.6.
        auto shape = [&] (float x) { return r.softClip ? PluginProcessor::softClip (x) : x; };

        // Cleared so that the peaks read below belong to this row's block.
        processor.peakLevel[0] = 0.0f;
        processor.peakLevel[1] = 0.0f;
        auto levels = levelsOf (run());

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            EXPECT_NEAR (levels[(size_t) (2 * L)], shape (0.8f * master), 1e-5f) << "layer " << L;
            EXPECT_NEAR (levels[(size_t) (2 * L + 1)], shape (0.4f * master), 1e-5f) << "layer " << L;
        }

        // The meters are compared with the finished output, so they must read after gain, mute and
        // soft clip.
        EXPECT_NEAR (processor.peakLevel[0], levels[0], 1e-6f);
        EXPECT_NEAR (processor.peakLevel[1], levels[1], 1e-6f);
    }
}

TEST_F (MultiOutputRoad, TheMasterEqFiltersTheMainPairAlone)
{
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        // Layer L goes to bus 2 * L, that is channels 4 * L and 4 * L + 1: layer 0 is on the main
        // pair and layer 3 on channels 12 and 13.
        routeLayer (L, 2 * L);
        sources[(size_t) L]->outputLevels = { 1.0f, 0.5f };   // 0.25 / 0.125 at the outputs
    }

    // Both pass filters on: a steady level through the high-pass falls away.
    processor.setParameter (PARAM_MASTER_EQ, 1.0f);
    processor.setParameter (PARAM_MASTER_EQ + 13, 1.0f);
    processor.setParameter (PARAM_MASTER_EQ + 14, 0.85f);
    processor.setParameter (PARAM_MASTER_EQ + 15, 1.0f);
    processor.setParameter (PARAM_MASTER_EQ + 16, 0.5f);
    // Checked first, so that a filter that never came on is reported here and not as a wrong level
    // below.
    ASSERT_TRUE (processor.eqEnabled[MASTER_EQ]);

    auto out = run();

    // The last sample is read because the filter needs time to pull the level down from the
    // unfiltered 0.25.
    EXPECT_LT (std::abs (out.getSample (0, blockSize - 1)), 0.2f);
    for (int L = 1; L < NUM_LAYERS; ++L)
    {
        const int ch = 4 * L;
        // An exact match over the whole block: these channels must not pass through the filter at
        // all, not even with a tiny rounding change.
        EXPECT_EQ (out.findMinMax (ch, 0, blockSize), juce::Range<float> (0.25f, 0.25f)) << "channel " << ch;
        EXPECT_EQ (out.findMinMax (ch + 1, 0, blockSize), juce::Range<float> (0.125f, 0.125f)) << "channel " << ch + 1;
    }
}

TEST_F (MultiOutputRoad, ABlockLongerThanAnnouncedIsRenderedWhole)
{
    sources[2]->outputLevels = { 0.5f, 0.25f };
    routeLayer (2, 6);

    // The lengths are 1, 128 and 389 samples against an announced 128. The last is no multiple of
    // the block size, so a remainder of 5 has to be rendered too, and levelsOf() would catch a gap
    // or step anywhere in it.
    for (int samples : { 1, blockSize, 3 * blockSize + 5 })
    {
        SCOPED_TRACE (samples);
        expectOnlyBus (run (samples), 6, 0.125f, 0.0625f);
        EXPECT_GT (sources[2]->receivedMidi.getNumEvents(), 0);
    }
}

//==============================================================================
TEST_F (MultiOutputRoad, ThePlayHeadFollowsTheHostAndGuardsItsValues)
{
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    struct Row
    {
        const char* name;
        bool hasPosition;
        double hostTempo;
        int numerator, denominator;   // a denominator of 0: none given
        bool playing;
        double expectedTempo;
        int expectedNumerator, expectedDenominator;
        bool masterFollows;
    };

    const std::vector<Row> rows {
        { "no position",            false, 0.0,   0, 0, false, 120.0, 4, 4, false },
        { "90 BPM, stopped",        true,  90.0,  3, 8, false, 90.0,  3, 8, false },
        { "90 BPM, playing",        true,  90.0,  7, 8, true,  90.0,  7, 8, true },
        { "tempo 0, no signature",  true,  0.0,   0, 0, true,  120.0, 4, 4, true },
        { "negative tempo",         true,  -30.0, 5, 4, false, 120.0, 5, 4, false },
        { "numerator 0",            true,  100.0, 0, 4, false, 100.0, 4, 4, false },
        { "negative numerator",     true,  100.0, -2, 8, false, 100.0, 4, 4, false },
    };

    FakeHostPlayHead host;
    processor.setPlayHead (&host);
    processor.prepareToPlay (44100.0, blockSize);   // keeps the host's play head
    auto& head = *processor.customPlayHead;

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // The head starts from values that differ from what the rows expect, such as 77 BPM and a
        // numerator of 2, so a field the block fails to write is noticed.
        head.masterBpm.setValue (111.0);
        head.bpm = 77.0;
        head.timeSigNumerator = 2;
        head.timeInSamples = 999;
        head.ppqPosition = 9.0;
        head.isPlaying = true;

        // Emptied on every pass, or the row without a position would still see the previous row's.
        host.position = {};
        if (r.hasPosition)
        {
            PositionInfo info;
            info.setBpm (r.hostTempo);
            // Left unset for a denominator of 0, so the head meets a position without a signature
            // and must fall back to 4/4.
            if (r.denominator != 0)
                info.setTimeSignature (juce::AudioPlayHead::TimeSignature { r.numerator, r.denominator });
            info.setIsPlaying (r.playing);
            host.position = info;
        }

        run();
        // Runs after the block, which has by then stored the row's tempo in the head, and before
        // masterBpm is checked.
        head.publishHostTempo();

        EXPECT_EQ (head.hostPlayHead.load(), &host);
        EXPECT_EQ (head.bpm.load(), r.expectedTempo);
        EXPECT_EQ (head.timeSigNumerator.load(), r.expectedNumerator);
        // A bad numerator discards the whole signature: -2/8 becomes 4/4, not 4/8.
        EXPECT_EQ (head.timeSigDenominator.load(), r.expectedDenominator);
        // No row gives a sample or beat position, so both must return to 0 from 999 and 9.0.
        EXPECT_EQ (head.timeInSamples.load(), 0);
        EXPECT_EQ (head.ppqPosition.load(), 0.0);
        EXPECT_EQ (head.isPlaying.load(), r.playing);
        // The master tempo follows while the host plays and keeps 111 while it is stopped. It
        // takes the guarded value: a playing host with tempo 0 gives 120.
        EXPECT_EQ (head.masterBpm.getDouble(), r.masterFollows ? r.expectedTempo : 111.0);
    }

    // The local host is destroyed at the end of this test, before the fixture's processor, which
    // must not keep a pointer to it.
    processor.setPlayHead (nullptr);
}

} // namespace multiOutputRoadTest
