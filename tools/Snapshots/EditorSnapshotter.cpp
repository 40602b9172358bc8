#include "EditorSnapshotter.h"

#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <type_traits>
#include <utility>

const EditorSnapshotter::Page EditorSnapshotter::pages[13] {
    { 0.0f, "layers" },
    { 0.1f, "effects" },
    { 0.2f, "manager" },
    { 0.2f, "manager-find", 1 },
    { 0.2f, "manager-search-category", 2 },
    { 0.2f, "manager-set-category", 3 },
    { 0.3f, "multi-control" },
    { 0.0f, "back", 0, true },
    { 0.0f, "layers-keys", 0, false, 0 },
    { 0.0f, "layers-zones", 0, false, 1 },
    { 0.0f, "layers-easy", 0, false, 2 },
    { 0.0f, "layers-eq", 0, false, 3 },
    { 0.0f, "layers-midi", 0, false, 4 },
};

const EditorSnapshotter::Page EditorSnapshotter::multiOutputPages[5] {
    { 0.0f, "layers" },
    { 0.1f, "effects" },
    { 0.2f, "manager" },
    { 0.3f, "multi-control" },
    { 0.0f, "back", 0, true },
};

const float EditorSnapshotter::scales[2] { 0.5f, 1.0f };

namespace
{
    // Whether the view polls the processor through a public timer callback.
    template <typename View, typename = void>
    struct PollsThroughTimer : std::false_type {};

    template <typename View>
    struct PollsThroughTimer<View, std::void_t<decltype (std::declval<View&>().timerCallback())>> : std::true_type {};

    // A view that fills in part of what it shows on its refresh poll would
    // otherwise be pictured before its first tick; no message loop runs here,
    // so the ticks are given by hand. Two: a tick that finds a rebuild asked
    // for (a preset was just saved) does only that, and the next one brings
    // the controls up to date, so every picture has had one full refresh.
    template <typename View>
    void pollTwice (View& view)
    {
        if constexpr (PollsThroughTimer<View>::value)
        {
            view.timerCallback();
            view.timerCallback();
        }
        else
        {
            juce::ignoreUnused (view);
        }
    }
}

EditorSnapshotter::EditorSnapshotter (PluginProcessor& p) : processor (p) {}

juce::Image EditorSnapshotter::take (const Page& page, float scale)
{
    processor.setScale (scale);
    processor.currentView = page.view;

    // Every strip on the one layer page, for this picture only.
    float keptPages[NUM_LAYERS] {};
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        keptPages[L] = processor.getParameter (layerBase (L) + LAYER_PAGE);
        if (page.layerPage >= 0)
            processor.setParameter (layerBase (L) + LAYER_PAGE, 0.1f * (float) page.layerPage);
    }
    const auto restorePages = [&] {
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.setParameter (layerBase (L) + LAYER_PAGE, keptPages[L]);
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* frame = dynamic_cast<PluginEditor*> (editor.get());

    if (frame == nullptr)
    {
        restorePages();
        return {};
    }

    if (frame->subhostView != nullptr)
    {
        auto& view = *frame->subhostView;
        if (page.managerMode != 0)
        {
            view.managerMode = page.managerMode;
            view.showFrontGUI();
        }
        pollTwice (view);
        if (page.backPanel)
            view.buttonClicked (view.backScreenButton.get());
    }

    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    restorePages();
    return picture;
}

juce::String EditorSnapshotter::fileNameFor (const Page& page, float scale, bool multiOutput)
{
    return juce::String (multiOutput ? "multi-output-" : "") + page.name + "-" + juce::String (scale, 1) + ".png";
}
