#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"
#include "support/RandomAutomation.h"
#include "support/TempHome.h"

#include <cmath>

// The plug-in's block road under what a host's automation and buffer sizes
// can throw at it: random parameter values (routing, gains, effect types
// among them), random block sizes, notes, and the host-facing setters, for
// half a minute in the sanitizer build, which looks for memory faults and
// undefined behaviour, and ten seconds elsewhere: the host test of the built
// bundle runs the same for half a minute through the VST3 wrapper and
// watches for allocation.

namespace multiOutputFuzzTest
{
#if KALEON_SANITIZER_BUILD
constexpr double kRunMilliseconds = 30000.0;
#else
constexpr double kRunMilliseconds = 10000.0;
#endif

TEST (MultiOutputFuzz, RandomParametersAndBlockSizesStayFinite)
{
    TempHome home;
    MultiOutputProcessor processor;
    ASSERT_TRUE (processor.multiOutputBuild);
    processor.stopTimer();

    constexpr int maxBlock = 2048;
    processor.prepareToPlay (44100.0, maxBlock);

    const auto& parameters = processor.getParameters();
    juce::Random random (0x4b616c46);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), maxBlock);
    juce::MidiBuffer midi;
    long blocks = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + kRunMilliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // Now and then a block longer than the host promised.
        const int samples = random.nextInt (50) == 0 ? maxBlock + random.nextInt (maxBlock)
                                                     : random.nextInt ({ 1, maxBlock + 1 });
        if (buffer.getNumSamples() < samples)
            buffer.setSize (buffer.getNumChannels(), samples);

        RandomAutomation::beforeBlock (random, parameters, buffer, midi, samples);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), samples);
        processor.processBlock (view, midi);

        for (int c = 0; c < view.getNumChannels(); ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (std::isfinite (view.getSample (c, i))) << "channel " << c << ", sample " << i << ", block " << blocks;

        // The timer's work between blocks, as the message thread does it.
        if (++blocks % 16 == 0)
            processor.timerCallback();
    }

    EXPECT_GT (blocks, 20);
}
} // namespace multiOutputFuzzTest
