#include "SharedTables.h"

//==============================================================================
// Menu commands. Chosen items are recognised by comparing their text with
// these entries, so the texts double as command identifiers.

const juce::String FolderMenuCommands[3] =
{
    "new folder",
    "rename folder",
    "delete folder"
};

const juce::String PresetMenuCommands[5] =
{
    "new preset",
    "rename preset",
    "delete preset",
    "load preset",
    "save preset"
};

// The first three entries are placeholders for the menu's header lines; the
// menu shows entries 3..15, turning "-" into a separator.
const char* const DEFAULT_MENU_STR[16 + 1] =
{
    "",
    "",
    "",
    "Set To Default",
    "Set To Minimum",
    "Set To Maximum",
    "Set To Mid",
    "Set To Random",
    "Increase",
    "Decrease",
    "Set Value",
    "-",
    "Latch To Midi",
    "Unlatch Midi",
    "Set Midi CC",
    "Clear Midi",
    nullptr
};

//==============================================================================
// Multi-control targets inside one layer. Tags are layer-0 parameter indices:
// volume, pan, the four effect sends and the twelve Easy values.

const char* const multiLayerMenuNames[kMultiLayerTargetCount] =
{
    "Volume",
    "Pan",
    "FX1 Send",
    "FX2 Send",
    "FX3 Send",
    "FX4 Send",
    "Easy Parameter 1",
    "Easy Parameter 2",
    "Easy Parameter 3",
    "Easy Parameter 4",
    "Easy Parameter 5",
    "Easy Parameter 6",
    "Easy Parameter 7",
    "Easy Parameter 8",
    "Easy Parameter 9",
    "Easy Parameter 10",
    "Easy Parameter 11",
    "Easy Parameter 12"
};

const int multiLayerMenuTags[kMultiLayerTargetCount] =
{
    232, 233, 238, 239, 240, 241,
    310, 311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 321
};

int multiControlTargetParameter (int menuId) noexcept
{
    constexpr int numLayers = 4;
    constexpr int parametersPerLayer = 200;

    // Menu ids come back from hosts and saved files, so anything outside the
    // menu maps to "no target" instead of indexing past the table.
    if (menuId < 1 || menuId > numLayers * kMultiLayerTargetCount)
        return -1;

    const int item  = menuId - 1;
    const int layer = item / kMultiLayerTargetCount;

    return parametersPerLayer * layer + multiLayerMenuTags[item % kMultiLayerTargetCount];
}

//==============================================================================
// Preset category tags. A tag's number (22 * section + entry) is what presets
// store, so entries keep their positions even where they are only placeholders.

const char* const CAT_TYPE_STR[3][kCategorySectionSize] =
{
    {
        "Lead", "Bass", "Sub Bass", "Synth", "Key", "Arp-Seq", "Arp", "Seq",
        "SFX", "Drum", "Perc", "Chord", "Pad", "Acoustic Instr.", "Velocity Layer",
        "Split Layer", "Misc", "19", "20", "21", "22", nullptr
    },
    {
        "Synced", "XY Live", "XY Synced", "Slow", "Fast", "Percussive", "Spacey",
        "Drone", "Short Attack", "Long Attack", "Short Release", "Long Release",
        "Mono", "Legato", "Poly", "Clampa FX", "Riser", "DownRiser", "20", "21",
        "22", nullptr
    },
    {
        "Dark", "Bright", "Distorted", "Clean", "FX", "Mod Wheel Timbre Change",
        "Pitch Wheel Timbre Change", "08", "09", "10", "11", "12", "13", "14",
        "15", "16", "17", "18", "19", "20", "21", "22"
    }
};

// Eleven tag flags are packed into each preset parameter, starting at
// parameter 10: tag k lives in parameter 10 + k / 11 as flag k % 11.
const int CATEGORY_TAG_STATE[kCategoryTagCount] =
{
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15
};

// The pane shows only the leading entries of each section; the rest of the
// table (including "Riser" and "DownRiser") is kept for stored tag numbers.
const int CAT_COLUMN_TAG_LIMIT[kCategoryColumnCount] = { 10,  7, 10,  6,  5 };
const int CAT_COLUMN_SECTION  [kCategoryColumnCount] = {  0,  0,  1,  1,  2 };
const int CAT_COLUMN_OFFSET   [kCategoryColumnCount] = {  0, 10,  0, 10,  0 };

const float CAT_COLUMN_START[2 * kCategoryColumnCount] =
{
    6.0f, 137.0f, 273.0f, 403.9f, 530.0f,  // layout 0
    7.0f, 156.0f, 309.0f, 457.0f, 600.0f   // layout 1
};

const float CAT_COLUMN_END[2 * kCategoryColumnCount] =
{
    118.0f, 247.0f, 384.0f, 506.0f, 644.0f,  // layout 0
    137.0f, 282.0f, 438.0f, 572.0f, 797.0f   // layout 1
};

//==============================================================================
// Characters that are not allowed in file names on at least one platform.

const char bannedChars[10 + 1] = "\\/:*?\"<>|'";

juce::String removeBannedChars (const juce::String& name)
{
    return name.removeCharacters (bannedChars);
}
