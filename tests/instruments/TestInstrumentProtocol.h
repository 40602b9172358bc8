#pragma once

// What the test instrument (TestInstrument.cpp) and the tests agree on: how the
// product name that a copy is installed under shapes it, the byte layout of its
// state chunk and the report it gives about what it has received. Plain C++ and
// no JUCE, because the instrument includes it too.
//
// Behaviour by product name (the file name without ".so"):
// - unique id: uniqueIdFor (name), so every copy is a plug-in of its own;
// - parameters: 20, or 40 for "Thudra2"; parameter i is named "Param i", except
//   parameter 3, which has an empty name, and parameter 5, which is named
//   "A Very Long Parameter Name"; defaults in defaultParameterValue;
// - four programs "Program 1" to "Program 4"; choosing one only changes the
//   current program number (no parameter follows it); "Lowdravo2" reports no
//   programs at all (and has 170 parameters), but names its current program
//   all the same, as instruments that switch their sounds by MIDI do;
// - an editor only for "Tarvel" and "Ossel": a 300 x 200 X window of one
//   colour inside the window the host gives it; "Ossel" also installs an X
//   error handler of its own whenever the host asks its editor's size or
//   opens it, as an editor that starts GTK does;
// - state: a chunk of its own (below), except for "Quillo", which keeps its
//   state in its parameters alone (no effFlagsProgramChunks), so that JUCE
//   saves it as a program bank ("FxBk") or a program ("FxCk") of values, and
//   for "Twangel", which keeps it as text and reads it back as C text (at the end);
// - descriptive name (effGetEffectName): the product name, except for "Marauk";
// - the products of kTextsInBytes give their descriptive name, their vendor
//   and the name of parameter 0 as that row's bytes;
// - sound: a sine at the equal-tempered frequency of the last held note
//   (A4 = 440 Hz at note 69), amplitude velocity / 127, on both outputs; note
//   off or note on with velocity 0 of that note, controller 123 (all notes off)
//   or controller 120 (all sound off), on any channel, silence it.
//
// State chunk (effGetChunk / effSetChunk). Little-endian; ints are int32, values
// float32:
//
//   offset        size  field
//   0             4     magic "KTIS"
//   4             4     version, kStateVersion
//   8             4     N, the number of parameters
//   12            4     current program
//   16            4     P, the padding length: paddingLengthFor (parameter 0)
//   20            4 N   the parameter values
//   20 + 4 N      P     padding, byte i = paddingByte (i)
//   20 + 4 N + P  ...   the report (below)
//
// effSetChunk takes the parameters and the program from a chunk and leaves the
// report alone. It refuses, changing nothing, a chunk with a wrong magic or
// version, another parameter count, a value outside 0 to 1, a program out of
// range, a padding that does not match parameter 0, or bytes after the padding
// that are not a report.
//
// Report (appended to the state chunk; also answered alone by the
// vendor-specific request kReportRequest):
//
//   offset  size  field
//   0       4     magic "KTIR"
//   4       4     byte size of the whole report
//   8       4     processing calls so far (float, double and accumulating)
//   12      4     MIDI events received in total
//   16      4     effSetChunk calls accepted
//   20      4     effSetChunk calls refused
//   24      4     editor open (1) or closed (0)
//   28      4     sample rate in Hz, rounded
//   32      4     block size
//   36      4     output channels of the last speaker arrangement set, -1 if none
//   40      4     that arrangement's type, -1 if none
//   44      4     speaker type of its first channel, -1 if none
//   48      4     speaker type of its second channel, -1 if none
//   52      4     M, the number of logged events (the latest kMidiLogLength)
//   56      12 M  the logged events, oldest first, each: status, data 1, data 2,
//                 a zero byte, the sample position in its block (int32) and the
//                 number of processing calls before it arrived (int32): the
//                 index of the block it was played in.
//
// Data bytes past the length of the message (program change, channel pressure,
// one-byte system messages) are logged as 0; a system-exclusive event is logged
// with status 0xF0 and both data bytes 0.
//
// Vendor-specific requests (dispatcher opcode kVendorSpecificOpcode, the
// request in "index"):
// - kReportRequest: "ptr" points at a const void*, which receives the address
//   of the report (valid until the next request); returns its size;
// - kClearReportRequest: forgets the logged events and sets the counters of
//   calls, events and chunks to 0; returns 1;
// - kSetProgramNameRequest: "value" is a program, "ptr" points at its new
//   name's bytes up to a zero byte, taken as they are (any encoding) up to 255
//   bytes; the program names are written back whole, past the 24 bytes that
//   effSetProgramName keeps; returns 1, or 0 for a program out of range;
// - kInstancesMadeRequest: returns how many instances this copy of the binary
//   has made since it was loaded, this one included (a static counter, so a
//   host that unloads the binary between instances starts it again).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace TestInstrumentProtocol
{
    //==============================================================================
    // Catalogue behaviour

    constexpr const char* kVendorName = "Velmorane";
    constexpr int kVendorVersion = 1000;        // JUCE shows it as "1.0.0.0"

    constexpr int kNumParameters = 20;
    constexpr int kNumParametersOfThudra2 = 40;
    constexpr int kNumPrograms = 4;
    constexpr int kNumOutputs = 2;

    constexpr int kUnnamedParameter = 3;
    constexpr int kLongNamedParameter = 5;
    constexpr const char* kLongParameterName = "A Very Long Parameter Name";

    constexpr int kEditorWidth = 300;
    constexpr int kEditorHeight = 200;

    constexpr const char* kProductWithOwnDescriptiveName = "Marauk";
    constexpr const char* kOwnDescriptiveName = "Marauk Test Synth";

    constexpr const char* kProductWithoutPrograms = "Lowdravo2";
    constexpr int kNumParametersWithoutPrograms = 170;

    inline int numParametersFor (const std::string& product)
    {
        if (product == kProductWithoutPrograms)
            return kNumParametersWithoutPrograms;

        return product == "Thudra2" ? kNumParametersOfThudra2 : kNumParameters;
    }

    inline int numProgramsFor (const std::string& product)
    {
        return product == kProductWithoutPrograms ? 0 : kNumPrograms;
    }

    // Texts as instruments made elsewhere write them, in whatever encoding.
    struct TextInBytes
    {
        const char* product;
        const char* bytes;
    };

    constexpr TextInBytes kTextsInBytes[] {
        { "Marauk2", "\xff\xfe" "ABC" },                   // what UTF-16 would begin with (little-endian)
        { "Marauk3", "\xfe\xff" "AB" },                    // (big-endian)
        { "Ossel2", "Caf\xe9 \x80" },                      // Windows-1252
        { "Ossel3", "Caf\xc3\xa9 \xe2\x82\xac" },          // UTF-8
        { "Fen2", "\x81" "Bass" },                         // a byte Windows-1252 leaves unassigned
    };

    // The bytes of a product of kTextsInBytes, or null.
    inline const char* textInBytesFor (const std::string& product)
    {
        for (const auto& row : kTextsInBytes)
            if (product == row.product)
                return row.bytes;

        return nullptr;
    }

    constexpr const char* kProductWithParameterState = "Quillo";

    inline bool keepsStateInChunkFor (const std::string& product)
    {
        return product != kProductWithParameterState;
    }

    inline bool hasEditorFor (const std::string& product)
    {
        return product == "Tarvel" || product == "Ossel";
    }

    inline bool takesOverXErrorsFor (const std::string& product)
    {
        return product == "Ossel";
    }

    inline std::string descriptiveNameFor (const std::string& product)
    {
        return product == kProductWithOwnDescriptiveName ? std::string (kOwnDescriptiveName) : product;
    }

    // 32-bit FNV-1a of the name, never 0 (JUCE replaces an id of 0 by a hash of the path).
    inline int32_t uniqueIdFor (const std::string& product)
    {
        uint32_t hash = 2166136261u;

        for (char c : product)
            hash = (hash ^ static_cast<unsigned char> (c)) * 16777619u;

        return hash == 0 ? 1 : static_cast<int32_t> (hash);
    }

    inline std::string parameterNameFor (int index)
    {
        if (index == kUnnamedParameter)
            return {};

        if (index == kLongNamedParameter)
            return kLongParameterName;

        return "Param " + std::to_string (index);
    }

    // 0, 0.05, 0.1 ... 0.95, repeating every 20 parameters.
    inline float defaultParameterValue (int index)
    {
        return static_cast<float> (index % 20) * 0.05f;
    }

    inline std::string defaultProgramName (int index)
    {
        return "Program " + std::to_string (index + 1);
    }

    // The sine's frequency for a MIDI note.
    inline double noteFrequency (int note)
    {
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }

    //==============================================================================
    // State chunk and report

    constexpr uint32_t kStateMagic = 0x5349544bu;          // "KTIS" as stored
    constexpr uint32_t kReportMagic = 0x5249544bu;         // "KTIR" as stored
    constexpr int32_t kStateVersion = 1;
    constexpr size_t kStateHeaderSize = 20;
    constexpr size_t kReportHeaderSize = 56;
    constexpr size_t kLoggedEventSize = 12;
    constexpr int kMidiLogLength = 256;
    constexpr int kMaxPadding = 1000;

    constexpr int kVendorSpecificOpcode = 50;             // effVendorSpecific
    constexpr int32_t kReportRequest = 0x4b54494c;        // 'KTIL'
    constexpr int32_t kClearReportRequest = 0x4b544943;   // 'KTIC'
    constexpr int32_t kSetProgramNameRequest = 0x4b54494e; // 'KTIN'
    constexpr int32_t kInstancesMadeRequest = 0x4b54494d;  // 'KTIM'

    // The padding length that a value of parameter 0 asks for: int (value * 1000).
    inline int paddingLengthFor (float parameter0)
    {
        const auto length = static_cast<int> (static_cast<double> (parameter0) * kMaxPadding);
        return length < 0 ? 0 : (length > kMaxPadding ? kMaxPadding : length);
    }

    inline uint8_t paddingByte (size_t index)
    {
        return static_cast<uint8_t> ((index * 7 + 3) & 0xff);
    }

    struct LoggedEvent
    {
        uint8_t status = 0, data1 = 0, data2 = 0;
        int32_t samplePosition = 0;
        int32_t block = 0;

        bool operator== (const LoggedEvent& other) const
        {
            return status == other.status && data1 == other.data1 && data2 == other.data2
                && samplePosition == other.samplePosition && block == other.block;
        }
    };

    struct Report
    {
        int32_t processCalls = 0;
        int32_t eventsReceived = 0;
        int32_t chunksAccepted = 0;
        int32_t chunksRefused = 0;
        bool editorOpen = false;
        int32_t sampleRate = 0;
        int32_t blockSize = 0;
        int32_t arrangementChannels = -1;
        int32_t arrangementType = -1;
        int32_t firstSpeakerType = -1;
        int32_t secondSpeakerType = -1;
        std::vector<LoggedEvent> events;    // oldest first
    };

    struct State
    {
        int32_t program = 0;
        std::vector<float> parameters;
        int32_t paddingLength = 0;
        bool hasReport = false;
        Report report;
    };

    //==============================================================================
    namespace Bytes
    {
        inline void putU32 (std::vector<uint8_t>& out, uint32_t v)
        {
            for (int shift = 0; shift < 32; shift += 8)
                out.push_back (static_cast<uint8_t> ((v >> shift) & 0xff));
        }

        inline void putI32 (std::vector<uint8_t>& out, int32_t v)    { putU32 (out, static_cast<uint32_t> (v)); }

        inline void putF32 (std::vector<uint8_t>& out, float v)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            putU32 (out, bits);
        }

        inline uint32_t getU32 (const uint8_t* p)
        {
            return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8)
                 | (static_cast<uint32_t> (p[2]) << 16) | (static_cast<uint32_t> (p[3]) << 24);
        }

        inline int32_t getI32 (const uint8_t* p)    { return static_cast<int32_t> (getU32 (p)); }

        inline float getF32 (const uint8_t* p)
        {
            const uint32_t bits = getU32 (p);
            float v = 0;
            std::memcpy (&v, &bits, sizeof (v));
            return v;
        }
    }

    inline void appendReport (std::vector<uint8_t>& out, const Report& report)
    {
        using namespace Bytes;
        const auto size = kReportHeaderSize + kLoggedEventSize * report.events.size();

        putU32 (out, kReportMagic);
        putI32 (out, static_cast<int32_t> (size));
        putI32 (out, report.processCalls);
        putI32 (out, report.eventsReceived);
        putI32 (out, report.chunksAccepted);
        putI32 (out, report.chunksRefused);
        putI32 (out, report.editorOpen ? 1 : 0);
        putI32 (out, report.sampleRate);
        putI32 (out, report.blockSize);
        putI32 (out, report.arrangementChannels);
        putI32 (out, report.arrangementType);
        putI32 (out, report.firstSpeakerType);
        putI32 (out, report.secondSpeakerType);
        putI32 (out, static_cast<int32_t> (report.events.size()));

        for (const auto& e : report.events)
        {
            out.push_back (e.status);
            out.push_back (e.data1);
            out.push_back (e.data2);
            out.push_back (0);
            putI32 (out, e.samplePosition);
            putI32 (out, e.block);
        }
    }

    // Decodes a report that fills exactly `size` bytes.
    inline bool decodeReport (const uint8_t* data, size_t size, Report& report)
    {
        using namespace Bytes;

        if (data == nullptr || size < kReportHeaderSize || getU32 (data) != kReportMagic
             || static_cast<size_t> (getI32 (data + 4)) != size)
            return false;

        const auto count = getI32 (data + 52);

        if (count < 0 || count > kMidiLogLength
             || size != kReportHeaderSize + kLoggedEventSize * static_cast<size_t> (count))
            return false;

        Report r;
        r.processCalls = getI32 (data + 8);
        r.eventsReceived = getI32 (data + 12);
        r.chunksAccepted = getI32 (data + 16);
        r.chunksRefused = getI32 (data + 20);
        r.editorOpen = getI32 (data + 24) != 0;
        r.sampleRate = getI32 (data + 28);
        r.blockSize = getI32 (data + 32);
        r.arrangementChannels = getI32 (data + 36);
        r.arrangementType = getI32 (data + 40);
        r.firstSpeakerType = getI32 (data + 44);
        r.secondSpeakerType = getI32 (data + 48);

        for (int i = 0; i < count; ++i)
        {
            const auto* p = data + kReportHeaderSize + kLoggedEventSize * static_cast<size_t> (i);
            LoggedEvent e;
            e.status = p[0];
            e.data1 = p[1];
            e.data2 = p[2];
            e.samplePosition = getI32 (p + 4);
            e.block = getI32 (p + 8);
            r.events.push_back (e);
        }

        report = std::move (r);
        return true;
    }

    // The chunk of a state; the report is appended when state.hasReport.
    inline std::vector<uint8_t> encodeState (const State& state)
    {
        using namespace Bytes;
        std::vector<uint8_t> out;
        out.reserve (kStateHeaderSize + 4 * state.parameters.size() + static_cast<size_t> (state.paddingLength));

        putU32 (out, kStateMagic);
        putI32 (out, kStateVersion);
        putI32 (out, static_cast<int32_t> (state.parameters.size()));
        putI32 (out, state.program);
        putI32 (out, state.paddingLength);

        for (auto v : state.parameters)
            putF32 (out, v);

        for (int i = 0; i < state.paddingLength; ++i)
            out.push_back (paddingByte (static_cast<size_t> (i)));

        if (state.hasReport)
            appendReport (out, state.report);

        return out;
    }

    // Decodes and checks a whole chunk (see the rules above); false for anything else.
    inline bool decodeState (const uint8_t* data, size_t size, State& state)
    {
        using namespace Bytes;

        if (data == nullptr || size < kStateHeaderSize || getU32 (data) != kStateMagic
             || getI32 (data + 4) != kStateVersion)
            return false;

        const auto numParameters = getI32 (data + 8);
        const auto program = getI32 (data + 12);
        const auto padding = getI32 (data + 16);

        if (numParameters < 0 || numParameters > 4096 || program < 0 || program >= kNumPrograms
             || padding < 0 || padding > kMaxPadding)
            return false;

        const auto paddingStart = kStateHeaderSize + 4 * static_cast<size_t> (numParameters);
        const auto end = paddingStart + static_cast<size_t> (padding);

        if (size < end)
            return false;

        State s;
        s.program = program;
        s.paddingLength = padding;

        for (int i = 0; i < numParameters; ++i)
        {
            const auto v = getF32 (data + kStateHeaderSize + 4 * static_cast<size_t> (i));

            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                return false;

            s.parameters.push_back (v);
        }

        if (padding != (s.parameters.empty() ? 0 : paddingLengthFor (s.parameters[0])))
            return false;

        for (int i = 0; i < padding; ++i)
            if (data[paddingStart + static_cast<size_t> (i)] != paddingByte (static_cast<size_t> (i)))
                return false;

        if (size > end)
        {
            if (! decodeReport (data + end, size - end, s.report))
                return false;

            s.hasReport = true;
        }

        state = std::move (s);
        return true;
    }

    //==============================================================================
    // State as text: "Twangel" saves its state as text with no zero byte after
    // it, and reads a state handed back as C text, up to its first zero byte
    // (strlen), whatever size it is told, as instruments that keep their
    // settings as text do. The text: "KTIT", the program, then each value's
    // bits in hex, separated by single spaces. It takes, changing nothing
    // otherwise, only such a text with its parameter count and nothing after.

    constexpr const char* kProductWithTextState = "Twangel";

    inline bool keepsStateAsTextFor (const std::string& product)
    {
        return product == kProductWithTextState;
    }

    inline std::string encodeStateAsText (const State& state)
    {
        std::string text = "KTIT " + std::to_string (state.program);

        for (auto v : state.parameters)
        {
            uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            char hex[9] = {};
            std::snprintf (hex, sizeof (hex), "%08x", static_cast<unsigned> (bits));
            text += ' ';
            text += hex;
        }

        return text;
    }

    inline bool decodeStateAsText (const std::string& text, size_t numParameters, State& state)
    {
        const auto expectedLength = 6 + 9 * numParameters;

        if (text.size() != expectedLength || text.compare (0, 5, "KTIT ") != 0
             || text[5] < '0' || text[5] >= static_cast<char> ('0' + kNumPrograms))
            return false;

        State s;
        s.program = text[5] - '0';

        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto field = text.substr (6 + 9 * i, 9);

            if (field[0] != ' ' || field.find_first_not_of ("0123456789abcdef", 1) != std::string::npos)
                return false;

            const auto bits = static_cast<uint32_t> (std::stoul (field.substr (1), nullptr, 16));
            float v = 0;
            std::memcpy (&v, &bits, sizeof (v));

            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                return false;

            s.parameters.push_back (v);
        }

        state = std::move (s);
        return true;
    }
}
