/*
 * Presses the pane at points given in base units and compares what the processor holds afterwards
 * with two tables of expected hits. writeBanks comes first: it fills three banks, loads the tables
 * and runs a search, so that open builds a pane with something to list. press then turns a base
 * point into pixels and sends a click, and the tests read search tags, tag parameters, load flags
 * and the change counter. The pane works on the processor's own state, so loops over the hit
 * tables put that state back before each press.
 */
#include <gtest/gtest.h>

#include "editor/CategoryManager.h"
#include "editor/ViewLayout.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"

#include <memory>
#include <optional>
#include <vector>

// The category pane on a real processor and real bank trees: which tag or
// preset each press reaches at both ends of the scale range, what a press does
// to the search, the current preset's tags and the load request, and what the
// pane draws where it matters.

namespace categoryPaneTest
{

using M = juce::ModifierKeys;

juce::MouseEvent paneEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at, mods);
}

using ChangeCounter = ComponentProbe::ChangeCounter;

// A point of the pane in base units (the smallest window); each press is
// placed at S(x), S(y) of the scale under test.
struct BasePoint
{
    float x, y;
};

// A tag as (section, tag); section -1: the press reaches no tag.
struct TagHit
{
    const char* where;
    BasePoint at;
    // Sections run from 0 to 2 with 22 tag places each. Drawn columns and stored bits divide a
    // section differently: column 0 ends at tag 9, but the first tag parameter reaches up to tag
    // 10.
    int section, tag;
    const char* name; // the tag's shown name, nullptr for none
};

// Tag columns lie at 6..118, 137..247, 273..384, 403..506 and 530..644 right
// of the grid origin (5, 20); rows are 15 high.
const std::vector<TagHit> tagHits {
    { "column 0 row 0", { 5 + 60, 20 + 7 }, 0, 0, "Lead" },
    { "column 0 row 9", { 5 + 60, 20 + 9 * 15 + 7 }, 0, 9, "Drum" },
    { "column 1 row 1", { 5 + 190, 20 + 15 + 7 }, 0, 11, "Chord" },
    { "column 1 row 2", { 5 + 190, 20 + 2 * 15 + 7 }, 0, 12, "Pad" },
    { "column 1 row 6", { 5 + 190, 20 + 6 * 15 + 7 }, 0, 16, "Misc" },
    { "column 2 row 4", { 5 + 330, 20 + 4 * 15 + 7 }, 1, 4, "Fast" },
    { "column 3 row 5", { 5 + 450, 20 + 5 * 15 + 7 }, 1, 15, "Clampa FX" },
    { "column 4 row 4", { 5 + 600, 20 + 4 * 15 + 7 }, 2, 4, "FX" },
    { "left of column 0", { 5 + 3, 20 + 7 }, -1, -1, nullptr },
    { "gap between columns 0 and 1", { 5 + 127, 20 + 7 }, -1, -1, nullptr },
    { "gap between columns 1 and 2", { 5 + 260, 20 + 15 + 7 }, -1, -1, nullptr },
    { "gap between columns 3 and 4", { 5 + 518, 20 + 7 }, -1, -1, nullptr },
    { "right of column 4", { 5 + 690, 20 + 7 }, -1, -1, nullptr },
    { "above the grid", { 5 + 60, 20 - 5 }, -1, -1, nullptr },
    { "column 0 below its last tag", { 5 + 60, 20 + 10 * 15 + 7 }, -1, -1, nullptr },
    { "column 1 below its last tag", { 5 + 190, 20 + 7 * 15 + 7 }, -1, -1, nullptr },
    { "column 3 below its last tag", { 5 + 450, 20 + 6 * 15 + 7 }, -1, -1, nullptr },
    { "column 4 below its last tag", { 5 + 600, 20 + 5 * 15 + 7 }, -1, -1, nullptr },
    { "between the tags and the list", { 5 + 60, 195 }, -1, -1, nullptr },
};

// A list press: the cell (column, row) it reaches, or column -1 for none.
// The list's cells are 180 x 15 from (5, 204).
struct ListHit
{
    const char* where;
    BasePoint at;
    int column, row;
};

// A column holds 25 entries. Set mode lists the 30 presets of Alpha and search mode 34 results, so
// in both modes column 1 is partly filled and column 2 is empty, and one table fits both.
const std::vector<ListHit> listHits {
    { "column 0 row 0", { 5 + 90, 204 + 7 }, 0, 0 },
    { "column 0 row 3", { 5 + 90, 204 + 3 * 15 + 7 }, 0, 3 },
    { "column 1 row 2", { 5 + 180 + 90, 204 + 2 * 15 + 7 }, 1, 2 },
    { "right end of column 0", { 5 + 177, 204 + 15 + 7 }, 0, 1 },
    { "left of the first column", { 2, 204 + 7 }, -1, -1 },
    { "column 2, beyond the list's end", { 5 + 360 + 90, 204 + 7 }, -1, -1 },
    { "right of the fourth column", { 5 + 720 + 3, 204 + 7 }, -1, -1 },
};

class CategoryPane : public ProcessorFixture
{
protected:
    // Members are destroyed in reverse order, so changes goes before pane. Taking the listener off
    // first keeps the pane from holding a pointer to a dead counter.
    ~CategoryPane() override
    {
        if (pane != nullptr)
            pane->removeChangeListener (&changes);
    }

    CategoryManager& open (float scale, bool searchMode)
    {
        processor.setScale (scale);
        // S() reads this field, so it must be set before the setSize call below.
        s = ViewLayout::layoutFactor (scale);
        pane = std::make_unique<CategoryManager> (&processor);
        pane->searchMode = searchMode;
        pane->setSize (S (732), S (597));
        // Added last, so that building and sizing the pane is not counted. A second call to open
        // replaces the pane, but the count carries on.
        pane->addChangeListener (&changes);
        return *pane;
    }

    int S (float v) const { return ViewLayout::scaled (v, s); }

    // S() gives whole pixels, so presses use the same rounding as the layout values the tests
    // derive with S().
    juce::Point<float> pixel (BasePoint p) const { return { (float) S (p.x), (float) S (p.y) }; }

    void press (BasePoint p, juce::ModifierKeys mods = M::leftButtonModifier)
    {
        pane->mouseDown (paneEvent (*pane, pixel (p), mods));
        pane->mouseUp (paneEvent (*pane, pixel (p), M()));
    }

    // Alpha holds P00 .. P29 (two list columns); Beta and Gamma a few tagged
    // presets, and Gamma the placeholder name that no search lists.
    void writeBanks()
    {
        BankTree tree (processor);

        // These presets have no tags, so one pressed search tag is enough to drop all thirty from
        // the results.
        for (int i = 0; i < 30; ++i)
            tree.writePreset ("Alpha", "P" + juce::String (i).paddedLeft ('0', 2));

        // The first two numbers are bit sets: 1 in the first is Lead (tag 0), and 2 in the second
        // is Pad (tag 12, bit 12 - 11 = 1).
        tree.writePreset ("Beta", "LeadPad", { 1, 2, 0, 0, 0, 0 });
        tree.writePreset ("Beta", "LeadOnly", { 1, 0, 0, 0, 0, 0 });
        tree.writePreset ("Gamma", "PadOnly", { 0, 2, 0, 0, 0, 0 });
        // The extra 4 gives this preset a third tag. A search for Lead and Pad must still find it,
        // so the tags have to be contained, not equal.
        tree.writePreset ("Gamma", "BothToo", { 1 | 4, 2, 0, 0, 0, 0 });
        // It has both tags, so only its name can be the reason when a search leaves it out.
        tree.writePreset ("Gamma", "-- Select Preset --", { 1, 2, 0, 0, 0, 0 });

        // Bank and preset are named before the tables load, and the search comes last, after the
        // tags have been scanned. P29 is the last entry, a start value that no press in listHits
        // leads to.
        processor.bankName = "Alpha";
        processor.presetName = "P29";
        processor.loadBankTable();
        processor.loadPresetTable();
        processor.scanBankPresetTag();
        processor.doSearchCategoryPreset ({});
    }

    juce::StringArray resultNames() const
    {
        juce::StringArray names;
        for (int i = 0; i < processor.searchResultCount; ++i)
            names.add (processor.searchResults[i].bankName + "/" + processor.searchResults[i].presetName);
        // Sorted, so that the comparisons do not depend on the order in which the search finds
        // presets. The bank in front keeps equal preset names from different banks apart.
        names.sort (true);
        return names;
    }

    int tagBits (int parameter) { return ParameterEncoding::decodeTags (processor.getParameter (parameter)); }

    void setTagBits (int parameter, int bits)
    {
        processor.setParameter (parameter, ParameterEncoding::encodeTags (bits));
    }

    std::array<int, 6> allTagBits()
    {
        std::array<int, 6> bits {};
        // The six tag parameters follow one another from PARAM_CATEGORY_TAGS, two for each
        // section.
        for (int i = 0; i < 6; ++i)
            bits[(size_t) i] = tagBits (PARAM_CATEGORY_TAGS + i);
        return bits;
    }

    // The pane drawn over black, so that every colour it draws reads as itself.
    juce::Image render()
    {
        juce::Image image (juce::Image::RGB, pane->getWidth(), pane->getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // paint is called directly, so the image shows what the pane itself draws and no child
        // components.
        pane->paint (g);
        return image;
    }

    float s = 1.0f;
    std::unique_ptr<CategoryManager> pane;
    ChangeCounter changes;
};

// Share of the pixels in r that have exactly this colour. The grey names'
// edges blend into the black to a few pixels of any darker grey, so an area
// without a fill still holds a handful.
float shareOf (const juce::Image& image, juce::Rectangle<int> r, juce::Colour colour)
{
    int hits = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            hits += image.getPixelAt (x, y).getARGB() == colour.getARGB() ? 1 : 0;
    // The jmax keeps an empty rectangle from dividing by zero; its share is then 0.
    return (float) hits / (float) juce::jmax (1, r.getWidth() * r.getHeight());
}

// The brightest channel value in r.
int brightest (const juce::Image& image, juce::Rectangle<int> r)
{
    int most = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            most = juce::jmax (most, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
        }
    return most;
}

// The shared highlight colours, as drawn.
const juce::Colour selectedFill (backSelected);
const juce::Colour selectionFill (backSelected1);

//==============================================================================
class CategoryPaneAtScale : public CategoryPane, public ::testing::WithParamInterface<float> {};

TEST_P (CategoryPaneAtScale, SearchModeTagPressesFlipOnlyTheShownTagUnderThePoint)
{
    writeBanks();
    open (GetParam(), true);

    for (auto& hit : tagHits)
    {
        SCOPED_TRACE (hit.where);
        // Without this, the tags of earlier rows would add up and the single 1 expected below
        // would not match.
        processor.searchTags.fill (0);
        processor.doSearchCategoryPreset ({});
        const int before = changes.count;
        const int allResults = processor.searchResultCount;

        press (hit.at);

        std::array<juce::uint8, 66> expected {};
        if (hit.section >= 0)
        {
            // Example: "Clampa FX" is section 1, tag 15, so its flag is 1 * 22 + 15 = 37 of the
            // 66.
            expected[(size_t) (hit.section * 22 + hit.tag)] = 1;
            EXPECT_STREQ (CAT_TYPE_STR[hit.section][hit.tag], hit.name);
        }

        EXPECT_EQ (processor.searchTags, expected);
        EXPECT_EQ (changes.count - before, hit.section >= 0 ? 1 : 0);

        // The search ran again for a flip: no test preset carries these tags
        // alone except Lead and Pad, so a flip changes the result count.
        if (hit.section < 0)
            EXPECT_EQ (processor.searchResultCount, allResults);
        else
            EXPECT_LT (processor.searchResultCount, allResults);

        // Both start at 0, which would mean "Lead". For a miss the expected value is -1, so the
        // call has to write its outputs even when it finds no tag.
        int section = 0, tag = 0;
        pane->getSectionTag ((float) S (hit.at.x) - (float) pane->gridLeft,
                             (float) S (hit.at.y) - (float) pane->gridTop, section, tag);
        EXPECT_EQ (section, hit.section);
        EXPECT_EQ (tag, hit.tag);
    }
}

TEST_P (CategoryPaneAtScale, SetModeTagPressesFlipTheTagsBitThroughThePlainSetter)
{
    writeBanks();
    open (GetParam(), false);
    // Attached once the banks are written and the pane is open, so the log holds nothing from the
    // setup.
    HostEventLog host (processor);
    const bool editedBefore = processor.presetEdited.load();

    for (auto& hit : tagHits)
    {
        SCOPED_TRACE (hit.where);
        // All six are cleared, so a press that sets a bit in the wrong parameter shows up as well.
        for (int i = 0; i < 6; ++i)
            setTagBits (PARAM_CATEGORY_TAGS + i, 0);
        const int before = changes.count;

        press (hit.at);

        std::array<int, 6> expected {};
        // A section's 22 tags are split over two parameters of 11 bits. Chord, tag 11, is in the
        // second one as bit 0, so parameter 1 becomes 1. "Clampa FX", section 1 and tag 15, gives
        // parameter 2 * 1 + 1 = 3 and bit 4, the value 16.
        if (hit.section >= 0)
            expected[(size_t) (2 * hit.section + (hit.tag >= 11 ? 1 : 0))] = 1 << (hit.tag % 11);

        EXPECT_EQ (allTagBits(), expected);
        EXPECT_EQ (changes.count - before, hit.section >= 0 ? 1 : 0);

        // A second press on the tag switches it off again.
        press (hit.at);
        EXPECT_EQ (allTagBits(), (std::array<int, 6> {}));
    }

    // The log gathers over the whole loop, so this one check covers both presses on each row and
    // the clearing calls too: changing a tag here neither reports to the host nor marks the preset
    // as edited.
    EXPECT_TRUE (host.events.empty());
    EXPECT_EQ (processor.presetEdited.load(), editedBefore);
}

TEST_P (CategoryPaneAtScale, SetModeListPressesLoadByIndexOnlyOnAShownCell)
{
    writeBanks();
    open (GetParam(), false);

    for (auto& hit : listHits)
    {
        SCOPED_TRACE (hit.where);
        // A load in progress blocks presses, and nothing in the test finishes one, so the flags
        // are lowered by hand before each row.
        processor.loadInProgress = false;
        processor.presetLoading = false;
        // The start values match no expected hit: the listed cells lead to entries 0, 3, 27 and 1.
        // An unchanged 29 therefore proves that nothing was loaded.
        processor.presetName = "P29";
        processor.currentPresetIndex = 29;
        processor.setParameter (PARAM_VIEW, 0.0f);
        const int before = changes.count;

        press (hit.at);

        if (hit.column < 0)
        {
            EXPECT_FALSE (processor.presetLoading.load());
            EXPECT_EQ (processor.presetName, "P29");
            EXPECT_EQ (processor.getParameter (PARAM_VIEW), 0.0f);
            EXPECT_EQ (changes.count, before);
            continue;
        }

        // Entries run down a column before going on to the next: column 1, row 2 is 25 + 2 = 27,
        // which is "P27".
        const int k = 25 * hit.column + hit.row;
        EXPECT_TRUE (processor.presetLoading.load());
        EXPECT_TRUE (processor.loadInProgress.load());
        EXPECT_TRUE (processor.fadeOutActive.load());
        EXPECT_EQ (processor.presetName, processor.presetNames[k]);
        EXPECT_EQ (processor.currentPresetIndex, k);
        // A press that loads also changes this parameter, set to 0 above; a press that misses
        // leaves it alone.
        EXPECT_FLOAT_EQ (processor.getParameter (PARAM_VIEW), 0.2f);
        EXPECT_EQ (changes.count - before, 1);
    }
}

TEST_P (CategoryPaneAtScale, SearchListPressLoadsTheRecordFromItsBankOnlyOnAShownCell)
{
    writeBanks();
    open (GetParam(), true);

    for (auto& hit : listHits)
    {
        SCOPED_TRACE (hit.where);
        processor.loadInProgress = false;
        processor.presetLoading = false;
        processor.bankName = "Alpha";
        processor.presetName = "P29";
        // An earlier press may have switched to another bank, so the tables are read again to
        // match the names just put back.
        processor.loadBankTable();
        processor.loadPresetTable();
        const int before = changes.count;

        press (hit.at);

        if (hit.column < 0)
        {
            EXPECT_FALSE (processor.presetLoading.load());
            EXPECT_EQ (processor.bankName, "Alpha");
            EXPECT_EQ (processor.presetName, "P29");
            EXPECT_EQ (changes.count, before);
            continue;
        }

        // Read after the press, so the load must not have reordered the result list the user
        // pressed on.
        const auto record = processor.searchResults[25 * hit.column + hit.row];
        EXPECT_EQ (processor.bankName, record.bankName);
        EXPECT_EQ (processor.presetName, record.presetName);
        EXPECT_TRUE (processor.presetLoading.load());
        EXPECT_EQ (changes.count - before, 1);
    }
}

TEST_P (CategoryPaneAtScale, TheStripScrollsTheListByColumns)
{
    writeBanks();
    auto& p = open (GetParam(), false);
    const BasePoint strip { 300, 590 };

    press (strip);
    // The position is simply the pixel x of the press, 300 at the half scale, and it runs from 0
    // to the pane's width.
    EXPECT_EQ (p.scrollPosition, (float) S (300));
    EXPECT_EQ (changes.count, 0); // scrolling only repaints the pane

    // Dragging follows the mouse within the pane's width and stops at release.
    p.mouseDown (paneEvent (p, pixel (strip), M::leftButtonModifier));
    EXPECT_TRUE (p.dragging);
    p.mouseDrag (paneEvent (p, { (float) S (2000), (float) S (590) }, M::leftButtonModifier));
    // 2000 base units lie far beyond the 732 of the pane, so the drag is held at the right edge,
    // and the next one, at -40, at 0.
    EXPECT_EQ (p.scrollPosition, (float) p.getWidth());
    p.mouseDrag (paneEvent (p, { -40.0f, (float) S (590) }, M::leftButtonModifier));
    EXPECT_EQ (p.scrollPosition, 0.0f);
    p.mouseDrag (paneEvent (p, { (float) p.getWidth(), (float) S (590) }, M::leftButtonModifier));
    p.mouseUp (paneEvent (p, { (float) p.getWidth(), (float) S (590) }, M()));
    EXPECT_FALSE (p.dragging);
    p.mouseDrag (paneEvent (p, { 3.0f, (float) S (590) }, M::leftButtonModifier));
    // Still at the width rather than at 3, because the release ended the drag.
    EXPECT_EQ (p.scrollPosition, (float) p.getWidth());

    // Scrolled to the end, the 30 presets show from the second column on:
    // the first cell is entry 25.
    press ({ 5 + 90, 204 + 2 * 15 + 7 });
    // Scrolling moves by whole columns, so the cell pressed is row 2 of the second column: 25 + 2
    // = 27. Presses and drawing must use the same first column.
    EXPECT_EQ (processor.presetName, "P27");
    EXPECT_EQ (processor.currentPresetIndex, 27);

    // The mark stops its own width short of the right edge.
    const auto image = render();
    const int markTop = (int) p.listBottom + S (2);
    // At the half scale this is 732 - 40 + 5 = 697, and the area checked is 35 wide, which brings
    // it exactly to the pane's edge.
    const int markLeft = p.getWidth() - S (40) + p.gridLeft;
    EXPECT_GT (shareOf (image, { markLeft, markTop, S (40) - p.gridLeft, S (11) }, selectedFill), 0.95f);
    // The mark has to leave its old place at the left completely, so the share is exactly 0 here.
    EXPECT_EQ (shareOf (image, { 0, markTop, S (40), S (11) }, selectedFill), 0.0f);
}

TEST_P (CategoryPaneAtScale, DrawsHighlightsUnderSelectedTagsAndTheCurrentNameWhite)
{
    writeBanks();
    auto& p = open (GetParam(), false);

    // The fill of a tag: column j, row k.
    auto tagFill = [&] (int column, int row)
    {
        // The column edges are cut to whole numbers before scaling, and the difference is taken
        // between scaled edges, so rounding cannot shift the rectangle away from the fill.
        const int left = S ((float) (int) CAT_COLUMN_START[column]);
        const int right = S ((float) (int) CAT_COLUMN_END[column]);
        return juce::Rectangle<int> (left + p.gridLeft + S (1), S ((float) (15 * row + 3)) + p.gridTop,
                                     right - left - 1, S (13));
    };
    auto cell = [&] (int column, int row)
    {
        // One pixel is left off the width to stay clear of the next column.
        return juce::Rectangle<float> ((float) p.gridLeft + p.columnWidth * (float) column,
                                       p.listTop + p.rowHeight * (float) row, p.columnWidth - 1.0f, p.rowHeight)
            .toNearestIntEdges();
    };

    // "Chord" and "Drum" of the current preset.
    setTagBits (PARAM_CATEGORY_TAGS, 1 << 9);
    // Chord is the second row of column 1 but the lowest bit of the second parameter; Drum, set
    // above, is bit 9 of the first.
    setTagBits (PARAM_CATEGORY_TAGS + 1, 1 << 0);
    processor.currentPresetIndex = 3;

    auto image = render();
    // The tag's name is drawn over its fill and takes some of the pixels, so more than half is
    // enough.
    EXPECT_GT (shareOf (image, tagFill (0, 9), selectedFill), 0.5f);
    EXPECT_GT (shareOf (image, tagFill (1, 1), selectedFill), 0.5f);
    EXPECT_LT (shareOf (image, tagFill (0, 0), selectedFill), 0.05f);
    EXPECT_LT (shareOf (image, tagFill (1, 2), selectedFill), 0.05f);
    // The current name is white and the others are grey. The gap between the two limits leaves
    // room for soft text edges.
    EXPECT_GT (brightest (image, cell (0, 3)), 0xA0);
    EXPECT_LE (brightest (image, cell (0, 2)), 0x80);
    EXPECT_LE (brightest (image, cell (1, 3)), 0x80);

    // With presets multi-selected the tags belong to none of them: no
    // highlight; the selected cells are filled.
    processor.selectedPresets = { 5, 6 };
    // Drum and Chord are still set in the parameters, so the missing highlight is due to the
    // selection alone.
    image = render();
    EXPECT_LT (shareOf (image, tagFill (0, 9), selectedFill), 0.05f);
    EXPECT_GT (shareOf (image, cell (0, 5), selectionFill), 0.5f);
    EXPECT_EQ (shareOf (image, cell (0, 7), selectionFill), 0.0f);

    // Search mode: the selected search tags, the current preset by name.
    processor.selectedPresets.clear();
    p.searchMode = true;
    processor.searchTags.fill (0);
    processor.searchTags[12] = 1; // "Pad"
    processor.doSearchCategoryPreset ({});
    // With Pad alone there are three results, and the second becomes current by name.
    // currentPresetIndex is still 3, which is no result at all, so a mark drawn by index would
    // miss cell 1.
    processor.presetName = processor.searchResults[1].presetName;
    image = render();
    EXPECT_GT (shareOf (image, tagFill (1, 2), selectedFill), 0.5f);
    // The preset still carries Drum; in search mode the highlights follow searchTags and ignore
    // the preset's own tags.
    EXPECT_LT (shareOf (image, tagFill (0, 9), selectedFill), 0.05f);
    EXPECT_GT (brightest (image, cell (0, 1)), 0xA0);
    EXPECT_LE (brightest (image, cell (0, 0)), 0x80);
}

// Test names may hold only letters, digits and underscores, so the scale cannot be used as it is.
// Comparing with == works because 0.5 is exact in binary.
INSTANTIATE_TEST_SUITE_P (Scales, CategoryPaneAtScale, ::testing::Values (0.5f, 1.0f),
                          [] (const ::testing::TestParamInfo<float>& info)
                          { return info.param == 0.5f ? std::string ("Half") : std::string ("Full"); });

//==============================================================================
TEST_F (CategoryPane, SearchWithNoTagListsEveryPresetButThePlaceholder)
{
    writeBanks();
    open (0.5f, true);

    const auto names = resultNames();
    // 30 from Alpha, 2 from Beta and 2 from Gamma; the placeholder would make it 35.
    EXPECT_EQ (names.size(), 34);
    EXPECT_FALSE (names.contains ("Gamma/-- Select Preset --"));
    EXPECT_TRUE (names.contains ("Alpha/P00"));
    EXPECT_TRUE (names.contains ("Beta/LeadPad"));
}

TEST_F (CategoryPane, PressingLeadAndPadListsOnlyPresetsCarryingBoth)
{
    writeBanks();
    open (0.5f, true);

    // tagHits is used by position here and in later tests: 0 is Lead, 2 is Chord and 3 is Pad. New
    // rows belong behind these.
    press (tagHits[0].at); // Lead
    EXPECT_EQ (resultNames(), juce::StringArray ({ "Beta/LeadOnly", "Beta/LeadPad", "Gamma/BothToo" }));

    press (tagHits[3].at); // Pad
    // A second tag narrows the list: LeadOnly drops out because it has no Pad, and PadOnly is not
    // let in.
    EXPECT_EQ (resultNames(), juce::StringArray ({ "Beta/LeadPad", "Gamma/BothToo" }));

    press (tagHits[0].at); // Lead off again
    EXPECT_EQ (resultNames(), juce::StringArray ({ "Beta/LeadPad", "Gamma/BothToo", "Gamma/PadOnly" }));
    EXPECT_EQ (changes.count, 3);
}

TEST_F (CategoryPane, SearchListPressOnAnotherBanksPresetMakesThatBankCurrent)
{
    writeBanks();
    open (0.5f, true);
    processor.searchTags[0] = 1; // Lead
    processor.searchTags[12] = 1; // Pad
    processor.doSearchCategoryPreset ({});
    processor.selectedPresets = { 1, 2 };
    processor.setParameter (PARAM_VIEW, 0.0f);

    int k = -1;
    // The order of the two results is not fixed, so the row to press is looked up by name.
    for (int i = 0; i < processor.searchResultCount; ++i)
        if (processor.searchResults[i].presetName == "BothToo")
            k = i;
    ASSERT_GE (k, 0);

    press ({ 5 + 90, 204.0f + 15.0f * (float) k + 7.0f });

    EXPECT_EQ (processor.bankName, "Gamma");
    EXPECT_EQ (processor.presetName, "BothToo");
    EXPECT_EQ (processor.currentBankIndex, processor.bankNames.indexOf ("Gamma"));
    EXPECT_EQ (processor.presetNames, juce::StringArray ({ "-- Select Preset --", "BothToo", "PadOnly" }));
    // The bank's own table does list the placeholder, at 0, so BothToo is entry 1 there wherever
    // it stood in the results. The index has to come from the newly loaded table.
    EXPECT_EQ (processor.currentPresetIndex, 1);
    EXPECT_TRUE (processor.presetLoading.load());
    EXPECT_TRUE (processor.loadInProgress.load());
    EXPECT_TRUE (processor.fadeOutActive.load());
    EXPECT_TRUE (processor.selectedPresets.isEmpty());
    EXPECT_FLOAT_EQ (processor.getParameter (PARAM_VIEW), 0.2f);
    EXPECT_EQ (changes.count, 1);
}

TEST_F (CategoryPane, NothingHappensWhileALoadIsUnderWay)
{
    writeBanks();
    open (0.5f, true);
    // Raised once everything is open, so the setup runs as usual. The three presses below would
    // each have an effect without it.
    processor.loadInProgress = true;

    press ({ 5 + 90, 204 + 7 });      // a listed preset
    press (tagHits[0].at);            // a tag
    press ({ 300, 590 });             // the strip

    EXPECT_EQ (processor.bankName, "Alpha");
    EXPECT_EQ (processor.presetName, "P29");
    EXPECT_FALSE (processor.presetLoading.load());
    EXPECT_EQ (processor.searchTags, (std::array<juce::uint8, 66> {}));
    EXPECT_EQ (pane->scrollPosition, 0.0f);
    EXPECT_EQ (changes.count, 0);
}

TEST_F (CategoryPane, PressesWithOtherButtonsAreIgnored)
{
    writeBanks();

    // Each round opens a new pane on the same processor. The checks still expect untouched values
    // in the second round, so a stray effect of the first would show there too.
    for (bool searchMode : { true, false })
    {
        SCOPED_TRACE (searchMode ? "search mode" : "set mode");
        open (0.5f, searchMode);

        for (auto button : { M::rightButtonModifier, M::middleButtonModifier })
        {
            press (tagHits[0].at, button);
            press ({ 5 + 90, 204 + 7 }, button);
            press ({ 300, 590 }, button);
        }

        EXPECT_EQ (processor.searchTags, (std::array<juce::uint8, 66> {}));
        EXPECT_EQ (allTagBits(), (std::array<int, 6> {}));
        EXPECT_FALSE (processor.presetLoading.load());
        EXPECT_EQ (pane->scrollPosition, 0.0f);
        EXPECT_EQ (changes.count, 0);
    }
}

TEST_F (CategoryPane, SetModeShiftAndControlBuildTheSharedSelectionAndBlockTagPresses)
{
    writeBanks();
    open (0.5f, false);
    auto entry = [] (int k) { return BasePoint { 5 + 90, 204.0f + 15.0f * (float) k + 7.0f }; };

    press (entry (5), M (M::leftButtonModifier | M::shiftModifier));
    press (entry (2), M (M::leftButtonModifier | M::shiftModifier));
    // The first shift press starts the range at 5 and the second fills in from 2 to 4. New entries
    // are added at the end in rising order, and 5 is not entered twice.
    EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 5, 2, 3, 4 }));

    press (entry (3), M (M::leftButtonModifier | M::ctrlModifier));
    // Control takes out an entry that was already selected and forgets the start of the range.
    EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 5, 2, 4 }));
    EXPECT_EQ (processor.rangeSelectStart, -1);
    EXPECT_FALSE (processor.presetLoading.load());
    EXPECT_EQ (changes.count, 3);

    // A shift press on an empty cell reaches no entry.
    press ({ 5 + 360 + 90, 204 + 7 }, M (M::leftButtonModifier | M::shiftModifier));
    EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 5, 2, 4 }));
    EXPECT_EQ (changes.count, 3);

    // Tags cannot be switched for a selection.
    press (tagHits[2].at); // Chord
    EXPECT_EQ (allTagBits(), (std::array<int, 6> {}));
    // The blocked tag press and the shift press on the empty cell are silent; the three changes
    // come from the two shift presses and the control press.
    EXPECT_EQ (changes.count, 3);

    // A plain press ends the selection and loads.
    press (entry (7));
    EXPECT_TRUE (processor.selectedPresets.isEmpty());
    EXPECT_EQ (processor.presetName, "P07");
    EXPECT_EQ (changes.count, 4);
}

TEST_F (CategoryPane, ReadsTheScaleFromTheSettings)
{
    // A missing key and 0 count as the smallest window.
    auto check = [this] (std::optional<float> stored, int gridLeft, float listBottom)
    {
        if (stored)
            processor.settings->setValue ("scale", (double) *stored);
        else
            processor.settings->removeValue ("scale");

        // Built straight from the stored setting, without open or setScale, and anew for each call
        // because the pane takes its measures while it is constructed.
        CategoryManager p (&processor);
        EXPECT_EQ (p.gridLeft, gridLeft) << stored.value_or (-1.0f);
        EXPECT_EQ (p.listBottom, listBottom) << stored.value_or (-1.0f);
    };

    check (std::nullopt, 5, 25 * 15 + 204 + 1);
    check (0.0f, 5, 25 * 15 + 204 + 1);
    check (0.5f, 5, 25 * 15 + 204 + 1);
    // The expected values fit factors of 1.25 here and 1.5 below, with each measure rounded to a
    // whole pixel. A row of 15 becomes 18.75, so 19, then 22.5, so 23; the left edge of 5 becomes
    // 6.25, so 6, then 7.5, so 8. Rounding comes before the multiplication by 25 rows, or the
    // bottom would differ by several pixels.
    check (0.625f, 6, 25 * 19 + 255 - 2);
    check (0.75f, 8, 25 * 23 + 306 - 2);
    check (1.0f, 10, 25 * 30 + 408);
}

} // namespace categoryPaneTest
