/*
 * Maps mouse positions to category tags and preset entries, and paints both from the same
 * measures. The constructor turns the stored window scale into pixel sizes once, and resized
 * supplies the width that scrolling depends on. A press is routed by its height: pressTag for the
 * grid, pressList for the list, and a new scroll position for the strip. The two press functions
 * change the processor and report whether they did, so that mouseDown can send a single change
 * message. Painting reads tags, names and selection back from the processor, so no second copy
 * here has to be kept in step.
 */
#include "editor/CategoryManager.h"

#include "editor/PresetSelection.h"
#include "editor/ViewLayout.h"
#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
    const juce::Colour nameGrey (0xFF808080);
    const juce::Colour currentWhite (0xFFFFFFFF);

    constexpr int listColumns = 4;

    // A column edge in pixels relative to the tag grid's origin. The tables
    // hold some edges with a fraction that the columns never used: the edge
    // is cut to a whole base unit before it is scaled.
    int columnEdge (const float* edges, int layout, int column, float s)
    {
        // The table is flat, one run of edges per layout: with five columns, layout 1 and column 2
        // read entry 7. The layout must therefore be one the table holds.
        return ViewLayout::scaled ((float) (int) edges[kCategoryColumnCount * layout + column], s);
    }

    // Parameter and bit of a tag: eleven tags to a parameter.
    int tagParameter (int section, int tag) { return CATEGORY_TAG_STATE[section * kCategorySectionSize + tag]; }
    // Tags 0 to 10 use the bit of their own number and later ones start again at bit 0, so tag 13
    // is bit 2. One subtraction is enough up to tag 21.
    int tagBit (int tag) { return tag < 11 ? tag : tag - 11; }
}

CategoryManager::CategoryManager (PluginProcessor* p) : processor (p)
{
    // Without a processor or its settings the stored scale counts as 0.0, the same value that a
    // missing setting gives.
    const double stored = (processor != nullptr && processor->settings != nullptr)
                              ? processor->settings->getDoubleValue ("scale") : 0.0;
    // This has to come before the measures below, because S reads the scale through factor.
    scale = ViewLayout::windowScaleFor (stored);

    gridLeft = S (5);
    gridTop = S (20);
    tagAreaBottom = S (186);
    columnWidth = (float) S (180);
    rowHeight = (float) S (15);
    listTop = (float) S (204);

    // The strip art under the list sits a pixel or two off the even grid at
    // some scales; the list ends where the art's frame is.
    float correction = 0.0f;
    // Exact comparison works here because 0.5, 0.625 and 0.75 are all held in a float without
    // rounding.
    if (scale == 0.5f)
        correction = 1.0f;
    else if (scale == 0.625f || scale == 0.75f)
        correction = -2.0f;

    // The height is built from the row height already rounded to pixels, so that it matches the
    // rows as drawn. At a layout factor of 0.5 a row is int (7.5 + 0.5) = 8 pixels and 25 rows
    // take 200, while scaling 375 in one go would give 188.
    listBottom = (float) rowsPerColumn * rowHeight + (float) S (204) + correction;
    markWidth = (float) S (40);
    markHeight = (float) S (11);
}

CategoryManager::~CategoryManager() = default;

float CategoryManager::factor() const
{
    return ViewLayout::layoutFactor (scale);
}

int CategoryManager::S (float v) const
{
    return ViewLayout::scaled (v, factor());
}

void CategoryManager::resized()
{
    width = getWidth();
}

int CategoryManager::listLength() const
{
    if (processor == nullptr)
        return 0;

    // The two modes keep separate counts, so the same scroll position can stand for a different
    // column after the mode changes.
    return searchMode ? processor->searchResultCount : processor->presetCount;
}

int CategoryManager::firstColumnShown (int n) const
{
    // Before the first layout the width is 0, and the division below must not be reached.
    if (width <= 0)
        return 0;

    // The scroll position is a share of the width, applied to the number of full columns. With 260
    // entries, n / 25 is 10, so position 200 of width 400 shows column 5 first. A list shorter
    // than one column stays at column 0.
    return (int) ((float) (n / rowsPerColumn) * scrollPosition / (float) width);
}

//==============================================================================
void CategoryManager::getSectionTag (float x, float y, int& section, int& tag)
{
    // Both outputs are set first, so each early return below reports "no tag" without further
    // work.
    section = -1;
    tag = -1;

    const float s = factor();
    int column = -1;

    for (int k = 0; k < kCategoryColumnCount; ++k)
    {
        const int start = columnEdge (CAT_COLUMN_START, layout, k, s);
        const int end = columnEdge (CAT_COLUMN_END, layout, k, s);

        // Both comparisons are strict, so a point exactly on an edge belongs to no column.
        if ((float) start < x && x < (float) end)
            column = k;
    }

    // Above the grid, or below the column's last shown tag, lies no tag.
    if (column < 0 || y < 0.0f)
        return;

    // With y known to be at least 0, the cast rounds down: at a factor of 1, y = 47 lies in row 3.
    const int row = (int) (y / (float) ViewLayout::scaled (15.0f, s));

    if (row >= CAT_COLUMN_TAG_LIMIT[column])
        return;

    // The offset turns a row of this column into a tag number of the section, which lets one
    // section continue over several columns.
    section = CAT_COLUMN_SECTION[column];
    tag = CAT_COLUMN_OFFSET[column] + row;
}

//==============================================================================
void CategoryManager::mouseDown (const juce::MouseEvent& e)
{
    // While a preset is loading, a press could start another load or change a tag in the middle of
    // the first, so it is dropped.
    if (processor == nullptr || ! e.mods.isLeftButtonDown() || processor->loadInProgress)
        return;

    const auto at = e.getPosition();
    lastMousePosition = at;

    bool acted = false;

    // A press exactly on listTop fails this test and both tests below, as does one in the gap
    // between the tag area and the list, so it does nothing.
    if (listTop < (float) at.y && (float) at.y < listBottom)
    {
        acted = pressList (at, e.mods);
    }
    else
    {
        if ((float) at.y >= listBottom && at.x < width)
        {
            // The strip jumps to the pressed position at once. The drag then continues even when
            // the pointer leaves the strip, with the clamp holding the position between 0 and the
            // width.
            scrollPosition = (float) juce::jlimit (0, width, at.x);
            dragging = true;
            repaint();
        }

        if (at.y < tagAreaBottom)
            acted = pressTag (at);
    }

    // The main view rebuilds its page on this; sent at once so the page is
    // whole again before the next event. Scrolling only repaints the pane.
    if (acted)
        sendSynchronousChangeMessage();
}

bool CategoryManager::pressList (juce::Point<int> at, juce::ModifierKeys mods)
{
    // The cells are drawn from gridLeft: a press left of the first column or
    // right of the fourth lies on no cell.
    const float x = (float) (at.x - gridLeft);

    if (x < 0.0f || x >= (float) listColumns * columnWidth)
        return false;

    const int n = listLength();
    const int column = juce::jlimit (0, listColumns - 1, (int) (x / columnWidth));
    // The clamp matters at the lower edge. At scale 0.5 the list ends one pixel below its 25 rows,
    // and a press on that pixel would give row 25; it counts as row 24 instead.
    const int row = juce::jlimit (0, rowsPerColumn - 1, (int) (((float) at.y - listTop) / rowHeight));
    // Entries run down each column before moving right: with column 2 shown first, column 1 and
    // row 4 give 25 * 3 + 4 = 79.
    const int k = rowsPerColumn * (firstColumnShown (n) + column) + row;

    if (k < 0 || k >= n)
        return false;

    if (searchMode)
    {
        if (k >= processor->searchResults.size())
            return false;

        // A result may lie in another bank: that bank becomes the current one,
        // with its table, so the page shows where the preset now comes from.
        const auto record = processor->searchResults[k];
        // The record is a copy, so it stays valid even if the calls below change the result list.
        // The bank name is set before loadPresetTable, which takes no argument to tell it the
        // bank.
        processor->bankName = record.bankName;
        processor->presetName = record.presetName;
        processor->loadPresetTable();
        processor->currentBankIndex = record.bankIndex;
        processor->loadPreset (record.presetName);
        processor->setParameterNotifyingHost (PARAM_VIEW, pageValue (managerPage));
        return true;
    }

    // The selection code sees the press first, with its modifier keys. When it takes the press, no
    // preset is loaded.
    if (PresetSelection::extend (*processor, k, mods))
        return true;

    // Emptying the multi-selection also makes the tags visible and switchable again, since
    // drawTags and pressTag both test for it.
    processor->selectedPresets.clear();
    processor->loadPreset (k);
    // Written after the load, so the manager page stands whatever value the load left in this
    // parameter.
    processor->setParameterNotifyingHost (PARAM_VIEW, pageValue (managerPage));
    return true;
}

bool CategoryManager::pressTag (juce::Point<int> at)
{
    int section = -1, tag = -1;
    getSectionTag ((float) (at.x - gridLeft), (float) (at.y - gridTop), section, tag);

    if (section < 0)
        return false;

    if (searchMode)
    {
        // The flag is switched before the search runs, so the listed results match the highlighted
        // tags.
        auto& selected = processor->searchTags[(size_t) (section * kCategorySectionSize + tag)];
        selected = selected != 0 ? 0 : 1;
        processor->doSearchCategoryPreset ({});
        return true;
    }

    // The tags shown during a multi-selection belong to no single preset.
    if (! processor->selectedPresets.isEmpty())
        return false;

    // Tags are part of the preset, not of the sound: the host is not told and
    // the preset is not marked edited.
    const int index = tagParameter (section, tag);
    // Exclusive-or switches this one tag and keeps the others that share the parameter: bits 5
    // with tag 12, which is bit 1, become 7, and a second press restores 5.
    const int bits = ParameterEncoding::decodeTags (processor->getParameter (index)) ^ (1 << tagBit (tag));
    processor->setParameter (index, ParameterEncoding::encodeTags (bits));
    return true;
}

void CategoryManager::mouseDrag (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    if (dragging)
    {
        scrollPosition = (float) juce::jlimit (0, width, lastMousePosition.x);
        repaint();
    }
}

void CategoryManager::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

//==============================================================================
void CategoryManager::paint (juce::Graphics& g)
{
    draw (&g);
}

void CategoryManager::draw (juce::Graphics* g)
{
    if (g == nullptr || processor == nullptr)
        return;

    // Set once for both parts, which change only the colour afterwards.
    g->setFont ((float) S (13));
    drawTags (*g);
    drawList (*g);
}

void CategoryManager::drawTags (juce::Graphics& g)
{
    const float s = factor();
    const bool presetTagsShown = processor->selectedPresets.isEmpty();

    for (int j = 0; j < kCategoryColumnCount; ++j)
    {
        const int left = columnEdge (CAT_COLUMN_START, layout, j, s);
        const int columnWide = columnEdge (CAT_COLUMN_END, layout, j, s) - left;
        const int section = CAT_COLUMN_SECTION[j];

        // A column with a limit of 0 still shows its first entry, as plain text: getSectionTag
        // finds no tag there to press.
        for (int k = 0; k < std::max (1, CAT_COLUMN_TAG_LIMIT[j]); ++k)
        {
            const int tag = CAT_COLUMN_OFFSET[j] + k;
            bool highlighted = false;

            if (searchMode)
                highlighted = processor->searchTags[(size_t) (section * kCategorySectionSize + tag)] != 0;
            else if (presetTagsShown)
                highlighted = ((ParameterEncoding::decodeTags (processor->getParameter (tagParameter (section, tag)))
                                >> tagBit (tag)) & 1) != 0;

            if (highlighted)
            {
                g.setColour (juce::Colour (backSelected));
                g.fillRect (left + gridLeft + S (1.0f), S ((float) (15 * k + 3)) + gridTop, columnWide - 1, S (13));
            }

            // A null name leaves the row without text but keeps its place, so the rows below do
            // not move up.
            if (const char* name = CAT_TYPE_STR[section][tag])
            {
                g.setColour (nameGrey);
                g.drawText (name, left + gridLeft + S (4), gridTop + S ((float) (15 * k + 2)), columnWide, S (14),
                            juce::Justification::centredLeft, false);
            }
        }
    }
}

void CategoryManager::drawList (juce::Graphics& g)
{
    const int n = listLength();
    const int p = firstColumnShown (n);

    for (int c = 0; c < listColumns; ++c)
    {
        for (int r = 0; r < rowsPerColumn; ++r)
        {
            // This must stay the same formula as in pressList, or a press would load a different
            // preset from the one drawn under it.
            const int k = rowsPerColumn * (p + c) + r;
            const juce::Rectangle<float> cell ((float) gridLeft + columnWidth * (float) c, listTop + rowHeight * (float) r,
                                               columnWidth - 1.0f, rowHeight);
            juce::String name;
            bool current = false;

            if (searchMode)
            {
                // getReference needs an index inside the array, so the array's own size is tested
                // as well as the separate count.
                if (k < 0 || k >= n || k >= processor->searchResults.size())
                    continue;

                const auto& record = processor->searchResults.getReference (k);

                if (record.bankIndex == processor->targetBankIndex)
                {
                    g.setColour (juce::Colour (backSelected));
                    g.fillRect (cell);
                }

                name = record.presetName;
                current = record.presetName == processor->presetName;
            }
            else
            {
                if (processor->selectedPresets.contains (k))
                {
                    g.setColour (juce::Colour (backSelected1));
                    g.fillRect (cell);
                }

                if (k < 0 || k >= n)
                    continue;

                name = processor->presetNames[k];
                current = k == processor->currentPresetIndex;
            }

            // The background fill above may have changed the colour, so the text colour is set
            // last.
            g.setColour (current ? currentWhite : nameGrey);
            g.drawText (name, cell, juce::Justification::centredLeft, true);
        }
    }

    const float s = factor();
    const float markTop = listBottom + (searchMode ? s : (float) S (2));
    // The mark stops one mark width short of the full width while the scroll position runs on:
    // with width 400 and a mark of 40, position 390 draws at 360 plus gridLeft. The list can still
    // be scrolled to its end.
    const int markLeft = std::min ((int) scrollPosition, (int) ((float) width - markWidth)) + gridLeft;
    g.setColour (juce::Colour (backSelected));
    g.fillRect ((float) markLeft, markTop, markWidth, markHeight);
}
