/*
 * Builds banks on disk, loads them into a processor, opens the pane on it and sends it mouse
 * events at computed points. Results are read back from the processor's state, a count of change
 * messages, a log of host parameter events and rendered pixels. The banks come before the pane,
 * because the pane builds its list of visible names when it is made. A test that remakes the banks
 * under an open pane must therefore refresh that list itself. Points and areas are worked out from
 * the live pane's column and row sizes, so the same checks hold at each scale.
 */
#include <gtest/gtest.h>

#include "editor/ViewLayout.h"
#include "editor/osselPresetManager.h"
#include "params/ParameterIndex.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"
#include "widgets/CBitmap.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

// The preset grid pane on real bank folders: which press loads, stars or
// selects which preset at the smallest and the largest window, the name-search
// results from other banks, paging, and what is drawn.

namespace presetGridPaneTest
{

using M = juce::ModifierKeys;

juce::MouseEvent paneEvent (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at.toFloat(), mods);
}

using ChangeCount = ComponentProbe::ChangeCounter;

// The pixel checks rely on the black behind the pane: an empty cell has to read as brightness 0
// and an unfilled one as exactly black.
juce::Image render (juce::Component& pane) { return ComponentProbe::renderOverBlack (pane); }

using ComponentProbe::brightestIn;

// How much warmer than grey the area is: the creme star is, the grey one not.
int warmth (const juce::Image& image, juce::Rectangle<int> area)
{
    int sum = 0;
    // Clipping keeps the pixel reads inside the image; an area wholly outside it becomes empty and
    // gives 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // A neutral grey has equal red and blue and adds 0, while a pixel of red 200 and blue
            // 150 adds 50, so the sum grows with both tint and coloured area.
            sum += (int) c.getRed() - (int) c.getBlue();
        }
    return sum;
}

// Zero padding makes text order equal number order, so preset i sits at index i of a table sorted
// by name: 7 gives P007, ahead of P010. This holds up to 999.
juce::String presetFor (int i) { return "P" + juce::String (i).paddedLeft ('0', 3); }

juce::StringArray presetsUpTo (int count)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (presetFor (i));
    return names;
}

// The test parameter is the window scale. The helpers used by the press cases are public because
// those lambdas reach them through a reference to this class, which protected access from a
// derived test would not allow.
class PresetGridPane : public ProcessorFixture, public ::testing::WithParamInterface<float>
{
protected:
    // Bank "Alpha" with `count` presets P000.. (current: `current`), bank "Beta"
    // with two, both scanned for stars and tags as the page build does.
    void makeBanks (int count, int current = 10)
    {
        BankTree tree (processor);
        tree.makeBank ("Alpha", presetsUpTo (count));
        tree.makeBank ("Beta", { "Bass", "Bell" });

        // The names are set before the tables are loaded so that the preset table is Alpha's. With
        // fewer than 11 presets the default P010 names no listed preset, so no cell is the current
        // one.
        processor.bankName = "Alpha";
        processor.presetName = presetFor (current);
        processor.loadBankTable();
        processor.loadPresetTable();
        processor.scanBankPresetTag();
    }

    osselPresetManager& open()
    {
        // The scale is set before the pane is made, so the pane is laid out at it from the start.
        // Opening again destroys the former pane, and references returned earlier must not be used
        // after that.
        processor.setScale (GetParam());
        pane = std::make_unique<osselPresetManager> (&processor);
        pane->addChangeListener (&changes);
        return *pane;
    }

    void press (juce::Point<int> at, juce::ModifierKeys mods = M::leftButtonModifier)
    {
        // The left button is added to whatever the caller gives, so passing just shift or control
        // still makes a left press. The release that follows carries no buttons or modifiers.
        pane->mouseDown (paneEvent (*pane, at, mods.withFlags (M::leftButtonModifier)));
        pane->mouseUp (paneEvent (*pane, at, M()));
    }

    // Where the grid starts: results leave room for the search row above them.
    float top() const { return pane->resultMode ? (float) S (32) : 0.0f; }

public:
    int S (float base) const { return ViewLayout::scaled (base, ViewLayout::layoutFactor (GetParam())); }

    // The top of the strip as drawn while browsing.
    int drawnGridBottom (const osselPresetManager& g) const { return (int) (38.0f * g.rowHeight) + S (9); }

    // Inside column c, row r, `fromLeft` pixels right of the column's start.
    juce::Point<int> cell (int c, int r, int fromLeft) const
    {
        // The y is the middle of the row, away from rounding at row edges; with rows 20 high, row
        // 3 gives 70 while browsing. The offset is in real pixels, not scaled, and may be
        // negative: -1 in column 1 is the last pixel of column 0.
        return { (int) pane->columnLeft (c) + fromLeft, (int) (top() + ((float) r + 0.5f) * pane->rowHeight) };
    }

protected:

    juce::Rectangle<int> nameArea (int c, int r) const
    {
        // Starts just inside the column and stays narrow, so the brightness found there comes from
        // the start of the name and not from the star at the far end.
        return { (int) pane->columnLeft (c) + 2, (int) (top() + (float) r * pane->rowHeight), S (30),
                 (int) pane->rowHeight };
    }

    // Row r's star where no neighbouring star overlaps it: a star is a little
    // taller than a row.
    juce::Rectangle<int> starArea (int c, int r) const
    {
        const int w = pane->starGrey->getWidth();
        const int rowH = (int) pane->rowHeight;
        // For a star 22 high in rows of 20 the overlap is 2: the area starts 2 below the row's top
        // and is 18 high, ending at the row's bottom. A star no taller than the row gives 0 and
        // the whole row is used.
        const int overlap = std::max (0, pane->starGrey->getHeight() - rowH);
        return { (int) (pane->columnLeft (c) + pane->columnWidth) - w - S (5),
                 (int) (top() + (float) r * pane->rowHeight) + overlap, w, rowH - overlap };
    }

    bool starred (const juce::String& bank, const juce::String& preset)
    {
        // Local copies let callers pass literals and temporaries, whatever the call does with its
        // arguments.
        auto b = bank;
        auto p = preset;
        return processor.getIsPresetStarred (b, p);
    }

    // Puts back the state a press can change, with P010 as the current preset. Stars, the scroll
    // position and the view parameter are left alone, so a test that depends on them must reset or
    // compare them itself.
    void readyForPress()
    {
        processor.loadInProgress = false;
        processor.presetLoading = false;
        processor.presetName = presetFor (10);
        processor.currentPresetIndex = 10;
        // One entry with the value 7, not seven entries. It is a marker: a press that acts empties
        // or replaces the selection, and a press that is ignored leaves the 7 in place.
        processor.selectedPresets = juce::Array<int> (7);
        processor.rangeSelectStart = processor.rangeSelectEnd = -1;
        changes.count = 0;
    }

    // Destroyed before the fixture base, so the pane never outlives the processor it points to.
    std::unique_ptr<osselPresetManager> pane;
    ChangeCount changes;
};

// Pressing the current preset is its own case: it notifies and clears the selection as a load
// does, but starts no load. A scroll moves the list without a change message.
enum class Act { nothing, load, star, same, scroll };

struct PressCase
{
    const char* what;
    // A function rather than a point, because the place depends on the layout of the pane opened
    // at the tested scale.
    std::function<juce::Point<int> (PresetGridPane&, const osselPresetManager&)> at;
    Act act;
    int entry; // the preset the press acts on
};

TEST_P (PresetGridPane, BrowsingPressesActOnlyOnDrawnCells)
{
    // With 38 rows to a column, 50 presets fill column 0 and put entries 38 to 49 in rows 0 to 11
    // of column 1. Row 11 there is the last entry, row 12 is empty, and so are the later columns.
    makeBanks (50);
    auto& grid = open();
    using P = juce::Point<int>;
    // The star's left edge as an offset into its column. In a column 200 wide with a star 16 wide
    // and a margin of 5 it is 179, so 178 must load and 179 must star.
    const auto starLeft = [] (const osselPresetManager& g) {
        return (int) g.columnWidth - g.starGrey->getWidth() - ViewLayout::scaled (5, ViewLayout::layoutFactor (g.scale));
    };

    // Many cases come in pairs one pixel apart, on either side of an edge, so a shift in rounding
    // or in a hit area fails one of them. The star's hit area runs on through its margin to the
    // column's end.
    const std::vector<PressCase> cases {
        { "a name", [] (auto& t, auto&) { return t.cell (0, 0, 10); }, Act::load, 0 },
        { "the first column's left edge", [] (auto& t, auto&) { return t.cell (0, 3, 0); }, Act::load, 3 },
        { "left of the first column", [] (auto& t, auto&) { return t.cell (0, 3, -1); }, Act::nothing, -1 },
        { "the last row's bottom edge",
          [] (auto&, auto& g) { return P ((int) g.columnLeft (0) + 10, (int) (38 * g.rowHeight) - 1); }, Act::load, 37 },
        { "under the last row, above the strip",
          [] (auto&, auto& g) { return P ((int) g.columnLeft (0) + 10, (int) (38 * g.rowHeight)); }, Act::nothing, -1 },
        { "the second column's left edge", [] (auto& t, auto&) { return t.cell (1, 0, 0); }, Act::load, 38 },
        { "the first column's right edge is its star",
          [] (auto& t, auto&) { return t.cell (1, 2, -1); }, Act::star, 2 },
        { "just left of the star", [=] (auto& t, auto& g) { return t.cell (0, 4, starLeft (g) - 1); }, Act::load, 4 },
        { "the star's left edge", [=] (auto& t, auto& g) { return t.cell (0, 4, starLeft (g)); }, Act::star, 4 },
        { "the current preset", [] (auto& t, auto&) { return t.cell (0, 10, 10); }, Act::same, 10 },
        { "the current preset's star", [=] (auto& t, auto& g) { return t.cell (0, 10, starLeft (g) + 2); }, Act::star, 10 },
        { "the last entry", [] (auto& t, auto&) { return t.cell (1, 11, 10); }, Act::load, 49 },
        { "an empty cell under a short column", [] (auto& t, auto&) { return t.cell (1, 12, 10); }, Act::nothing, -1 },
        { "an empty column", [] (auto& t, auto&) { return t.cell (3, 0, 10); }, Act::nothing, -1 },
        { "just above the strip where it is drawn",
          [] (auto& t, auto& g) { return P (t.S (100), t.drawnGridBottom (g) - 1); }, Act::nothing, -1 },
        { "the strip's top edge", [] (auto& t, auto& g) { return P (t.S (100), t.drawnGridBottom (g)); }, Act::scroll, -1 },
        { "right of the last column",
          [] (auto&, auto& g) { return P ((int) g.columnLeft (4), (int) g.rowHeight / 2); }, Act::nothing, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        readyForPress();
        grid.scrollPosition = 0.0f;
        processor.setParameter (PARAM_VIEW, 0.0f);
        // Made after the parameter is set back to 0, so that write is not counted; a new log for
        // each case also starts from zero.
        HostEventLog host (processor);
        // Stars carry over from case to case, so the state is read before the press and compared
        // with afterwards. The entry test comes first because -1 is no preset.
        const bool wasStarred = c.entry >= 0 && starred ("Alpha", presetFor (c.entry));

        const auto at = c.at (*this, grid);
        press (at);

        // A press on the strip sets the position to the mouse's x, so the expected value is the
        // pressed x itself.
        EXPECT_FLOAT_EQ (grid.scrollPosition, c.act == Act::scroll ? (float) at.x : 0.0f);

        const bool acted = c.act != Act::nothing && c.act != Act::scroll;
        EXPECT_EQ (changes.count, acted ? 1 : 0);
        EXPECT_EQ (host.count (HostEventLog::Kind::value, PARAM_VIEW), acted ? 1 : 0);
        EXPECT_FLOAT_EQ (stored (PARAM_VIEW), acted ? 0.2f : 0.0f);
        // Starring and pressing the current preset clear the selection too, not just loading.
        EXPECT_EQ (processor.selectedPresets, acted ? juce::Array<int>() : juce::Array<int> (7));
        EXPECT_EQ (processor.presetLoading, c.act == Act::load);
        EXPECT_EQ (processor.presetName, presetFor (c.act == Act::load ? c.entry : 10));

        if (c.entry >= 0)
        {
            EXPECT_EQ (starred ("Alpha", presetFor (c.entry)), c.act == Act::star ? ! wasStarred : wasStarred);
        }
    }
}

TEST_P (PresetGridPane, AStarPressedInTheGridIsKeptInTheStarFile)
{
    makeBanks (12);
    auto& grid = open();
    const auto starFile = processor.bankFolder.getChildFile ("Star.txt");
    // Two pixels inside the star's right edge, as the star ends a scaled 5 short of the column's
    // end.
    const auto starOf3 = cell (0, 3, (int) grid.columnWidth - S (5) - 2);

    // Taken before the first press, as the baseline for the later comparisons.
    const int greyWarmth = warmth (render (grid), starArea (0, 3));

    press (starOf3);
    EXPECT_FALSE (processor.presetLoading);
    EXPECT_TRUE (starFile.existsAsFile());
    EXPECT_TRUE (juce::StringArray::fromLines (starFile.loadFileAsString()).contains ("Alpha||P003"));

    // A fresh scan, as the page build runs, finds the star in the file.
    processor.scanBankPresetTag();
    EXPECT_TRUE (starred ("Alpha", "P003"));
    const auto image = render (grid);
    EXPECT_GT (warmth (image, starArea (0, 3)), greyWarmth + 100) << "the creme star is drawn";
    EXPECT_EQ (warmth (image, starArea (0, 4)), greyWarmth) << "the others stay grey";

    // The second press toggles the star off, and the new scan shows that it is gone from the file
    // and not just from memory.
    press (starOf3);
    processor.scanBankPresetTag();
    EXPECT_FALSE (juce::StringArray::fromLines (starFile.loadFileAsString()).contains ("Alpha||P003"));
    EXPECT_FALSE (starred ("Alpha", "P003"));
    EXPECT_EQ (warmth (render (grid), starArea (0, 3)), greyWarmth);
}

TEST_P (PresetGridPane, ShiftSelectsARangeAndControlToggles)
{
    makeBanks (20);
    auto& grid = open();
    readyForPress();
    HostEventLog host (processor);
    // A set, so the checks do not depend on the order in which entries were selected.
    const auto selection = [this] {
        return std::set<int> (processor.selectedPresets.begin(), processor.selectedPresets.end());
    };

    // The first shift press anchors the range at 5 and the second extends it upwards to 2, giving
    // 2 to 5. The marker 7 is gone, so a range replaces the old selection instead of adding to it.
    press (cell (0, 5, 10), M::shiftModifier);
    press (cell (0, 2, 10), M::shiftModifier);
    EXPECT_EQ (selection(), (std::set<int> { 2, 3, 4, 5 }));

    press (cell (0, 3, 10), M::ctrlModifier);
    EXPECT_EQ (selection(), (std::set<int> { 2, 4, 5 }));
    press (cell (0, 9, 10), M::ctrlModifier);
    EXPECT_EQ (selection(), (std::set<int> { 2, 4, 5, 9 }));

    EXPECT_EQ (changes.count, 4);
    EXPECT_FALSE (processor.presetLoading) << "selecting loads nothing";
    EXPECT_EQ (host.count (HostEventLog::Kind::value, PARAM_VIEW), 0);

    // Selected cells are filled; the fill shows right of the short names.
    const auto image = render (grid);
    // Half a column across lies past the end of a name like P004 and before the star, so the pixel
    // shows the cell's background.
    const auto mid = [&] (int r) { return cell (0, r, (int) grid.columnWidth / 2); };
    EXPECT_EQ (image.getPixelAt (mid (4).x, mid (4).y), juce::Colour (0xFF404040));
    EXPECT_EQ (image.getPixelAt (mid (3).x, mid (3).y), juce::Colours::black);

    // A shift press on an empty cell selects nothing.
    press (cell (2, 0, 10), M::shiftModifier);
    EXPECT_EQ (selection(), (std::set<int> { 2, 4, 5, 9 }));
    EXPECT_EQ (changes.count, 4);

    // A plain press ends the selection.
    press (cell (0, 0, 10));
    EXPECT_TRUE (processor.selectedPresets.isEmpty());
}

TEST_P (PresetGridPane, AResultFromAnotherBankLoadsFromItAndMakesItCurrent)
{
    makeBanks (5);
    auto& grid = open();
    grid.resultMode = true;
    for (auto& record : processor.presetTagTable)
        if (record.presetName.startsWith ("B") || record.presetName == "P001")
            processor.searchResults.add (record);
    processor.searchResultCount = processor.searchResults.size();
    ASSERT_EQ (processor.searchResultCount, 3);
    // Looked up because the results follow the order of the tag table, which need not put Bell at
    // a fixed row.
    const int bell = [&] {
        for (int i = 0; i < processor.searchResults.size(); ++i)
            if (processor.searchResults[i].presetName == "Bell")
                return i;
        return -1;
    }();

    // Above the grid, under the results and right of the columns nothing is hit.
    for (auto at : { juce::Point<int> ((int) grid.columnLeft (0) + 10, S (32) - 1),
                     cell (0, 3, 10),
                     juce::Point<int> ((int) grid.columnLeft (0) + 10, S (32) + 36 * (int) grid.rowHeight),
                     juce::Point<int> ((int) grid.columnLeft (4), S (40)) })
    {
        readyForPress();
        press (at);
        EXPECT_EQ (changes.count, 0) << at.toString();
    }

    // Results have no star: the right end of a cell loads too.
    readyForPress();
    HostEventLog host (processor);
    // The same spot would toggle a star while browsing; here it must load, and the later check
    // that Bell is unstarred confirms it.
    press (cell (0, bell, (int) grid.columnWidth - S (5) - 2));

    EXPECT_EQ (changes.count, 1);
    EXPECT_TRUE (processor.presetLoading);
    EXPECT_EQ (processor.presetName, "Bell");
    EXPECT_EQ (processor.bankName, "Beta");
    EXPECT_EQ (processor.currentBankIndex, processor.bankNames.indexOf ("Beta"));
    EXPECT_EQ (processor.presetNames, juce::StringArray ({ "Bass", "Bell" })) << "the new bank's table";
    EXPECT_EQ (processor.currentPresetIndex, 1);
    EXPECT_FALSE (starred ("Beta", "Bell"));
    EXPECT_EQ (host.count (HostEventLog::Kind::value, PARAM_VIEW), 1);

    // The loaded result is drawn white, in whichever bank.
    const auto image = render (grid);
    EXPECT_GT (brightestIn (image, nameArea (0, bell)), 0xE0);
    // Adding 1 modulo 3 picks another of the three results, wrapping from row 2 to row 0, to show
    // that the white is not on every name.
    EXPECT_LT (brightestIn (image, nameArea (0, (bell + 1) % 3)), 0x90);
}

TEST_P (PresetGridPane, ThirtyEightFillAColumnAndScrollingReachesLaterOnes)
{
    makeBanks (38);
    auto& grid = open();
    auto image = render (grid);
    EXPECT_GT (brightestIn (image, nameArea (0, 37)), 0x60);
    EXPECT_EQ (brightestIn (image, nameArea (1, 0)), 0);

    makeBanks (39);
    // The open pane does not rebuild this list when the banks are remade, so the test copies the
    // new names in before drawing.
    processor.visiblePresetNames = processor.presetNames;
    image = render (grid);
    EXPECT_GT (brightestIn (image, nameArea (1, 0)), 0x60) << "the 39th starts the second column";
    EXPECT_EQ (brightestIn (image, nameArea (1, 1)), 0);
    EXPECT_GT (brightestIn (image, nameArea (0, 10)), 0xE0) << "the current preset is white";
    EXPECT_LT (brightestIn (image, nameArea (0, 11)), 0x90);

    // 120 is three full columns of 38 and 6 more, so columns start at entries 0, 38, 76 and 114.
    makeBanks (120);
    processor.visiblePresetNames = processor.presetNames;
    const int width = grid.getWidth();
    const int strip = (int) grid.gridBottom + 2;

    // The strip: a press moves the list by columns, a drag follows the mouse
    // up to the full width, and the release ends the drag.
    grid.mouseDown (paneEvent (grid, { width / 2 + 1, strip }, M::leftButtonModifier));
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (grid.entryAt (0, 0), 38);
    grid.mouseDrag (paneEvent (grid, { width + 40, strip }, M::leftButtonModifier));
    EXPECT_FLOAT_EQ (grid.scrollPosition, (float) width);
    EXPECT_EQ (grid.entryAt (0, 0), 114);
    grid.mouseUp (paneEvent (grid, { width + 40, strip }, M()));
    // A drag to x 0 after the release would bring the list back to the start if the drag were
    // still active.
    grid.mouseDrag (paneEvent (grid, { 0, strip }, M::leftButtonModifier));
    EXPECT_FLOAT_EQ (grid.scrollPosition, (float) width);

    readyForPress();
    // The list is still scrolled, so row 5 of the first column is 114 + 5 = 119, the last preset.
    // The first cell of the next column would be 152, past the end.
    press (cell (0, 5, 10));
    EXPECT_EQ (processor.presetName, presetFor (119));
    EXPECT_TRUE (processor.presetLoading);
    readyForPress();
    press (cell (1, 0, 10));
    EXPECT_FALSE (processor.presetLoading) << "nothing is listed after the last";

    // The mark stops a mark's width short of the right edge.
    image = render (grid);
    // The first filled pixel of the mark, found from its width and inset at the right end; the
    // pixel before it must still be black.
    const int markLeft = width - (int) grid.markWidth + grid.markInset;
    EXPECT_EQ (image.getPixelAt (markLeft, (int) grid.gridBottom + 1), juce::Colour (0xFF404040));
    EXPECT_EQ (image.getPixelAt (markLeft - 1, (int) grid.gridBottom + 1), juce::Colours::black);
}

TEST_P (PresetGridPane, NothingIsPressedWhileALoadRuns)
{
    makeBanks (5);
    open();
    readyForPress();
    // Set after the reset, which clears this flag. Either press below would otherwise act on P001,
    // so the untouched marker 7 shows that both were ignored.
    processor.loadInProgress = true;
    press (cell (0, 1, 10));
    press (cell (0, 1, 10), M::ctrlModifier);
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (processor.selectedPresets, juce::Array<int> (7));
}

TEST_P (PresetGridPane, TheListFollowsTheDateOrderWhenMade)
{
    BankTree tree (processor);
    // The last argument works as an age: Zed with 10 is newer than Able with 300. The names run
    // the opposite way, so the two orders cannot be confused.
    tree.writePreset ("Alpha", "Able", {}, 300);
    tree.writePreset ("Alpha", "Zed", {}, 10);
    processor.bankName = "Alpha";
    processor.loadBankTable();
    processor.loadPresetTable();

    processor.orderByDate = true;
    open();
    EXPECT_EQ (processor.visiblePresetNames, juce::StringArray ({ "Zed", "Able" })) << "newest first";

    processor.orderByDate = false;
    // The pane is made again because changing the flag alone does not reorder a list that is
    // already built.
    open();
    EXPECT_EQ (processor.visiblePresetNames, juce::StringArray ({ "Able", "Zed" })) << "by name";
}

// Runs each test above once per scale; a value added here reaches them all through GetParam.
INSTANTIATE_TEST_SUITE_P (Scales, PresetGridPane, ::testing::Values (0.5f, 1.0f));

}
