// The plug-in's entry point: the VST3 wrapper asks for the processor here.
// The processor sees the wrapper type and builds itself as the multi-output
// plug-in.

#include "processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
