#include "layers/HostedStateHandOver.h"

#include "layers/HostedStateCheck.h"

#include <cstring>
#include <limits>

bool HostedStateHandOver::handOver (juce::AudioPluginInstance& instance, const void* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() - zeroBytesAfter)
        return false;

    // malloc's blocks start where any struct may. Only this one state is
    // held a second time, and only while the instrument reads it; a block
    // that cannot be had throws, as a copy of the state always did.
    juce::HeapBlock<char, true> block (size + zeroBytesAfter);

    if (size > 0)
        std::memcpy (block.get(), data, size);

    std::memset (block.get() + size, 0, zeroBytesAfter);

    if (! HostedStateCheck::mayHandOver (instance, block.get(), size))
        return false;

    instance.setStateInformation (block.get(), (int) size);
    return true;
}
