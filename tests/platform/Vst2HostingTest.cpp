/*
 * Tests instrument hosting from both sides: what the host sees (descriptions, names, samples,
 * state bytes) and what the instrument itself reports having received. A playing test loads a
 * product, settles precision or bus layout if it needs to, calls prepareToPlay, pushes MIDI
 * through render block by block, then measures the samples or reads the report. The state tests
 * take their bytes from stateOf and decode them, damage them or hand them to another instance.
 * Held notes and report counters live in the instrument and outlast a render, so tests that reuse
 * an instance across cases silence it or clear its report in between.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TempHome.h"
#include "support/SignalMeasures.h"
#include "support/TestInstruments.h"

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

// JUCE includes the VST 2 headers inside its own namespace; do the same.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

// The test instruments go through JUCE's VST 2 host exactly as the catalogue's
// instruments will: scanned from $HOME/.vst/Velmorane, created, played and saved.

namespace
{
namespace Protocol = TestInstrumentProtocol;

constexpr double kSampleRate = 44100.0;
// Event positions given to midiAt count from the start of one such block, so they run from 0 to
// 511. Block b covers the output samples from b * 512 up to (b + 1) * 512 - 1.
constexpr int kBlockSize = 512;

// GoogleTest builds a new fixture for each test, so home exists before a test body installs
// anything. Instruments are locals of the test bodies and are destroyed before format and home.
class Vst2Hosting : public ::testing::Test
{
protected:
    // A failure here is recorded but does not stop the test, because ASSERT macros cannot be used
    // in a function that returns a value. Callers must check the result for null before they use
    // it.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& product)
    {
        juce::String error;
        auto instrument = loadTestInstrument (product, kSampleRate, kBlockSize, &error);
        EXPECT_NE (instrument, nullptr) << product << ": " << error;
        EXPECT_TRUE (error.isEmpty()) << error;
        return instrument;
    }

    TempHome home;
    juce::VSTPluginFormat format;
};

// Runs blocks of kBlockSize on a prepared instrument; midiPerBlock[b] goes with
// block b. Returns every output sample, blocks one after the other.
template <typename Sample>
juce::AudioBuffer<Sample> render (juce::AudioPluginInstance& instrument,
                                  const std::vector<juce::MidiBuffer>& midiPerBlock,
                                  int numBlocks, int numChannels = 2)
{
    // Left uninitialised on purpose to be filled: the loop below writes every sample of every
    // channel. numChannels has to match the instrument's current output layout, which is why the
    // mono case passes 1.
    juce::AudioBuffer<Sample> out (numChannels, numBlocks * kBlockSize);
    juce::AudioBuffer<Sample> block (numChannels, kBlockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        // A copy, because processBlock takes the MIDI buffer by non-const reference and may change
        // it. Blocks past the end of the list get no events: two buffers with numBlocks 3 leave
        // the last block to show only what the instrument carries over.
        auto midi = b < (int) midiPerBlock.size() ? midiPerBlock[(size_t) b] : juce::MidiBuffer();
        // The same block is reused, so without this the previous block's samples would still be
        // there if the instrument wrote nothing.
        block.clear();
        instrument.processBlock (block, midi);

        for (int ch = 0; ch < numChannels; ++ch)
            out.copyFrom (ch, b * kBlockSize, block, ch, 0, kBlockSize);
    }

    return out;
}

// Builds the events of one block. Each pair is a sample position and a message; the buffer keeps
// them sorted by position, and events at the same position stay in the order they were added.
juce::MidiBuffer midiAt (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiBuffer midi;

    for (const auto& [position, message] : events)
        midi.addEvent (message, position);

    return midi;
}


// Gives the state as the host saves it: the instrument's own chunk with JUCE's wrapper in front.
// testInstrumentChunkOf takes the wrapper off again where a test needs the chunk alone.
juce::MemoryBlock stateOf (juce::AudioPluginInstance& instrument)
{
    juce::MemoryBlock state;
    instrument.getStateInformation (state);
    return state;
}

// A missing report fails the test but still gives back an empty one, so callers can read its
// fields without a check of their own.
Protocol::Report reportOf (juce::AudioPluginInstance& instrument)
{
    auto report = testInstrumentReport (instrument);
    EXPECT_TRUE (report.has_value());
    return report.value_or (Protocol::Report {});
}
} // namespace

//==============================================================================
TEST_F (Vst2Hosting, ScansEveryInstalledCopyAsAnInstrumentOfItsOwn)
{
    struct Case { const char* product; const char* descriptiveName; };
    // Marauk is the case where the two names differ, so a mix-up of name and descriptiveName would
    // show there.
    const Case cases[] = {
        { "Tarvel", "Tarvel" },
        { "Thudra2", "Thudra2" },
        { "Ossel", "Ossel" },
        { "Marauk", "Marauk Test Synth" },
        { "Ceranth 3", "Ceranth 3" },
    };

    // Equal ids would fall together in the set, so its final size matches the number of cases only
    // if all five products have different ids.
    std::set<int> ids;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.product);
        const auto installed = installTestInstrument (c.product);
        EXPECT_EQ (installed, home.folder().getChildFile (".vst/Velmorane").getChildFile (juce::String (c.product) + ".so"));

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, installed.getFullPathName());
        // Stops the test here on an empty result, since found[0] would then be null and is
        // dereferenced on the next line.
        ASSERT_EQ (found.size(), 1);
        const auto& d = *found[0];

        EXPECT_EQ (d.name, c.product);
        EXPECT_EQ (d.descriptiveName, c.descriptiveName);
        EXPECT_EQ (d.pluginFormatName, "VST");
        EXPECT_EQ (d.manufacturerName, Protocol::kVendorName);
        EXPECT_EQ (d.category, "Synth");
        EXPECT_EQ (d.version, "1.0.0.0");
        EXPECT_EQ (d.fileOrIdentifier, installed.getFullPathName());
        EXPECT_EQ (d.uniqueId, Protocol::uniqueIdFor (c.product));
        EXPECT_EQ (d.deprecatedUid, d.uniqueId);
        EXPECT_TRUE (d.isInstrument);
        EXPECT_FALSE (d.hasSharedContainer);
        EXPECT_EQ (d.numInputChannels, 0);
        EXPECT_EQ (d.numOutputChannels, 2);
        ids.insert (d.uniqueId);
    }

    EXPECT_EQ (ids.size(), std::size (cases));
}

TEST_F (Vst2Hosting, FilesThatAreNoWorkingInstrumentGiveNoTypeAndNoInstance)
{
    // The two files fail at different stages: one has an entry point that gives no effect, the
    // other is only text. The host must answer both in the same way, with no type, no instance and
    // the same error text.
    struct Case { const char* what; juce::File (*install) (const juce::String&); const char* product; };
    const Case cases[] = {
        { "entry point returns no effect", installFailingInstrument, "Ceranth 3" },
        { "text file named like an instrument", installBogusInstrument, "Ossel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto installed = c.install (c.product);
        // Makes sure that the empty scan below is due to the file's content and not to a file that
        // was never put there.
        ASSERT_TRUE (installed.existsAsFile());

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, installed.getFullPathName());
        EXPECT_EQ (found.size(), 0);

        // A description kept from an earlier scan, when the file has gone bad since.
        juce::PluginDescription description;
        // Filled in by hand because the scan gives no description to start from. Both id fields
        // get the id that a working copy of the product would have, as the scan test expects of
        // them, so the id gives no reason for the refusal.
        description.name = c.product;
        description.pluginFormatName = "VST";
        description.fileOrIdentifier = installed.getFullPathName();
        description.uniqueId = description.deprecatedUid = Protocol::uniqueIdFor (c.product);

        juce::String error;
        EXPECT_EQ (format.createInstanceFromDescription (description, kSampleRate, kBlockSize, error), nullptr);
        EXPECT_EQ (error, "Unable to load VST-2 plug-in file");
    }

    // A bad file does not spoil a good one next to it.
    EXPECT_NE (describeTestInstrument (installTestInstrument ("Tarvel")), nullptr);
}

TEST_F (Vst2Hosting, ReportsParameterAndProgramNamesAsTheInstrumentGivesThem)
{
    // Two different copies loaded side by side keep their own shapes.
    auto tarvel = load ("Tarvel");
    auto thudra = load ("Thudra2");
    ASSERT_NE (tarvel, nullptr);
    ASSERT_NE (thudra, nullptr);

    EXPECT_EQ (tarvel->getName(), "Tarvel");
    EXPECT_EQ (thudra->getName(), "Thudra2");
    EXPECT_EQ (tarvel->getParameters().size(), Protocol::kNumParameters);
    EXPECT_EQ (thudra->getParameters().size(), Protocol::kNumParametersOfThudra2);
    EXPECT_EQ (thudra->getParameters()[39]->getName (1024), "Param 39");

    struct NameCase { int index; int maximumLength; const char* expected; };
    const NameCase names[] = {
        { 0, 1024, "Param 0" },
        { 19, 1024, "Param 19" },
        // An empty name stays empty; the host decides how to show it.
        { Protocol::kUnnamedParameter, 1024, "" },
        // JUCE gives the whole name whatever length is asked for.
        { Protocol::kLongNamedParameter, 1024, "A Very Long Parameter Name" },
        { Protocol::kLongNamedParameter, 8, "A Very Long Parameter Name" },
    };

    const auto& parameters = tarvel->getParameters();

    for (const auto& n : names)
    {
        SCOPED_TRACE (n.index);
        EXPECT_EQ (parameters[n.index]->getName (n.maximumLength), n.expected);
        EXPECT_EQ (parameters[n.index]->getLabel(), "");
    }

    // Values go to the instrument and come back, with its own value text.
    EXPECT_FLOAT_EQ (parameters[1]->getValue(), Protocol::defaultParameterValue (1));
    // 0.25 has an exact binary value, so it survives the trip as a float unchanged. The text has
    // three decimals, which is the instrument's own format.
    parameters[7]->setValue (0.25f);
    EXPECT_FLOAT_EQ (parameters[7]->getValue(), 0.25f);
    EXPECT_EQ (parameters[7]->getCurrentValueAsText(), "0.250");

    // Programs.
    ASSERT_EQ (tarvel->getNumPrograms(), Protocol::kNumPrograms);

    // Indexes start at 0 and names at 1, so index 2 is \"Program 3\" until it is renamed below.
    for (int p = 0; p < Protocol::kNumPrograms; ++p)
        EXPECT_EQ (tarvel->getProgramName (p), "Program " + juce::String (p + 1));

    EXPECT_EQ (tarvel->getCurrentProgram(), 0);
    // The program has to be current before it is renamed: the VST 2 call that sets a program name
    // carries no index and acts on the current program.
    tarvel->setCurrentProgram (2);
    EXPECT_EQ (tarvel->getCurrentProgram(), 2);
    tarvel->changeProgramName (2, "A program name of thirty characters");
    // The name is cut to 24 characters, the VST 2 limit for program names: \"A program name of
    // thirty\" is exactly that long. Program 4 keeps its name, so only the current program was
    // renamed.
    EXPECT_EQ (tarvel->getProgramName (2), "A program name of thirty");
    EXPECT_EQ (tarvel->getProgramName (3), "Program 4");
}

TEST_F (Vst2Hosting, SoundsTheLastHeldNoteAsASineUntilItIsReleased)
{
    struct Case { const char* what; bool doublePrecision; int note; int velocity; double frequency; };
    // Note 69 is 440 Hz and each 12 semitones double it, so note 81 is 880 Hz. Velocity sets the
    // peak level as velocity / 127: 127 gives 1.0 and 64 gives about 0.504.
    const Case cases[] = {
        { "A4 at full velocity", false, 69, 127, 440.0 },
        { "A5 at half velocity", false, 81, 64, 880.0 },
        { "A4 in double precision", true, 69, 127, 440.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instrument = load ("Tarvel");
        ASSERT_NE (instrument, nullptr);
        ASSERT_TRUE (instrument->supportsDoublePrecisionProcessing());
        // The precision must be chosen before prepareToPlay, which sets the instrument up for it,
        // and it must match the sample type that render is called with below.
        instrument->setProcessingPrecision (c.doublePrecision ? juce::AudioProcessor::doublePrecision
                                                              : juce::AudioProcessor::singlePrecision);
        instrument->prepareToPlay (kSampleRate, kBlockSize);

        // A single note on at the first sample and no note off, so the note has to hold by itself
        // through all the blocks that follow.
        const std::vector<juce::MidiBuffer> midi { midiAt ({ { 0, juce::MidiMessage::noteOn (1, c.note, (juce::uint8) c.velocity) } }) };
        constexpr int blocks = 20;
        // 20 * 512 = 10240 samples, about 0.23 seconds or 102 periods of 440 Hz, enough for the
        // narrow tolerances below: 0.2 percent is 0.88 Hz at 440 Hz.
        const auto length = blocks * kBlockSize;
        const double amplitude = c.velocity / 127.0;

        // A generic lambda, so the float and the double buffer go through the same checks.
        const auto check = [&] (const auto& out)
        {
            EXPECT_NEAR (testing_support::frequencyOf (out.getReadPointer (0), 0, length), c.frequency, c.frequency * 0.002);
            EXPECT_NEAR (testing_support::peakOf (out.getReadPointer (0), 0, length), amplitude, amplitude * 0.005);
            // It starts at phase 0 and both outputs carry the same signal.
            EXPECT_EQ (out.getSample (0, 0), 0);

            // ASSERT stops at the first differing sample instead of reporting thousands. It leaves
            // only the lambda, so releaseResources below still runs.
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
        };

        if (c.doublePrecision)
            check (render<double> (*instrument, midi, blocks));
        else
            check (render<float> (*instrument, midi, blocks));

        instrument->releaseResources();
    }
}

TEST_F (Vst2Hosting, ReleasesTheNoteAtTheSampleOfTheReleasingEvent)
{
    struct Case { const char* what; juce::MidiMessage release; bool silences; };
    // The note is started on channel 1, so the release on channel 5 shows that the instrument
    // matches notes by number and not by channel. The last case must leave the note sounding,
    // which shows that the number does count.
    const Case cases[] = {
        { "note off", juce::MidiMessage::noteOff (1, 69), true },
        { "note on with velocity 0", juce::MidiMessage::noteOn (1, 69, (juce::uint8) 0), true },
        { "note off on another channel", juce::MidiMessage::noteOff (5, 69), true },
        { "all notes off", juce::MidiMessage::allNotesOff (1), true },
        { "all sound off", juce::MidiMessage::allSoundOff (1), true },
        { "note off of another note", juce::MidiMessage::noteOff (1, 70), false },
    };

    auto instrument = load ("Tarvel");
    ASSERT_NE (instrument, nullptr);
    instrument->prepareToPlay (kSampleRate, kBlockSize);
    constexpr int releaseAt = 100;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Block 0 starts the note, block 1 releases it at position 100, which is output sample 512
        // + 100 = 612, and block 2 has no events and shows what remains.
        const auto out = render<float> (*instrument,
                                        { midiAt ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }),
                                          midiAt ({ { releaseAt, c.release } }) },
                                        3);
        const auto* x = out.getReadPointer (0);

        // The 100 samples before the release hold almost one whole period of 440 Hz (about 100.2
        // samples), so the peak gets close to 1 wherever the phase stands.
        EXPECT_GT (testing_support::peakOf (x, kBlockSize, kBlockSize + releaseAt), 0.9);

        // The silence must be exact from sample 612 on: the instrument stops at the event's own
        // sample, with no fade and no wait for the next block.
        if (c.silences)
            EXPECT_EQ (testing_support::peakOf (x, kBlockSize + releaseAt, 3 * kBlockSize), 0.0);
        else
            EXPECT_NEAR (testing_support::frequencyOf (x, kBlockSize, 3 * kBlockSize), 440.0, 2.0);

        // The same instance serves every case, and the one that releases another note leaves 69
        // held. This extra block ends it, so nothing sounds on into the next render.
        render<float> (*instrument, { midiAt ({ { 0, juce::MidiMessage::allNotesOff (1) } }) }, 1);
    }

    // The last note wins; releasing the note it replaced changes nothing.
    const auto out = render<float> (*instrument,
                                    { midiAt ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }),
                                      midiAt ({ { 0, juce::MidiMessage::noteOn (1, 81, (juce::uint8) 127) } }),
                                      midiAt ({ { 0, juce::MidiMessage::noteOff (1, 69) } }),
                                      midiAt ({ { 0, juce::MidiMessage::noteOff (1, 81) } }) },
                                    4);
    // Covers blocks 1 and 2: note 81 takes over at the start of block 1, and the release of 69 at
    // the start of block 2 must not disturb it. Block 3 then begins with the release of 81 and has
    // to be silent from its first sample.
    EXPECT_NEAR (testing_support::frequencyOf (out.getReadPointer (0), kBlockSize, 3 * kBlockSize), 880.0, 4.0);
    EXPECT_EQ (testing_support::peakOf (out.getReadPointer (0), 3 * kBlockSize, 4 * kBlockSize), 0.0);
}

TEST_F (Vst2Hosting, LogsTheMidiThatReachedTheInstrumentInOrder)
{
    auto instrument = load ("Thudra2");
    ASSERT_NE (instrument, nullptr);
    instrument->prepareToPlay (kSampleRate, kBlockSize);
    // Cleared after prepareToPlay, so that the call count and the block numbers in the log start
    // at 0 with the render below.
    ASSERT_TRUE (clearTestInstrumentReport (*instrument));

    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02 };
    // The events sit in the first and third blocks, with an empty one between them, so the log
    // must count blocks that bring no MIDI. Position 511 is the last sample of a block.
    render<float> (*instrument,
                   { midiAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
                               { 10, juce::MidiMessage::controllerEvent (2, 7, 99) },
                               { 511, juce::MidiMessage::pitchWheel (16, 0x2000) } }),
                     juce::MidiBuffer(),
                     midiAt ({ { 3, juce::MidiMessage::noteOff (1, 60) },
                               { 7, juce::MidiMessage::programChange (3, 5) },
                               { 20, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)) } }) },
                   3);

    using E = Protocol::LoggedEvent;
    // Each entry holds the status byte, two data bytes, the position and the block. The status
    // carries the channel minus 1: a controller on channel 2 is 0xb1, pitch wheel on channel 16 is
    // 0xef. The wheel value 0x2000 is split into 7-bit halves, low one first: 0x00 and 0x40. Of
    // the system exclusive message only the status byte is logged.
    const std::vector<E> expected {
        E { 0x90, 60, 100, 0, 0 },
        E { 0xb1, 7, 99, 10, 0 },
        E { 0xef, 0x00, 0x40, 511, 0 },
        E { 0x80, 60, 0, 3, 2 },
        E { 0xc2, 5, 0, 7, 2 },
        E { 0xf0, 0, 0, 20, 2 },
    };

    const auto report = reportOf (*instrument);
    EXPECT_EQ (report.processCalls, 3);
    EXPECT_EQ (report.eventsReceived, 6);
    EXPECT_EQ (report.events, expected);
    EXPECT_TRUE (toMidiMessage (report.events[1]).isControllerOfType (7));

    // The saved state carries the same report.
    const auto state = decodeTestInstrumentState (stateOf (*instrument));
    ASSERT_TRUE (state.has_value());
    ASSERT_TRUE (state->hasReport);
    EXPECT_EQ (state->report.events, expected);

    // Only the latest events are kept.
    ASSERT_TRUE (clearTestInstrumentReport (*instrument));
    juce::MidiBuffer many;

    // Controller number and value together encode the event's index, so an entry can be told apart
    // from one 128 events earlier: 299 becomes controller 43 with value 2.
    for (int i = 0; i < 300; ++i)
        many.addEvent (juce::MidiMessage::controllerEvent (1, i % 128, i / 128), i);

    render<float> (*instrument, { many }, 1);
    const auto full = reportOf (*instrument);
    // The counter includes the events that the log has dropped. The first one kept is number 44
    // and the last is 299, which makes 256 entries, so the oldest 44 of the 300 are gone.
    EXPECT_EQ (full.eventsReceived, 300);
    ASSERT_EQ ((int) full.events.size(), Protocol::kMidiLogLength);
    EXPECT_EQ (full.events.front(), (E { 0xb0, (juce::uint8) (44 % 128), (juce::uint8) (44 / 128), 44, 0 }));
    EXPECT_EQ (full.events.back(), (E { 0xb0, (juce::uint8) (299 % 128), (juce::uint8) (299 / 128), 299, 0 }));
}

TEST_F (Vst2Hosting, SavedStateRestoresParametersAndProgram)
{
    const auto installed = installTestInstrument ("Tarvel");
    const auto description = describeTestInstrument (installed);
    ASSERT_NE (description, nullptr);
    juce::String error;
    // Both instances come from one description, so they are the same product and the target can
    // accept what the source saves.
    auto source = format.createInstanceFromDescription (*description, kSampleRate, kBlockSize, error);
    auto target = format.createInstanceFromDescription (*description, kSampleRate, kBlockSize, error);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    // The values include both ends of the range, 0 and 1. Parameter 0 also sets how much padding
    // the state carries: 0.123 gives the 123 bytes checked below.
    const std::pair<int, float> values[] = { { 0, 0.123f }, { 3, 1.0f }, { 5, 0.0f }, { 19, 0.777f } };

    for (auto [index, value] : values)
        source->getParameters()[index]->setValue (value);

    // Set after the values, which the decoded state must still hold, so a change of program has to
    // leave the parameters alone.
    source->setCurrentProgram (3);

    const auto saved = stateOf (*source);
    // The bytes are decoded before the target sees them, so a failure shows whether saving or
    // restoring went wrong.
    const auto decoded = decodeTestInstrumentState (saved);
    ASSERT_TRUE (decoded.has_value());
    EXPECT_EQ (decoded->program, 3);
    EXPECT_EQ (decoded->paddingLength, 123);
    ASSERT_EQ ((int) decoded->parameters.size(), Protocol::kNumParameters);

    for (auto [index, value] : values)
        EXPECT_FLOAT_EQ (decoded->parameters[(size_t) index], value) << index;

    target->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (target->getCurrentProgram(), 3);

    for (int i = 0; i < Protocol::kNumParameters; ++i)
        EXPECT_FLOAT_EQ (target->getParameters()[i]->getValue(), source->getParameters()[i]->getValue()) << i;

    // The target's own count: one setStateInformation call must reach it as exactly one chunk, and
    // it must take it.
    EXPECT_EQ (reportOf (*target).chunksAccepted, 1);
    EXPECT_EQ (reportOf (*target).chunksRefused, 0);
}

TEST_F (Vst2Hosting, StateSizeFollowsParameterZero)
{
    auto instrument = load ("Ceranth 3");
    ASSERT_NE (instrument, nullptr);
    auto* parameter0 = instrument->getParameters()[0];

    // With parameter 0 at zero the state has no padding, so this size is the base that the cases
    // add to.
    parameter0->setValue (0.0f);
    const auto baseSize = (int) stateOf (*instrument).getSize();

    // Padding is the value times 1000 bytes, so 0.25 gives 250. The values go down as well as up,
    // and the final 0 must bring the state back to its base size.
    const std::pair<float, int> cases[] = { { 0.5f, 500 }, { 1.0f, 1000 }, { 0.25f, 250 }, { 0.0f, 0 } };

    for (auto [value, padding] : cases)
    {
        SCOPED_TRACE (value);
        parameter0->setValue (value);
        const auto state = stateOf (*instrument);
        EXPECT_EQ ((int) state.getSize(), baseSize + padding);
        // The chunk is a header, 4 bytes for each parameter, the padding and the report. No MIDI
        // has been played, so the report is its header without events.
        EXPECT_EQ ((int) testInstrumentChunkOf (state).getSize(),
                   (int) Protocol::kStateHeaderSize + 4 * Protocol::kNumParameters + padding
                       + (int) Protocol::kReportHeaderSize);
    }
}

TEST_F (Vst2Hosting, RefusedStatesChangeNothing)
{
    auto instrument = load ("Tarvel");
    auto other = load ("Thudra2");
    ASSERT_NE (instrument, nullptr);
    ASSERT_NE (other, nullptr);

    instrument->getParameters()[0]->setValue (0.1f);    // 100 bytes of padding
    instrument->getParameters()[2]->setValue (0.6f);
    instrument->setCurrentProgram (1);
    // Every altered state below starts from these bytes. They must be taken after the values and
    // the program are set, as before is decoded from them and is what the instrument has to keep.
    const auto good = stateOf (*instrument);
    const auto before = decodeTestInstrumentState (good);
    ASSERT_TRUE (before.has_value());

    // The chunk starts after the wrapper's 160 bytes; its size is the big-endian int before it.
    constexpr size_t chunkStart = 160;
    // Padding follows the header and the 4-byte parameter values. Parameter 0 at 0.1 makes it 100
    // bytes long, so the byte altered at offset 5 lies inside it.
    const size_t paddingStart = chunkStart + Protocol::kStateHeaderSize + 4 * Protocol::kNumParameters;

    const auto changed = [&] (auto change)
    {
        // Works on a copy, so each case carries only its own damage and good stays whole for the
        // next one.
        juce::MemoryBlock block (good);
        change (static_cast<juce::uint8*> (block.getData()));
        return block;
    };

    struct Case { const char* what; juce::MemoryBlock state; bool reachesInstrument; };
    // reachesInstrument tells who refuses: JUCE drops bytes without its wrapper before the
    // instrument sees them, while a whole wrapper with a bad chunk is passed on. The cut chunk is
    // made by writing 30 as a big-endian size into the 4 bytes before the chunk, so the block
    // itself keeps its length.
    const Case cases[] = {
        { "text", juce::MemoryBlock ("not a state at all", 18), false },
        { "empty", juce::MemoryBlock(), false },
        { "padding altered", changed ([&] (juce::uint8* d) { d[paddingStart + 5] ^= 0xff; }), true },
        { "value above 1", changed ([&] (juce::uint8* d) { const float v = 1.5f; std::memcpy (d + chunkStart + 24, &v, 4); }), true },
        { "wrong magic", changed ([&] (juce::uint8* d) { d[chunkStart] = 'X'; }), true },
        { "chunk cut short", changed ([&] (juce::uint8* d) { const juce::uint8 size[] = { 0, 0, 0, 30 }; std::memcpy (d + chunkStart - 4, size, 4); }), true },
        { "state of an instrument with 40 parameters", stateOf (*other), true },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);
        // Brings both chunk counters back to 0, so that the checks below count this case alone.
        // The parameters and the program need no reset, since no case may change them.
        ASSERT_TRUE (clearTestInstrumentReport (*instrument));

        instrument->setStateInformation (c.state.getData(), (int) c.state.getSize());

        const auto after = currentTestInstrumentState (*instrument);
        ASSERT_TRUE (after.has_value());
        EXPECT_EQ (after->parameters, before->parameters);
        EXPECT_EQ (after->program, 1);
        EXPECT_EQ (after->report.chunksRefused, c.reachesInstrument ? 1 : 0);
        EXPECT_EQ (after->report.chunksAccepted, 0);
    }

    // Picks cases by position: 2 is the altered padding, which the test's own decoder must refuse
    // too, and 0 is the plain text, which has no chunk to take out. Reordering the cases means
    // changing these indexes.
    EXPECT_FALSE (decodeTestInstrumentState (cases[2].state).has_value());
    EXPECT_TRUE (testInstrumentChunkOf (cases[0].state).isEmpty());
}

TEST_F (Vst2Hosting, HandsTheInstrumentWholeSpeakerArrangements)
{
    auto instrument = load ("Tarvel");
    ASSERT_NE (instrument, nullptr);

    // One stereo output bus, no input bus.
    EXPECT_EQ (instrument->getBusCount (true), 0);
    ASSERT_EQ (instrument->getBusCount (false), 1);
    EXPECT_EQ (instrument->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instrument->getTotalNumOutputChannels(), 2);

    // Loading already told the instrument about a stereo arrangement.
    {
        const auto report = reportOf (*instrument);
        EXPECT_EQ (report.arrangementChannels, 2);
        EXPECT_EQ (report.arrangementType, Vst2::kSpeakerArrStereo);
        EXPECT_EQ (report.firstSpeakerType, Vst2::kSpeakerL);
        EXPECT_EQ (report.secondSpeakerType, Vst2::kSpeakerR);
    }

    // The speakers arrive as JUCE wrote them. (The free header has no value of
    // its own for the centre speaker: its kSpeakerC is a made-up number.)
    struct Case { juce::AudioChannelSet output; int channels; int type; int firstSpeaker; int secondSpeaker; };
    // A mono arrangement has no second speaker, which the report shows as -1. Stereo comes last
    // because the checks after the loop expect two outputs to be in force.
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), 1, Vst2::kSpeakerArrMono, Vst2::kSpeakerC, -1 },
        { juce::AudioChannelSet::stereo(), 2, Vst2::kSpeakerArrStereo, Vst2::kSpeakerL, Vst2::kSpeakerR },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        // Only an output bus is added, as the layout has to list the same buses as the instrument:
        // one output and no input.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.output);
        // The layout is changed while the instrument is not prepared; prepareToPlay then takes it
        // up, and releaseResources at the end of each round frees it for the next change.
        ASSERT_TRUE (instrument->setBusesLayout (layout));
        instrument->prepareToPlay (kSampleRate, kBlockSize);

        const auto report = reportOf (*instrument);
        EXPECT_EQ (report.arrangementChannels, c.channels);
        EXPECT_EQ (report.arrangementType, c.type);
        EXPECT_EQ (report.firstSpeakerType, c.firstSpeaker);
        EXPECT_EQ (report.secondSpeakerType, c.secondSpeaker);
        EXPECT_EQ (report.sampleRate, (int) kSampleRate);
        EXPECT_EQ (report.blockSize, kBlockSize);

        const auto out = render<float> (*instrument,
                                        { midiAt ({ { 0, juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127) } }) },
                                        4, c.channels);
        EXPECT_NEAR (testing_support::frequencyOf (out.getReadPointer (0), 0, 4 * kBlockSize), 440.0, 2.0);
        // Ends the held note, which would otherwise still be sounding when the next layout is
        // played.
        render<float> (*instrument, { midiAt ({ { 0, juce::MidiMessage::allNotesOff (1) } }) }, 1, c.channels);
        instrument->releaseResources();
    }

    // More outputs than the instrument has are refused.
    juce::AudioProcessor::BusesLayout tooWide;
    // 5.1 has six channels. The refusal must also leave the stereo layout from the last case in
    // place.
    tooWide.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (instrument->setBusesLayout (tooWide));
    EXPECT_EQ (instrument->getTotalNumOutputChannels(), 2);

    // Asked for two inputs and two outputs, JUCE keeps no input, as the
    // instrument has no input bus (a debug build logs an assertion for it), and
    // the instrument plays on at the new rate.
    instrument->setPlayConfigDetails (2, 2, 48000.0, kBlockSize);
    EXPECT_EQ (instrument->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instrument->getTotalNumOutputChannels(), 2);
    instrument->prepareToPlay (48000.0, kBlockSize);
    EXPECT_EQ (reportOf (*instrument).sampleRate, 48000);
    EXPECT_EQ (reportOf (*instrument).arrangementChannels, 2);

    const auto out = render<float> (*instrument,
                                    { midiAt ({ { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127) } }) }, 4);
    // frequencyOf is given no sample rate and counts in kSampleRate, so the result is scaled to
    // the real one. Note 57 is 220 Hz, about 218.2 samples a period at 48000, which reads as about
    // 202.1 Hz at 44100; times 48000 / 44100 that is 220 again.
    EXPECT_NEAR (testing_support::frequencyOf (out.getReadPointer (0), 0, 4 * kBlockSize) * 48000.0 / kSampleRate, 220.0, 1.0);
}

TEST_F (Vst2Hosting, OffersAnEditorOnlyForTheListedProducts)
{
    const std::pair<const char*, bool> cases[] = {
        { "Tarvel", true }, { "Ossel", true }, { "Thudra2", false }, { "Marauk", false },
    };

    for (auto [product, hasEditor] : cases)
    {
        SCOPED_TRACE (product);
        auto instrument = load (product);
        ASSERT_NE (instrument, nullptr);
        EXPECT_EQ (instrument->hasEditor(), hasEditor);

        // The instrument sets this pointer to a rectangle of its own, which the test only reads
        // and does not free. It stays null until then.
        Vst2::ERect* rect = nullptr;
        // Sends the raw VST 2 call to the instrument, so the editor calls can be tested without
        // creating a JUCE editor or a window. The answer must agree with hasEditor.
        const auto gotRect = juce::VSTPluginFormat::dispatcher (instrument.get(), Vst2::effEditGetRect, 0, 0, &rect, 0.0f);
        EXPECT_EQ (gotRect != 0, hasEditor);

        // Without an editor there is no rectangle to read and nothing to open, so the rest is
        // skipped.
        if (! hasEditor)
            continue;

        ASSERT_NE (rect, nullptr);
        EXPECT_EQ (rect->right - rect->left, Protocol::kEditorWidth);
        EXPECT_EQ (rect->bottom - rect->top, Protocol::kEditorHeight);

        EXPECT_FALSE (reportOf (*instrument).editorOpen);
        // The null pointer stands where the parent window would go. The report must follow each
        // call: closed before, open after this one, and closed again after effEditClose.
        juce::VSTPluginFormat::dispatcher (instrument.get(), Vst2::effEditOpen, 0, 0, nullptr, 0.0f);
        EXPECT_TRUE (reportOf (*instrument).editorOpen);
        juce::VSTPluginFormat::dispatcher (instrument.get(), Vst2::effEditClose, 0, 0, nullptr, 0.0f);
        EXPECT_FALSE (reportOf (*instrument).editorOpen);
    }
}
