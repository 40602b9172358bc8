#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "layerui/PluginWindow.h"
#include "params/ParameterEncoding.h"
#include "params/SharedGlobals.h"
#include "platform/AtomicFile.h"
#include "platform/DialogService.h"
#include "processor/ChunkExtent.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/Display.h"
#include "support/FileEdits.h"
#include "support/HeapInUse.h"
#include "support/HostedStates.h"
#include "support/ProcessorFixture.h"
#include "support/SavedDeviceSetup.h"
#include "support/SparseFiles.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"

#include <array>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

// The deferred preset load: requests, the fade-out and fade-in counted in
// audio blocks, the reload and the end of the load counted in timer ticks,
// and what a load keeps (the controller map) and what it brings (instruments,
// their states and programs).

namespace presetLoadTest
{

using namespace testing_support;
constexpr int kBlockSize = 512;
const juce::String kDefaultBank = "99 Default Preset";

using HostedStates::nameLayer;

std::vector<float> zmrMap (const PluginProcessor& p)
{
    std::vector<float> map;
    for (int k = 0; k < NUM_ZMR_ENTRIES; ++k)
        map.push_back (p.parameterValues[(size_t) (PARAM_ZMR_MAP + k)].load());
    return map;
}

std::vector<float> zmrMapIn (const juce::MemoryBlock& chunk)
{
    std::vector<float> map;
    for (int k = 0; k < NUM_ZMR_ENTRIES; ++k)
    {
        float v;
        std::memcpy (&v, static_cast<const char*> (chunk.getData()) + 104 + 4 * (PARAM_ZMR_MAP + k), 4);
        map.push_back (v);
    }
    return map;
}

//==============================================================================
// A prepared processor whose scan found "Tarvel" and "Ossel". Every timer is
// stopped; the tests drive the processor's and the layers' ticks and the
// audio blocks themselves.
class PresetLoad : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        installTestInstrument ("Tarvel");
        installTestInstrument ("Ossel");
        ASSERT_TRUE (processor.rescanPlugins (false));
        ASSERT_EQ (processor.knownPlugins.getNumTypes(), 2);

        stopTimers();

        processor.prepareToPlay (44100.0, kBlockSize);
        dialogs.clear();
    }


    bool load (int L, const juce::String& name)
    {
        return HostedStates::loadByName (processor, L, name);
    }

    // The current sound as preset file bank / preset.
    juce::MemoryBlock saveAs (const juce::String& bank, const juce::String& preset)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        EXPECT_TRUE (writeFileAtomically (PresetPaths::presetFile (processor.bankFolder, bank, preset), chunk));
        return chunk;
    }

    void blocks (int count)
    {
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            midi.clear();
            processor.processBlock (buffer, midi);
        }
    }

    float fadeGain() const { return processor.mixGains[PluginProcessor::FADE_GAIN]; }

    // One tick of the processor's timer, then of every layer's. (Two 50 ms
    // timers keep no fixed order; the processor's comes first here.)
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            processor.timerCallback();
            for (int L = 0; L < NUM_LAYERS; ++L)
                layer (L).timerCallback();
        }
    }

    // Runs the fade-out to its end; false when it did not end on the 101st block.
    bool fadeOut()
    {
        blocks (100);
        if (! processor.fadeOutActive || fadeGain() <= 0.0f)
            return false;

        blocks (1);
        return ! processor.fadeOutActive && fadeGain() == 0.0f;
    }

    // Ticks until the reload has happened; the number of the tick it came on.
    int ticksUntilReload (int limit = 30)
    {
        for (int t = 1; t <= limit; ++t)
        {
            tick();
            if (processor.loadEndCountdown == 10)
                return t;
        }

        return -1;
    }

    // The rest of a load after its reload: the end ten ticks later and the
    // fade-in.
    void finishLoad()
    {
        tick (10);
        blocks (101);
    }

    TestInstrumentProtocol::State stateOf (int L)
    {
        auto* instance = layer (L).hostedPlugin.get();
        EXPECT_NE (instance, nullptr);
        auto state = instance != nullptr ? currentTestInstrumentState (*instance) : std::nullopt;
        EXPECT_TRUE (state.has_value());
        return state.value_or (TestInstrumentProtocol::State {});
    }

    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::kept };
};

//==============================================================================
TEST_F (PresetLoad, RunsFromRequestToFadeInInItsCountedBlocksAndTicks)
{
    // The preset: Tarvel in layer 0 on its second program with a parameter
    // of its own changed.
    ASSERT_TRUE (load (0, "Tarvel"));
    layer (0).hostedPlugin->getParameters()[7]->setValue (0.4f);
    layer (0).hostedPlugin->setCurrentProgram (1);
    processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);
    const auto saved = stateOf (0);
    saveAs (kDefaultBank, "Pad");

    // The sound before: Ossel in layer 1.
    layer (0).unloadPluginNow();
    ASSERT_TRUE (load (1, "Ossel"));
    processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);
    processor.selectedPresets.add (3);

    processor.loadPreset ("Pad");

    EXPECT_EQ (processor.presetName, "Pad");
    EXPECT_TRUE (processor.presetLoading);
    EXPECT_TRUE (processor.loadInProgress);
    EXPECT_TRUE (processor.fadeOutActive);
    EXPECT_TRUE (processor.selectedPresets.isEmpty());
    EXPECT_FALSE (layer (1).hasInstrument()) << "no window: unloaded at once";

    ASSERT_TRUE (fadeOut());
    EXPECT_EQ (processor.fadeOutCountdown, 1);

    processor.loadPreset ("Other");
    EXPECT_EQ (processor.presetName, "Pad") << "refused while loading";

    ASSERT_EQ (ticksUntilReload(), 3);
    EXPECT_EQ (layer (0).pluginName, "Tarvel");
    EXPECT_FALSE (layer (1).hasInstrument());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);
    EXPECT_FALSE (processor.reloadingFromFile);
    EXPECT_FALSE (processor.presetEdited);
    EXPECT_EQ (processor.hostedStateCountdown, 10);

    // Nine ticks of waiting: the wait text stays, the instrument is fresh.
    for (int t = 1; t <= 9; ++t)
    {
        SCOPED_TRACE ("tick " + std::to_string (t) + " after the reload");
        tick();
        EXPECT_TRUE (processor.presetLoading);
        EXPECT_FALSE (processor.fadeInActive);
        EXPECT_EQ (stateOf (0).program, 0);
    }

    // The tenth ends the load and hands over the instrument's state and program.
    processor.guiRebuildRequest = false;
    tick();
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_TRUE (processor.fadeInActive);
    EXPECT_TRUE (processor.guiRebuildRequest);
    EXPECT_EQ (stateOf (0).parameters, saved.parameters);
    EXPECT_EQ (stateOf (0).program, 1);

    // The fade-in: 101 blocks, and requests are refused until it is complete.
    blocks (100);
    EXPECT_TRUE (processor.loadInProgress);
    EXPECT_LT (fadeGain(), 1.0f);
    processor.loadPreset ("Other");
    EXPECT_EQ (processor.presetName, "Pad");

    blocks (1);
    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_FALSE (processor.fadeInActive);
    EXPECT_EQ (fadeGain(), 1.0f);

    processor.loadPreset ("Pad");
    EXPECT_TRUE (processor.loadInProgress) << "accepted, the same preset loads again";
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (PresetLoad, WithAnEditorWindowOpenTheReloadComesOnTheTwelfthTick)
{
    if (! hasDisplay())
        GTEST_SKIP() << "a plug-in window needs an X display (DISPLAY is not set); run under xvfb-run";

    tolerateXErrors();

    ASSERT_TRUE (load (2, "Ossel"));
    saveAs (kDefaultBank, "Keys");
    layer (2).unloadPluginNow();

    ASSERT_TRUE (load (0, "Tarvel"));
    auto* shown = layer (0).hostedPlugin.get();
    activePluginWindows.add (new PluginWindow ("Tarvel", shown));

    processor.loadPreset ("Keys");

    EXPECT_TRUE (processor.pluginWindowWasOpen);
    EXPECT_FALSE (PluginWindow::hasWindowFor (shown));
    EXPECT_EQ (layer (0).hostedPlugin.get(), shown) << "unloads ten ticks later";

    ASSERT_TRUE (fadeOut());
    EXPECT_EQ (processor.fadeOutCountdown, 10);
    EXPECT_FALSE (processor.pluginWindowWasOpen);

    ASSERT_EQ (ticksUntilReload(), 12);
    EXPECT_FALSE (layer (0).hasInstrument());
    EXPECT_EQ (layer (2).pluginName, "Ossel");

    finishLoad();
    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_FALSE (layer (0).hasInstrument());
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (PresetLoad, RequestsThatAreRefusedChangeNothing)
{
    processor.presetNames = juce::StringArray ("A", "B", "C");
    processor.presetCount = 3;
    processor.currentPresetIndex = 1;
    processor.bankNames = juce::StringArray (kDefaultBank, "Gone", "..");
    processor.bankCount = 3;
    processor.currentBankIndex = 0;
    processor.presetName = "B";
    processor.bankName = kDefaultBank;

    struct Case
    {
        const char* what;
        bool loading;
        std::function<bool (PluginProcessor&)> request;   // false when refused as it should be
        juce::String bankAfter;
    };

    const std::vector<Case> cases {
        { "the current preset again",       false, [] (PluginProcessor& p) { p.loadPreset (1); return true; }, kDefaultBank },
        { "a negative index",               false, [] (PluginProcessor& p) { p.loadPreset (-1); return true; }, kDefaultBank },
        { "an index past the table",        false, [] (PluginProcessor& p) { p.loadPreset (3); return true; }, kDefaultBank },
        { "by name while loading",          true,  [] (PluginProcessor& p) { p.loadPreset ("A"); return true; }, kDefaultBank },
        { "by index while loading",         true,  [] (PluginProcessor& p) { p.loadPreset (0); return true; }, kDefaultBank },
        { "a bank while loading",           true,  [] (PluginProcessor& p) { return ! p.loadBank (0); }, kDefaultBank },
        { "a bank past the list",           false, [] (PluginProcessor& p) { return ! p.loadBank (3); }, kDefaultBank },
        { "a negative bank",                false, [] (PluginProcessor& p) { return ! p.loadBank (-1); }, kDefaultBank },
        { "a bank whose folder has gone",   false, [] (PluginProcessor& p) { return ! p.loadBank (1); }, "Gone" },
        { "a bank that is no folder name",  false, [] (PluginProcessor& p) { return ! p.loadBank (2); }, ".." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.bankName = kDefaultBank;
        processor.loadInProgress = c.loading;
        processor.presetLoading = false;
        processor.fadeOutActive = false;
        processor.selectedPresets = { 2 };

        EXPECT_TRUE (c.request (processor));

        EXPECT_EQ (processor.presetName, "B");
        EXPECT_EQ (processor.currentPresetIndex, 1);
        EXPECT_EQ (processor.currentBankIndex, 0);
        EXPECT_EQ (processor.bankName, c.bankAfter);
        EXPECT_FALSE (processor.presetLoading);
        EXPECT_FALSE (processor.fadeOutActive);
        EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 2 }));
    }

    processor.loadInProgress = false;
    processor.loadPreset (2);
    EXPECT_EQ (processor.presetName, "C");
    EXPECT_EQ (processor.currentPresetIndex, 2);
    EXPECT_TRUE (processor.presetLoading);
    EXPECT_TRUE (processor.loadInProgress);
    EXPECT_TRUE (processor.fadeOutActive);
    EXPECT_TRUE (processor.selectedPresets.isEmpty());
}

TEST_F (PresetLoad, ABankLoadsItsFirstPresetAndAnEmptyBankNothing)
{
    saveAs ("02 Leads", "Saw");
    saveAs ("02 Leads", "Brass");
    ASSERT_TRUE (processor.bankFolder.getChildFile ("03 Empty").createDirectory());
    processor.loadBankTable();

    const int leads = processor.bankNames.indexOf ("02 Leads");
    const int empty = processor.bankNames.indexOf ("03 Empty");
    ASSERT_GE (leads, 0);
    ASSERT_GE (empty, 0);

    EXPECT_TRUE (processor.loadBank (empty));
    EXPECT_EQ (processor.bankName, "03 Empty");
    EXPECT_EQ (processor.currentBankIndex, empty);
    EXPECT_EQ (processor.presetCount, 0);
    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_FALSE (processor.presetLoading);

    EXPECT_TRUE (processor.loadBank (leads));
    EXPECT_EQ (processor.bankName, "02 Leads");
    EXPECT_EQ (processor.currentBankIndex, leads);
    ASSERT_EQ (processor.presetCount, 2);
    EXPECT_EQ (processor.presetName, processor.presetNames[0]);
    EXPECT_TRUE (processor.loadInProgress);

    ASSERT_TRUE (fadeOut());
    ASSERT_EQ (ticksUntilReload(), 3);
    EXPECT_TRUE (dialogs.shown().empty()) << "the first preset of the bank was read";
}

TEST_F (PresetLoad, AMissingOrUnreadablePresetFadesBackInWithDefaults)
{
    struct Case
    {
        const char* what;
        juce::String bank, preset;
        std::function<void (PluginProcessor&)> prepare;
    };

    const std::vector<Case> cases {
        { "the file has vanished", kDefaultBank, "Default Preset",
          [] (PluginProcessor& p) { p.bankFolder.getChildFile (kDefaultBank).getChildFile ("Default Preset.prm").deleteFile(); } },
        { "a folder in its place", kDefaultBank, "Folder",
          [] (PluginProcessor& p) { p.bankFolder.getChildFile (kDefaultBank).getChildFile ("Folder.prm").createDirectory(); } },
        { "an empty file", kDefaultBank, "Empty",
          [] (PluginProcessor& p) { p.bankFolder.getChildFile (kDefaultBank).getChildFile ("Empty.prm").create(); } },
        { "a file of another format", kDefaultBank, "Other",
          [] (PluginProcessor& p)
          {
              p.bankFolder.getChildFile (kDefaultBank).getChildFile ("Other.prm").replaceWithText (
                  "RIFF, not a preset, but long enough for a chunk's header");
          } },
        { "a preset name leading out of the bank", kDefaultBank, "../02 Other/Pad",
          [] (PluginProcessor&) {} },
        { "a bank name leading out of the bank folder", "..", "Bank Folder/02 Other/Pad",
          [] (PluginProcessor&) {} },
    };

    // Files that the two escaping names would reach.
    saveAs ("02 Other", "Pad");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.prepare (processor);

        if (! layer (0).hasInstrument())
        {
            ASSERT_TRUE (load (0, "Tarvel"));
        }

        processor.setParameter (PARAM_MASTER_VOLUME, 0.2f);
        processor.currentView = 0.2f;
        processor.bankName = c.bank;
        dialogs.clear();

        processor.loadPreset (c.preset);
        ASSERT_TRUE (fadeOut());
        ASSERT_EQ (ticksUntilReload(), 3);

        EXPECT_EQ (dialogs.messages(), juce::StringArray ("Could not load Presert file: " + c.bank + "/" + c.preset));
        EXPECT_FALSE (layer (0).hasInstrument());
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.63f);
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_VIEW), 0.2f);
        EXPECT_FALSE (processor.reloadingFromFile);
        EXPECT_TRUE (processor.presetLoading);

        finishLoad();
        EXPECT_FALSE (processor.presetLoading);
        EXPECT_FALSE (processor.loadInProgress);
        EXPECT_EQ (fadeGain(), 1.0f);
    }
}

// Saves the processor's state whenever a message is shown, and passes the
// message on: what a host that saves at that moment would store.
class SavingDialogs final : public DialogService
{
public:
    SavingDialogs (PluginProcessor& p, DialogService& next) : processor (p), inner (next), installed (*this) {}

    void showMessage (const juce::String& t, const juce::String& m) override            { save(); inner.showMessage (t, m); }
    void showWarning (const juce::String& t, const juce::String& m) override            { save(); inner.showWarning (t, m); }
    bool askOkCancel (const juce::String& t, const juce::String& m) override            { return inner.askOkCancel (t, m); }
    bool askForText (const juce::String& t, const juce::String& m, juce::String& x) override { return inner.askForText (t, m, x); }

    std::vector<juce::MemoryBlock> saved;

private:
    void save() { processor.getStateInformation (saved.emplace_back()); }

    PluginProcessor& processor;
    DialogService& inner;
    DialogService::ScopedOverride installed;
};

// A preset file one byte short of a whole chunk is refused, and a host that
// saves while the load reads it gets a chunk that loads again, never the
// file's bytes.
TEST_F (PresetLoad, ASaveWhileAPresetCutShortIsReadGetsAWholeChunk)
{
    ASSERT_TRUE (load (0, "Tarvel"));
    auto file = saveAs (kDefaultBank, "Short");
    file.setSize (file.getSize() - 1);
    ASSERT_TRUE (writeFileAtomically (PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Short"), file));

    SavingDialogs saving (processor, dialogs);
    processor.loadPreset ("Short");
    ASSERT_TRUE (fadeOut());
    ASSERT_EQ (ticksUntilReload(), 3);

    EXPECT_EQ (dialogs.messages(), juce::StringArray ("restoring chunk too short"));
    ASSERT_EQ (saving.saved.size(), 1u);
    const auto& saved = saving.saved.front();
    EXPECT_FALSE (saved == file);

    dialogs.clear();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
}

TEST_F (PresetLoad, ThePlayersControllerMapSurvivesAPresetButNotAHostChunk)
{
    // The preset file maps controllers 7 and 20.
    processor.setParameter (PARAM_ZMR_MAP + 7, ParameterEncoding::encodeIndex (300));
    processor.setParameter (PARAM_ZMR_MAP + 20, ParameterEncoding::encodeIndex (400));
    const auto file = saveAs (kDefaultBank, "Mapped");
    const auto fileMap = zmrMapIn (file);

    // The player maps controllers 7 and 9.
    processor.setParameter (PARAM_ZMR_MAP + 7, ParameterEncoding::encodeIndex (232));
    processor.setParameter (PARAM_ZMR_MAP + 9, ParameterEncoding::encodeIndex (1208));
    processor.setParameter (PARAM_ZMR_MAP + 20, 0.0f);
    const auto playerMap = zmrMap (processor);
    ASSERT_NE (playerMap, fileMap);

    processor.loadPreset ("Mapped");
    ASSERT_TRUE (fadeOut());
    ASSERT_EQ (ticksUntilReload(), 3);
    EXPECT_EQ (zmrMap (processor), playerMap);
    EXPECT_EQ (processor.originalState, file);
    EXPECT_TRUE (processor.editedState.isEmpty());

    finishLoad();
    EXPECT_EQ (zmrMap (processor), playerMap);

    processor.setStateInformation (file.getData(), (int) file.getSize());
    EXPECT_EQ (zmrMap (processor), fileMap);
}

TEST_F (PresetLoad, MetersRestWhileTheFirstTwoCountdownsRun)
{
    struct Case
    {
        const char* what;
        std::function<void (PluginProcessor&)> arm;
    };

    const std::vector<Case> cases {
        { "fade-out wait counting",   [] (PluginProcessor& p) { p.fadeOutCountdown = 1; } },
        { "fade-out wait ending",     [] (PluginProcessor& p) { p.fadeOutCountdown = 0; } },
        { "deferred chunk counting",  [] (PluginProcessor& p) { p.deferredChunkCountdown = 1; } },
        { "deferred chunk due",       [] (PluginProcessor& p) { p.deferredChunk.reset(); p.deferredChunkCountdown = 0; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.peakLevel[0] = 0.5f;
        c.arm (processor);

        processor.timerCallback();
        EXPECT_EQ (processor.peakLevel[0].load(), 0.5f);

        processor.reloadRequest = false;
        processor.fadeOutCountdown = -1;
        processor.deferredChunkCountdown = -1;
        processor.loadEndCountdown = -1;
        processor.timerCallback();
        EXPECT_FLOAT_EQ (processor.peakLevel[0].load(), 0.4f);
    }
}

TEST_F (PresetLoad, AHostChunkWaitsTenTicksForAnOpenEditorWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "a plug-in window needs an X display (DISPLAY is not set); run under xvfb-run";

    tolerateXErrors();

    // The chunk: Tarvel in layer 0 with a state of its own.
    ASSERT_TRUE (load (0, "Tarvel"));
    layer (0).hostedPlugin->getParameters()[4]->setValue (0.7f);
    processor.setParameter (PARAM_MASTER_VOLUME, 0.3f);
    const auto saved = stateOf (0);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // On screen now: another Tarvel with its window open.
    layer (0).unloadPluginNow();
    ASSERT_TRUE (load (0, "Tarvel"));
    processor.setParameter (PARAM_MASTER_VOLUME, 0.9f);
    auto* shown = layer (0).hostedPlugin.get();
    activePluginWindows.add (new PluginWindow ("Tarvel", shown));

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_FALSE (PluginWindow::hasWindowFor (shown));
    EXPECT_EQ (processor.deferredChunkCountdown, 10);
    EXPECT_FALSE (processor.presetLoading);

    for (int t = 1; t <= 10; ++t)
    {
        SCOPED_TRACE ("tick " + std::to_string (t));
        tick();
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.9f);
        EXPECT_EQ (layer (0).hostedPlugin.get(), shown);
    }

    // The eleventh tick applies it, in the same tick as the layer's own
    // delayed unload: the instrument the chunk loads is not unloaded again.
    tick();
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.3f);
    EXPECT_EQ (processor.deferredChunkCountdown, -1);
    EXPECT_TRUE (processor.presetLoading);
    ASSERT_TRUE (layer (0).hasInstrument());
    EXPECT_EQ (layer (0).pluginName, "Tarvel");
    EXPECT_EQ (layer (0).unloadCountdown, -1);

    tick (10);
    ASSERT_TRUE (layer (0).hasInstrument());
    EXPECT_EQ (stateOf (0).parameters, saved.parameters);
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_TRUE (dialogs.shown().empty());
}

//==============================================================================
// A direct chunk (a host, a session) landing while a preset load fades out
// ends its own loading state ten ticks later. It must not start a fade-in
// against the running fade-out: the two would hold the gain still, the load
// would never end and every later request would be refused.
TEST_F (PresetLoad, ADirectChunkDuringAFadeOutDoesNotStallTheLoad)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    processor.loadPreset (juce::String ("Default Preset"));
    ASSERT_TRUE (processor.fadeOutActive);
    blocks (20);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    tick (10);                                   // the chunk's own load end
    EXPECT_FALSE (processor.fadeInActive && processor.fadeOutActive.load());

    // The preset load still runs to its end and the next request is accepted.
    for (int b = 0; b < 200 && processor.fadeOutActive; ++b)
        blocks (1);

    ASSERT_FALSE (processor.fadeOutActive);
    ASSERT_GT (ticksUntilReload(), 0);
    finishLoad();

    EXPECT_FALSE (processor.loadInProgress);
    EXPECT_FLOAT_EQ (processor.mixGains[PluginProcessor::FADE_GAIN], 1.0f);
}

//==============================================================================
// Preset files far larger than a preset: a load reads what the chunk's header
// says the chunk is and keeps only that. Sparse files of gigabytes cost no
// disk; what the process reads while it loads them shows whether they were
// read.

// Reading a preset, however it is read, costs far less than this; a huge file
// read whole costs far more.
constexpr juce::int64 kSmallRead = 4 * 1024 * 1024;

// A chunk header (the 104 bytes up to the values) that claims this many
// values and these instrument states, with empty names.
juce::MemoryBlock chunkHeaderClaiming (juce::int32 numValues, std::array<juce::int32, NUM_LAYERS> stateSizes = {})
{
    juce::MemoryOutputStream out;
    out.write ("ztvq", 4);
    for (auto value : { 0, 1, (int) numValues, NUM_LAYERS, 1 })
        out.writeInt (value);
    out.writeRepeatedByte (0, 64);
    for (auto size : stateSizes)
        out.writeInt (size);
    return out.getMemoryBlock();
}

// The length a chunk with that header claims.
juce::int64 lengthClaimedBy (juce::int32 numValues, std::array<juce::int32, NUM_LAYERS> stateSizes = {})
{
    juce::int64 length = ChunkLayout::statesOffset (NUM_LAYERS, numValues);
    for (auto size : stateSizes)
        length += size;
    return length;
}

// Counts the times a file is opened through the kernel's file events, so the
// code under test needs no seam. The closes are watched as well: the kernel
// merges an event into the one before it when the two are alike, and an open
// always has its close between it and the next open.
class OpenCount
{
public:
    explicit OpenCount (const juce::File& file)
        : events (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (events >= 0)
            watch = ::inotify_add_watch (events, file.getFullPathName().toRawUTF8(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    }

    ~OpenCount()
    {
        if (events >= 0)
            ::close (events);
    }

    bool watching() const { return watch >= 0; }

    // The opens since the watch began.
    int opens()
    {
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto got = ::read (events, buffer, sizeof (buffer));
            if (got <= 0)
                return count;

            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += (ssize_t) sizeof (inotify_event) + (ssize_t) event->len;
            }
        }
    }

private:
    int events = -1, watch = -1;
    int count = 0;
};

TEST_F (PresetLoad, HugeFilesThatALoadRefusesAreRefusedWithoutBeingRead)
{
    // The sound before, and the original that it keeps.
    ASSERT_TRUE (load (0, "Tarvel"));
    const auto original = saveAs (kDefaultBank, "Before");
    processor.originalState = original;

    struct Case
    {
        const char* what;
        juce::MemoryBlock head;
        juce::int64 size;
        juce::String message;
    };

    const auto bank = kDefaultBank;
    const std::vector<Case> cases {
        { "2 GB of zeros", {}, std::numeric_limits<int>::max(),
          "Could not load Presert file: " + bank + "/Huge" },
        { "a chunk that says it is longer than its 2 GB file", chunkHeaderClaiming (std::numeric_limits<int>::max()),
          std::numeric_limits<int>::max(), "restoring chunk too short" },
        { "a good chunk in a file larger than any chunk", original, 3'000'000'000LL,
          "Could not load Presert file: " + bank + "/Huge" },
        { "a chunk that claims 500 million values, as long as it claims", chunkHeaderClaiming (500'000'000),
          lengthClaimedBy (500'000'000), "Could not load Presert file: " + bank + "/Huge" },
        { "a chunk whose instrument state claims 1 GB, as long as it claims",
          chunkHeaderClaiming (NUM_HOST_PARAMETERS, { 0, 1 << 30, 0, 0 }),
          lengthClaimedBy (NUM_HOST_PARAMETERS, { 0, 1 << 30, 0, 0 }), "Could not load Presert file: " + bank + "/Huge" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Huge");
        ASSERT_TRUE (makeSparseFile (file, c.head, c.size));
        dialogs.clear();

        const auto readBefore = bytesReadByThisProcess();
        ASSERT_GE (readBefore, 0);

        processor.loadPreset ("Huge");
        ASSERT_TRUE (fadeOut());
        ASSERT_EQ (ticksUntilReload(), 3);

        EXPECT_LT (bytesReadByThisProcess() - readBefore, kSmallRead);
        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), c.message);
        EXPECT_LT (processor.originalState.getSize(), (size_t) kSmallRead);
        EXPECT_FALSE (layer (0).hasInstrument());

        finishLoad();
        EXPECT_FALSE (processor.loadInProgress);
        ASSERT_TRUE (file.deleteFile());
    }
}

TEST_F (PresetLoad, AGoodPresetFollowedByAHugeTailLoadsAsItsChunkAlone)
{
    // The preset: Tarvel with a parameter of its own, padded with zeros to
    // 2,000,000,000 bytes.
    ASSERT_TRUE (load (0, "Tarvel"));
    layer (0).hostedPlugin->getParameters()[7]->setValue (0.4f);
    processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);
    const auto saved = stateOf (0);
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto file = PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Padded");
    ASSERT_TRUE (makeSparseFile (file, chunk, 2'000'000'000LL));

    // The sound before: nothing in layer 0.
    layer (0).unloadPluginNow();
    processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);

    const auto readBefore = bytesReadByThisProcess();
    ASSERT_GE (readBefore, 0);
    processor.loadPreset ("Padded");

    {
        const juce::ScopedLock sl (processor.deferredChunkLock);
        EXPECT_EQ (processor.presetBeingLoaded.getSize(), chunk.getSize()) << "a host saving now gets the chunk";
    }

    ASSERT_TRUE (fadeOut());
    ASSERT_EQ (ticksUntilReload(), 3);
    EXPECT_LT (bytesReadByThisProcess() - readBefore, (juce::int64) chunk.getSize() + kSmallRead);
    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
    EXPECT_EQ (processor.originalState.getSize(), chunk.getSize());
    EXPECT_TRUE (processor.originalState == chunk);
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);
    EXPECT_EQ (layer (0).pluginName, "Tarvel");

    finishLoad();
    EXPECT_EQ (stateOf (0).parameters, saved.parameters);
    EXPECT_FALSE (processor.loadInProgress);
}

// Shows nothing, and notes at each message what the process holds
// allocated: what a load holds while it applies a chunk.
class HeapAtEachMessage final : public DialogService
{
public:
    void showMessage (const juce::String&, const juce::String& message) override { note (message); }
    void showWarning (const juce::String&, const juce::String& message) override { note (message); }
    bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
    bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }

    juce::StringArray messages;
    juce::int64 most = 0;

private:
    void note (const juce::String& message)
    {
        messages.add (message);
        most = juce::jmax (most, heapBytesInUse());
    }

    DialogService::ScopedOverride installed { *this };
};

// From the request to the end, a load holds its preset once: what the
// request read is what the reload applies, what a host that saves meanwhile
// is given, and what stays as the original.
TEST_F (PresetLoad, ALoadHoldsItsPresetOnceFromRequestToEnd)
{
    // A preset of 48 MB, nearly all of it an instrument state in layer 0,
    // whose instrument (it has no name) cannot be found: the load says so
    // while it applies the chunk.
    const std::array<juce::int32, NUM_LAYERS> sizes { 48 * 1024 * 1024, 0, 0, 0 };
    const auto length = lengthClaimedBy (NUM_HOST_PARAMETERS, sizes);
    ASSERT_TRUE (makeSparseFile (PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Big"),
                                 chunkHeaderClaiming (NUM_HOST_PARAMETERS, sizes), length));

    // Once, and much less than twice.
    const auto once = length + length / 2;
    HeapAtEachMessage atMessage;
    const auto before = heapBytesInUse();

    processor.loadPreset ("Big");
    const auto afterRequest = heapBytesInUse() - before;
    juce::MemoryBlock savedByHost;
    processor.getStateInformation (savedByHost);
    EXPECT_EQ ((juce::int64) savedByHost.getSize(), length);
    savedByHost.reset();

    ASSERT_TRUE (fadeOut());
    ASSERT_EQ (ticksUntilReload(), 3);

    // The application keeps the instruments' states for ten ticks more, to
    // hand them over once the instruments are in place: in the preset's own
    // bytes, which are also the original now.
    ASSERT_GT (processor.hostedStateCountdown, 0);
    const auto whileStatesWait = heapBytesInUse() - before;

    finishLoad();
    const auto afterLoad = heapBytesInUse() - before;

    EXPECT_EQ (atMessage.messages.joinIntoString ("; "), "Cant find plugin ");
    EXPECT_LT (afterRequest, once);
    EXPECT_LT (atMessage.most - before, once) << "while the chunk is applied";
    EXPECT_LT (whileStatesWait, once) << "while the states wait for the instruments";
    EXPECT_LT (afterLoad, once);
    EXPECT_EQ ((juce::int64) processor.originalState.getSize(), length);
    EXPECT_FALSE (processor.loadInProgress);
}

// Says nothing, and runs out of memory at the first message: as if an
// allocation had failed half way through applying a chunk.
class OutOfMemoryAtFirstMessage final : public DialogService
{
public:
    void showMessage (const juce::String&, const juce::String&) override { runOut(); }
    void showWarning (const juce::String&, const juce::String&) override { runOut(); }
    bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
    bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }

private:
    void runOut()
    {
        if (std::exchange (armed, false))
            throw std::bad_alloc();
    }

    bool armed = true;
    DialogService::ScopedOverride installed { *this };
};

// While a chunk is applied, a host that saves is given the chunk, from where
// it is held. When applying it fails half way (here: the memory runs out
// where the load tells that an instrument is missing), the chunk's bytes go
// and so does what shows them: the next save is a chunk of the sound as it
// stands, never the freed bytes.
TEST_F (PresetLoad, AChunkWhoseApplyingFailsIsNoLongerShownToASave)
{
    // 1 MB, nearly all of it a state for layer 0, whose instrument (it has no
    // name) cannot be found.
    const std::array<juce::int32, NUM_LAYERS> sizes { 1 << 20, 0, 0, 0 };
    auto chunk = chunkHeaderClaiming (NUM_HOST_PARAMETERS, sizes);
    chunk.setSize ((size_t) lengthClaimedBy (NUM_HOST_PARAMETERS, sizes), true);
    ASSERT_TRUE (writeFileAtomically (PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Fails"), chunk));

    const std::function<void()> applyAfterWaiting = [&]
    {
        {
            const juce::ScopedLock sl (processor.deferredChunkLock);
            processor.deferredChunk = chunk;
            processor.deferredChunkTakenWhole = false;
            processor.deferredChunkCountdown = 0;
            ++processor.deferredChunkSerial;
        }

        const OutOfMemoryAtFirstMessage outOfMemory;
        EXPECT_THROW (processor.timerCallback(), std::bad_alloc);
    };

    const std::function<void()> reloadPreset = [&]
    {
        processor.loadPreset ("Fails");
        ASSERT_TRUE (fadeOut());
        tick (2);

        const OutOfMemoryAtFirstMessage outOfMemory;
        EXPECT_THROW (processor.timerCallback(), std::bad_alloc) << "the reload comes on the third tick";
    };

    for (const auto& [way, apply] : { std::pair { "a chunk that waited for the timer", applyAfterWaiting },
                                      std::pair { "a preset reload", reloadPreset } })
    {
        SCOPED_TRACE (way);
        apply();

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto extent = ChunkExtent::of (saved.getData(), (juce::int64) saved.getSize());
        EXPECT_EQ (extent.kind, ChunkExtent::Kind::measured);
        EXPECT_EQ (extent.length, (juce::int64) saved.getSize());
        EXPECT_EQ (extent.stateSizes[0], 0) << "the chunk that failed";
    }
}

// The file is read when the load is asked for; the reload applies those bytes,
// which is also what a host that saves during the fade-out is given.
TEST_F (PresetLoad, APresetFileIsOpenedOncePerLoad)
{
    processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);
    const auto asked = saveAs (kDefaultBank, "Pad");
    const auto file = PresetPaths::presetFile (processor.bankFolder, kDefaultBank, "Pad");
    processor.setParameter (PARAM_MASTER_VOLUME, 0.3f);
    const auto rewritten = saveAs (kDefaultBank, "Rewritten");

    struct Case
    {
        const char* what;
        bool rewriteAfterRequest;
    };

    for (const Case c : { Case { "the file as it is", false },
                          Case { "the file rewritten after the request", true } })
    {
        SCOPED_TRACE (c.what);
        writeInPlace (file, asked);
        processor.setParameter (PARAM_MASTER_VOLUME, 0.8f);
        OpenCount count (file);
        ASSERT_TRUE (count.watching());

        processor.loadPreset ("Pad");
        if (c.rewriteAfterRequest)
            writeInPlace (file, rewritten);

        juce::MemoryBlock savedByHost;
        processor.getStateInformation (savedByHost);

        ASSERT_TRUE (fadeOut());
        ASSERT_EQ (ticksUntilReload(), 3);
        finishLoad();

        EXPECT_EQ (count.opens(), c.rewriteAfterRequest ? 2 : 1) << "the test's own rewrite opens it once";
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.5f);
        EXPECT_TRUE (processor.originalState == asked);
        EXPECT_TRUE (savedByHost == asked);
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

} // namespace presetLoadTest
