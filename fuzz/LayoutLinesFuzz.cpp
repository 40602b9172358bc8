// Feeds arbitrary bytes as a layer's layout file (twelve Easy assignments as
// decimal lines) to a layer that hosts a real test instrument, read into
// lines as the layer page reads the file and handed to setEasyParameters. The
// layer then polls its instrument, and the instrument reports a change of the
// first assigned parameter. These must hold: every parameter finite and
// inside 0..1, assignment i the clamped integer line i starts with (later
// assignments unchanged), and the assignments written with getEasyParameters
// read in again to the same lines.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "support/ProcessorHarness.h"
#include "support/TestInstruments.h"

#include <array>
#include <cstdint>

using namespace fuzzing;

namespace
{
    const char* const instrumentName = "Tarvel";
    constexpr int fuzzedLayer = 1;

    VirtualInstrument& layerWithInstrument()
    {
        auto& h = harness ([] (const juce::File&) { installTestInstrument (instrumentName); });
        static VirtualInstrument* layer = [&]() -> VirtualInstrument*
        {
            auto& p = *h.processor;
            auto* l = p.getLayer (fuzzedLayer);

            for (const auto& d : p.knownPlugins.getTypes())
            {
                if (d.name != instrumentName)
                    continue;

                const juce::String name (instrumentName);

                for (int i = 0; i < NAME_SLOTS; ++i)
                    p.setParameter (layerBase (fuzzedLayer) + LAYER_PLUGIN_NAME + i,
                                    i < name.length() ? (float) name[i] / 256.0f : 0.0f);

                if (l->loadPlugin (d))
                    return l;
            }

            // Without the instrument the lines are still read, only no
            // assignment is ever in use.
            std::fprintf (stderr, "layout fuzzing without a hosted instrument\n");
            return l;
        }();

        return *layer;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& layer = layerWithInstrument();
    auto& p = *harness().processor;
    const int B = layerBase (fuzzedLayer);

    // Every input starts from the catalogue's layout for the instrument.
    layer.setEasyDefaults();

    std::array<float, NUM_EASY_CONTROLS> before {};

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        before[(size_t) k] = p.parameterValues[(size_t) (B + LAYER_EASY_ASSIGN + k)].load();

    const auto file = p.layoutsFolder.getChildFile (juce::String (instrumentName) + " Fuzz.txt");
    writeInput (file, data, size);

    juce::StringArray lines;
    file.readLines (lines);
    layer.setEasyParameters (lines, lines.size());

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        const float v = p.parameterValues[(size_t) (B + LAYER_EASY_ASSIGN + k)].load();
        const float expected = k < lines.size() ? (float) expectedIndex (lines[k]) / 65536.0f + 0.5f
                                                : before[(size_t) k];
        if (v != expected)
            fail ("assignment differs from its line", k);
    }

    // A polling tick, then the instrument reporting a change of whatever the
    // first control is assigned to.
    layer.updateEasyParameters();

    if (auto* instance = layer.hostedPlugin.get())
    {
        const auto assigned = ParameterEncoding::decodeIndex (p.getParameter (B + LAYER_EASY_ASSIGN));
        const auto& params = instance->getParameters();

        if (assigned > 0 && assigned < params.size())
            params.getUnchecked (assigned)->setValueNotifyingHost (0.25f);
    }

    juce::StringArray written;
    layer.getEasyParameters (written);

    if (layer.hostedPlugin != nullptr && written.size() != NUM_EASY_CONTROLS)
        fail ("getEasyParameters gave a wrong number of lines", written.size());

    layer.setEasyParameters (written, written.size());

    juce::StringArray rewritten;
    layer.getEasyParameters (rewritten);

    if (rewritten != written)
        fail ("layout lines do not read back to themselves", 0);

    checkParameterRange (p);
    return 0;
}
