/*
 * Drives the pane with made-up mouse events and rendered images, then reads the outcome from the
 * processor and a change counter. A test calls makeBanks to write the folders and load the tables,
 * then open to build the pane, and after that presses, drags or renders. Pane and processor share
 * their state: a pick changes the current bank and raises load flags, and a load in progress
 * blocks later presses, so resetLoad belongs between a pick and the next press.
 */
#include <gtest/gtest.h>

#include "editor/ViewLayout.h"
#include "editor/osselBankManager.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"

#include <functional>
#include <memory>
#include <vector>

// The bank list pane on real bank folders: which press picks which bank, at
// the smallest and the largest window, what is drawn, and how the list scrolls
// to every bank.

namespace bankListPaneTest
{

using M = juce::ModifierKeys;

juce::MouseEvent paneEvent (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at.toFloat(), mods);
}

using ChangeCount = ComponentProbe::ChangeCounter;

// With black underneath, a brightness of 0 means that nothing was drawn there.
juce::Image render (juce::Component& pane) { return ComponentProbe::renderOverBlack (pane); }

using ComponentProbe::brightestIn;

// Three digits keep a plain character sort in index order: "Bank 10" would sort before "Bank 2",
// but "Bank 010" comes after "Bank 002". The tests count on row i being bank i, with up to 200
// banks.
juce::String bankNameFor (int i) { return "Bank " + juce::String (i).paddedLeft ('0', 3); }
juce::String presetOf (int i) { return "Init " + juce::String (i); }

class BankListPane : public ProcessorFixture, public ::testing::WithParamInterface<float>
{
protected:
    // `count` banks in name order. Those listed in `withPresets` get one
    // preset named after their index; the others are empty folders.
    void makeBanks (int count, const std::vector<int>& withPresets)
    {
        BankTree tree (processor);
        for (int i = 0; i < count; ++i)
            tree.makeBank (bankNameFor (i), {});
        for (int i : withPresets)
            tree.writePreset (bankNameFor (i), presetOf (i));

        // The current bank is named before the tables load, because the preset table lists that
        // bank's presets.
        processor.bankName = bankNameFor (0);
        processor.loadBankTable();
        processor.loadPresetTable();
        // Empty folders must be listed too, or row numbers would no longer match bank indices. A
        // failed ASSERT_EQ leaves this helper, not the calling test.
        ASSERT_EQ (processor.bankCount, count);
    }

    osselBankManager& open()
    {
        // The scale is set before the pane is built. S() works from the same parameter, so the
        // points a test computes and the pane's own layout agree.
        processor.setScale (GetParam());
        pane = std::make_unique<osselBankManager> (&processor);
        pane->addChangeListener (&changes);
        return *pane;
    }

    int S (float base) const { return ViewLayout::scaled (base, ViewLayout::layoutFactor (GetParam())); }

    void press (juce::Point<int> at, juce::ModifierKeys mods = M::leftButtonModifier)
    {
        pane->mouseDown (paneEvent (*pane, at, mods));
        pane->mouseUp (paneEvent (*pane, at, M()));
    }

    // Where row i's name is written.
    juce::Rectangle<int> rowText (int i) const
    {
        // i counts drawn rows from the top, not banks: scrolled to the end of 200 banks, row 0
        // holds bank 199. The row's top is cut to a whole pixel.
        return { S (5), (int) ((float) i * pane->rowHeight), S (60), (int) pane->rowHeight };
    }

    // Ready for the next press: no load running, bank 0 current, no target.
    void resetLoad()
    {
        // Scroll position, selected presets and change count stay as they are; a test that needs
        // them fresh sets them itself.
        processor.loadInProgress = false;
        processor.presetLoading = false;
        processor.bankName = bankNameFor (0);
        processor.currentBankIndex = 0;
        processor.presetName = juce::String();
        processor.targetBankIndex = -1;
    }

    std::unique_ptr<osselBankManager> pane;
    ChangeCount changes;
};

struct PressCase
{
    const char* what;
    // A function rather than a fixed point, because row height, row width and strip position are
    // known only once the pane is open at the scale under test.
    std::function<juce::Point<int> (const osselBankManager&, std::function<int (float)>)> at;
    int bank; // the bank the press picks, -1 for none
};

TEST_P (BankListPane, PressesPickOnlyDrawnRows)
{
    makeBanks (5, { 0, 1, 2, 3, 4 });
    auto& bankList = open();
    const std::function<int (float)> S = [this] (float b) { return this->S (b); };
    using P = juce::Point<int>;

    // Row n takes y from n * rowHeight up to just before (n + 1) * rowHeight, and x from S(5) to
    // S(5) + rowWidth - 1. The edge cases sit on the last pixel inside or the first one outside,
    // so an error of one pixel lands in a neighbouring row or in the gap before the strip.
    const std::vector<PressCase> cases {
        { "the current bank's row picks it again",
          [] (auto& p, auto S) { return P (S (20), (int) p.rowHeight / 2); }, 0 },
        { "top edge of row 2", [] (auto& p, auto S) { return P (S (20), (int) (2 * p.rowHeight)); }, 2 },
        { "bottom edge of row 2", [] (auto& p, auto S) { return P (S (20), (int) (3 * p.rowHeight) - 1); }, 2 },
        { "left edge of the row", [] (auto& p, auto S) { return P (S (5), (int) p.rowHeight + 1); }, 1 },
        { "left of the row", [] (auto& p, auto S) { return P (S (5) - 1, (int) p.rowHeight + 1); }, -1 },
        { "right edge of the row",
          [] (auto& p, auto S) { return P (S (5) + (int) p.rowWidth - 1, (int) p.rowHeight + 1); }, 1 },
        { "right of the row, before the strip",
          [] (auto& p, auto S) { return P (S (5) + (int) p.rowWidth, (int) p.rowHeight + 1); }, -1 },
        { "on the strip's left edge", [] (auto& p, auto) { return P ((int) p.stripLeft, (int) p.rowHeight + 1); }, -1 },
        { "last bank's row", [] (auto& p, auto S) { return P (S (20), (int) (4 * p.rowHeight) + 1); }, 4 },
        { "below the last bank", [] (auto& p, auto S) { return P (S (20), (int) (5 * p.rowHeight)); }, -1 },
        { "in the scroll strip", [] (auto& p, auto S) { return P ((int) p.stripLeft + 2, S (40)); }, -1 },
    };

    for (const bool selecting : { false, true })
    {
        bankList.selectMode = selecting;
        // The last case presses the strip, which can move the list, so the second round has to
        // start from the top again.
        bankList.scrollPosition = 0;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (selecting ? " (select mode)" : ""));
            resetLoad();
            // A marker value: a plain pick must clear the selection, while a miss or a pick in
            // select mode must leave this 3 in place.
            processor.selectedPresets = { 3 };
            changes.count = 0;

            press (c.at (bankList, S));

            EXPECT_EQ (changes.count, c.bank >= 0 ? 1 : 0);

            if (c.bank < 0 || selecting)
            {
                EXPECT_FALSE (processor.presetLoading);
                EXPECT_EQ (processor.bankName, bankNameFor (0));
                EXPECT_EQ (processor.currentBankIndex, 0);
                // One check serves both situations. A miss keeps the -1 from resetLoad, which is
                // also c.bank; a pick in select mode makes the pressed bank the target, without
                // loading it.
                EXPECT_EQ (processor.targetBankIndex, c.bank);
                EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 3 }));
            }
            else
            {
                EXPECT_TRUE (processor.presetLoading);
                EXPECT_EQ (processor.bankName, bankNameFor (c.bank));
                EXPECT_EQ (processor.currentBankIndex, c.bank);
                // The pick also moves to a preset of the new bank: for row 2 the bank becomes
                // "Bank 002" and the preset "Init 2", the one preset in that folder.
                EXPECT_EQ (processor.presetName, presetOf (c.bank));
                EXPECT_EQ (processor.targetBankIndex, -1);
                EXPECT_TRUE (processor.selectedPresets.isEmpty());
            }
        }
    }
}

TEST_P (BankListPane, NothingIsPickedWhileALoadRunsOrWithoutBanks)
{
    makeBanks (3, { 1 });
    open();
    // Row 1 has a preset to load, so this flag is what holds the press back.
    processor.loadInProgress = true;
    press ({ S (20), (int) pane->rowHeight + 1 });
    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (processor.bankName, bankNameFor (0));

    // An empty bank root lists nothing to press.
    BankTree empty (processor);
    processor.loadBankTable();
    // Clears the load flag set above; otherwise that flag, and not the empty list, could be why
    // the second press does nothing.
    resetLoad();
    press ({ S (20), 1 });
    EXPECT_EQ (changes.count, 0);
    EXPECT_FALSE (processor.presetLoading);
}

TEST_P (BankListPane, ABankGoneFromDiskLoadsNothingButTheViewIsStillTold)
{
    makeBanks (3, { 0, 1, 2 });
    open();
    // The folder goes after the table was loaded, so row 2 is still listed and can be pressed
    // although its files are gone.
    ASSERT_TRUE (processor.bankFolder.getChildFile (bankNameFor (2)).deleteRecursively());
    processor.selectedPresets = { 1 };

    press ({ S (20), (int) (2 * pane->rowHeight) + 1 });

    EXPECT_EQ (changes.count, 1);
    EXPECT_FALSE (processor.presetLoading);
    // A failed load must not leave a half-made switch: the current index and the selection keep
    // their old values.
    EXPECT_EQ (processor.currentBankIndex, 0);
    EXPECT_EQ (processor.selectedPresets, juce::Array<int> ({ 1 }));
}

TEST_P (BankListPane, DrawsThirtyRowsTheCurrentBankWhiteAndTheTargetFilled)
{
    makeBanks (40, {});
    processor.currentBankIndex = 2;
    auto& bankList = open();

    auto image = render (bankList);
    // Text edges blend into the black, so the checks use brightness limits instead of exact
    // colours: above 0x60 a name is there, and exactly 0 means an undrawn row.
    for (int i = 0; i < 30; ++i)
        EXPECT_GT (brightestIn (image, rowText (i)), 0x60) << "row " << i;
    EXPECT_EQ (brightestIn (image, rowText (30)), 0) << "a 31st row was drawn";

    EXPECT_GT (brightestIn (image, rowText (2)), 0xE0) << "the current bank is white";
    EXPECT_LT (brightestIn (image, rowText (1)), 0x90) << "other banks are grey";

    // The target bank is only filled in select mode; the fill shows right of
    // the short names.
    processor.targetBankIndex = 4;
    // Ten pixels inside the row's right end and, at 4.5 row heights, halfway down row 4.
    const juce::Point<int> rightOfName4 (S (5) + (int) bankList.rowWidth - 10, (int) (4.5f * bankList.rowHeight));
    EXPECT_EQ (render (bankList).getPixelAt (rightOfName4.x, rightOfName4.y), juce::Colours::black);

    bankList.selectMode = true;
    image = render (bankList);
    EXPECT_EQ (image.getPixelAt (rightOfName4.x, rightOfName4.y), juce::Colour (0xFF404040));
    // One row height further down is the middle of row 5, so the fill must not spill over.
    EXPECT_EQ (image.getPixelAt (rightOfName4.x, rightOfName4.y + (int) bankList.rowHeight), juce::Colours::black);

    // The scroll mark sits at the top of the strip.
    EXPECT_EQ (image.getPixelAt ((int) bankList.stripLeft + 1, S (10) + 1), juce::Colour (0xFF808080));
}

TEST_P (BankListPane, OnlyTheThirtyDrawnRowsCanBePressed)
{
    makeBanks (40, {});
    auto& bankList = open();

    // This point is just inside the place a 31st row would take. The second press, two pixels
    // higher, falls in row 29, the last one drawn.
    press ({ S (20), (int) (30.0f * bankList.rowHeight) + 1 });
    EXPECT_EQ (changes.count, 0) << "the 31st bank is not drawn";
    EXPECT_EQ (processor.currentBankIndex, 0);

    press ({ S (20), (int) (30.0f * bankList.rowHeight) - 1 });
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (processor.currentBankIndex, 29);
}

TEST_P (BankListPane, ScrollsToTheLastOfTwoHundredBanks)
{
    makeBanks (200, { 0, 1, 199 });
    auto& bankList = open();
    const int height = bankList.getHeight();

    // The mark travels inside the pane: its far end reaches the bottom edge.
    EXPECT_EQ ((int) bankList.trackLength, height - S (10) - S (10));

    // Pressing the strip's bottom scrolls to the end without picking a bank.
    press ({ (int) bankList.stripLeft + 3, height - 1 });
    // The mark is centred on the press and then held within the track. With S(10) = 10, the press
    // asks for height - 1 - 10 - 5, which is 4 more than trackLength = height - 20, so it stops at
    // trackLength.
    EXPECT_EQ (bankList.scrollPosition, (int) bankList.trackLength);
    EXPECT_EQ (changes.count, 0);
    // The end of the track stands for the last bank as top row, not for a last full page of thirty
    // rows.
    EXPECT_EQ (bankList.firstVisibleBank(), 199);

    auto image = render (bankList);
    EXPECT_GT (brightestIn (image, rowText (0)), 0x60) << "the last bank is the top row";
    EXPECT_EQ (brightestIn (image, rowText (1)), 0) << "nothing follows the last bank";
    EXPECT_EQ (image.getPixelAt ((int) bankList.stripLeft + 1, height - 1), juce::Colour (0xFF808080))
        << "the mark ends at the pane's bottom";

    press ({ S (20), 1 });
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (processor.bankName, bankNameFor (199));
    EXPECT_EQ (processor.currentBankIndex, 199);
    EXPECT_EQ (processor.presetName, presetOf (199));

    // A press below the one row drawn picks nothing.
    resetLoad();
    // Without the resetLoad above, the load started by the previous press could hide a wrong pick
    // here. The count is cumulative and stays at 1.
    press ({ S (20), (int) bankList.rowHeight + 1 });
    EXPECT_EQ (changes.count, 1);
    EXPECT_FALSE (processor.presetLoading);
}

TEST_P (BankListPane, AStripDragFollowsTheMouseAndARowDragDoesNot)
{
    makeBanks (200, {});
    auto& bankList = open();
    const int x = (int) bankList.stripLeft + 3;
    // A press at y asks for the position y - S(10) - markHalf: the first term is the gap above the
    // track, the second centres the mark.
    const int markHalf = S (10) / 2;

    bankList.mouseDown (paneEvent (bankList, { x, S (10) + markHalf + 1 }, M::leftButtonModifier));
    EXPECT_EQ (bankList.scrollPosition, 1) << "the mark's centre sits under the mouse";

    bankList.mouseDrag (paneEvent (bankList, { x, S (10) + markHalf + 100 }, M::leftButtonModifier));
    EXPECT_EQ (bankList.scrollPosition, 100);

    // Dragging beyond either end stops the mark there; so does leaving the strip sideways.
    bankList.mouseDrag (paneEvent (bankList, { 0, -50 }, M::leftButtonModifier));
    // x is 0 here, far from the strip, yet the drag still counts: once begun in the strip, it
    // follows y alone.
    EXPECT_EQ (bankList.scrollPosition, 0);
    bankList.mouseDrag (paneEvent (bankList, { x, bankList.getHeight() + 50 }, M::leftButtonModifier));
    EXPECT_EQ (bankList.scrollPosition, (int) bankList.trackLength);
    bankList.mouseUp (paneEvent (bankList, { x, 0 }, M()));

    bankList.mouseDrag (paneEvent (bankList, { x, 40 }, M::leftButtonModifier));
    // Two things are covered: neither the release at y = 0 nor the later drag at y = 40 may move
    // the mark.
    EXPECT_EQ (bankList.scrollPosition, (int) bankList.trackLength) << "the release ended the drag";

    bankList.mouseDown (paneEvent (bankList, { S (20), 1 }, M::leftButtonModifier));
    bankList.mouseDrag (paneEvent (bankList, { S (20), 200 }, M::leftButtonModifier));
    EXPECT_EQ (bankList.scrollPosition, (int) bankList.trackLength) << "a drag from a row does not scroll";
    bankList.mouseUp (paneEvent (bankList, { S (20), 200 }, M()));
    // The one change is the row press; scrolling by strip tells the listener nothing. That bank
    // has no preset, and the view is told all the same.
    EXPECT_EQ (changes.count, 1);
}

TEST_P (BankListPane, TheWheelScrollsOneRowPerNotch)
{
    makeBanks (200, { 1 });
    auto& bankList = open();
    // A negative deltaY moves towards later banks.
    juce::MouseWheelDetails notch { 0.0f, -50.0f / 256.0f, false, false, false };
    const auto over = paneEvent (bankList, { S (20), S (20) }, M());

    bankList.mouseWheelMove (over, notch);
    EXPECT_EQ (bankList.firstVisibleBank(), 1);
    bankList.mouseWheelMove (over, notch);
    bankList.mouseWheelMove (over, notch);
    EXPECT_EQ (bankList.firstVisibleBank(), 3);

    notch.deltaY = -notch.deltaY;
    bankList.mouseWheelMove (over, notch);
    bankList.mouseWheelMove (over, notch);
    EXPECT_EQ (bankList.firstVisibleBank(), 1);

    // The top row is the one that is drawn there and pressed there.
    press ({ S (20), 1 });
    EXPECT_EQ (processor.bankName, bankNameFor (1));

    // The press above asked for a load and nothing has reset it, so this also shows that the wheel
    // works meanwhile. From bank 1 the first notch reaches the top and the other four must not go
    // below 0.
    for (int i = 0; i < 5; ++i)
        bankList.mouseWheelMove (over, notch);
    EXPECT_EQ (bankList.scrollPosition, 0);

    notch.deltaY = -notch.deltaY;
    // From bank 0, 199 notches reach the last bank; the 51 left over must not push past the end of
    // the track.
    for (int i = 0; i < 250; ++i)
        bankList.mouseWheelMove (over, notch);
    EXPECT_EQ (bankList.firstVisibleBank(), 199);
    EXPECT_EQ (bankList.scrollPosition, (int) bankList.trackLength);
}

INSTANTIATE_TEST_SUITE_P (Scales, BankListPane, ::testing::Values (0.5f, 1.0f));

}
