#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"
#include "widgets/GlowRefresh.h"

class PluginProcessor;

// A rotary knob drawn from a filmstrip of square frames stacked vertically,
// bound to one parameter. It does not write its parameter while dragged: the
// page that listens to it does, inside one change gesture per drag. A
// right-click or Ctrl-click opens the parameter menu, and a glow shows the
// MIDI-controller binding (green: mapped, red: waiting for the next controller),
// refreshed every 100 ms by the timer all knobs and faders share.
class myKnob : public juce::Slider, private GlowRefresh::Control
{
public:
    myKnob (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex, juce::Image* strip,
            PluginProcessor* owner);
    ~myKnob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // One refresh of the glow, as the shared timer gives it.
    void timerCallback();

    // The frame shown for a value in 0..1.
    int frameFor (double value) const;

    // What the knob shares with the fader (mySlider2).

    // The last MIDI controller whose map entry points at parameter index, or -1.
    static int mappedController (PluginProcessor& processor, int index);

    // The parameter menu of a knob or fader bound to index, and its effect.
    // The default item writes the slider's double-click return value.
    static void runParameterMenu (juce::Slider& control, PluginProcessor& processor, int index);

    // One tick of the learn glow: green when a controller is mapped to index,
    // red while the processor waits to latch the next controller to it, else
    // none. The map is read through the tick's reader.
    static void updateLearnGlow (juce::Component& control, juce::GlowEffect& glow, PluginProcessor* processor,
                                 int index, GlowRefresh::MapReader& maps);

    // Menu item ids, counted from 3 as the menu's text table lists them.
    enum MenuItem
    {
        menuSetToDefault = 3, menuSetToMinimum, menuSetToMaximum, menuSetToMid, menuSetToRandom,
        menuIncrease, menuDecrease, menuSetValue,
        menuLatchToMidi, menuUnlatchMidi, menuSetMidiCC, menuClearMidi,
        menuInfoItem = 9999
    };

    int defaultDragSensitivity = 250;
    juce::Image* filmstrip = nullptr;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    int paramIndex = NO_TARGET;
    PluginProcessor* processor = nullptr;
    juce::GlowEffect glow;
    bool locked = false; // set while a multi-control slot drives this knob

private:
    void refreshGlow (GlowRefresh::MapReader& maps) override;

    juce::SharedResourcePointer<GlowRefresh> glowRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myKnob)
};
