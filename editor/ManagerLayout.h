#pragma once

#include "editor/LayoutTable.h"

// Where the manager page's widgets sit, as data: the view builds the page
// from this table and the image generator frames the page's sections around
// the same rectangles.
//
// A coordinate is a sum of base terms (an origin and the steps of a row of
// like widgets), each term scaled and rounded by itself, so the widgets of a
// row stay the same distance apart at every scale.
namespace ManagerLayout
{
    enum class Kind
    {
        modeSwitch,     // the four mode switches, slot = mode
        orderToggle,
        starToggle,
        caption,        // bitmap-font captions of the switches, the command buttons and the bank list
        heading,        // the tag columns' headings
        clearButton,
        searchButton,
        searchCaption,
        searchField,
        separator,      // slot 0, 1: between the tag columns; 2, 3: around "CLEAR CATEGORY"; 4: under the search row
        bankPane,
        presetPane,
        categoryPane,
        presetCommand,  // slot 0..6: NEW, RENAME, DELETE, COPY, PASTE, LOAD, SAVE
        folderCommand   // slot 0..2: NEW, RENAME, DELETE
    };

    // An item: its kind, slot, text (a caption's or a button's) and placement.
    // A switch draws with its image and is its width by half its height.
    struct Item : LayoutTable::ItemBase<Kind>
    {
        int captionOf = -1; // a command caption: the slot of its button (preset or folder row by kind of text)
    };

    // Every widget of the page in the order the view creates them.
    const std::vector<Item>& items();

    // The first item of this kind and slot.
    const Item& find (Kind kind, int slot = 0);

    // An item's bounds at the window scale; imageSize gives an image's size
    // as the view holds it at that scale.
    using ImageSizeLookup = LayoutTable::ImageSizeLookup;
    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize);
}
