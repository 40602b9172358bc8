/*
 * Builds VST 2 program files byte by byte and compares the form HostedStateCheck::formOf gives
 * them with the expected one. Small writers append to a buffer, whole-file builders stack them
 * into programs, banks and chunks, and copying editors then shorten or overwrite a finished file
 * to falsify one field. The later tests load instruments, let them write a state and pass it
 * through mayHandOver before another instance reads it. The wording of the message for refused
 * states is tested last.
 */
#include <gtest/gtest.h>

#include "layers/HostedStateCheck.h"
#include "support/FakeInstrument.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// The check of a hosted instrument's saved state against what JUCE's VST 2
// reader will read of it: the forms that reader takes, forged states that
// would send it outside their bytes, and the states JUCE itself writes.

namespace hostedStateCheckTest
{
using Form = HostedStateCheck::Form;
using Bytes = std::vector<uint8_t>;

// The ends of the 32-bit range, used as counts and sizes: at four bytes a value, neither can be
// turned into a length in 32 bits without overflowing.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

//==============================================================================
// Program-file bytes as JUCE's VST 2 host lays them out: big-endian integers
// and floats, magics as four characters.

void putText (Bytes& b, const char* four)            { b.insert (b.end(), four, four + 4); }

// Appends the most significant byte first. The cast to unsigned keeps the shift well defined for
// negative values, so -1 becomes ff ff ff ff.
void putInt (Bytes& b, int32_t v)
{
    // The counter has to be signed: it ends the loop by reaching -8, which an unsigned one never
    // would.
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back ((uint8_t) (((uint32_t) v >> shift) & 0xff));
}

// A count of 0 adds nothing, as the empty chunks need.
void putZeros (Bytes& b, size_t count)               { b.insert (b.end(), count, 0); }
// The two vectors must be different objects, because growing b can move the storage that the
// iterators of `more` point into.
void append (Bytes& b, const Bytes& more)            { b.insert (b.end(), more.begin(), more.end()); }

// The 28-byte field of a name, zero-padded (a name of 28 characters fills it
// with no zero at all).
void putName (Bytes& b, const std::string& name)
{
    // Starting from zeros is what terminates a shorter name: "Init" leaves 24 of them behind it.
    Bytes field (28, 0);
    // Anything past 28 characters is dropped, so the fields after the name keep their offsets
    // whatever its length.
    std::copy (name.begin(), name.begin() + (std::ptrdiff_t) std::min<size_t> (name.size(), 28), field.begin());
    append (b, field);
}

// chunkMagic, byteSize (written as 0, like JUCE), fxMagic, version, fxID,
// fxVersion and the count at 24.
Bytes header (const char* fxMagic, int32_t count, int32_t version = 1, const char* chunkMagic = "CcnK")
{
    Bytes b;
    putText (b, chunkMagic);
    putInt (b, 0);
    putText (b, fxMagic);
    putInt (b, version);
    putInt (b, 0x4b51494c);
    putInt (b, 1000);
    // Written as given, negative or huge included. In a program it counts values, in a bank
    // programs.
    putInt (b, count);
    return b;
}

// A program that claims `claimed` values and holds `present` (0.25 each).
Bytes program (int32_t claimed, int present, const std::string& name = "Init")
{
    // The claim goes only into the header, and the length follows from `present` alone: program
    // (21, 20) is 56 + 80 = 136 bytes long but claims 140.
    auto b = header ("FxCk", claimed);
    putName (b, name);
    for (int i = 0; i < present; ++i)
        putInt (b, 0x3e800000);
    return b;
}

// The count and the list are independent, so a bank can claim more or fewer programs than it
// holds. The header and 128 zeros put the first program at offset 156.
Bytes bank (int32_t numPrograms, const std::vector<Bytes>& programs)
{
    auto b = header ("FxBk", numPrograms);
    putZeros (b, 128);
    for (auto& p : programs)
        append (b, p);
    return b;
}

// A bank whose claims are all true: bankOf (4, 20) is 156 + 4 * 136 = 700 bytes. The count must
// not be negative, since it is cast to an unsigned size.
Bytes bankOf (int count, int values)
{
    return bank (count, std::vector<Bytes> ((size_t) count, program (values, values)));
}

// A chunk form whose size field claims `claimed` bytes and `present` follow.
Bytes bankChunk (int32_t claimed, size_t present)
{
    auto b = header ("FBCh", 4);
    putZeros (b, 128);
    putInt (b, claimed);
    putZeros (b, present);
    return b;
}

// The size field lies at offset 56, right after the name, and the data starts at 60. In a bank
// chunk the same two lie at 156 and 160.
Bytes programChunk (int32_t claimed, size_t present)
{
    auto b = header ("FPCh", 4);
    putName (b, "Init");
    putInt (b, claimed);
    putZeros (b, present);
    return b;
}

// Takes its buffer by value, so the caller's file stays whole for other cases. The length should
// not exceed the file's, or resize would pad it with zeros.
Bytes cut (Bytes b, size_t length)
{
    b.resize (length);
    return b;
}

// Overwrites four bytes and keeps the length. The offset plus 4 must lie within the file, as the
// copy checks no bounds. Useful offsets are 12 for the version, 24 for the count and 56 for a
// program's first value.
Bytes withIntAt (Bytes b, size_t offset, int32_t v)
{
    Bytes four;
    putInt (four, v);
    std::copy (four.begin(), four.end(), b.begin() + (std::ptrdiff_t) offset);
    return b;
}

// Same bounds as withIntAt. Exactly four characters are read, without the terminating zero, so the
// text must have at least four.
Bytes withTextAt (Bytes b, size_t offset, const char* four)
{
    std::copy (four, four + 4, b.begin() + (std::ptrdiff_t) offset);
    return b;
}

Bytes concat (Bytes a, const Bytes& b)
{
    append (a, b);
    return a;
}

// Lets a failed comparison print the forms as words instead of raw enum values.
const char* formName (Form form)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // here when a form is added.
    switch (form)
    {
        case Form::none:          return "none";
        case Form::program:       return "program";
        case Form::bank:          return "bank";
        case Form::programChunk:  return "programChunk";
        case Form::bankChunk:     return "bankChunk";
    }

    return "?";
}

struct Case
{
    const char* what;
    Bytes state;
    // The program the reading instrument is on, counted from 0. Rows other than banks leave it at
    // 0.
    int currentProgram;
    Form expected;
};

//==============================================================================
TEST (HostedStateCheck, TakesTheFourFormsAndRefusesWhatTheReaderWouldReadOutsideTheBytes)
{
    const auto fourPrograms = bankOf (4, 20);
    // The second program starts at 156 + 136 = 292, so its form magic is at 300. A cut at 156 + 27
    // leaves the first program one byte short of its count's end.
    constexpr size_t bankPrograms = 156, programStep = 56 + 4 * 20;

    // A name filling its field: the reader reads on to the first zero byte,
    // which a first value of 0 gives at once.
    auto nameEndingInTheValues = program (2, 2, std::string (28, 'N'));
    // Offset 56 is the first value, directly behind the full name field, so the name now ends
    // there.
    nameEndingInTheValues = withIntAt (nameEndingInTheValues, 56, 0);

    // Programs in a bank lie one step apart, set by the first one's count. A later program of 19
    // values therefore needs 4 bytes of padding to fill the 136 of its neighbour. A first count of
    // -14 makes the step 56 - 56 = 0, and the highest count wraps to 52 in 32 bits. The lying
    // middle program claims 20 bytes more than its step; they would still fall inside the bank,
    // yet it is refused. For chunks the size field decides: bytes beyond it are accepted, one
    // missing byte is not.
    const std::vector<Case> cases = {
        // Taken.
        { "a program of 20 values",                        program (20, 20), 0, Form::program },
        { "a program of no values",                        program (0, 0), 0, Form::program },
        { "a program of the older version 0",              withIntAt (program (20, 20), 12, 0), 0, Form::program },
        { "a program with its magics byte-swapped",        withTextAt (withTextAt (program (3, 3), 0, "KncC"), 8, "kCxF"), 0, Form::program },
        { "a program whose name ends in its values",       nameEndingInTheValues, 0, Form::program },
        { "a bank of four programs, on the first",         fourPrograms, 0, Form::bank },
        { "a bank of four programs, on the last",          fourPrograms, 3, Form::bank },
        { "a bank of no programs with the current entry",  bank (0, { program (20, 20) }), 0, Form::bank },
        { "a bank whose programs hold no values",          bankOf (3, 0), 2, Form::bank },
        { "a bank whose later program holds fewer values", bank (2, { program (20, 20), concat (program (19, 19), Bytes (4, 0)) }), 0, Form::bank },
        { "a bank chunk",                                  bankChunk (10, 10), 0, Form::bankChunk },
        { "an empty bank chunk",                           bankChunk (0, 0), 0, Form::bankChunk },
        { "a bank chunk with bytes after it",              bankChunk (10, 30), 0, Form::bankChunk },
        { "a program chunk",                               programChunk (10, 10), 0, Form::programChunk },
        { "an empty program chunk",                        programChunk (0, 0), 0, Form::programChunk },

        // Not a program file at all: the reader would take nothing.
        { "nothing",                                       {}, 0, Form::none },
        { "a header one byte short",                       cut (program (0, 0), 27), 0, Form::none },
        { "another chunk magic",                           withTextAt (program (20, 20), 0, "CcnX"), 0, Form::none },
        { "a version above 1",                             withIntAt (program (20, 20), 12, 2), 0, Form::none },
        { "an unknown form",                               withTextAt (bankChunk (10, 10), 8, "FxCh"), 0, Form::none },
        { "the test instrument's chunk, unwrapped",        concat (Bytes { 'K', 'T', 'I', 'S' }, Bytes (60, 1)), 0, Form::none },

        // Programs.
        { "a program claiming 64 values in 28 bytes",      header ("FxCk", 64), 0, Form::none },
        { "a program claiming one value too many",         program (21, 20), 0, Form::none },
        { "a program with a negative count",               program (-1, 20), 0, Form::none },
        { "a program with the lowest count",               program (kIntMin, 0), 0, Form::none },
        { "a program with the highest count",              program (kIntMax, 20), 0, Form::none },
        { "a program cut inside its name",                 cut (program (0, 0), 40), 0, Form::none },
        { "a program whose name never ends",               program (0, 0, std::string (28, 'N')), 0, Form::none },

        // Banks.
        { "a bank with a negative program count",          bank (-1, { program (20, 20) }), 0, Form::none },
        { "a bank claiming five programs, holding four",   withIntAt (fourPrograms, 24, 5), 0, Form::none },
        { "a bank cut before its first count",             cut (fourPrograms, bankPrograms + 27), 0, Form::none },
        { "a bank cut inside its last program",            cut (fourPrograms, fourPrograms.size() - 1), 0, Form::none },
        { "a bank whose first program counts -1",          bank (2, { program (-1, 20), program (20, 20) }), 0, Form::none },
        { "a bank whose first program counts -14",         bank (1, { program (-14, 0) }), 0, Form::none },
        { "a bank whose first count overflows the step",   bank (2, { program (kIntMax, 0), program (0, 0) }), 0, Form::none },
        { "a bank of countless empty programs",            bank (kIntMax, { program (0, 0) }), 0, Form::none },
        { "a bank whose last program claims too much",     bank (2, { program (20, 20), program (25, 20) }), 0, Form::none },
        { "a bank whose middle program lies",              bank (3, { program (20, 20), program (25, 20), program (20, 20) }), 0, Form::none },
        { "a bank whose inner program counts -1",          bank (2, { program (20, 20), program (-1, 20) }), 0, Form::none },
        { "a bank whose second entry is no program",       withTextAt (fourPrograms, bankPrograms + programStep + 8, "FxBk"), 0, Form::none },
        { "a bank on a program beyond its four",           fourPrograms, 4, Form::none },
        { "a bank on a program far beyond its four",       fourPrograms, kIntMax, Form::none },
        { "a bank on a negative program",                  fourPrograms, -1, Form::none },

        // Chunks.
        { "a bank chunk claiming a byte too many",         bankChunk (11, 10), 0, Form::none },
        { "a bank chunk with a negative size",             bankChunk (-1, 10), 0, Form::none },
        { "a bank chunk with the lowest size",             bankChunk (kIntMin, 10), 0, Form::none },
        { "a bank chunk with the highest size",            bankChunk (kIntMax, 10), 0, Form::none },
        { "a bank chunk cut before its size",              cut (bankChunk (0, 0), 159), 0, Form::none },
        { "a bank chunk of its header alone",              cut (bankChunk (0, 0), 28), 0, Form::none },
        { "a program chunk claiming a byte too many",      programChunk (11, 10), 0, Form::none },
        { "a program chunk with a negative size",          programChunk (-8, 10), 0, Form::none },
        { "a program chunk cut before its size",           cut (programChunk (0, 0), 59), 0, Form::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // An exact copy on the heap: nothing after the bytes is readable by chance.
        const std::unique_ptr<uint8_t[]> copy (new uint8_t[c.state.size() + 1]);
        // An empty state copies nothing, and formOf then gets a valid pointer with length 0. The
        // null pointer is tested separately after the loop.
        std::copy (c.state.begin(), c.state.end(), copy.get());

        EXPECT_STREQ (formName (HostedStateCheck::formOf (copy.get(), c.state.size(), c.currentProgram)), formName (c.expected));
    }

    // A null pointer gives no form even when the length says there are 100 bytes.
    EXPECT_EQ (HostedStateCheck::formOf (nullptr, 100, 0), Form::none);
}

// Everything JUCE's own writer gives for the test instruments, as a whole
// bank and as the current program, passes and comes back whole.
TEST (HostedStateCheck, TakesEveryStateJuceWritesForTheTestInstruments)
{
    // Lives for the whole test and so outlasts the two instruments, which go at the end of each
    // round.
    TempHome home;

    struct Written
    {
        const char* product;
        bool wholeBank;
        Form form;
    };

    // Tarvel writes chunks and Quillo plain values, so together the four rounds cover each
    // accepted form with a state from a real writer.
    for (const auto& w : { Written { "Tarvel", true, Form::bankChunk }, Written { "Tarvel", false, Form::programChunk },
                           Written { "Quillo", true, Form::bank },      Written { "Quillo", false, Form::program } })
    {
        SCOPED_TRACE (juce::String (w.product) + (w.wholeBank ? " bank" : " program"));

        // Two separate instances: whatever the target shows of the source's changes can only have
        // come through the state.
        auto source = loadTestInstrument (w.product);
        auto target = loadTestInstrument (w.product);
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);

        // The program is chosen before the values and the name are set, so that the changes are
        // made on the program which the single-program state saves.
        source->setCurrentProgram (3);
        source->getParameters()[0]->setValue (0.9f);
        source->getParameters()[7]->setValue (0.33f);
        source->changeProgramName (3, "Lead");

        juce::MemoryBlock state;
        if (w.wholeBank)
            source->getStateInformation (state);
        else
            source->getCurrentProgramStateInformation (state);

        // The index comes from the target, not from the source on program 3, because the target is
        // the one that will read the state.
        EXPECT_STREQ (formName (HostedStateCheck::formOf (state.getData(), state.getSize(), target->getCurrentProgram())),
                      formName (w.form));
        // A refusal ends the test here, so the state is never handed over unless the check allowed
        // it.
        ASSERT_TRUE (HostedStateCheck::mayHandOver (*target, state.getData(), state.getSize()));

        target->setStateInformation (state.getData(), (int) state.getSize());

        // Compared exactly and over all parameters, so the ones left alone must match as well as
        // the two that were changed.
        for (int i = 0; i < TestInstrumentProtocol::kNumParameters; ++i)
            EXPECT_EQ (target->getParameters()[i]->getValue(), source->getParameters()[i]->getValue()) << "parameter " << i;
    }
}

TEST (HostedStateCheck, OnlyVst2InstancesAreChecked)
{
    TempHome home;
    // 56 bytes that claim 64 values, or 256 bytes more than there are. Both instances below get
    // these same bytes, so only their format can make the answers differ.
    const auto garbage = program (64, 0);

    auto vst = loadTestInstrument ("Tarvel");
    ASSERT_NE (vst, nullptr);
    EXPECT_FALSE (HostedStateCheck::mayHandOver (*vst, garbage.data(), garbage.size()));

    // Another format reads its states itself.
    FakeInstrument fake ({ "A" });
    EXPECT_TRUE (HostedStateCheck::mayHandOver (fake, garbage.data(), garbage.size()));
}

// One name takes the singular throughout. With more, the last two are joined by "and" without a
// comma before it, and the names keep the order they were given in.
TEST (HostedStateCheck, TheMessageNamesEachInstrument)
{
    EXPECT_EQ (HostedStateCheck::refusedStatesMessage ({ "Tarvel" }),
               "Saved state of Tarvel is damaged; it starts with its own settings");
    EXPECT_EQ (HostedStateCheck::refusedStatesMessage ({ "Tarvel", "Ossel" }),
               "Saved states of Tarvel and Ossel are damaged; they start with their own settings");
    EXPECT_EQ (HostedStateCheck::refusedStatesMessage ({ "Tarvel", "Ossel", "Quillo" }),
               "Saved states of Tarvel, Ossel and Quillo are damaged; they start with their own settings");
}
} // namespace hostedStateCheckTest
