#pragma once

#include "editor/LayoutTable.h"

// Where the back panel's widgets sit, as data: the panel builds itself from
// this table and the image generator frames the panel's sections around the
// same rectangles, so the art always lies under its controls.
//
// Coordinates are base values (the smallest window). A coordinate is a sum of
// base terms, each scaled and rounded by itself, plus a few pixels that do not
// scale; a row of like controls adds one step term per row, so the rows stay
// the same distance apart at every scale.
namespace BackLayout
{
    enum class Kind
    {
        toPluginView,    // the click area under everything: the whole panel
        blockToggle,     // slot = layer 0..3
        blockCaption,
        softClipToggle,
        softClipCaption,
        scaleRadio,      // slot = 0..3 for 100 %, 125 %, 150 %, 200 %
        scaleCaption,
        zmrMenu,
        zmrCaption,
        rescanButton,
        rescanCaption,
        statusLine,
        versionLine
    };

    // The groups the page art frames.
    enum class Section
    {
        none,
        controllerBlocking,
        output,
        windowSize,
        controllerMaps,
        plugIns,
        version
    };

    // An item: its kind, slot, text (a caption's) and placement. A toggle or a
    // radio is a square as wide as its strip, the click area the whole background.
    struct Item : LayoutTable::ItemBase<Kind>
    {
        Section section = Section::none;
        int pixelsDown = 0; // added to the top after scaling
    };

    // The background image that gives the panel its size.
    inline constexpr const char* backgroundImage = "kaleon_back_png";
    inline constexpr const char* switchImage = "switch_png";

    // Every widget of the panel in the order the panel creates them.
    const std::vector<Item>& items();

    // The first item of this kind and slot.
    const Item& find (Kind kind, int slot = 0);

    // An item's bounds at the window scale. imageSize gives an image's size as
    // the panel holds it at that scale: a square control is as wide and as tall
    // as its strip is wide, and the click area is as large as the background.
    using ImageSizeLookup = LayoutTable::ImageSizeLookup;
    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize);

    // The four window scales of the radios, in their order.
    float radioScale (int slot);
}
