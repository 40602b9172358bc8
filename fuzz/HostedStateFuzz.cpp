// Feeds arbitrary bytes as a hosted instrument's saved state. Two real test
// instruments are loaded into layers 0 and 1 of one long-lived processor:
// "Tarvel", which keeps its state in a chunk of its own, and "Quillo", which
// keeps it in its parameter values, so both of JUCE's ways of reading a state
// are reached. Each input goes
//
//   - straight to each instrument, from a block of exactly its size, when the
//     check lets it through: under AddressSanitizer any read of JUCE's reader
//     past the bytes (or before them) stops the run;
//   - through the processor's own road: a state chunk carrying the input as
//     the state of both layers, applied and ticked until the states are
//     handed over. The layers keep their instruments, and exactly one message
//     is shown when the check refused the input for either of them.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"

#include "layers/HostedStateCheck.h"
#include "processor/ChunkLayout.h"
#include "support/TestInstruments.h"

#include <cstring>
#include <limits>
#include <memory>

namespace
{
    constexpr const char* instrumentNames[] = { "Tarvel", "Quillo" };
    constexpr int numInstruments = 2;

    // Counts the messages shown while it is installed.
    class CountingDialogs final : public DialogService
    {
    public:
        void showMessage (const juce::String&, const juce::String&) override { ++messages; }
        void showWarning (const juce::String&, const juce::String&) override {}
        bool askOkCancel (const juce::String&, const juce::String&) override { return true; }
        bool askForText (const juce::String&, const juce::String&, juce::String&) override { return false; }

        int messages = 0;
    };

    struct Rig
    {
        PluginProcessor& processor;
        juce::MemoryBlock chunkWithoutStates;   // names the two instruments in layers 0 and 1
    };

    Rig& rig()
    {
        static Rig* made = []
        {
            auto& h = fuzzing::harness ([] (const juce::File&)
            {
                for (auto* name : instrumentNames)
                    installTestInstrument (name);
            });

            auto& p = *h.processor;

            if (p.knownPlugins.getNumTypes() != numInstruments)
                fuzzing::fail ("test instruments not found by the scan", p.knownPlugins.getNumTypes());

            for (int L = 0; L < numInstruments; ++L)
            {
                const juce::String name (instrumentNames[L]);

                for (int i = 0; i < NAME_SLOTS; ++i)
                    p.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i, i < name.length() ? (float) name[i] / 256.0f : 0.0f);

                bool loaded = false;

                for (const auto& d : p.knownPlugins.getTypes())
                    if (d.name == name)
                        loaded = p.getLayer (L)->loadPlugin (d);

                if (! loaded)
                    fuzzing::fail ("test instrument not loaded", L);
            }

            juce::MemoryBlock chunk;
            p.getStateInformation (chunk);
            chunk.setSize ((size_t) ChunkLayout::statesOffset (NUM_LAYERS, NUM_HOST_PARAMETERS));
            return new Rig { p, chunk };
        }();

        return *made;
    }

    juce::AudioPluginInstance& instrument (Rig& r, int L)
    {
        auto* instance = r.processor.getLayer (L)->hostedPlugin.get();

        if (instance == nullptr)
            fuzzing::fail ("a layer lost its instrument", L);

        return *instance;
    }

    void handStraightOver (juce::AudioPluginInstance& instance, const uint8_t* data, size_t size)
    {
        // A block of its own, so that nothing readable lies beyond the state.
        const std::unique_ptr<uint8_t[]> exact (new uint8_t[size]);
        std::memcpy (exact.get(), data, size);

        if (HostedStateCheck::mayHandOver (instance, exact.get(), size))
            instance.setStateInformation (exact.get(), (int) size);
    }

    void handOverThroughTheProcessor (Rig& r, const uint8_t* data, size_t size)
    {
        juce::MemoryBlock chunk (r.chunkWithoutStates);

        auto* sizes = static_cast<uint8_t*> (chunk.getData()) + ChunkLayout::sizesOffset;

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            const auto stateSize = L < numInstruments ? (juce::uint32) size : 0u;

            for (int i = 0; i < 4; ++i)
                sizes[4 * L + i] = (uint8_t) (stateSize >> (8 * i));
        }

        for (int L = 0; L < numInstruments; ++L)
            chunk.append (data, size);

        auto refusedFor = [&] (int L)
        {
            return ! HostedStateCheck::mayHandOver (instrument (r, L), data, size);
        };

        CountingDialogs dialogs;
        const DialogService::ScopedOverride counting (dialogs);

        r.processor.setStateInformationNow (chunk.getData(), (int) chunk.getSize());

        // The states are handed over on the tenth tick, each checked against
        // the program its instrument is on by then.
        for (int t = 0; t < 9; ++t)
            r.processor.timerCallback();

        const bool anyRefused = refusedFor (0) || refusedFor (1);
        r.processor.timerCallback();

        for (int L = 0; L < numInstruments; ++L)
            instrument (r, L);

        if (dialogs.messages != (anyRefused ? 1 : 0))
            fuzzing::fail ("messages after the hand-over", dialogs.messages);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // An empty state is never handed over (its layer counts as empty), and a
    // chunk must stay within an int.
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() / 4)
        return 0;

    auto& r = rig();

    for (int L = 0; L < numInstruments; ++L)
        handStraightOver (instrument (r, L), data, size);

    handOverThroughTheProcessor (r, data, size);
    return 0;
}
