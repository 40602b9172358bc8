#include "layers/HostedProgramName.h"

#include <vector>

// Inside a namespace of their own, as JUCE includes them.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
    // VST 2 promises 24 bytes and a zero; instruments write far more, and
    // JUCE offers 256 bytes. Whatever an instrument writes past this buffer
    // it would write past JUCE's as well.
    constexpr size_t kNameBufferSize = 1024;

    // Whether the instance is hosted through JUCE's VST 2 format, asked
    // without a call into the instrument.
    bool isHostedAsVst2 (juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient&) override { found = true; }
            bool found = false;
        };

        Visitor visitor;
        instance.getExtensions (visitor);
        return visitor.found;
    }
}

juce::String HostedProgramName::read (juce::AudioPluginInstance& instance, int index)
{
    if (! isHostedAsVst2 (instance))
        return instance.getProgramName (index);

    const int numPrograms = instance.getNumPrograms();

    if (index < 0)
        return {};

    std::vector<char> buffer (kNameBufferSize, 0);

    // The current program is named even by an instrument that reports no
    // programs (one that switches its sounds by MIDI alone).
    if (index == instance.getCurrentProgram())
    {
        juce::VSTPluginFormat::dispatcher (&instance, Vst2::effGetProgramName, 0, 0, buffer.data(), 0.0f);
    }
    else if (numPrograms <= 0
             || juce::VSTPluginFormat::dispatcher (&instance, Vst2::effGetProgramNameIndexed,
                                                   juce::jmin (index, numPrograms - 1), -1, buffer.data(), 0.0f) == 0)
    {
        return {};
    }

    return juce::VSTPluginFormat::textFromPlugin (buffer.data(), buffer.size()).trim();
}
