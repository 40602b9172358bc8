#include "widgets/clampaDisplay.h"

#include "processor/PluginProcessor.h"

#include <cmath>

clampaDisplay::clampaDisplay (const CRect& bounds, int parameterIndex, PluginProcessor* owner)
    : processor (owner), paramIndex (parameterIndex)
{
    setName ("clampa");
    setComponentID (juce::String (paramIndex));
    setBounds ((int) bounds.left, (int) bounds.top, (int) bounds.getWidth(), (int) bounds.getHeight());
}

clampaDisplay::~clampaDisplay() = default;

int clampaDisplay::patternOf (float value)
{
    return (int) (value * 65535.9f);
}

float clampaDisplay::valueOf (int pattern)
{
    // The half step keeps the stored value clear of the truncation in
    // patternOf, whatever rounding the host applies on the way back.
    return ((float) pattern + 0.5f) / 65536.0f;
}

int clampaDisplay::stepAt (float x)
{
    const long n = std::lround (x);

    // Also guards synthetic presses left of the display: a negative step would
    // be a negative shift.
    if (n < 0)
        return -1;

    // A press on the gap after a cell counts for that cell.
    const int step = (int) ((float) n / (float) cellPitch);
    return step < numSteps ? step : -1;
}

void clampaDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;

    const int step = stepAt (e.getEventRelativeTo (this).position.x);
    if (step < 0)
        return;

    const int pattern = patternOf (processor->getParameter (paramIndex)) ^ (1 << step);

    // No gesture: a toggle is a single, complete change. The processor's
    // notifying write also marks the preset edited.
    processor->setParameterNotifyingHost (paramIndex, valueOf (pattern));
    repaint();
}

void clampaDisplay::paint (juce::Graphics& g)
{
    const int pattern = processor != nullptr ? patternOf (processor->getParameter (paramIndex)) : 0;

    // Fixed pixel sizes: the cells do not follow the window scale. No
    // background, so the gaps show the page behind.
    for (int i = 0; i < numSteps; ++i)
    {
        const int x = cellPitch * i;
        g.setColour (frameColour);
        g.fillRect (x, 0, cellWidth, cellHeight);
        g.setColour (((pattern >> i) & 1) != 0 ? onColour : offColour);
        g.fillRect (x + 2, 2, cellWidth - 4, cellHeight - 4);
    }
}
