#pragma once

#include "instruments/TestInstrumentProtocol.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "processor/ChunkLayout.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The hosted instruments' saved states inside a state chunk, for tests of how
// they come back: loading real test instruments by name, their parameter
// values, and damage done to the states JUCE wrote for them.
//
// A chunk written by the processor keeps the states behind its values, one
// after the other in layer order (ChunkLayout.h), each as JUCE's VST 2
// host writes it: "Tarvel" and the other chunk instruments as a bank chunk
// ("FBCh", its size at 156, the chunk from 160), "Quillo" as a bank of
// programs of values ("FxBk", the programs from 156, each with its value count
// at 24). Their integers are big-endian.
namespace HostedStates
{
    constexpr int statesOffset = (int) ChunkLayout::statesOffset (NUM_LAYERS, NUM_HOST_PARAMETERS);
    constexpr int bankChunkSizeField = 156;
    constexpr int bankChunkStart = 160;
    constexpr int firstProgramValueCount = 156 + 24;

    inline juce::int32 sizeOfState (const juce::MemoryBlock& chunk, int L)
    {
        return (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + ChunkLayout::sizesOffset + 4 * L);
    }

    // Where layer L's state starts in the chunk.
    inline int stateStart (const juce::MemoryBlock& chunk, int L)
    {
        int offset = statesOffset;
        for (int l = 0; l < L; ++l)
            offset += sizeOfState (chunk, l);
        return offset;
    }

    inline juce::int32 bigEndianAt (const juce::MemoryBlock& chunk, int offset)
    {
        return (juce::int32) juce::ByteOrder::bigEndianInt (static_cast<const char*> (chunk.getData()) + offset);
    }

    inline void putBigEndian (juce::MemoryBlock& chunk, int offset, juce::int32 value)
    {
        auto* p = static_cast<juce::uint8*> (chunk.getData()) + offset;
        for (int i = 0; i < 4; ++i)
            p[i] = (juce::uint8) (((juce::uint32) value >> (24 - 8 * i)) & 0xff);
    }

    // Layer L's bank chunk claims one byte more than it holds.
    inline void overstateBankChunk (juce::MemoryBlock& chunk, int L)
    {
        const int field = stateStart (chunk, L) + bankChunkSizeField;
        ASSERT_EQ (bigEndianAt (chunk, field), sizeOfState (chunk, L) - bankChunkStart) << "layer " << L << " holds no bank chunk";
        putBigEndian (chunk, field, sizeOfState (chunk, L) - bankChunkStart + 1);
    }

    // Layer L's bank of programs counts a negative number of values in its
    // first program, from which JUCE's reader takes the step between
    // programs: it would step a gigabyte back before the bank.
    inline void negateBankValueCount (juce::MemoryBlock& chunk, int L)
    {
        const int field = stateStart (chunk, L) + firstProgramValueCount;
        ASSERT_EQ (bigEndianAt (chunk, field), TestInstrumentProtocol::kNumParameters) << "layer " << L << " holds no bank of programs";
        putBigEndian (chunk, field, -0x10000000);
    }

    // Writes the name into layer L's name parameters ("" for an empty layer).
    inline void nameLayer (PluginProcessor& p, int L, const juce::String& name)
    {
        for (int i = 0; i < NAME_SLOTS; ++i)
            p.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i, i < name.length() ? (float) name[i] / 256.0f : 0.0f);
    }

    // The known instrument of that name, as the processor's scan found it;
    // nothing, and a failure of the calling test, when it is not known.
    inline std::optional<juce::PluginDescription> knownInstrument (const PluginProcessor& p, const juce::String& name)
    {
        for (const auto& d : p.knownPlugins.getTypes())
            if (d.name == name)
                return d;

        ADD_FAILURE() << name << " is not known";
        return std::nullopt;
    }

    // Names layer L and loads the known instrument of that name into it, as a
    // chunk has the layer do.
    inline bool loadByName (PluginProcessor& p, int L, const juce::String& name)
    {
        nameLayer (p, L, name);
        const auto description = knownInstrument (p, name);
        return description.has_value() && p.getLayer (L)->loadPlugin (*description);
    }

    inline std::vector<float> parametersOf (juce::AudioPluginInstance& instrument)
    {
        std::vector<float> values;
        for (auto* parameter : instrument.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // What a test instrument starts with.
    inline std::vector<float> defaultParameters()
    {
        std::vector<float> values;
        for (int i = 0; i < TestInstrumentProtocol::kNumParameters; ++i)
            values.push_back (TestInstrumentProtocol::defaultParameterValue (i));
        return values;
    }

    inline juce::int32 intAt (const juce::MemoryBlock& chunk, juce::int64 offset)
    {
        return (juce::int32) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + offset);
    }

    // The value of parameter index in a saved chunk, as stored.
    inline float valueIn (const juce::MemoryBlock& chunk, int index)
    {
        const auto bits = (juce::uint32) intAt (chunk, ChunkLayout::writtenValueOffset (index));
        float value = 0.0f;
        std::memcpy (&value, &bits, 4);
        return value;
    }

    // The instrument name that layer L's values hold in a saved chunk.
    inline juce::String layerNameIn (const juce::MemoryBlock& chunk, int L)
    {
        float values[NAME_SLOTS];

        for (int i = 0; i < NAME_SLOTS; ++i)
            values[i] = valueIn (chunk, layerBase (L) + LAYER_PLUGIN_NAME + i);

        return ParameterEncoding::decodeText (values, NAME_SLOTS);
    }

    // What is wrong with the layout of a saved chunk, "" when nothing: it is a
    // chunk of ours whose states end it.
    inline std::string layoutFaultOf (const juce::MemoryBlock& chunk)
    {
        const auto valuesEnd = ChunkLayout::writtenValueOffset (NUM_HOST_PARAMETERS);

        if ((juce::int64) chunk.getSize() < valuesEnd || std::memcmp (chunk.getData(), ChunkLayout::magic, 4) != 0)
            return "not a whole chunk of ours";

        juce::int64 statesSize = 0;

        for (int L = 0; L < NUM_LAYERS; ++L)
            statesSize += sizeOfState (chunk, L);

        if ((juce::int64) chunk.getSize() != valuesEnd + statesSize)
            return "states of " + std::to_string (statesSize) + " bytes in a chunk of " + std::to_string (chunk.getSize());

        return {};
    }
}
