// The state chunk: the whole sound as one binary block, which is also the
// content of every ".prm" preset file.

#include "processor/PluginProcessor.h"

#include "layers/VirtualInstrument.h"

namespace
{
    constexpr int chunkVersion = 1;
    constexpr int nameFieldSize = 32;
    constexpr int fixedHeaderSize = 24;
    constexpr int sizesOffset = 88;

    void appendInt (juce::MemoryOutputStream& out, int value)
    {
        out.writeInt (value);   // little-endian
    }

    void appendName (juce::MemoryOutputStream& out, const juce::String& name)
    {
        char field[nameFieldSize] = {};
        auto utf8 = name.toUTF8();
        auto length = juce::jmin ((int) utf8.sizeInBytes() - 1, nameFieldSize);
        std::memcpy (field, utf8.getAddress(), (size_t) length);
        out.write (field, nameFieldSize);
    }
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
    juce::MemoryOutputStream out (destData, false);

    out.write ("ztvq", 4);
    appendInt (out, getCurrentProgram());
    appendInt (out, getNumPrograms());
    appendInt (out, NUM_HOST_PARAMETERS);
    appendInt (out, NUM_LAYERS);
    appendInt (out, chunkVersion);
    appendName (out, presetName);
    appendName (out, bankName);

    // Each layer's state is measured as it is written, so the size field always
    // matches the bytes that follow, whatever the instrument's state does later.
    std::array<juce::MemoryBlock, NUM_LAYERS> states;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        auto* layer = getLayer (L);

        if (layer != nullptr && layer->hostedStateSize != 0 && layer->hostedPlugin != nullptr)
            layer->hostedPlugin->getStateInformation (states[(size_t) L]);

        appendInt (out, (int) states[(size_t) L].getSize());
    }

    for (int i = 0; i < NUM_HOST_PARAMETERS; ++i)
        out.writeFloat (parameterValues[(size_t) i].load());

    for (auto& state : states)
        out.write (state.getData(), state.getSize());
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Parameters and names only; the layers' instruments follow the chunk once
    // they can load.
    if (data == nullptr || sizeInBytes < fixedHeaderSize)
        return;

    juce::MemoryInputStream in (data, (size_t) sizeInBytes, false);
    char magic[4] = {};
    in.read (magic, 4);

    if (std::memcmp (magic, "ztvq", 4) != 0)
        return;

    in.readInt();
    in.readInt();
    auto N = (juce::int64) in.readInt();
    auto L = (juce::int64) in.readInt();

    if (in.readInt() != chunkVersion || N < 0 || L < 0 || L > NUM_LAYERS
        || (juce::int64) sizeInBytes < sizesOffset + 4 * L + 4 * N)
        return;

    auto* bytes = static_cast<const char*> (data);
    auto readName = [bytes] (int offset)
    {
        juce::String name;
        for (int i = 0; i < nameFieldSize && bytes[offset + i] != 0; ++i)
            name += (juce::juce_wchar) (unsigned char) bytes[offset + i];
        return name;
    };

    presetName = readName (fixedHeaderSize);
    bankName = readName (fixedHeaderSize + nameFieldSize);

    auto n = (int) juce::jmin (N, (juce::int64) NUM_HOST_PARAMETERS);
    juce::MemoryInputStream values (bytes + sizesOffset + 4 * L, (size_t) (4 * n), false);

    for (int j = 0; j < n; ++j)
        setParameter (j, values.readFloat());
}
