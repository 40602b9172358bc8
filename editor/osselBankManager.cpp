#include "editor/osselBankManager.h"

#include "editor/ViewLayout.h"
#include "editor/WindowScale.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    const juce::Colour selectedBankBack (0xFF404040);
    const juce::Colour currentBankColour (0xFFFFFFFF);
    const juce::Colour otherBankColour (0xFF808080);
}

osselBankManager::osselBankManager (PluginProcessor* p)
    : processor (p), scale (ViewLayout::windowScaleOf (p))
{
    setName ("BankManager");

    stripLeft = (float) S (296);
    stripHeight = (float) S (770);
    rowWidth = (float) S (287);
    rowHeight = (float) S (15);

    // The page places the pane; until then it has its usual size, so that the
    // track length is that of the pane as shown.
    setSize (S (307), S (597));
}

osselBankManager::~osselBankManager() = default;

int osselBankManager::S (float base) const
{
    return ViewLayout::scaled (base, ViewLayout::layoutFactor (scale));
}

float osselBankManager::markHeight() const
{
    return (float) S (10);
}

void osselBankManager::resized()
{
    // The mark starts S(10) down and must end inside the pane, so the track is
    // what is left of the height once the mark itself is taken off.
    trackLength = std::max (0.0f, (float) getHeight() - (float) S (10) - markHeight());
    setScrollPosition (scrollPosition);
}

int osselBankManager::firstRowAt (int position) const
{
    if (processor == nullptr || processor->bankCount <= 1 || trackLength <= 0.0f)
        return 0;

    // Drawing and pressing both take the top row from here: at the end of the
    // track the last bank is the top row, so every bank can be reached.
    const auto f = (int) ((double) position * (double) (processor->bankCount - 1) / (double) trackLength);
    return juce::jlimit (0, processor->bankCount - 1, f);
}

int osselBankManager::firstVisibleBank() const
{
    return firstRowAt (scrollPosition);
}

void osselBankManager::setScrollPosition (int position)
{
    const auto clamped = juce::jlimit (0, (int) trackLength, position);

    if (clamped != scrollPosition)
    {
        scrollPosition = clamped;
        repaint();
    }
}

void osselBankManager::followMouse (int y)
{
    setScrollPosition (y - S (10) - (int) (markHeight() / 2.0f));
}

void osselBankManager::scrollToFirstRow (int bank)
{
    const int count = processor != nullptr ? processor->bankCount : 0;

    if (count <= 1 || trackLength <= 0.0f)
    {
        setScrollPosition (0);
        return;
    }

    bank = juce::jlimit (0, count - 1, bank);
    const int current = firstVisibleBank();
    const int end = (int) trackLength;

    // The first position that shows `bank` on top.
    auto position = (int) std::ceil ((double) bank * (double) trackLength / (double) (count - 1));
    while (position > 0 && firstRowAt (position - 1) >= bank)
        --position;
    while (position < end && firstRowAt (position) < bank)
        ++position;

    // With more banks than track pixels a step up may fall inside the current
    // pixel; move by one pixel at least, so the wheel never stalls.
    if (bank < current && position >= scrollPosition)
        position = scrollPosition - 1;

    setScrollPosition (position);
}

void osselBankManager::mouseDown (const juce::MouseEvent& e)
{
    if (processor == nullptr || processor->loadInProgress)
        return;

    const auto s = ViewLayout::layoutFactor (scale);
    const auto at = e.getPosition();

    if ((float) at.x > stripLeft && (float) at.y > 5.0f * s && (float) at.y < 5.0f * s + stripHeight)
    {
        dragStartPosition = scrollPosition;
        draggingStrip = true;
        followMouse (at.y);
        return;
    }

    // Only a drawn row can be picked: not the margin left of the names, not
    // the gap before the strip, not the space under the last drawn row.
    const int left = S (5);
    if (at.x < left || (float) at.x >= (float) left + rowWidth || at.y < 0 || rowHeight <= 0.0f)
        return;

    const auto row = (int) ((float) at.y / rowHeight);
    if (row >= visibleRows)
        return;

    const int bank = firstVisibleBank() + row;
    if (bank < 0 || bank >= processor->bankCount)
        return;

    // The switch lists the bank, and the rebuild that answers it lists it
    // again and scans the library: one look at each file serves them all.
    const PresetTagCache::OneLook oneLook (processor->presetTagCache);

    if (selectMode)
    {
        processor->targetBankIndex = bank;
        repaint();
    }
    else if (processor->loadBank (bank))
    {
        processor->selectedPresets.clear();
    }

    // Even a bank that could not be opened is answered with a rebuild, which
    // shows the list as it now stands.
    sendSynchronousChangeMessage();
}

void osselBankManager::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingStrip)
        followMouse (e.getPosition().y);
}

void osselBankManager::mouseUp (const juce::MouseEvent&)
{
    draggingStrip = false;
}

void osselBankManager::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f)
        return;

    int rows = 0;

    if (wheel.isSmooth)
    {
        // A trackpad reports many small movements; a row goes by for each
        // notch's worth of them (JUCE's X11 wheel notch is 50/256).
        smoothWheelRows += wheel.deltaY * 256.0f / 50.0f;
        rows = (int) smoothWheelRows;
        smoothWheelRows -= (float) rows;
    }
    else
    {
        rows = wheel.deltaY > 0.0f ? 1 : -1;
    }

    // Turning the wheel away from the user moves towards the top of the list.
    if (rows != 0)
        scrollToFirstRow (firstVisibleBank() - rows);
}

void osselBankManager::paint (juce::Graphics& g)
{
    draw (&g);
}

void osselBankManager::draw (juce::Graphics* g)
{
    if (g == nullptr || processor == nullptr)
        return;

    g->setFont ((float) S (13));

    const int first = firstVisibleBank();
    const int left = S (5);

    for (int i = 0; i < visibleRows && first + i < processor->bankCount; ++i)
    {
        const int bank = first + i;
        const auto row = juce::Rectangle<float> ((float) left, (float) (int) ((float) i * rowHeight), rowWidth, rowHeight);

        if (selectMode && bank == processor->targetBankIndex)
        {
            g->setColour (selectedBankBack);
            g->fillRect (row.withWidth (rowWidth - 1.0f));
        }

        g->setColour (bank == processor->currentBankIndex ? currentBankColour : otherBankColour);
        g->drawText (processor->bankNames[bank], row, juce::Justification::centredLeft, true);
    }

    g->setColour (otherBankColour);
    g->fillRect ((float) stripLeft, (float) (S (10) + scrollPosition), (float) S (11), markHeight());
}
