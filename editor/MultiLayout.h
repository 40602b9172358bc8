#pragma once

#include "editor/LayoutTable.h"

// Where the multi-control page's widgets sit, as data: the view builds the
// page from this table and the image generator frames each multi-control
// around the same rectangles.
//
// The page has four multi-controls side by side (column c) and four slots
// under each (row r). A coordinate is a sum of base terms, the origin and
// c column steps or r row steps, each term scaled and rounded by itself, so
// the columns and rows stay the same distance apart at every scale.
namespace MultiLayout
{
    constexpr int numControls = 4;      // multi-controls, one per column
    constexpr int slotsPerControl = 4;  // slots, one per row
    constexpr int numSlots = numControls * slotsPerControl;
    constexpr float columnStep = 158.0f;
    constexpr float rowStep = 99.0f;

    enum class Kind
    {
        fader,        // slot = multi-control c
        nameField,    // slot = multi-control c
        depthKnob,    // slot = k (multi-control k / 4, row k % 4)
        menuButton,   // the click area over the two target lines of slot k
        targetLine,   // first line of slot k: layer and item
        detailLine,   // second line of slot k: the hosted parameter of an Easy target
        slotSwitch    // the hold switch of slot k
    };

    // An item: its kind, slot and placement. A fader is one frame of its
    // strip, a knob or a switch a square as wide as its image, the rest as given.
    using Item = LayoutTable::ItemBase<Kind>;

    // Every widget of the page in the order the view creates them: the four
    // faders, the four name fields, then per slot its knob, menu button, two
    // lines and switch.
    const std::vector<Item>& items();

    // The item of this kind and slot.
    const Item& find (Kind kind, int slot);

    // The multi-control a slot belongs to, and its row there.
    inline int controlOf (int slot) { return slot / slotsPerControl; }
    inline int rowOf (int slot) { return slot % slotsPerControl; }

    // An item's bounds at the window scale; imageSize gives an image's size
    // as the view holds it at that scale.
    using ImageSizeLookup = LayoutTable::ImageSizeLookup;
    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize);
}
