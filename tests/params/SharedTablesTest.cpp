/*
 * Checks the constant tables shared across the program and the small functions that read them:
 * effect names and labels, the hosted-instrument catalogue, bank name decoding, controller names,
 * menus, category tags and preset name cleaning. Many of these tables are parallel arrays tied
 * together only by position, so the tests pin sizes, end entries and rows whose shift by one would
 * show. A catalogue row found by name is the key to the other catalogue columns, with -1 for no
 * row, and the readers are tested with that and other invalid values.
 */
#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "params/SharedTables.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace
{

//==============================================================================
// Effect names and labels

juce::String fxLabel (int type, int param)
{
    // Labels lie in one flat list, ten to a type, so type 7, parameter 4 is entry 74.
    return displayFxLabelStr[kFxLabelsPerType * type + param];
}

TEST (SharedTablesEffects, ArraysHoldEveryEntryUpToTheNullEnd)
{
    // 33 types with ten labels each make 330. A comma missing between two string literals would
    // join them without a compile error, and the count is what shows it.
    EXPECT_EQ (displayFxTypeStr.size(), 33);
    EXPECT_EQ (fxTypeStr.size(), 33);
    EXPECT_EQ (displayFxLabelStr.size(), 330);

    // The null directly after the last entry marks the end for readers that are given no length.
    EXPECT_EQ (displayFxTypeStrC[33], nullptr);
    EXPECT_EQ (fxTypeStrC[33], nullptr);
    EXPECT_EQ (displayFxLabelStrC[330], nullptr);
}

TEST (SharedTablesEffects, TypeNamesAtTheEndsAndOutOfRange)
{
    EXPECT_EQ (displayFxTypeStr[0], "None");
    EXPECT_EQ (displayFxTypeStr[26], "Clampa");
    EXPECT_EQ (displayFxTypeStr[32], "AutoWah");

    // Readers rely on positions outside the array giving the empty text.
    EXPECT_EQ (displayFxTypeStr[33], "");
    EXPECT_EQ (displayFxTypeStr[-1], "");
    EXPECT_EQ (displayFxLabelStr[330], "");
}

TEST (SharedTablesEffects, NoneHasNoUsedParameter)
{
    for (int p = 0; p < kFxLabelsPerType; ++p)
    {
        SCOPED_TRACE (p);
        EXPECT_EQ (fxLabel (0, p), "-");
    }
}

TEST (SharedTablesEffects, OnlyTheExpectedTypesUseAllTenParameters)
{
    // A row shifted by one label would break this set as well as the knobs.
    std::set<int> allTen;

    // "-" marks an unused parameter, so a type uses all ten exactly when its last label is
    // something else.
    for (int t = 0; t < fxTypeCount; ++t)
        if (fxLabel (t, 9) != "-")
            allTen.insert (t);

    EXPECT_EQ (allTen, (std::set<int> { 2, 4, 6, 29, 31 }));
}

TEST (SharedTablesEffects, LabelsDependOnTypeAndPosition)
{
    struct Case { int type; int param; const char* label; };

    // Picks neighbouring types whose labels differ at the same position, and the last used label
    // of a type together with the "-" after it, so that a shift in either direction is caught.
    const std::vector<Case> cases
    {
        { 7, 4, "Spread" },      // switching Chorus ...
        { 11, 4, "Feedback" },   // ... to Flanger renames parameter 4
        { 13, 8, "-" },          // Phaser has no ninth parameter ...
        { 14, 8, "Q" },          // ... Ana. Phaser has
        { 14, 9, "-" },
        { 1, 0, "Length" },
        { 2, 0, "Left Delay" },
        { 31, 9, "Delay Vol" },
        { 32, 0, "Type" },
        { 32, 5, "Smooth" },
        { 32, 6, "-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + "/" + juce::String (c.param));
        EXPECT_EQ (fxLabel (c.type, c.param), c.label);
    }
}

TEST (SharedTablesEffects, UsedParametersComeFirst)
{
    // The effects page lays knobs out in parameter order; no type leaves a gap.
    for (int t = 0; t < fxTypeCount; ++t)
    {
        SCOPED_TRACE (t);
        bool seenUnused = false;

        for (int p = 0; p < kFxLabelsPerType; ++p)
        {
            const bool unused = fxLabel (t, p) == "-";
            // Fails when a used label follows a "-". Thus the first "-" of a type also tells how
            // many parameters it uses.
            EXPECT_FALSE (seenUnused && ! unused) << "parameter " << p;
            seenUnused = seenUnused || unused;
        }
    }
}

//==============================================================================
// Hosted-instrument catalogue

TEST (SharedTablesCatalogue, ListsHoldAllRows)
{
    // The columns must have the same length, since one row number indexes all of them.
    EXPECT_EQ (pluginNames.size(), 34);
    EXPECT_EQ (extNames.size(), 34);

    EXPECT_EQ (pluginNamesC[34], nullptr);
    EXPECT_EQ (extNamesC[34], nullptr);
    EXPECT_EQ (pluginIconWordsC[34], nullptr);
}

TEST (SharedTablesCatalogue, LookupIsExactAndCaseSensitive)
{
    struct Case { const char* name; int row; };

    // A stray space, another letter case or a shortened name finds nothing, and a name that begins
    // with another product's name, such as "Thudra-BD", gets its own row.
    const std::vector<Case> cases
    {
        { "Tarvel", 0 },
        { "Thudra", 9 },
        { "thudra", -1 },
        { "Thudra ", -1 },
        { " Thudra", -1 },
        { "Thudra-BD", 11 },
        { "Thudra2", 24 },
        { "Marauk-PL", 8 },
        { "Ceranth 3", 28 },
        { "Ceranth3", -1 },   // the short word is not a product name
        { "Twangel", 33 },
        { "", -1 },
        { "Unknown", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (findCatalogueRow (c.name), c.row);
    }
}

TEST (SharedTablesCatalogue, LookupFindsFirstRowAndNeverTheDuplicates)
{
    for (int row = 0; row < kCatalogueRowCount; ++row)
    {
        SCOPED_TRACE (row);
        const int found = findCatalogueRow (pluginNames[row]);

        EXPECT_NE (found, 10);
        EXPECT_NE (found, 12);
        EXPECT_NE (found, 25);

        // Rows 10, 12 and 25 carry the same name as the row before them, so the search from the
        // top stops one row earlier. Inserting a catalogue row moves these numbers.
        const bool isDuplicate = row == 10 || row == 12 || row == 25;
        EXPECT_EQ (found, isDuplicate ? row - 1 : row);
    }
}

TEST (SharedTablesCatalogue, DuplicateRowsRepeatTheirOriginalInEveryColumn)
{
    // A lookup returns the original, but code holding a row number may still read the duplicate.
    // Equal columns make both give the same result.
    for (const auto& [duplicate, original] : std::vector<std::pair<int, int>> { { 10, 9 }, { 12, 11 }, { 25, 24 } })
    {
        SCOPED_TRACE (duplicate);
        EXPECT_EQ (pluginNames[duplicate], pluginNames[original]);
        EXPECT_EQ (extNames[duplicate], extNames[original]);
        EXPECT_STREQ (pluginIconWordsC[duplicate], pluginIconWordsC[original]);
        EXPECT_EQ (kBankName[duplicate], kBankName[original]);
        EXPECT_EQ (kMaxVar[duplicate], kMaxVar[original]);
        EXPECT_EQ (isBankFolderInstrument (duplicate), isBankFolderInstrument (original));

        for (int j = 0; j < kEasyControlCount; ++j)
            EXPECT_EQ (easyParamsDefault[duplicate][j], easyParamsDefault[original][j]) << "Easy " << j;
    }
}

TEST (SharedTablesCatalogue, BankFolderRows)
{
    // The complete set, so a row that is missing from it and a row too many both fail.
    const std::set<int> expected { 1, 4, 6, 7, 16, 18, 19, 20, 21, 22, 23, 24, 25,
                                   26, 27, 28, 29, 30, 31, 32, 33 };

    for (int row = 0; row < kCatalogueRowCount; ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (isBankFolderInstrument (row), expected.count (row) == 1);
    }
}

// The row named for "Ceranth 3" is the row a lookup of that product finds,
// and one that keeps its banks as folders.
TEST (SharedTablesCatalogue, CeranthRowIsTheRowOfItsProduct)
{
    EXPECT_EQ (pluginNames[kCeranthRow], "Ceranth 3");
    EXPECT_EQ (findCatalogueRow ("Ceranth 3"), kCeranthRow);
    EXPECT_TRUE (isBankFolderInstrument (kCeranthRow));
}

TEST (SharedTablesCatalogue, BankFolderTestRejectsInvalidRows)
{
    // Bit 34 and beyond are clear anyway, but shifting by 64 or a negative
    // amount would be undefined: these must be rejected before the shift.
    for (int row : { -1, 34, 35, 63, 64, 100, INT_MIN, INT_MAX })
    {
        // 34 is the first row past the catalogue; 63, 64 and the extreme ints lie at or beyond the
        // limits of a 64-bit shift.
        SCOPED_TRACE (row);
        EXPECT_FALSE (isBankFolderInstrument (row));
    }
}

TEST (SharedTablesCatalogue, ShortWords)
{
    // Light editions share the layout files of their full product.
    EXPECT_EQ (extNames[8], extNames[5]);
    EXPECT_EQ (extNames[17], extNames[2]);
    EXPECT_EQ (extNames[8], "marauk");
    EXPECT_EQ (extNames[17], "ossel");

    // From row 26 on the short word is the product name, case included,
    // except that "Ceranth 3" drops its space.
    for (int row = 26; row < kCatalogueRowCount; ++row)
    {
        SCOPED_TRACE (row);
        // Also holds for "Ceranth 3", whose space is removed. The stricter comparison below then
        // shows that the other names in this group have no space to drop.
        EXPECT_EQ (extNames[row], pluginNames[row].removeCharacters (" "));
        if (row != 28)
        {
            EXPECT_EQ (extNames[row], pluginNames[row]);
        }
    }

    EXPECT_EQ (extNames[28], "Ceranth3");
    EXPECT_EQ (extNames[26], "Tetrin");
}

TEST (SharedTablesCatalogue, IconNames)
{
    struct Case { int row; const char* colour; const char* grey; };

    // The names are built around the icon word: "ico_" or "ico_gray_", the word, then "_png". Rows
    // just outside either end give an empty name, not a prefix without a word.
    const std::vector<Case> cases
    {
        { 0, "ico_tarvel_png", "ico_gray_tarvel_png" },
        { 3, "ico_ossel_2_png", "ico_gray_ossel_2_png" },
        { 11, "ico_thudra_bd_png", "ico_gray_thudra_bd_png" },
        { 19, "ico_brusk_kick_png", "ico_gray_brusk_kick_png" },
        { 27, "ico_tetrin_ii_png", "ico_gray_tetrin_ii_png" },
        { 29, "ico_fen2x_png", "ico_gray_fen2x_png" },
        { 33, "ico_twangel_png", "ico_gray_twangel_png" },
        { -1, "", "" },
        { 34, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (pluginIconName (c.row), c.colour);
        EXPECT_EQ (pluginGrayIconName (c.row), c.grey);
    }

    // Image names are lower case even where the short word is not.
    for (int row = 0; row < kCatalogueRowCount; ++row)
    {
        const juce::String word (pluginIconWordsC[row]);
        EXPECT_EQ (word, word.toLowerCase()) << "row " << row;
    }
}

TEST (SharedTablesCatalogue, StateSizeHints)
{
    // The table has two spare zero entries past the 34 rows, so an estimate that relied on the
    // hint alone could read them without noticing that the row is invalid.
    EXPECT_EQ (kMaxVar[34], 0);
    EXPECT_EQ (kMaxVar[35], 0);

    for (int row = 0; row < kCatalogueRowCount; ++row)
        EXPECT_GT (kMaxVar[row], 0) << "row " << row;
}

TEST (SharedTablesCatalogue, StateSizeEstimate)
{
    struct Case { int row; int numPrograms; juce::int64 expected; };

    // A program is counted as 4 bytes for each unit of the row's hint plus 32. Row 0 with 128
    // programs gives (4 * 1024 + 32) * 128 = 528384.
    const std::vector<Case> cases
    {
        { 0, 128, (4 * 1024 + 32) * 128 },
        { 9, 1, 4 * 10000 + 32 },
        { 24, 128, (4 * 32768 + 32) * 128 },
        // Would overflow 32 bits: the product must be formed in 64 bits.
        { 24, INT_MAX, (juce::int64) (4 * 32768 + 32) * (juce::int64) INT_MAX },
        { 0, 0, 0 },
        { -1, 128, 0 },   // no row: the size stays 0
        { 34, 128, 0 },   // the spare hint entries belong to no row
        { INT_MIN, 128, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " x " + juce::String (c.numPrograms));
        EXPECT_EQ (estimatedStateSize (c.row, c.numPrograms), c.expected);
    }

    // Stated apart from the table so that the result is seen to pass the 32-bit limit, whatever
    // type the expected value was computed in.
    EXPECT_GT (estimatedStateSize (24, INT_MAX), (juce::int64) INT_MAX);
}

TEST (SharedTablesCatalogue, UnknownNameGivesNothing)
{
    // Follows a failed lookup through the readers as a caller would: -1 goes in unchecked and
    // comes out as false, 0 or an empty text.
    const int row = findCatalogueRow ("Not An Instrument");

    EXPECT_EQ (row, -1);
    EXPECT_FALSE (isBankFolderInstrument (row));
    EXPECT_EQ (estimatedStateSize (row, 128), 0);
    EXPECT_EQ (pluginIconName (row), "");
    EXPECT_EQ (pluginGrayIconName (row), "");
    EXPECT_EQ (extNames[row], "");
}

TEST (SharedTablesCatalogue, BankNameParametersAndEasyDefaults)
{
    EXPECT_EQ (kBankName[findCatalogueRow ("Thudra")], 9250);
    EXPECT_EQ (kBankName[findCatalogueRow ("Tarvel2")], 128);
    // The first cell of the first row and a cell of the last one, so that a value dropped or added
    // in between shifts what is read at the end.
    EXPECT_EQ (easyParamsDefault[0][0], 946);
    EXPECT_EQ (easyParamsDefault[33][11], 8);
}

//==============================================================================
// Bank name spelled by hosted parameter values

// How an instrument stores a character: the middle of its 1/256 step.
float encodeChar (int c)
{
    // The half step makes up for the decoder's scale of 255.9, which is a little below 256. 'A' is
    // 65.5 / 256, and times 255.9 that is about 65.47, which truncates to 65.
    return ((float) c + 0.5f) / 256.0f;
}

std::vector<float> encodeName (const char* text)
{
    // Positions after the text stay 0, which decodes to code 0 and ends the name. A text of full
    // length has no such end mark.
    std::vector<float> values ((size_t) kBankNameLength, 0.0f);

    for (size_t i = 0; i < values.size() && text[i] != 0; ++i)
        values[i] = encodeChar ((unsigned char) text[i]);

    return values;
}

TEST (SharedTablesBankName, DecodesUpToTheFirstUnprintableCharacter)
{
    const char* const full38 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijk";
    ASSERT_EQ (std::strlen (full38), (size_t) kBankNameLength);

    struct Case
    {
        const char* name;
        std::vector<float> values;
        const char* expected;
    };

    // Encodes a text and then replaces one position. The index may lie just past the text, as in
    // the "A B" case, where 127 becomes a fourth character.
    auto withAt = [] (const char* text, size_t index, float value)
    {
        auto values = encodeName (text);
        values[index] = value;
        return values;
    };

    // Codes 32 to 127 are kept and the first one outside ends the name. A value of 1.0 becomes 255
    // and so ends it too. NaN, infinity and 1e30 have no int value, and converting them is
    // undefined in C++, so they need a check before the conversion.
    const std::vector<Case> cases
    {
        { "plain", encodeName ("Factory"), "Factory" },
        { "all 38 printable", encodeName (full38), full38 },
        { "empty", encodeName (""), "" },
        { "space and 127 are kept", withAt ("A B", 3, encodeChar (127)), "A B\x7f" },
        { "below 32 ends", withAt ("Bank 1", 2, encodeChar (31)), "Ba" },
        { "above 127 ends", withAt ("Bank 1", 2, encodeChar (128)), "Ba" },
        { "full value ends", withAt ("Bank 1", 0, 1.0f), "" },
        { "negative ends", withAt ("Bank 1", 1, -0.5f), "B" },
        { "NaN ends", withAt ("Bank 1", 1, std::numeric_limits<float>::quiet_NaN()), "B" },
        { "infinity ends", withAt ("Bank 1", 1, std::numeric_limits<float>::infinity()), "B" },
        { "huge ends", withAt ("Bank 1", 1, 1.0e30f), "B" },
        { "text after a stop is ignored", withAt (full38, 5, 0.0f), "ABCDE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The function receives a bare pointer, so the length has to be right before the call.
        ASSERT_EQ (c.values.size(), (size_t) kBankNameLength);
        EXPECT_EQ (bankNameFromParameterValues (c.values.data()), juce::String (c.expected));
    }
}

TEST (SharedTablesBankName, UsesTheTruncatingScale)
{
    // c = int (v * 255.9): the exact code / 256 lands just below the code.
    std::vector<float> values ((size_t) kBankNameLength, 0.0f);
    // 66 / 256 * 255.9 is about 65.97, which truncates to 65: "A", although 66 is the code of "B".
    // Rounding would give the other letter.
    values[0] = 66.0f / 256.0f;

    EXPECT_EQ (bankNameFromParameterValues (values.data()), "A");
}

TEST (SharedTablesBankName, NeverReadsMoreThan38Values)
{
    // 39 printable values: the 39th must be ignored.
    std::vector<float> values ((size_t) kBankNameLength + 1, encodeChar ('x'));
    // With no unprintable character among the values, only the length limit can end the name.
    EXPECT_EQ (bankNameFromParameterValues (values.data()).length(), kBankNameLength);
}

TEST (SharedTablesBankName, NullGivesEmptyName)
{
    EXPECT_EQ (bankNameFromParameterValues (nullptr), "");
}

//==============================================================================
// MIDI controller names

TEST (SharedTablesControllers, NamedEntries)
{
    EXPECT_EQ (std::size (ccNames), (size_t) 128);

    struct Case { int cc; const char* name; };

    // In MIDI, controllers 32 to 63 carry the fine part of controllers 0 to 31. The pairs 0 and
    // 32, 7 and 39, and 1 and 33 check that both halves of the table line up.
    const std::vector<Case> cases
    {
        { 0, "Bank Sel MSB" },
        { 32, "Bank Sel" },
        { 7, "Volume MSB" },
        { 39, "Volume" },
        { 1, "Mod Wheel MSB" },
        { 33, "Mod Wheel" },
        { 64, "Hold (on/off)" },
        { 66, "Sustenuto (on/off)" },
        { 98, "Non-reg Parameter LSB" },
        { 122, "Local Keyboard (on/off)" },
        { 127, "Poly Operation" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cc);
        EXPECT_EQ (ccNames[c.cc], c.name);
    }
}

TEST (SharedTablesControllers, UnnamedControllersShowTheirNumber)
{
    std::set<int> unnamed { 3, 9, 14, 15, 35, 41 };

    for (const auto& [first, last] : std::vector<std::pair<int, int>> { { 20, 31 }, { 46, 63 }, { 84, 90 }, { 102, 119 } })
        for (int cc = first; cc <= last; ++cc)
            unnamed.insert (cc);

    // Guards the list itself: 6 single numbers plus ranges of 12, 18, 7 and 18 make 61.
    ASSERT_EQ (unnamed.size(), (size_t) 61);

    for (int cc = 0; cc < kCcNameCount; ++cc)
    {
        // Both directions are tested: an unnamed controller shows exactly its own number, and a
        // named one must not look like a numbered entry.
        SCOPED_TRACE (cc);

        if (unnamed.count (cc) == 1)
            EXPECT_EQ (ccNames[cc], "CC " + juce::String (cc));
        else
            EXPECT_FALSE (ccNames[cc].startsWith ("CC ")) << ccNames[cc];
    }
}

//==============================================================================
// Menus

TEST (SharedTablesMenus, FolderAndPresetCommands)
{
    EXPECT_EQ (std::size (FolderMenuCommands), (size_t) 3);
    EXPECT_EQ (std::size (PresetMenuCommands), (size_t) 5);

    // Commands are recognised by text through item id - 1.
    EXPECT_EQ (FolderMenuCommands[0], "new folder");
    EXPECT_EQ (FolderMenuCommands[2], "delete folder");
    EXPECT_EQ (PresetMenuCommands[0], "new preset");
    EXPECT_EQ (PresetMenuCommands[3], "load preset");
    EXPECT_EQ (PresetMenuCommands[4], "save preset");
}

TEST (SharedTablesMenus, ContextMenuItemIds)
{
    EXPECT_EQ (DEFAULT_MENU_STR[16], nullptr);

    // Three empty entries in front let the first shown entry have the same number as its id, 3.
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ (DEFAULT_MENU_STR[i], "") << "entry " << i;

    // The menu shows entries 3..15; "-" is a separator that takes no id.
    std::vector<std::pair<juce::String, int>> items;
    int separators = 0;
    int nextId = 3;

    // The separator uses up an entry but no id, so ids after it are one below the entry number:
    // the last entry, 15, has id 14.
    for (int i = 3; i < 16; ++i)
    {
        if (juce::String (DEFAULT_MENU_STR[i]) == "-")
            ++separators;
        else
            items.emplace_back (DEFAULT_MENU_STR[i], nextId++);
    }

    EXPECT_EQ (separators, 1);
    ASSERT_EQ (items.size(), (size_t) 12);
    EXPECT_EQ (items.front(), std::make_pair (juce::String ("Set To Default"), 3));
    EXPECT_EQ (items[7], std::make_pair (juce::String ("Set Value"), 10));
    EXPECT_EQ (items[8], std::make_pair (juce::String ("Latch To Midi"), 11));
    EXPECT_EQ (items.back(), std::make_pair (juce::String ("Clear Midi"), 14));
}

TEST (SharedTablesMenus, MultiControlTargets)
{
    struct Case { int menuId; int parameter; };

    // Ids count from 1 with 18 to a layer. 60 - 1 = 3 * 18 + 5 is the sixth item of layer 3, at
    // 241 + 3 * 200 = 841. INT_MIN has no predecessor in int, so the range test must come before
    // any subtraction.
    const std::vector<Case> cases
    {
        { 1, 232 },     // layer 0, Volume
        { 6, 241 },     // layer 0, FX4 Send
        { 7, 310 },     // layer 0, Easy Parameter 1
        { 18, 321 },    // layer 0, Easy Parameter 12
        { 19, 432 },    // layer 1, Volume
        { 60, 841 },    // layer 3, FX4 Send
        { 72, 921 },    // layer 3, Easy Parameter 12
        { 0, -1 },      // no target
        { -5, -1 },
        { 73, -1 },
        { 100000, -1 },
        { INT_MIN, -1 },
        { INT_MAX, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menuId);
        EXPECT_EQ (multiControlTargetParameter (c.menuId), c.parameter);
    }

    // The names hold the items of one layer, so entry 17 is the last of the 18 and serves ids 18,
    // 36, 54 and 72.
    EXPECT_STREQ (multiLayerMenuNames[0], "Volume");
    EXPECT_STREQ (multiLayerMenuNames[17], "Easy Parameter 12");
}

//==============================================================================
// Preset category tags and the category pane

const char* tagText (int tag)
{
    // Tags are numbered through three sections of 22. Tag 65 is section 2, entry 21. The result
    // may be null, so callers must check it before using it as text.
    return CAT_TYPE_STR[tag / kCategorySectionSize][tag % kCategorySectionSize];
}

TEST (SharedTablesCategories, TagTexts)
{
    // Tags 21 and 43 are the last entries of the first two sections and have no text; the third
    // section is filled to its end.
    EXPECT_EQ (tagText (21), nullptr);
    EXPECT_EQ (tagText (43), nullptr);
    EXPECT_STREQ (tagText (65), "22");
    EXPECT_STREQ (tagText (0), "Lead");
    EXPECT_STREQ (tagText (11), "Chord");
    EXPECT_STREQ (tagText (38), "Riser");
    EXPECT_STREQ (tagText (44), "Dark");

    for (int tag = 0; tag < kCategoryTagCount; ++tag)
        if (tag != 21 && tag != 43)
        {
            EXPECT_NE (tagText (tag), nullptr) << "tag " << tag;
        }
}

TEST (SharedTablesCategories, TagStorageParameter)
{
    // Tag t is flag t % 11 of parameter 10 + t / 11. For tag 65 that is flag 10 of parameter 10 +
    // 5 = 15.
    EXPECT_EQ (CATEGORY_TAG_STATE[11], 11);   // "Chord": flag 0 of parameter 11
    EXPECT_EQ (CATEGORY_TAG_STATE[65], 15);   // last tag: flag 10 of parameter 15
    EXPECT_EQ (CATEGORY_TAG_STATE[0], 10);
    EXPECT_EQ (CATEGORY_TAG_STATE[10], 10);

    // Eleven flags per parameter: a parameter never holds more than eleven tags.
    for (int tag = 0; tag < kCategoryTagCount; ++tag)
        EXPECT_EQ (CATEGORY_TAG_STATE[tag], 10 + tag / 11) << "tag " << tag;
}

TEST (SharedTablesCategories, PaneShowsOnlyNamedLeadingTags)
{
    std::set<int> shown;

    for (int c = 0; c < kCategoryColumnCount; ++c)
    {
        SCOPED_TRACE (c);
        const int section = CAT_COLUMN_SECTION[c];
        // Fatal checks, because the section indexes the text table in the loop below.
        ASSERT_GE (section, 0);
        ASSERT_LT (section, 3);

        for (int row = 0; row < CAT_COLUMN_TAG_LIMIT[c]; ++row)
        {
            const int entry = CAT_COLUMN_OFFSET[c] + row;
            // A column must end inside its section; one entry further would already belong to the
            // next one.
            ASSERT_LT (entry, kCategorySectionSize);
            ASSERT_NE (CAT_TYPE_STR[section][entry], nullptr) << "entry " << entry;
            shown.insert (kCategorySectionSize * section + entry);
        }

        // The edge tables hold the columns of layout 0 followed by those of layout 1. A start at
        // or past its end would leave the column without width.
        for (int layout = 0; layout < 2; ++layout)
            EXPECT_LT (CAT_COLUMN_START[kCategoryColumnCount * layout + c],
                       CAT_COLUMN_END[kCategoryColumnCount * layout + c]) << "layout " << layout;
    }

    // A set drops repeated tags, so two columns that overlapped would lower this count.
    EXPECT_EQ (shown.size(), (size_t) 38);
    EXPECT_EQ (shown.count (22 + 16), 0u);   // "Riser"
    EXPECT_EQ (shown.count (22 + 17), 0u);   // "DownRiser"
    EXPECT_EQ (shown.count (16), 1u);        // "Misc"
    EXPECT_EQ (shown.count (22 + 15), 1u);   // "Clampa FX"
    EXPECT_EQ (shown.count (44 + 4), 1u);    // "FX"
    EXPECT_EQ (shown.count (44 + 5), 0u);    // wheel tags are not shown

    // Edges are cut to whole pane units before scaling.
    EXPECT_EQ ((int) CAT_COLUMN_START[3], 403);
}

//==============================================================================
// Preset names

TEST (SharedTablesPresetNames, RemovesEveryBannedCharacter)
{
    // The ten are the characters of the second case below: backslash, slash, colon, asterisk,
    // question mark, double quote, both angle brackets, bar and apostrophe.
    EXPECT_EQ (std::strlen (bannedChars), (size_t) 10);

    struct Case { juce::String typed; juce::String expected; };

    // Characters are removed, not replaced, so a name made up of banned ones becomes empty and
    // callers must expect that. Spaces stay. In the accented case the literal is split before
    // "Bar", because B and a are hex digits and would be read as part of the escape.
    const std::vector<Case> cases
    {
        { "a/b:c?", "abc" },
        { "\\/:*?\"<>|'", "" },
        { "It's \"big\" <1>|2\\3*", "Its big 123" },
        { "Plain Name 42", "Plain Name 42" },
        { "", "" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9/Bar")), juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9" "Bar")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (removeBannedChars (c.typed), c.expected);
    }
}

} // namespace
