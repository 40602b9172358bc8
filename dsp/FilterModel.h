#pragma once

// The models of the "Filter" effect type, in the order of its "Type" list: the
// number is what the type parameter stores, so an entry never moves. Each name
// follows the model's list entry; a second model of the same slope and kind
// ("12 LP2", "24 N2") ends in b.
enum FilterModel : int
{
    filterBypass = 0,   // "Bypass": the drive stage alone
    filterLowPass6,     // "6 LP"
    filterHighPass6,    // "6 HP"
    filterLowPass12,    // "12 LP"
    filterHighPass12,   // "12 HP"
    filterBandPass12,   // "12 BP"
    filterNotch12,      // "12 N"
    filterLowPass12b,   // "12 LP2"
    filterHighPass12b,  // "12 HP2"
    filterBandPass12b,  // "12 BP2"
    filterNotch12b,     // "12 N2"
    filterLowPass18,    // "18 LP"
    filterHighPass18,   // "18 HP"
    filterLowPass24,    // "24 LP"
    filterHighPass24,   // "24 HP"
    filterBandPass24,   // "24 BP"
    filterNotch24,      // "24 N"
    filterLowPass24b,   // "24 LP2"
    filterHighPass24b,  // "24 HP2"
    filterBandPass24b,  // "24 BP2"
    filterNotch24b,     // "24 N2"
    filterLowPass36,    // "36 LP"
    filterHighPass36,   // "36 HP"
    filterCombPlus,     // "Comb +"
    filterCombMinus,    // "Comb -"
    filterVox,          // "Vox"
    filterFormant2,     // "Form2"
    filterFormant4,     // "Form4"
    filterRingMod,      // "Ring"

    filterModelCount
};

static_assert (filterModelCount == 29, "the filter runs the bypass and 28 models");

// The "Type" parameter v selects int (filterModelValueScale * v). The list
// has one entry more than there are models, so v = 1 reaches a last "Ring"
// that the engine reads as the last model.
constexpr float filterModelValueScale = 29.99f;
