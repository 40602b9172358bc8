/*
 * Drives the processor through whole rounds of saving and restoring its sound as one block of
 * bytes, and compares the result with offsets and counts spelled out by hand. A test typically
 * takes a chunk from getStateInformation, edits bytes in it, hands it back and then looks at
 * parameters, names, layers and dialogs. Restoring happens in two stages: values, names and
 * instruments change during the call, while the instruments' own states wait for a countdown of
 * timer ticks. The fixture therefore stops the real timers and the tests call the timer callback
 * themselves. Later tests cover size bounds on both the reading and the writing side.
 */
#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "processor/ChunkExtent.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/ChunkBytes.h"
#include "support/HostedStates.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The state chunk: its byte layout, reading it back into the processor and
// its layers, and the chunks that must be refused without touching the sound.

namespace stateChunkTest
{
// The offsets are literal numbers, so a change to the written layout shows up as a failure here.
// They chain: 24 header bytes, two names of 32 bytes reach 88, four sizes of 4 bytes reach 104,
// and 1507 values of 4 bytes end at 6132.
constexpr int kHeaderSize = 24;
constexpr int kPresetNameField = 24;
constexpr int kBankNameField = 56;
constexpr int kSizes = 88;
constexpr int kValues = 104;
constexpr int kChunkWithoutStates = 6132;

// Reads four bytes as little-endian whatever the byte order of the machine. Nothing checks the
// offset against the block's size, so a test has to know that the chunk is long enough.
juce::int32 intAt (const juce::MemoryBlock& b, int offset)
{
    return (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + offset);
}

// The bits are assembled as an integer first and then copied into the float, which keeps the byte
// order fixed and avoids reading a float through a pointer of another type.
float floatAt (const juce::MemoryBlock& b, int offset)
{
    float v;
    auto bits = juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + offset);
    std::memcpy (&v, &bits, 4);
    return v;
}

using ChunkBytes::putInt;
using ChunkBytes::putFloat;

std::vector<juce::uint8> bytesAt (const juce::MemoryBlock& b, int offset, int count)
{
    auto* p = static_cast<const juce::uint8*> (b.getData()) + offset;
    return { p, p + count };
}

// The expected 32 bytes of a name field: the text, then zeros. A text of 32 bytes or more fills
// the field and leaves no terminating zero.
std::vector<juce::uint8> nameField (const char* utf8)
{
    std::vector<juce::uint8> field (32, 0);
    for (size_t i = 0; utf8[i] != 0 && i < 32; ++i)
        field[i] = (juce::uint8) utf8[i];
    return field;
}

// Holds only for a chunk of four layers, because the values follow the size fields. Index 0 is at
// 104 and index 1506, the last of 1507, at 6128.
int valueOffset (int index) { return kValues + 4 * index; }

// A layer's state as a chunk adds it: its name in the layer's name
// parameters, its size in the size field and its bytes after the values.
struct LayerState
{
    int layer;
    juce::String name;
    juce::MemoryBlock bytes;
};

// A copy of a chunk without states (as written by the processor) that
// carries the given layers' states.
juce::MemoryBlock withStates (const juce::MemoryBlock& base, const std::vector<LayerState>& states)
{
    // Cuts off any states behind the values, but the size fields are copied as they are. A layer
    // that is not in the list must therefore already have size 0 in the base, or the sizes would
    // claim bytes that are not there.
    juce::MemoryBlock chunk (base.getData(), (size_t) kChunkWithoutStates);

    for (const auto& s : states)
    {
        // One name character goes into each value as its code divided by 256, so 'T' (84) becomes
        // 0.328125. Slots past the end of the name are set to 0, which keeps the tail of a longer,
        // older name from surviving.
        const int B = layerBase (s.layer);
        for (int i = 0; i < NAME_SLOTS; ++i)
            putFloat (chunk, valueOffset (B + i), i < s.name.length() ? (float) s.name[i] / 256.0f : 0.0f);

        putInt (chunk, kSizes + 4 * s.layer, (juce::int32) s.bytes.getSize());
    }

    // The chunk stores sizes but no offsets, so a state is found only by adding up the sizes
    // before it. Walking the layers in order puts the bytes in that order even if the caller
    // listed them differently.
    for (int L = 0; L < NUM_LAYERS; ++L)
        for (const auto& s : states)
            if (s.layer == L)
                chunk.append (s.bytes.getData(), s.bytes.getSize());

    return chunk;
}

using HostedStates::nameLayer;

// Describes a plug-in without needing one on disk. Tests pass a path that leads nowhere when the
// name should be known but loading must not succeed.
juce::PluginDescription descriptionOf (const juce::String& name, const juce::String& file)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST";
    d.fileOrIdentifier = file;
    return d;
}

//==============================================================================
class StateChunk : public ProcessorFixture
{
protected:
    // With the timers stopped, a countdown moves only when a test calls ticks(), so exact tick
    // counts can be checked. Clearing the dialogs keeps anything shown during construction out of
    // the later checks.
    void SetUp() override
    {
        stopTimers();
        dialogs.clear();
    }

    juce::MemoryBlock chunkOf()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    // Uses the immediate entry point, setStateInformationNow. Tests that should go through the
    // call a host makes use setStateInformation directly.
    void read (const juce::MemoryBlock& chunk)
    {
        processor.setStateInformationNow (chunk.getData(), (int) chunk.getSize());
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            processor.timerCallback();
    }

    // Decodes the name from the layer's stored parameters, which are what a save writes, and not
    // from the layer's pluginName, so the two can be checked apart.
    juce::String layerName (int L) const
    {
        float values[NAME_SLOTS];
        for (int i = 0; i < NAME_SLOTS; ++i)
            values[i] = stored (layerBase (L) + LAYER_PLUGIN_NAME + i);
        return ParameterEncoding::decodeText (values, NAME_SLOTS);
    }
};

// The real test instruments "Tarvel" and "Ossel", found by a scan.
class StateChunkWithInstruments : public StateChunk
{
protected:
    // The instruments must be installed before the scan that looks for them. The base set-up comes
    // last so that dialogs raised by the scan are cleared too; if an assertion fails here, the
    // test body does not run.
    void SetUp() override
    {
        installTestInstrument ("Tarvel");
        installTestInstrument ("Ossel");
        ASSERT_TRUE (processor.rescanPlugins (false));
        ASSERT_EQ (processor.knownPlugins.getNumTypes(), 2);
        StateChunk::SetUp();
    }

    bool load (int L, const juce::String& name)
    {
        return HostedStates::loadByName (processor, L, name);
    }

    // Looks the instrument up in the layer on each call, since a restore may have put a new
    // instance there. The checks are EXPECT and not ASSERT because a function that returns a value
    // cannot use ASSERT; a default state is returned after a failure.
    TestInstrumentProtocol::State stateOf (int L)
    {
        auto* instance = layer (L).hostedPlugin.get();
        EXPECT_NE (instance, nullptr);
        auto state = instance != nullptr ? currentTestInstrumentState (*instance) : std::nullopt;
        EXPECT_TRUE (state.has_value());
        return state.value_or (TestInstrumentProtocol::State {});
    }
};

//==============================================================================
TEST_F (StateChunk, WritesASoundWithoutInstrumentsByteForByteAndReadsItBackUnchanged)
{
    processor.presetName = "Warm Pad";
    processor.bankName = "01 Keys";
    processor.setParameter (PARAM_MASTER_VOLUME, 0.4f);
    processor.setParameter (PARAM_FX_PARAMS + 7, 0.625f);
    processor.setParameter (layerBase (3) + LAYER_PAN, 0.25f);

    // Taken after one global, one effects and one layer parameter were changed, so that values
    // from different regions of the table differ from a fresh processor's.
    const auto chunk = chunkOf();

    ASSERT_EQ (chunk.getSize(), (size_t) kChunkWithoutStates);
    EXPECT_EQ (bytesAt (chunk, 0, 4), (std::vector<juce::uint8> { 'z', 't', 'v', 'q' }));
    EXPECT_EQ (intAt (chunk, 4), 0);
    EXPECT_EQ (intAt (chunk, 8), 1);
    EXPECT_EQ (intAt (chunk, 12), 1507);
    EXPECT_EQ (intAt (chunk, 16), 4);
    EXPECT_EQ (intAt (chunk, 20), 1);
    EXPECT_EQ (bytesAt (chunk, kPresetNameField, 32), nameField ("Warm Pad"));
    EXPECT_EQ (bytesAt (chunk, kBankNameField, 32), nameField ("01 Keys"));

    for (int L = 0; L < NUM_LAYERS; ++L)
        EXPECT_EQ (intAt (chunk, kSizes + 4 * L), 0) << "size of layer " << L;

    // Compares exactly, without a tolerance, because a value should pass into the chunk bit for
    // bit. ASSERT stops at the first wrong parameter, since one shifted offset would otherwise
    // report more than a thousand.
    for (int p = 0; p < NUM_HOST_PARAMETERS; ++p)
        ASSERT_EQ (floatAt (chunk, valueOffset (p)), stored (p)) << "parameter " << p;

    EXPECT_FLOAT_EQ (floatAt (chunk, valueOffset (PARAM_MASTER_VOLUME)), 0.4f);
    EXPECT_FLOAT_EQ (floatAt (chunk, valueOffset (PARAM_FX_PARAMS + 7)), 0.625f);

    // Moves the names and the volume away from the saved ones, so that the checks below can pass
    // only if reading really puts them back.
    processor.presetName = "something else";
    processor.bankName = "another bank";
    processor.setParameter (PARAM_MASTER_VOLUME, 0.9f);
    read (chunk);

    EXPECT_EQ (processor.presetName, "Warm Pad");
    EXPECT_EQ (processor.bankName, "01 Keys");
    EXPECT_TRUE (dialogs.shown().empty());
    // Writing again and comparing whole chunks covers the parameters that are not checked one by
    // one, such as the pan of layer 3.
    EXPECT_EQ (chunkOf(), chunk);
}

TEST_F (StateChunkWithInstruments, RestoresTheInstrumentsAtOnceAndTheirOwnStatesTenTicksLater)
{
    ASSERT_TRUE (load (0, "Tarvel"));
    ASSERT_TRUE (load (2, "Ossel"));

    // These references belong to the layers' current instances. The one to Tarvel must not be used
    // once layer 0 is unloaded below, so later checks go through stateOf() instead.
    auto& tarvel = *layer (0).hostedPlugin;
    auto& ossel = *layer (2).hostedPlugin;

    // Parameter 0 lengthens Tarvel's state, which is then longer than the size
    // recorded when it was loaded.
    tarvel.getParameters()[0]->setValue (0.9f);
    tarvel.getParameters()[7]->setValue (0.33f);
    tarvel.setCurrentProgram (3);
    ossel.getParameters()[1]->setValue (0.6f);
    ossel.setCurrentProgram (2);
    processor.setParameter (layerBase (2) + LAYER_VOLUME, 0.4f);

    const auto savedTarvel = stateOf (0);
    const auto savedOssel = stateOf (2);
    const auto chunk = chunkOf();

    // Sizes and states: each the size of exactly the bytes that follow.
    const int s0 = intAt (chunk, kSizes), s2 = intAt (chunk, kSizes + 8);
    EXPECT_EQ (intAt (chunk, kSizes + 4), 0);
    EXPECT_EQ (intAt (chunk, kSizes + 12), 0);
    // Shows that the writer stores the state's present length. Had it relied on the size recorded
    // at loading, the end of Tarvel's longer state would be cut off.
    EXPECT_GT (s0, layer (0).hostedStateSize);
    ASSERT_EQ (chunk.getSize(), (size_t) (kChunkWithoutStates + s0 + s2));

    // Decodes a slice of the chunk. Layer 1 has size 0 and takes no room, so layer 2's state
    // starts directly at 6132 + s0.
    auto inChunk = [&chunk] (int offset, int size)
    {
        return decodeTestInstrumentState (static_cast<const char*> (chunk.getData()) + offset, (size_t) size);
    };

    ASSERT_TRUE (inChunk (kChunkWithoutStates, s0).has_value());
    EXPECT_EQ (inChunk (kChunkWithoutStates, s0)->parameters, savedTarvel.parameters);
    ASSERT_TRUE (inChunk (kChunkWithoutStates + s0, s2).has_value());
    EXPECT_EQ (inChunk (kChunkWithoutStates + s0, s2)->parameters, savedOssel.parameters);

    // Each instrument's program, as program / programs.
    EXPECT_FLOAT_EQ (floatAt (chunk, valueOffset (layerBase (0) + LAYER_PROGRAM)), 0.75f);
    // Both instruments' values fit four programs: 3 / 4 gives 0.75 for Tarvel and 2 / 4 gives 0.5
    // for Ossel.
    EXPECT_FLOAT_EQ (floatAt (chunk, valueOffset (layerBase (2) + LAYER_PROGRAM)), 0.5f);

    // Another sound: layer 0 emptied, Tarvel in layer 1, Ossel changed.
    layer (0).unloadPluginNow();
    // Together these changes make one restore do three different things: load into an empty layer,
    // empty an occupied one, and reset a layer that already holds the right instrument.
    ASSERT_TRUE (load (1, "Tarvel"));
    ossel.getParameters()[1]->setValue (0.1f);
    ossel.setCurrentProgram (0);
    processor.setParameter (layerBase (2) + LAYER_VOLUME, 0.9f);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_EQ (layer (0).pluginName, "Tarvel");
    EXPECT_FALSE (layer (1).hasInstrument());
    EXPECT_EQ (layer (2).pluginName, "Ossel");
    EXPECT_FALSE (layer (3).hasInstrument());
    // The instruments are in place when the call returns, but their states are still pending; 10
    // is the number of ticks left.
    EXPECT_EQ (processor.hostedStateCountdown, 10);

    // The stored values match the chunk before a single tick has passed, including the program
    // values that the instruments themselves have not followed yet.
    for (int p = 0; p < NUM_HOST_PARAMETERS; ++p)
        ASSERT_EQ (stored (p), floatAt (chunk, valueOffset (p))) << "parameter " << p;

    // The instruments are fresh until the states are handed over.
    ticks (9);
    // Program 0, although the stored parameter already says 0.75: nine ticks are one short of the
    // handover.
    EXPECT_EQ (stateOf (0).program, 0);
    EXPECT_NE (stateOf (0).parameters, savedTarvel.parameters);
    EXPECT_EQ (stateOf (2).program, 0);
    EXPECT_TRUE (processor.presetLoading);

    // The tenth tick hands over the states, ends the loading display and puts the countdown back
    // to -1, its idle value.
    ticks (1);
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_EQ (processor.hostedStateCountdown, -1);
    EXPECT_EQ (stateOf (0).parameters, savedTarvel.parameters);
    EXPECT_EQ (stateOf (0).program, 3);
    EXPECT_EQ (stateOf (2).parameters, savedOssel.parameters);
    EXPECT_EQ (stateOf (2).program, 2);
    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (StateChunk, RefusesMalformedChunksWithoutTouchingTheSound)
{
    // Two ways to refuse: "ignored" shows no dialog at all, "tooShort" shows the one message about
    // a short chunk. Neither may change the sound.
    enum class Outcome { ignored, tooShort };

    struct Case
    {
        const char* what;
        // Receives a copy of the good chunk and edits it in place, by cutting it or overwriting a
        // field.
        std::function<void (juce::MemoryBlock&)> damage;
        Outcome outcome;
    };

    // A chunk that would change everything: other values, other names, a state
    // for layer 0 and none for layer 1 (whose instrument it would unload).
    auto& held = loadInstrument (1, { "Cutoff", "Resonance" });
    layer (1).pluginName = "Fake Instrument";
    // At least one instrument has to be known, otherwise layers do not follow a chunk at all and
    // the undamaged chunk at the end would leave layer 1 alone.
    processor.knownPlugins.addType (descriptionOf ("Fake Instrument", "/nowhere/Fake.so"));

    juce::MemoryBlock state;
    state.setSize (40, true);

    auto base = chunkOf();
    for (int p = 1; p < NUM_HOST_PARAMETERS; ++p)
        putFloat (base, valueOffset (p), 0.25f);
    // Six bytes include the terminating zero, so the rest of an older, longer name in the field is
    // not read.
    std::memcpy (static_cast<char*> (base.getData()) + kPresetNameField, "Other", 6);
    base = withStates (base, { { 0, "Fake Instrument", state } });
    const int full = (int) base.getSize();

    // Both helpers return a function that has captured its arguments by value, so the damage can
    // be stored in the table and run later.
    auto truncateTo = [] (int size) { return [size] (juce::MemoryBlock& c) { c.setSize ((size_t) size); }; };
    auto setInt = [] (int offset, juce::int32 v) { return [offset, v] (juce::MemoryBlock& c) { putInt (c, offset, v); }; };

    // A block shorter than the 24-byte header, or a header with a wrong magic, version, layer
    // count or negative value count, is passed over silently. Once the header is accepted, lacking
    // bytes or impossible sizes bring the message. The full chunk is 6132 + 40 = 6172 bytes, so
    // cutting one byte leaves 6171. The huge value count reports a short chunk because the bytes
    // it claims are not there.
    const std::vector<Case> cases {
        { "empty",                          truncateTo (0),                      Outcome::ignored },
        { "cut in the header",              truncateTo (kHeaderSize - 1),        Outcome::ignored },
        { "cut in the names",               truncateTo (40),                     Outcome::tooShort },
        { "cut in the sizes",               truncateTo (kSizes + 6),             Outcome::tooShort },
        { "cut in the values",              truncateTo (3000),                   Outcome::tooShort },
        { "cut where the states begin",     truncateTo (kChunkWithoutStates),    Outcome::tooShort },
        { "cut in the states",              truncateTo (full - 1),               Outcome::tooShort },
        { "wrong magic",                    [] (juce::MemoryBlock& c) { static_cast<char*> (c.getData())[3] = 'Q'; }, Outcome::ignored },
        { "version 2",                      setInt (20, 2),                      Outcome::ignored },
        { "five layers",                    setInt (16, 5),                      Outcome::ignored },
        { "negative layer count",           setInt (16, -1),                     Outcome::ignored },
        { "negative value count",           setInt (12, -1),                     Outcome::ignored },
        { "value count beyond any chunk",   setInt (12, 0x7fffffff),             Outcome::tooShort },
        { "negative state size",            setInt (kSizes + 4, -8),             Outcome::tooShort },
        { "sizes beyond the chunk",         setInt (kSizes + 4, 1),              Outcome::tooShort },
        { "sizes wrapping 32 bits",         [] (juce::MemoryBlock& c)
                                            {
                                                // 40 + 2 * 0x7fffffff + 2 is 40 in 32-bit arithmetic.
                                                putInt (c, kSizes + 4, 0x7fffffff);
                                                // Each size is a valid positive number on its own;
                                                // only the true sum, 4294967336, shows that the
                                                // chunk is too short. The sum therefore has to be
                                                // made in more than 32 bits.
                                                putInt (c, kSizes + 8, 0x7fffffff);
                                                putInt (c, kSizes + 12, 2);
                                            },                                   Outcome::tooShort },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh copy for each case keeps the damages from adding up and leaves the base intact
        // for the final check.
        auto chunk = base;
        c.damage (chunk);

        dialogs.clear();
        // Both are expected to change below, so they are reset here; otherwise the result of the
        // previous case would satisfy the checks.
        processor.presetLoading = false;
        processor.loadEndCountdown = -1;
        const auto values = storedValues();
        const auto preset = processor.presetName.get(), bank = processor.bankName.get();

        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        EXPECT_TRUE (changedSince (values).empty());
        EXPECT_EQ (processor.presetName, preset);
        EXPECT_EQ (processor.bankName, bank);
        // Compares the address, so an instrument that was unloaded and replaced by an equal one
        // would fail as well.
        EXPECT_EQ (layer (1).hostedPlugin.get(), &held);
        EXPECT_FALSE (layer (1).unloading);
        EXPECT_FALSE (layer (0).hasInstrument());
        // Neither countdown may be running, or a later tick could still act on a chunk that was
        // refused.
        EXPECT_EQ (processor.hostedStateCountdown, -1);
        EXPECT_EQ (processor.deferredChunkCountdown, -1);

        if (c.outcome == Outcome::tooShort)
            EXPECT_EQ (dialogs.messages(), juce::StringArray ("restoring chunk too short"));
        else
            EXPECT_TRUE (dialogs.shown().empty());

        // The wait text ends as after any chunk.
        EXPECT_TRUE (processor.presetLoading);
        // Holds for both outcomes: even a refused chunk starts the ten ticks after which the
        // loading display ends.
        EXPECT_EQ (processor.loadEndCountdown, 10);
    }

    // The undamaged chunk does what the damaged ones did not.
    processor.setStateInformation (base.getData(), (int) base.getSize());
    // Proves that the base would have changed the name, the values and layer 1, so the unchanged
    // sound in the cases above comes from the refusal.
    EXPECT_EQ (processor.presetName, "Other");
    EXPECT_FALSE (layer (1).hasInstrument());
    EXPECT_FLOAT_EQ (stored (PARAM_FX_PARAMS), 0.25f);
}

// The plug-in's wrapper refuses a host's state whose own data at its end
// claims more bytes than the state holds, before the processor sees it: the
// user is told as of a chunk cut short, and nothing else changes.
TEST_F (StateChunk, AStateTheWrapperRefusedIsToldAsAChunkCutShort)
{
    processor.presetLoading = false;
    processor.loadEndCountdown = -1;
    const auto values = storedValues();
    const auto before = chunkOf();

    processor.hostStateRefused();

    EXPECT_EQ (dialogs.messages(), juce::StringArray ("restoring chunk too short"));
    EXPECT_TRUE (changedSince (values).empty());
    EXPECT_TRUE (chunkOf() == before);
    // Unlike a malformed chunk given to setStateInformation, this call leaves the loading display
    // and its countdown alone.
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_EQ (processor.loadEndCountdown, -1);
}

// A chunk may claim only so many values and so large an instrument state:
// one that claims more is passed over whole, however much of it is there,
// and one up to the bounds is taken, whoever made it.
TEST_F (StateChunk, TakesChunksUpToTheBoundsAndPassesOverLargerOnes)
{
    struct Case
    {
        const char* what;
        int numValues;
        juce::int32 stateSize;
        bool taken;
    };

    // Each bound is tried at its exact limit and one past it, while the other quantity stays
    // small, so a failure points to one bound.
    const std::vector<Case> cases {
        { "as many values as a chunk may hold",  ChunkLayout::maxValues,     40,                             true },
        { "one value more",                      ChunkLayout::maxValues + 1, 40,                             false },
        { "a state as large as a state may be",  NUM_HOST_PARAMETERS,        ChunkLayout::maxStateBytes,     true },
        { "a state one byte larger",             NUM_HOST_PARAMETERS,        ChunkLayout::maxStateBytes + 1, false },
    };

    // Values and names to tell a chunk taken from one passed over, and an
    // unnamed instrument state in layer 0.
    auto values = chunkOf();
    for (int p = 1; p < NUM_HOST_PARAMETERS; ++p)
        putFloat (values, valueOffset (p), 0.25f);
    std::memcpy (static_cast<char*> (values.getData()) + kPresetNameField, "Other", 6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The header, the values (zeros after the processor's own) and the
        // state, every byte of it there.
        juce::MemoryBlock chunk;
        // With 1507 values the state begins at 6132, right behind the copied part; with more
        // values the zeroed block supplies the rest. The block really has its full claimed length,
        // so the short-chunk refusal cannot hide the bound.
        chunk.setSize ((size_t) ChunkLayout::statesOffset (NUM_LAYERS, c.numValues) + (size_t) c.stateSize, true);
        chunk.copyFrom (values.getData(), 0, (size_t) kChunkWithoutStates);
        // Must come after the copy, which brings along the processor's own count of 1507 and a
        // size of 0 for layer 0.
        putInt (chunk, 12, c.numValues);
        putInt (chunk, kSizes, c.stateSize);

        // An earlier case that was taken leaves its name, its values and perhaps a running
        // countdown behind, so all are set back to something the chunk does not contain.
        processor.presetName = "Before";
        processor.setParameter (PARAM_FX_PARAMS, 0.5f);
        processor.hostedStateCountdown = -1;
        dialogs.clear();
        const auto before = storedValues();

        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        if (c.taken)
        {
            EXPECT_EQ (processor.presetName, "Other");
            EXPECT_FLOAT_EQ (stored (PARAM_FX_PARAMS), 0.25f);
        }
        else
        {
            EXPECT_EQ (processor.presetName, "Before");
            EXPECT_TRUE (changedSince (before).empty());
            // A complete chunk that goes past a bound is dropped without a dialog, whereas one
            // whose bytes are lacking is reported.
            EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
            EXPECT_EQ (processor.hostedStateCountdown, -1);
        }
    }
}

TEST_F (StateChunk, NamesAreUtf8CutAtACharacterBoundary)
{
    struct Case
    {
        const char* what;
        juce::String name;
        std::vector<juce::uint8> field;
        juce::String readBack;
    };

    const auto forty = juce::String::repeatedString ("ABCDEFGHIJ", 4);
    const auto thirtyOne = juce::String::repeatedString ("a", 31);
    const auto thirty = juce::String::repeatedString ("b", 30);

    // Accepts at most 32 bytes; a longer string would be copied past the end of the field.
    auto fieldOf = [] (const std::string& bytes)
    {
        std::vector<juce::uint8> f (32, 0);
        std::copy (bytes.begin(), bytes.end(), f.begin());
        return f;
    };

    // The field holds 32 bytes and may be full without a terminating zero. 31 bytes plus a
    // two-byte letter, or 30 plus a three-byte sign, would need 33, so the last character is
    // dropped whole and zeros take its place. Half a character would make the field invalid UTF-8
    // when read back.
    const std::vector<Case> cases {
        { "40 characters", forty, fieldOf (forty.substring (0, 32).toStdString()), forty.substring (0, 32) },
        { "an accented letter", juce::String::fromUTF8 ("Caf\xc3\xa9"), fieldOf ("Caf\xc3\xa9"), juce::String::fromUTF8 ("Caf\xc3\xa9") },
        { "31 bytes and a two-byte letter", thirtyOne + juce::String::fromUTF8 ("\xc3\xa9"), fieldOf (thirtyOne.toStdString()), thirtyOne },
        { "30 bytes and a three-byte sign", thirty + juce::String::fromUTF8 ("\xe2\x82\xac"), fieldOf (thirty.toStdString()), thirty },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.presetName = c.name;
        processor.bankName = "01 Keys";
        const auto chunk = chunkOf();

        EXPECT_EQ (bytesAt (chunk, kPresetNameField, 32), c.field);
        // The bank name directly follows the preset name, so this catches a long preset name that
        // runs over its field.
        EXPECT_EQ (bytesAt (chunk, kBankNameField, 32), nameField ("01 Keys"));

        processor.presetName = "x";
        processor.bankName = "y";
        read (chunk);

        EXPECT_EQ (processor.presetName, c.readBack);
        EXPECT_EQ (processor.bankName, "01 Keys");
    }

    // Fields that are not UTF-8 are read one character per byte.
    struct Raw
    {
        const char* what;
        std::string bytes;
        juce::String name;
    };

    // One invalid sequence makes the whole field fall back to a character per byte: the byte 0xe9
    // becomes U+00E9, and the three bytes of the surrogate become three characters. The overlong
    // form spends three bytes on a character that needs one, and f4 90 80 80 would be U+110000,
    // just past the last code point.
    const std::vector<Raw> raws {
        { "Latin-1 letter",        "Caf\xe9",       juce::String::fromUTF8 ("Caf\xc3\xa9") },
        { "lead byte at the end",  "Caf\xc3",       juce::String::fromUTF8 ("Caf\xc3\x83") },
        { "overlong slash",        "a\xe0\x80\xaf", juce::String::fromUTF8 ("a\xc3\xa0\xc2\x80\xc2\xaf") },
        { "surrogate half",        "\xed\xa0\x80",  juce::String::fromUTF8 ("\xc3\xad\xc2\xa0\xc2\x80") },
        { "above U+10FFFF",        "b\xf4\x90\x80\x80", juce::String::fromUTF8 ("b\xc3\xb4\xc2\x90\xc2\x80\xc2\x80") },
        { "0xf8 lead",             "d\xf8\x88\x80\x80", juce::String::fromUTF8 ("d\xc3\xb8\xc2\x88\xc2\x80\xc2\x80") },
    };

    const auto base = chunkOf();

    for (const auto& r : raws)
    {
        SCOPED_TRACE (r.what);
        auto chunk = base;
        // Clears all 32 bytes first, because the base still holds "01 Keys" and its tail would
        // follow a shorter text.
        std::memset (static_cast<char*> (chunk.getData()) + kBankNameField, 0, 32);
        std::memcpy (static_cast<char*> (chunk.getData()) + kBankNameField, r.bytes.data(), r.bytes.size());

        read (chunk);
        EXPECT_EQ (processor.bankName, r.name);
    }
}

TEST_F (StateChunk, EasyValuesAreCopiedAndNotSentWhileOtherValuesTakeEffect)
{
    const int B = layerBase (0);
    // No instrument is known in this test, so reading the chunk leaves this one in layer 0, where
    // its parameters can be checked afterwards.
    auto& instrument = loadInstrument (0, { "P0", "P1", "P2", "P3" });
    instrument.setValueOf (2, 0.1f);
    // Ties the first easy slot to instrument parameter 2. The slot takes over that parameter's
    // 0.1, which the next line confirms before the chunk is made.
    processor.setParameter (B + LAYER_EASY_ASSIGN, ParameterEncoding::encodeIndex (2));
    ASSERT_FLOAT_EQ (stored (B + LAYER_EASY_VALUE), 0.1f);

    auto chunk = chunkOf();
    putFloat (chunk, valueOffset (B + LAYER_EASY_VALUE), 0.8f);
    // Slot 5 was given no assignment in this test; its value has to be copied all the same.
    putFloat (chunk, valueOffset (B + LAYER_EASY_VALUE + 5), 0.7f);
    putFloat (chunk, valueOffset (B + LAYER_VOLUME), 0.2f);

    read (chunk);

    EXPECT_FLOAT_EQ (stored (B + LAYER_EASY_VALUE), 0.8f);
    EXPECT_FLOAT_EQ (stored (B + LAYER_EASY_VALUE + 5), 0.7f);
    // The slot now says 0.8 while the instrument still has 0.1: restoring an easy value must not
    // move the parameter it is assigned to.
    EXPECT_FLOAT_EQ (instrument.valueOf (2), 0.1f);
    // The gain is worked out from the volume when a parameter takes effect, so this shows that the
    // volume was applied and not merely stored.
    EXPECT_FLOAT_EQ (processor.mixGains[PluginProcessor::layerGainSlot (0)].load(), ParameterEncoding::gain (0.2f));
}

TEST_F (StateChunk, PageAfterAChunkDependsOnWhereItCameFrom)
{
    struct Case
    {
        const char* what;
        bool fromFile;
        float viewBefore;
        float currentViewAfter;
    };

    // The chunk itself carries 0.1, yet the stored page ends at 0.3 in all three cases. The page
    // on show follows to 0.3 too, except when a preset file is loaded over page 0.2, which stays
    // open.
    const std::vector<Case> cases {
        { "host chunk over the manager page",  false, 0.2f, 0.3f },
        { "preset file over the manager page", true,  0.2f, 0.2f },
        { "preset file over the effects page", true,  0.1f, 0.3f },
    };

    auto chunk = chunkOf();
    putFloat (chunk, valueOffset (PARAM_VIEW), 0.1f);
    std::memcpy (static_cast<char*> (chunk.getData()) + kPresetNameField, "Chunk", 6);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set separately because the stored page and the page on show can differ, as the second
        // case ends with 0.3 and 0.2.
        processor.setParameter (PARAM_VIEW, c.viewBefore);
        processor.currentView = c.viewBefore;
        processor.presetName = "Before";
        processor.presetLoading = false;
        processor.guiRebuildRequest = false;
        processor.loadEndCountdown = -1;
        // Marks the read as part of a reload from a file. It is cleared right after the read so
        // that it covers that call alone.
        processor.reloadingFromFile = c.fromFile;

        read (chunk);
        processor.reloadingFromFile = false;

        EXPECT_FLOAT_EQ (stored (PARAM_VIEW), 0.3f);
        EXPECT_FLOAT_EQ (processor.currentView, c.currentViewAfter);

        // Only a chunk from outside a reload names the preset and runs the
        // wait text of its own.
        EXPECT_EQ (processor.presetName, c.fromFile ? "Before" : "Chunk");
        EXPECT_EQ (processor.presetLoading.load(), ! c.fromFile);
        EXPECT_EQ (processor.guiRebuildRequest.load(), ! c.fromFile);
        EXPECT_EQ (processor.loadEndCountdown.load(), c.fromFile ? -1 : 10);

        for (int L = 0; L < NUM_LAYERS; ++L)
            EXPECT_TRUE (layer (L).refreshUI) << "layer " << L;
    }
}

TEST_F (StateChunk, LayersLookTheirInstrumentsUpByName)
{
    // Tarvel is known but its file is gone; Zorvane is not known at all.
    processor.knownPlugins.addType (descriptionOf ("Tarvel", "/nowhere/Tarvel.so"));
    auto& previous = loadInstrument (1, { "P0" });
    layer (1).pluginName = "Older";

    juce::MemoryBlock state;
    state.setSize (8, true);
    // Layer 1 holds "Older" at this point, but its name and size in the chunk are replaced, so the
    // chunk asks for a different instrument there.
    const auto chunk = withStates (chunkOf(), { { 1, "Zorvane", state }, { 2, "Tarvel", state } });

    read (chunk);

    // One message each: a listed instrument whose file is gone is not found
    // either.
    EXPECT_EQ (dialogs.messages(), juce::StringArray ({ "Cant find plugin Zorvane", "Cant find plugin Tarvel" }));
    EXPECT_TRUE (dialogs.warnings().isEmpty());

    // Not found: the layer is empty (its older instrument is not handed the
    // state meant for another) and marked missing; its name stays.
    EXPECT_FALSE (layer (1).hasInstrument());
    EXPECT_TRUE (layer (1).pluginMissing);
    EXPECT_EQ (layer (1).missingPluginName, "Zorvane");
    // The name remains in the parameters although the layer is empty, so the next save still
    // carries it.
    EXPECT_EQ (layerName (1), "Zorvane");
    juce::ignoreUnused (previous);

    // Not loaded: missing as well, and its name stays, so that a save
    // writes the instrument back.
    EXPECT_FALSE (layer (2).hasInstrument());
    EXPECT_TRUE (layer (2).pluginMissing);
    EXPECT_EQ (layer (2).missingPluginName, "Tarvel");
    EXPECT_EQ (layerName (2), "Tarvel");

    // The sizes are kept and the countdown runs even though neither instrument could be loaded.
    EXPECT_EQ (processor.hostedStateSizes, (std::array<juce::int32, NUM_LAYERS> { 0, 8, 8, 0 }));
    EXPECT_EQ (processor.hostedStateCountdown, 10);
}

TEST_F (StateChunk, OnlyTheLayersTheChunkNamesFollowIt)
{
    auto& kept = loadInstrument (3, { "P0" });
    layer (3).pluginName = "Fake Instrument";
    // Leftover sizes from an imagined earlier chunk; the second read below has to replace all
    // four, also those of layers it does not name.
    processor.hostedStateSizes = { 5, 5, 5, 5 };

    // Without any known instrument no layer can follow: the layers stay and
    // no states are kept for them.
    const auto full = chunkOf();
    read (full);
    EXPECT_EQ (layer (3).hostedPlugin.get(), &kept);
    EXPECT_EQ (processor.hostedStateCountdown, -1);

    // A chunk of two layers: the other two keep their instruments and get no
    // states.
    processor.knownPlugins.addType (descriptionOf ("Tarvel", "/nowhere/Tarvel.so"));
    // Keeps the 88 bytes of header and names, then adds two sizes in place of four. The values now
    // start at 88 + 8 = 96 and not at 104, so valueOffset() does not apply to this chunk.
    juce::MemoryBlock twoLayers (full.getData(), (size_t) kSizes);
    putInt (twoLayers, 16, 2);
    twoLayers.append (bytesAt (full, kSizes, 8).data(), 8);
    twoLayers.append (static_cast<const char*> (full.getData()) + kValues, 4 * NUM_HOST_PARAMETERS);
    putFloat (twoLayers, kSizes + 8 + 4 * PARAM_MASTER_VOLUME, 0.125f);

    read (twoLayers);

    EXPECT_TRUE (dialogs.shown().empty());
    EXPECT_FLOAT_EQ (stored (PARAM_MASTER_VOLUME), 0.125f);
    // An instrument is known by now, so layers can follow a chunk; layer 3 is left alone only
    // because the chunk stops after layer 1.
    EXPECT_EQ (layer (3).hostedPlugin.get(), &kept);
    EXPECT_EQ (processor.hostedStateSizes, (std::array<juce::int32, NUM_LAYERS> { 0, 0, 0, 0 }));
    EXPECT_EQ (processor.hostedStateCountdown, -1);
}

TEST_F (StateChunk, EveryProgramOfAHundredComesBack)
{
    // The writer stores program k of 100 as k / 100; k / 100 * 100 in single
    // precision is often a little below k.
    auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0" }, 100, "Hundred");
    // The object stays where it is when its ownership moves to the layer, so the reference remains
    // usable for as long as the layer keeps this instance.
    auto& instrument = *fake;
    layer (1).hostedPlugin = std::move (fake);
    layer (1).pluginName = "Hundred";
    layer (1).hostedStateSize = 1;
    // The chunk has to name the instrument that the layer already holds, so that reading keeps the
    // instance and does not look for a file to load.
    nameLayer (processor, 1, "Hundred");

    juce::PluginDescription description;
    instrument.fillInPluginDescription (description);
    processor.knownPlugins.addType (description);

    // Tries all hundred, since rounding differs from one k to the next. Cutting off the fraction
    // of a product slightly below k would select program k - 1.
    for (int k = 0; k < 100; ++k)
    {
        SCOPED_TRACE ("program " + std::to_string (k));
        instrument.setCurrentProgram (k);
        auto chunk = chunkOf();
        ASSERT_FLOAT_EQ (floatAt (chunk, valueOffset (layerBase (1) + LAYER_PROGRAM)), (float) k / 100.0f);

        // The instrument's own state names another program; the stored
        // program is set after it.
        ASSERT_EQ (intAt (chunk, kSizes + 4), (juce::int32) (chunk.getSize() - kChunkWithoutStates));
        // The first four bytes of this instrument's state are its program. Adding 50 modulo 100
        // gives a valid program that is never k: 3 becomes 53 and 70 becomes 20.
        putInt (chunk, kChunkWithoutStates, (k + 50) % 100);

        read (chunk);
        // Checked before the ticks because the test goes on using the reference, which would
        // dangle if the layer had replaced its instrument.
        ASSERT_EQ (layer (1).hostedPlugin.get(), &instrument);
        ticks (10);

        EXPECT_EQ (instrument.getCurrentProgram(), k);
    }

    EXPECT_TRUE (dialogs.shown().empty());
}

} // namespace stateChunkTest

namespace stateChunkTest
{
// The writer keeps to the reader's bound: a chunk holds an instrument state
// up to the largest the reader takes, and one larger is left out of it (its
// layer saved without a state) and told, so that no chunk is written that
// its own reader refuses. A preset save refuses it and writes over nothing.
TEST_F (StateChunk, AStatePastTheReadersBoundIsLeftOutAndAPresetWithItIsNotSaved)
{
    struct Case { const char* what; size_t stateSize; bool kept; };
    const Case cases[] = {
        { "a state as large as the reader takes", (size_t) ChunkLayout::maxStateBytes,     true },
        { "a state one byte larger",              (size_t) ChunkLayout::maxStateBytes + 1, false },
    };

    auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "P0" }, 1, "Sampled");
    auto& instrument = *fake;
    layer (1).hostedPlugin = std::move (fake);
    layer (1).pluginName = "Sampled";
    layer (1).hostedStateSize = 1;
    nameLayer (processor, 1, "Sampled");

    // The same file is used for both cases, so the second can show whether a refused save leaves
    // existing contents alone.
    const auto preset = PresetPaths::presetFile (processor.bankFolder, processor.bankName, "Large");
    const juce::MemoryBlock before ("an older preset", 15);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs.clear();
        // Sets how many bytes the instrument will report as its state the next time a chunk is
        // written.
        instrument.stateSize = c.stateSize;

        const auto chunk = chunkOf();
        // Measures the chunk from its own contents and compares that with its real length, so a
        // size field that disagrees with the bytes behind it is caught even when the state was
        // left out.
        const auto extent = ChunkExtent::of (chunk.getData(), (juce::int64) chunk.getSize());
        EXPECT_EQ (extent.kind, ChunkExtent::Kind::measured);
        EXPECT_EQ (extent.length, (juce::int64) chunk.getSize());
        // A state that was left out is recorded as size 0, and the chunk ends after the values at
        // 6132 bytes, just like one without instruments.
        EXPECT_EQ (intAt (chunk, kSizes + 4), c.kept ? (juce::int32) c.stateSize : 0);
        EXPECT_EQ (chunk.getSize(), (size_t) kChunkWithoutStates + (c.kept ? c.stateSize : 0));

        // The message counts layers from one, so index 1 is "layer 2". The limit is 64 * 1024 *
        // 1024 = 67108864 bytes, and the refused state has 67108865.
        const auto told = "The state of Sampled in layer 2 is " + juce::String ((juce::int64) c.stateSize)
                          + " bytes, more than Kaleon can keep (67108864 bytes).";

        if (c.kept)
            EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
        else
            EXPECT_EQ (dialogs.messages(), juce::StringArray (told + "\nIt was saved without that state."));

        // Puts the old contents back for each case, as the first one overwrites them with a full
        // chunk.
        ASSERT_TRUE (preset.replaceWithData (before.getData(), before.getSize()));
        dialogs.clear();
        EXPECT_EQ (processor.SaveMasterPreset ("Large", true), c.kept);

        juce::MemoryBlock written;
        ASSERT_TRUE (preset.loadFileAsData (written));

        if (c.kept)
        {
            // A saved preset holds the same bytes as the chunk given to a host.
            EXPECT_EQ (written, chunk);
            EXPECT_TRUE (dialogs.shown().empty()) << dialogs.messages().joinIntoString ("; ");
        }
        else
        {
            EXPECT_EQ (written, before);
            // The first sentence is the same as for the host chunk, but the outcome differs: a
            // host still gets a chunk without the state, while the preset save is abandoned and
            // returns false.
            EXPECT_EQ (dialogs.messages(), juce::StringArray (told + "\nThe preset 99 Default Preset/Large was not saved."));
        }
    }
}
} // namespace stateChunkTest
