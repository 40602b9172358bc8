// Feeds arbitrary bytes to the state-chunk reader of one long-lived processor
// and checks what must hold after any chunk whatever: every parameter finite
// and inside 0..1, no negative hosted-state size, and kept states that match
// their sizes. The timer is then run until any states would have been handed
// to the instruments.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "layers/VirtualInstrument.h"
#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{
    // Answers every dialog at once and keeps nothing, so that a long run
    // neither waits on a box nor grows.
    class SilentDialogs final : public DialogService
    {
    public:
        void showMessage (const juce::String&, const juce::String&) override {}
        void showWarning (const juce::String&, const juce::String&) override {}
        bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
        bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }
    };

    // Everything the processor needs, made once: the JUCE message manager
    // (this thread is the message thread), the silent dialogs and a home
    // folder of its own, so nothing reaches the real user's files.
    struct Harness
    {
        Harness()
        {
            home = juce::File::createTempFile ("kaleon-fuzz-home");
            home.createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            unsetenv ("XDG_DATA_HOME");
            unsetenv ("XDG_CONFIG_HOME");

            processor = std::make_unique<PluginProcessor>();

            // The fuzzer drives the ticks itself.
            processor->stopTimer();
            for (int L = 0; L < NUM_LAYERS; ++L)
                if (auto* layer = processor->getLayer (L))
                    layer->stopTimer();

            // Two instruments the layers can look up by name. Their files do
            // not exist: a chunk naming one takes the failed-load road without
            // loading any code.
            for (auto* name : { "Tarvel", "Ossel" })
            {
                juce::PluginDescription d;
                d.name = name;
                d.pluginFormatName = "VST";
                d.fileOrIdentifier = home.getChildFile (".vst/Velmorane").getChildFile (juce::String (name) + ".so").getFullPathName();
                processor->knownPlugins.addType (d);
            }
        }

        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        SilentDialogs dialogs;
        DialogService::ScopedOverride installed { dialogs };
        juce::File home;
        std::unique_ptr<PluginProcessor> processor;
    };

    Harness& harness()
    {
        // Never destroyed: a processor torn down during static destruction
        // would outlive the JUCE objects it uses. Only its folder is removed.
        static Harness* h = []
        {
            auto* made = new Harness();
            std::atexit ([] { harness().home.deleteRecursively(); });
            return made;
        }();

        return *h;
    }

    [[noreturn]] void fail (const char* what, int index)
    {
        std::fprintf (stderr, "invariant broken: %s (%d)\n", what, index);
        std::abort();
    }

    void checkInvariants (PluginProcessor& p)
    {
        for (int i = 0; i < NUM_PARAMETERS; ++i)
        {
            const float v = p.parameterValues[(size_t) i].load();

            if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
                fail ("parameter outside 0..1", i);
        }

        juce::int64 total = 0;

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            if (p.hostedStateSizes[(size_t) L] < 0)
                fail ("negative hosted-state size", L);

            total += p.hostedStateSizes[(size_t) L];
        }

        if (p.hostedStateCountdown >= 0 && (size_t) total != p.pendingHostedStatesSize)
            fail ("kept states differ from their sizes", (int) total);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& p = *harness().processor;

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
