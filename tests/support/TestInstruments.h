#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "instruments/TestInstrumentProtocol.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

// The VST 2 test instruments built with the tests (tests/instruments): where
// they are, how to install them in the HOME of a test, and how to read back
// what an instance holds and what MIDI reached it. One binary serves every
// product name: a copy behaves after the name it is installed under
// (TestInstrumentProtocol.h).
//
//     TempHome home;
//     auto tarvel = loadTestInstrument ("Tarvel");
//     ... play it ...
//     auto report = testInstrumentReport (*tarvel);   // report->events: the MIDI it got
//
// Everything here runs on the message thread, like JUCE's VST 2 hosting.

// The built binaries.
juce::File testInstrumentBinary();
juce::File failingInstrumentBinary();

// $HOME/.vst/Velmorane, with HOME read at the call.
juce::File testInstrumentFolder();

// Copies the instrument (or the one whose entry point fails) to
// testInstrumentFolder() / (productName + ".so"), replacing what is there, and
// returns the installed file.
juce::File installTestInstrument (const juce::String& productName);
juce::File installFailingInstrument (const juce::String& productName);
// Writes a text file under that name: a ".so" that is no plug-in at all.
juce::File installBogusInstrument (const juce::String& productName);

// The one type that JUCE's VST 2 format finds in an installed file, or null.
std::unique_ptr<juce::PluginDescription> describeTestInstrument (const juce::File& installed);

// Installs the instrument under productName and creates an instance through
// JUCE's VST 2 format; null (with JUCE's error text in errorMessage when given)
// when that fails.
std::unique_ptr<juce::AudioPluginInstance> loadTestInstrument (const juce::String& productName,
                                                               double sampleRate = 44100.0,
                                                               int blockSize = 512,
                                                               juce::String* errorMessage = nullptr);

// Decodes an instrument state: the raw chunk or the state block that JUCE's
// getStateInformation wraps around it. Nothing when it is neither, or when the
// chunk breaks the layout's rules.
std::optional<TestInstrumentProtocol::State> decodeTestInstrumentState (const void* data, size_t size);
std::optional<TestInstrumentProtocol::State> decodeTestInstrumentState (const juce::MemoryBlock& state);

// The raw chunk inside a state block of JUCE's VST 2 host (or the block itself
// when it already is one); empty when there is none.
juce::MemoryBlock testInstrumentChunkOf (const juce::MemoryBlock& state);

// Asks an instance for its state through getStateInformation and decodes it.
std::optional<TestInstrumentProtocol::State> currentTestInstrumentState (juce::AudioPluginInstance& instrument);

// The instance's report (counters and logged MIDI) through its vendor-specific
// request, without touching its state; nothing for other plug-ins.
std::optional<TestInstrumentProtocol::Report> testInstrumentReport (juce::AudioPluginInstance& instrument);

// Forgets the logged MIDI and zeroes the counters; false for other plug-ins.
bool clearTestInstrumentReport (juce::AudioPluginInstance& instrument);

// Gives program `program` a name of any bytes (up to a zero byte), which the
// instance then writes back whole; false for other plug-ins.
bool setTestInstrumentProgramName (juce::AudioPluginInstance& instrument, int program, const std::string& bytes);

// How many instances the instance's copy of the binary has made since it was
// loaded, this one included (a count the binary keeps in a static); -1 for
// other plug-ins.
int testInstrumentInstancesMade (juce::AudioPluginInstance& instrument);

// A logged event as a MIDI message (system exclusive comes back empty: F0 F7).
juce::MidiMessage toMidiMessage (const TestInstrumentProtocol::LoggedEvent& event);

namespace TestInstrumentProtocol
{
    // How GoogleTest prints a logged event.
    void PrintTo (const LoggedEvent& event, std::ostream* out);
}
