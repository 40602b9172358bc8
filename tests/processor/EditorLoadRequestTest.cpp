#include <gtest/gtest.h>

#include "layerui/PluginWindow.h"
#include "processor/PluginProcessor.h"
#include "support/BankTree.h"
#include "support/Display.h"
#include "support/ProcessorFixture.h"
#include "support/XErrors.h"

#include <functional>

// The editor's preset load (menu, delete, paste, file chooser) goes through
// PluginProcessor::requestPresetLoad: it names the preset at once, starts a
// load only when none runs, and leaves the selection and the instruments to
// the command. Like the processor's own load, it is newer than a host chunk
// still waiting for an editor window, and a host that saves before the reload
// gets the preset being loaded.

namespace editorLoadRequestTest
{
constexpr int kBlockSize = 512;
const juce::String kBank = "01 Keys";

using testing_support::hasDisplay;

// An application processor whose timers the test ticks, with two presets in
// one bank that differ in their master volume: "Pad" (0.5) and "Other" (0.3).
// The sound in place is a third one (0.8), named "Before".
class EditorLoadRequest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        stopTimers();
        processor.prepareToPlay (44100.0, kBlockSize);

        processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);
        pad = tree.writePreset (kBank, "Pad");
        processor.setParameter (PARAM_MASTER_VOLUME, 0.3f);
        tree.writePreset (kBank, "Other");

        processor.bankName = kBank;
        processor.loadBankTable();
        processor.loadPresetTable();
        processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);
        processor.presetName = "Before";
        ASSERT_FALSE (processor.loadInProgress);
    }

    void TearDown() override
    {
        while (! activePluginWindows.isEmpty())
            PluginWindow::closeWindowFor (activePluginWindows.getLast()->plugin);
    }

    void blocks (int count)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), kBlockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
        }
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            processor.timerCallback();
            for (int L = 0; L < NUM_LAYERS; ++L)
                layer (L).timerCallback();
        }
    }

    // Blocks and ticks until the running load has faded back in.
    bool finishLoad()
    {
        for (int i = 0; i < 1000 && (processor.loadInProgress || processor.presetLoading); ++i)
        {
            blocks (1);
            tick();
        }

        return ! processor.loadInProgress && ! processor.presetLoading && ! processor.fadeInActive;
    }

    juce::MemoryBlock hostSave()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    juce::MemoryBlock padBytes() const
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (pad.loadFileAsData (bytes));
        return bytes;
    }

    BankTree tree { processor };
    juce::File pad;
};
} // namespace editorLoadRequestTest

using namespace editorLoadRequestTest;

// Idle, a load starts; while a load fades out, that load reads the new name
// instead; once it has read its file, only the name changes. The selection
// and the instruments are the command's business in every case.
TEST_F (EditorLoadRequest, TheNameIsTakenAtOnceAndALoadStartsOnlyWhenNoneRuns)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        bool loadRunning;                    // before the request
        bool presetLoading, fadeOutActive;   // after it; loadInProgress always holds
        bool padWillBeHeld;                  // a host saving now gets "Pad"; the load ends with it
    };

    const std::vector<Case> cases {
        { "no load running", [] {}, false, true, true, true },
        { "a load fading out", [this]
          {
              processor.loadPreset ("Other");
              blocks (20);
          }, true, true, true, true },
        { "a load fading in after its reload", [this]
          {
              processor.loadPreset ("Other");
              for (int i = 0; i < 1000 && (processor.presetLoading || ! processor.fadeInActive); ++i)
              {
                  blocks (1);
                  tick();
              }
          }, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        ASSERT_EQ (processor.loadInProgress.load(), c.loadRunning);

        auto& held = loadInstrument (2, { "P0" });
        processor.selectedPresets = { 0, 1 };
        const auto volumeBefore = processor.getParameter (PARAM_MASTER_VOLUME);

        processor.requestPresetLoad ("Pad");

        EXPECT_EQ (processor.presetName, "Pad");
        EXPECT_TRUE (processor.loadInProgress);
        EXPECT_EQ (processor.presetLoading.load(), c.presetLoading);
        EXPECT_EQ (processor.fadeOutActive.load(), c.fadeOutActive);
        EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 0, 1 }));
        EXPECT_EQ (layer (2).hostedPlugin.get(), &held) << "nothing is unloaded";
        EXPECT_FALSE (layer (2).unloading);
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), volumeBefore) << "the sound is not touched yet";
        EXPECT_EQ (hostSave() == padBytes(), c.padWillBeHeld);

        layer (2).unloadPluginNow();
        ASSERT_TRUE (finishLoad());
        EXPECT_EQ (processor.presetName, "Pad");
        if (c.padWillBeHeld)
        {
            EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);
        }
        EXPECT_TRUE (processor.presetBeingLoaded.isEmpty()) << "nothing is left for a later save";
    }
}

// A host chunk waits for an editor window to close; the user then loads a
// preset in the editor. The user's choice is newer: the chunk is dropped and
// never applied over it.
TEST_F (EditorLoadRequest, AHostChunkWaitingForAWindowIsDroppedAndTheUsersPresetStays)
{
    if (! hasDisplay())
        GTEST_SKIP() << "an editor window needs an X display (DISPLAY is not set); run under xvfb-run";

    processor.setParameter (PARAM_MASTER_VOLUME, 0.2f);
    processor.presetName = "Host Sound";
    const auto chunk = hostSave();
    processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);
    processor.presetName = "Before";

    auto& shown = loadInstrument (1, { "P0" });
    tolerateXErrors();
    activePluginWindows.add (new PluginWindow ("instrument", &shown));

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (processor.deferredChunkCountdown, 10) << "the chunk waits for the window";
    ASSERT_TRUE (activePluginWindows.isEmpty());
    tick (3);

    processor.requestPresetLoad ("Pad");

    EXPECT_EQ (processor.deferredChunkCountdown, -1);
    EXPECT_EQ (processor.deferredChunk.getSize(), 0u);
    EXPECT_TRUE (hostSave() == padBytes()) << "a host saving now gets the user's preset";

    ASSERT_TRUE (finishLoad());
    tick (60);

    EXPECT_EQ (processor.presetName, "Pad");
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);
    EXPECT_FALSE (layer (1).hasInstrument()) << "unloaded after its window closed";
    EXPECT_TRUE (dialogs.shown().empty());
}

// Until the reload has put the preset in place, a host that saves gets the
// preset's file (with the player's controller map), as for the processor's
// own load; afterwards the layers answer again.
TEST_F (EditorLoadRequest, AHostSavingDuringTheLoadGetsThePresetItWillHold)
{
    processor.requestPresetLoad ("Pad");
    EXPECT_TRUE (hostSave() == padBytes()) << "requested";

    blocks (50);
    EXPECT_TRUE (hostSave() == padBytes()) << "fading out";
    blocks (51);
    ASSERT_FALSE (processor.fadeOutActive);
    EXPECT_TRUE (hostSave() == padBytes()) << "waiting to reload";

    ASSERT_TRUE (finishLoad());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);

    processor.setParameter (PARAM_MASTER_VOLUME, 0.7f);
    EXPECT_FALSE (hostSave() == padBytes()) << "the sound in place is saved";
}
