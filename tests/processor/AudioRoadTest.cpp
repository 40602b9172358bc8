/*
 * Drives the processor one block at a time, with fake instruments that render constant levels, so
 * that an expected output is a product of gains that can be worked out by hand. SetUp puts the
 * layers and the master at gain 0.5, so a single layer leaves at a quarter of its level unless a
 * test changes that. run processes a block, play also reduces it to two levels, and expectLevels
 * compares them. Many tests walk a table of rows over one processor; what a row sets stays set, so
 * each loop must write or reset whatever its rows depend on.
 */
#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "support/ProcessorFixture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The processor's block road: which layers play, their gain and pan, the
// sends and effect units, master gain, soft clip, meters, the MIDI monitor
// and controller map, the audition note and the preset-load fades.
//
// The effect units run type 0 with mix 0 here: a unit that is on returns its
// send bus dry at unity level, which is what makes a send measurable.

namespace
{

constexpr int blockSize = 128;

// One parameter index and the value to store there. Lists are applied in order, which counts where
// a row writes the same parameter twice, as the unmuting row of the master test does.
struct Write
{
    int index;
    float value;
};

using Writes = std::vector<Write>;

// Sends and their pre-fader switches take one further index per effect unit, so layerParam (0,
// LAYER_FX_SEND) + 2 is layer 0's send to unit 2.
int layerParam (int L, int offset) { return layerBase (L) + offset; }

struct Stereo
{
    float left, right;
};

// The two channels of a block whose samples are all alike.
Stereo levelsOf (const juce::AudioBuffer<float>& buffer)
{
    // Equal minimum and maximum prove the channel constant. A block mixed only in part, or with a
    // gain ramp inside it, fails here, though the first samples are still returned.
    for (int ch = 0; ch < 2; ++ch)
    {
        auto range = buffer.findMinMax (ch, 0, buffer.getNumSamples());
        EXPECT_EQ (range.getStart(), range.getEnd()) << "channel " << ch << " is not constant";
    }

    return { buffer.getSample (0, 0), buffer.getSample (1, 0) };
}

void expectLevels (Stereo actual, Stereo expected)
{
    // The tolerance has a fixed part, which still works around 0, and a part that grows with the
    // level: 1e-6 for an expected 0, 5e-6 for an expected 4.
    EXPECT_NEAR (actual.left, expected.left, 1e-6f + 1e-6f * std::abs (expected.left));
    EXPECT_NEAR (actual.right, expected.right, 1e-6f + 1e-6f * std::abs (expected.right));
}

// 4 v^3 of a volume of 0.63: close to unity.
constexpr float unityGain = 1.000188f;

// Gives each test a prepared processor with a fake instrument in every layer, known gains and no
// MIDI left over from the start. The instruments render silence until a test sets their
// outputLevels.
class AudioRoad : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (44100.0, blockSize);

        // Only the addresses are kept; the fixture does not own the instruments.
        for (int L = 0; L < NUM_LAYERS; ++L)
            sources[(size_t) L] = &loadInstrument (L, {});

        // Round numbers: every layer and the master at gain 0.5.
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.setParameter (layerParam (L, LAYER_VOLUME), 0.5f);
        // Volume v gives gain 4 v^3, so 0.5 gives 4 * 0.125 = 0.5. A layer level of 0.5 then comes
        // out as 0.5 * 0.5 * 0.5 = 0.125, the figure many tests below expect.
        processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);

        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.setParameter (PARAM_FX_MIX + u, 0.0f);

        // Serve the all-notes-off of the start-up defaults.
        run();
        // Without this the events of the first block would be counted by tests that expect an
        // exact number of received messages.
        for (auto* s : sources)
            s->receivedMidi.clear();
    }

    void apply (const Writes& writes)
    {
        for (auto& w : writes)
            processor.setParameter (w.index, w.value);
    }

    // One block, its buffer holding an input signal that must not come out.
    juce::AudioBuffer<float> run (juce::MidiBuffer& midi, int samples = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.9f, samples);

        // midi is the caller's own buffer, so a test can look afterwards at what the processor
        // left in it: nothing after a normal block, everything after the silent block that ends a
        // fade-out.
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> run (int samples = blockSize)
    {
        juce::MidiBuffer none;
        return run (none, samples);
    }

    Stereo play() { return levelsOf (run()); }

    void silenceAll()
    {
        for (auto* s : sources)
            s->outputLevels.clear();
    }

    std::array<FakeInstrument*, NUM_LAYERS> sources {};
};

// The int is the sample position. Events given the same position keep the order of the list, which
// the tests of mapping order rely on.
juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (auto& e : events)
        midi.addEvent (e.first, e.second);
    return midi;
}

//==============================================================================
TEST_F (AudioRoad, SoloAndOnDecideWhichLayersPlay)
{
    struct Row
    {
        const char* name;
        std::array<float, 4> solo, on;
        std::array<bool, 4> plays;
    };

    // As soon as one layer is soloed, the others fall silent, and a soloed layer must still be on
    // to be heard. With layers 0 and 3 soloed and 3 off, only layer 0 plays; with the one soloed
    // layer off, nothing does.
    const std::vector<Row> rows {
        { "nothing soloed, all on",        { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { true, true, true, true } },
        { "nothing soloed, layer 1 off",   { 0, 0, 0, 0 }, { 1, 0, 1, 1 }, { true, false, true, true } },
        { "layer 2 soloed",                { 0, 0, 1, 0 }, { 1, 1, 1, 1 }, { false, false, true, false } },
        { "layer 2 soloed but off",        { 0, 0, 1, 0 }, { 1, 1, 0, 1 }, { false, false, false, false } },
        { "layers 0 and 3 soloed, 3 off",  { 1, 0, 0, 1 }, { 1, 1, 1, 0 }, { true, false, false, false } },
        { "any value but 0 solos",         { 0, 0.3f, 0, 0 }, { 1, 1, 1, 1 }, { false, true, false, false } },
        { "any value but 0 is on",         { 0, 0, 0, 0 }, { 0.2f, 0, 0, 0 }, { true, false, false, false } },
        { "all off",                       { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { false, false, false, false } },
    };

    // Levels that add up to a different sum for every set of layers.
    const float level[4] = { 0.01f, 0.02f, 0.04f, 0.08f };
    // The right channel is the left one negated, so swapped channels or a lost sign would show as
    // well.
    for (int L = 0; L < NUM_LAYERS; ++L)
        sources[(size_t) L]->outputLevels = { level[L], -level[L] };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);

        for (int L = 0; L < NUM_LAYERS; ++L)
            apply ({ { layerParam (L, LAYER_SOLO), r.solo[(size_t) L] }, { layerParam (L, LAYER_ON), r.on[(size_t) L] } });

        // The counters run on from row to row, so only a change across this one block tells
        // whether a layer was rendered. A layer that does not play must not run at all; rendering
        // it and dropping its sound would fail.
        std::array<int, 4> before {};
        for (int L = 0; L < NUM_LAYERS; ++L)
            before[(size_t) L] = sources[(size_t) L]->blocksProcessed;

        auto out = play();

        float sum = 0.0f;
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            const bool ran = sources[(size_t) L]->blocksProcessed != before[(size_t) L];
            EXPECT_EQ (ran, r.plays[(size_t) L]) << "layer " << L;
            sum += r.plays[(size_t) L] ? level[L] : 0.0f;
        }

        // 0.25 is layer gain 0.5 times master gain 0.5. With layer 1 off the sum is 0.01 + 0.04 +
        // 0.08 = 0.13, and the left channel must be 0.0325.
        expectLevels (out, { 0.25f * sum, -0.25f * sum });
    }
}

TEST_F (AudioRoad, LayerGainIsFourVCubedAndPanIsALinearBalance)
{
    struct Row
    {
        float volume, pan;
        float left, right;   // gains
    };

    // Pan 0.5 leaves both sides whole, and moving away from it lowers only the far side, in a
    // straight line. At pan 0.25 the right side is halved: volume 0.5 gives 0.5 on the left and
    // 0.5 * 0.5 = 0.25 on the right.
    const std::vector<Row> rows {
        { 0.63f, 0.5f,  unityGain, unityGain },
        { 0.5f,  0.5f,  0.5f,   0.5f },
        { 0.25f, 0.5f,  0.0625f, 0.0625f },
        { 1.0f,  0.5f,  4.0f,   4.0f },
        { 0.0f,  0.5f,  0.0f,   0.0f },
        { 0.5f,  0.25f, 0.5f,   0.25f },
        { 0.5f,  0.75f, 0.25f,  0.5f },
        { 0.5f,  0.0f,  0.5f,   0.0f },
        { 0.5f,  1.0f,  0.0f,   0.5f },
    };

    // Different levels on the two sides, so that a gain applied to the wrong channel cannot pass.
    sources[0]->outputLevels = { 0.5f, 0.25f };

    for (auto& r : rows)
    {
        SCOPED_TRACE (testing::Message() << "volume " << r.volume << ", pan " << r.pan);
        apply ({ { layerParam (0, LAYER_VOLUME), r.volume }, { layerParam (0, LAYER_PAN), r.pan } });

        // Master gain 0.5.
        expectLevels (play(), { 0.5f * r.left * 0.5f, 0.25f * r.right * 0.5f });
    }
}

TEST_F (AudioRoad, MasterVolumeAndMute)
{
    struct Row
    {
        const char* name;
        Writes writes;
        float gain;
    };

    // Mute acts only above 0.5: 0.5 still sounds and 0.6 is silent. The row that moves the volume
    // while muted writes the mute first, to show that a later volume change does not bring the
    // sound back.
    const std::vector<Row> rows {
        { "0.5",                       { { PARAM_MASTER_VOLUME, 0.5f } }, 0.5f },
        { "0.63 is about unity",       { { PARAM_MASTER_VOLUME, 0.63f } }, unityGain },
        { "full",                      { { PARAM_MASTER_VOLUME, 1.0f } }, 4.0f },
        { "muted",                     { { PARAM_MASTER_VOLUME, 0.5f }, { PARAM_MASTER_MUTE, 1.0f } }, 0.0f },
        { "mute 0.5 is not muted",     { { PARAM_MASTER_VOLUME, 0.5f }, { PARAM_MASTER_MUTE, 0.5f } }, 0.5f },
        { "volume moved while muted",  { { PARAM_MASTER_MUTE, 0.6f }, { PARAM_MASTER_VOLUME, 1.0f } }, 0.0f },
        { "unmuted again",             { { PARAM_MASTER_VOLUME, 0.5f }, { PARAM_MASTER_MUTE, 1.0f },
                                         { PARAM_MASTER_MUTE, 0.0f } }, 0.5f },
    };

    sources[0]->outputLevels = { 0.5f, -0.25f };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // A row may leave the mute on, so it is lifted before the next row's writes, which may set
        // it again.
        apply ({ { PARAM_MASTER_MUTE, 0.0f } });
        apply (r.writes);

        // Layer 0 at gain 0.5.
        expectLevels (play(), { 0.25f * r.gain, -0.125f * r.gain });
    }
}

TEST_F (AudioRoad, SendsFeedTheirEffectUnit)
{
    // Layer 0 plays (0.5, 0.25) at gain 0.5 panned to 0.25 (right halved):
    // (0.25, 0.0625) into the main mix; the master halves everything.
    struct Row
    {
        const char* name;
        Writes writes;
        Stereo expected;
    };

    const int send0 = layerParam (0, LAYER_FX_SEND), pre0 = layerParam (0, LAYER_FX_SEND_PRE);

    // A post-fader send uses the same cubic as the volume and taps the panned layer: 0.5 adds 0.25
    // * 0.5 = 0.125 to the left, and (0.25 + 0.125) * 0.5 = 0.1875. A pre-fader send is linear and
    // skips volume and pan: 0.25 adds 0.5 * 0.25 = 0.125 to the left and 0.25 * 0.25 = 0.0625 to
    // the right, giving 0.1875 and 0.0625. The pre-fader switch already counts as on at 0.5,
    // unlike the master mute.
    const std::vector<Row> rows {
        { "no send", {}, { 0.125f, 0.03125f } },
        { "unit off adds nothing",
          { { send0, 1.0f }, { pre0 + 1, 1.0f }, { send0 + 1, 1.0f } }, { 0.125f, 0.03125f } },
        { "post-fader 0.5: gain 0.5 of the panned layer",
          { { PARAM_FX_ON, 1.0f }, { send0, 0.5f } }, { 0.1875f, 0.046875f } },
        { "post-fader 0.25: gain 0.0625",
          { { PARAM_FX_ON, 1.0f }, { send0, 0.25f } }, { 0.1328125f, 0.033203125f } },
        { "pre-fader 0.25: the instrument's output times 0.25",
          { { PARAM_FX_ON, 1.0f }, { send0, 0.25f }, { pre0, 1.0f } }, { 0.1875f, 0.0625f } },
        { "pre-fader 0.5",
          { { PARAM_FX_ON, 1.0f }, { send0, 0.5f }, { pre0, 0.5f } }, { 0.25f, 0.09375f } },
        { "send 2 goes to unit 2, which is off",
          { { PARAM_FX_ON, 1.0f }, { send0 + 2, 0.5f } }, { 0.125f, 0.03125f } },
        { "send 2 goes to unit 2",
          { { PARAM_FX_ON + 2, 1.0f }, { send0 + 2, 0.5f } }, { 0.1875f, 0.046875f } },
        { "any value but 0 switches a unit on",
          { { PARAM_FX_ON + 3, 0.2f }, { send0 + 3, 0.5f } }, { 0.1875f, 0.046875f } },
        { "a post-fader and a pre-fader unit together",
          { { PARAM_FX_ON, 1.0f }, { PARAM_FX_ON + 1, 1.0f }, { send0, 0.5f }, { send0 + 1, 0.5f }, { pre0 + 1, 1.0f } },
          { 0.3125f, 0.109375f } },
        { "a layer that does not play sends nothing",
          { { PARAM_FX_ON, 1.0f }, { send0, 0.5f }, { pre0, 1.0f }, { layerParam (0, LAYER_ON), 0.0f } }, { 0.0f, 0.0f } },
    };

    sources[0]->outputLevels = { 0.5f, 0.25f };
    apply ({ { layerParam (0, LAYER_PAN), 0.25f } });

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);

        // Puts back all that a row can touch: the layer switch, which the last row turns off, and
        // for each unit its switch, send and pre-fader flag. The pan set above stays for the whole
        // test.
        apply ({ { layerParam (0, LAYER_ON), 1.0f } });
        for (int k = 0; k < NUM_FX_UNITS; ++k)
            apply ({ { PARAM_FX_ON + k, 0.0f }, { send0 + k, 0.0f }, { pre0 + k, 0.0f } });
        apply (r.writes);

        expectLevels (play(), r.expected);
    }
}

TEST_F (AudioRoad, OnlyTheFirstTwoChannelsOfALayerReachTheMix)
{
    // Layer 0 renders into four channels, the others into the block's two.
    sources[0]->outputLevels = { 0.5f, 0.25f, 8.0f, 8.0f };
    // Layers 0 and 1 each add 0.5 * 0.25 = 0.125 on the left. The 8.0 in the extra channels of
    // layer 0 would add 2.0 wherever it leaked in, far outside the tolerance.
    sources[1]->outputLevels = { 0.5f, 0.25f };

    expectLevels (play(), { 0.25f, 0.125f });

    // Confirms that the layer really was handed four channels; otherwise the check of the mix
    // would prove nothing.
    EXPECT_EQ (sources[0]->lastChannelCount, 4);
    for (int L = 1; L < NUM_LAYERS; ++L)
        EXPECT_EQ (sources[(size_t) L]->lastChannelCount, 2) << "layer " << L;
}

TEST_F (AudioRoad, BlocksRunWhileAnotherThreadHoldsTheLayerArrayLock)
{
    // The layer array never changes after construction, so the audio thread
    // reads it without its lock. The holder gives the lock up after a long
    // wait only so that a block that does wait for it fails instead of hanging.
    sources[0]->outputLevels = { 0.5f, 0.25f };

    juce::WaitableEvent locked, blockDone;
    std::atomic<bool> gaveUp { false };

    std::thread holder ([&]
    {
        // The lock has to be held by another thread: a juce::CriticalSection lets its owner in
        // again, so a block on the holding thread would pass even if it took the lock.
        const juce::ScopedLock sl (processor.layers.getLock());
        locked.signal();
        gaveUp = ! blockDone.wait (20000);
    });

    // Waits until the holder owns the lock, or the block could run before there was anything to
    // contend with. The join below comes before gaveUp is read, so its final value is seen.
    locked.wait();
    auto out = play();
    blockDone.signal();
    holder.join();

    EXPECT_FALSE (gaveUp) << "the block waited for the layer array's lock";
    expectLevels (out, { 0.125f, 0.0625f });
}

TEST_F (AudioRoad, BlocksOfAnyLengthAreMixedWhole)
{
    sources[0]->outputLevels = { 0.5f, 0.25f };

    // 3 * blockSize is longer than the size given to prepareToPlay, and the 5 after it shows that
    // going back to a short block works too. levelsOf looks at the whole block, so a tail left
    // unmixed would be noticed.
    for (int samples : { 1, 64, blockSize, 3 * blockSize, 5 })
    {
        SCOPED_TRACE (samples);
        auto out = run (samples);
        expectLevels (levelsOf (out), { 0.125f, 0.0625f });
        EXPECT_EQ (processor.lastBlockSize, samples);
    }
}

TEST_F (AudioRoad, InputIsClearedAndNoMidiComesOut)
{
    auto midi = midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                          { juce::MidiMessage::controllerEvent (1, 1, 20), 7 } });
    // The instruments are silent here, so what remains of the 0.9 that run fills in would be heard
    // in the output. The MIDI goes to the instruments and is taken out of the host's buffer.
    auto out = run (midi);

    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, blockSize), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (sources[0]->receivedMidi.getNumEvents(), 2);
}

//==============================================================================
TEST_F (AudioRoad, SoftClipCurve)
{
    struct Row
    {
        float in, out, tolerance;
    };

    // The curve does not stop at 1 but levels off at 1.00808. The row with 1e30 is there because
    // its square is beyond the range of a float: a curve that squared it unguarded would not
    // return the limit.
    const std::vector<Row> rows {
        { 0.0f,  0.0f,     0.0f },
        { 1.0f,  0.76184f, 1e-5f },
        { 2.0f,  0.96372f, 1e-5f },
        { 10.0f, 1.00033f, 1e-5f },      // a little above 1
        { 1e6f,  1.00808f, 1e-5f },      // the limit
        { 1e30f, 1.00808f, 1e-5f },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.in);
        // At 1 the curve gives 0.76184 where tanh gives 0.76159, a difference of 0.00025, which
        // fits the 5e-4 allowed in the comparison further down.
        EXPECT_NEAR (PluginProcessor::softClip (r.in), r.out, r.tolerance);
        // The curve is odd to the last bit, so positive and negative peaks are shaped alike.
        EXPECT_EQ (PluginProcessor::softClip (-r.in), -PluginProcessor::softClip (r.in));
    }

    // Close to tanh where it matters.
    for (float x = 0.0f; x <= 5.0f; x += 0.125f)
        EXPECT_NEAR (PluginProcessor::softClip (x), std::tanh (x), 5e-4f) << x;
}

TEST_F (AudioRoad, SoftClipIsOffByDefaultAndActsOnTheMasterOutput)
{
    // Layer and master at gain 0.5: the output before the clipper is (1, -2).
    sources[0]->outputLevels = { 4.0f, -8.0f };

    // With the switch at its default the -2 goes through whole, beyond full scale.
    expectLevels (play(), { 1.0f, -2.0f });

    processor.setParameter (PARAM_SOFT_CLIP, 1.0f);
    // The meters hold the highest level seen. The unclipped block left 2.0 on the right, which
    // would hide the 0.96372 expected after clipping.
    processor.peakLevel[0] = 0.0f;
    processor.peakLevel[1] = 0.0f;
    auto clipped = play();
    EXPECT_NEAR (clipped.left, 0.76184f, 1e-5f);
    EXPECT_NEAR (clipped.right, -0.96372f, 1e-5f);

    // The meters see the clipped output.
    EXPECT_NEAR (processor.peakLevel[1], 0.96372f, 1e-5f);
}

//==============================================================================
TEST_F (AudioRoad, MidiLearnBindsTheControllerAndDrivesItsTargetAtOnce)
{
    HostEventLog log (processor);
    processor.presetEdited = false;
    // Arms the latch: the next controller to arrive is bound to parameter 35.
    processor.midiLearnTarget = 35;

    // A controller on any channel latches.
    auto midi = midiOf ({ { juce::MidiMessage::controllerEvent (16, 7, 64), 3 } });
    run (midi);

    // A map entry holds its target as 0.5 + index / 65536, here about 0.500534. The divisor is a
    // power of two, so a float holds the entry exactly and it can be compared with EXPECT_EQ.
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 7), 0.5f + 35.0f / 65536.0f);
    // The latch serves one controller and goes back to 0. The new entry is not announced to the
    // host, while the change of the target is.
    EXPECT_EQ (processor.midiLearnTarget, 0);
    EXPECT_EQ (log.count (HostEventLog::Kind::value, PARAM_ZMR_MAP + 7), 0);

    // The controller that made the binding also moves the target in the same block, to 64 / 127.
    EXPECT_FLOAT_EQ (stored (35), 64.0f / 127.0f);
    ASSERT_EQ (log.count (HostEventLog::Kind::value, 35), 1);
    EXPECT_TRUE (processor.presetEdited);
    EXPECT_TRUE (processor.editStateChanged);

    // The binding stays: the next value goes the same way, without the latch.
    auto next = midiOf ({ { juce::MidiMessage::controllerEvent (1, 7, 127), 0 } });
    run (next);
    EXPECT_EQ (stored (35), 1.0f);
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 7), 0.5f + 35.0f / 65536.0f);
}

TEST_F (AudioRoad, LatchStoresTheTargetClamped)
{
    struct Row
    {
        int target;
        float entry;
    };

    // Targets are limited to 32767 either way, which keeps an entry strictly between 0 and 1:
    // 40000 is stored as 65535 / 65536 and -40000 as 1 / 65536.
    const std::vector<Row> rows {
        { 1506,    0.5f + 1506.0f / 65536.0f },
        { 40000,   0.5f + 32767.0f / 65536.0f },
        { -40000,  0.5f - 32767.0f / 65536.0f },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.target);
        processor.midiLearnTarget = r.target;
        auto midi = midiOf ({ { juce::MidiMessage::controllerEvent (1, 20, 0), 0 } });
        run (midi);

        EXPECT_EQ (stored (PARAM_ZMR_MAP + 20), r.entry);
        EXPECT_EQ (processor.midiLearnTarget, 0);
    }
}

TEST_F (AudioRoad, ControllerMapEntries)
{
    struct Row
    {
        const char* name;
        float entry;
        int target;          // -1: nothing changes
        bool edits;
    };

    // An entry is read back as (entry - 0.5) * 65536, and only results from 1 to 1506 move a
    // parameter. 0.5 itself gives 0 and an entry that was never set lies far below, so both are
    // ignored. Master volume is moved like the rest but does not mark the preset as edited.
    const std::vector<Row> rows {
        { "a layer parameter",             0.5f + 235.0f / 65536.0f,  235,  true },
        { "the last host parameter",       0.5f + 1506.0f / 65536.0f, 1506, true },
        { "the edited switch marks edits", 0.5f + 3.0f / 65536.0f,    3,    true },
        { "master volume is not an edit",  0.5f + 1.0f / 65536.0f,    1,    false },
        { "0.5 names nothing",             0.5f,                      -1,   false },
        { "1507 is not a host parameter",  0.5f + 1507.0f / 65536.0f, -1,   false },
        { "below 0.5",                     0.5f - 5.0f / 65536.0f,    -1,   false },
        { "never set",                     0.0f,                      -1,   false },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        processor.setParameter (PARAM_ZMR_MAP + 9, r.entry);
        // Cleared after the map entry is written, so that only the block below can raise these
        // flags.
        processor.presetEdited = false;
        processor.editStateChanged = false;

        // The snapshot and the log also start after the entry is written, which keeps that write
        // out of the comparison.
        const auto before = storedValues();
        HostEventLog log (processor);

        auto midi = midiOf ({ { juce::MidiMessage::controllerEvent (1, 9, 100), 0 } });
        run (midi);

        if (r.target < 0)
        {
            EXPECT_TRUE (changedSince (before).empty());
            EXPECT_TRUE (log.events.empty());
        }
        else
        {
            // The list must hold the target and nothing else, so a side effect on another
            // parameter fails too.
            EXPECT_EQ (changedSince (before), std::vector<int> { r.target });
            EXPECT_FLOAT_EQ (stored (r.target), 100.0f / 127.0f);
            EXPECT_EQ (log.count (HostEventLog::Kind::value, r.target), 1);
        }

        EXPECT_EQ (processor.presetEdited.load(), r.edits);
        EXPECT_EQ (processor.editStateChanged.load(), r.edits);
    }
}

TEST_F (AudioRoad, ControllersOfOneBlockAreMappedInOrder)
{
    processor.setParameter (PARAM_ZMR_MAP + 7, 0.5f + 35.0f / 65536.0f);
    processor.setParameter (PARAM_ZMR_MAP + 10, 0.5f + 36.0f / 65536.0f);

    HostEventLog log (processor);
    // Controllers 7 and 10 each come twice, and both values of each must reach the host in turn;
    // keeping only the last value of a block would give two events instead of four. The channels
    // differ to show that the map ignores them.
    auto midi = midiOf ({ { juce::MidiMessage::controllerEvent (1, 7, 20), 0 },
                          { juce::MidiMessage::controllerEvent (2, 10, 40), 5 },
                          { juce::MidiMessage::controllerEvent (3, 7, 90), 6 },
                          { juce::MidiMessage::controllerEvent (3, 10, 30), 6 } });
    run (midi);

    // An ASSERT, because the loop below indexes four events.
    ASSERT_EQ (log.events.size(), 4u);
    const std::pair<int, float> expected[] = { { 35, 20.0f / 127.0f }, { 36, 40.0f / 127.0f },
                                               { 35, 90.0f / 127.0f }, { 36, 30.0f / 127.0f } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (log.events[i].index, expected[i].first) << i;
        EXPECT_FLOAT_EQ (log.events[i].value, expected[i].second) << i;
    }

    // The monitor shows the last controller.
    EXPECT_EQ (processor.midiMonitorCC, 10);
    EXPECT_EQ (processor.midiMonitorCCValue, 30);
}

TEST_F (AudioRoad, MidiMonitorShowsTheLastNoteEvent)
{
    struct Row
    {
        const char* name;
        std::vector<juce::MidiMessage> events;
        int note, channel, velocity;
    };

    // Velocities are shown as they were sent: a release keeps its 64, and a note-on with velocity
    // 0 shows 0.
    const std::vector<Row> rows {
        { "note-on",                 { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) }, 60, 1, 100 },
        { "release velocity shows",  { juce::MidiMessage::noteOff (10, 61, (juce::uint8) 64) }, 61, 10, 64 },
        { "note-on with velocity 0", { juce::MidiMessage::noteOn (16, 62, (juce::uint8) 0) }, 62, 16, 0 },
        { "the last of several",     { juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90),
                                       juce::MidiMessage::noteOn (3, 41, (juce::uint8) 80) }, 41, 3, 80 },
        { "other messages leave it", { juce::MidiMessage::noteOn (4, 42, (juce::uint8) 70),
                                       juce::MidiMessage::controllerEvent (5, 1, 10),
                                       juce::MidiMessage::pitchWheel (6, 100),
                                       juce::MidiMessage::aftertouchChange (7, 43, 20) }, 42, 4, 70 },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        juce::MidiBuffer midi;
        // All go to the same sample, where they keep their order, so the last one added is the
        // last one handled.
        for (auto& e : r.events)
            midi.addEvent (e, 1);
        run (midi);

        EXPECT_EQ (processor.midiMonitorNote, r.note);
        EXPECT_EQ (processor.midiMonitorChannel, r.channel);
        EXPECT_EQ (processor.midiMonitorVelocity, r.velocity);
    }

    // Notes leave the controller monitor alone, and controllers the note monitor.
    EXPECT_EQ (processor.midiMonitorCC, 1);
    EXPECT_EQ (processor.midiMonitorCCValue, 10);
}

TEST_F (AudioRoad, AuditionNoteReachesTheLayersAtSampleZero)
{
    struct Row
    {
        const char* name;
        bool on, off;
        std::vector<std::vector<int>> atZero;   // after the incoming controller
        int monitorVelocity;
    };

    // Messages are listed as raw bytes: 0x90 and 0x80 are note-on and note-off on channel 1. When
    // both flags are set the note-on goes first, so the note is not left hanging and the monitor
    // ends on velocity 0.
    const std::vector<Row> rows {
        { "note-on",  true,  false, { { 0x90, 60, 127 } }, 127 },
        { "note-off", false, true,  { { 0x80, 60, 0 } }, 0 },
        { "both",     true,  true,  { { 0x90, 60, 127 }, { 0x80, 60, 0 } }, 0 },
    };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        sources[2]->receivedMidi.clear();
        processor.previewNoteOn = r.on;
        processor.previewNoteOff = r.off;

        auto midi = midiOf ({ { juce::MidiMessage::controllerEvent (1, 1, 5), 0 } });
        run (midi);

        // The block takes the flags back itself, so one request gives one note; the extra block
        // after the loop confirms it.
        EXPECT_FALSE (processor.previewNoteOn);
        EXPECT_FALSE (processor.previewNoteOff);
        EXPECT_EQ (processor.midiMonitorNote, 60);
        EXPECT_EQ (processor.midiMonitorVelocity, r.monitorVelocity);

        std::vector<std::vector<int>> received;
        for (const auto m : sources[2]->receivedMidi)
        {
            EXPECT_EQ (m.samplePosition, 0);
            received.emplace_back (m.data, m.data + m.numBytes);
        }

        auto expected = r.atZero;
        // The incoming controller, 0xB0 on channel 1, is also at sample 0 and must stay ahead of
        // the audition note.
        expected.insert (expected.begin(), std::vector<int> { 0xB0, 1, 5 });
        EXPECT_EQ (received, expected);
    }

    // Asked once, sent once.
    sources[2]->receivedMidi.clear();
    run();
    EXPECT_TRUE (sources[2]->receivedMidi.isEmpty());
}

//==============================================================================
TEST_F (AudioRoad, PeakMetersHoldTheBlockMaximumAndTheTimerLowersThem)
{
    // The left level is negative, so a meter that ignored the sign would show 0 instead of 0.5 *
    // 0.25 = 0.125.
    sources[0]->outputLevels = { -0.5f, 0.25f };
    run();
    EXPECT_FLOAT_EQ (processor.peakLevel[0], 0.125f);
    EXPECT_FLOAT_EQ (processor.peakLevel[1], 0.0625f);

    // A quieter block leaves the peak where it was; a louder one raises it.
    sources[0]->outputLevels = { 0.1f, 0.5f };
    // The left side now plays at 0.025, below the held 0.125, and the right at 0.125, above the
    // held 0.0625.
    run();
    EXPECT_FLOAT_EQ (processor.peakLevel[0], 0.125f);
    EXPECT_FLOAT_EQ (processor.peakLevel[1], 0.125f);

    // One timer call multiplies the peak by 0.8: 0.125 becomes 0.1, and the next call makes it
    // 0.08.
    processor.timerCallback();
    EXPECT_FLOAT_EQ (processor.peakLevel[0], 0.1f);
    EXPECT_FLOAT_EQ (processor.peakLevel[1], 0.1f);

    // Muted, the meters see silence and keep falling.
    processor.setParameter (PARAM_MASTER_MUTE, 1.0f);
    run();
    processor.timerCallback();
    EXPECT_FLOAT_EQ (processor.peakLevel[0], 0.08f);
    EXPECT_FLOAT_EQ (processor.peakLevel[1], 0.08f);
}

//==============================================================================
TEST_F (AudioRoad, FadeOutFallsOverAHundredBlocksAndEndsInASilentBlock)
{
    struct Row
    {
        const char* name;
        bool windowWasOpen;
        int countdown;
    };

    // The countdown that starts when the fade ends is longer if a plug-in window was open: 10
    // instead of 1.
    const std::vector<Row> rows {
        { "no window was open", false, 1 },
        { "a window was open",  true,  10 },
    };

    sources[0]->outputLevels = { 0.5f, 0.25f };

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // The row before leaves the fade gain at 0 and the countdown running, so the state is
        // rebuilt from the start.
        processor.mixGains[PluginProcessor::FADE_GAIN] = 1.0f;
        processor.fadeOutCountdown = -1;
        processor.pluginWindowWasOpen = r.windowWasOpen;
        processor.fadeOutActive = true;

        float gain = 1.0f;
        for (int block = 1; block <= 100; ++block)
        {
            // The step is taken in double and rounded to float each time. The exact comparison
            // below needs the same rounding as the processor's, since small errors build up over a
            // hundred steps.
            gain = (float) ((double) gain - 0.01);
            auto out = play();

            ASSERT_TRUE (processor.fadeOutActive) << "block " << block;
            EXPECT_EQ (processor.mixGains[PluginProcessor::FADE_GAIN], gain) << "block " << block;
            // The gain is lowered before it is used: block 1 already plays at 0.99, which is
            // 0.12375 on the left.
            EXPECT_NEAR (out.left, 0.125f * gain, 1e-7f) << "block " << block;
        }

        // Neither the countdown nor the window flag may change until the fade is over.
        EXPECT_EQ (processor.fadeOutCountdown, -1);
        EXPECT_EQ (processor.pluginWindowWasOpen.load(), r.windowWasOpen);

        // Block 101 falls below 0: silence, nothing else runs.
        sources[0]->receivedMidi.clear();
        auto midi = midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                              { juce::MidiMessage::controllerEvent (1, 1, 10), 9 } });
        // run hands midi over by reference, so a copy is needed to compare with afterwards.
        const auto before = midi;
        auto out = run (midi);

        EXPECT_FALSE (processor.fadeOutActive);
        EXPECT_EQ (processor.mixGains[PluginProcessor::FADE_GAIN], 0.0f);
        EXPECT_EQ (processor.fadeOutCountdown, r.countdown);
        EXPECT_FALSE (processor.pluginWindowWasOpen);
        EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
        EXPECT_EQ (out.getMagnitude (1, blockSize), 0.0f);
        EXPECT_TRUE (sources[0]->receivedMidi.isEmpty());

        // Here the host's events stay in the buffer untouched, while a normal block empties it.
        // Equal counts are asserted first, because the second iterator is moved on without an end
        // check of its own.
        ASSERT_EQ (midi.getNumEvents(), before.getNumEvents());
        auto a = midi.begin();
        for (const auto m : before)
        {
            EXPECT_EQ ((*a).samplePosition, m.samplePosition);
            EXPECT_EQ (std::vector<int> ((*a).data, (*a).data + (*a).numBytes), std::vector<int> (m.data, m.data + m.numBytes));
            ++a;
        }

        // Afterwards the road runs again, at fade gain 0.
        const auto blocks = sources[0]->blocksProcessed;
        expectLevels (play(), { 0.0f, 0.0f });
        // The instrument is rendered again even though the fade gain of 0 lets nothing through.
        EXPECT_EQ (sources[0]->blocksProcessed, blocks + 1);
    }
}

TEST_F (AudioRoad, FadeInRisesOverAHundredAndOneBlocksAndEndsTheLoad)
{
    sources[0]->outputLevels = { 0.5f, 0.25f };
    processor.mixGains[PluginProcessor::FADE_GAIN] = 0.0f;
    processor.loadInProgress = true;
    processor.fadeInActive = true;

    float gain = 0.0f;
    for (int block = 1; block <= 100; ++block)
    {
        // Same rounding as in the fade-out. After 100 steps the fade is still active, so it takes
        // block 101 to finish it.
        gain = (float) ((double) gain + 0.01);
        auto out = play();

        ASSERT_TRUE (processor.fadeInActive) << "block " << block;
        EXPECT_TRUE (processor.loadInProgress) << "block " << block;
        EXPECT_EQ (processor.mixGains[PluginProcessor::FADE_GAIN], gain) << "block " << block;
        EXPECT_NEAR (out.left, 0.125f * gain, 1e-7f) << "block " << block;
    }

    expectLevels (play(), { 0.125f, 0.0625f });
    // Exactly 1, not the sum of the steps, so no rounding error stays in the mix once the load is
    // over.
    EXPECT_EQ (processor.mixGains[PluginProcessor::FADE_GAIN], 1.0f);
    EXPECT_FALSE (processor.fadeInActive);
    EXPECT_FALSE (processor.loadInProgress);

    // A direct chunk starts the fade-in at gain 1: it ends in its first block.
    processor.loadInProgress = true;
    // The gain is still 1 from the fade above, so the first step already reaches the end and the
    // load finishes without an audible dip.
    processor.fadeInActive = true;
    expectLevels (play(), { 0.125f, 0.0625f });
    EXPECT_FALSE (processor.fadeInActive);
    EXPECT_FALSE (processor.loadInProgress);
}

} // namespace
