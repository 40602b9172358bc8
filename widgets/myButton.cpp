/*
 * Cuts a vertical strip into equal frames and gives two of them to a JUCE image button, which then
 * does the drawing. The constructor passes everything through the static setUpImageButton, so
 * another image button can use the same set-up without deriving from this class.
 */
#include "widgets/myButton.h"

myButton::myButton (const CRect& bounds, juce::Button::Listener* listener, int index, juce::Image* strip, PluginProcessor* owner)
    : processor (owner), paramIndex (index)
{
    setName ("button");
    setUpImageButton (*this, bounds, listener, index, strip);
}

myButton::~myButton() = default;

juce::Image myButton::stripFrame (const juce::Image& strip, int frames, int index)
{
    if (! strip.isValid())
        return {};

    // The count is raised first because the index limit depends on it: with 2 frames, index 5
    // becomes 1.
    frames = juce::jmax (1, frames);
    index = juce::jlimit (0, frames - 1, index);
    const int frameHeight = strip.getHeight() / frames;

    if (frameHeight <= 0)
        return {};

    return strip.getClippedImage ({ 0, index * frameHeight, strip.getWidth(), frameHeight });
}

void myButton::setUpImageButton (juce::ImageButton& button, const CRect& bounds, juce::Button::Listener* listener,
                                 int index, const juce::Image* strip)
{
    button.setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());

    if (listener != nullptr)
        button.addListener (listener);

    button.setComponentID (juce::String (index));

    // The pages react on the press, so a click feels immediate.
    button.setTriggeredOnMouseDown (true);

    // A missing strip becomes an invalid image, which stripFrame passes on as invalid frames, so
    // the button has no picture but still reacts.
    const juce::Image none;
    const auto& source = strip != nullptr ? *strip : none;
    const auto off = stripFrame (source, 2, 0);
    const auto on = stripFrame (source, 2, 1);
    const auto clear = juce::Colours::transparentWhite;

    button.setImages (false, false, false,
                      off, 1.0f, clear,
                      off, 0.9f, clear,
                      on, 0.9f, clear,
                      0.0f);
}
