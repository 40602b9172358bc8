#include "layers/HostedStateCheck.h"

#include <cstring>
#include <limits>

namespace
{
    using Form = HostedStateCheck::Form;

    // Where JUCE's VST 2 reader finds each field: its program-file structs are
    // laid out with 4-byte alignment and no padding. Offsets are from the start
    // of the state, or of one program inside a bank.
    //
    // Every form: chunkMagic 0, byteSize 4 (JUCE writes 0 there and never reads
    // it, so it is not looked at), fxMagic 8, version 12, fxID 16, fxVersion 20,
    // then a count at 24. The reader asks for these 28 bytes before it reads
    // anything.
    constexpr juce::int64 headerSize = 28;
    constexpr juce::int64 fxMagicOffset = 8;
    constexpr juce::int64 versionOffset = 12;
    constexpr juce::int64 countOffset = 24;
    constexpr int highestVersion = 1;

    // A program ("FxCk"): numParams at 24, a 28-byte name at 28, the values
    // from 56. The reader steps from program to program in a bank by its own
    // arithmetic, sizeof (fxProgram) + (numParams - 1) * 4, that is 56 + 4
    // numParams with the parameter count of the bank's first program.
    constexpr juce::int64 programNameOffset = 28;
    constexpr juce::int64 programValuesOffset = 56;

    // A bank ("FxBk"): numPrograms at 24, 128 reserved bytes, the programs from 156.
    constexpr juce::int64 bankProgramsOffset = 156;

    // A bank chunk ("FBCh"): numPrograms at 24 (not read), 128 reserved bytes,
    // chunkSize at 156, the chunk from 160 (sizeof (fxChunkSet) - 8).
    constexpr juce::int64 bankChunkSizeOffset = 156;

    // A program chunk ("FPCh"): numPrograms at 24 (not read), a 28-byte name at
    // 28, chunkSize at 56, the chunk from 60 (sizeof (fxProgramSet) - 8).
    constexpr juce::int64 programChunkSizeOffset = 56;

    struct Bytes
    {
        const unsigned char* data;
        juce::int64 size;

        bool holds (juce::int64 offset, juce::int64 length) const
        {
            return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
        }

        // The reader's integers are big-endian.
        juce::int32 intAt (juce::int64 offset) const
        {
            return (juce::int32) juce::ByteOrder::bigEndianInt (data + offset);
        }

        // The reader accepts a magic in either byte order.
        bool magicAt (juce::int64 offset, const char* magic) const
        {
            const auto* p = data + offset;
            return std::memcmp (p, magic, 4) == 0
                || (p[0] == (unsigned char) magic[3] && p[1] == (unsigned char) magic[2]
                    && p[2] == (unsigned char) magic[1] && p[3] == (unsigned char) magic[0]);
        }

        // A name is read as a C string: it must end with a zero byte before the
        // bytes end.
        bool nameEndsAt (juce::int64 offset) const
        {
            return holds (offset, 0) && std::memchr (data + offset, 0, (size_t) (size - offset)) != nullptr;
        }
    };

    // A whole program at start: the magics the reader looks for, its name and
    // every value its own count claims, which may be no more than maxValues.
    bool programFits (const Bytes& b, juce::int64 start, juce::int64 maxValues)
    {
        if (! b.holds (start, programValuesOffset)
            || ! b.magicAt (start, "CcnK") || ! b.magicAt (start + fxMagicOffset, "FxCk"))
            return false;

        const auto numParams = b.intAt (start + countOffset);

        return numParams >= 0 && numParams <= maxValues
            && b.holds (start + programValuesOffset, 4 * (juce::int64) numParams)
            && b.nameEndsAt (start + programNameOffset);
    }

    // Program `index` of a bank whose programs hold up to `valuesEach` values,
    // one after the other. A program that claims more would be read from the
    // one after it: it is damaged, even where those bytes are there.
    bool bankProgramFits (const Bytes& b, juce::int64 index, juce::int64 valuesEach)
    {
        const auto step = programValuesOffset + 4 * valuesEach;

        // Far beyond the bytes, and beyond what the product could hold.
        if (index > (b.size - bankProgramsOffset) / step)
            return false;

        return programFits (b, bankProgramsOffset + index * step, valuesEach);
    }

    bool bankFits (const Bytes& b, int currentProgram)
    {
        const auto numPrograms = b.intAt (countOffset);

        // The reader reads the entry of the instrument's current program last,
        // whatever the bank's count; for a negative program (some instruments
        // report one) that entry would lie before the bank.
        if (numPrograms < 0 || currentProgram < 0)
            return false;

        // The step between programs comes from the first program's count, read
        // whatever the bank holds.
        if (! b.holds (bankProgramsOffset, programValuesOffset))
            return false;

        const auto firstCount = b.intAt (bankProgramsOffset + countOffset);

        if (firstCount < 0)
            return false;

        // Every program the bank claims, each by its own count, then the
        // instrument's current one, which the reader reads even beyond them.
        // Each one moves on by at least 56 bytes, so the walk ends soon after
        // the bytes do.
        for (juce::int64 i = 0; i < numPrograms; ++i)
            if (! bankProgramFits (b, i, firstCount))
                return false;

        return currentProgram < numPrograms || bankProgramFits (b, currentProgram, firstCount);
    }

    bool chunkFits (const Bytes& b, juce::int64 sizeOffset)
    {
        if (! b.holds (sizeOffset, 4))
            return false;

        const auto chunkSize = b.intAt (sizeOffset);
        return chunkSize >= 0 && b.holds (sizeOffset + 4, chunkSize);
    }
}

HostedStateCheck::Form HostedStateCheck::formOf (const void* data, size_t size, int currentProgram)
{
    // The reader measures positions as int.
    if (data == nullptr || size < (size_t) headerSize || size > (size_t) std::numeric_limits<int>::max())
        return Form::none;

    const Bytes b { static_cast<const unsigned char*> (data), (juce::int64) size };

    if (! b.magicAt (0, "CcnK") || b.intAt (versionOffset) > highestVersion)
        return Form::none;

    if (b.magicAt (fxMagicOffset, "FxCk"))
        return programFits (b, 0, std::numeric_limits<juce::int32>::max()) ? Form::program : Form::none;

    if (b.magicAt (fxMagicOffset, "FxBk"))
        return bankFits (b, currentProgram) ? Form::bank : Form::none;

    if (b.magicAt (fxMagicOffset, "FPCh"))
        return chunkFits (b, programChunkSizeOffset) && b.nameEndsAt (programNameOffset) ? Form::programChunk : Form::none;

    if (b.magicAt (fxMagicOffset, "FBCh"))
        return chunkFits (b, bankChunkSizeOffset) ? Form::bankChunk : Form::none;

    return Form::none;
}

bool HostedStateCheck::mayHandOver (juce::AudioPluginInstance& instance, const void* data, size_t size)
{
    if (instance.getPluginDescription().pluginFormatName != juce::VSTPluginFormat::getFormatName())
        return true;

    return formOf (data, size, instance.getCurrentProgram()) != Form::none;
}

juce::String HostedStateCheck::refusedStatesMessage (const juce::StringArray& instrumentNames)
{
    if (instrumentNames.size() == 1)
        return "Saved state of " + instrumentNames[0] + " is damaged; it starts with its own settings";

    auto names = instrumentNames.joinIntoString (", ", 0, instrumentNames.size() - 1)
               + " and " + instrumentNames[instrumentNames.size() - 1];

    return "Saved states of " + names + " are damaged; they start with their own settings";
}
