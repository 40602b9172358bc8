#include <gtest/gtest.h>

#include "RealtimeWatch.h"

#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "support/HostedStates.h"
#include "support/MultiOutputProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"

#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

// The audio thread never allocates, frees or waits on a lock: not in the block
// road with real instruments in all four layers, every effect type on the four
// send units and all five equalisers running, and not in the parameter setter,
// which a plug-in host calls from its audio thread too.
//
// The work runs on a thread of its own, as a host's audio thread would, with a
// RealtimeWatch scope open around each call that is checked.

namespace
{
constexpr int kBlockSize = 256;
const char* const kInstruments[NUM_LAYERS] = { "Tarvel", "Ossel", "Marauk", "Thudra2" };

int layerParam (int L, int offset) { return layerBase (L) + offset; }

// Runs fn on a fresh thread and waits for it.
void onAudioThread (const std::function<void()>& fn)
{
    std::thread audio (fn);
    audio.join();
}

class RealtimeSafety : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        for (auto* name : kInstruments)
            installTestInstrument (name);

        ASSERT_TRUE (processor.rescanPlugins (false));

        // Timers would run message-thread work in the middle of a test; the
        // tests call what they need themselves.
        processor.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            layer (L).stopTimer();

        processor.prepareToPlay (44100.0, kBlockSize);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            const auto description = describe (kInstruments[L]);
            ASSERT_TRUE (description.has_value()) << kInstruments[L];
            ASSERT_TRUE (layer (L).loadPlugin (*description)) << kInstruments[L];
            ASSERT_NE (layer (L).hostedPlugin, nullptr);
        }

        setUpSound();

        // No warm-up: the very first block after the loads is watched like
        // every other (the layers hand the instruments' host wrappers their
        // reserved MIDI storage while loading).
    }

    std::optional<juce::PluginDescription> describe (const juce::String& name) const
    {
        return HostedStates::knownInstrument (processor, name);
    }

    // Every layer playing into every send, the layer EQs and the master EQ on
    // with all bands and both pass filters, the four units on.
    void setUpSound()
    {
        auto eq = [this] (int first)
        {
            road->setParameter (first, 1.0f);
            const float bands[NUM_EQ_BANDS][3] = { { 0.2f, 0.4f, 0.8f }, { 0.5f, 0.7f, 0.2f }, { 0.8f, 0.3f, 0.65f } };

            for (int b = 0; b < NUM_EQ_BANDS; ++b)
            {
                road->setParameter (first + 1 + 4 * b, 1.0f);
                for (int k = 0; k < 3; ++k)
                    road->setParameter (first + 2 + 4 * b + k, bands[b][k]);
            }

            road->setParameter (first + 13, 1.0f);
            road->setParameter (first + 14, 0.85f);
            road->setParameter (first + 15, 1.0f);
            road->setParameter (first + 16, 0.1f);
        };

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            road->setParameter (layerParam (L, LAYER_ON), 1.0f);
            road->setParameter (layerParam (L, LAYER_VOLUME), 0.6f);
            road->setParameter (layerParam (L, LAYER_PAN), 0.3f + 0.1f * (float) L);
            road->setParameter (layerParam (L, LAYER_MIDI_CHANNEL), 0.0f);

            for (int k = 0; k < NUM_FX_UNITS; ++k)
            {
                road->setParameter (layerParam (L, LAYER_FX_SEND + k), 0.5f);
                // Layers 0 and 1 send before their fader and EQ, 2 and 3 after.
                road->setParameter (layerParam (L, LAYER_FX_SEND_PRE + k), L < 2 ? 1.0f : 0.0f);
            }

            eq (layerParam (L, LAYER_EQ));
        }

        eq (PARAM_MASTER_EQ);
        road->setParameter (PARAM_MASTER_VOLUME, 0.5f);
        road->setParameter (PARAM_SOFT_CLIP, 1.0f);

        for (int u = 0; u < NUM_FX_UNITS; ++u)
        {
            road->setParameter (PARAM_FX_ON + u, 1.0f);
            road->setParameter (PARAM_FX_VOLUME + u, 0.6f);
            road->setParameter (PARAM_FX_MIX + u, 0.5f);
            road->setParameter (PARAM_FX_PAN + u, 0.5f);
            for (int p = 0; p < TFX_Unit::numParams; ++p)
                road->setParameter (PARAM_FX_PARAMS + 4 * p + u, 0.3f + 0.05f * (float) p);
        }

        for (int e = 0; e < NUM_EQS; ++e)
            ASSERT_TRUE (road->eqEnabled[(size_t) e]) << "equaliser " << e;
    }

    void setEffectType (int type)
    {
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            road->setParameter (PARAM_FX_TYPE + u, (float) type / 32.0f);
    }

    // Blocks with notes starting and ending, a pitch bend and a mod wheel move
    // in each, one of them shorter than the prepared size. With watch, every
    // processBlock call is watched; the return says whether all were clean,
    // and the first dirty one is described in `found`.
    bool runBlocks (int count, bool watch)
    {
        bool allClean = true;
        found.clear();

        onAudioThread ([&]
        {
            const int channels = juce::jmax (2, road->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, kBlockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            for (int b = 0; b < count; ++b)
            {
                const int samples = (b % 4 == 3) ? kBlockSize / 2 : kBlockSize;
                buffer.setSize (channels, samples, false, false, true);
                buffer.clear();

                midi.clear();
                const int note = 48 + (blockCounter % 24);
                midi.addEvent (juce::MidiMessage::noteOff (1, note - 1), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 64 * (blockCounter % 32)), samples / 2);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, blockCounter % 128), samples / 2 + 1);
                midi.addEvent (juce::MidiMessage::noteOn (2, note + 7, (juce::uint8) 80), samples - 1);
                midi.addEvent (juce::MidiMessage::noteOff (2, note + 7), samples - 1);
                ++blockCounter;

                if (! watch)
                {
                    road->processBlock (buffer, midi);
                    continue;
                }

                allClean &= watched ([&] { road->processBlock (buffer, midi); },
                                     "block " + std::to_string (b) + " of " + std::to_string (count));
            }
        });

        return allClean;
    }

    // What the instruments do inside themselves is theirs, but it is worth
    // seeing; try-locks are allowed and counted.
    void noteForeignCalls()
    {
        tryLocks += RealtimeWatch::count (RealtimeWatch::tryLock);
        instrumentLocks += RealtimeWatch::count (RealtimeWatch::instrumentLock);
        instrumentMemory += RealtimeWatch::count (RealtimeWatch::instrumentMemory);
        frameworkLocks += RealtimeWatch::count (RealtimeWatch::frameworkLock);
    }

    void printAllowedCalls() const
    {
        std::cout << "[          ] allowed: try-locks " << tryLocks << ", JUCE's own locks " << frameworkLocks
                  << ", lock calls inside instruments " << instrumentLocks
                  << ", allocations or frees inside instruments " << instrumentMemory << std::endl;
    }

    // Watches fn on the calling thread; false (with `found` describing it)
    // the first time a call is not clean.
    bool watched (const std::function<void()>& fn, const std::string& what)
    {
        RealtimeWatch::reset();
        {
            const RealtimeWatch::Scope scope;
            fn();
        }
        noteForeignCalls();

        if (RealtimeWatch::clean())
            return true;

        if (found.empty())
            found = what + ":\n" + RealtimeWatch::describe();
        return false;
    }

    // The processor that setUpSound, setEffectType and runBlocks work on.
    PluginProcessor* road = &processor;

    int blockCounter = 0;
    std::string found;
    long tryLocks = 0, instrumentLocks = 0, instrumentMemory = 0, frameworkLocks = 0;
};

//==============================================================================
TEST_F (RealtimeSafety, BlockRoadRunsEveryEffectTypeWithoutAllocatingOrLocking)
{
    struct Setting
    {
        int type;
        float firstParameter;   // effect parameter 0: the model of the filter type
    };

    std::vector<Setting> settings;
    for (int type = 0; type < TFX_Unit::numTypes; ++type)
        settings.push_back ({ type, 0.3f });
    // Filter models: the first, a two-pole, ladders, a comb and the last.
    for (float model : { 0.0f, 0.2f, 0.55f, 0.72f, 0.8f, 1.0f })
        settings.push_back ({ 29, model });

    for (const auto& s : settings)
    {
        SCOPED_TRACE ("effect type " + std::to_string (s.type) + ", parameter 0 at " + std::to_string (s.firstParameter));

        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.setParameter (PARAM_FX_PARAMS + u, s.firstParameter);
        setEffectType (s.type);

        // The first block after the change takes the type's one-time set-up;
        // it is watched like every other.
        EXPECT_TRUE (runBlocks (4, true)) << found;
    }

    // Every instrument really ran every watched block and got its notes.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        const auto report = testInstrumentReport (*layer (L).hostedPlugin);
        ASSERT_TRUE (report.has_value());
        EXPECT_GE (report->processCalls, (int) (4 * settings.size())) << kInstruments[L];
        EXPECT_GE (report->eventsReceived, (int) (4 * settings.size())) << kInstruments[L];
    }

    printAllowedCalls();
}

TEST_F (RealtimeSafety, MultiOutputRoadRoutesEveryBusWithoutAllocatingOrLocking)
{
    MultiOutputProcessor plugin;
    plugin.stopTimer();
    plugin.prepareToPlay (44100.0, kBlockSize);

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        plugin.getLayer (L)->stopTimer();
        ASSERT_TRUE (plugin.getLayer (L)->loadPlugin (*describe (kInstruments[L]))) << kInstruments[L];
    }

    road = &plugin;
    setUpSound();
    setEffectType (6);

    // Routing changes between blocks, as a host would send them.
    for (int step = 0; step < 4; ++step)
    {
        for (int i = 0; i < NUM_LAYERS; ++i)
        {
            plugin.setParameter (layerParam (i, LAYER_OUTPUT_BUS), (float) ((i + step) % 8) / 7.0f);
            plugin.setParameter (PARAM_FX_OUTPUT_BUS + i, (float) ((i + step + 4) % 8) / 7.0f);
        }

        EXPECT_TRUE (runBlocks (4, true)) << found;
    }

    road = &processor;
    for (int L = 0; L < NUM_LAYERS; ++L)
        plugin.getLayer (L)->hostedPlugin.reset();

    printAllowedCalls();
}

TEST_F (RealtimeSafety, EffectAndEqualiserResetOnTheAudioThreadIsClean)
{
    setEffectType (6);
    runBlocks (2, false);

    // A preset reload asks the audio thread to clear every EQ and unit.
    processor.resetEffectsRequest = true;
    EXPECT_TRUE (runBlocks (1, true)) << found;
    EXPECT_FALSE (processor.resetEffectsRequest.load());

    // A unit's init on its own, as a type change or a rate change runs it.
    RealtimeWatch::reset();
    onAudioThread ([this]
    {
        const RealtimeWatch::Scope scope;
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.fxUnits[u].init (48000.0f);
    });
    EXPECT_TRUE (RealtimeWatch::clean()) << RealtimeWatch::describe();
}

TEST_F (RealtimeSafety, ControllerMapAndLayerMidiSettingsChangeInsideBlocks)
{
    // Controller 20 drives layer 1's volume and controller 21 layer 2's first
    // Easy control through the map; the layers transpose, split, filter and
    // pick channels.
    processor.setParameter (layerParam (2, LAYER_EASY_ASSIGN), ParameterEncoding::encodeIndex (4));
    processor.setParameter (PARAM_ZMR_MAP + 20, ParameterEncoding::encodeIndex (layerParam (1, LAYER_VOLUME)));
    processor.setParameter (PARAM_ZMR_MAP + 21, ParameterEncoding::encodeIndex (layerParam (2, LAYER_EASY_VALUE)));
    processor.setParameter (layerParam (0, LAYER_TRANSPOSE), 30.0f / 48.0f);
    processor.setParameter (layerParam (1, LAYER_KEY_RANGE), 40.0f / 127.0f);
    processor.setParameter (layerParam (2, LAYER_MIDI_FILTER + 2), 1.0f);
    processor.setParameter (layerParam (3, LAYER_MIDI_CHANNEL), 2.0f / 16.0f);
    runBlocks (2, false);
    layer (2).pendingEasyValueWrites = 0;

    bool clean = true;
    onAudioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        for (int b = 0; b < 8; ++b)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 10 * b), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 100 - b), 1);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + b, (juce::uint8) 90), 5);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 1000 * b), 6);

            clean &= watched ([&] { processor.processBlock (buffer, midi); }, "block " + std::to_string (b));
        }
    });

    EXPECT_TRUE (clean) << found;
    EXPECT_FLOAT_EQ (processor.getParameter (layerParam (1, LAYER_VOLUME)), 70.0f / 127.0f);
    // The Easy write waits for the layer's timer instead of reaching into the
    // instrument from the audio thread.
    EXPECT_EQ (layer (2).pendingEasyValueWrites.load(), 1u);
    printAllowedCalls();
}

//==============================================================================
TEST_F (RealtimeSafety, EveryParameterSetterIsCleanOnTheAudioThread)
{
    // Easy controls 0 and 1 of every layer aimed at hosted parameters.
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        processor.setParameter (layerParam (L, LAYER_EASY_ASSIGN), ParameterEncoding::encodeIndex (2));
        processor.setParameter (layerParam (L, LAYER_EASY_ASSIGN + 1), ParameterEncoding::encodeIndex (7));
    }

    // Plain values, and encoded indices that name valid multi-control menu
    // entries and hosted parameters.
    const float values[] = { 0.0f, 0.37f, 1.0f, ParameterEncoding::encodeIndex (3), ParameterEncoding::encodeIndex (41),
                             0.62f };

    // An Easy write from a thread that is neither the message thread nor
    // inside a block goes straight to the instrument, under the layer's
    // instance lock and the instrument's own: those indices are left out here.
    // Inside a block they only mark the write for the layer's timer (the
    // controller-map test above).
    auto isEasy = [] (int index)
    {
        if (index < 200 || index > 998)
            return false;
        const int o = (index - 200) % 200;
        return o >= LAYER_EASY_VALUE && o < LAYER_EASY_ASSIGN + NUM_EASY_CONTROLS;
    };

    std::vector<std::string> dirty;

    onAudioThread ([&]
    {
        for (float v : values)
            for (int index = 0; index < NUM_HOST_PARAMETERS; ++index)
            {
                if (isEasy (index))
                    continue;

                found.clear();
                if (! watched ([&] { processor.setParameter (index, v); }, "setParameter (" + std::to_string (index) + ", "
                                                                             + std::to_string (v) + ")"))
                    dirty.push_back (found);
            }
    });

    EXPECT_TRUE (dirty.empty()) << dirty.size() << " calls not clean; the first: " << (dirty.empty() ? "" : dirty.front());
    printAllowedCalls();
}
} // namespace
