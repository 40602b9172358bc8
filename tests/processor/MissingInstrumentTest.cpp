#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/HostedStates.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"

#include <cstring>
#include <vector>

// A layer whose instrument is missing when a sound is read (no longer listed,
// or listed and its file gone or failing) keeps the instrument's name and
// state: every save writes them back as they were read, until another
// instrument takes the layer or it is emptied, and once the instrument is
// there again the saved sound brings it back with its state.

namespace missingInstrumentTest
{
constexpr int kMissingLayer = 1;
constexpr int kLaterLayer = 2;

// A new file in place of the old one, as an installer writes it.
bool replaceFile (const juce::File& from, const juce::File& to)
{
    to.deleteFile();
    return from.copyFileTo (to);
}

juce::File fileOf (const juce::PluginDescription& d) { return juce::File (d.fileOrIdentifier); }

// How a listed instrument goes missing, and the one alert the user gets for it.
struct Way
{
    const char* what;
    void (*breakIt) (PluginProcessor& p, const juce::PluginDescription& listed);
    const char* alert;
};

const std::vector<Way> ways {
    { "no longer listed after a scan",
      [] (PluginProcessor& p, const juce::PluginDescription& d) { fileOf (d).deleteFile(); p.knownPlugins.removeType (d); },
      "Cant find plugin Ossel" },
    { "listed, its file gone",
      [] (PluginProcessor&, const juce::PluginDescription& d) { fileOf (d).deleteFile(); },
      "Cant find plugin Ossel" },
    { "listed, its file failing to load",
      [] (PluginProcessor&, const juce::PluginDescription& d) { replaceFile (failingInstrumentBinary(), fileOf (d)); },
      "Cant load plugin Ossel\n\nUnable to load VST-2 plug-in file" },
    { "listed, its file no plug-in",
      [] (PluginProcessor&, const juce::PluginDescription& d) { fileOf (d).replaceWithText ("This is a text file, not an instrument.\n"); },
      "Cant load plugin Ossel\n\nUnable to load VST-2 plug-in file" },
};

// A layer's part of a chunk: the instrument its values name and its state.
struct LayerPart
{
    juce::String name;
    juce::MemoryBlock state;
};

LayerPart partOf (const juce::MemoryBlock& chunk, int L)
{
    const auto start = HostedStates::stateStart (chunk, L);
    const auto size = HostedStates::sizeOfState (chunk, L);
    return { HostedStates::layerNameIn (chunk, L),
             juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + start, (size_t) size) };
}

// Every size field counts exactly the bytes that follow.
size_t chunkSizeByItsFields (const juce::MemoryBlock& chunk)
{
    size_t size = (size_t) HostedStates::statesOffset;

    for (int L = 0; L < NUM_LAYERS; ++L)
        size += (size_t) HostedStates::sizeOfState (chunk, L);

    return size;
}

//==============================================================================
// "Ossel" (the one that goes missing) in layer 1, "Tarvel" after it in layer 2,
// each with a parameter and a program of its own.
class MissingInstrument : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        stopTimers();
        processor.prepareToPlay (44100.0, 512);
    }

    // Both instruments installed and listed again, the layers empty.
    void restoreInstruments()
    {
        installTestInstrument ("Tarvel");
        installTestInstrument ("Ossel");
        ASSERT_TRUE (processor.rescanPlugins (false));
        ASSERT_EQ (processor.knownPlugins.getNumTypes(), 2);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            processor.setInstrumentDefaults (L);
            layer (L).unloadPluginNow();
            layer (L).pluginMissing = false;
            layer (L).missingPluginName = {};
        }

        dialogs.clear();
    }

    void buildSound()
    {
        ASSERT_TRUE (HostedStates::loadByName (processor, kMissingLayer, "Ossel"));
        ASSERT_TRUE (HostedStates::loadByName (processor, kLaterLayer, "Tarvel"));
        instrument (kMissingLayer).getParameters()[7]->setValue (0.7f);
        instrument (kMissingLayer).setCurrentProgram (2);
        instrument (kLaterLayer).getParameters()[7]->setValue (0.3f);
        processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);
    }

    juce::AudioPluginInstance& instrument (int L) { return *layer (L).hostedPlugin; }

    // A library that has made an instance stays loaded for the life of the
    // process, so an instrument's file broken after the scan is met only by
    // a later run, which takes the list the earlier one wrote. Standing in
    // for that: Ossel listed from a working copy in a folder of its own that
    // this process has never loaded.
    juce::PluginDescription listElsewhere (int index)
    {
        auto description = HostedStates::knownInstrument (processor, "Ossel").value_or (juce::PluginDescription());
        processor.knownPlugins.removeType (description);
        const auto file = home.folder().getChildFile ("Listed earlier").getChildFile (juce::String (index)).getChildFile ("Ossel.so");
        EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (replaceFile (testInstrumentBinary(), file));
        description.fileOrIdentifier = file.getFullPathName();
        processor.knownPlugins.addType (description);
        return description;
    }

    // The listed copy whole and listed again.
    void bringBack (const juce::PluginDescription& listed)
    {
        EXPECT_TRUE (replaceFile (testInstrumentBinary(), fileOf (listed)));
        processor.knownPlugins.addType (listed);
        dialogs.clear();
    }

    juce::MemoryBlock chunk()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // One tick of the processor's timer, then of every layer's.
    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            processor.timerCallback();
            for (int L = 0; L < NUM_LAYERS; ++L)
                layer (L).timerCallback();
        }
    }

    // Reads the chunk as a host hands it over and lets the instruments have
    // their states.
    void readChunk (const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        tick (12);
    }

    float parameterOf (int L, int index) { return instrument (L).getParameters()[index]->getValue(); }

    // Layer 1 is shown missing, with nothing in it, and layer 2 holds Tarvel
    // with its state.
    void expectOsselMissing()
    {
        EXPECT_FALSE (layer (kMissingLayer).hasInstrument());
        EXPECT_TRUE (layer (kMissingLayer).pluginMissing);
        EXPECT_EQ (layer (kMissingLayer).missingPluginName, "Ossel");
        ASSERT_EQ (layer (kLaterLayer).pluginName, "Tarvel");
        EXPECT_FLOAT_EQ (parameterOf (kLaterLayer, 7), 0.3f);
    }

    void expectOsselBack()
    {
        ASSERT_EQ (layer (kMissingLayer).pluginName, "Ossel");
        EXPECT_FALSE (layer (kMissingLayer).pluginMissing);
        EXPECT_FLOAT_EQ (parameterOf (kMissingLayer, 7), 0.7f);
        EXPECT_EQ (instrument (kMissingLayer).getCurrentProgram(), 2);
        ASSERT_EQ (layer (kLaterLayer).pluginName, "Tarvel");
        EXPECT_FLOAT_EQ (parameterOf (kLaterLayer, 7), 0.3f);
    }

    // The chunk keeps Ossel's name and its state as the original held them,
    // and Tarvel's state after it where its size says.
    void expectKept (const juce::MemoryBlock& written, const juce::MemoryBlock& original)
    {
        EXPECT_EQ (written.getSize(), chunkSizeByItsFields (written));
        const auto kept = partOf (written, kMissingLayer);
        EXPECT_EQ (kept.name, "Ossel");
        EXPECT_EQ (kept.state, partOf (original, kMissingLayer).state);

        const auto later = partOf (written, kLaterLayer);
        EXPECT_EQ (later.name, "Tarvel");
        const auto tarvel = decodeTestInstrumentState (later.state);
        ASSERT_TRUE (tarvel.has_value());
        EXPECT_FLOAT_EQ (tarvel->parameters[7], 0.3f);
    }
};

TEST_F (MissingInstrument, TheChunkKeepsItsNameAndStateUntilItComesBack)
{
    for (size_t i = 0; i < ways.size(); ++i)
    {
        const auto& way = ways[i];
        SCOPED_TRACE (way.what);
        restoreInstruments();
        buildSound();
        const auto original = chunk();
        ASSERT_GT (HostedStates::sizeOfState (original, kMissingLayer), 0);

        const auto listed = listElsewhere ((int) i);
        way.breakIt (processor, listed);
        readChunk (original);

        EXPECT_EQ (dialogs.messages(), juce::StringArray (way.alert));
        EXPECT_EQ (dialogs.shown().size(), 1u);
        expectOsselMissing();

        // Written, read and written again: the name and the state stay.
        processor.setParameter (PARAM_MASTER_VOLUME, 0.6f);
        const auto once = chunk();
        expectKept (once, original);

        readChunk (once);
        expectOsselMissing();
        const auto twice = chunk();
        expectKept (twice, original);
        EXPECT_FLOAT_EQ (HostedStates::valueIn (twice, PARAM_MASTER_VOLUME), 0.6f);

        // The instrument is back: the saved sound brings it with its state.
        bringBack (listed);
        readChunk (twice);
        EXPECT_TRUE (dialogs.shown().empty());
        expectOsselBack();
    }
}

TEST_F (MissingInstrument, AnotherInstrumentOrAnEmptyLayerDropsTheKeptState)
{
    struct Change
    {
        const char* what;
        void (*change) (PluginProcessor& p);
        const char* nameAfter;
    };

    const std::vector<Change> changes {
        { "another instrument put in before the states are handed over",
          [] (PluginProcessor& p) { ASSERT_TRUE (HostedStates::loadByName (p, kMissingLayer, "Tarvel")); },
          "Tarvel" },
        { "the layer emptied",
          [] (PluginProcessor& p)
          {
              p.setInstrumentDefaults (kMissingLayer);
              p.getLayer (kMissingLayer)->pluginMissing = false;
              p.getLayer (kMissingLayer)->missingPluginName = {};
          },
          "" },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.what);
        restoreInstruments();
        buildSound();
        const auto original = chunk();

        ways[1].breakIt (processor, listElsewhere (&c - changes.data()));
        processor.setStateInformation (original.getData(), (int) original.getSize());
        c.change (processor);
        tick (12);

        // The new instrument keeps its own settings: it is never handed the
        // missing one's state.
        if (layer (kMissingLayer).hasInstrument())
        {
            EXPECT_FLOAT_EQ (parameterOf (kMissingLayer, 7), TestInstrumentProtocol::defaultParameterValue (7));
        }

        const auto written = chunk();
        EXPECT_EQ (written.getSize(), chunkSizeByItsFields (written));
        const auto part = partOf (written, kMissingLayer);
        EXPECT_EQ (part.name, c.nameAfter);
        EXPECT_NE (part.state, partOf (original, kMissingLayer).state);

        if (layer (kMissingLayer).hasInstrument())
        {
            const auto own = decodeTestInstrumentState (part.state);
            ASSERT_TRUE (own.has_value());
            EXPECT_FLOAT_EQ (own->parameters[7], TestInstrumentProtocol::defaultParameterValue (7));
        }
        else
        {
            EXPECT_EQ (part.state.getSize(), 0u);
        }
    }
}

TEST_F (MissingInstrument, APresetSavedWhileItIsMissingBringsItBack)
{
    for (size_t i = 0; i < ways.size(); ++i)
    {
        const auto& way = ways[i];
        SCOPED_TRACE (way.what);
        restoreInstruments();
        buildSound();
        ASSERT_TRUE (processor.SaveMasterPreset ("Pad", true));
        const auto original = chunk();

        const auto listed = listElsewhere ((int) i);
        way.breakIt (processor, listed);
        processor.loadPreset ("Pad");
        tick (60);
        ASSERT_FALSE (processor.loadInProgress);
        EXPECT_EQ (dialogs.messages(), juce::StringArray (way.alert));
        EXPECT_EQ (dialogs.shown().size(), 1u);
        expectOsselMissing();

        processor.setParameter (PARAM_MASTER_VOLUME, 0.6f);
        ASSERT_TRUE (processor.SaveMasterPreset ("Pad again", true));
        juce::MemoryBlock file;
        ASSERT_TRUE (PresetPaths::presetFile (processor.bankFolder, processor.bankName, "Pad again").loadFileAsData (file));
        expectKept (file, original);

        bringBack (listed);
        processor.loadPreset ("Pad again");
        tick (60);
        ASSERT_FALSE (processor.loadInProgress);
        EXPECT_TRUE (dialogs.shown().empty());
        expectOsselBack();
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_MASTER_VOLUME), 0.6f);
    }
}
// With no instrument listed at all (every file gone before a scan) the layers
// are left as they are; the empty ones keep what the sound holds for them.
TEST_F (MissingInstrument, WithNoInstrumentListedTheEmptyLayersKeepTheirStates)
{
    restoreInstruments();
    buildSound();
    const auto original = chunk();
    const auto listed = processor.knownPlugins.getTypes();

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        processor.setInstrumentDefaults (L);
        layer (L).unloadPluginNow();
    }

    processor.knownPlugins.clear();
    dialogs.clear();
    readChunk (original);

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_FALSE (layer (kMissingLayer).hasInstrument());
    EXPECT_FALSE (layer (kLaterLayer).hasInstrument());
    EXPECT_TRUE (layer (kMissingLayer).pluginMissing);
    EXPECT_EQ (layer (kLaterLayer).missingPluginName, "Tarvel");

    const auto written = chunk();
    EXPECT_EQ (written.getSize(), chunkSizeByItsFields (written));

    for (const int L : { kMissingLayer, kLaterLayer })
    {
        EXPECT_EQ (partOf (written, L).name, partOf (original, L).name);
        EXPECT_EQ (partOf (written, L).state, partOf (original, L).state);
    }

    // A sound read after it that leaves the layers empty keeps nothing of it.
    juce::MemoryBlock emptied (original.getData(), (size_t) HostedStates::statesOffset);
    for (int L = 0; L < NUM_LAYERS; ++L)
        std::memset (static_cast<char*> (emptied.getData()) + ChunkLayout::sizesOffset + 4 * L, 0, 4);
    readChunk (emptied);
    EXPECT_EQ (partOf (chunk(), kMissingLayer).state.getSize(), 0u);

    for (const auto& d : listed)
        processor.knownPlugins.addType (d);

    readChunk (written);
    EXPECT_TRUE (dialogs.shown().empty());
    expectOsselBack();
}
}
