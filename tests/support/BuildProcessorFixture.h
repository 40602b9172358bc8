#pragma once

#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <functional>
#include <memory>
#include <vector>

namespace testing_support
{

// The two deliverables: the application's processor and the multi-output
// plug-in's.
enum class Build { application, plugIn };

// Processors of either build in a throw-away home with scripted dialogs. The
// test gives every timer tick itself, so their timers are stopped; their
// hosted instruments are released before they go, and they go before the
// home and the dialogs. What it offers is public, for the test's own helpers
// that are given the fixture.
class BuildProcessorFixture : public ::testing::Test
{
protected:
    explicit BuildProcessorFixture (SavedDeviceSetup::Mode deviceSetupMode)
        : savedDeviceSetup (deviceSetupMode)
    {
    }

    ~BuildProcessorFixture() override { releaseProcessors(); }

public:

    // A new processor of that build beside those made before.
    PluginProcessor& make (Build which)
    {
        if (which == Build::plugIn)
            processors.push_back (std::make_unique<MultiOutputProcessor>());
        else
            processors.push_back (std::make_unique<PluginProcessor>());

        auto& p = *processors.back();
        EXPECT_EQ (p.multiOutputBuild, which == Build::plugIn);

        p.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            p.getLayer (L)->stopTimer();

        return p;
    }

    // The same, as a host finds it before its first block: its scan has found
    // the installed test instruments (numInstruments of them), it is prepared,
    // and no dialog has been shown yet.
    PluginProcessor& makePrepared (Build which, int numInstruments, int blockSize)
    {
        auto& p = make (which);

        if (p.knownPlugins.getNumTypes() != numInstruments)
        {
            EXPECT_TRUE (p.rescanPlugins (false));
        }

        EXPECT_EQ (p.knownPlugins.getNumTypes(), numInstruments);

        p.prepareToPlay (44100.0, blockSize);
        preparedBlockSize = blockSize;
        dialogs.clear();
        return p;
    }

    // The newest processor: the one a test of one processor at a time is about.
    PluginProcessor& p() { return *processors.back(); }

    // Ticks of the newest processor's timer, each followed by one of every layer's.
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            p().timerCallback();
            for (int L = 0; L < NUM_LAYERS; ++L)
                p().getLayer (L)->timerCallback();
        }
    }

    // Silent blocks through the newest processor, of the size it was prepared for.
    void blocks (int count)
    {
        juce::AudioBuffer<float> buffer (p().getTotalNumOutputChannels(), preparedBlockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            midi.clear();
            p().processBlock (buffer, midi);
        }
    }

    // A load under way from its fade-out to the end of its fade-in, with
    // afterEachTick (a view's poll, say) after every tick of the newest
    // processor. False when the wait never ended.
    bool finishLoad (const std::function<void()>& afterEachTick = {})
    {
        const auto tickAndPoll = [&]
        {
            tick();
            if (afterEachTick)
                afterEachTick();
        };

        blocks (101);

        for (int t = 0; t < 100 && p().presetLoading; ++t)
            tickAndPoll();

        tickAndPoll();
        blocks (101);
        return ! p().presetLoading && ! p().loadInProgress;
    }

    // Every processor made so far goes, with its instruments.
    void releaseProcessors()
    {
        for (auto& p : processors)
            for (int L = 0; L < NUM_LAYERS; ++L)
                if (auto* layer = p->getLayer (L))
                    layer->hostedPlugin.reset();

        processors.clear();
    }

    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup;
    std::vector<std::unique_ptr<PluginProcessor>> processors;
    int preparedBlockSize = 0;
};

} // namespace testing_support
