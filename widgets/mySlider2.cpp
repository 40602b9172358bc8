/*
 * Shows a slider's value as one frame of a filmstrip and keeps its learn glow up to date. The
 * constructor works out the frame size and joins the shared GlowRefresh, which the destructor
 * leaves. paint picks the frame through frameFor and keeps a copy of it, while mouseDown sends a
 * press either to the slider or to the parameter menu.
 */
#include "widgets/mySlider2.h"

#include "processor/PluginProcessor.h"
#include "widgets/myKnob.h"

#include <algorithm>
#include <cmath>

mySlider2::mySlider2 (const CRect& bounds, juce::Slider::Listener* listener, int parameterIndex, juce::Image* strip,
                      int frameCount, PluginProcessor* owner)
    : juce::Slider ("slider"), paramIndex (parameterIndex), filmstrip (strip), processor (owner)
{
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
    if (listener != nullptr)
        addListener (listener);
    // The interval of 0 leaves the value continuous, and the range is the one frameFor expects.
    setRange (0.0, 1.0, 0.0);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setComponentID (juce::String (paramIndex));
    defaultDragSensitivity = getMouseDragSensitivity();

    // A count below 1 would divide by zero; such a strip is one frame.
    numFrames = std::max (1, frameCount);

    if (filmstrip != nullptr && filmstrip->isValid())
    {
        frameWidth = filmstrip->getWidth();
        // Integer division: a strip 100 high with 3 frames gives 33, and the last row is not
        // shown.
        frameHeight = filmstrip->getHeight() / numFrames;
    }

    glow.setGlowProperties (2.0f, juce::Colours::white, {});
    glowRefresh->add (*this);
}

mySlider2::~mySlider2()
{
    glowRefresh->remove (*this);
    // glow is a member and is destroyed before the Component base, which must not keep a pointer
    // to it.
    setComponentEffect (nullptr);
}

int mySlider2::frameFor (double value) const
{
    // Single precision, ties to even: 70.5 shows frame 70 of a 142-frame strip.
    const float f = std::nearbyint ((float) (numFrames - 1) * (float) value);
    // Values outside the range hold an end frame: with 10 frames, 1.2 gives 10.8, rounds to 11 and
    // is limited to 9.
    return juce::jlimit (0, numFrames - 1, (int) f);
}

void mySlider2::paint (juce::Graphics& g)
{
    if (filmstrip == nullptr || ! filmstrip->isValid() || numFrames <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;

    const int f = frameFor (getValue());

    // The cached index starts at -1, which frameFor never returns, so the first paint fills the
    // cache.
    if (f != cachedFrameIndex || cachedFrame.getWidth() != frameWidth || cachedFrame.getHeight() != frameHeight)
    {
        cachedFrame = juce::Image (juce::Image::ARGB, frameWidth, frameHeight, true);
        juce::Graphics frame (cachedFrame);
        frame.drawImage (*filmstrip, 0, 0, frameWidth, frameHeight, 0, f * frameHeight, frameWidth, frameHeight, false);
        cachedFrameIndex = f;
    }

    g.drawImageAt (cachedFrame, 0, 0);
}

void mySlider2::mouseDown (const juce::MouseEvent& e)
{
    // Set on every press, so the tenfold value of a Shift press does not carry over to the next
    // one.
    setMouseDragSensitivity (e.mods.isShiftDown() ? 10 * defaultDragSensitivity : defaultDragSensitivity);

    if (! e.mods.isCtrlDown() && ! e.mods.isRightButtonDown())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // Without a processor, or with an index outside 1 to getNumParameters() - 1, no menu opens.
    if (processor != nullptr && paramIndex > 0 && paramIndex < processor->getNumParameters())
        myKnob::runParameterMenu (*this, *processor, paramIndex);
}

void mySlider2::timerCallback()
{
    GlowRefresh::MapReader maps;
    refreshGlow (maps);
}

void mySlider2::refreshGlow (GlowRefresh::MapReader& maps)
{
    myKnob::updateLearnGlow (*this, glow, processor, paramIndex, maps);
}
