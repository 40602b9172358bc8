/*
 * Drives the routing parameters through a processor's public calls and compares the stored floats,
 * bus names, host events and saved chunks with the expected bus. Small index helpers turn a layer
 * or effect unit into a parameter number, and busValue turns a bus into the float to compare with.
 * The multiOutput flag picks the deliverable, since the same action has different results there:
 * the plug-in gives layers and effect units separate buses, while the application sets its layers
 * to 0. Comparisons are mostly exact float equality, so an expected value must come from the same
 * division by 7 as the stored one.
 */
#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "layerui/VirtualInstrumentUI.h"
#include "plugin/OutputBuses.h"
#include "params/ParameterIndex.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "support/BuildProcessorFixture.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/MultiOutputProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"
#include "widgets/myBgMenu.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// The routing parameters of the layers (offset 37) and the effect units
// (22 to 25): how a value names a bus, their defaults, names and texts in
// both deliverables, the instrument menu putting a layer back on its own bus,
// and how chunks carry them.

namespace outputRoutingTest
{

using testing_support::Build;
using testing_support::BuildProcessorFixture;

// Layers repeat a block of parameters, so the routing index is the block's start plus a fixed
// offset, whereas the effect units' routings are consecutive indices.
int layerRouting (int L) { return layerBase (L) + LAYER_OUTPUT_BUS; }
int fxRouting (int u) { return PARAM_FX_OUTPUT_BUS + u; }

// The float nearest to k / 7, the value that selects bus k.
float busValue (int k) { return (float) k / 7.0f; }

// The strips, members of this class, go before the processors they show.
class OutputRouting : public BuildProcessorFixture
{
protected:
    OutputRouting() : BuildProcessorFixture (SavedDeviceSetup::zeroed) {}

    // A processor of either deliverable, its timers stopped.
    PluginProcessor& make (bool multiOutput)
    {
        // The fixture keeps the processors it made earlier: tests hold a reference from one call
        // while making the next.
        return BuildProcessorFixture::make (multiOutput ? Build::plugIn : Build::application);
    }

    static juce::MemoryBlock chunkOf (PluginProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        return chunk;
    }

    // The strips of both passes of the menu test pile up here until the test ends. Each was given
    // a raw processor pointer, so the vector must stay in the derived class, whose members are
    // destroyed before the base.
    std::vector<std::unique_ptr<VirtualInstrumentUI>> strips;
};

//==============================================================================
TEST_F (OutputRouting, AValueSelectsTheNearestBusWithHalvesToEven)
{
    struct Case { float value; int bus; };
    // The value is multiplied by 7 and rounded: 0.07 gives 0.49 and bus 0, 0.08 gives 0.56 and bus
    // 1. Outside the range, -0.2 gives -1.4 and ends at 0, 1.3 gives 9.1 and ends at 7. NaN has no
    // nearest bus and must yield 0.
    const std::vector<Case> cases {
        { 0.0f, 0 }, { 0.07f, 0 }, { 0.08f, 1 },
        { 0.5f, 4 },                       // 3.5 goes to the even 4
        { 1.0f, 7 },
        { -0.2f, 0 }, { 1.3f, 7 },         // limited to the eight buses
        { std::nanf (""), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OutputBuses::busOfValue (c.value), c.bus) << c.value;

    // Every value a menu writes comes back as its bus.
    for (int k = 0; k < kNumOutputBuses; ++k)
    {
        // Equality is exact because the tests below compare stored parameters with either
        // function's result. For bus 7 the division 7 / 7.0f is exactly 1.0f, so both branches
        // agree.
        EXPECT_EQ (OutputBuses::valueOfBus (k), k == 7 ? 1.0f : busValue (k));
        EXPECT_EQ (OutputBuses::busOfValue (OutputBuses::valueOfBus (k)), k);
        EXPECT_STREQ (OutputBuses::nameOfValue (OutputBuses::valueOfBus (k)), kKaleonOutputBusNames[k]);
    }
}

TEST_F (OutputRouting, TheLayerRoutingTextIsTheBusNameInThePlugInOnly)
{
    struct Case { float value; const char* text; };
    // Above bus 0, bus k is named after channels 2k+1 and 2k+2, so bus 4 reads "9-10". Both 0.5
    // and 4/7 select it, which shows that the text follows the rounded bus and not the exact
    // float.
    const std::vector<Case> cases { { 0.5f, "9-10" }, { 0.07f, "STEREO" }, { 0.08f, "3-4" }, { 4.0f / 7.0f, "9-10" }, { 1.0f, "15-16" } };

    auto& plugIn = make (true);
    auto& application = make (false);

    for (const auto& c : cases)
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            plugIn.setParameter (layerRouting (L), c.value);
            application.setParameter (layerRouting (L), c.value);
            EXPECT_EQ (plugIn.getParameterText (layerRouting (L)), c.text) << c.value;
            EXPECT_EQ (application.getParameterText (layerRouting (L)), "") << c.value;
        }
}

TEST_F (OutputRouting, NamesAreTheSameInBothBuildsAndTheEffectRoutingsShowNoText)
{
    for (bool multiOutput : { true, false })
    {
        auto& p = make (multiOutput);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            // Layer numbers in names start at 1, so index 0 is "Layer1 Outputs". The limit of 100
            // characters below is long enough that the name is not cut.
            const auto name = "Layer" + juce::String (L + 1) + " Outputs";
            EXPECT_EQ (p.getParameterName (layerRouting (L)), name);
            EXPECT_EQ (p.getParameters()[layerRouting (L)]->getName (100), name);
        }

        // The host sees the layer's routing with its bus name as the value.
        EXPECT_EQ (p.getParameters()[layerRouting (0)]->getCurrentValueAsText(), multiOutput ? "STEREO" : "");

        for (int u = 0; u < NUM_FX_UNITS; ++u)
        {
            // An effect routing's name is just its parameter number as text, so unit 3 is "25".
            EXPECT_EQ (p.getParameterName (fxRouting (u)), juce::String (22 + u));
            EXPECT_EQ (p.getParameterText (fxRouting (u)), "") << multiOutput;
            EXPECT_EQ (p.getParameters()[fxRouting (u)]->getCurrentValueAsText(), "");
        }
    }
}

//==============================================================================
TEST_F (OutputRouting, ANewEmptyPresetPutsLayersAndEffectUnitsOnBusesOfTheirOwnInThePlugIn)
{
    auto& p = make (true);

    // As built, and again after "Create new empty preset" over another routing.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Pass 0 sees what construction left, pass 1 what setDefaultVariables restored after the
        // overwrite at the end of pass 0.
        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            EXPECT_EQ (p.getParameter (layerRouting (L)), busValue (L)) << "pass " << pass;
            EXPECT_EQ (p.getParameterText (layerRouting (L)), kKaleonOutputBusNames[L]);
        }

        // The effect units continue after the four layers: unit 0 is on bus 4, unit 3 on bus 7.
        // Comparing buses lets the stored float differ slightly from k / 7; just the last unit is
        // also held to an exact value.
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            EXPECT_EQ (OutputBuses::busOfValue (p.getParameter (fxRouting (u))), NUM_LAYERS + u) << "pass " << pass;
        EXPECT_EQ (p.getParameter (fxRouting (3)), 1.0f);

        // 0.3 times 7 is 2.1, so this selects bus 2 but equals no k / 7. Layer 2 has bus 2 by
        // default as well, so only the exact comparison above can tell that its value was restored
        // from 0.3 to 2/7.
        for (int L = 0; L < NUM_LAYERS; ++L)
            p.setParameter (layerRouting (L), 0.3f);
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            p.setParameter (fxRouting (u), 0.3f);

        p.setDefaultVariables();
    }
}

TEST_F (OutputRouting, TheApplicationZeroesTheLayerRoutingAndLeavesTheEffectRoutingAlone)
{
    auto& p = make (false);

    for (int L = 0; L < NUM_LAYERS; ++L)
        EXPECT_EQ (p.getParameter (layerRouting (L)), 0.0f);
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        EXPECT_EQ (p.getParameter (fxRouting (u)), 0.0f);

    // Starting from a nonzero value separates the two outcomes: after the reset the layers must be
    // back at 0, while the effect units must still hold 0.3.
    for (int L = 0; L < NUM_LAYERS; ++L)
        p.setParameter (layerRouting (L), 0.3f);
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        p.setParameter (fxRouting (u), 0.3f);

    p.setDefaultVariables();

    for (int L = 0; L < NUM_LAYERS; ++L)
        EXPECT_EQ (p.getParameter (layerRouting (L)), 0.0f);
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        EXPECT_EQ (p.getParameter (fxRouting (u)), 0.3f);
}

//==============================================================================
TEST_F (OutputRouting, ChoosingAnInstrumentPutsTheThirdLayerBackOnItsOwnBusAndTellsTheHost)
{
    const int L = 2;
    // The instrument has to be on disk before the rescan below, or the menu would have no entry
    // for it.
    installTestInstrument ("Tarvel");

    for (bool multiOutput : { true, false })
    {
        auto& p = make (multiOutput);
        ASSERT_TRUE (p.rescanPlugins (false));
        p.stopTimer();
        p.setScale (0.5f);
        p.currentView = 0.0f;
        // Bus 6 is neither the layer's own bus 2 nor the application's 0, so either result is a
        // visible change.
        p.setParameter (layerRouting (L), busValue (6));

        strips.push_back (std::make_unique<VirtualInstrumentUI> (p.getLayer (L), &p));
        auto& strip = *strips.back();

        // JUCE reserves item ID 0 for no selection, so it can stand for an entry that was not
        // found.
        int tarvel = 0;
        for (int i = 0; i < strip.pluginMenu->getNumItems(); ++i)
            if (strip.pluginMenu->getItemText (i) == "Tarvel")
                tarvel = strip.pluginMenu->getItemId (i);
        ASSERT_NE (tarvel, 0);

        // The log starts after the routing was moved to bus 6, so that change is not counted among
        // the events of the menu choice.
        HostEventLog log (p);
        // The dialogs are shared by both passes, so the wait below looks for growth over this
        // count; a test for a nonempty list would succeed at once in the second pass.
        const auto before = dialogs.shown().size();
        // The answer must be queued before the click, so that it is ready when the menu opens.
        dialogs.queueMenuChoice (tarvel);
        auto& menu = *strip.pluginMenu;
        menu.mouseDown (ComponentProbe::mouseAt (menu, { 2.0f, 2.0f }, juce::ModifierKeys::leftButtonModifier));
        menu.mouseUp (ComponentProbe::mouseAt (menu, { 2.0f, 2.0f }, juce::ModifierKeys()));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return dialogs.shown().size() > before; }));
        ASSERT_EQ (p.getLayer (L)->pendingDescription.name, "Tarvel");

        if (multiOutput)
        {
            EXPECT_EQ (p.getParameter (layerRouting (L)), busValue (2));
            EXPECT_EQ (p.getParameterText (layerRouting (L)), "5-6");
            ASSERT_EQ (log.count (HostEventLog::Kind::value, layerRouting (L)), 1);
            // The count above covers value events; this loop checks the value of any logged event
            // with the layer's routing index.
            for (const auto& e : log.events)
                if (e.index == layerRouting (L))
                {
                    EXPECT_EQ (e.value, busValue (2));
                }
        }
        else
        {
            // The application also resets the routing, to 0 instead of 2/7, but reports no value
            // change to the host.
            EXPECT_EQ (p.getParameter (layerRouting (L)), 0.0f);
            EXPECT_EQ (log.count (HostEventLog::Kind::value, layerRouting (L)), 0);
        }

        // Only the chosen layer's routing changed.
        for (int other = 0; other < NUM_LAYERS; ++other)
            if (other != L)
            {
                EXPECT_EQ (p.getParameter (layerRouting (other)), multiOutput ? busValue (other) : 0.0f);
            }
    }
}

//==============================================================================
TEST_F (OutputRouting, AChunkCarriesTheRoutingBackIntoThePlugIn)
{
    auto& source = make (true);
    // A fresh plug-in has layers on 0 to 3 and effect units on 4 to 7. Apart from layer 3, which
    // stays on bus 3, these choices differ from that, so the target cannot match them by its
    // defaults.
    const int layerBuses[] = { 7, 0, 4, 3 };
    const int fxBuses[] = { 0, 1, 2, 6 };
    for (int L = 0; L < NUM_LAYERS; ++L)
        source.setParameter (layerRouting (L), OutputBuses::valueOfBus (layerBuses[L]));
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        source.setParameter (fxRouting (u), OutputBuses::valueOfBus (fxBuses[u]));

    const auto chunk = chunkOf (source);
    auto& target = make (true);
    target.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        EXPECT_EQ (target.getParameter (layerRouting (L)), OutputBuses::valueOfBus (layerBuses[L]));
        EXPECT_EQ (target.getParameterText (layerRouting (L)), kKaleonOutputBusNames[layerBuses[L]]);
    }
    for (int u = 0; u < NUM_FX_UNITS; ++u)
        EXPECT_EQ (target.getParameter (fxRouting (u)), OutputBuses::valueOfBus (fxBuses[u]));

    // A sound saved by the application plays every layer through "STEREO".
    const auto applicationChunk = chunkOf (make (false));
    // The target still holds the buses loaded above, such as 7 for layer 0, so "STEREO" can come
    // only from the second chunk's zeros.
    target.setStateInformation (applicationChunk.getData(), (int) applicationChunk.getSize());
    for (int L = 0; L < NUM_LAYERS; ++L)
        EXPECT_EQ (target.getParameterText (layerRouting (L)), "STEREO");
}

// The chunk as this program writes it (no instruments, so no hosted states
// after the values), lengthened to 1514 values of which 1510 to 1513 are given.
juce::MemoryBlock longChunk (const juce::MemoryBlock& written, const float (&tail)[4])
{
    // Working on a copy leaves the caller's chunk intact, which is loaded again later at its usual
    // length.
    juce::MemoryBlock chunk (written);
    const juce::int32 numValues = ChunkLayout::longChunkValues;
    // Overwrites the stored value count in place. It has to agree with the values appended below.
    chunk.copyFrom (&numValues, ChunkLayout::numParametersOffset, 4);

    for (int j = NUM_HOST_PARAMETERS; j < ChunkLayout::longChunkValues; ++j)
    {
        // Value 1509 gives u = -1 and is padded with 0, value 1510 gives u = 0 and takes tail[0],
        // and value 1513 takes tail[3].
        const int u = j - ChunkLayout::longChunkFxBusValue;
        const float v = u >= 0 ? tail[u] : 0.0f;
        chunk.append (&v, 4);
    }
    return chunk;
}

TEST_F (OutputRouting, ALongChunkGivesThePlugInTheEffectRoutingFromItsLaterValues)
{
    // These buses differ from the 6 stored in values 22 to 25 and from the 0 set before loading,
    // so the result shows which source was used.
    const float tail[4] = { busValue (1), busValue (2), busValue (3), busValue (5) };

    for (bool multiOutput : { true, false })
    {
        auto& p = make (multiOutput);
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            p.setParameter (fxRouting (u), busValue (6));
        const auto written = chunkOf (p);
        // Appending is valid only if the written chunk ends right after its last value; trailing
        // data would shift the added values.
        ASSERT_EQ (written.getSize(), (size_t) ChunkLayout::writtenValueOffset (NUM_HOST_PARAMETERS));

        for (int u = 0; u < NUM_FX_UNITS; ++u)
            p.setParameter (fxRouting (u), 0.0f);
        // Cleared after the last setParameter call, so a flag found set below comes from loading
        // the chunk.
        for (auto& flag : p.parameterChanged)
            flag = 0;

        const auto chunk = longChunk (written, tail);
        p.setStateInformation (chunk.getData(), (int) chunk.getSize());

        for (int u = 0; u < NUM_FX_UNITS; ++u)
        {
            // The plug-in takes the tail, for example 5/7 for unit 3, while the application keeps
            // 6/7 from the chunk's own values. The change flag is expected in both.
            EXPECT_EQ (p.getParameter (fxRouting (u)), multiOutput ? tail[u] : busValue (6)) << multiOutput << " unit " << u;
            EXPECT_EQ (p.parameterChanged[(size_t) fxRouting (u)].load(), 1) << "the setter saw it";
        }

        // A chunk of the usual length keeps its own values 22 to 25.
        p.setStateInformation (written.getData(), (int) written.getSize());
        for (int u = 0; u < NUM_FX_UNITS; ++u)
            EXPECT_EQ (p.getParameter (fxRouting (u)), busValue (6));
    }
}

} // namespace outputRoutingTest
