#pragma once

#include "editor/LayoutTable.h"
#include "params/ParameterIndex.h"

// Where the effects page's widgets sit, as data: the view builds the page from
// this table and the image generator frames the units and the master EQ
// around the same rectangles.
//
// A coordinate is a sum of base terms, each scaled and rounded by itself: the
// unit's own origin, the steps of a row of like knobs and the shift of units
// 1 to 3 in the 2 x 2 grid. A negative term is subtracted after rounding its
// size, so a unit's left edges (all given 90 too far right) move back by the
// same whole number of pixels at every scale.
namespace FxLayout
{
    constexpr int numUnits = 4;
    constexpr int masterEq = 4;          // the unit number of the master EQ's items
    constexpr int numUnitKnobs = 52;     // volume, mix and pan of each unit, then ten effect parameters each
    constexpr int numEqSwitches = 6;
    constexpr int numEqKnobs = 11;

    enum class Kind
    {
        onSwitch,       // slot 0
        typeMenu,       // slot 0
        levelKnob,      // slot 0 volume, 1 mix, 2 pan
        levelCaption,   // slot as levelKnob; the widget draws its own text
        effectKnob,     // slot p - 1 for effect parameter p
        effectCaption,  // slot p - 1; the text follows the unit's type
        gateDisplay,    // slot 0, 1: the Clampa gate patterns over the knobs of parameters 6 to 9
        eqScreen,       // the master EQ's curve
        eqSwitch,       // slot 0..5: EQ on, bands 1..3 on, low-pass on, high-pass on (parameters 1300, 1301, 1305, 1309, 1313, 1315)
        eqKnob,         // slot 0..8: frequency, Q and gain of bands 1..3; 9, 10: low-pass and high-pass frequency
        outputCaption,  // slot 0: "OUTPUT"; the multi-output plug-in's only
        outputMenu      // slot 0: the unit's output bus; the multi-output plug-in's only
    };

    // An item: its kind, slot, text (a fixed caption's) and placement, which
    // names the image it draws with at first; a unit's left edges carry a
    // negative term.
    struct Item : LayoutTable::ItemBase<Kind>
    {
        int unit = 0;       // 0..3, masterEq for the EQ
        int parameter = -1; // the bound parameter, -1 for captions and the EQ screen
    };

    // Every widget of the page in the order the view creates them: per unit
    // its switch, menu, (in the plug-in) output caption and menu, level knobs
    // and captions, effect knobs and captions, gate displays; then the master EQ.
    const std::vector<Item>& items();

    // Items that only the multi-output plug-in's page has.
    constexpr bool isMultiOutputOnly (Kind kind) { return kind == Kind::outputCaption || kind == Kind::outputMenu; }

    // The item of this kind, unit and slot.
    const Item& find (Kind kind, int unit, int slot = 0);

    // An item's bounds at the window scale; imageSize gives an image's size as
    // the view holds it at that scale.
    using ImageSizeLookup = LayoutTable::ImageSizeLookup;
    juce::Rectangle<int> bounds (const Item& item, float scale, const ImageSizeLookup& imageSize);

    // The parameter of effect parameter p (1..10) of unit u.
    constexpr int effectParameter (int unit, int p) { return PARAM_FX_PARAMS + NUM_FX_UNITS * (p - 1) + unit; }
}
