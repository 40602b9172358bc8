#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// Pictures of the real editor, drawn offscreen: for each picture the window
// scale and the front page are set on the processor, a fresh editor is made
// the way a host makes it, and the editor is drawn at its own size.
class EditorSnapshotter
{
public:
    // A page: the processor's currentView value, a file-name word, for the
    // manager page the mode it is shown in, whether the editor is turned
    // round to its back panel, and the layer page that every layer strip
    // shows (-1: each layer keeps its own).
    struct Page
    {
        float view;
        const char* name;
        int managerMode = 0;
        bool backPanel = false;
        int layerPage = -1;
    };

    static const Page pages[13];
    // The multi-output plug-in's editor: the front pages, where its menus
    // and label show, and the back panel with its version text.
    static const Page multiOutputPages[5];
    static const float scales[2];

    explicit EditorSnapshotter (PluginProcessor& processor);

    // The editor on that page at that scale; an invalid image when the
    // processor hands out no editor.
    juce::Image take (const Page& page, float scale);

    // "layers-0.5.png", "multi-control-1.0.png": the page, the scale with one
    // decimal; the plug-in's pictures start with "multi-output-".
    static juce::String fileNameFor (const Page& page, float scale, bool multiOutput = false);

private:
    PluginProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (EditorSnapshotter)
};
