#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

#include <memory>

class PluginProcessor;

// What the two value boxes share: the parameter value is a float from 0 to 1,
// and a box shows it as an integer of its own range, or as a note name.

// v limited to 0..1; a value that is not a number counts as 0.
float clampValueBoxValue (float v);

// minimum + int(v / (1 / r)) with r = maximum - minimum (1 when the two are
// equal), in single precision and truncated toward zero, as the boxes have
// always shown it. v is taken as given; the boxes clamp it first.
int valueBoxNumber (float v, int minimum, int maximum);

// "C-2" for 0, "C3" for 60, "G8" for 127; numbers outside 0..127 are clamped.
juce::String int2midi (int noteNumber);

// The number as a note name in note mode, otherwise in decimal.
juce::String valueBoxText (int number, bool noteMode);

// Text height of a value box: int (base * 2 * s + 0.5) for the window scale s
// in the processor's settings; base itself when there are no settings or the
// stored scale is not positive.
int valueBoxFontHeight (const PluginProcessor* processor, int base);

// The set-up both boxes share: bounds, listener, a 0..1 range without steps,
// dragged up and down with no text box of the slider's own, the identifier,
// mouse clicks for the box and its children, and no keyboard focus.
void setUpValueBox (juce::Slider& box, const CRect& bounds, juce::Slider::Listener* listener, int identifier);

// The text child of a box: named "midibox", "none" until the first value,
// centred in bold at the given height, and transparent to the mouse so that a
// press reaches the box underneath.
std::unique_ptr<juce::Label> makeValueBoxLabel (int width, int height, int fontHeight);

// The whole background stretched over the box at full opacity.
void paintValueBoxBackground (juce::Graphics& g, const juce::Component& box, const juce::Image* background);
