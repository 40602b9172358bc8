/*
 * Loads the built plug-in bundle through JUCE's VST3 host and takes its saved state and its loaded
 * code apart for tests. A host's state goes through componentStateOf to the plug-in's own bytes,
 * and from there through chunkOf to the bare chunk; hostStateWithComponentState goes the other
 * way. Failure shows in what is returned: an empty block or list, a null pointer, or an error text
 * beside a null instance.
 */
#include "plugin/HostedKaleonMulti.h"

#include "processor/ChunkLayout.h"

#include <link.h>

namespace
{
// Reads a little-endian number at any alignment, and gives 0 when fewer than four bytes are left
// at the offset.
juce::int32 int32At (const juce::MemoryBlock& block, size_t offset)
{
    juce::int32 value = 0;
    if (offset + 4 <= block.getSize())
        block.copyTo (&value, (int) offset, 4);
    return (juce::int32) juce::ByteOrder::swapIfBigEndian ((juce::uint32) value);
}
} // namespace

juce::File HostedKaleonMulti::bundle()
{
    return juce::File (KALEON_MULTI_BUNDLE);
}

HostedKaleonMulti HostedKaleonMulti::load (double sampleRate, int blockSize)
{
    HostedKaleonMulti plugin;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());

    if (types.size() != 1)
    {
        plugin.error = "the bundle " + bundle().getFullPathName() + " holds " + juce::String (types.size()) + " plug-ins";
        return plugin;
    }

    // Copied, because the list owns the descriptions and dies with this call.
    plugin.description = *types[0];
    plugin.instance = format.createInstanceFromDescription (plugin.description, sampleRate, blockSize, plugin.error);
    return plugin;
}

juce::MemoryBlock HostedKaleonMulti::componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock state;

    // The text is in JUCE's own base64 form, which starts with the size, so it pairs only with
    // toBase64Encoding.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            state.fromBase64Encoding (component->getAllSubText());

    return state;
}

juce::MemoryBlock HostedKaleonMulti::hostStateWithComponentState (const juce::MemoryBlock& componentState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    return hostState;
}

juce::MemoryBlock HostedKaleonMulti::chunkOf (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < (size_t) ChunkLayout::sizesOffset
        || std::memcmp (componentState.getData(), ChunkLayout::magic, 4) != 0)
        return {};

    const auto numValues = int32At (componentState, ChunkLayout::numParametersOffset);
    const auto numLayers = int32At (componentState, ChunkLayout::numLayersOffset);

    // Checked before the counts are used to work out any offset.
    if (numValues < 0 || numLayers < 0 || numLayers > 4)
        return {};

    auto size = (size_t) ChunkLayout::statesOffset (numLayers, numValues);

    // Layer 2 has its size 8 bytes past the first one. A negative size adds nothing, and sizes of
    // 100 and 50 add 150 to the offset where the states start.
    for (int L = 0; L < numLayers; ++L)
        size += (size_t) juce::jmax (0, int32At (componentState, (size_t) ChunkLayout::sizesOffset + 4 * (size_t) L));

    if (size > componentState.getSize())
        return {};

    // Bytes behind the last layer's state are left out.
    return { componentState.getData(), size };
}

std::vector<HostedKaleonMulti::CodeRange> HostedKaleonMulti::loadedFunctions (const juce::StringArray& nameParts)
{
    const auto binary = bundle().getChildFile ("Contents/x86_64-linux/KaleonMulti.so").getFullPathName();

    struct Search { const char* path; ElfW(Addr) base; bool found; } search { binary.toRawUTF8(), 0, false };
    // The callback may capture nothing, as it becomes a plain C function pointer; the search
    // travels through the data pointer. Returning 1 ends the walk.
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        if (info->dlpi_name != nullptr && std::strcmp (info->dlpi_name, s.path) == 0)
        {
            s.base = info->dlpi_addr;
            s.found = true;
            return 1;
        }
        return 0;
    }, &search);

    std::vector<CodeRange> ranges;
    juce::ChildProcess nm;

    if (! search.found || ! nm.start (juce::StringArray { "nm", "-C", "-S", "--defined-only", binary }))
        return ranges;

    for (auto line : juce::StringArray::fromLines (nm.readAllProcessOutput()))
    {
        // address size type name
        auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() < 4 || ! fields[2].equalsIgnoreCase ("t"))
            continue;

        // Cut from the whole line, because a demangled name may itself hold spaces.
        const auto name = line.fromFirstOccurrenceOf (" " + fields[2] + " ", false, false);

        for (auto& part : nameParts)
            if (name.contains (part))
            {
                const auto start = (ElfW(Addr)) fields[0].getHexValue64();
                // With a base of 0x5000, an address of 0x1200 and a size of 0x40, the range runs
                // from 0x6200 up to, but not including, 0x6240.
                const auto size = (ElfW(Addr)) fields[1].getHexValue64();
                ranges.push_back ({ reinterpret_cast<const void*> (search.base + start),
                                    reinterpret_cast<const void*> (search.base + start + size), name });
            }
    }

    return ranges;
}

// The parameter belongs to the instance, so the pointer is good only while that lives.
juce::AudioProcessorParameter* HostedKaleonMulti::parameterNamed (const juce::String& name) const
{
    if (instance != nullptr)
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (128) == name)
                return parameter;

    return nullptr;
}
