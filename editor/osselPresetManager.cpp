/*
 * Shows preset names in a grid that fills column by column, either the current bank's presets or,
 * in resultMode, the search results. A strip under the grid sets scrollPosition, from which
 * firstColumn derives the column shown at the left. Drawing and pressing share updateLayout,
 * columnLeft and entryAt, so a press finds the entry that was drawn there. A press on an entry
 * changes the processor's state first and then tells the listeners synchronously. The processor
 * must outlive the pane, which keeps only a pointer to it.
 */
#include "editor/osselPresetManager.h"

#include "editor/PresetSelection.h"
#include "editor/ViewLayout.h"
#include "editor/WindowScale.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "widgets/CBitmap.h"

#include <algorithm>

namespace
{
    const juce::Colour selectedPresetBack (0xFF404040);
    const juce::Colour currentPresetColour (0xFFFFFFFF);
    const juce::Colour otherPresetColour (0xFF808080);
}

std::vector<CBitmap::Request> osselPresetManager::imageRequests (float scale)
{
    // The constructor takes these by position: the creme star first, the grey one second.
    return { { "star_creme_png", scale }, { "star_grey_png", scale } };
}

osselPresetManager::osselPresetManager (PluginProcessor* p)
    : processor (p), scale (ViewLayout::windowScaleOf (p))
{
    rowHeight = (float) S (15);
    columnWidth = (float) S (180);
    markWidth = (float) S (40);
    markHeight = (float) S (11);
    markInset = S (5);

    const auto stars = imageRequests (scale);
    starCreme = std::make_unique<CBitmap> (stars[0]);
    starGrey = std::make_unique<CBitmap> (stars[1]);

    // The list is copied here in the chosen order. Entry numbers outside resultMode are places in
    // this list, not in presetNames.
    if (processor != nullptr)
        processor->visiblePresetNames = processor->orderByDate ? processor->presetNamesByDate
                                                               : processor->presetNames;

    // The page places the pane; until then it has its usual size.
    setSize (S (732), S (597));
    // This needs rowHeight, set above. Presses and paints run it again, so a later change of
    // resultMode takes effect there.
    updateLayout();
}

osselPresetManager::~osselPresetManager() = default;

int osselPresetManager::S (float base) const
{
    return ViewLayout::scaled (base, ViewLayout::layoutFactor (scale));
}

void osselPresetManager::updateLayout()
{
    // The small fixed corrections keep the strip clear of the page art's
    // frame at the two middle window sizes.
    if (resultMode)
    {
        // At scale 0.5 the grid runs from 32 to 32 + 36 * 15 = 572, and the strip starts at 576.
        rowsPerColumn = 36;
        gridTop = (float) S (32);
        const float correction = scale == 0.75f ? 0.0f : (float) S (4);
        gridBottom = gridTop + 36.0f * rowHeight + correction;
    }
    else
    {
        rowsPerColumn = 38;
        gridTop = 0.0f;
        // At scale 0.75 rows are 23 pixels high and the strip starts at 874 - 1 = 873, so the
        // grid's last pixel line belongs to the strip, which mouseDown tests first.
        const float correction = scale == 0.75f ? -1.0f : scale == 0.625f ? 4.0f : (float) S (9);
        gridBottom = 38.0f * rowHeight + correction;
    }
}

int osselPresetManager::entryCount() const
{
    if (processor == nullptr)
        return 0;

    // The count and the array are separate values; the smaller one keeps each index inside the
    // array.
    if (resultMode)
        return std::min (processor->searchResultCount, processor->searchResults.size());

    return processor->visiblePresetNames.size();
}

int osselPresetManager::firstColumn() const
{
    const auto width = (float) getWidth();

    if (width <= 0.0f || rowsPerColumn <= 0)
        return 0;

    // The division drops a partly filled last column: 400 entries in rows of 38 give 10, so half
    // the width shows column 5 first and the full width shows column 10, with entries 380 to 399.
    return (int) ((float) (entryCount() / rowsPerColumn) * scrollPosition / width);
}

int osselPresetManager::entryAt (int column, int row) const
{
    // With column 5 at the left, column 1 and row 2 give 6 * 38 + 2 = 230. The result may lie past
    // the last entry, so callers check it against entryCount.
    return (firstColumn() + column) * rowsPerColumn + row;
}

float osselPresetManager::columnLeft (int column) const
{
    return columnWidth * (float) column + (float) S (5);
}

int osselPresetManager::starWidth() const
{
    return starGrey != nullptr ? starGrey->getWidth() : 0;
}

void osselPresetManager::selectProgram (int k)
{
    if (processor != nullptr)
        PresetSelection::selectProgram (*processor, k);
}

void osselPresetManager::mouseDown (const juce::MouseEvent& e)
{
    if (processor == nullptr || processor->loadInProgress)
        return;

    // The mode may have changed since the last paint, and the tests below depend on its grid
    // limits.
    updateLayout();

    const auto at = e.getPosition();
    const auto width = (float) getWidth();

    // The strip under the grid, where the mark is drawn.
    if ((float) at.y >= gridBottom && (float) at.x < width)
    {
        scrollPosition = juce::jlimit (0.0f, width, (float) at.x);
        dragging = true;
        repaint();
        return;
    }

    // Only a drawn cell of a listed entry is pressed: not the margin left of
    // the first column, nor right of the last, nor the space between the last
    // row and the strip, nor an empty cell.
    const float gridEnd = gridTop + (float) rowsPerColumn * rowHeight;
    const float left = columnLeft (0);

    // The left margin has to be ruled out before the division, since the cast cuts towards zero
    // and would turn a small negative offset into column 0.
    if ((float) at.y < gridTop || (float) at.y >= gridEnd || (float) at.x < left || columnWidth <= 0.0f)
        return;

    const auto column = (int) (((float) at.x - left) / columnWidth);
    if (column >= columnCount)
        return;

    // The limit guards against a float division that rounds up to rowsPerColumn on the last pixels
    // of the grid.
    const auto row = std::min (rowsPerColumn - 1, (int) (((float) at.y - gridTop) / rowHeight));
    const int k = entryAt (column, row);

    if (k < 0 || k >= entryCount())
        return;

    // When extend returns true, the press loads nothing and leaves the view parameter alone, but
    // the repaint and the message still follow.
    if (! PresetSelection::extend (*processor, k, e.mods))
    {
        processor->selectedPresets.clear();

        if (resultMode)
            pressResult (k);
        else
            pressPreset (k, at.x - (int) columnLeft (column));

        // The press keeps the manager page shown.
        processor->setParameterNotifyingHost (PARAM_VIEW, pageValue (managerPage));
    }

    repaint();
    // Listeners run before this call returns, so it comes after the changes they are to show.
    sendSynchronousChangeMessage();
}

void osselPresetManager::pressPreset (int k, int xInColumn)
{
    auto name = processor->visiblePresetNames[k];

    // The right end of a cell is the star's: it flips the star and loads
    // nothing.
    if (xInColumn < (int) (columnWidth - (float) starWidth() - (float) S (5)))
    {
        // The visible list may be in date order, so its entry number is no index for loadPreset;
        // the name is looked up in presetNames instead.
        const int index = processor->presetNames.indexOf (name);

        // The processor ignores the preset already loaded.
        if (index >= 0)
            processor->loadPreset (index);
    }
    else
    {
        auto bank = processor->bankName.get();
        processor->toggleStarPresetName (bank, name);
    }
}

void osselPresetManager::pressResult (int k)
{
    // This is a copy, so it stays valid whatever the calls below do to the result array.
    const auto record = processor->searchResults[k];

    // A result may lie in another bank: that bank becomes the current one, and
    // its tables are read so that the page shows it as such.
    processor->bankName = record.bankName;

    // The stored index counts only while that place still holds the same name. Otherwise the bank
    // is searched by name, which gives -1 if it is not listed.
    if (juce::isPositiveAndBelow (record.bankIndex, processor->bankNames.size())
        && processor->bankNames[record.bankIndex] == record.bankName)
        processor->currentBankIndex = record.bankIndex;
    else
        processor->currentBankIndex = processor->bankNames.indexOf (record.bankName);

    processor->loadPreset (record.presetName);

    // Read after the load request has set the preset name, so the current
    // preset is found in the new table.
    processor->loadPresetTable();
}

void osselPresetManager::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Drag events go on when the mouse leaves the pane, so the position is limited to its width.
    scrollPosition = juce::jlimit (0.0f, (float) getWidth(), (float) e.getPosition().x);
    repaint();
}

void osselPresetManager::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void osselPresetManager::paint (juce::Graphics& g)
{
    draw (&g);
}

void osselPresetManager::draw (juce::Graphics* g)
{
    if (g == nullptr || processor == nullptr)
        return;

    updateLayout();

    int currentEntry = -1;
    // The current preset is an index into presetNames, so its name is used to find its place in
    // the visible list. If there is none, -1 matches no cell.
    if (! resultMode && juce::isPositiveAndBelow (processor->currentPresetIndex, processor->presetNames.size()))
        currentEntry = processor->visiblePresetNames.indexOf (processor->presetNames[processor->currentPresetIndex]);

    g->setFont ((float) S (12));

    const int count = entryCount();
    const int starInset = S (5);

    for (int c = 0; c < columnCount; ++c)
    {
        const float x = columnLeft (c);

        for (int r = 0; r < rowsPerColumn; ++r)
        {
            const int k = entryAt (c, r);
            if (k < 0 || k >= count)
                continue;

            const float y = gridTop + (float) r * rowHeight;
            // One pixel less than the column leaves a gap between the backgrounds of neighbouring
            // cells.
            const juce::Rectangle<float> cell (x, y, columnWidth - 1.0f, rowHeight);
            const auto textBox = cell.withX (x + 2.0f);

            if (processor->selectedPresets.contains (k))
            {
                g->setColour (selectedPresetBack);
                g->fillRect (cell);
            }

            if (resultMode)
            {
                const auto& record = processor->searchResults.getReference (k);

                // Results from the target bank get the same background as selected ones. It is
                // filled before the text, which it would otherwise cover.
                if (record.bankIndex == processor->targetBankIndex)
                {
                    g->setColour (selectedPresetBack);
                    g->fillRect (cell);
                }

                g->setColour (record.presetName == processor->presetName ? currentPresetColour : otherPresetColour);
                g->drawText (record.presetName, textBox, juce::Justification::centredLeft, true);
            }
            else
            {
                auto name = processor->visiblePresetNames[k];

                g->setColour (k == currentEntry ? currentPresetColour : otherPresetColour);
                g->drawText (name, textBox, juce::Justification::centredLeft, true);

                auto bank = processor->bankName.get();
                auto* star = processor->getIsPresetStarred (bank, name) ? starCreme.get() : starGrey.get();

                // The star's left edge is the column width less the star and the inset, the same
                // limit pressPreset uses to tell a star press from a name press.
                if (star != nullptr && star->isValid())
                    g->drawImageAt (star->getImage(),
                                    (int) (x + columnWidth - (float) star->getWidth() - (float) starInset),
                                    (int) y);
            }
        }
    }

    const auto width = (float) getWidth();
    g->setColour (selectedPresetBack);
    // The mark stops before scrollPosition does: in a pane 732 wide with a mark of 40, positions
    // from 692 to 732 draw it in the same place.
    g->fillRect ((float) (std::min ((int) scrollPosition, (int) (width - markWidth)) + markInset), gridBottom,
                 markWidth, markHeight);
}
