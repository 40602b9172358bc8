#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "processor/PluginProcessor.h"
#include "support/HostedStates.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <atomic>
#include <thread>

// The audio thread must never run an instrument that the message thread is
// replacing or deleting. One thread plays blocks without pause while this
// (the message) thread loads, swaps and unloads instruments in every layer;
// under AddressSanitizer any block that touched a freed instance fails the run.
TEST (LayerStress, BlocksNeverRunAnInstrumentThatIsBeingReplaced)
{
    TempHome home;
    ScriptedDialogs dialogs;

    const juce::StringArray names { "Tarvel", "Thudra2", "Ossel" };
    for (auto& name : names)
        installTestInstrument (name);

    PluginProcessor processor;
    ASSERT_EQ (processor.knownPlugins.getNumTypes(), names.size());

    auto descriptionOf = [&] (const juce::String& name)
    {
        return HostedStates::knownInstrument (processor, name).value_or (juce::PluginDescription());
    };

    const double rate = 44100.0;
    const int blockSize = 64;
    processor.prepareToPlay (rate, blockSize);

    // Every layer listens to everything and plays, so every block runs every
    // loaded instrument.
    for (int L = 0; L < NUM_LAYERS; ++L)
        processor.setParameter (layerBase (L) + LAYER_ON, 1.0f);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> nonFinite { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        int n = 0;

        while (! stop)
        {
            midi.clear();
            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 8) % 24, (juce::uint8) 100), 0);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        nonFinite = true;

            ++n;
            blocks = n;
        }
    });

    const int rounds = 400;
    juce::Random random (1234);

    for (int round = 0; round < rounds; ++round)
    {
        const int L = round % NUM_LAYERS;
        auto& layer = *processor.getLayer (L);

        switch (random.nextInt (3))
        {
            case 0:
                // Replace whatever is there by another instrument.
                ASSERT_TRUE (layer.loadPlugin (descriptionOf (names[random.nextInt (names.size())])));
                break;
            case 1:
                layer.unloadPluginNow();
                break;
            default:
                layer.unloadPluginNow();
                ASSERT_TRUE (layer.loadPlugin (descriptionOf (names[round % names.size()])));
                break;
        }

        // Let the audio thread run a few blocks with the new arrangement.
        const int target = blocks + 3;
        while (blocks < target && ! ::testing::Test::HasFailure())
            std::this_thread::yield();
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), rounds * 3);
    EXPECT_FALSE (nonFinite.load());
    EXPECT_TRUE (dialogs.shown().empty());

    for (int L = 0; L < NUM_LAYERS; ++L)
        processor.getLayer (L)->unloadPluginNow();
}
