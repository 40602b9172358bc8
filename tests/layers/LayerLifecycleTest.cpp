#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "layerui/PluginWindow.h"
#include "params/SharedGlobals.h"
#include "params/SharedTables.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "support/Display.h"
#include "support/HostedStates.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"
#include "support/SavedDeviceSetup.h"
#include "support/ObservedWindow.h"
#include "support/SignalMeasures.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"

#include <dlfcn.h>

#if KALEON_SANITIZER_BUILD
 #include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// Layers hosting the real VST 2 test instruments: loading them by the
// description the scan found, playing them through the processor, unloading
// them at once or after their editor window closed, and what a failed load
// leaves behind.

namespace
{
namespace Protocol = TestInstrumentProtocol;

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;

// A volume or send control at 0.63, as the defaults set every layer and the master.
float defaultGain()
{
    const float v = 0.63f;
    return v * v * v * 4.0f;
}

float expectedEasyAssign (int hostedIndex)
{
    return 0.5f + (float) hostedIndex / 65536.0f;
}

// Encodes multi-control menu item `menuId` as parameter PARAM_MULTI_TARGET + k holds it.
float multiMenuValue (int menuId)
{
    return 0.5f + (float) menuId / 65536.0f;
}


// Passes every dialog on to the scripted one and counts those raised off the
// message thread.
class ThreadNotingDialogs final : public DialogService
{
public:
    explicit ThreadNotingDialogs (DialogService& next) : inner (next), installed (*this) {}

    void showMessage (const juce::String& t, const juce::String& m) override            { note(); inner.showMessage (t, m); }
    void showWarning (const juce::String& t, const juce::String& m) override            { note(); inner.showWarning (t, m); }
    bool askOkCancel (const juce::String& t, const juce::String& m) override            { note(); return inner.askOkCancel (t, m); }
    bool askForText (const juce::String& t, const juce::String& m, juce::String& x) override { note(); return inner.askForText (t, m, x); }

    std::atomic<int> offMessageThread { 0 };

private:
    void note()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm == nullptr || ! mm->isThisTheMessageThread())
            ++offMessageThread;
    }

    DialogService& inner;
    DialogService::ScopedOverride installed;
};

//==============================================================================
// A processor whose scan found "Tarvel", "Thudra2" and "Ossel". The layers'
// timers are stopped: a test that needs ticks drives them itself. The audio
// settings that every processor shares are zeroed for the test and put back
// afterwards.
class LayerLifecycle : public ProcessorFixture
{
protected:
    void SetUp() override
    {

        ASSERT_EQ (installAndScan ({ "Tarvel", "Thudra2", "Ossel" }), 3);
        stopTimers();
        dialogs.clear();
    }


    juce::PluginDescription describe (const juce::String& name) const
    {
        return HostedStates::knownInstrument (processor, name).value_or (juce::PluginDescription());
    }

    bool load (int L, const juce::String& name)
    {
        return layer (L).loadPlugin (describe (name));
    }

    // A library that has made an instance stays loaded for the life of the
    // process, so an instrument's file broken after the scan is met only by
    // a later run, which takes the list the earlier one wrote. Standing in
    // for that: a working copy of the instrument in a folder whose files this
    // process has never loaded, described as the scan described `name`.
    juce::PluginDescription listedEarlier (const juce::String& name)
    {
        auto description = describe (name);
        const auto file = testInstrumentFolder().getChildFile ("Listed earlier").getChildFile (name + ".so");
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (replaceFile (testInstrumentBinary(), file));
        description.fileOrIdentifier = file.getFullPathName();
        return description;
    }

    // A new file in place of the old one, as an installer writes it.
    static bool replaceFile (const juce::File& from, const juce::File& to)
    {
        to.deleteFile();
        return from.copyFileTo (to);
    }

    Protocol::Report reportOf (int L)
    {
        auto* instance = layer (L).hostedPlugin.get();
        EXPECT_NE (instance, nullptr);
        auto report = instance != nullptr ? testInstrumentReport (*instance) : std::nullopt;
        EXPECT_TRUE (report.has_value());
        return report.value_or (Protocol::Report {});
    }

    // Runs whole blocks through the processor; midiPerBlock[b] goes with block b.
    juce::AudioBuffer<float> render (int numBlocks, const std::vector<juce::MidiBuffer>& midiPerBlock = {})
    {
        juce::AudioBuffer<float> out (2, numBlocks * kBlockSize);
        juce::AudioBuffer<float> block (2, kBlockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            auto midi = b < (int) midiPerBlock.size() ? midiPerBlock[(size_t) b] : juce::MidiBuffer();
            block.clear();
            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * kBlockSize, block, ch, 0, kBlockSize);
        }

        return out;
    }

    static juce::MidiBuffer noteOn (int note, int velocity)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
        return midi;
    }

    void tick (int L, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            layer (L).timerCallback();
    }

    std::vector<float> easyBlock (int L) const
    {
        std::vector<float> values;
        for (int i = 0; i < 2 * NUM_EASY_CONTROLS; ++i)
            values.push_back (stored (layerBase (L) + LAYER_EASY_VALUE + i));
        return values;
    }

    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
};
} // namespace

//==============================================================================
TEST_F (LayerLifecycle, LoadsACatalogueInstrumentByItsDescription)
{
    const int L = 2;
    const int B = layerBase (L);
    auto& l = layer (L);
    l.layoutName = "an earlier layout";

    ASSERT_TRUE (load (L, "Tarvel"));

    ASSERT_TRUE (l.hasInstrument());
    EXPECT_EQ (l.pluginName, "Tarvel");
    EXPECT_EQ (l.hostedPlugin->getName(), "Tarvel");
    EXPECT_FALSE (l.pluginMissing);
    EXPECT_TRUE (l.missingPluginName.isEmpty());
    EXPECT_FALSE (l.loading);
    EXPECT_FALSE (l.unloading);
    EXPECT_TRUE (l.layoutName.isEmpty());
    EXPECT_TRUE (dialogs.shown().empty());

    // The state size recorded is the size of the state the instrument gives.
    juce::MemoryBlock state;
    l.hostedPlugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    EXPECT_EQ ((size_t) l.hostedStateSize, state.getSize());

    // One name per hosted parameter; an empty name shows as "---".
    ASSERT_EQ (l.hostedParameterNames.size(), Protocol::kNumParameters);
    EXPECT_EQ (l.hostedParameterNames[0], "Param 0");
    EXPECT_EQ (l.hostedParameterNames[Protocol::kUnnamedParameter], "---");
    EXPECT_EQ (l.hostedParameterNames[Protocol::kLongNamedParameter], Protocol::kLongParameterName);
    EXPECT_EQ (l.hostedParameterNames[19], "Param 19");

    // The Easy controls take the catalogue's defaults for Tarvel: each is
    // assigned its hosted parameter and shows that parameter's value; the
    // assignments past Tarvel's 20 parameters read as 0.
    const int row = findCatalogueRow ("Tarvel");
    ASSERT_GE (row, 0);

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        SCOPED_TRACE ("Easy control " + std::to_string (k));
        const int d = easyParamsDefault[row][k];
        const float value = d < Protocol::kNumParameters ? Protocol::defaultParameterValue (d) : 0.0f;

        EXPECT_FLOAT_EQ (stored (B + LAYER_EASY_ASSIGN + k), expectedEasyAssign (d));
        EXPECT_NEAR (stored (B + LAYER_EASY_VALUE + k), value, 1e-6);
    }

    // Not a Thudra: plain key mode on the first page.
    EXPECT_FALSE (processor.thudraLayer[(size_t) L]);
    EXPECT_FALSE (processor.thudra2Layer[(size_t) L]);
    EXPECT_EQ (stored (B + LAYER_ZONE_MODE), 0.0f);
    EXPECT_EQ (stored (B + LAYER_PAGE), 0.0f);

    // The other layers are untouched.
    for (int other : { 0, 1, 3 })
        EXPECT_FALSE (layer (other).hasInstrument()) << "layer " << other;
}

TEST_F (LayerLifecycle, LoadingTheNameAlreadyLoadedChangesNothing)
{
    auto& l = layer (1);
    ASSERT_TRUE (load (1, "Ossel"));

    auto* instance = l.hostedPlugin.get();
    const auto stateSize = l.hostedStateSize;
    l.bankList.add ("a bank");
    processor.setParameter (layerBase (1) + LAYER_EASY_VALUE, 0.77f);
    l.hostedPlugin->getParameters()[1]->setValue (0.33f);
    clearChangeFlags();
    const auto before = storedValues();

    EXPECT_TRUE (load (1, "Ossel"));

    EXPECT_EQ (l.hostedPlugin.get(), instance);
    EXPECT_EQ (l.hostedStateSize, stateSize);
    EXPECT_EQ (l.bankList, juce::StringArray ("a bank"));
    EXPECT_FALSE (l.loading);
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_FLOAT_EQ (l.hostedPlugin->getParameters()[1]->getValue(), 0.33f);

    // An empty layer asked for a description without a name has it "loaded" already.
    auto& empty = layer (3);
    EXPECT_TRUE (empty.loadPlugin (juce::PluginDescription()));
    EXPECT_FALSE (empty.hasInstrument());
    EXPECT_FALSE (empty.pluginMissing);
    EXPECT_FALSE (empty.loading);
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_TRUE (dialogs.shown().empty());
}

// A new instrument without banks of its own does not show the banks of the
// instrument it replaced.
TEST_F (LayerLifecycle, LoadingAnotherInstrumentDropsTheOldBanks)
{
    auto& l = layer (1);
    ASSERT_TRUE (load (1, "Ossel"));
    l.bankList.add ("Ossel's bank");

    ASSERT_TRUE (load (1, "Tarvel"));
    EXPECT_TRUE (l.bankList.isEmpty());
}

TEST_F (LayerLifecycle, InstrumentOutsideTheCatalogueKeepsTheEasyControls)
{
    // Installed under a name that no catalogue row carries, so the scan never
    // finds it; it is described straight from its file.
    auto description = describeTestInstrument (installTestInstrument ("Zorvane"));
    ASSERT_NE (description, nullptr);

    const int L = 0;
    const int B = layerBase (L);
    processor.setParameter (B + LAYER_ZONE_MODE, 1.0f);
    processor.setParameter (B + LAYER_PAGE, 0.1f);
    const auto easyBefore = easyBlock (L);

    ASSERT_TRUE (layer (L).loadPlugin (*description));

    EXPECT_EQ (layer (L).pluginName, "Zorvane");
    EXPECT_EQ (layer (L).hostedStateSize, 0);
    EXPECT_EQ (easyBlock (L), easyBefore);
    EXPECT_EQ (layer (L).hostedParameterNames.size(), Protocol::kNumParameters);
    EXPECT_EQ (stored (B + LAYER_ZONE_MODE), 0.0f);
    EXPECT_EQ (stored (B + LAYER_PAGE), 0.0f);
}

TEST_F (LayerLifecycle, PlaysThroughTheProcessorAndFallsSilentWhenUnloaded)
{
    processor.prepareToPlay (kSampleRate, kBlockSize);

    const int L = 1;
    const int B = layerBase (L);
    ASSERT_TRUE (load (L, "Tarvel"));
    auto& l = layer (L);

    // The start-up's write of the transposition left an all-notes-off
    // waiting, which takes the place of the first block's MIDI.
    render (1);
    ASSERT_TRUE (clearTestInstrumentReport (*l.hostedPlugin));

    // A4 at velocity 100: a 440 Hz sine of 100/127, through the layer's and
    // the master's volume (both at their defaults).
    const auto out = render (4, { noteOn (69, 100) });
    const double expectedPeak = 100.0 / 127.0 * defaultGain() * defaultGain();

    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE ("channel " + std::to_string (ch));
        EXPECT_NEAR (testing_support::peakOf (out.getReadPointer (ch), kBlockSize, 4 * kBlockSize), expectedPeak, 0.01 * expectedPeak);
        EXPECT_NEAR (testing_support::frequencyOf (out.getReadPointer (ch), 0, 4 * kBlockSize), 440.0, 1.0);
    }

    // The instrument got the note exactly once.
    auto report = reportOf (L);
    ASSERT_EQ (report.events.size(), 1u);
    EXPECT_EQ (report.events[0].status, 0x90);
    EXPECT_EQ (report.events[0].data1, 69);
    EXPECT_EQ (report.events[0].data2, 100);

    // A multi-control slot on the layer's sixth Easy value.
    processor.setParameter (PARAM_MULTI_TARGET + 3, multiMenuValue (18 * L + 6 + 5 + 1));
    ASSERT_EQ (processor.multiControlTarget[3].load(), B + LAYER_EASY_VALUE + 5);

    l.unloadPluginNow();

    EXPECT_FALSE (l.hasInstrument());
    EXPECT_TRUE (l.pluginName.isEmpty());
    EXPECT_TRUE (l.layoutName.isEmpty());
    EXPECT_TRUE (l.hostedParameterNames.isEmpty());
    EXPECT_TRUE (l.bankList.isEmpty());
    EXPECT_EQ (l.hostedStateSize, 0);
    EXPECT_FALSE (l.unloading);

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        EXPECT_EQ (stored (B + LAYER_EASY_VALUE + k), 0.5f) << "Easy value " << k;

    EXPECT_EQ (processor.multiControlTarget[3].load(), NO_TARGET);
    EXPECT_EQ (stored (PARAM_MULTI_TARGET + 3), 0.0f);

    // The held note went with the instrument.
    const auto after = render (2, { noteOn (72, 127) });
    EXPECT_EQ (after.getMagnitude (0, 2 * kBlockSize), 0.0f);
}

TEST_F (LayerLifecycle, FailedLoadWarnsOnceAndLeavesTheLayerMissing)
{
    struct Case
    {
        const char* what;
        const char* name;
        void (*breakIt) (const juce::File& file);
        const char* errorText;
    };

    const std::vector<Case> cases {
        { "file removed since the scan", "Tarvel",
          [] (const juce::File& f) { f.deleteFile(); },
          "No compatible plug-in format exists for this plug-in" },
        { "entry point gives no instrument", "Ossel",
          [] (const juce::File& f) { replaceFile (failingInstrumentBinary(), f); },
          "Unable to load VST-2 plug-in file" },
        { "file is no plug-in", "Thudra2",
          [] (const juce::File& f) { f.replaceWithText ("This is a text file, not an instrument.\n"); },
          "Unable to load VST-2 plug-in file" },
    };

    const int L = 0;
    const int B = layerBase (L);
    auto& l = layer (L);
    const auto working = describeTestInstrument (installTestInstrument ("Zorvane"));
    ASSERT_NE (working, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto description = listedEarlier (c.name);
        const juce::File file (description.fileOrIdentifier);

        // A working instrument is in the layer when the broken one is asked for.
        l.unloadPluginNow();
        ASSERT_TRUE (l.loadPlugin (*working));
        processor.setParameter (B + LAYER_EASY_VALUE + 4, 0.42f);
        dialogs.clear();
        const auto before = storedValues();

        c.breakIt (file);
        EXPECT_FALSE (l.loadPlugin (description));

        ASSERT_EQ (dialogs.shown().size(), 1u);
        const auto& shown = dialogs.shown().front();
        EXPECT_EQ (shown.kind, ScriptedDialogs::Kind::warning);
        EXPECT_EQ (shown.title, "Error");
        EXPECT_TRUE (shown.message.startsWith ("Sorry, cannot load " + juce::String (c.name) + "\n\n")) << shown.message;
        EXPECT_EQ (shown.message, "Sorry, cannot load " + juce::String (c.name) + "\n\n" + c.errorText);

        // Missing: nothing loaded, the requested name kept for the layer page.
        EXPECT_FALSE (l.hasInstrument());
        EXPECT_TRUE (l.pluginName.isEmpty());
        EXPECT_TRUE (l.pluginMissing);
        EXPECT_EQ (l.missingPluginName, c.name);
        EXPECT_EQ (l.hostedStateSize, 0);
        EXPECT_FALSE (l.loading);

        // A failed load sets no parameter.
        EXPECT_TRUE (changedSince (before).empty());

        // Once the instrument is whole again it loads and the layer is no longer missing.
        ASSERT_TRUE (replaceFile (testInstrumentBinary(), file));
        dialogs.clear();
        EXPECT_TRUE (l.loadPlugin (description));
        EXPECT_TRUE (l.hasInstrument());
        EXPECT_EQ (l.pluginName, c.name);
        EXPECT_FALSE (l.pluginMissing);
        EXPECT_TRUE (l.missingPluginName.isEmpty());
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST_F (LayerLifecycle, FailureAlertOffTheMessageThreadIsPostedToIt)
{
    struct Case
    {
        const char* what;
        const char* name;
        void (*breakIt) (const juce::File& file);
        // Creating a VST 2 instance off the message thread waits for the message
        // thread; a file that is gone fails before that.
        bool needsMessageLoopToFail;
    };

    const std::vector<Case> cases {
        { "file removed since the scan", "Tarvel",
          [] (const juce::File& f) { f.deleteFile(); }, false },
        { "entry point gives no instrument", "Ossel",
          [] (const juce::File& f) { replaceFile (failingInstrumentBinary(), f); }, true },
    };

    ThreadNotingDialogs threads (dialogs);

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        auto& l = layer ((int) i);
        const auto description = listedEarlier (c.name);
        c.breakIt (juce::File (description.fileOrIdentifier));
        dialogs.clear();

        std::atomic<bool> done { false };
        bool result = true;
        std::thread worker ([&] { result = l.loadPlugin (description); done = true; });

        if (c.needsMessageLoopToFail)
        {
            EXPECT_TRUE (runMessageLoopUntil ([&done] { return done.load(); }));
        }

        worker.join();

        EXPECT_FALSE (result);
        EXPECT_TRUE (l.pluginMissing);
        EXPECT_EQ (l.missingPluginName, c.name);

        if (! c.needsMessageLoopToFail)
        {
            EXPECT_TRUE (dialogs.shown().empty()) << "shown on the loading thread";
        }

        ASSERT_TRUE (runMessageLoopUntil ([&] { return ! dialogs.shown().empty(); }));
        ASSERT_TRUE (deliverQueuedMessages());

        ASSERT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.shown().front().kind, ScriptedDialogs::Kind::warning);
        EXPECT_EQ (dialogs.shown().front().title, "Error");
        EXPECT_TRUE (dialogs.shown().front().message.startsWith ("Sorry, cannot load " + juce::String (c.name) + "\n\n"));
        EXPECT_EQ (threads.offMessageThread.load(), 0);
    }
}

TEST_F (LayerLifecycle, ThudraFamilySwitchesZoneModeAndOtherInstrumentsSwitchItBack)
{
    const int L = 3;
    const int B = layerBase (L);
    auto& l = layer (L);
    l.heldZoneNotes[2].set (60);
    l.heldZoneNotes[9].set (64);

    ASSERT_TRUE (load (L, "Thudra2"));

    EXPECT_TRUE (processor.thudraLayer[(size_t) L]);
    EXPECT_TRUE (processor.thudra2Layer[(size_t) L]);
    EXPECT_EQ (stored (B + LAYER_ZONE_MODE), 1.0f);
    EXPECT_FLOAT_EQ (stored (B + LAYER_PAGE), 0.1f);
    EXPECT_EQ (l.hostedParameterNames.size(), Protocol::kNumParametersOfThudra2);

    for (int other = 0; other < 3; ++other)
    {
        EXPECT_FALSE (processor.thudraLayer[(size_t) other]);
        EXPECT_FALSE (processor.thudra2Layer[(size_t) other]);
    }

    // Thudra2's Easy defaults all lie within its 40 parameters.
    const int row = findCatalogueRow ("Thudra2");
    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        const int d = easyParamsDefault[row][k];
        EXPECT_FLOAT_EQ (stored (B + LAYER_EASY_ASSIGN + k), expectedEasyAssign (d)) << k;
        EXPECT_NEAR (stored (B + LAYER_EASY_VALUE + k), Protocol::defaultParameterValue (d), 1e-6) << k;
    }

    // The zones start with no held keys once the layer plays.
    processor.prepareToPlay (kSampleRate, kBlockSize);
    render (1);
    for (int z = 0; z < NUM_ZONES; ++z)
        EXPECT_TRUE (l.heldZoneNotes[(size_t) z].none()) << "zone " << z;

    // Another instrument in its place switches both back.
    ASSERT_TRUE (load (L, "Tarvel"));
    EXPECT_EQ (l.pluginName, "Tarvel");
    EXPECT_FALSE (processor.thudraLayer[(size_t) L]);
    EXPECT_FALSE (processor.thudra2Layer[(size_t) L]);
    EXPECT_EQ (stored (B + LAYER_ZONE_MODE), 0.0f);
    EXPECT_EQ (stored (B + LAYER_PAGE), 0.0f);
    EXPECT_EQ (l.hostedParameterNames.size(), Protocol::kNumParameters);
}

TEST_F (LayerLifecycle, MultiControlSlotsOnTheLayersEasyValuesAreFreed)
{
    // Menu item 18 L + 6 + 2 + 1: layer L's third Easy value.
    const int layer1Item = 18 * 1 + 6 + 2 + 1;
    const int layer2Item = 18 * 2 + 6 + 2 + 1;

    auto aim = [this] (int slot, int item, int expectedTarget)
    {
        processor.setParameter (PARAM_MULTI_TARGET + slot, multiMenuValue (item));
        ASSERT_EQ (processor.multiControlTarget[(size_t) slot].load(), expectedTarget);
    };

    aim (0, layer1Item, layerBase (1) + LAYER_EASY_VALUE + 2);
    aim (1, layer2Item, layerBase (2) + LAYER_EASY_VALUE + 2);

    struct Step { const char* what; std::function<void()> act; };
    const std::vector<Step> steps {
        { "layer 1 loads",   [this] { ASSERT_TRUE (load (1, "Tarvel")); } },
        { "layer 1 unloads", [this] { layer (1).unloadPluginNow(); } },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        aim (0, layer1Item, layerBase (1) + LAYER_EASY_VALUE + 2);

        s.act();

        EXPECT_EQ (processor.multiControlTarget[0].load(), NO_TARGET);
        EXPECT_EQ (stored (PARAM_MULTI_TARGET + 0), 0.0f);

        EXPECT_EQ (processor.multiControlTarget[1].load(), layerBase (2) + LAYER_EASY_VALUE + 2);
        EXPECT_FLOAT_EQ (stored (PARAM_MULTI_TARGET + 1), multiMenuValue (layer2Item));
    }
}

TEST_F (LayerLifecycle, UnloadingAnEmptyLayerSetsNoParameters)
{
    auto& l = layer (2);
    processor.setParameter (PARAM_MULTI_TARGET + 0, multiMenuValue (18 * 2 + 6 + 2 + 1));
    l.layoutName = "kept from before";
    l.unloading = true;
    clearChangeFlags();
    const auto before = storedValues();

    l.unloadPluginNow();

    EXPECT_TRUE (l.pluginName.isEmpty());
    EXPECT_TRUE (l.layoutName.isEmpty());
    EXPECT_FALSE (l.unloading);
    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_EQ (processor.multiControlTarget[0].load(), layerBase (2) + LAYER_EASY_VALUE + 2);

    for (auto& flag : processor.parameterChanged)
        ASSERT_EQ (flag.load(), 0);
}

TEST_F (LayerLifecycle, WithoutAWindowAnUnloadIsImmediateAndAMenuLoadComesOnTheFourthTick)
{
    const int L = 0;
    auto& l = layer (L);
    ASSERT_TRUE (load (L, "Tarvel"));

    // What the layer page does when another instrument is chosen.
    l.unloadPluginDelayed();
    EXPECT_FALSE (l.hasInstrument());
    EXPECT_FALSE (l.unloading);
    EXPECT_EQ (l.unloadCountdown, -1);

    l.pendingDescription = describe ("Ossel");
    l.loadCountdown = 3;
    processor.guiRebuildRequest = false;

    for (int t = 1; t <= 3; ++t)
    {
        SCOPED_TRACE ("tick " + std::to_string (t));
        tick (L);
        EXPECT_FALSE (l.hasInstrument());
        EXPECT_TRUE (l.loading);
        EXPECT_FALSE (processor.guiRebuildRequest);
    }

    tick (L);
    EXPECT_EQ (l.pluginName, "Ossel");
    EXPECT_TRUE (l.hasInstrument());
    EXPECT_FALSE (l.loading);
    EXPECT_EQ (l.loadCountdown, -1);
    EXPECT_TRUE (processor.guiRebuildRequest);
}

TEST_F (LayerLifecycle, DelayedUnloadClosesTheEditorWindowAndUnloadsOnTheEleventhTick)
{
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "a plug-in window needs an X display (DISPLAY is not set); run under xvfb-run";

    tolerateXErrors();

    processor.prepareToPlay (kSampleRate, kBlockSize);

    const int L = 1;
    auto& l = layer (L);
    ASSERT_TRUE (load (L, "Tarvel"));
    auto* instance = l.hostedPlugin.get();

    bool windowDeleted = false;
    activePluginWindows.add (new ObservedWindow (instance, windowDeleted));
    ASSERT_TRUE (PluginWindow::hasWindowFor (instance));

    l.unloadPluginDelayed();

    // The window goes at once and the audio thread leaves the layer alone.
    EXPECT_TRUE (windowDeleted);
    EXPECT_FALSE (PluginWindow::hasWindowFor (instance));
    EXPECT_TRUE (l.unloading);
    EXPECT_EQ (l.unloadCountdown, 10);
    ASSERT_EQ (l.hostedPlugin.get(), instance);

    const auto callsBefore = reportOf (L).processCalls;
    const auto out = render (2, { noteOn (69, 127) });
    EXPECT_EQ (out.getMagnitude (0, 0, 2 * kBlockSize), 0.0f);
    EXPECT_EQ (reportOf (L).processCalls, callsBefore);

    // The layer page chooses another instrument at the same time.
    l.pendingDescription = describe ("Ossel");
    l.loadCountdown = 3;
    processor.guiRebuildRequest = false;

    for (int t = 1; t <= 10; ++t)
    {
        SCOPED_TRACE ("tick " + std::to_string (t));
        tick (L);
        ASSERT_EQ (l.hostedPlugin.get(), instance);
        EXPECT_TRUE (l.unloading);
        EXPECT_EQ (l.unloadCountdown, 10 - t);

        // A second request while one is pending changes nothing.
        if (t == 4)
        {
            l.unloadPluginDelayed();
            EXPECT_EQ (l.unloadCountdown, 6);
        }
    }

    EXPECT_FALSE (processor.guiRebuildRequest);

    tick (L);   // the 11th
    EXPECT_FALSE (l.hasInstrument());
    EXPECT_TRUE (l.pluginName.isEmpty());
    EXPECT_FALSE (l.unloading);
    EXPECT_EQ (l.unloadCountdown, -1);
    EXPECT_TRUE (processor.guiRebuildRequest);
    EXPECT_EQ (l.loadCountdown, 3) << "the load waits for the unload";

    processor.guiRebuildRequest = false;
    tick (L, 3);   // the 12th to the 14th
    EXPECT_FALSE (l.hasInstrument());
    EXPECT_TRUE (l.loading);

    tick (L);   // the 15th
    EXPECT_EQ (l.pluginName, "Ossel");
    EXPECT_FALSE (l.loading);
    EXPECT_TRUE (processor.guiRebuildRequest);
}

TEST_F (LayerLifecycle, DestroyingAProcessorClosesTheEditorWindowOfItsInstrument)
{
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "a plug-in window needs an X display (DISPLAY is not set); run under xvfb-run";

    tolerateXErrors();

    auto other = std::make_unique<PluginProcessor>();
    auto* l = other->getLayer (0);
    ASSERT_NE (l, nullptr);
    ASSERT_TRUE (l->loadPlugin (describe ("Ossel")));
    auto* instance = l->hostedPlugin.get();

    bool windowDeleted = false;
    activePluginWindows.add (new ObservedWindow (instance, windowDeleted));

    other.reset();

    EXPECT_TRUE (windowDeleted);
    EXPECT_FALSE (PluginWindow::hasWindowFor (instance));
}

TEST_F (LayerLifecycle, PreparesTheInstanceAtTheProcessorsRateThenAtTheDevicesRate)
{
    struct Case
    {
        const char* what;
        double processorRate;   // 0: the processor has not been prepared yet
        int processorBlock;
        double deviceRate;
        int deviceBlock;
        int expectedRate, expectedBlock;
    };

    // The processor is never prepared before the first case.
    const std::vector<Case> cases {
        { "processor not prepared, no device settings", 0.0, 0, 0.0, 0, 44100, 512 },
        { "no device settings: the processor's only",   96000.0, 128, 0.0, 0, 96000, 128 },
        { "device settings come last",                  96000.0, 128, 48000.0, 256, 48000, 256 },
    };

    const int L = 2;
    auto& l = layer (L);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.processorRate > 0.0)
            processor.prepareToPlay (c.processorRate, c.processorBlock);

        // The processor's preparation wrote the shared settings; set them apart.
        deviceSetup.sampleRate = c.deviceRate;
        deviceSetup.bufferSize = c.deviceBlock;

        l.unloadPluginNow();
        ASSERT_TRUE (load (L, "Thudra2"));

        auto report = reportOf (L);
        EXPECT_EQ (report.sampleRate, c.expectedRate);
        EXPECT_EQ (report.blockSize, c.expectedBlock);
        EXPECT_DOUBLE_EQ (l.hostedPlugin->getSampleRate(), (double) c.expectedRate);
        EXPECT_EQ (l.hostedPlugin->getBlockSize(), c.expectedBlock);
        EXPECT_EQ (l.hostedPlugin->getTotalNumOutputChannels(), 2);
    }
}

TEST_F (LayerLifecycle, ProgramChangeInsideTheInstanceRefreshesOnTheNextPoll)
{
    const int L = 0;
    auto& l = layer (L);
    ASSERT_TRUE (load (L, "Ossel"));

    tick (L);
    EXPECT_EQ (l.currentProgram, 0);
    EXPECT_EQ (l.currentProgramName, "Program 1");
    l.refreshUI = false;

    tick (L);
    EXPECT_FALSE (l.refreshUI) << "nothing changed";

    // As the instrument's own editor would.
    l.hostedPlugin->setCurrentProgram (2);
    tick (L);
    EXPECT_TRUE (l.refreshUI);
    EXPECT_EQ (l.currentProgram, 2);
    EXPECT_EQ (l.currentProgramName, "Program 3");

    // No polling while the layer is being unloaded or loaded.
    for (auto* flag : { &l.unloading, &l.loading })
    {
        l.refreshUI = false;
        *flag = true;
        l.hostedPlugin->setCurrentProgram (l.currentProgram == 2 ? 3 : 2);
        tick (L);
        EXPECT_FALSE (l.refreshUI);
        *flag = false;
        tick (L);
        EXPECT_TRUE (l.refreshUI);
    }
}

TEST_F (LayerLifecycle, AnInstrumentsLibraryStaysLoadedWithItsStateAfterItsLastInstanceWent)
{
    // Many instruments cannot be unloaded and started again in one process
    // (a GTK 2 editor crashes when its toolkit starts a second time), so a
    // library, once loaded, stays for the life of the process.
    const int L = 0;
    auto& l = layer (L);
    const auto library = describe ("Tarvel").fileOrIdentifier;
    ASSERT_TRUE (library.isNotEmpty());

    const auto isMapped = [&library]
    {
        auto* handle = dlopen (library.toRawUTF8(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle != nullptr)
            dlclose (handle);
        return handle != nullptr;
    };

    if (testing_support::hasDisplay())
        tolerateXErrors();

    int madeBefore = -1;

    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (load (L, "Tarvel"));

        // The instance counter lives in the library's static storage.
        const auto made = testInstrumentInstancesMade (*l.hostedPlugin);
        if (madeBefore > 0)
        {
            EXPECT_EQ (made, madeBefore + 1) << "the library started again";
        }
        madeBefore = made;

        // The editor opens and closes, as EDIT does twice.
        if (testing_support::hasDisplay())
        {
            ASSERT_NE (PluginWindow::openFor (*l.hostedPlugin), nullptr);
            EXPECT_TRUE (reportOf (L).editorOpen);
            PluginWindow::closeWindowFor (l.hostedPlugin.get());
            EXPECT_FALSE (reportOf (L).editorOpen);
        }

        l.unloadPluginNow();
        ASSERT_FALSE (l.hasInstrument());
        EXPECT_TRUE (isMapped()) << "the last instance took its library with it";
    }
}

// A real GTK 2 instrument, Debian's amsynth, installed as "Tarvel", when the
// machine has it: its editor opens, closes and goes with its instance three
// times over, as a user empties a layer and fills it again. GTK 2 cannot
// start twice in one process, so this holds only while its library stays.
TEST (GtkInstrument, EditorOpensAgainAfterTheInstrumentWasUnloaded)
{
    const juce::File amsynth ("/usr/lib/vst/amsynth_vst.so");
    if (! amsynth.existsAsFile())
        GTEST_SKIP() << "no GTK 2 instrument here (Debian's amsynth is not installed)";
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "an editor needs an X display (DISPLAY is not set); run under xvfb-run";

    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
    tolerateXErrors();

    const auto installed = testInstrumentFolder().getChildFile ("Tarvel.so");
    ASSERT_TRUE (installed.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (amsynth.copyFileTo (installed));

   #if KALEON_SANITIZER_BUILD
    // amsynth and GTK 2 keep some of what they allocate for the life of the
    // process, and are not ours to mend: what they allocate here is not
    // counted as leaked. Memory errors are still caught.
    __lsan::ScopedDisabler allocationsOfTheInstrument;
   #endif

    PluginProcessor processor;
    ASSERT_EQ (processor.knownPlugins.getNumTypes(), 1);
    const auto description = processor.knownPlugins.getTypes()[0];
    auto& l = *processor.getLayer (0);

    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ASSERT_TRUE (l.loadPlugin (description));
        ASSERT_NE (PluginWindow::openFor (*l.hostedPlugin), nullptr);
        runMessageLoopFor (200);
        PluginWindow::closeWindowFor (l.hostedPlugin.get());
        l.unloadPluginNow();
        ASSERT_FALSE (l.hasInstrument());
    }
}
