// KaleonMulti as a host meets it: the built VST3 bundle loaded from disk
// through JUCE's VST3 hosting. Each test carries the name of the pluginval
// check (strictness up to 10) that it stands for.

#include <gtest/gtest.h>

#include "plugin/HostedKaleonMulti.h"
#include "layers/VirtualInstrument.h"
#include "plugin/OutputBuses.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "support/RandomAutomation.h"
#include "support/RealPointer.h"
#include "support/TempHome.h"
#include "support/ProcessWindows.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"

#if ! KALEON_SANITIZER_RUNTIME
 #include "realtime/RealtimeWatch.h"
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <unistd.h>

namespace KaleonMultiHostTest
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

juce::MemoryBlock chunkOfInstance (juce::AudioPluginInstance& instance)
{
    return HostedKaleonMulti::chunkOf (HostedKaleonMulti::componentStateOf (hostState (instance)));
}

// One block of 16 output channels (the input pair carries a loud signal);
// the peak of each stereo bus.
std::array<float, kNumOutputBuses> playBlock (juce::AudioPluginInstance& instance, juce::MidiBuffer& midi, int samples = kBlock)
{
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), samples);

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.9f * std::sin (0.05f * (float) i));

    instance.processBlock (buffer, midi);

    std::array<float, kNumOutputBuses> peaks {};
    for (int b = 0; b < kNumOutputBuses && 2 * b + 1 < buffer.getNumChannels(); ++b)
        peaks[(size_t) b] = juce::jmax (buffer.getMagnitude (2 * b, 0, samples), buffer.getMagnitude (2 * b + 1, 0, samples));
    return peaks;
}

float loudest (const std::array<float, kNumOutputBuses>& peaks)
{
    return *std::max_element (peaks.begin(), peaks.end());
}

class KaleonMultiHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = HostedKaleonMulti::load (kRate, kBlock);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error.toStdString();
    }

    void TearDown() override
    {
        if (plugin.instance != nullptr)
            plugin.instance->releaseResources();
        plugin.instance.reset();
        pump (50);
    }

    void prepare (int blockSize = kBlock)
    {
        plugin.instance->setPlayConfigDetails (2, 16, kRate, blockSize);
        plugin.instance->prepareToPlay (kRate, blockSize);
    }

    // A fresh, prepared instance that finds the test instrument "Tarvel".
    void loadWithTestInstrument()
    {
        installTestInstrument ("Tarvel");
        plugin = HostedKaleonMulti::load (kRate, kBlock);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error.toStdString();
        prepare();
    }

    // Routes a layer or unit to a bus as the host would: the change reaches
    // the plug-in with the next block.
    void route (juce::AudioProcessorParameter& routing, int bus)
    {
        juce::MidiBuffer midi;
        routing.setValueNotifyingHost (OutputBuses::valueOfBus (bus));
        playBlock (*plugin.instance, midi);
    }

    TempHome home;
    HostedKaleonMulti plugin;
};
} // namespace KaleonMultiHostTest

using namespace KaleonMultiHostTest;

//==============================================================================
// pluginval: "Open plugin (cold)", "Open plugin (warm)", "Plugin info"
TEST_F (KaleonMultiHost, OpensColdAndWarmAndNamesItselfAsAVelmoraneInstrument)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "KaleonMulti");
    EXPECT_EQ (d.manufacturerName, "Velmorane");
    EXPECT_EQ (d.version, "1.1.3");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Instrument")) << d.category;
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 16);

    EXPECT_EQ (plugin.instance->getName(), "KaleonMulti");
    EXPECT_TRUE (plugin.instance->acceptsMidi());
    EXPECT_FALSE (plugin.instance->producesMidi());
    EXPECT_EQ (plugin.instance->getLatencySamples(), 0);

    // Warm: a second instance beside the first, and the first again after it.
    auto second = HostedKaleonMulti::load (kRate, kBlock);
    ASSERT_NE (second.instance, nullptr) << second.error.toStdString();
    EXPECT_EQ (second.instance->getName(), "KaleonMulti");
    second.instance.reset();
    EXPECT_EQ (plugin.instance->getName(), "KaleonMulti");
}

// pluginval: "Listing available buses", "Enabling/disabling buses", "Restoring default layout"
TEST_F (KaleonMultiHost, ShowsOneStereoInputAndEightNamedStereoOutputs)
{
    auto& p = *plugin.instance;
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), kNumOutputBuses);
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    for (int b = 0; b < kNumOutputBuses; ++b)
    {
        SCOPED_TRACE (b);
        auto* bus = p.getBus (false, b);
        EXPECT_EQ (bus->getName(), kKaleonOutputBusNames[b]);
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (bus->isEnabled());
    }

    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 16);

    // What a host may propose: a mono output or a mono input is refused and
    // leaves the layout as it was; the default layout is taken back.
    const auto defaultLayout = p.getBusesLayout();

    struct Proposal { const char* what; bool input; int bus; juce::AudioChannelSet set; bool accepted; };
    const Proposal proposals[] = {
        { "mono main output",     false, 0, juce::AudioChannelSet::mono(),   false },
        { "mono last output",     false, 7, juce::AudioChannelSet::mono(),   false },
        { "5.1 output",           false, 3, juce::AudioChannelSet::create5point1(), false },
        { "mono input",           true,  0, juce::AudioChannelSet::mono(),   false },
        { "stereo output again",  false, 2, juce::AudioChannelSet::stereo(), true },
    };

    for (const auto& proposal : proposals)
    {
        SCOPED_TRACE (proposal.what);
        auto layout = defaultLayout;
        (proposal.input ? layout.inputBuses : layout.outputBuses).getReference (proposal.bus) = proposal.set;
        EXPECT_EQ (p.setBusesLayout (layout), proposal.accepted);
        EXPECT_TRUE (p.getBusesLayout() == defaultLayout);
    }

    EXPECT_TRUE (p.setBusesLayout (defaultLayout));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 16);
}

// pluginval: "Automatable parameters", "Plugin programs"
TEST_F (KaleonMultiHost, ParametersAreFoundByNameAndShowTheirTexts)
{
    auto& p = *plugin.instance;
    const auto& parameters = p.getParameters();
    ASSERT_GT (parameters.size(), 1500);

    struct Expected { const char* name; const char* text; };
    const Expected expected[] = {
        { "Layer1 Outputs", "STEREO" },
        { "Layer2 Outputs", "3-4" },
        { "Layer3 Outputs", "5-6" },
        { "Layer4 Outputs", "7-8" },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        auto* parameter = plugin.parameterNamed (e.name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getCurrentValueAsText(), e.text);
    }

    // Every parameter has a text and a value inside 0..1 (the model's unused
    // slots have no name).
    for (auto* parameter : parameters)
    {
        SCOPED_TRACE (parameter->getParameterIndex());
        const auto value = parameter->getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << value;
        (void) parameter->getText (0.0f, 64);
        (void) parameter->getText (1.0f, 64);
    }

    // The plug-in keeps one program, which VST3 shows as no program list.
    EXPECT_LE (p.getNumPrograms(), 1);
}

// pluginval: "Plugin state", "Plugin state restoration"
TEST_F (KaleonMultiHost, AStateRoundTripThroughTheHostGivesBackTheSameChunk)
{
    prepare();
    auto& p = *plugin.instance;

    // A sound that differs from the defaults in a routing and a mixer value.
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    routing->setValueNotifyingHost (OutputBuses::valueOfBus (6));
    juce::MidiBuffer midi;
    playBlock (p, midi);   // the host hands parameter changes over in a block

    const auto before = chunkOfInstance (p);
    const auto savedHostState = hostState (p);
    ASSERT_GE (before.getSize(), (size_t) ChunkLayout::statesOffset (4, 1507)) << "no chunk in the host state";

    // Another routing, then the saved state back: the plug-in takes it on its
    // own message thread, so the test waits until the routing has come back.
    routing->setValueNotifyingHost (OutputBuses::valueOfBus (2));
    playBlock (p, midi);
    ASSERT_EQ (routing->getCurrentValueAsText(), "5-6");

    p.setStateInformation (savedHostState.getData(), (int) savedHostState.getSize());

    for (int i = 0; i < 100 && routing->getCurrentValueAsText() != "13-14"; ++i)
    {
        pump (20);
        playBlock (p, midi);
    }

    EXPECT_EQ (routing->getCurrentValueAsText(), "13-14") << "the host sees the restored value";
    const auto after = chunkOfInstance (p);
    ASSERT_EQ (after.getSize(), before.getSize());

    // The page value (parameter 2) is set by the reader; everything else
    // comes back byte for byte.
    const auto page = (size_t) ChunkLayout::valueOffset (4, 2);
    for (size_t i = 0; i < before.getSize(); ++i)
        if (i < page || i >= page + 4)
        {
            ASSERT_EQ (static_cast<const char*> (before.getData())[i], static_cast<const char*> (after.getData())[i])
                << "byte " << i;
        }

    // A garbage state changes nothing.
    const char garbage[] = "not a state at all";
    p.setStateInformation (garbage, (int) sizeof (garbage));
    const auto garbageState = HostedKaleonMulti::hostStateWithComponentState (juce::MemoryBlock (garbage, sizeof (garbage)));
    p.setStateInformation (garbageState.getData(), (int) garbageState.getSize());
    pump (100);
    EXPECT_EQ (routing->getCurrentValueAsText(), "13-14");
}

// A host reads the parameters back as soon as setState returns, and a user
// or automation may change one at once: the state must be in place by then,
// and nothing the plug-in still had waiting may overwrite the change later.
TEST_F (KaleonMultiHost, AStateIsInPlaceWhenTheHostsCallReturnsAndALaterEditSurvives)
{
    prepare();
    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    auto* volume = plugin.parameterNamed ("Master Volume");
    ASSERT_NE (routing, nullptr);
    ASSERT_NE (volume, nullptr);

    juce::MidiBuffer midi;
    routing->setValueNotifyingHost (OutputBuses::valueOfBus (6));
    volume->setValueNotifyingHost (0.25f);
    playBlock (p, midi);
    const auto saved = hostState (p);

    routing->setValueNotifyingHost (OutputBuses::valueOfBus (2));
    volume->setValueNotifyingHost (0.75f);
    playBlock (p, midi);

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (routing->getCurrentValueAsText(), "13-14");
    EXPECT_NEAR (volume->getValue(), 0.25f, 1.0e-6f);

    // The user's edit right after the load stays, through two seconds of
    // the plug-in's timer and audio.
    routing->setValueNotifyingHost (OutputBuses::valueOfBus (4));
    for (int i = 0; i < 100; ++i)
    {
        pump (20);
        playBlock (p, midi);
    }

    EXPECT_EQ (routing->getCurrentValueAsText(), "9-10");
    EXPECT_NEAR (volume->getValue(), 0.25f, 1.0e-6f);
}

// A state the plug-in refuses leaves everything as it was: the parameters,
// the instruments and what the host saves next. The plug-in says so in a box
// that does not wait, so the host can release it at once.
TEST_F (KaleonMultiHost, ARefusedStateChangesNothingAndTheInstanceCanGoAtOnce)
{
    tolerateXErrors();
    ASSERT_NO_FATAL_FAILURE (loadWithTestInstrument());

    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    route (*routing, 5);

    const auto good = chunkOfInstance (p);
    ASSERT_GE (good.getSize(), (size_t) ChunkLayout::statesOffset (4, 1507));

    auto withInt = [&good] (size_t offset, juce::int32 value)
    {
        juce::MemoryBlock bytes (good);
        bytes.copyFrom (&value, offset, 4);
        return bytes;
    };

    struct Case { const char* what; juce::MemoryBlock chunk; };
    const Case cases[] = {
        { "too short", juce::MemoryBlock (good.getData(), 40) },
        { "truncated in the values", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "a huge value count", withInt (ChunkLayout::numParametersOffset, 0x7fffffff) },
        { "a huge layer count", withInt (ChunkLayout::numLayersOffset, 0x7fffffff) },
        { "a hosted state larger than the chunk", withInt (ChunkLayout::sizesOffset, 0x7fffff00) },
        { "a negative hosted state size", withInt (ChunkLayout::sizesOffset + 4, -64) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = HostedKaleonMulti::hostStateWithComponentState (c.chunk);
        p.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (routing->getCurrentValueAsText(), "11-12");
        const auto after = chunkOfInstance (p);
        EXPECT_TRUE (after == good) << "the saved state is the one before";
    }

    // Released while the refusals' boxes are still on their way or up.
    const auto last = HostedKaleonMulti::hostStateWithComponentState (cases[0].chunk);
    p.setStateInformation (last.getData(), (int) last.getSize());
    plugin.instance->releaseResources();
    plugin.instance.reset();
    pump (300);
}

// The wrapper ends the state it hands the host with data of its own: its size
// as an int64, then "JUCEPrivateData". A damaged or forged project can hold any
// size there; one that does not fit inside the state refuses the state whole,
// and the host lives on.
TEST_F (KaleonMultiHost, AStateWhoseTrailerSizeDoesNotFitIsRefusedWhole)
{
    prepare();
    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    route (*routing, 6);
    const auto real = hostState (p);
    const auto realComponent = HostedKaleonMulti::componentStateOf (real);

    const std::string trailerName = "JUCEPrivateData";
    const auto trailer = trailerName.size() + sizeof (juce::int64);
    ASSERT_GT (realComponent.getSize(), trailer);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (realComponent.getData()) + realComponent.getSize() - trailerName.size(),
                            trailerName.data(), trailerName.size()), 0) << "the component state ends in no trailer";

    route (*routing, 2);
    const auto before = chunkOfInstance (p);

    // The largest size that fits leaves the int64 in front of the private data
    // and nothing of the plug-in's own bytes.
    const auto total = (juce::uint64) realComponent.getSize();
    const auto largestFitting = total - trailer - sizeof (juce::int64);

    struct Case { const char* what; juce::uint64 size; };
    const Case cases[] = {
        { "0x7fffffff",               0x7fffffffull },
        { "0xffffffff",               0xffffffffull },
        { "2^63 - 1",                 0x7fffffffffffffffull },
        { "2^63 + 16",                0x8000000000000010ull },
        { "2^64 - 1",                 0xffffffffffffffffull },
        { "the state's own size",     total },
        { "one past the largest",     largestFitting + 1 },
        { "the int64 in front too",   largestFitting + sizeof (juce::int64) },
        { "one past the state",       total + 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock forged (realComponent);
        const auto size = juce::ByteOrder::swapIfBigEndian (c.size);
        forged.copyFrom (&size, (int) (forged.getSize() - trailer), sizeof (size));

        const auto state = HostedKaleonMulti::hostStateWithComponentState (forged);
        p.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (routing->getCurrentValueAsText(), "5-6");
        EXPECT_TRUE (chunkOfInstance (p) == before) << "the saved state is the one before";
    }

    // The real state still applies. Each refusal above puts up a box on the
    // plug-in's message thread; where building them takes longer than the
    // two seconds a host's call waits for that thread (a debug build under
    // ThreadSanitizer, beside other tests), the state is taken on its next
    // timer tick instead, and the plug-in sends the new values out of its
    // next blocks. JUCE's VST3 host hands those to the plug-in's controller
    // only, not to its own parameters, so the plug-in is asked for the text
    // of the restored value: it has one only while it holds that value.
    p.setStateInformation (real.getData(), (int) real.getSize());
    const auto restored = OutputBuses::valueOfBus (6);
    juce::MidiBuffer midi;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    while (routing->getText (restored, 64) != "13-14" && std::chrono::steady_clock::now() < deadline)
    {
        pump (20);
        playBlock (p, midi);
    }

    EXPECT_EQ (routing->getText (restored, 64), "13-14");
}

// The private data in front of that trailer is a tree in JUCE's binary form,
// which the wrapper reads for its "Bypass". Crafted contents there (nesting
// without end, counts of 2^31 - 1, a name that never ends, more names than
// the wrapper ever writes) are refused or passed over at once: the host's
// call returns within a second, the host lives, the plug-in's own chunk
// still applies, and so does a real state afterwards.
TEST_F (KaleonMultiHost, CraftedPrivateDataInAStateReturnsAtOnceAndARealStateAppliesAfter)
{
    prepare();
    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    route (*routing, 6);
    const auto chunk = chunkOfInstance (p);
    route (*routing, 2);
    const auto real = hostState (p);

    // The wrapper's own data is what these bytes stand in for: a tree
    // "JUCEPrivateData" with its "Bypass".
    const std::string type = "JUCEPrivateData";
    const auto component = HostedKaleonMulti::componentStateOf (real);
    juce::int64 realSize = 0;
    const auto trailerAt = component.getSize() - type.size() - sizeof (juce::int64);
    std::memcpy (&realSize, static_cast<const char*> (component.getData()) + trailerAt, sizeof (realSize));
    ASSERT_GT (realSize, 0);
    const auto realPrivate = juce::ValueTree::readFromData (static_cast<const char*> (component.getData()) + trailerAt - realSize, (size_t) realSize);
    ASSERT_TRUE (realPrivate.hasType (type.c_str()) && realPrivate.hasProperty ("Bypass")) << realPrivate.toXmlString();

    const std::string end (1, '\0');
    const auto withBypass = [&] (const std::string& value) { return type + end + "\x01\x01" + "Bypass" + end + value + end; };
    std::string nested;
    for (int i = 0; i < 500000; ++i)
        nested.append ("\x01\x06\x07\x01\x01", 5);

    // Distinct names, each pooled as it is read: their cost grows with the
    // square of their number.
    std::string manyNames = type + end + "\x03" + std::string ("\x40\x0d\x03", 3);
    for (int i = 0; i < 200000; ++i)
        manyNames += "p" + std::to_string (i) + end + std::string (1, '\0');
    manyNames += std::string (1, '\0');

    struct Case { const char* what; std::string privateData; };
    const Case cases[] = {
        { "arrays nested 500,000 deep",          withBypass (nested) },
        { "an array claiming 2^31 - 1 values",   withBypass (std::string ("\x01\x06\x07\x04\xff\xff\xff\x7f", 8)) },
        { "a tree claiming 2^31 - 1 properties", type + end + "\x04\xff\xff\xff\x7f" },
        { "a name with no end",                  type + end + "\x01\x01" + "Bypass" },
        { "a type with no end",                  type },
        { "200,000 distinct property names",     manyNames },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryOutputStream crafted;
        crafted.write (chunk.getData(), chunk.getSize());
        crafted.writeInt64 (0);
        crafted.write (c.privateData.data(), c.privateData.size());
        crafted.writeInt64 ((juce::int64) c.privateData.size());
        crafted << type.c_str();

        const auto state = HostedKaleonMulti::hostStateWithComponentState (crafted.getMemoryBlock());
        const auto started = std::chrono::steady_clock::now();
        p.setStateInformation (state.getData(), (int) state.getSize());

        // Explicitly a bound: the call takes milliseconds. Under the
        // sanitizers every byte the state passes through costs many times
        // more (2.3 s was seen for the 2.5 MB of nesting under
        // AddressSanitizer); what the bound guards against took minutes or
        // ended the host.
       #if KALEON_SANITIZER_RUNTIME
        const auto bound = std::chrono::seconds (15);
       #else
        const auto bound = std::chrono::seconds (1);
       #endif
        EXPECT_LT (std::chrono::steady_clock::now() - started, bound);
        EXPECT_EQ (routing->getCurrentValueAsText(), "13-14") << "the plug-in's own chunk applied";

        p.setStateInformation (real.getData(), (int) real.getSize());
        EXPECT_EQ (routing->getCurrentValueAsText(), "5-6") << "a real state applies afterwards";
    }
}

// A state refused for its trailer is told as a chunk cut short is: each puts
// up one of the plug-in's boxes ("restoring chunk too short"), which waits
// for nothing.
TEST_F (KaleonMultiHost, AStateRefusedForItsTrailerIsToldAsAChunkCutShortIs)
{
    tolerateXErrors();

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display to show the plug-in's boxes on";

    prepare();
    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    route (*routing, 2);
    const auto component = HostedKaleonMulti::componentStateOf (hostState (p));
    const auto before = chunkOfInstance (p);

    const auto boxes = [] { return testing_support::mappedWindowsOfProcess (::getpid()).size(); };

    // Waits up to a few seconds for the boxes to reach this count.
    const auto boxesReach = [&boxes] (size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (boxes() < count && std::chrono::steady_clock::now() < deadline)
            pump (20);
        pump (200);
        return boxes();
    };

    const auto shown = boxes();

    // A chunk cut short, refused by the plug-in itself.
    const auto cutShort = HostedKaleonMulti::hostStateWithComponentState (juce::MemoryBlock (before.getData(), 40));
    p.setStateInformation (cutShort.getData(), (int) cutShort.getSize());
    ASSERT_EQ (boxesReach (shown + 1), shown + 1) << "a chunk cut short is told in one box";

    // Trailer sizes past the state, refused by the wrapper.
    const std::string trailerName = "JUCEPrivateData";
    const auto trailer = trailerName.size() + sizeof (juce::int64);
    const juce::uint64 sizes[] = { 0x7fffffffull, 0xffffffffffffffffull, (juce::uint64) component.getSize() };

    for (auto size : sizes)
    {
        juce::MemoryBlock forged (component);
        const auto stored = juce::ByteOrder::swapIfBigEndian (size);
        forged.copyFrom (&stored, (int) (forged.getSize() - trailer), sizeof (stored));
        const auto state = HostedKaleonMulti::hostStateWithComponentState (forged);
        p.setStateInformation (state.getData(), (int) state.getSize());
    }

    EXPECT_EQ (boxesReach (shown + 1 + std::size (sizes)), shown + 1 + std::size (sizes)) << "each refusal is told in one box";
    EXPECT_EQ (routing->getCurrentValueAsText(), "5-6");
    EXPECT_TRUE (chunkOfInstance (p) == before) << "the refusals changed nothing";
}

// Hosts hand states over on more than one thread. Before an editor attaches,
// the plug-in's message thread is its own: a state handed over while that
// thread is busy applying another waits its turn, and each call returns with
// its state in place. Once an editor has attached, the message thread is the
// host's UI thread; JUCE's host locks that thread while a worker thread hands
// a state over, and the call still returns, the state landing on the
// plug-in's next ticks.
TEST_F (KaleonMultiHost, StatesFromSeveralHostThreadsNeverDeadlock)
{
    tolerateXErrors();
    ASSERT_NO_FATAL_FAILURE (loadWithTestInstrument());

    auto& p = *plugin.instance;
    auto* routing = plugin.parameterNamed ("Layer3 Outputs");
    ASSERT_NE (routing, nullptr);
    juce::MidiBuffer midi;

    route (*routing, 7);
    const auto saved = hostState (p);
    route (*routing, 1);
    const auto other = hostState (p);

    // Without an editor: two host threads at once, again and again.
    for (int round = 0; round < 10; ++round)
    {
        std::atomic<bool> returned { false };
        std::thread worker ([&]
        {
            p.setStateInformation (other.getData(), (int) other.getSize());
            returned = true;
        });

        p.setStateInformation (saved.getData(), (int) saved.getSize());
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        // JUCE's host takes its own message thread's lock on the worker.
        while (! returned && juce::Time::getMillisecondCounter() < deadline)
            pump (5);

        ASSERT_TRUE (returned.load()) << "round " << round;
        worker.join();
    }

    p.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (routing->getCurrentValueAsText(), "15-16");

    // With the editor attached to the host's loop.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("KaleonMulti", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    pump (200);

    std::atomic<bool> returned { false };
    std::thread worker ([&]
    {
        p.setStateInformation (other.getData(), (int) other.getSize());
        returned = true;
    });

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! returned && juce::Time::getMillisecondCounter() < deadline)
        pump (10);

    const bool done = returned.load();
    if (done)
        worker.join();
    else
        worker.detach();
    ASSERT_TRUE (done) << "the worker's call never returned";

    for (int i = 0; i < 100 && routing->getCurrentValueAsText() != "3-4"; ++i)
    {
        pump (20);
        playBlock (p, midi);
    }

    EXPECT_EQ (routing->getCurrentValueAsText(), "3-4");

    window.clearContentComponent();
    window.setVisible (false);
    editor.reset();
    pump (50);
}

// pluginval: "Plugin state restoration" with hosted instruments
TEST_F (KaleonMultiHost, APresetAppliedThroughTheHostStateReloadsTheInstruments)
{
    // The preset, made by the engine in this program: the test instrument in
    // layer 0. The plug-in finds the same instrument in the same HOME.
    installTestInstrument ("Tarvel");
    juce::MemoryBlock preset;
    {
        PluginProcessor engine;
        ASSERT_TRUE (engine.rescanPlugins (false));
        const auto types = engine.knownPlugins.getTypes();
        ASSERT_EQ (types.size(), 1);
        const auto name = juce::String ("Tarvel");
        for (int i = 0; i < NAME_SLOTS; ++i)
            engine.setParameter (layerBase (0) + LAYER_PLUGIN_NAME + i, i < name.length() ? (float) name[i] / 256.0f : 0.0f);
        ASSERT_TRUE (engine.getLayer (0)->loadPlugin (types.getReference (0)));
        engine.getStateInformation (preset);
    }

    // A plug-in started before the instrument existed still knows it only
    // after a rescan; this one starts now.
    plugin = HostedKaleonMulti::load (kRate, kBlock);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error.toStdString();
    prepare();
    auto& p = *plugin.instance;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    EXPECT_EQ (loudest (playBlock (p, midi)), 0.0f) << "no instrument yet, and the input never reaches an output";

    const auto state = HostedKaleonMulti::hostStateWithComponentState (preset);
    p.setStateInformation (state.getData(), (int) state.getSize());
    pump (500);

    const auto chunk = chunkOfInstance (p);
    ASSERT_FALSE (chunk.isEmpty());
    juce::int32 layer0Size = 0;
    chunk.copyTo (&layer0Size, ChunkLayout::sizesOffset, 4);
    EXPECT_GT (layer0Size, 0) << "layer 0 holds an instrument again";

    // The instrument plays: its sine comes out of the first bus.
    float peak = 0.0f;
    for (int b = 0; b < 200 && peak == 0.0f; ++b)
    {
        midi.clear();
        if (b % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
        peak = playBlock (p, midi)[0];
        pump (5);
    }
    EXPECT_GT (peak, 0.01f);
}

// pluginval: "Editor", "Open editor whilst processing"
TEST_F (KaleonMultiHost, TheEditorOpensAndClosesTenTimesWhileAudioRuns)
{
    tolerateXErrors();
    prepare();
    auto& p = *plugin.instance;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::MidiBuffer midi;
        while (! stop)
        {
            midi.clear();
            playBlock (p, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::DocumentWindow window ("KaleonMulti", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pump (150);

        EXPECT_GT (editor->getWidth(), 100);
        EXPECT_GT (editor->getHeight(), 100);

        window.clearContentComponent();
        window.setVisible (false);
        editor.reset();
        pump (50);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 10);
}

// The plug-in end to end: its editor inside the host's window takes a real
// click from the X server (XTEST), and the page it switches to reaches the
// host as a parameter change.
TEST_F (KaleonMultiHost, RealPointerClickOnTheEffectsKeyReachesTheHost)
{
    tolerateXErrors();
    RealPointer pointer;
    if (! pointer.isAvailable())
        GTEST_SKIP() << "no X display with XTEST";

    prepare();
    auto& p = *plugin.instance;
    auto* page = p.getParameters()[2];
    ASSERT_GT (std::abs (page->getValue() - 0.1f), 0.05f) << "not on the effects page yet";

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::DocumentWindow window ("KaleonMulti", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (0);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    window.toFront (true);
    pump (500);

    // The effects key of the header at the editor's opening scale (0.5):
    // the layout places it at (567, 60) base units, twice the scale.
    ASSERT_EQ (editor->getWidth(), 1110) << "the editor opens at scale 0.5";
    const auto key = editor->getScreenPosition() + juce::Point<int> (567 + 28, 60 + 12);
    pointer.moveTo (key);
    pump (100);
    pointer.press();
    pump (100);
    pointer.release();

    for (int i = 0; i < 40 && std::abs (page->getValue() - 0.1f) > 1.0e-4f; ++i)
        pump (50);

    EXPECT_NEAR (page->getValue(), 0.1f, 1.0e-4f) << "the effects page, as the host sees it";

    window.clearContentComponent();
    window.setVisible (false);
    editor.reset();
    pump (50);
}

// pluginval: "Audio processing", "Fuzz parameters", "Automation",
// "Allocations during process" (the real-time watch); the sanitizers check
// the same road in the engine tests. The sanitizer builds have no watch
// (their runtime owns the allocator and the locks) and leave this out.
#if ! KALEON_SANITIZER_RUNTIME
TEST_F (KaleonMultiHost, RandomParametersAndBlockSizesForThirtySecondsStayFiniteAndNeverAllocate)
{
    constexpr int maxBlock = 2048;
    prepare (maxBlock);
    auto& p = *plugin.instance;
    const auto& parameters = p.getParameters();
    juce::Random random (0x4b616c4d);

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto end = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    long blocksRun = 0;

    // The plug-in's calls are watched, not those of JUCE's hosting code
    // around it. Two places of JUCE's VST3 wrapper inside the plug-in work on
    // every block whatever the plug-in does: it takes its callback lock
    // around the processor, and JUCE 7.0.5 copies each bus's channel map
    // (with its small vector) as it lays out the host's buffers. The listener
    // lock of a parameter change sent to the host (a MIDI controller moving a
    // parameter) is the one the engine tests allow too; on its way the
    // wrapper asks whether it runs on the message thread, which JUCE 7.0.5
    // answers under a mutex.
    RealtimeWatch::countOnlyCodeIn ("/KaleonMulti.vst3/");
    const auto wrapper = HostedKaleonMulti::loadedFunctions ({ "juce::JuceVST3Component::process",
                                                               "juce::ClientBufferMapperData<float>::",
                                                               "juce::AudioProcessorParameter::sendValueChangedMessageToListeners",
                                                               "juce::AudioProcessorParameter::getListenerLocked",
                                                               "juce::AudioProcessor::getListenerLocked",
                                                               "juce::AudioProcessor::getNumListenersLocked",
                                                               "juce::MessageManager::isThisTheMessageThread" });
    ASSERT_GE (wrapper.size(), 3u) << "the wrapper's functions are not in the plug-in's symbol table";
    for (const auto& range : wrapper)
        ASSERT_TRUE (RealtimeWatch::treatAsFramework (range.begin, range.end)) << range.name;
    RealtimeWatch::reset();

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const int samples = random.nextInt ({ 1, maxBlock + 1 });

        // Random parameter changes between blocks, as a host's automation
        // gives them (the routing, volume and send values among them as often
        // as any other), notes, controllers and noise.
        RandomAutomation::beforeBlock (random, parameters, buffer, midi, samples);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), samples);
        {
            const RealtimeWatch::Scope watch;
            p.processBlock (view, midi);
        }

        for (int c = 0; c < view.getNumChannels(); ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (std::isfinite (view.getSample (c, i))) << "channel " << c << ", sample " << i << ", block " << blocksRun;

        if (++blocksRun % 64 == 0)
            pump (1);
    }

    RealtimeWatch::countOnlyCodeIn (nullptr);
    EXPECT_TRUE (RealtimeWatch::clean()) << RealtimeWatch::describe();
    EXPECT_GT (blocksRun, 100);
}
#endif
