#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "platform/AtomicFile.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/BuildProcessorFixture.h"
#include "support/FakeInstrument.h"
#include "support/HostedStates.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The instruments' own states handed over with a chunk, in both builds. A
// chunk whose hosted states are damaged, applied by a host and by a preset
// load: the damaged states never reach the instruments, which keep their own
// settings and still get their programs; one message names them; the rest of
// the chunk comes back as before. And a host that saves on threads of its
// own while states apply: it always gets whole states back.

namespace hostedStateHandOverTest
{
constexpr int kBlockSize = 512;
const juce::String kDefaultBank = "99 Default Preset";

using testing_support::Build;
using testing_support::BuildProcessorFixture;

class HostedStateHandOver : public BuildProcessorFixture, public ::testing::WithParamInterface<Build>
{
protected:
    HostedStateHandOver() : BuildProcessorFixture (SavedDeviceSetup::kept) {}

    void SetUp() override
    {
        for (auto* name : { "Tarvel", "Quillo", "Ossel" })
            installTestInstrument (name);

        makePrepared (GetParam(), 3, kBlockSize);
    }

    void TearDown() override { releaseProcessors(); }

    VirtualInstrument& layer (int L) { return *p().getLayer (L); }
    juce::AudioPluginInstance& instrument (int L) { return *layer (L).hostedPlugin; }

    // The chunk of a sound with Tarvel (program 2), Quillo (program 1) and
    // Ossel (program 3) in layers 0 to 2, each with a value of its own, whose
    // states of Tarvel and Quillo are then damaged. The processor is left
    // with another sound: no instruments, another volume.
    juce::MemoryBlock damagedSound()
    {
        auto chunk = soundOfThreeInstruments();
        HostedStates::overstateBankChunk (chunk, 0);
        HostedStates::negateBankValueCount (chunk, 1);
        return chunk;
    }

    // The same sound with its states whole.
    juce::MemoryBlock soundOfThreeInstruments()
    {
        const std::vector<std::pair<const char*, int>> sound { { "Tarvel", 2 }, { "Quillo", 1 }, { "Ossel", 3 } };

        for (int L = 0; L < (int) sound.size(); ++L)
        {
            EXPECT_TRUE (HostedStates::loadByName (p(), L, sound[(size_t) L].first));
            instrument (L).getParameters()[7]->setValue (0.2f * (float) (L + 2));
            instrument (L).setCurrentProgram (sound[(size_t) L].second);
        }

        p().setParameter (PARAM_MASTER_VOLUME, 0.5f);
        osselParameters = HostedStates::parametersOf (instrument (2));

        juce::MemoryBlock chunk;
        p().getStateInformation (chunk);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            layer (L).unloadPluginNow();
            HostedStates::nameLayer (p(), L, {});
        }

        p().setParameter (PARAM_MASTER_VOLUME, 0.8f);
        return chunk;
    }

    // Tarvel and Quillo hold their own settings on their stored programs,
    // Ossel its saved state, and one message names the two.
    void expectDamagedStatesLeftOut()
    {
        ASSERT_EQ (layer (0).pluginName, "Tarvel");
        ASSERT_EQ (layer (1).pluginName, "Quillo");
        ASSERT_EQ (layer (2).pluginName, "Ossel");

        EXPECT_EQ (HostedStates::parametersOf (instrument (0)), HostedStates::defaultParameters());
        EXPECT_EQ (instrument (0).getCurrentProgram(), 2);
        const auto tarvel = testInstrumentReport (instrument (0));
        ASSERT_TRUE (tarvel.has_value());
        EXPECT_EQ (tarvel->chunksAccepted + tarvel->chunksRefused, 0) << "Tarvel was handed a chunk";

        EXPECT_EQ (HostedStates::parametersOf (instrument (1)), HostedStates::defaultParameters());
        EXPECT_EQ (instrument (1).getCurrentProgram(), 1);

        EXPECT_EQ (HostedStates::parametersOf (instrument (2)), osselParameters);
        EXPECT_EQ (instrument (2).getCurrentProgram(), 3);

        EXPECT_FLOAT_EQ (p().getParameter (PARAM_MASTER_VOLUME), 0.5f);
        EXPECT_EQ (dialogs.shown().size(), 1u);
        EXPECT_EQ (dialogs.messages(),
                   juce::StringArray ("Saved states of Tarvel and Quillo are damaged; they start with their own settings"));
    }

    std::vector<float> osselParameters;
};

//==============================================================================
TEST_P (HostedStateHandOver, AHostChunkLeavesDamagedStatesOut)
{
    const auto chunk = damagedSound();
    p().setStateInformation (chunk.getData(), (int) chunk.getSize());

    // The application hands the states over ten ticks later, the plug-in at once.
    if (! p().multiOutputBuild)
    {
        EXPECT_TRUE (dialogs.shown().empty());
        tick (10);
    }

    expectDamagedStatesLeftOut();
}

TEST_P (HostedStateHandOver, APresetLoadLeavesDamagedStatesOut)
{
    const auto chunk = damagedSound();
    ASSERT_TRUE (writeFileAtomically (PresetPaths::presetFile (p().bankFolder, kDefaultBank, "Damaged"), chunk));

    p().loadPreset ("Damaged");
    blocks (101);
    ASSERT_FALSE (p().fadeOutActive);

    // The reload, then the end of the load, which the application's states
    // wait for.
    tick (3 + (p().multiOutputBuild ? 20 : 10));
    EXPECT_FALSE (p().presetLoading);

    expectDamagedStatesLeftOut();
}

// Each state follows the one before it in the chunk, so a state of an odd
// size leaves the next one at an odd address; every instrument still gets its
// own state whole.
TEST_P (HostedStateHandOver, StatesAfterOneOfOddSizeReachTheirInstruments)
{
    const std::vector<const char*> names { "Tarvel", "Ossel", "Quillo" };
    std::vector<std::vector<float>> saved;

    for (int L = 0; L < (int) names.size(); ++L)
    {
        ASSERT_TRUE (HostedStates::loadByName (p(), L, names[(size_t) L]));
        // Parameter 0 sets the length of the instrument's padding: 1 byte,
        // 2 bytes and 3 bytes, so no state after the first starts aligned.
        instrument (L).getParameters()[0]->setValue ((1.5f + (float) L) / 1000.0f);
        instrument (L).getParameters()[7]->setValue (0.2f * (float) (L + 2));
        saved.push_back (HostedStates::parametersOf (instrument (L)));
    }

    juce::MemoryBlock chunk;
    p().getStateInformation (chunk);
    ASSERT_NE (HostedStates::stateStart (chunk, 1) % 4, 0) << "the second state starts aligned";

    for (int L = 0; L < (int) names.size(); ++L)
        instrument (L).getParameters()[7]->setValue (0.0f);

    p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    if (! p().multiOutputBuild)
        tick (10);

    for (int L = 0; L < (int) names.size(); ++L)
    {
        SCOPED_TRACE (names[(size_t) L]);
        ASSERT_EQ (layer (L).pluginName, names[(size_t) L]);
        EXPECT_EQ (HostedStates::parametersOf (instrument (L)), saved[(size_t) L]);
    }

    EXPECT_TRUE (dialogs.shown().empty());
}

// Layer L's state in a saved chunk.
juce::MemoryBlock stateIn (const juce::MemoryBlock& chunk, int L)
{
    return { static_cast<const char*> (chunk.getData()) + HostedStates::stateStart (chunk, L),
             (size_t) HostedStates::sizeOfState (chunk, L) };
}

using HostedStates::valueIn;

// The application hands the instruments their own states ten ticks after a
// host chunk or a preset load is applied. A save before then (the
// application quitting, a session saved) writes the states and programs they
// are about to get, not the defaults they hold meanwhile, and takes none of
// their programs from them; once handed over, a save writes the instruments
// as they stand.
class StatesWaitingForInstruments : public HostedStateHandOver
{
};

TEST_P (StatesWaitingForInstruments, ASaveBeforeTheStatesAreHandedOverKeepsThem)
{
    const std::function<void (const juce::MemoryBlock&)> applyAsHostChunk = [this] (const juce::MemoryBlock& chunk)
    {
        p().setStateInformation (chunk.getData(), (int) chunk.getSize());
    };

    const std::function<void (const juce::MemoryBlock&)> applyAsPreset = [this] (const juce::MemoryBlock& chunk)
    {
        ASSERT_TRUE (writeFileAtomically (PresetPaths::presetFile (p().bankFolder, kDefaultBank, "Three"), chunk));
        p().loadPreset ("Three");
        blocks (101);
        tick (3);
        ASSERT_TRUE (p().originalState == chunk) << "the preset was not reloaded";
    };

    for (const auto& [way, apply] : { std::pair { "host chunk", applyAsHostChunk },
                                      std::pair { "preset load", applyAsPreset } })
    {
        SCOPED_TRACE (way);
        const auto sound = soundOfThreeInstruments();
        apply (sound);

        ASSERT_GT (p().hostedStateCountdown, 0);

        juce::MemoryBlock saved;
        p().getStateInformation (saved);

        for (int L = 0; L < 3; ++L)
        {
            SCOPED_TRACE ("layer " + std::to_string (L));
            EXPECT_TRUE (stateIn (saved, L) == stateIn (sound, L));
            EXPECT_EQ (valueIn (saved, layerBase (L) + LAYER_PROGRAM), valueIn (sound, layerBase (L) + LAYER_PROGRAM));
        }

        tick (10);
        ASSERT_EQ (p().hostedStateCountdown, -1);
        EXPECT_EQ (instrument (0).getCurrentProgram(), 2);
        EXPECT_EQ (instrument (1).getCurrentProgram(), 1);
        EXPECT_EQ (HostedStates::parametersOf (instrument (2)), osselParameters);
        EXPECT_EQ (instrument (2).getCurrentProgram(), 3);

        // The instruments' own states again.
        instrument (2).getParameters()[7]->setValue (0.1f);
        instrument (2).setCurrentProgram (1);
        p().getStateInformation (saved);
        EXPECT_FALSE (stateIn (saved, 2) == stateIn (sound, 2));
        EXPECT_EQ (valueIn (saved, layerBase (2) + LAYER_PROGRAM), 1.0f / (float) instrument (2).getNumPrograms());

        // The load ends before the next one.
        blocks (101);
        ASSERT_FALSE (p().loadInProgress);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            layer (L).unloadPluginNow();
            HostedStates::nameLayer (p(), L, {});
        }
    }

    EXPECT_TRUE (dialogs.shown().empty());
}

//==============================================================================
// "Twangel" saves its state as text with no zero byte after it and reads a
// state handed back as C text, to its first zero byte, as instruments that
// keep their settings as text do. Its state, wherever it lies in the chunk,
// must end where its bytes end: neither the next state's bytes nor anything
// past the block it is handed in may be read as part of it.
class StatesReadAsText : public HostedStateHandOver
{
protected:
    void SetUp() override
    {
        for (auto* name : { "Tarvel", "Twangel" })
            installTestInstrument (name);

        makePrepared (GetParam(), 2, kBlockSize);
    }
};

TEST_P (StatesReadAsText, EndWhereTheirBytesEnd)
{
    // Twangel before another instrument's state and as the last state.
    const std::vector<const char*> names { "Twangel", "Tarvel", "Twangel" };
    std::vector<std::vector<float>> saved;

    for (int L = 0; L < (int) names.size(); ++L)
    {
        ASSERT_TRUE (HostedStates::loadByName (p(), L, names[(size_t) L]));
        instrument (L).getParameters()[7]->setValue (0.2f * (float) (L + 2));
        instrument (L).setCurrentProgram (L + 1);
        saved.push_back (HostedStates::parametersOf (instrument (L)));
    }

    juce::MemoryBlock sound;
    p().getStateInformation (sound);
    const auto firstState = stateIn (sound, 0);
    ASSERT_GT (firstState.getSize(), 0u);
    ASSERT_NE (firstState[firstState.getSize() - 1], 0) << "Twangel's state ends in a zero byte";

    const std::function<void()> applyAsHostChunk = [&]
    {
        p().setStateInformation (sound.getData(), (int) sound.getSize());
        if (! p().multiOutputBuild)
            tick (10);
    };

    const std::function<void()> applyAsPreset = [&]
    {
        ASSERT_TRUE (writeFileAtomically (PresetPaths::presetFile (p().bankFolder, kDefaultBank, "Text"), sound));
        p().loadPreset ("Text");
        blocks (101);
        tick (3 + (p().multiOutputBuild ? 20 : 10));
    };

    for (const auto& [way, apply] : { std::pair { "host chunk", applyAsHostChunk },
                                      std::pair { "preset load", applyAsPreset } })
    {
        SCOPED_TRACE (way);

        for (int L = 0; L < (int) names.size(); ++L)
            instrument (L).getParameters()[7]->setValue (0.0f);

        apply();

        for (int L = 0; L < (int) names.size(); ++L)
        {
            SCOPED_TRACE ("layer " + std::to_string (L));
            ASSERT_EQ (layer (L).pluginName, names[(size_t) L]);
            EXPECT_EQ (HostedStates::parametersOf (instrument (L)), saved[(size_t) L]);
            EXPECT_EQ (instrument (L).getCurrentProgram(), L + 1);
            const auto report = testInstrumentReport (instrument (L));
            ASSERT_TRUE (report.has_value());
            EXPECT_EQ (report->chunksAccepted, 1);
            EXPECT_EQ (report->chunksRefused, 0);
        }

        blocks (101);
    }

    EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
}

INSTANTIATE_TEST_SUITE_P (Application, StatesWaitingForInstruments, ::testing::Values (Build::application));

INSTANTIATE_TEST_SUITE_P (Builds, StatesReadAsText, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::plugIn ? "plugIn" : "application"; });

INSTANTIATE_TEST_SUITE_P (Builds, HostedStateHandOver, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::plugIn ? "plugIn" : "application"; });

//==============================================================================
// A host that saves on threads of its own while the message thread applies
// states, with instruments and without: every state it gets back is whole, a
// sound as it was handed over or as it stands, each instrument it names with
// a state of its own. The same saves while a layer changes its instrument
// for the layer page. The ThreadSanitizer pass also finds anything such a
// save reads that is written outside the lock it takes.

// A sound: its preset name and the instrument of each layer ("" for none).
struct Sound
{
    const char* name;
    std::array<const char*, NUM_LAYERS> instruments;
};

const std::vector<Sound> sounds {
    { "Two Layers",    { "Tarvel", "", "Ossel", "" } },
    { "No Instrument", { "", "", "", "" } },
    { "Other Two",     { "", "Quillo", "", "Tarvel" } },
};

using HostedStates::layerNameIn;
using HostedStates::layoutFaultOf;
using HostedStates::sizeOfState;

// What is wrong with a saved chunk, "" when nothing: beyond its layout, it is
// one of the sounds (by its preset name), its layers name that sound's
// instruments, each named instrument has a state and no empty layer has one.
std::string faultOf (const juce::MemoryBlock& chunk)
{
    if (auto fault = layoutFaultOf (chunk); ! fault.empty())
        return fault;

    const auto* nameField = static_cast<const char*> (chunk.getData()) + ChunkLayout::presetNameOffset;
    const auto presetName = juce::String::fromUTF8 (nameField, (int) strnlen (nameField, ChunkLayout::nameFieldSize));
    const Sound* sound = nullptr;

    for (const auto& s : sounds)
        if (presetName == s.name)
            sound = &s;

    if (sound == nullptr)
        return "a sound named \"" + presetName.toStdString() + "\"";

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        const auto named = layerNameIn (chunk, L);
        const auto size = sizeOfState (chunk, L);
        const auto where = std::string (sound->name) + ", layer " + std::to_string (L);

        if (named != sound->instruments[(size_t) L])
            return where + " names \"" + named.toStdString() + "\"";

        if (named.isNotEmpty() && size <= 0)
            return where + ": " + named.toStdString() + " without a state";

        if (named.isEmpty() && size != 0)
            return where + ": a state without an instrument";
    }

    return {};
}

// Whether any layer of a saved chunk carries a state.
bool holdsAState (const juce::MemoryBlock& chunk)
{
    for (int L = 0; L < NUM_LAYERS; ++L)
        if (sizeOfState (chunk, L) > 0)
            return true;

    return false;
}

// What each of two host threads found in the states it saved over and over:
// how many held an instrument's state, and what was wrong.
struct Saves
{
    std::atomic<int> withAState { 0 };   // read by the work while the host saves
    int faults = 0;
    std::string firstFault;
};

using HostSaves = std::array<Saves, 2>;

bool eachSavedAState (const HostSaves& saves)
{
    return std::all_of (saves.begin(), saves.end(), [] (const Saves& s) { return s.withAState > 0; });
}

class HostSavesWhileStatesApply : public HostedStateHandOver
{
protected:
    // The chunk of each sound, made by loading its instruments and saving.
    std::vector<juce::MemoryBlock> chunksOfTheSounds()
    {
        std::vector<juce::MemoryBlock> chunks;

        for (const auto& sound : sounds)
        {
            for (int L = 0; L < NUM_LAYERS; ++L)
            {
                layer (L).unloadPluginNow();
                HostedStates::nameLayer (p(), L, {});

                if (*sound.instruments[(size_t) L] != 0)
                {
                    EXPECT_TRUE (HostedStates::loadByName (p(), L, sound.instruments[(size_t) L]));
                }
            }

            p().presetName = sound.name;
            chunks.emplace_back();
            p().getStateInformation (chunks.back());
            EXPECT_EQ (faultOf (chunks.back()), "");
        }

        return chunks;
    }

    // Two host threads save over and over, each judging what it gets with
    // faultIn, while the message thread does the work.
    template <typename Check, typename Work>
    void savedWhile (HostSaves& saves, Check faultIn, Work work)
    {
        std::atomic<bool> stop { false };
        std::atomic<int> saving { 0 };
        std::vector<std::thread> hosts;

        for (auto& tally : saves)
        {
            hosts.emplace_back ([this, &stop, &saving, &tally, faultIn]
            {
                for (bool first = true; ! stop; first = false)
                {
                    juce::MemoryBlock state;
                    p().getStateInformation (state);
                    const auto fault = faultIn (state);

                    if (! fault.empty() && tally.faults++ == 0)
                        tally.firstFault = fault;

                    if (fault.empty() && holdsAState (state))
                        ++tally.withAState;

                    if (first)
                        ++saving;
                }
            });
        }

        // On a busy machine a thread can start late: the work begins once
        // both hosts are saving, so that their saves overlap it.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 30000;

        while (saving < (int) saves.size() && juce::Time::getMillisecondCounter() < giveUpAt)
            std::this_thread::yield();

        EXPECT_EQ (saving.load(), (int) saves.size()) << "the host threads did not start saving";

        work();
        stop = true;

        for (auto& host : hosts)
            host.join();
    }
};

TEST_P (HostSavesWhileStatesApply, EverySaveWhileStatesApplyIsAWholeSound)
{
    const auto chunks = chunksOfTheSounds();
    p().setStateInformation (chunks[0].getData(), (int) chunks[0].getSize());
    tick (25);

    HostSaves saves;
    savedWhile (saves, faultOf, [this, &chunks]
    {
        // Every sound after every other, each followed by the ticks that hand
        // the application's instruments their states and end the load.
        const int order[] = { 1, 2, 0, 2, 1, 0, 1, 2, 0, 2, 1, 0 };

        for (const int k : order)
        {
            p().setStateInformation (chunks[(size_t) k].getData(), (int) chunks[(size_t) k].getSize());
            tick (25);
            blocks (1);
        }
    });

    for (size_t k = 0; k < saves.size(); ++k)
    {
        SCOPED_TRACE ("host thread " + std::to_string (k));
        EXPECT_GT (saves[k].withAState, 0);
        EXPECT_EQ (saves[k].faults, 0) << "the first: " << saves[k].firstFault;
    }

    // The last sound is in place, its instruments holding their states.
    juce::MemoryBlock last;
    p().getStateInformation (last);
    EXPECT_EQ (faultOf (last), "");
    EXPECT_EQ (p().presetName, sounds[0].name);
    EXPECT_TRUE (dialogs.shown().empty());
}

// The layer page has a layer change its instrument through the layer's own
// timer, outside any state: a save meanwhile gets the layers as they stand
// (an instrument chosen may not be loaded yet), so its content is not judged
// here; but the instrument and the size of its state, which it reads
// together, must never be written apart, which the ThreadSanitizer pass sees.
TEST_P (HostSavesWhileStatesApply, SavesWhileALayerChangesItsInstrument)
{
    HostSaves saves;
    savedWhile (saves, layoutFaultOf, [this, &saves]
    {
        const char* const choices[] = { "Tarvel", "Quillo", "", "Ossel", "Tarvel", "" };

        // On a busy machine a host may get no save in while a layer holds a
        // state: the changes go on until each one has (within a bound,
        // should a host never get one in).
        for (int round = 0; round < 24 || (! eachSavedAState (saves) && round < 2400); ++round)
        {
            auto& changing = layer (round % NUM_LAYERS);
            const juce::String choice = choices[round % 6];

            changing.unloadPluginDelayed();

            if (choice.isNotEmpty())
            {
                changing.pendingDescription = HostedStates::knownInstrument (p(), choice).value_or (juce::PluginDescription());
                changing.loadCountdown = 3;
            }

            tick (5);
            ASSERT_EQ (changing.pluginName, choice);
        }
    });

    for (size_t k = 0; k < saves.size(); ++k)
    {
        SCOPED_TRACE ("host thread " + std::to_string (k));
        EXPECT_GT (saves[k].withAState, 0);
        EXPECT_EQ (saves[k].faults, 0) << "the first: " << saves[k].firstFault;
    }

    EXPECT_TRUE (dialogs.shown().empty());
}

// A save that began before a chunk came, held inside the instrument a layer
// holds until the chunk's values are in place: the instrument the chunk
// brings into that layer is put on the chunk's program, not on the one the
// save found, and the stored value agrees with it. The chunk is one that
// waited for an editor window, applied by the timer; meanwhile the layer page
// has put another instrument into the layer.
TEST_P (HostSavesWhileStatesApply, ASaveUnderWayLeavesTheChunksProgramAlone)
{
    constexpr int L = 1;
    constexpr int program = layerBase (L) + LAYER_PROGRAM;

    // The chunk: Tarvel on program 2 of 4.
    ASSERT_TRUE (HostedStates::loadByName (p(), L, "Tarvel"));
    instrument (L).setCurrentProgram (2);
    juce::MemoryBlock chunk;
    p().getStateInformation (chunk);
    ASSERT_EQ (valueIn (chunk, program), 0.5f);
    layer (L).unloadPluginNow();

    // The other instrument, on program 3 of 4.
    std::atomic<bool> asked { false };
    auto other = std::make_unique<FakeInstrument> (juce::StringArray { "Level" }, 4);
    other->setCurrentProgram (3);
    other->whenStateAsked = [this, &asked]
    {
        asked = true;
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;

        while (p().parameterValues[(size_t) program].load() != 0.5f && juce::Time::getMillisecondCounter() < giveUpAt)
            std::this_thread::yield();
    };
    layer (L).hostedPlugin = std::move (other);
    layer (L).hostedStateSize = 8;
    p().setParameter (program, 0.75f);

    std::thread host ([this]
    {
        juce::MemoryBlock state;
        p().getStateInformation (state);
    });

    const auto giveUpAt = juce::Time::getMillisecondCounter() + 10000;
    while (! asked && juce::Time::getMillisecondCounter() < giveUpAt)
        std::this_thread::yield();

    EXPECT_TRUE (asked) << "the host's save never reached the instrument";

    {
        const juce::ScopedLock sl (p().deferredChunkLock);
        p().deferredChunk = chunk;
        p().deferredChunkCountdown = 0;
    }

    tick();
    host.join();

    if (! p().multiOutputBuild)
        tick (10);

    ASSERT_EQ (layer (L).pluginName, "Tarvel");
    EXPECT_EQ (instrument (L).getCurrentProgram(), 2);
    EXPECT_EQ (p().getParameter (program), 0.5f);
    EXPECT_TRUE (dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P (Builds, HostSavesWhileStatesApply, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::plugIn ? "plugIn" : "application"; });
} // namespace hostedStateHandOverTest
