#pragma once

// Constant tables shared by the parameter store, the editor and the layers:
// effect names and labels, the hosted-instrument catalogue, MIDI controller
// names, menu texts, preset category tags and a few colours.
//
// Everything here is written once before main() runs and only read
// afterwards, so any thread may read it without locking. The C-string tables
// are constant-initialised; the string arrays are built from them during
// static initialisation. The helper functions read the C-string tables only,
// so they are safe even from another file's static initialiser.
//
// Only juce_core is needed: colours are plain ARGB words so that code without
// the graphics module (tests, the audio side) can use this header.

#include "dsp/FxType.h"

#include <juce_core/juce_core.h>

//==============================================================================
// Sizes

constexpr int kFxLabelsPerType       = 10;  // effect parameters per unit
constexpr int kCatalogueRowCount     = 34;  // rows of the hosted-instrument catalogue
constexpr int kBankNameLength        = 38;  // hosted parameters spelling a bank name
constexpr int kEasyControlCount      = 12;  // Easy controls per layer
constexpr int kCcNameCount           = 128; // MIDI controller numbers
constexpr int kMultiLayerTargetCount = 18;  // multi-control targets per layer
constexpr int kCategoryTagCount      = 66;  // preset category tags
constexpr int kCategorySectionSize   = 22;  // tags per category section
constexpr int kCategoryColumnCount   = 5;   // columns of the category pane

//==============================================================================
// Effect types and their parameter labels

// Display name of effect type t (what the host shows), null-ended.
extern const char* const displayFxTypeStrC[fxTypeCount + 1];
extern const juce::StringArray displayFxTypeStr;

// Label of parameter p under effect type t at 10 * t + p; "-" marks an unused
// parameter (the effects page shows no knob for it). Null-ended.
extern const char* const displayFxLabelStrC[fxTypeCount * kFxLabelsPerType + 1];
extern const juce::StringArray displayFxLabelStr;

// Effect type names of the effects page menus; same texts and order as
// displayFxTypeStr, kept separate because the two are read by different code.
extern const char* const (&fxTypeStrC)[fxTypeCount + 1];
extern const juce::StringArray fxTypeStr;

//==============================================================================
// Hosted-instrument catalogue, one row per known product. Rows 10, 12 and 25
// duplicate rows 9, 11 and 24, so a name lookup never lands on them; only a
// walk over all rows (the plug-in scan) does.

// Product names; also the bundle file names the scan looks for. Null-ended.
extern const char* const pluginNamesC[kCatalogueRowCount + 1];
extern const juce::StringArray pluginNames;

// The row of "Ceranth 3": it keeps its banks as folders of its own and tells
// the current one through one of its parameters.
inline constexpr int kCeranthRow = 28;

// Short words: the extension of an instrument's layout files. Null-ended.
extern const char* const extNamesC[kCatalogueRowCount + 1];
extern const juce::StringArray extNames;

// Icon words: the embedded images are "ico_<word>_png" and "ico_gray_<word>_png".
// Null-ended.
extern const char* const pluginIconWordsC[kCatalogueRowCount + 1];

// Index of the first of the kBankNameLength hosted parameters that spell the
// instrument's current bank name. Row kCeranthRow keeps its banks as folders
// and never reads its entry.
extern const int kBankName[kCatalogueRowCount];

// Hosted parameter index of each Easy control by default.
extern const int easyParamsDefault[kCatalogueRowCount][kEasyControlCount];

// Parameter-count hint used to size the state of an instrument that reports
// an empty one. The two trailing entries belong to no row and are 0.
extern const int kMaxVar[kCatalogueRowCount + 2];

// Bit r set: row r keeps its programs as .fxp files in bank folders of its
// own and receives program changes as MIDI.
inline constexpr juce::uint64 kBankFolderInstruments = 0x3FFFD00D2ull;

// First row whose product name equals productName exactly (case-sensitive),
// or -1 when no row matches.
int findCatalogueRow (const juce::String& productName) noexcept;

// True only for a valid row whose bit is set in kBankFolderInstruments.
bool isBankFolderInstrument (int row) noexcept;

// (4 * kMaxVar[row] + 32) * numPrograms, computed in 64 bits; 0 without a
// valid row or with no programs.
juce::int64 estimatedStateSize (int row, int numPrograms) noexcept;

// Embedded image names of a row's colour and grey icons; empty for an
// invalid row.
juce::String pluginIconName (int row);
juce::String pluginGrayIconName (int row);

// Decodes a text that an instrument spells in its parameters, one character
// per value: each value v gives the character int(v * 255.9); the text ends at
// the first character outside 32..127 or after count values.
juce::String textFromParameterCodes (const float* values, int count);

// Decodes a bank name from the kBankNameLength hosted parameter values that
// start at kBankName[row]: each value v gives the character int(v * 255.9);
// the name ends at the first character outside 32..127. Null gives "".
juce::String bankNameFromParameterValues (const float* values38);

//==============================================================================
// MIDI controller names, indexed by controller number.

extern const juce::String ccNames[kCcNameCount];

//==============================================================================
// Menus

// Command items of the bank-folder and preset menus (item id = index + 1).
extern const juce::String FolderMenuCommands[3];
extern const juce::String PresetMenuCommands[5];

// Knob and slider context menu; entries 0..2 are empty and not shown, "-" is
// a separator. Null-ended.
extern const char* const DEFAULT_MENU_STR[16 + 1];

// Multi-control targets inside one layer: their names and their parameter
// index in layer 0 (layer L adds 200 * L).
extern const char* const multiLayerMenuNames[kMultiLayerTargetCount];
extern const int multiLayerMenuTags[kMultiLayerTargetCount];

// Target parameter of multi-control menu item id 1..72 (18 targets in each of
// four layers), or -1 for any other id: ids read from hosts or files must
// never index outside the table.
int multiControlTargetParameter (int menuId) noexcept;

//==============================================================================
// Preset category tags: tag k is entry k % 22 of section k / 22. Entry 21 of
// sections 0 and 1 is null; the all-digit texts are placeholders.

extern const char* const CAT_TYPE_STR[3][kCategorySectionSize];

// Preset parameter storing tag k (eleven tag flags per parameter).
extern const int CATEGORY_TAG_STATE[kCategoryTagCount];

// Category pane column c: rows shown, section and first entry shown.
extern const int CAT_COLUMN_TAG_LIMIT[kCategoryColumnCount];
extern const int CAT_COLUMN_SECTION[kCategoryColumnCount];
extern const int CAT_COLUMN_OFFSET[kCategoryColumnCount];

// Column edges in pane units at index 5 * layout + c (layouts 0 and 1).
extern const float CAT_COLUMN_START[2 * kCategoryColumnCount];
extern const float CAT_COLUMN_END[2 * kCategoryColumnCount];

//==============================================================================
// Preset names

// Characters that cannot appear in a preset file name.
extern const char bannedChars[10 + 1];

// name without any of the bannedChars.
juce::String removeBannedChars (const juce::String& name);

//==============================================================================
// Colours (ARGB)

inline constexpr juce::uint32 backSelect    = 0xFF303030; // highlighted popup-menu item
inline constexpr juce::uint32 backSelected  = 0xFF404040; // selected bank rows, presets, tags
inline constexpr juce::uint32 backSelected1 = 0xFF606060; // second highlight of the category pane
inline constexpr juce::uint32 maraGreen     = 0xFF2BC900; // EQ band 1
inline constexpr juce::uint32 maraBlue      = 0xFF0A6AA2; // EQ band 2
inline constexpr juce::uint32 maraRed       = 0xFFA40AC5; // EQ band 3
inline constexpr juce::uint32 maraDarkGreen = 0xFF134108; // EQ centre line
