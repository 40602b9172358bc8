#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "platform/AtomicFile.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/BuildProcessorFixture.h"
#include "support/HostedStates.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <memory>
#include <vector>

// A chunk whose hosted states are damaged, applied by a host and by a preset
// load in both builds: the damaged states never reach the instruments, which
// keep their own settings and still get their programs; one message names
// them; the rest of the chunk comes back as before.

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
        HostedStates::overstateBankChunk (chunk, 0);
        HostedStates::negateBankValueCount (chunk, 1);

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

INSTANTIATE_TEST_SUITE_P (Builds, HostedStateHandOver, ::testing::Values (Build::application, Build::plugIn),
                          [] (const auto& info) { return info.param == Build::plugIn ? "plugIn" : "application"; });
} // namespace hostedStateHandOverTest
