#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;
class VirtualInstrument;

// One layer's strip on the main view: the layer's header with its instrument,
// and below it the layer page the layer shows. For now it draws the header as
// a plain panel with the layer's number and instrument; the controls come
// with the layer pages.
class VirtualInstrumentUI : public juce::Component
{
public:
    VirtualInstrumentUI (VirtualInstrument* layerToShow, PluginProcessor* owner);
    ~VirtualInstrumentUI() override;

    void paint (juce::Graphics& g) override;

    // Brings the strip up to date with its layer when the view adds it.
    void showInstrumentUI();

    VirtualInstrument* layer = nullptr;
    PluginProcessor* processor = nullptr;
    int layerIndex = 0;
    float scale = 0.5f;

private:
    juce::String instrumentName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualInstrumentUI)
};
