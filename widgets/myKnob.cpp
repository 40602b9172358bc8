/*
 * Turns a slider value into a filmstrip frame and offers a parameter menu, for itself and, through
 * static functions, for other sliders. A plain press goes on to juce::Slider, which handles the
 * drag; a right or Ctrl press opens the menu, whose choices act on the processor. The controller
 * map lives in the processor's parameters from PARAM_ZMR_MAP on, one entry per controller. Menu
 * choices change that map and a later glow tick reads it back, so the menu code does not touch the
 * glow itself.
 */
#include "widgets/myKnob.h"

#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cstdlib>

myKnob::myKnob (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex, juce::Image* strip,
                PluginProcessor* owner)
    : juce::Slider ("knob"), filmstrip (strip), paramIndex (parameterIndex), processor (owner)
{
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
    if (listener != nullptr)
        addListener (listener);
    setRange (0.0, 1.0, 0.0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setComponentID (juce::String (paramIndex));
    defaultDragSensitivity = getMouseDragSensitivity();

    if (filmstrip != nullptr && filmstrip->isValid())
    {
        const int w = filmstrip->getWidth();
        const int h = filmstrip->getHeight();
        // A strip shorter than half a frame still holds the one frame there is;
        // a count of 0 would make the top of the travel read above the strip.
        numFrames = std::max (1, (int) ((float) h / (float) w + 0.5f));
        frameWidth = w;
        // Frames are square, but a strip less tall than wide is one frame of
        // its own height, drawn whole rather than squeezed into the top.
        frameHeight = std::min (w, h);
    }

    glow.setGlowProperties (2.0f, juce::Colours::white, {});
    // From here on the shared refresh can call refreshGlow on this knob, until the destructor
    // takes it off the list.
    glowRefresh->add (*this);
}

myKnob::~myKnob()
{
    glowRefresh->remove (*this);
    // The component holds a bare pointer to glow, and members are destroyed before the base class,
    // so the effect must be detached here.
    setComponentEffect (nullptr);
}

int myKnob::frameFor (double value) const
{
    const double minimum = getMinimum(), maximum = getMaximum();
    // Truncates, so the last frame appears only at the maximum: with 101 frames, 0.5 gives frame
    // 50 and 0.999 gives 99.
    return (int) ((double) (numFrames - 1) * (value - minimum) / (maximum - minimum));
}

void myKnob::paint (juce::Graphics& g)
{
    if (filmstrip == nullptr || ! filmstrip->isValid() || numFrames < 1)
        return;

    const int f = frameFor (getValue());
    g.drawImage (*filmstrip, 0, 0, getWidth(), getHeight(), 0, f * frameHeight, frameWidth, frameHeight, false);
}

void myKnob::mouseDown (const juce::MouseEvent& e)
{
    // A locked knob ignores the press altogether, so neither a drag nor the menu starts.
    if (locked)
        return;

    // A higher figure means more mouse travel for the full range, so Shift makes the drag ten
    // times finer. It is set afresh on each press, so Shift does not carry over to the next drag.
    setMouseDragSensitivity (e.mods.isShiftDown() ? 10 * defaultDragSensitivity : defaultDragSensitivity);

    if (! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    if (processor != nullptr && paramIndex > 0 && paramIndex < processor->getNumParameters())
        runParameterMenu (*this, *processor, paramIndex);
}

void myKnob::timerCallback()
{
    GlowRefresh::MapReader maps;
    refreshGlow (maps);
}

void myKnob::refreshGlow (GlowRefresh::MapReader& maps)
{
    updateLearnGlow (*this, glow, processor, paramIndex, maps);
}

int myKnob::mappedController (PluginProcessor& processor, int index)
{
    return GlowRefresh::MapReader().mappedController (processor, index);
}

void myKnob::runParameterMenu (juce::Slider& control, PluginProcessor& processor, int index)
{
    const int cc = mappedController (processor, index);

    juce::PopupMenu menu;
    // The information lines are disabled and share one id, as they cannot be chosen.
    menu.addItem (menuInfoItem, processor.getParameterName (index), false);
    menu.addItem (menuInfoItem, processor.getParameterText (index), false);
    menu.addSeparator();
    menu.addItem (menuInfoItem, "Midi CC : " + (cc >= 0 ? juce::String (cc) : juce::String ("Not Latched")), false);
    menu.addSeparator();

    // Ids are handed out in table order and separators use none, so the MenuItem enum must list
    // the same entries in the same order as the table from entry 3 on.
    int id = menuSetToDefault;
    for (int entry = 3; entry < 16 && DEFAULT_MENU_STR[entry] != nullptr; ++entry)
    {
        if (juce::String (DEFAULT_MENU_STR[entry]) == "-")
            menu.addSeparator();
        else
            menu.addItem (id++, DEFAULT_MENU_STR[entry], true, false);
    }

    const int choice = DialogService::get().showPopupMenu (menu, nullptr);

    auto write = [&] (double value) { processor.setParameterNotifyingHostWithGesture (index, (float) value); };
    auto freeSlot = [&] {
        if (cc >= 0)
            processor.setParameter (PARAM_ZMR_MAP + cc, 0.5f);
    };

    switch (choice)
    {
        case menuSetToDefault: write (control.getDoubleClickReturnValue()); break;
        case menuSetToMinimum: write (0.0); break;
        case menuSetToMaximum: write (1.0); break;
        case menuSetToMid:     write (0.5); break;
        // The mask keeps 15 bits, 0 to 32767, so the quotient covers 0 to 1 with both ends
        // included.
        case menuSetToRandom:  write ((float) (std::rand() & 0x7FFF) / 32767.0f); break;
        // Steps from the processor's current value, not the slider's, and stops at the ends: 0.995
        // becomes 1.0.
        case menuIncrease:     write (juce::jlimit (0.0, 1.0, (double) processor.getParameter (index) + 0.01)); break;
        case menuDecrease:     write (juce::jlimit (0.0, 1.0, (double) processor.getParameter (index) - 0.01)); break;
        case menuSetValue:     processor.setParameterNumericValue (index); break;

        case menuLatchToMidi:
            freeSlot();
            processor.midiLearnTarget = index;
            break;

        case menuUnlatchMidi:
            freeSlot();
            // Cancels a pending learn only if it waits for this parameter; one started from
            // another control stays active.
            if (processor.midiLearnTarget == index)
                processor.midiLearnTarget = 0;
            break;

        case menuSetMidiCC:
        {
            const auto answer = InputBox ({}, "Enter MIDI Controller number:", cc >= 0 ? juce::String (cc) : juce::String());
            if (answer.isEmpty())
                break;

            const int n = std::atoi (answer.toRawUTF8());
            // Keeps the write below within the 128 MIDI controller numbers.
            if (n < 0 || n > 127)
                break;

            // The old entry must be released before the new one is written: if the user enters the
            // controller already mapped, the reverse order would overwrite the new binding.
            freeSlot();
            processor.setParameter (PARAM_ZMR_MAP + n, ParameterEncoding::encodeIndex (index));
            break;
        }

        case menuClearMidi:
            // Clears the map for every parameter, not just the one whose menu is open.
            for (int i = 0; i < NUM_ZMR_ENTRIES; ++i)
                processor.setParameter (PARAM_ZMR_MAP + i, 0.0f);
            break;

        default:
            break;
    }
}

void myKnob::updateLearnGlow (juce::Component& control, juce::GlowEffect& glow, PluginProcessor* processor, int index,
                              GlowRefresh::MapReader& maps)
{
    if (processor == nullptr)
        return;

    juce::Colour colour; // transparent: no glow

    // An unbound control (0, anything below, or NO_TARGET) never glows: an empty
    // map entry decodes to 0 and an idle learn latch holds 0, so index 0 would
    // otherwise look mapped and waiting at once.
    const bool bound = index > 0 && index < processor->getNumParameters();

    // A mapping takes precedence, so a control that is both mapped and waiting shows green.
    if (bound && maps.mappedController (*processor, index) >= 0)
        colour = juce::Colours::green;
    else if (bound && processor->midiLearnTarget == index)
        colour = juce::Colours::red;

    if (colour.isTransparent())
    {
        // The attached effect itself records whether a glow is showing, so ticks on a control
        // without one cause no repaint.
        if (control.getComponentEffect() != nullptr)
        {
            control.setComponentEffect (nullptr);
            control.repaint();
        }
        return;
    }

    glow.setGlowProperties (2.0f, colour, {});

    if (control.getComponentEffect() != &glow)
    {
        control.setComponentEffect (&glow);
        control.repaint();
    }
}
