/*
 * Constructs processors and asks them about their buses; no audio is rendered. Which deliverable a
 * processor becomes is settled while it is constructed, so a test picks one by class:
 * MultiOutputProcessor for the plug-in, a plain PluginProcessor for the application. The first
 * test spells out the bus name table in literals, and the plug-in tests after it index that table
 * and the processor's output buses with the same number. The later tests cover what prepareToPlay
 * leaves in place, which layouts are accepted and what a refused change does.
 */
#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "plugin/OutputBuses.h"
#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <vector>

// The buses of the two deliverables: the application's one stereo pair each
// way, the multi-output plug-in's stereo input and eight stereo outputs, and
// the layouts the plug-in accepts.

namespace outputBusesTest
{

using Set = juce::AudioChannelSet;

// GoogleTest builds a fresh fixture for each test. The members are constructed in the order
// declared and destroyed in reverse, so home is there before the other two and outlives them.
// Processors are locals of the test bodies and are gone before any of these members.
struct OutputBuses : public ::testing::Test
{
    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::kept };
};

// A play head that reports nothing; only its address matters.
struct SilentPlayHead final : public juce::AudioPlayHead
{
    // An empty Optional is JUCE's way of saying that no position is available.
    juce::Optional<PositionInfo> getPosition() const override { return {}; }
};

TEST_F (OutputBuses, TheTableNamesEachBusAfterItsChannelPair)
{
    // After the first bus, bus b is named after channels 2b+1 and 2b+2, counted from 1: bus 3
    // gives "7-8". Bus 0 breaks the pattern with "STEREO" where "1-2" would stand.
    const std::vector<juce::String> expected { "STEREO", "3-4", "5-6", "7-8", "9-10", "11-12", "13-14", "15-16" };
    // An assertion, because the loop below would read past the end of expected if the table had
    // more entries.
    ASSERT_EQ ((size_t) kNumOutputBuses, expected.size());

    for (int b = 0; b < kNumOutputBuses; ++b)
        EXPECT_EQ (juce::String (kKaleonOutputBusNames[b]), expected[(size_t) b]) << "bus " << b;
}

TEST_F (OutputBuses, ThePlugInHasAStereoInputAndEightActiveStereoOutputsInTableOrder)
{
    MultiOutputProcessor processor;
    ASSERT_TRUE (processor.multiOutputBuild);

    ASSERT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());

    ASSERT_EQ (processor.getBusCount (false), kNumOutputBuses);
    for (int b = 0; b < kNumOutputBuses; ++b)
    {
        // getBus gives null for an index out of range; the asserted count above keeps each b in
        // range.
        auto* bus = processor.getBus (false, b);
        EXPECT_EQ (bus->getName(), juce::String (kKaleonOutputBusNames[b]));
        EXPECT_EQ (bus->getCurrentLayout(), Set::stereo()) << "bus " << b;
        EXPECT_TRUE (bus->isEnabled());
    }

    // The totals add up the channels of the buses: one input of 2, and eight outputs of 2 each,
    // 16.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 16);

    // The count is fixed.
    EXPECT_FALSE (processor.canAddBus (false));
    EXPECT_FALSE (processor.canRemoveBus (false));
}

TEST_F (OutputBuses, OnlyProcessorsMadeByTheVst3WrapperAreThePlugIn)
{
    for (auto type : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_Standalone })
    {
        std::unique_ptr<PluginProcessor> processor;
        {
            // The wrapper type is in force for this block only, so the checks below see what the
            // processor kept from its construction.
            ScopedWrapperType scoped (type);
            processor = std::make_unique<PluginProcessor>();
        }
        EXPECT_FALSE (processor->multiOutputBuild) << type;
        EXPECT_EQ (processor->getBusCount (false), 1) << type;
    }

    // The plug-in's wrapper type is set only while the plug-in is made.
    MultiOutputProcessor plugIn;
    // Made while plugIn is still alive, so a wrapper type left set by the plug-in would show here.
    PluginProcessor application;
    EXPECT_TRUE (plugIn.multiOutputBuild);
    EXPECT_FALSE (application.multiOutputBuild);
}

TEST_F (OutputBuses, TheApplicationKeepsTwoInAndTwoOut)
{
    PluginProcessor processor;
    ASSERT_FALSE (processor.multiOutputBuild);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // A bus that is off counts no channels, so the totals are asked for only after prepareToPlay.
    EXPECT_FALSE (processor.getBus (false, 0)->isEnabledByDefault());

    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    // It plays by its own clock.
    EXPECT_EQ (processor.customPlayHead->hostPlayHead.load(), processor.customPlayHead.get());
}

TEST_F (OutputBuses, PreparingThePlugInKeepsItsSixteenOutputsAndTheHostsPlayHead)
{
    MultiOutputProcessor processor;
    SilentPlayHead hostHead;
    // Given before prepareToPlay, which must end with this address in hostPlayHead. The
    // application's processor ends with its own customPlayHead there instead.
    processor.setPlayHead (&hostHead);

    processor.prepareToPlay (48000.0, 128);

    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 16);
    for (int b = 0; b < kNumOutputBuses; ++b)
        EXPECT_TRUE (processor.getBus (false, b)->isEnabled()) << "bus " << b;
    EXPECT_EQ (processor.getSampleRate(), 48000.0);
    EXPECT_EQ (processor.getBlockSize(), 128);
    EXPECT_EQ (processor.customPlayHead->hostPlayHead.load(), &hostHead);
}

// A proposed layout: the input buses, then the output buses.
struct LayoutCase
{
    const char* what;
    // An empty list means no bus at all, which is not the same as a list holding a disabled bus.
    std::vector<Set> inputs, outputs;
    bool accepted;
};

std::vector<Set> stereoOutputs (int n) { return std::vector<Set> ((size_t) n, Set::stereo()); }

// The index is not checked: bus must lie from 0 to kNumOutputBuses - 1. With 5 and a disabled set,
// buses 0 to 4, 6 and 7 stay stereo.
std::vector<Set> eightOutputsWith (int bus, Set set)
{
    auto outputs = stereoOutputs (kNumOutputBuses);
    outputs[(size_t) bus] = set;
    return outputs;
}

TEST_F (OutputBuses, ThePlugInAcceptsStereoPairsOnlyAndAtMostEightOutputs)
{
    // Each refused row departs from the first row in one respect, so a failure points at one rule.
    // The last row has as many channels as stereo, which shows that the channel set is compared
    // and not just its size.
    const std::vector<LayoutCase> cases {
        { "stereo in, eight stereo out",         { Set::stereo() },   stereoOutputs (8), true },
        { "no input bus",                        {},                  stereoOutputs (8), true },
        { "disabled input",                      { Set::disabled() }, stereoOutputs (8), true },
        { "second input is not looked at",       { Set::stereo(), Set::mono() }, stereoOutputs (8), true },
        { "one stereo output alone",             { Set::stereo() },   stereoOutputs (1), true },
        { "mono input",                          { Set::mono() },     stereoOutputs (8), false },
        { "surround input",                      { Set::create5point1() }, stereoOutputs (8), false },
        { "nine outputs",                        { Set::stereo() },   stereoOutputs (9), false },
        { "no output",                           { Set::stereo() },   {},                false },
        { "one output disabled",                 { Set::stereo() },   eightOutputsWith (5, Set::disabled()), false },
        { "main output mono",                    { Set::stereo() },   eightOutputsWith (0, Set::mono()), false },
        { "an aux output surround",              { Set::stereo() },   eightOutputsWith (7, Set::create5point1()), false },
        { "main output as a two-channel set other than left/right",
                                                 { Set::stereo() },   eightOutputsWith (0, Set::discreteChannels (2)), false },
    };

    // One processor serves all the rows, since the query applies no layout and no row affects the
    // next.
    MultiOutputProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (const auto& s : c.inputs)
            layout.inputBuses.add (s);
        for (const auto& s : c.outputs)
            layout.outputBuses.add (s);

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST_F (OutputBuses, ARefusedLayoutLeavesThePlugInsBusesAsTheyWere)
{
    MultiOutputProcessor processor;

    EXPECT_FALSE (processor.setChannelLayoutOfBus (false, 3, Set::mono()));
    // This would leave output 0 stereo and the other seven disabled. A list of one stereo output
    // is accepted, but a disabled output within the list is not.
    EXPECT_FALSE (processor.disableNonMainBuses());
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 16);
    EXPECT_EQ (processor.getBus (false, 3)->getCurrentLayout(), Set::stereo());

    // Disabling the input is a layout the plug-in runs with.
    EXPECT_TRUE (processor.setChannelLayoutOfBus (true, 0, Set::disabled()));
    // The disabled bus counts 0 channels, so the total drops from 2.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
}

} // namespace outputBusesTest
