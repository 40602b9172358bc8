#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "layerui/PluginWindow.h"
#include "platform/AtomicFile.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/BuildProcessorFixture.h"
#include "support/ChunkBytes.h"
#include "support/Display.h"
#include "support/HostedStates.h"
#include "support/FakeInstrument.h"
#include "support/MessageLoop.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The plug-in's timing of host chunks and preset loads, counted in ticks of
// the processor's timer (every timer is stopped and ticked by hand): a chunk
// that waits for an editor window, the instruments' states restored as the
// chunk is applied, the wait before the fade-in, and chunks that a host hands
// over on a thread of its own.

namespace MultiPresetTimingTest
{
constexpr int kBlockSize = 512;
constexpr int kSizes = 88;                 // the hosted-state sizes in a chunk
constexpr int kPresetName = 24;            // the preset name field
constexpr int kValues = kSizes + 16;       // the values of a four-layer chunk
constexpr int kChunkWithoutStates = kValues + 4 * NUM_HOST_PARAMETERS;
const juce::String kDefaultBank = "99 Default Preset";

using testing_support::Build;
using testing_support::BuildProcessorFixture;
using testing_support::hasDisplay;

using ChunkBytes::putInt;
using ChunkBytes::putFloat;

int valueOffset (int index) { return kValues + 4 * index; }

float nameCode (const juce::String& name, int i)
{
    return i < name.length() ? (float) name[i] / 256.0f : 0.0f;
}

using HostedStates::nameLayer;

// The bytes a FakeInstrument reads as its state: a program, its parameter
// values, then filler up to the size asked for.
juce::MemoryBlock fakeState (int size, int program, std::vector<float> values)
{
    juce::MemoryOutputStream out;
    out.writeInt (program);
    out.writeInt ((int) values.size());
    for (auto v : values)
        out.writeFloat (v);
    while ((int) out.getDataSize() < size)
        out.writeByte (0x5a);
    return out.getMemoryBlock();
}

// Calls setStateInformation with the chunk on a thread of its own, as a host
// does, and runs the message loop until the call has returned.
bool setStateFromHostThread (PluginProcessor& p, const juce::MemoryBlock& chunk,
                             std::function<void()> whileWaiting = {})
{
    std::atomic<bool> returned { false };
    std::thread host ([&p, &chunk, &returned]
    {
        juce::MemoryBlock hostsBuffer (chunk);
        p.setStateInformation (hostsBuffer.getData(), (int) hostsBuffer.getSize());
        returned = true;
    });

    if (whileWaiting)
        whileWaiting();

    const bool done = runMessageLoopUntil ([&returned] { return returned.load(); }, 20000);
    host.join();
    return done;
}

//==============================================================================
// A prepared processor of either build in a throw-away home whose scan found
// "Tarvel" and "Ossel". The tests give every timer tick and audio block.
class MultiPresetTiming : public BuildProcessorFixture
{
public:
    MultiPresetTiming() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    void SetUp() override
    {
        installTestInstrument ("Tarvel");
        installTestInstrument ("Ossel");
        build (Build::plugIn);
    }

    void TearDown() override { releaseProcessors(); }

    // A new processor of that build in place of the one before.
    void build (Build which)
    {
        releaseProcessors();
        makePrepared (which, 2, kBlockSize);
    }

    VirtualInstrument& layer (int L) { return *p().getLayer (L); }
    juce::AudioPluginInstance* instance (int L) { return layer (L).hostedPlugin.get(); }

    bool load (int L, const juce::String& name)
    {
        return HostedStates::loadByName (p(), L, name);
    }

    // An editor window listed for layer L's instrument.
    void openWindow (int L)
    {
        tolerateXErrors();
        activePluginWindows.add (new PluginWindow (layer (L).pluginName, instance (L)));
    }

    TestInstrumentProtocol::State stateOf (int L)
    {
        auto state = instance (L) != nullptr ? currentTestInstrumentState (*instance (L)) : std::nullopt;
        EXPECT_TRUE (state.has_value()) << "layer " << L;
        return state.value_or (TestInstrumentProtocol::State {});
    }

    // How many states the instrument of layer L has taken since it was made.
    int statesTaken (int L)
    {
        auto report = instance (L) != nullptr ? testInstrumentReport (*instance (L)) : std::nullopt;
        return report.has_value() ? report->chunksAccepted : -1;
    }

    // The chunk of a sound with Tarvel in layer 0 (program 2, a parameter
    // changed) and Ossel in layer 2 (program 3), named "Host Sound"; the
    // processor is then left with another sound: Ossel alone in layer 1.
    juce::MemoryBlock hostChunk()
    {
        EXPECT_TRUE (load (0, "Tarvel"));
        instance (0)->getParameters()[7]->setValue (0.4f);
        instance (0)->setCurrentProgram (2);
        EXPECT_TRUE (load (2, "Ossel"));
        instance (2)->setCurrentProgram (3);
        p().setParameter (PARAM_MASTER_VOLUME, 0.5f);
        p().presetName = "Host Sound";
        tarvelParameters = stateOf (0).parameters;

        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);

        layer (0).unloadPluginNow();
        layer (2).unloadPluginNow();
        nameLayer (p(), 0, {});
        nameLayer (p(), 2, {});
        EXPECT_TRUE (load (1, "Ossel"));
        p().setParameter (PARAM_MASTER_VOLUME, 0.8f);
        p().presetName = "Before";
        return chunk;
    }

    // A new plug-in processor left with the other sound of hostChunk()
    // (Ossel in layer 1, "Before"), its instrument's editor window open when
    // asked; gives the host's chunk.
    juce::MemoryBlock freshHostChunk (bool windowOpen = false)
    {
        build (Build::plugIn);
        auto chunk = hostChunk();

        if (windowOpen)
            openWindow (1);

        return chunk;
    }

    // Whether a case that needs an editor window can run: without an X
    // display it fails, saying so, and the caller goes on to the next case.
    static bool displayFor (bool windowNeeded)
    {
        if (windowNeeded && ! hasDisplay())
        {
            ADD_FAILURE() << "an editor window needs an X display; run under xvfb-run";
            return false;
        }

        return true;
    }

    // The sound of hostChunk() is in place, instruments, states and programs.
    void expectHostSound()
    {
        EXPECT_EQ (p().presetName, "Host Sound");
        EXPECT_EQ (layer (0).pluginName, "Tarvel");
        EXPECT_FALSE (layer (1).hasInstrument());
        EXPECT_EQ (layer (2).pluginName, "Ossel");
        EXPECT_FLOAT_EQ (p().getParameter (PARAM_MASTER_VOLUME), 0.5f);
        EXPECT_EQ (stateOf (0).parameters, tarvelParameters);
        EXPECT_EQ (stateOf (0).program, 2);
        EXPECT_EQ (stateOf (2).program, 3);
        EXPECT_EQ (p().hostedStateCountdown, -1) << "nothing is kept for later";
        EXPECT_EQ (p().pendingHostedStatesSize, 0u);
    }

    // A chunk with no instruments whose preset name is the given one.
    juce::MemoryBlock emptyChunkNamed (const juce::String& name)
    {
        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);
        std::memset (static_cast<char*> (chunk.getData()) + kPresetName, 0, 32);
        std::memcpy (static_cast<char*> (chunk.getData()) + kPresetName, name.toRawUTF8(), (size_t) juce::jmin (32, name.length()));
        return chunk;
    }

    // Runs a preset load's fade-out to its end.
    bool fadeOut()
    {
        blocks (101);
        return ! p().fadeOutActive && p().mixGains[PluginProcessor::FADE_GAIN] == 0.0f;
    }

    // Ticks until the preset file has been reloaded; the number of that tick.
    int ticksUntilReload (int limit = 80)
    {
        const int waitAfterReload = p().multiOutputBuild ? 20 : 10;

        for (int t = 1; t <= limit; ++t)
        {
            tick();
            if (p().loadEndCountdown == waitAfterReload)
                return t;
        }

        return -1;
    }

    // From now: presetLoading holds for `ticks` - 1 ticks, the next ends it
    // and starts the fade-in.
    void expectLoadEndsAfter (int ticks)
    {
        for (int t = 1; t < ticks; ++t)
        {
            tick();
            ASSERT_TRUE (p().presetLoading) << "tick " << t;
            ASSERT_FALSE (p().fadeInActive) << "tick " << t;
        }

        p().guiRebuildRequest = false;
        tick();
        EXPECT_FALSE (p().presetLoading);
        EXPECT_TRUE (p().fadeInActive);
        EXPECT_TRUE (p().guiRebuildRequest);
        EXPECT_EQ (p().loadEndCountdown, -1);
    }

    juce::MemoryBlock saveAs (const juce::String& preset)
    {
        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);
        EXPECT_TRUE (writeFileAtomically (PresetPaths::presetFile (p().bankFolder, kDefaultBank, preset), chunk));
        return chunk;
    }

    std::vector<float> tarvelParameters;
};

//==============================================================================
TEST_F (MultiPresetTiming, AHostChunkIsAppliedAtOnceOrOnTheFiftyFirstTickWithTheInstrumentsStates)
{
    struct Case
    {
        const char* what;
        bool windowOpen;
    };

    for (const auto& c : { Case { "no editor window open", false }, Case { "an editor window open", true } })
    {
        SCOPED_TRACE (c.what);

        if (! displayFor (c.windowOpen))
            continue;

        const auto chunk = freshHostChunk (c.windowOpen);
        auto* shown = instance (1);

        {
            // The host's buffer goes as soon as the call returns.
            juce::MemoryBlock hostsBuffer (chunk);
            p().setStateInformation (hostsBuffer.getData(), (int) hostsBuffer.getSize());
        }

        EXPECT_EQ (p().pluginWindowWasOpen.load(), c.windowOpen) << "the next preset load waits for a closed window too";

        if (c.windowOpen)
        {
            EXPECT_FALSE (PluginWindow::hasWindowFor (shown));
            EXPECT_EQ (p().deferredChunkCountdown, 50);

            for (int t = 1; t <= 50; ++t)
            {
                tick();
                ASSERT_EQ (p().presetName, "Before") << "tick " << t;
            }

            EXPECT_FALSE (layer (1).hasInstrument()) << "unloaded ten ticks after its window closed";
            tick();
        }

        expectHostSound();
        EXPECT_EQ (statesTaken (0), 1);
        EXPECT_EQ (p().deferredChunkCountdown, -1);
        EXPECT_TRUE (p().presetLoading);
        EXPECT_EQ (p().loadEndCountdown, 20);

        expectLoadEndsAfter (20);

        // The fade gain is still 1: the next block ends the fade-in.
        blocks (1);
        EXPECT_FALSE (p().fadeInActive);

        tick (60);
        EXPECT_EQ (statesTaken (0), 1) << "applied once";
        EXPECT_EQ (p().presetName, "Host Sound");
    }
}

TEST_F (MultiPresetTiming, APresetLoadReloadsAfterOneOrFiftyTicksAndFadesInTwentyTicksLater)
{
    struct Case
    {
        const char* what;
        bool windowOpen;
        const char* preset;
        int reloadTick;
    };

    const std::vector<Case> cases {
        { "no editor window",              false, "Pad",  3 },
        { "an editor window closed",       true,  "Pad",  52 },
        { "a preset file that is missing", false, "Gone", 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (! displayFor (c.windowOpen))
            continue;

        build (Build::plugIn);

        // The preset: Tarvel on program 1 with a parameter of its own changed.
        ASSERT_TRUE (load (0, "Tarvel"));
        instance (0)->getParameters()[9]->setValue (0.3f);
        instance (0)->setCurrentProgram (1);
        const auto saved = stateOf (0);
        saveAs ("Pad");
        p().bankFolder.getChildFile (kDefaultBank).getChildFile ("Gone.prm").deleteFile();

        // The sound before: Ossel in layer 1.
        layer (0).unloadPluginNow();
        nameLayer (p(), 0, {});
        ASSERT_TRUE (load (1, "Ossel"));
        if (c.windowOpen)
            openWindow (1);

        p().loadPreset (c.preset);
        EXPECT_EQ (p().pluginWindowWasOpen.load(), c.windowOpen);

        ASSERT_TRUE (fadeOut());
        EXPECT_EQ (p().fadeOutCountdown, c.windowOpen ? 50 : 1);
        EXPECT_FALSE (p().pluginWindowWasOpen);

        ASSERT_EQ (ticksUntilReload(), c.reloadTick);
        EXPECT_EQ (p().hostedStateCountdown, -1);
        EXPECT_FALSE (layer (1).hasInstrument());

        if (juce::String (c.preset) == "Pad")
        {
            // The instrument has its state and program with the reload.
            EXPECT_TRUE (dialogs.shown().empty());
            EXPECT_EQ (layer (0).pluginName, "Tarvel");
            EXPECT_EQ (stateOf (0).parameters, saved.parameters);
            EXPECT_EQ (stateOf (0).program, 1);
        }
        else
        {
            EXPECT_EQ (dialogs.messages(), juce::StringArray ("Could not load Presert file: " + kDefaultBank + "/Gone"));
        }

        expectLoadEndsAfter (20);

        blocks (101);
        EXPECT_FALSE (p().loadInProgress);
        EXPECT_EQ (p().mixGains[PluginProcessor::FADE_GAIN], 1.0f);
        dialogs.clear();
    }
}

// With no audio device running (no sound card, no JACK server, a host that
// stopped calling) no block comes to step the fades: the timer carries them
// on after a few idle ticks, and the load ends with the preset in place. A
// device that delivers blocks, however rarely, keeps the fades to itself.
TEST_F (MultiPresetTiming, APresetLoadEndsWithoutAnAudioDeviceAndWaitsForASlowOne)
{
    struct Case
    {
        const char* what;
        Build build;
        int blocksBeforeStop;  // blocks of the fade-out before the device stops
        int ticksPerBlock;     // 0: no block after the stop
    };

    const Case cases[] = {
        { "application, no device at all",          Build::application, 0,  0 },
        { "plug-in, no block at all",               Build::plugIn,      0,  0 },
        { "application, device stops mid fade-out", Build::application, 50, 0 },
        { "plug-in, a block every seven ticks",     Build::plugIn,      0,  7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build (c.build);

        ASSERT_TRUE (load (0, "Tarvel"));
        instance (0)->setCurrentProgram (2);
        saveAs ("Pad");
        layer (0).unloadPluginNow();
        nameLayer (p(), 0, {});

        p().loadPreset ("Pad");
        ASSERT_TRUE (p().fadeOutActive);
        blocks (c.blocksBeforeStop);
        const float gainAtStop = p().mixGains[PluginProcessor::FADE_GAIN];

        int blocksRun = 0;
        int t = 0;
        for (; t < 2000 && p().loadInProgress; ++t)
        {
            tick();

            if (c.ticksPerBlock > 0 && t % c.ticksPerBlock == 0)
            {
                blocks (1);
                ++blocksRun;
            }

            // A slow device steps every fade itself, one step per block.
            if (c.ticksPerBlock > 0 && p().fadeOutActive)
            {
                ASSERT_NEAR (p().mixGains[PluginProcessor::FADE_GAIN], gainAtStop - 0.01f * (float) blocksRun, 1.0e-4f) << "tick " << t;
            }
        }

        EXPECT_FALSE (p().loadInProgress) << "the load still waits after " << t << " ticks";
        EXPECT_FALSE (p().presetLoading);
        EXPECT_EQ (p().mixGains[PluginProcessor::FADE_GAIN], 1.0f);
        EXPECT_TRUE (dialogs.shown().empty());
        ASSERT_EQ (layer (0).pluginName, "Tarvel");
        EXPECT_EQ (stateOf (0).program, 2);
        if (c.ticksPerBlock > 0)
        {
            EXPECT_GE (blocksRun, 202) << "both fades ran on the device's blocks";
        }

        // The next request is taken again.
        p().loadPreset ("Pad");
        EXPECT_TRUE (p().fadeOutActive);
        blocks (101);
        for (int i = 0; i < 400 && p().loadInProgress; ++i)
        {
            tick();
            blocks (1);
        }
        EXPECT_FALSE (p().loadInProgress);
    }
}

TEST_F (MultiPresetTiming, EachLayerTakesItsOwnStateAndStoredProgramFromBehindTheValues)
{
    // Sizes 0, 1200, 0 and 800: layer 1 takes the 1200 bytes right behind the
    // values, layer 3 the 800 after them; layers 0 and 2 are emptied. Layer 1
    // is on 0.5 of 8 programs (program 4), layer 3 on 0.53 of 100, which a
    // truncated single-precision product would make 52.
    struct Case
    {
        const char* what;
        bool layer1Known;
    };

    for (const auto& c : { Case { "both instruments found", true }, Case { "layer 1's instrument missing", false } })
    {
        SCOPED_TRACE (c.what);
        build (Build::plugIn);

        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);
        ASSERT_EQ ((int) chunk.getSize(), kChunkWithoutStates);

        for (int i = 0; i < NAME_SLOTS; ++i)
        {
            putFloat (chunk, valueOffset (layerBase (1) + LAYER_PLUGIN_NAME + i), nameCode ("Fake A", i));
            putFloat (chunk, valueOffset (layerBase (3) + LAYER_PLUGIN_NAME + i), nameCode ("Fake B", i));
        }

        putFloat (chunk, valueOffset (layerBase (1) + LAYER_PROGRAM), 0.5f);
        putFloat (chunk, valueOffset (layerBase (3) + LAYER_PROGRAM), 0.53f);
        putInt (chunk, kSizes + 4, 1200);
        putInt (chunk, kSizes + 12, 800);
        const auto state1 = fakeState (1200, 7, { 0.25f, 0.75f });
        const auto state3 = fakeState (800, 70, { 0.125f, 0.625f });
        chunk.append (state1.getData(), state1.getSize());
        chunk.append (state3.getData(), state3.getSize());

        // What the layers hold before: an instrument in every layer.
        auto put = [this, &c] (int L, int programs, const juce::String& name) -> FakeInstrument&
        {
            auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0", "P1" }, programs, name);
            auto& ref = *fake;
            juce::PluginDescription description;
            ref.fillInPluginDescription (description);
            layer (L).hostedPlugin = std::move (fake);
            layer (L).pluginName = name;
            if (name != "Fake A" || c.layer1Known)
                p().knownPlugins.addType (description);
            return ref;
        };

        put (0, 1, "Fake C");
        auto& a = put (1, 8, "Fake A");
        put (2, 1, "Fake D");
        auto& b = put (3, 100, "Fake B");

        // Straight to the reader: taking the chunk would first unload every
        // layer, and these stand-ins cannot be loaded again by name.
        p().setStateInformationNow (chunk.getData(), (int) chunk.getSize());

        EXPECT_EQ (p().hostedStateSizes, (std::array<juce::int32, NUM_LAYERS> { 0, 1200, 0, 800 }));
        EXPECT_EQ (p().hostedStateCountdown, -1);
        EXPECT_FALSE (layer (0).hasInstrument());
        EXPECT_FALSE (layer (2).hasInstrument());

        if (c.layer1Known)
        {
            ASSERT_EQ (instance (1), &a);
            EXPECT_EQ (a.valueOf (0), 0.25f);
            EXPECT_EQ (a.valueOf (1), 0.75f);
            EXPECT_EQ (a.getCurrentProgram(), 4);
            EXPECT_TRUE (dialogs.shown().empty());
        }
        else
        {
            EXPECT_FALSE (layer (1).hasInstrument());
            EXPECT_TRUE (layer (1).pluginMissing);
            EXPECT_EQ (dialogs.messages(), juce::StringArray ("Cant find plugin Fake A"));
        }

        ASSERT_EQ (instance (3), &b);
        EXPECT_EQ (b.valueOf (0), 0.125f);
        EXPECT_EQ (b.valueOf (1), 0.625f);
        EXPECT_EQ (b.getCurrentProgram(), 53);

        dialogs.clear();
    }
}

// A host chunk that closes an editor window unloads the instruments as a
// preset load does: the next preset load waits the long count after its
// fade-out, however long after the chunk it comes, and the one after that
// the short count again.
TEST_F (MultiPresetTiming, AChunkThatClosedAWindowGivesTheNextPresetLoadTheLongWait)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    struct Case
    {
        const char* what;
        Build build;
        bool fromHostThread;
        int chunkWait;   // ticks before the deferred chunk is applied
        int loadEnd;     // ticks from the application to the fade-in
        int longWait;    // ticks from the end of the fade-out to the reload request
    };

    const std::vector<Case> cases {
        { "the application",                     Build::application, false, 10, 10, 10 },
        { "the plug-in",                         Build::plugIn,      false, 50, 20, 50 },
        { "the plug-in, chunk on a host thread", Build::plugIn,      true,  50, 20, 50 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        build (c.build);

        saveAs ("Empty");
        ASSERT_TRUE (load (0, "Tarvel"));
        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);

        openWindow (0);
        auto* shown = instance (0);

        if (c.fromHostThread)
        {
            ASSERT_TRUE (setStateFromHostThread (p(), chunk));
        }
        else
        {
            p().setStateInformation (chunk.getData(), (int) chunk.getSize());
        }

        EXPECT_FALSE (PluginWindow::hasWindowFor (shown));
        EXPECT_EQ (p().deferredChunkCountdown, c.chunkWait);
        EXPECT_TRUE (p().pluginWindowWasOpen);

        tick (c.chunkWait + 1);
        EXPECT_EQ (p().deferredChunkCountdown, -1);
        EXPECT_EQ (layer (0).pluginName, "Tarvel");
        expectLoadEndsAfter (c.loadEnd);
        blocks (1);
        tick (30);

        // No window is open now, yet the load waits as after a closed window.
        p().loadPreset ("Empty");
        ASSERT_TRUE (fadeOut());
        EXPECT_EQ (p().fadeOutCountdown, c.longWait);
        EXPECT_FALSE (p().pluginWindowWasOpen);
        EXPECT_EQ (ticksUntilReload(), c.longWait + 2);
        expectLoadEndsAfter (c.loadEnd);
        blocks (101);
        ASSERT_FALSE (p().loadInProgress);

        p().loadPreset ("Empty");
        ASSERT_TRUE (fadeOut());
        EXPECT_EQ (p().fadeOutCountdown, 1);
        EXPECT_EQ (ticksUntilReload(), 3);
    }
}

TEST_F (MultiPresetTiming, AChunkAppliedAtOnceDropsTheOneStillWaitingForAWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    // The first chunk: Tarvel in layer 0, "First"; the second: Ossel in layer 2, "Second".
    ASSERT_TRUE (load (0, "Tarvel"));
    p().presetName = "First";
    juce::MemoryBlock first;
    p().getStateInformation (first);
    layer (0).unloadPluginNow();
    nameLayer (p(), 0, {});

    ASSERT_TRUE (load (2, "Ossel"));
    p().presetName = "Second";
    juce::MemoryBlock second;
    p().getStateInformation (second);
    layer (2).unloadPluginNow();
    nameLayer (p(), 2, {});

    ASSERT_TRUE (load (1, "Ossel"));
    openWindow (1);

    p().setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (p().deferredChunkCountdown, 50);
    tick (5);

    // The window closed with the first call, so the second applies at once.
    p().setStateInformation (second.getData(), (int) second.getSize());
    EXPECT_EQ (p().deferredChunkCountdown, -1);
    EXPECT_EQ (p().deferredChunk.getSize(), 0u);
    EXPECT_EQ (p().presetName, "Second");
    EXPECT_FALSE (layer (1).hasInstrument()) << "its delayed unload was done at once";
    auto* ossel = instance (2);
    ASSERT_NE (ossel, nullptr);
    EXPECT_EQ (statesTaken (2), 1);

    tick (60);
    EXPECT_EQ (p().presetName, "Second");
    EXPECT_FALSE (layer (0).hasInstrument()) << "the first chunk never comes";
    EXPECT_EQ (instance (2), ossel);
    EXPECT_EQ (statesTaken (2), 1) << "the second chunk is not applied again";
}

TEST_F (MultiPresetTiming, ARefusedChunkLeavesTheLayersAndParametersAsTheyWere)
{
    auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0" }, 1, "Fake Held");
    auto* held = fake.get();
    juce::PluginDescription description;
    held->fillInPluginDescription (description);
    p().knownPlugins.addType (description);
    layer (1).hostedPlugin = std::move (fake);
    layer (1).pluginName = "Fake Held";

    // A chunk that would change every value and empty layer 1.
    juce::MemoryBlock base;
    p().getStateInformation (base);
    for (int i = 1; i < NUM_HOST_PARAMETERS; ++i)
        putFloat (base, valueOffset (i), 0.25f);

    struct Case
    {
        const char* what;
        int offset;          // where a damaging int goes, or -1
        juce::int32 value;
        int cutTo;           // the size it is cut to, or -1
        bool tooShort;
    };

    const std::vector<Case> cases {
        { "another magic",            0,         0x71767475, -1,   false },
        { "version 2",                20,        2,          -1,   false },
        { "cut in the values",        -1,        0,          3000, true },
        { "sizes beyond the chunk",   kSizes + 4, 16,        -1,   true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto chunk = base;
        if (c.offset >= 0)
            putInt (chunk, c.offset, c.value);
        if (c.cutTo >= 0)
            chunk.setSize ((size_t) c.cutTo);

        dialogs.clear();
        p().loadEndCountdown = -1;
        std::vector<float> before;
        for (auto& v : p().parameterValues)
            before.push_back (v.load());

        p().setStateInformation (chunk.getData(), (int) chunk.getSize());

        for (int i = 0; i < NUM_PARAMETERS; ++i)
            ASSERT_EQ (p().parameterValues[(size_t) i].load(), before[(size_t) i]) << "parameter " << i;

        EXPECT_EQ (instance (1), held);
        EXPECT_FALSE (layer (1).unloading);
        EXPECT_FALSE (p().pluginWindowWasOpen);
        EXPECT_EQ (p().deferredChunkCountdown, -1);
        EXPECT_EQ (dialogs.messages(), c.tooShort ? juce::StringArray ("restoring chunk too short") : juce::StringArray());
        // The wait text goes after the plug-in's wait, as after a chunk applied.
        EXPECT_EQ (p().loadEndCountdown, 20);
    }
}

//==============================================================================
// Requests that compete: the newest wins, and a host that saves meanwhile
// gets the sound that will be in place.

TEST_F (MultiPresetTiming, AHostChunkDuringAPresetLoadWinsOverThePresetsFile)
{
    struct Case
    {
        const char* what;
        std::function<void (MultiPresetTiming&)> advance; // from the load request
    };

    const Case cases[] = {
        { "fading out", [] (MultiPresetTiming& t) { t.blocks (50); } },
        { "waiting after the fade-out", [] (MultiPresetTiming& t) { ASSERT_TRUE (t.fadeOut()); } },
        { "with the reload asked for", [] (MultiPresetTiming& t)
          {
              ASSERT_TRUE (t.fadeOut());
              t.tick (2);
              ASSERT_TRUE (t.p().reloadRequest);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto chunk = freshHostChunk();
        saveAs ("Other");

        p().loadPreset ("Other");
        c.advance (*this);
        p().setStateInformation (chunk.getData(), (int) chunk.getSize());
        expectHostSound();

        // The load runs to its end without reading its file over the chunk.
        for (int i = 0; i < 400 && (p().presetLoading || p().loadInProgress); ++i)
        {
            blocks (1);
            tick();
        }

        EXPECT_FALSE (p().presetLoading);
        EXPECT_FALSE (p().loadInProgress);
        EXPECT_EQ (p().mixGains[PluginProcessor::FADE_GAIN], 1.0f);
        expectHostSound();
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST_F (MultiPresetTiming, AHostSavingDuringAPresetLoadGetsThePresetItWillHold)
{
    ASSERT_TRUE (load (1, "Ossel"));
    p().presetName = "Other";
    const auto file = saveAs ("Other");
    layer (1).unloadPluginNow();
    nameLayer (p(), 1, {});
    p().presetName = "Before";

    p().loadPreset ("Other");
    EXPECT_FALSE (layer (1).hasInstrument());

    auto saved = [this]
    {
        juce::MemoryBlock state;
        p().getStateInformation (state);
        return state;
    };

    blocks (50);
    EXPECT_TRUE (saved() == file) << "fading out";
    ASSERT_TRUE (fadeOut());
    EXPECT_TRUE (saved() == file) << "waiting to reload";

    ASSERT_GT (ticksUntilReload(), 0);
    EXPECT_EQ (layer (1).pluginName, "Ossel");
    EXPECT_EQ (p().presetName, "Other");

    // From now on the layers themselves hold the sound.
    ASSERT_TRUE (load (2, "Tarvel"));
    EXPECT_FALSE (saved() == file);
}

TEST_F (MultiPresetTiming, APresetLoadAskedForAfterAWaitingHostChunkWins)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    const auto chunk = hostChunk();
    saveAs ("Other");
    openWindow (1);
    p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (p().deferredChunkCountdown, 50);

    p().loadPreset ("Other");
    EXPECT_EQ (p().deferredChunkCountdown, -1);

    for (int i = 0; i < 400 && (p().presetLoading || p().loadInProgress); ++i)
    {
        blocks (1);
        tick();
    }

    EXPECT_EQ (p().presetName, "Other");
    EXPECT_EQ (layer (1).pluginName, "Ossel");
    EXPECT_FALSE (layer (0).hasInstrument());
}

TEST_F (MultiPresetTiming, ThePlugInsMessagesNeverWaitAndTheApplicationsDo)
{
    for (const auto which : { Build::plugIn, Build::application })
    {
        SCOPED_TRACE (which == Build::plugIn ? "plug-in" : "application");
        build (which);

        const char tooShort[] = { 'z', 't', 'v', 'q', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
        juce::MemoryBlock chunk (tooShort, sizeof (tooShort));
        ChunkBytes::putInt (chunk, 12, 1507);
        p().setStateInformation (chunk.getData(), (int) chunk.getSize());

        ASSERT_EQ (dialogs.messages(), juce::StringArray ("restoring chunk too short"));
        EXPECT_EQ (dialogs.shown().back().waited, which == Build::application);
    }
}

// A host may save on a worker thread while the message thread loads presets
// and chunks: every state it gets names a preset and bank that really were
// current (never a torn or half-replaced name), and nothing crashes.
TEST_F (MultiPresetTiming, AHostSavingOnAWorkerWhilePresetsAndChunksLoadGetsWholeNames)
{
    const juce::StringArray names { p().presetName.get(), "Before", "Chunk A", "Chunk B", "Other" };
    saveAs ("Other");
    std::vector<juce::MemoryBlock> chunks { emptyChunkNamed ("Chunk A"), emptyChunkNamed ("Chunk B") };

    std::atomic<bool> stop { false };
    std::atomic<int> saves { 0 }, strangeNames { 0 };
    juce::String firstStrange;
    std::thread host ([&]
    {
        while (! stop)
        {
            juce::MemoryBlock state;
            p().getStateInformation (state);

            if (state.getSize() > (size_t) kPresetName + 32)
            {
                const auto* field = static_cast<const char*> (state.getData()) + kPresetName;
                const auto name = juce::String::fromUTF8 (field, (int) strnlen (field, 32));

                if (! names.contains (name) && strangeNames++ == 0)
                    firstStrange = name;
            }

            ++saves;
        }
    });

    for (int round = 0; round < 30; ++round)
    {
        const auto& chunk = chunks[(size_t) (round % 2)];
        p().setStateInformation (chunk.getData(), (int) chunk.getSize());
        p().presetName = "Before";

        p().loadPreset ("Other");
        for (int i = 0; i < 400 && (p().presetLoading || p().loadInProgress); ++i)
        {
            blocks (1);
            tick();
        }
    }

    stop = true;
    host.join();
    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (strangeNames.load(), 0) << "the first: \"" << firstStrange << "\"";
}

// Until an editor attaches to a Linux host's run loop, JUCE's wrapper runs
// the plug-in's timers on a message thread of the plug-in's own, and passes
// on any value news heard there straight to the host's edit controller,
// which the host calls from its own UI thread only. The news of a chunk that
// waited for a window reaches the host through the audio thread instead.
TEST_F (MultiPresetTiming, ValueNewsFromThePlugInsOwnMessageThreadGoesThroughTheAudioThread)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    struct Recorder final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (index == PARAM_MASTER_VOLUME)
                heard.push_back ({ value, std::this_thread::get_id() });
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<float, std::thread::id>> heard;
    };

    // Stands in for the plug-in's own message thread for one timer tick.
    struct OwnMessageThread final : juce::Thread
    {
        explicit OwnMessageThread (PluginProcessor& p) : juce::Thread ("plug-in message thread"), processor (p) {}
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            EXPECT_TRUE (PluginProcessor::isOnPluginsOwnMessageThread());
            processor.timerCallback();
        }
        PluginProcessor& processor;
    };

    const auto chunk = hostChunk();   // master volume 0.5; 0.8 now
    openWindow (1);
    p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    tick (50);
    ASSERT_EQ (p().deferredChunkCountdown, 0);

    Recorder recorder;
    p().addListener (&recorder);

    {
        OwnMessageThread thread (p());
        thread.startThread();
        ASSERT_TRUE (thread.waitForThreadToExit (20000));
    }

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    EXPECT_FLOAT_EQ (p().getParameter (PARAM_MASTER_VOLUME), 0.5f);
    EXPECT_TRUE (recorder.heard.empty()) << "nothing was passed on from the plug-in's own message thread";

    blocks (1);
    ASSERT_EQ (recorder.heard.size(), 1u);
    EXPECT_FLOAT_EQ (recorder.heard[0].first, 0.5f);
    EXPECT_EQ (recorder.heard[0].second, std::this_thread::get_id());
    blocks (1);
    EXPECT_EQ (recorder.heard.size(), 1u) << "each change is passed on once";

    p().removeListener (&recorder);
}

//==============================================================================
// A host restoring a state on a thread of its own, while the message thread
// goes on with its loop.

TEST_F (MultiPresetTiming, AChunkFromAHostThreadIsInPlaceWhenTheCallReturns)
{
    struct Case
    {
        const char* what;
        bool windowOpen;
    };

    for (const auto& c : { Case { "no editor window open", false }, Case { "an editor window open", true } })
    {
        SCOPED_TRACE (c.what);

        if (! displayFor (c.windowOpen))
            continue;

        const auto chunk = freshHostChunk (c.windowOpen);
        auto* before = instance (1);

        ASSERT_TRUE (setStateFromHostThread (p(), chunk));

        if (c.windowOpen)
        {
            // The window went with its instrument; the chunk waits for it,
            // and a host that saves meanwhile gets back what it handed over.
            EXPECT_FALSE (PluginWindow::hasWindowFor (before));
            EXPECT_EQ (p().deferredChunkCountdown, 50);
            EXPECT_EQ (p().presetName, "Before");

            juce::MemoryBlock saved;
            p().getStateInformation (saved);
            EXPECT_TRUE (saved == chunk);
            tick (51);
        }
        else
        {
            EXPECT_EQ (p().deferredChunkCountdown, -1);
        }

        // Without a single tick when no window was open: the host reads the
        // parameters back as soon as the call returns.
        expectHostSound();
        EXPECT_EQ (statesTaken (0), 1);
        EXPECT_EQ (p().loadEndCountdown, 20);
        expectLoadEndsAfter (20);
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST_F (MultiPresetTiming, AChunkFromAHostThreadWaitsForABusyMessageThreadWithoutDeadlock)
{
    // The host's thread waits for the message thread to finish what it is
    // doing, whatever that is, and never the other way round.
    struct Case
    {
        const char* what;
        bool needsDisplay;
        std::function<void (MultiPresetTiming&)> keepBusy;
    };

    const Case cases[] = {
        { "in the processor's timer, applying a chunk that waited for a window", true,
          [] (MultiPresetTiming& t)
          {
              t.openWindow (1);
              auto older = t.emptyChunkNamed ("Older");
              t.p().setStateInformation (older.getData(), (int) older.getSize());
              t.tick (50);
              std::this_thread::sleep_for (std::chrono::milliseconds (50));
              t.tick(); // applies the waiting chunk while the host thread waits
          } },
        { "opening an instrument's editor window", true,
          [] (MultiPresetTiming& t)
          {
              std::this_thread::sleep_for (std::chrono::milliseconds (50));
              t.openWindow (1);
              PluginWindow::closeWindowFor (t.instance (1));
          } },
        { "telling the host of a parameter value", false,
          [] (MultiPresetTiming& t)
          {
              std::this_thread::sleep_for (std::chrono::milliseconds (50));
              t.p().setParameterNotifyingHost (PARAM_MASTER_VOLUME, 0.3f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (! displayFor (c.needsDisplay))
            continue;

        const auto chunk = freshHostChunk();
        ASSERT_TRUE (setStateFromHostThread (p(), chunk, [this, &c] { c.keepBusy (*this); }));

        // A machine so loaded that the message thread stayed busy past the
        // host thread's two-second wait withdraws the call: the chunk then
        // waits for the timer's next tick, and nothing else may have taken it.
        if (p().deferredChunkCountdown == 0)
        {
            EXPECT_NE (p().presetName, "Host Sound");
            tick();
        }

        // The host's chunk came last and is the sound now.
        expectHostSound();
        EXPECT_EQ (p().deferredChunkCountdown, -1);
    }
}

TEST_F (MultiPresetTiming, ChunksFromAHostThreadWhileTheTimerRunsEndWithTheNewest)
{
    // Every chunk the host hands over replaces the one still waiting; the
    // timer, ticking all the while, takes whichever is there. None may be
    // lost behind an older one, whatever the two threads' timing.
    constexpr int count = 200;
    std::vector<juce::MemoryBlock> chunks;
    for (int k = 1; k <= count; ++k)
        chunks.push_back (emptyChunkNamed ("Chunk " + juce::String (k)));

    std::atomic<bool> finished { false };
    std::thread host ([this, &chunks, &finished]
    {
        for (const auto& chunk : chunks)
        {
            p().setStateInformation (chunk.getData(), (int) chunk.getSize());
            std::this_thread::yield();
        }

        finished = true;
    });

    while (! finished)
    {
        tick();
        runMessageLoopFor (1);
    }

    host.join();
    tick();

    EXPECT_EQ (p().presetName, "Chunk " + juce::String (count));
    EXPECT_EQ (p().deferredChunkCountdown, -1);
    EXPECT_TRUE (dialogs.shown().empty());
}
} // namespace MultiPresetTimingTest
