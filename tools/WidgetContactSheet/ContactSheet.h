#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One image holding many small pictures, each in a cell of its own with a
// two-line caption under it (a name, then a state). Cells are laid out left
// to right in rows that wrap at the sheet's width; a section starts a new row
// under a heading. The layout depends only on what was added, so the same
// cells always give the same image.
class ContactSheet
{
public:
    explicit ContactSheet (int sheetWidth);

    // A heading across the sheet; the following cells go under it.
    void beginSection (const juce::String& title);

    // Ends the current row, so that the next cell starts a new one.
    void beginRow();

    void addCell (const juce::Image& picture, const juce::String& name, const juce::String& state);

    // The names of the cells whose picture has no visible pixel, which
    // usually means that a widget painted nothing.
    juce::StringArray blankCells() const;

    juce::Image render() const;

    static juce::Font nameFont();
    static juce::Font stateFont();
    static juce::Font headingFont();

private:
    struct Cell
    {
        juce::Image picture;
        juce::String name;
        juce::String state;
        juce::Rectangle<int> bounds;
    };

    struct Heading
    {
        juce::String title;
        juce::Rectangle<int> bounds;
    };

    int captionWidth (const juce::String& name, const juce::String& state) const;
    int contentBottom() const;

    int width;
    int cursorX;
    int cursorY;
    int rowHeight = 0;
    std::vector<Cell> cells;
    std::vector<Heading> headings;
};
