#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The built KaleonMulti.vst3, loaded from disk through JUCE's VST3 hosting as
// a host would load it. The bundle's path is compiled in
// (KALEON_MULTI_BUNDLE).
//
//     auto plugin = HostedKaleonMulti::load();
//     ASSERT_NE (plugin.instance, nullptr) << plugin.error;
struct HostedKaleonMulti
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error;

    static juce::File bundle();
    static HostedKaleonMulti load (double sampleRate = 44100.0, int blockSize = 512);

    // The plug-in's own state (the bytes its component hands the host) inside
    // the state block that JUCE's VST3 host writes; empty when there is none.
    static juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

    // A host state block that hands the plug-in these bytes as its state.
    static juce::MemoryBlock hostStateWithComponentState (const juce::MemoryBlock& componentState);

    // The plug-in's state chunk at the front of its component state: the
    // wrapper may add data of its own behind it. Empty when the bytes do not
    // start with a chunk.
    static juce::MemoryBlock chunkOf (const juce::MemoryBlock& componentState);

    // Where the functions whose demangled names contain one of these texts
    // lie in the loaded plug-in binary (read from its symbol table with nm).
    struct CodeRange { const void* begin; const void* end; juce::String name; };
    static std::vector<CodeRange> loadedFunctions (const juce::StringArray& nameParts);

    // A parameter found by its name, or null.
    juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const;
};
