/*
 * Places captioned pictures in wrapping rows and paints them into one image. The layout is settled
 * while adding: beginSection and addCell fix the bounds of a heading or cell at the cursor and
 * store them, and render only reads those bounds back. cursorX, cursorY and rowHeight carry the
 * open row from call to call, so the order of calls is the order on the sheet. Cells are measured
 * with the same fonts and helpers that render draws with, so the two must change together.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

namespace
{
    const int margin = 24;        // around the sheet
    const int gap = 14;           // between cells
    const int padding = 10;       // inside a cell
    const int captionGap = 8;     // between the picture and its caption
    const int headingHeight = 34;

    const juce::Colour sheetColour (0xff26282d);
    const juce::Colour cellColour (0xff17181b);
    const juce::Colour cellEdgeColour (0xff3b3f47);
    const juce::Colour headingColour (0xffe8eaee);
    const juce::Colour ruleColour (0xff4a4f59);
    const juce::Colour nameColour (0xffd8dbe0);
    const juce::Colour stateColour (0xff9ca3ad);

    int lineHeight (const juce::Font& font)
    {
        return (int) std::ceil (font.getHeight()) + 2;
    }

    int textWidth (const juce::Font& font, const juce::String& text)
    {
        return (int) std::ceil (font.getStringWidthFloat (text)) + 2;
    }

    // Must match the two lines that render cuts off the caption area, or the text no longer fits
    // its cell.
    int captionHeight()
    {
        return lineHeight (ContactSheet::nameFont()) + lineHeight (ContactSheet::stateFont());
    }

    // An invalid image counts as blank; a single pixel that is not fully transparent is enough to
    // count as drawn.
    bool hasVisiblePixel (const juce::Image& image)
    {
        if (! image.isValid())
            return false;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > 0)
                    return true;

        return false;
    }
}

ContactSheet::ContactSheet (int sheetWidth)
    : width (sheetWidth), cursorX (margin), cursorY (margin)
{
}

// A named typeface rather than the default sans serif, so that the captions
// come out the same on every machine that has it.
juce::Font ContactSheet::nameFont()    { return juce::Font ("DejaVu Sans", 14.0f, juce::Font::bold); }
juce::Font ContactSheet::stateFont()   { return juce::Font ("DejaVu Sans", 13.0f, juce::Font::plain); }
juce::Font ContactSheet::headingFont() { return juce::Font ("DejaVu Sans", 22.0f, juce::Font::bold); }

void ContactSheet::beginRow()
{
    // On an empty row this does nothing, so repeated calls leave no extra space.
    if (cursorX > margin)
    {
        cursorY += rowHeight + gap;
        cursorX = margin;
        rowHeight = 0;
    }
}

void ContactSheet::beginSection (const juce::String& title)
{
    beginRow();

    // The first heading sits right at the margin; later ones get an extra gap above.
    if (! cells.empty() || ! headings.empty())
        cursorY += gap;

    headings.push_back ({ title, { margin, cursorY, width - 2 * margin, headingHeight } });
    cursorY += headingHeight + gap;
}

int ContactSheet::captionWidth (const juce::String& name, const juce::String& state) const
{
    return std::max (textWidth (nameFont(), name), textWidth (stateFont(), state));
}

void ContactSheet::addCell (const juce::Image& picture, const juce::String& name, const juce::String& state)
{
    const int pictureWidth = picture.isValid() ? picture.getWidth() : 0;
    const int pictureHeight = picture.isValid() ? picture.getHeight() : 0;
    const int cellWidth = std::max (pictureWidth, captionWidth (name, state)) + 2 * padding;
    const int cellHeight = padding + pictureHeight + captionGap + captionHeight() + padding;

    // The first cell of a row is placed even when too wide, since wrapping would not help it. With
    // a width of 1600 the limit is 1576: a 200 wide cell at x 1400 would end at 1600, so it moves
    // to x 24 in the next row.
    if (cursorX > margin && cursorX + cellWidth > width - margin)
        beginRow();

    cells.push_back ({ picture, name, state, { cursorX, cursorY, cellWidth, cellHeight } });
    cursorX += cellWidth + gap;
    // The tallest cell so far decides how far beginRow moves down.
    rowHeight = std::max (rowHeight, cellHeight);
}

juce::StringArray ContactSheet::blankCells() const
{
    juce::StringArray names;

    for (const auto& cell : cells)
        if (! hasVisiblePixel (cell.picture))
            names.add (cell.name + " (" + cell.state + ")");

    return names;
}

// Looks at the stored bounds because cursorY stays at the top of an open row. An empty sheet gives
// just the margin.
int ContactSheet::contentBottom() const
{
    int bottom = margin;

    for (const auto& cell : cells)
        bottom = std::max (bottom, cell.bounds.getBottom());

    for (const auto& heading : headings)
        bottom = std::max (bottom, heading.bounds.getBottom());

    return bottom;
}

juce::Image ContactSheet::render() const
{
    // A cell wider than the sheet (a picture that is) widens the sheet
    // rather than being cut.
    int sheetWidth = width;
    for (const auto& cell : cells)
        sheetWidth = std::max (sheetWidth, cell.bounds.getRight() + margin);

    juce::Image sheet (juce::Image::RGB, sheetWidth, contentBottom() + margin, true);
    juce::Graphics g (sheet);
    g.fillAll (sheetColour);

    for (const auto& heading : headings)
    {
        g.setColour (headingColour);
        g.setFont (headingFont());
        // Of the 34 pixels the text gets the upper 30 and the rule the last 2, leaving 2 clear
        // between them.
        g.drawText (heading.title, heading.bounds.withTrimmedBottom (4), juce::Justification::bottomLeft, false);
        g.setColour (ruleColour);
        // Uses the final sheet width, as the heading's own bounds don't know of any widening.
        g.fillRect (heading.bounds.getX(), heading.bounds.getBottom() - 2, sheetWidth - 2 * margin, 2);
    }

    for (const auto& cell : cells)
    {
        const auto box = cell.bounds;
        g.setColour (cellColour);
        g.fillRect (box);
        g.setColour (cellEdgeColour);
        g.drawRect (box, 1);

        const auto inner = box.reduced (padding);

        if (cell.picture.isValid())
            g.drawImageAt (cell.picture, inner.getX() + (inner.getWidth() - cell.picture.getWidth()) / 2, inner.getY());

        // Same zero height for an invalid picture as in addCell, so the caption lands where space
        // was kept.
        const int pictureHeight = cell.picture.isValid() ? cell.picture.getHeight() : 0;
        auto caption = inner.withTrimmedTop (pictureHeight + captionGap);

        g.setColour (nameColour);
        g.setFont (nameFont());
        g.drawText (cell.name, caption.removeFromTop (lineHeight (nameFont())), juce::Justification::centredLeft, false);

        g.setColour (stateColour);
        g.setFont (stateFont());
        g.drawText (cell.state, caption.removeFromTop (lineHeight (stateFont())), juce::Justification::centredLeft, false);
    }

    return sheet;
}
