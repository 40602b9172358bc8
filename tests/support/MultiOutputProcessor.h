#pragma once

#include "processor/PluginProcessor.h"

// Sets the wrapper type that the framework hands to the next processor
// constructed on this thread, and puts "undefined" back when it goes.
class ScopedWrapperType
{
public:
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    }

    ~ScopedWrapperType()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    ScopedWrapperType (const ScopedWrapperType&) = delete;
    ScopedWrapperType& operator= (const ScopedWrapperType&) = delete;
};

// A processor as the multi-output plug-in's VST3 wrapper creates it. The
// wrapper type is set only while the processor is being constructed, so
// processors made afterwards are application processors again.
//
//     TempHome home;
//     MultiOutputProcessor processor;   // processor.multiOutputBuild is true
class MultiOutputProcessor : private ScopedWrapperType, public PluginProcessor
{
public:
    MultiOutputProcessor()
        : ScopedWrapperType (juce::AudioProcessor::wrapperType_VST3)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};
