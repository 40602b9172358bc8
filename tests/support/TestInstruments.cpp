/*
 * Puts plug-in binaries into the test's HOME, loads them through JUCE's VST 2 format and reads
 * back what an instance holds. Loading runs in steps: copy the binary, scan the copy for its
 * description, then create the instance from that. State is read through getStateInformation,
 * whose result may wrap the instrument's own chunk, so the wrapper is looked for before decoding.
 * Reports, counters and program names go through vendor-specific dispatcher calls instead, which
 * leave the state path out. HOME has to point at the test's folder before anything is installed.
 */
#include "support/TestInstruments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#ifndef KALEON_TEST_INSTRUMENT_BINARY
 #error "KALEON_TEST_INSTRUMENT_BINARY must name the built test instrument"
#endif

#ifndef KALEON_FAILING_INSTRUMENT_BINARY
 #error "KALEON_FAILING_INSTRUMENT_BINARY must name the built failing instrument"
#endif

namespace
{
    namespace Protocol = TestInstrumentProtocol;

    // A missing binary or a failed copy fails the calling test at once, in
    // every build type: the test would otherwise go on to report a confusing
    // "instrument not found" far from the cause.
    juce::File install (const juce::File& binary, const juce::String& productName)
    {
        // ADD_FAILURE records a failure without leaving the function, so the copy is still tried
        // and the target path is returned even then.
        if (! binary.existsAsFile())
            ADD_FAILURE() << "the test instrument " << binary.getFullPathName() << " has not been built";

        auto target = testInstrumentFolder().getChildFile (productName + ".so");
        target.getParentDirectory().createDirectory();
        // Removing the old file, rather than writing into it, leaves the mapping of a copy that is
        // already loaded intact on Linux.
        target.deleteFile();

        if (! binary.copyFileTo (target))
            ADD_FAILURE() << "could not copy the test instrument to " << target.getFullPathName();

        return target;
    }

    // JUCE's VST 2 host stores a chunk in one of two wrappers: a whole-bank
    // chunk ("FBCh", from getStateInformation) or a program chunk ("FPCh").
    // Their integers are big-endian; the chunk follows the size field.
    bool findWrappedChunk (const uint8_t* data, size_t size, size_t& offset, size_t& length)
    {
        // The length is checked before the bytes are compared, so a block too short for the mark,
        // even an empty one with null data, is simply no match.
        const auto magicAt = [&] (size_t at, const char* magic)
        {
            return size >= at + 4 && std::memcmp (data + at, magic, 4) == 0;
        };

        if (! magicAt (0, "CcnK"))
            return false;

        // Position of the big-endian chunk size, which depends on the wrapper. In a whole-bank
        // block the size is in bytes 156 to 159 and the chunk starts at 160.
        size_t sizeField = 0;

        if (magicAt (8, "FBCh"))
            sizeField = 156;
        else if (magicAt (8, "FPCh"))
            sizeField = 56;
        else
            return false;

        // Besides guarding the read of the size, this keeps the unsigned subtraction further down
        // from wrapping round.
        if (size < sizeField + 4)
            return false;

        const auto chunkSize = static_cast<int32_t> (juce::ByteOrder::bigEndianInt (data + sizeField));

        // The chunk must fit in what follows the size field. A whole-bank block of 170 bytes
        // leaves 170 - 160 = 10, so a chunk size of 10 is accepted and 11 is refused; bytes left
        // over after the chunk are allowed.
        if (chunkSize < 0 || size - (sizeField + 4) < static_cast<size_t> (chunkSize))
            return false;

        offset = sizeField + 4;
        length = static_cast<size_t> (chunkSize);
        return true;
    }
}

juce::File testInstrumentBinary()       { return juce::File (KALEON_TEST_INSTRUMENT_BINARY); }
juce::File failingInstrumentBinary()    { return juce::File (KALEON_FAILING_INSTRUMENT_BINARY); }

juce::File testInstrumentFolder()
{
    const char* home = std::getenv ("HOME");

    if (home == nullptr || *home == 0)
        ADD_FAILURE() << "HOME is not set: the test instruments would land outside the test's own folder";

    // With HOME unset the failure is already recorded, and /tmp keeps a null pointer from reaching
    // fromUTF8.
    return juce::File (juce::String::fromUTF8 (home != nullptr ? home : "/tmp")).getChildFile (".vst/Velmorane");
}

juce::File installTestInstrument (const juce::String& productName)
{
    return install (testInstrumentBinary(), productName);
}

juce::File installFailingInstrument (const juce::String& productName)
{
    return install (failingInstrumentBinary(), productName);
}

juce::File installBogusInstrument (const juce::String& productName)
{
    auto target = testInstrumentFolder().getChildFile (productName + ".so");
    target.getParentDirectory().createDirectory();
    target.replaceWithText ("This is a text file, not an instrument.\n");
    return target;
}

std::unique_ptr<juce::PluginDescription> describeTestInstrument (const juce::File& installed)
{
    juce::VSTPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, installed.getFullPathName());

    // Anything but exactly one type counts as not found, so a caller never gets an arbitrary pick
    // out of several.
    if (found.size() != 1)
        return {};

    // removeAndReturn takes the description out of the OwnedArray, which would otherwise delete it
    // on return.
    return std::unique_ptr<juce::PluginDescription> (found.removeAndReturn (0));
}

std::unique_ptr<juce::AudioPluginInstance> loadTestInstrument (const juce::String& productName,
                                                               double sampleRate, int blockSize,
                                                               juce::String* errorMessage)
{
    const auto installed = installTestInstrument (productName);
    auto description = describeTestInstrument (installed);

    if (description == nullptr)
    {
        if (errorMessage != nullptr)
            *errorMessage = "no instrument found in " + installed.getFullPathName();

        return {};
    }

    juce::VSTPluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, sampleRate, blockSize, error);

    // Written on success too, so text left in the caller's string by an earlier attempt does not
    // survive.
    if (errorMessage != nullptr)
        *errorMessage = error;

    return instance;
}

juce::MemoryBlock testInstrumentChunkOf (const juce::MemoryBlock& state)
{
    const auto* data = static_cast<const uint8_t*> (state.getData());
    size_t offset = 0, length = 0;

    if (findWrappedChunk (data, state.getSize(), offset, length))
        return juce::MemoryBlock (data + offset, length);

    // Only the leading magic is checked here, so a raw chunk with a damaged body still comes back;
    // decodeTestInstrumentState is the one that checks the rest.
    if (state.getSize() >= 4 && Protocol::Bytes::getU32 (data) == Protocol::kStateMagic)
        return state;

    return {};
}

std::optional<Protocol::State> decodeTestInstrumentState (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);

    if (bytes == nullptr)
        return std::nullopt;

    size_t offset = 0, length = 0;

    // Without a wrapper the whole block is taken for a raw chunk, and decodeState decides whether
    // it is one.
    if (! findWrappedChunk (bytes, size, offset, length))
    {
        offset = 0;
        length = size;
    }

    Protocol::State state;

    if (! Protocol::decodeState (bytes + offset, length, state))
        return std::nullopt;

    return state;
}

std::optional<Protocol::State> decodeTestInstrumentState (const juce::MemoryBlock& state)
{
    return decodeTestInstrumentState (state.getData(), state.getSize());
}

std::optional<Protocol::State> currentTestInstrumentState (juce::AudioPluginInstance& instrument)
{
    juce::MemoryBlock state;
    instrument.getStateInformation (state);
    return decodeTestInstrumentState (state);
}

std::optional<Protocol::Report> testInstrumentReport (juce::AudioPluginInstance& instrument)
{
    // The call returns the report's size in bytes and leaves its address in `data`. A result of
    // zero or less ends the matter before `data` is looked at.
    const void* data = nullptr;
    const auto size = juce::VSTPluginFormat::dispatcher (&instrument, Protocol::kVendorSpecificOpcode,
                                                         Protocol::kReportRequest, 0, &data, 0.0f);
    Protocol::Report report;

    if (size <= 0 || ! Protocol::decodeReport (static_cast<const uint8_t*> (data), static_cast<size_t> (size), report))
        return std::nullopt;

    return report;
}

bool clearTestInstrumentReport (juce::AudioPluginInstance& instrument)
{
    // Only an answer of exactly 1 counts as the request having been carried out.
    return juce::VSTPluginFormat::dispatcher (&instrument, Protocol::kVendorSpecificOpcode,
                                              Protocol::kClearReportRequest, 0, nullptr, 0.0f) == 1;
}

bool setTestInstrumentProgramName (juce::AudioPluginInstance& instrument, int program, const std::string& bytes)
{
    // The dispatcher takes a non-const pointer, hence the cast. The name travels without its
    // length, so a zero byte inside `bytes` would end it early.
    return juce::VSTPluginFormat::dispatcher (&instrument, Protocol::kVendorSpecificOpcode,
                                              Protocol::kSetProgramNameRequest, program,
                                              const_cast<char*> (bytes.c_str()), 0.0f) == 1;
}

int testInstrumentInstancesMade (juce::AudioPluginInstance& instrument)
{
    const auto made = juce::VSTPluginFormat::dispatcher (&instrument, Protocol::kVendorSpecificOpcode,
                                                         Protocol::kInstancesMadeRequest, 0, nullptr, 0.0f);
    // The count includes the instance being asked, so a real answer is at least 1 and zero can
    // only mean that the request was not understood.
    return made > 0 ? (int) made : -1;
}

juce::MidiMessage toMidiMessage (const Protocol::LoggedEvent& event)
{
    // System exclusive has no fixed length, so it cannot go through the three-byte constructor
    // below.
    if (event.status == 0xf0)
        return juce::MidiMessage::createSysExMessage (nullptr, 0);

    return juce::MidiMessage (event.status, event.data1, event.data2);
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in LoggedEvent's own
// namespace. The data bytes are cast to int to print as numbers, not characters.
void TestInstrumentProtocol::PrintTo (const LoggedEvent& event, std::ostream* out)
{
    *out << toMidiMessage (event).getDescription() << " (" << juce::String::toHexString (event.status)
         << ' ' << (int) event.data1 << ' ' << (int) event.data2 << ") at sample " << event.samplePosition
         << " of block " << event.block;
}
