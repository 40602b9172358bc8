// Feeds arbitrary bytes to the state-chunk reader of one long-lived processor
// and checks what must hold after any chunk whatever: every parameter finite
// and inside 0..1, no negative hosted-state size, and kept states that match
// their sizes. The timer is then run until any states would have been handed
// to the instruments.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"

#include <limits>

namespace
{
    // The shared harness, with two instruments the layers can look up by
    // name. Their files do not exist: a chunk naming one takes the
    // failed-load road without loading any code.
    PluginProcessor& processorWithKnownInstruments()
    {
        auto& h = fuzzing::harness();
        static const bool added = [&h]
        {
            for (auto* name : { "Tarvel", "Ossel" })
            {
                juce::PluginDescription d;
                d.name = name;
                d.pluginFormatName = "VST";
                d.fileOrIdentifier = h.home.getChildFile (".vst/Velmorane").getChildFile (juce::String (name) + ".so").getFullPathName();
                h.processor->knownPlugins.addType (d);
            }
            return true;
        }();
        juce::ignoreUnused (added);
        return *h.processor;
    }

    void checkInvariants (PluginProcessor& p)
    {
        fuzzing::checkParameterRange (p);

        juce::int64 total = 0;

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            if (p.hostedStateSizes[(size_t) L] < 0)
                fuzzing::fail ("negative hosted-state size", L);

            total += p.hostedStateSizes[(size_t) L];
        }

        if (p.hostedStateCountdown >= 0 && (size_t) total != p.pendingHostedStatesSize)
            fuzzing::fail ("kept states differ from their sizes", (int) total);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = processorWithKnownInstruments();

    // Every input starts from the defaults, so that a failure mostly replays
    // from its input alone.
    p.setDefaultVariables();
    p.presetName = "Default Preset";
    p.bankName = "99 Default Preset";

    p.setStateInformationNow (data, (int) size);
    checkInvariants (p);

    // Ten ticks: the load ends and any kept states are handed over.
    for (int t = 0; t < 10; ++t)
        p.timerCallback();

    checkInvariants (p);
    return 0;
}
