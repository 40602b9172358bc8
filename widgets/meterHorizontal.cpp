#include "widgets/meterHorizontal.h"

#include <cmath>

meterHorizontal::meterHorizontal (const CRect& bounds)
{
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());

    // Two pixels stay for the clip mark; the rest spans the scale.
    pixelsPerDb = (float) (getWidth() - 2) / 70.0f;
    startTimer (50);
}

meterHorizontal::~meterHorizontal()
{
    stopTimer();
}

int meterHorizontal::barLengthFor (float level) const
{
    // Whole decibels, truncated toward zero; silence and anything not a
    // number sit at the bottom of the scale.
    float dB = -100.0f;
    if (level > 0.00001f)
        dB = std::trunc (20.0f * std::log10 (level));

    dB = juce::jmax (dB, (float) minDb);

    // Limited before the conversion to int, so that a wild peak (an infinite
    // sample from a misbehaving instrument) gives a full bar rather than an
    // undefined conversion.
    const float length = (dB - (float) minDb) * pixelsPerDb;
    const int width = getWidth();
    return length >= (float) width ? width : (int) length;
}

void meterHorizontal::timerCallback()
{
    barLeft = barLengthFor (levelLeft);
    barRight = barLengthFor (levelRight);
    repaint();
}

void meterHorizontal::paint (juce::Graphics& g)
{
    const int width = getWidth();

    g.fillAll (backgroundColour);

    g.setColour (barColour);
    // A one-pixel start mark on each row shows where the scale begins even in
    // silence.
    g.fillRect (0, 0, 1, rowHeight);
    g.fillRect (0, rightRowTop, 1, rowHeight);
    g.fillRect (0, 0, barLeft, rowHeight);
    g.fillRect (0, rightRowTop, barRight, rowHeight);

    g.setColour (clipColour);
    if (barLeft >= width - clipWidth)
        g.fillRect (width - clipWidth, 0, clipWidth, rowHeight);
    if (barRight >= width - clipWidth)
        g.fillRect (width - clipWidth, rightRowTop, clipWidth, rowHeight);
}
