/*
 * Checks the manager page from outside: presses go into its widgets, and the child components, the
 * processor's tables and the files on disk are compared with expected values. The usual path is to
 * write a bank tree, let open() build a SubhostView on the fixture's processor, then press through
 * selectMode(), pressOn() or clickAt(). page() spells out the child list expected in a mode, and
 * emptyPage() detaches the children beforehand, so that a match afterwards proves a rebuild.
 * Banks, filters and search text live in the processor and outlast a view, while the mode belongs
 * to the view. Later tests rewrite files in place to see what a scan notices, and the last ones
 * compare painted pixels.
 */
#include <gtest/gtest.h>

#include "editor/CategoryManager.h"
#include "editor/ManagerPageFrames.h"
#include "editor/SubhostView.h"
#include "editor/ViewLayout.h"
#include "editor/greyPanel.h"
#include "editor/osselBankManager.h"
#include "editor/osselPresetManager.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "processor/ChunkLayout.h"
#include "processor/PresetPaths.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/FolderTimes.h"
#include "support/FileEdits.h"
#include "support/MainViewProbe.h"
#include "support/PresetTables.h"
#include "support/ProcessorFixture.h"
#include "widgets/CBitmap.h"
#include "widgets/myButton.h"
#include "widgets/myKickTextButton.h"
#include "widgets/myLabel.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelB.h"
#include "widgets/myLabelC.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myOnOff.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The main view's manager page on real bank trees: which widgets each mode
// shows and where, what the switches, the search field and the command
// buttons do, and that every press rebuilds the page from the processor's
// tables. Everything is driven by JUCE mouse events and scripted dialogs.

namespace managerPageTest
{

using M = juce::ModifierKeys;

// The values are used as indices into managerModeButtons and compared with the view's managerMode,
// so their order has to follow the order of the buttons.
enum Mode { presets, find, searchCategory, setCategory };

// A preset file can carry this name, but the search must not list it. ManagerPageFind writes one
// into Keys to prove that.
const char* const placeholder = "-- Select Preset --";

juce::MouseEvent viewEvent (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at, mods);
}

// A full click at a point of the component; the page's buttons act on the press.
void clickAt (juce::Component& c, juce::Point<float> at)
{
    // Press and release share one position, so the pair holds no drag. The release carries no
    // modifier because the button is already up by then.
    c.mouseDown (viewEvent (c, at, M::leftButtonModifier));
    c.mouseUp (viewEvent (c, at, M()));
}

// The point is fixed at two pixels from the top left corner, so the component must be larger than
// that for the press to land inside it. Panes that act on a position, such as the bank list, need
// clickAt() with a computed point instead.
void pressOn (juce::Component& c) { clickAt (c, { 2.0f, 2.0f }); }

// int(v * s + 0.5), written out here rather than taken from the layout code.
int S (float v, float s) { return (int) ((double) (v * s) + 0.5); }

// The left edges of a row built from an origin and steps, each term rounded by itself.
std::vector<int> rowLefts (float origin, const std::vector<float>& steps, float s)
{
    // The result has one entry more than there are steps: the origin comes first, so six steps
    // give the seven lefts of the preset commands. Since each term is rounded before it is added,
    // rounding differences pile up along the row, and scaling the finished sum would give other
    // pixels.
    std::vector<int> lefts { S (origin, s) };
    for (float step : steps)
        lefts.push_back (lefts.back() + S (step, s));
    return lefts;
}

juce::StringArray names (std::initializer_list<const char*> list)
{
    juce::StringArray a;
    for (auto* n : list)
        a.add (n);
    return a;
}

// Shared ground for the page tests: it owns the view, presses its switches and states what the
// page should hold. The processor comes from the base fixture and stays the same when open() is
// called again, which is how a test tells state kept in the processor from state kept in the view.
class ManagerPage : public ProcessorFixture
{
protected:
    // The view was given a pointer to the processor, so it has to be gone before the base fixture
    // is torn down.
    ~ManagerPage() override { view.reset(); }

    // Page and scale are put into the processor before the view is built, so that the view starts
    // on the manager page at that size. A second call replaces the view, and references taken from
    // the earlier one, such as a pane or a button, are dead afterwards.
    SubhostView& open (float scale = 0.5f)
    {
        processor.currentView = 0.2f;
        processor.setScale (scale);
        view = std::make_unique<SubhostView> (&processor);
        return *view;
    }

    // Bank "Keys" (current) with Alpha and Bravo, bank "Pads" with Warm and Wide.
    void twoBanks()
    {
        // The current bank and preset are named before the two loads, so that the tables are read
        // with Keys as the current bank. Keys sorts before Pads, which makes Keys row 0 and Pads
        // row 1 of the bank list.
        BankTree tree (processor);
        tree.makeBank ("Keys", { "Alpha", "Bravo" });
        tree.makeBank ("Pads", { "Warm", "Wide" });
        processor.bankName = "Keys";
        processor.presetName = "Alpha";
        processor.loadBankTable();
        processor.loadPresetTable();
    }

    // The mode doubles as the button index. The press works even after emptyPage(), because the
    // view still owns the button when it is no longer one of its children.
    void selectMode (int mode) { pressOn (*view->managerModeButtons[(size_t) mode]); }

    // The pointers are compared with page() in order, so a widget that is missing, added twice or
    // added out of turn fails the test.
    std::vector<juce::Component*> children() const { return MainViewProbe::childrenOf (*view); }

    // The header strip every page starts with.
    std::vector<juce::Component*> header() const { return MainViewProbe::headerOf (*view); }

    // The whole child list of the manager page in a mode, in the order of adding.
    std::vector<juce::Component*> page (int mode) const
    {
        // Builds the list from the view's own members rather than from its children, so it states
        // what should be there independently of what is. A widget added to the page has to be
        // entered here at the same place in the adding order, or the tests that compare child
        // lists fail.
        auto& v = *view;
        auto list = header();
        const auto add = [&list] (juce::Component* c) { list.push_back (c); };
        const auto presetCommands = [&]
        {
            // Each caption goes in directly before its button. The seven preset commands use
            // captions 6 to 12, which leaves 13 to 15 for the three folder commands at the end of
            // the list.
            for (int i = 0; i < 7; ++i)
            {
                add (v.managerCaptions[(size_t) (6 + i)].get());
                add (v.presetCommandButtons[(size_t) i].get());
            }
        };
        const auto categoryFrame = [&]
        {
            for (auto& h : v.columnHeadings)
                add (h.get());
            add (v.bankManager.get());
            add (v.categoryManager.get());
            // Four separators belong to the category frame. The fifth, index 4, is added by FIND
            // alone.
            for (int i = 0; i < 4; ++i)
                add (v.separators[(size_t) i].get());
            add (v.clearCategoryButton.get());
        };

        // The captions are added in this order, not by index. Caption 1 is left out here because
        // it belongs to the ordering switch, which PRESETS alone shows.
        for (int caption : { 5, 2, 3, 4, 0 })
            add (v.managerCaptions[(size_t) caption].get());
        for (auto& b : v.managerModeButtons)
            add (b.get());

        switch (mode)
        {
            case presets:
                add (v.bankManager.get());
                add (v.presetManager.get());
                presetCommands();
                add (v.managerCaptions[1].get());
                add (v.orderByDateToggle.get());
                add (v.starredOnlyToggle.get());
                break;
            case find:
                add (v.bankManager.get());
                add (v.presetManager.get());
                add (v.separators[4].get());
                add (v.searchCaption.get());
                add (v.searchField.get());
                add (v.searchButton.get());
                break;
            case searchCategory:
                categoryFrame();
                break;
            case setCategory:
                categoryFrame();
                presetCommands();
                break;
            default:
                break;
        }

        // The folder commands stand outside the switch because they are on the page in each of the
        // four modes, and they are added last.
        for (int i = 0; i < 3; ++i)
        {
            add (v.managerCaptions[(size_t) (13 + i)].get());
            add (v.folderCommandButtons[(size_t) i].get());
        }
        return list;
    }

    // Takes every child away, so that the page only has them again if the
    // press that follows rebuilt it.
    void emptyPage() { view->removeAllChildren(); }

    // Gives each search result as "bank/preset". The list is sorted without regard to case, so the
    // tests do not depend on the order in which the search found things, and expected lists must
    // be written in that same order: "Keys/Alpha Lead" before "Keys/bass one".
    juce::StringArray resultNames() const
    {
        juce::StringArray list;
        for (int i = 0; i < processor.searchResultCount; ++i)
            list.add (processor.searchResults[i].bankName + "/" + processor.searchResults[i].presetName);
        list.sort (true);
        return list;
    }

    // Only builds the path. The file need not exist, so the same helper serves for checking that a
    // preset is gone and for naming one that a dialog is about to save.
    juce::File presetFile (const juce::String& bank, const juce::String& preset) const
    {
        return processor.bankFolder.getChildFile (bank).getChildFile (preset + ".prm");
    }

    // Null until open() has run. The helpers above dereference it without a check, so a test has
    // to call open() before it uses them.
    std::unique_ptr<SubhostView> view;
};

//==============================================================================
struct ModeCase
{
    const char* name;
    int mode;
    // The flags the panes should carry after the switch. presetResults is checked in PRESETS and
    // FIND, categorySearch in the two category modes; in the other modes the value only decides
    // what the test writes into the pane beforehand.
    bool bankSelect, presetResults, categorySearch;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails, where it would
// otherwise dump the bytes of the struct.
void PrintTo (const ModeCase& c, std::ostream* os) { *os << c.name; }

class ManagerPageModes : public ManagerPage, public ::testing::WithParamInterface<ModeCase> {};

TEST_P (ManagerPageModes, ShowTheirWidgetsInOrderAndSetThePanesModes)
{
    const auto& c = GetParam();
    twoBanks();
    open();

    // The opposite of what the mode wants, so that the rebuild must set each flag.
    view->bankManager->selectMode = ! c.bankSelect;
    view->presetManager->resultMode = ! c.presetResults;
    view->categoryManager->searchMode = ! c.categorySearch;
    selectMode (c.mode);

    EXPECT_EQ (view->managerMode, c.mode);
    // The child list is compared whole, so this also proves that widgets of the previous mode are
    // gone, not merely that those of the new mode are present.
    EXPECT_EQ (children(), page (c.mode));
    for (auto* child : children())
        EXPECT_TRUE (child->isVisible());

    EXPECT_EQ (view->bankManager->selectMode, c.bankSelect);
    // Just the pane that the mode shows is checked. The flag of the pane left off the page is not
    // pinned down by this test.
    if (c.mode == presets || c.mode == find)
        EXPECT_EQ (view->presetManager->resultMode, c.presetResults);
    else
        EXPECT_EQ (view->categoryManager->searchMode, c.categorySearch);

    // The preset grid and the category pane share a place and never show together.
    EXPECT_FALSE (view->presetManager->getParentComponent() != nullptr
                  && view->categoryManager->getParentComponent() != nullptr);
}

// The bank list is in select mode in FIND and SEARCH_CATEGORY, the two modes that search, and out
// of it in the two that work on the current bank.
const ModeCase modeCases[] {
    { "PRESETS", presets, false, false, false },
    { "FIND", find, true, true, false },
    { "SEARCH_CATEGORY", searchCategory, true, false, true },
    { "SET_CATEGORY", setCategory, false, false, false },
};

// The generator turns the case name into part of the test name, so names may hold only letters,
// digits and underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P (EachMode, ManagerPageModes, ::testing::ValuesIn (modeCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
class ManagerPageLayout : public ManagerPage, public ::testing::WithParamInterface<float> {};

TEST_P (ManagerPageLayout, RowsStandAtTheirIndividuallyRoundedSteps)
{
    const float scale = GetParam();
    const float s = ViewLayout::layoutFactor (scale);
    // No bank is written and the view stays in PRESETS. Headings, separators and the category pane
    // are measured all the same, because a component has its bounds whether or not it is a child
    // of the page, so the view must place them regardless of the mode.
    auto& v = open (scale);
    const auto& sw = v.image ("switch_png")->getImage();
    // A switch is expected to be as wide as its picture and half as tall, so its size follows the
    // loaded image and not a scaled constant.
    const int switchW = sw.getWidth(), switchH = sw.getHeight() / 2;

    const auto expectAt = [] (juce::Component& c, int x, int y, int w, int h, const char* what, int i)
    {
        EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (x, y, w, h)) << what << " " << i;
    };
    // A bitmap-font caption is as wide as its text.
    const auto expectCaptionAt = [] (juce::Component& c, int x, int y, int h, const char* what, int i)
    {
        // Only position and height are compared here. The width depends on the text, so a fixed
        // expected width would be wrong for all but one caption.
        EXPECT_EQ (c.getPosition(), juce::Point<int> (x, y)) << what << " " << i;
        EXPECT_EQ (c.getHeight(), h) << what << " " << i;
    };

    // Buttons and captions have separate origins and steps, because the captions differ in width
    // while most of the buttons stand 90 apart. A change to one row therefore does not carry over
    // to the other.
    const auto presetButtons = rowLefts (66, { 100, 90, 90, 90, 90, 90 }, s);
    const auto presetCaptions = rowLefts (35, { 75, 90, 108, 83, 97, 90 }, s);
    for (int i = 0; i < 7; ++i)
    {
        expectAt (*v.presetCommandButtons[(size_t) i], presetButtons[(size_t) i], S (740, s), switchW, switchH,
                  "preset command", i);
        expectCaptionAt (*v.managerCaptions[(size_t) (6 + i)], presetCaptions[(size_t) i], S (744, s), S (18, s),
                         "preset caption", i);
    }

    const auto folderButtons = rowLefts (810, { 115, 90 }, s);
    const auto folderCaptions = rowLefts (780, { 90, 90 }, s);
    for (int i = 0; i < 3; ++i)
    {
        expectAt (*v.folderCommandButtons[(size_t) i], folderButtons[(size_t) i], S (740, s), switchW, switchH,
                  "folder command", i);
        expectCaptionAt (*v.managerCaptions[(size_t) (13 + i)], folderCaptions[(size_t) i], S (744, s), S (18, s),
                         "folder caption", i);
    }

    // PRESETS, order, FIND, SEARCH CATEGORY, SET CATEGORY.
    const auto switches = rowLefts (94, { 184, 90, 196, 169 }, s);
    const juce::Component* switchRow[] { v.managerModeButtons[0].get(), v.orderByDateToggle.get(),
                                         v.managerModeButtons[1].get(), v.managerModeButtons[2].get(),
                                         v.managerModeButtons[3].get() };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (switchRow[i]->getBounds(), juce::Rectangle<int> (switches[(size_t) i], S (102, s), switchW, switchH))
            << "switch " << i;

    // These six captions run by index from left to right, unlike the order in which page() adds
    // them. At factor 1 they stand at 29, 159, 329, 429, 624 and 864.
    const auto captions = rowLefts (29, { 130, 170, 100, 195, 240 }, s);
    for (int i = 0; i < 6; ++i)
        expectCaptionAt (*v.managerCaptions[(size_t) i], captions[(size_t) i], S (116, s), S (16, s), "caption", i);

    // Second columns and lower lines are sums of two rounded terms as well. At factor 1.25 the
    // second separator stands at 366 + 331 = 697, whereas 558 x 1.25 rounded once would give 698.
    EXPECT_EQ (v.columnHeadings[1]->getX(), S (32, s) + S (263, s));
    EXPECT_EQ (v.separators[1]->getX(), S (293, s) + S (265, s));
    EXPECT_EQ (v.separators[3]->getY(), S (315, s) + S (24, s));
    EXPECT_EQ (v.bankManager->getBounds(), juce::Rectangle<int> (S (770, s), S (140, s), S (307, s), S (597, s)));
    // The grid and the category pane must share one rectangle, since the modes swap one for the
    // other in the same place.
    EXPECT_EQ (v.presetManager->getBounds(), v.categoryManager->getBounds());
}

INSTANTIATE_TEST_SUITE_P (Scales, ManagerPageLayout, ::testing::Values (0.5f, 0.625f, 1.0f));

TEST (ManagerPageRows, TheStepsGiveTheListedPositionsAndRoundEachTerm)
{
    // Checks the test's own helper at factor 1, where rounding changes nothing, so that the
    // expected values used by the layout test are themselves pinned to plain numbers.
    const auto lefts = [] (float origin, const std::vector<float>& steps) { return rowLefts (origin, steps, 1.0f); };
    EXPECT_EQ (lefts (66, { 100, 90, 90, 90, 90, 90 }), (std::vector<int> { 66, 166, 256, 346, 436, 526, 616 }));
    EXPECT_EQ (lefts (35, { 75, 90, 108, 83, 97, 90 }), (std::vector<int> { 35, 110, 200, 308, 391, 488, 578 }));
    EXPECT_EQ (lefts (810, { 115, 90 }), (std::vector<int> { 810, 925, 1015 }));
    EXPECT_EQ (lefts (780, { 90, 90 }), (std::vector<int> { 780, 870, 960 }));
    EXPECT_EQ (lefts (94, { 184, 90, 196, 169 }), (std::vector<int> { 94, 278, 368, 564, 733 }));

    // At 125 % the third preset button stands at 83 + 125 + 113, one pixel
    // right of the rounded 256 x 1.25.
    EXPECT_EQ (rowLefts (66, { 100, 90 }, 1.25f).back(), 321);
    EXPECT_EQ (S (256, 1.25f), 320);
}

//==============================================================================
TEST_F (ManagerPage, AModeSwitchSelectsExactlyItsModeAndTheModeLivesWithTheView)
{
    twoBanks();
    open();
    EXPECT_EQ (view->managerMode, presets);

    // The sequence visits all four modes and reaches SET CATEGORY from two different ones, so the
    // result cannot hang on the mode left behind.
    for (int mode : { find, setCategory, searchCategory, presets, setCategory })
    {
        SCOPED_TRACE (mode);
        emptyPage();
        selectMode (mode);
        EXPECT_EQ (view->managerMode, mode);
        // All four switches are looked at, not just the pressed one, because switching one on has
        // to switch the others off.
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ (view->managerModeButtons[(size_t) m]->getToggleState(), m == mode) << m;
        EXPECT_EQ (children(), page (mode));
    }

    // Pressing the switch already on keeps it on.
    selectMode (setCategory);
    EXPECT_TRUE (view->managerModeButtons[setCategory]->getToggleState());
    EXPECT_EQ (view->managerMode, setCategory);

    // Another page and back: the mode is still SET CATEGORY.
    pressOn (*view->pageButtons[0]);
    EXPECT_EQ (view->page, 0);
    pressOn (*view->pageButtons[2]);
    EXPECT_EQ (view->managerMode, setCategory);
    EXPECT_EQ (children(), page (setCategory));
    // Showing the page again without a press must keep the mode too, so the mode has to be read
    // and not reset when the page is rebuilt.
    view->showFrontGUI();
    EXPECT_EQ (children(), page (setCategory));

    // A new view starts in PRESETS.
    open();
    EXPECT_EQ (view->managerMode, presets);
    EXPECT_TRUE (view->managerModeButtons[presets]->getToggleState());
    EXPECT_EQ (children(), page (presets));
}

//==============================================================================
TEST_F (ManagerPage, StarAndOrderTogglesPickTheListedPresets)
{
    BankTree tree (processor);
    // Newest first: Delta, Charlie, Alpha, Bravo.
    tree.writePreset ("Keys", "Alpha", {}, 200);
    // The last argument is an age, and a larger one means an older file. Delta has none and is the
    // newest, followed by Charlie at 100, Alpha at 200 and Bravo at 300. Names and ages run in
    // different orders, so a list sorted the wrong way cannot pass.
    tree.writePreset ("Keys", "Bravo", {}, 300);
    tree.writePreset ("Keys", "Charlie", {}, 100);
    tree.writePreset ("Keys", "Delta");
    tree.writePreset ("Pads", "Bravo");
    // Bravo is starred only in another bank; Nope is no preset at all.
    tree.writeStars ({ "Keys||Charlie", "Pads||Bravo", "Keys||Alpha", "Keys||Nope" });
    processor.bankName = "Keys";
    ASSERT_FALSE (processor.showStarredOnly);
    ASSERT_FALSE (processor.orderByDate);
    open();

    struct Row { bool starred, byDate; juce::StringArray listed; };
    // Neighbouring rows differ in one switch, so each step after the first is a single press and
    // its effect on the list can be told apart. The last row repeats the first to show that both
    // switches go back.
    const Row rows[] {
        { false, false, names ({ "Alpha", "Bravo", "Charlie", "Delta" }) },
        { false, true, names ({ "Delta", "Charlie", "Alpha", "Bravo" }) },
        { true, true, names ({ "Charlie", "Alpha" }) },
        { true, false, names ({ "Alpha", "Charlie" }) },
        { false, false, names ({ "Alpha", "Bravo", "Charlie", "Delta" }) },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.starred ? "starred " : "all ") + (r.byDate ? "by date" : "by name"));
        // A press flips the switch, so it is pressed only when its state differs from the row's.
        // An unconditional press would undo a state that is already right.
        if (view->starredOnlyToggle->getToggleState() != r.starred)
            pressOn (*view->starredOnlyToggle);
        if (view->orderByDateToggle->getToggleState() != r.byDate)
            pressOn (*view->orderByDateToggle);

        EXPECT_EQ (processor.showStarredOnly, r.starred);
        EXPECT_EQ (processor.orderByDate, r.byDate);
        EXPECT_EQ (processor.visiblePresetNames, r.listed);
        EXPECT_EQ (view->presetManager->entryCount(), r.listed.size());
        EXPECT_EQ (children(), page (presets));
    }

    // The flags live in the processor: a new view shows them.
    pressOn (*view->starredOnlyToggle);
    open();
    EXPECT_TRUE (view->starredOnlyToggle->getToggleState());
    EXPECT_EQ (processor.visiblePresetNames, names ({ "Alpha", "Charlie" }));

    // Without a starred list the starred-only grid is empty.
    ASSERT_TRUE (processor.starFile.deleteFile());
    // The star file is deleted behind the view's back, so this showing has to read the stars
    // again. Had the old star table been kept, Alpha and Charlie would still be listed.
    view->showFrontGUI();
    EXPECT_TRUE (processor.visiblePresetNames.isEmpty());
    EXPECT_TRUE (processor.starredPresetNames.isEmpty());
    EXPECT_EQ (view->presetManager->entryCount(), 0);
}

TEST_F (ManagerPage, StarredOnlyWithNoStarInTheCurrentBankListsNothing)
{
    BankTree tree (processor);
    // Both banks hold a preset called Alpha and only the one in Pads is starred. The grid stays
    // empty only if a star is matched by bank and preset together, as a match by name alone would
    // list the Alpha of Keys.
    tree.makeBank ("Keys", { "Alpha", "Bravo" });
    tree.makeBank ("Pads", { "Alpha" });
    tree.writeStars ({ "Pads||Alpha" });
    processor.bankName = "Keys";
    processor.showStarredOnly = true;
    open();

    EXPECT_TRUE (view->starredOnlyToggle->getToggleState());
    EXPECT_TRUE (processor.visiblePresetNames.isEmpty());
    EXPECT_EQ (view->presetManager->entryCount(), 0);
}

//==============================================================================
class ManagerPageFind : public ManagerPage
{
protected:
    void SetUp() override
    {
        BankTree tree (processor);
        // The texts differ in case and one contains a space, so that the rows below can tell a
        // search that ignores case, and one that takes the typed text as a whole, from simpler
        // ones.
        tree.makeBank ("Keys", { "Alpha Lead", "bass one", placeholder });
        tree.makeBank ("Pads", { "Soft LEAD", "Warm" });
        processor.bankName = "Keys";
        open();
        selectMode (find);
        ASSERT_EQ (view->managerMode, find);
    }

    // The synchronous notification runs the listeners before setText() returns, so the search is
    // finished and its results can be checked on the next line.
    void type (const juce::String& text) { view->searchField->setText (text, juce::sendNotificationSync); }
};

TEST_F (ManagerPageFind, TypingSearchesEveryBankByNameIgnoringCase)
{
    const auto everything = names ({ "Keys/Alpha Lead", "Keys/bass one", "Pads/Soft LEAD", "Pads/Warm" });

    struct Row { const char* typed; juce::StringArray found; };
    // "s o" is found only across the space in "bass one", so the text is not split into words. The
    // empty text matches everything but the placeholder.
    const Row rows[] {
        { "lead", names ({ "Keys/Alpha Lead", "Pads/Soft LEAD" }) },
        { "LEAD", names ({ "Keys/Alpha Lead", "Pads/Soft LEAD" }) },
        { "s o", names ({ "Keys/bass one" }) },
        { "select", {} }, // only the placeholder holds it, and it is never listed
        { "nothing like it", {} },
        { "", everything },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.typed);
        emptyPage();
        // This text matches no preset, so it empties the results of the row before. What is found
        // afterwards can then come only from the row's own text, and the field really changes even
        // if a row repeats a text.
        type ("something else");
        type (r.typed);

        EXPECT_EQ (processor.searchText, juce::String (r.typed));
        EXPECT_EQ (resultNames(), r.found);
        // Count and container must agree, because resultNames() and the grid rely on the count
        // while the results themselves sit in the container.
        EXPECT_EQ (processor.searchResultCount, processor.searchResults.size());
        EXPECT_EQ (view->presetManager->entryCount(), r.found.size());
        EXPECT_EQ (children(), page (find));
    }

    // Another label of the view is no search.
    processor.searchText = "kept";
    // Called directly with a label that is not the search field. The listener has to look at which
    // label changed, or a new preset name would replace the search text.
    view->labelTextChanged (view->presetNameLabel.get());
    EXPECT_EQ (processor.searchText, "kept");
}

TEST_F (ManagerPageFind, TheSearchButtonSearchesTheFieldAndTheSearchOutlivesAModeSwitch)
{
    type ("lead");
    view->searchField->setText ("WARM", juce::dontSendNotification);
    EXPECT_EQ (processor.searchText, "lead") << "an uncommitted edit searches nothing";

    emptyPage();
    pressOn (*view->searchButton);
    EXPECT_EQ (processor.searchText, "WARM");
    EXPECT_EQ (resultNames(), names ({ "Pads/Warm" }));
    EXPECT_EQ (children(), page (find));

    selectMode (presets);
    EXPECT_EQ (processor.searchText, "WARM");
    // The field is blanked without a notification, so the processor still holds "WARM". The text
    // seen after the switch back must then have been put there by the rebuild, not simply left
    // standing.
    view->searchField->setText ({}, juce::dontSendNotification);
    selectMode (find);
    EXPECT_EQ (view->searchField->getText(), "WARM");
    EXPECT_EQ (resultNames(), names ({ "Pads/Warm" }));
}

//==============================================================================
TEST_F (ManagerPage, ClearCategoryClearsWhatTheModeEdits)
{
    twoBanks();
    open();
    // One number for each of the six tag parameters, in which each set bit is one tag. Three are
    // non-zero, so the test sees tags cleared in more than the first parameter.
    const std::array<int, 6> someTags { 1, 2, 0, 0, 16, 0 };

    struct Row { int mode; bool clearsPresetTags, clearsSearchTags; };
    const Row rows[] {
        { setCategory, true, false },
        { searchCategory, false, true },
        { presets, false, false },
        { find, false, false },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.mode);
        // The mode is chosen before the tags are set, so that rebuilding the page for the mode
        // cannot touch the values under test.
        selectMode (r.mode);
        for (int i = 0; i < 6; ++i)
            processor.setParameter (PARAM_CATEGORY_TAGS + i, ParameterEncoding::encodeTags (someTags[(size_t) i]));
        processor.searchTags.fill (0);
        processor.searchTags[3] = 1;
        processor.searchTags[50] = 1;
        // A copy taken before the press. In the modes where the search tags must survive, they are
        // compared with it entry by entry.
        const auto searchTagsBefore = processor.searchTags;
        processor.presetEdited = false;
        // The log starts after the parameters have been set, so the only events it could hold come
        // from the press. Clearing has to stay silent towards the host and must not mark the
        // preset as edited either.
        HostEventLog host (processor);
        emptyPage();

        // PRESETS and FIND do not show this button, but the view still owns it. Pressing it there
        // proves that the handler itself checks the mode and does not rely on the button being off
        // the page.
        pressOn (*view->clearCategoryButton);

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (ParameterEncoding::decodeTags (processor.getParameter (PARAM_CATEGORY_TAGS + i)),
                       r.clearsPresetTags ? 0 : someTags[(size_t) i]) << i;
        const std::array<juce::uint8, 66> noSearchTags {};
        EXPECT_EQ (processor.searchTags, r.clearsSearchTags ? noSearchTags : searchTagsBefore);
        EXPECT_TRUE (host.events.empty());
        EXPECT_FALSE (processor.presetEdited);
        EXPECT_EQ (children(), page (r.mode));
    }
}

//==============================================================================
TEST_F (ManagerPage, EachCommandButtonRunsItsCommandAndRebuilds)
{
    auto& p = processor;
    // One command: which row and button to press, what to arrange beforehand and what must hold
    // afterwards. The folder commands have an index range of their own that starts again at 0,
    // hence the flag.
    struct Row
    {
        const char* name;
        bool folderRow;
        int button;
        std::function<void()> prepare;
        std::function<void()> check;
    };

    // The lambdas capture by reference and look up the view when they run, so they see the one
    // opened for their own row. Dialog answers are queued before the press because the command
    // asks for them while the press is being handled.
    const Row rows[] {
        { "NEW", false, 0, [&] { dialogs.queueText ("Charlie"); },
          [&] {
              EXPECT_TRUE (presetFile ("Keys", "Charlie").existsAsFile());
              EXPECT_EQ (view->presetNameLabel->getText(), "Charlie");
              EXPECT_EQ (p.visiblePresetNames, names ({ "Alpha", "Bravo", "Charlie" }));
              EXPECT_EQ (view->page, 2) << "a new preset keeps the manager page";
          } },
        { "RENAME", false, 1, [&] { dialogs.queueText ("Alpine"); },
          [&] {
              EXPECT_FALSE (presetFile ("Keys", "Alpha").exists());
              EXPECT_TRUE (presetFile ("Keys", "Alpine").existsAsFile());
              EXPECT_EQ (view->presetNameLabel->getText(), "Alpine");
              EXPECT_EQ (p.visiblePresetNames, names ({ "Alpine", "Bravo" }));
          } },
        { "DELETE", false, 2, [&] { dialogs.queueOkCancel (true); },
          [&] {
              EXPECT_FALSE (presetFile ("Keys", "Alpha").exists());
              EXPECT_EQ (p.visiblePresetNames, names ({ "Bravo" }));
          } },
        { "COPY", false, 3, [] {},
          [&] {
              EXPECT_EQ (p.clipboardPresetName, "Alpha");
              EXPECT_EQ (p.clipboardBankName, "Keys");
          } },
        { "PASTE", false, 4,
          [&] {
              // The clipboard is two names and not a copy of the data. Set by hand here, it names
              // a preset of the other bank, and the paste must create the file in the current bank
              // under a name ending in "_copy".
              p.clipboardPresetName = "Warm";
              p.clipboardBankName = "Pads";
          },
          [&] {
              EXPECT_TRUE (presetFile ("Keys", "Warm_copy").existsAsFile());
              EXPECT_EQ (p.visiblePresetNames, names ({ "Alpha", "Bravo", "Warm_copy" }));
              EXPECT_EQ (view->presetNameLabel->getText(), "Warm_copy");
          } },
        { "LOAD", false, 5, [&] { dialogs.queueFile (presetFile ("Pads", "Wide")); },
          [&] {
              EXPECT_EQ (p.bankName, "Pads");
              EXPECT_EQ (p.presetName, "Wide");
              EXPECT_EQ (view->bankNameLabel->getText(), "Pads");
              EXPECT_EQ (p.visiblePresetNames, names ({ "Warm", "Wide" }));
          } },
        { "SAVE", false, 6, [&] { dialogs.queueFile (presetFile ("Pads", "Saved")); },
          [&] {
              EXPECT_TRUE (presetFile ("Pads", "Saved").existsAsFile());
              EXPECT_EQ (view->bankNameLabel->getText(), "Pads");
              EXPECT_EQ (view->presetNameLabel->getText(), "Saved");
              EXPECT_EQ (p.visiblePresetNames, names ({ "Saved", "Warm", "Wide" }));
          } },
        { "NEW folder", true, 0, [&] { dialogs.queueText ("Strings"); },
          [&] {
              EXPECT_TRUE (p.bankFolder.getChildFile ("Strings").isDirectory());
              EXPECT_EQ (view->bankNameLabel->getText(), "Strings");
              EXPECT_EQ (p.bankNames, names ({ "Keys", "Pads", "Strings" }));
          } },
        { "RENAME folder", true, 1, [&] { dialogs.queueText ("Piano"); },
          [&] {
              EXPECT_FALSE (p.bankFolder.getChildFile ("Keys").exists());
              EXPECT_TRUE (presetFile ("Piano", "Alpha").existsAsFile());
              EXPECT_EQ (view->bankNameLabel->getText(), "Piano");
              EXPECT_EQ (p.bankNames, names ({ "Pads", "Piano" }));
          } },
        { "DELETE folder", true, 2, [&] { dialogs.queueOkCancel (true); },
          [&] {
              // The deleted bank was the current one, so the view has to move on to the remaining
              // bank and list its presets.
              EXPECT_FALSE (p.bankFolder.getChildFile ("Keys").exists());
              EXPECT_EQ (view->bankNameLabel->getText(), "Pads");
              EXPECT_EQ (p.bankNames, names ({ "Pads" }));
              EXPECT_EQ (p.visiblePresetNames, names ({ "Warm", "Wide" }));
          } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        // Each row needs its banks written anew, as the commands change files. RENAME, for
        // example, expects Alpine and Bravo without the Charlie that NEW created just before. The
        // load flags and the clipboard are reset for the same reason.
        twoBanks();
        p.loadInProgress = false;
        p.presetLoading = false;
        p.clipboardPresetName = {};
        p.clipboardBankName = {};
        open();
        r.prepare();
        emptyPage();

        // The casts give both branches of the conditional the same type, whichever button classes
        // the two rows use.
        pressOn (r.folderRow ? static_cast<juce::Component&> (*view->folderCommandButtons[(size_t) r.button])
                             : static_cast<juce::Component&> (*view->presetCommandButtons[(size_t) r.button]));

        r.check();
        EXPECT_EQ (children(), page (presets));
        // A command that stops with a warning or a message could still leave the page looking
        // right, so both lists must be empty. Clearing the dialogs then keeps unused answers from
        // reaching the next row.
        EXPECT_TRUE (dialogs.warnings().isEmpty());
        EXPECT_TRUE (dialogs.messages().isEmpty()) << dialogs.messages().joinIntoString ("|");
        dialogs.clear();
    }
}

//==============================================================================
TEST_F (ManagerPage, ABankPressRebuildsThePageInTheSameEvent)
{
    twoBanks();
    open();
    ASSERT_EQ (processor.visiblePresetNames, names ({ "Alpha", "Bravo" }));
    // The reference is used across several rebuilds, so a rebuild has to put the same pane back
    // and may not create a new one.
    auto& bank = *view->bankManager;
    const auto row = [&bank] (int i)
    {
        // A quarter of the width keeps the point over the names and away from the scroll strip at
        // the right, and the added half puts it in the middle of the row: row 1 is hit at 1.5 row
        // heights.
        return juce::Point<float> ((float) bank.getWidth() / 4.0f, bank.rowHeight * ((float) i + 0.5f));
    };

    // Browsing: the press switches the bank and the grid lists its presets.
    processor.loadInProgress = false;
    emptyPage();
    clickAt (bank, row (1));
    EXPECT_EQ (processor.bankName, "Pads");
    EXPECT_EQ (view->bankNameLabel->getText(), "Pads");
    EXPECT_EQ (processor.visiblePresetNames, names ({ "Warm", "Wide" }));
    EXPECT_EQ (children(), page (presets));

    // Searching: the press only marks the target bank, and the page is rebuilt.
    processor.loadInProgress = false;
    processor.presetLoading = false;
    selectMode (find);
    emptyPage();
    // Row 0 is Keys while Pads is open, so target and current bank differ and the press shows
    // which of the two it changed.
    clickAt (bank, row (0));
    EXPECT_EQ (processor.targetBankIndex, 0);
    EXPECT_EQ (processor.bankName, "Pads");
    EXPECT_EQ (children(), page (find));
}

// The page's scan reads every bank, and a bank press answers from it while the
// bank's folder is as the scan found it: a preset added on disk after the
// scan still shows when its bank is pressed.
TEST_F (ManagerPage, ABankPressShowsTheBankAsItIsOnDiskNow)
{
    twoBanks();
    // Settled folder times, so that only the folder's stamp tells the change.
    testing_support::letFolderTimesSettle (processor.presetTagCache);
    open();
    auto& bank = *view->bankManager;
    const auto pressRow = [&] (int i)
    {
        // The flags are lowered before each press, so that a load begun by the press before cannot
        // influence this one.
        processor.loadInProgress = false;
        processor.presetLoading = false;
        clickAt (bank, { (float) bank.getWidth() / 4.0f, bank.rowHeight * ((float) i + 0.5f) });
    };

    // The content is no real preset and need not be, because the listing goes by file name. Adding
    // the file changes the folder's stamp, which is the sign that the earlier scan no longer holds
    // for this bank. Airy also sorts first, so it must become the current preset.
    ASSERT_TRUE (presetFile ("Pads", "Airy").replaceWithText ("x"));
    pressRow (1);
    EXPECT_EQ (processor.bankName, "Pads");
    EXPECT_EQ (processor.visiblePresetNames, names ({ "Airy", "Warm", "Wide" }));
    EXPECT_EQ (processor.presetName, "Airy");

    // Going back covers the other case: the folder of Keys has not changed since the scan, and its
    // list must still be complete.
    pressRow (0);
    EXPECT_EQ (processor.visiblePresetNames, names ({ "Alpha", "Bravo" }));
}

// A preset that another program writes over in place leaves its bank folder
// as it was. The next showing of the page lists it at its new place by date,
// and its new tags are in the table the category search reads.
TEST_F (ManagerPage, APresetRewrittenInPlaceTakesItsNewPlaceWhenThePageIsShownAgain)
{
    BankTree tree (processor);
    // Newest first: Charlie, Bravo, Alpha.
    tree.writePreset ("Keys", "Alpha", { 1 }, 300);
    tree.writePreset ("Keys", "Bravo", { 1 }, 200);
    tree.writePreset ("Keys", "Charlie", { 1 }, 100);
    processor.bankName = "Keys";
    processor.orderByDate = true;
    // Every change here is long settled as far as the scan can tell: only the
    // file's own stamp shows the rewrite.
    processor.presetTagCache.setClock ([] { return testing_support::nanosecondsFromNow (10.0); });
    open();
    ASSERT_EQ (processor.visiblePresetNames, names ({ "Charlie", "Bravo", "Alpha" }));

    // Alpha's bytes with one more tag (parameter 15, place 1024: tag 65),
    // written over it, with the newest time.
    const auto alpha = presetFile ("Keys", "Alpha");
    juce::MemoryBlock bytes;
    // The whole file is loaded so that four bytes can be changed and the rest written back
    // untouched. Size and name stay the same, which leaves the file's time as the visible sign of
    // the change.
    ASSERT_TRUE (alpha.loadFileAsData (bytes));
    // Each of the six parameters holds eleven tags. Parameter offset 5 begins at tag 5 x 11 = 55,
    // and 1024 is bit 10, which gives tag 65, the last of the 66.
    const auto offset = (size_t) ChunkLayout::writtenValueOffset (PARAM_CATEGORY_TAGS + 5);
    const float tagValue = ParameterEncoding::encodeTags (1024);
    juce::uint32 bits;
    std::memcpy (&bits, &tagValue, sizeof (bits));
    // The value lies in the file in little-endian order, so the bits are swapped on a big-endian
    // machine before they are copied in.
    bits = juce::ByteOrder::swapIfBigEndian (bits);
    // MemoryBlock::copyFrom() cuts off whatever lies beyond the block without reporting it, so a
    // file that is too short has to stop the test here and not end up with half a value.
    ASSERT_GE (bytes.getSize(), offset + 4);
    bytes.copyFrom (&bits, (int) offset, 4);
    const auto folderBefore = PresetPaths::stampOf (alpha.getParentDirectory());
    testing_support::writeInPlace (alpha, bytes);
    testing_support::setModified (alpha, juce::Time::currentTimeMillis());
    // A precondition of the test: if the write had replaced the file and not filled it in place,
    // the folder's stamp would have changed, and the scan could have noticed the rewrite in the
    // easier way.
    ASSERT_EQ (PresetPaths::stampOf (alpha.getParentDirectory()), folderBefore);

    // PRESETS is already on, so this press changes no mode and serves only to show the page again.
    selectMode (presets);
    EXPECT_EQ (processor.visiblePresetNames, names ({ "Alpha", "Charlie", "Bravo" }));
    EXPECT_EQ (children(), page (presets));

    const auto found = std::find_if (processor.presetTagTable.begin(), processor.presetTagTable.end(),
                                     [] (const presetBankTag& r) { return r.presetName == "Alpha"; });
    ASSERT_NE (found, processor.presetTagTable.end());
    EXPECT_TRUE (found->tags[65]);
    // Tag 0 was there from the start. It has to survive next to the new tag 65, since a different
    // parameter holds it.
    EXPECT_TRUE (found->tags[0]);
}

// A bank press switches the bank and rebuilds the page in one look at the
// library: the switch's listing and the page's tag scan share what they ask of
// each preset file. Presets of the pressed bank rewritten in place since the
// last scan still come with their new tags and places by date, as a fresh
// read of everything gives them.
TEST_F (ManagerPage, ABankPressAfterRewritesInPlaceGivesTheTablesOfAFreshRead)
{
    BankTree tree (processor);
    tree.writePreset ("Keys", "Alpha", { 1 }, 100);
    // Newest first: Airy, Warm, Wide.
    tree.writePreset ("Pads", "Airy", { 8 }, 100);
    // The two files are kept because they are rewritten below. Airy stays as it is, so the pressed
    // bank mixes changed and unchanged presets.
    const auto warm = tree.writePreset ("Pads", "Warm", { 2 }, 200);
    const auto wide = tree.writePreset ("Pads", "Wide", { 4 }, 300);
    processor.bankName = "Keys";
    processor.presetName = "Alpha";
    processor.loadBankTable();
    processor.loadPresetTable();
    // Every change so far is settled when the page scans: only each file's
    // own stamp shows the rewrites.
    testing_support::letFolderTimesSettle (processor.presetTagCache);
    open();
    ASSERT_EQ (processor.bankName, "Keys");

    // Warm now the oldest with tag 65, Wide the newest with tag 4.
    const auto folderBefore = PresetPaths::stampOf (warm.getParentDirectory());
    const auto now = juce::Time::currentTimeMillis();
    testing_support::rewriteTagsInPlace (warm, { 0, 0, 0, 0, 0, 1024 });
    // 1000 x 1000 milliseconds put Warm 1000 seconds back, which has to be older than Airy for the
    // order by date to become Wide, Airy, Warm. The time is set after the rewrite, because writing
    // the file would set it to the present again.
    testing_support::setModified (warm, now - 1000 * 1000);
    testing_support::rewriteTagsInPlace (wide, { 16, 0, 0, 0, 0, 0 });
    testing_support::setModified (wide, now);
    ASSERT_EQ (PresetPaths::stampOf (warm.getParentDirectory()), folderBefore);

    processor.loadInProgress = false;
    processor.presetLoading = false;
    auto& bank = *view->bankManager;
    clickAt (bank, { (float) bank.getWidth() / 4.0f, bank.rowHeight * 1.5f });

    ASSERT_EQ (processor.bankName, "Pads");
    EXPECT_EQ (processor.presetNamesByDate, names ({ "Wide", "Airy", "Warm" }));
    EXPECT_EQ (processor.presetNames, names ({ "Airy", "Warm", "Wide" }));
    std::map<juce::String, std::vector<int>> padsTags;
    // Collected in a map because the order of the records does not matter here. Airy keeps the
    // value 8, bit 3 and so tag 3, while Wide went from 4 to 16, that is from tag 2 to tag 4.
    for (const auto& record : processor.presetTagTable)
        if (record.bankName == "Pads")
            padsTags[record.presetName] = testing_support::setTags (record);
    EXPECT_EQ (padsTags, (std::map<juce::String, std::vector<int>> { { "Airy", { 3 } }, { "Warm", { 65 } }, { "Wide", { 4 } } }));

    // Copied before the call, so that the order by name seen after the press can be compared with
    // the one in place once the helper is done.
    const auto byName = processor.presetNames;
    testing_support::expectTablesOfAFreshRead (processor);
    EXPECT_EQ (processor.presetNames, byName);
}

//==============================================================================
// Tags switched on in the category pane go into the file the preset is saved to.
class ManagerPageTagSave : public ManagerPage, public ::testing::WithParamInterface<const char*> {};

TEST_P (ManagerPageTagSave, TagsSetInTheCategoryPaneAreInTheSavedFile)
{
    // Made a juce::String so that the comparison below is by text. Comparing the const char*
    // parameter with a literal would compare addresses.
    const juce::String how (GetParam());
    twoBanks();
    open();
    selectMode (setCategory);
    processor.loadInProgress = false;
    processor.selectedPresets.clear();
    // With all six parameters at zero, the values read after the clicks come from the clicks
    // alone.
    for (int i = 0; i < 6; ++i)
        processor.setParameter (PARAM_CATEGORY_TAGS + i, 0.0f);

    // Lead (section 0, tag 0), Pad (section 0, tag 12), FX (section 2, tag 4),
    // at their places in the smallest window.
    auto& pane = *view->categoryManager;
    const float s = ViewLayout::layoutFactor (view->scale);
    for (const auto& [x, y] : { std::pair { 65.0f, 27.0f }, std::pair { 195.0f, 57.0f }, std::pair { 605.0f, 87.0f } })
    {
        emptyPage();
        // The page is emptied before each click, so all three clicks have to rebuild it. The pane
        // reference stays good throughout, because emptying only detaches the pane.
        clickAt (pane, { (float) S (x, s), (float) S (y, s) });
        EXPECT_EQ (children(), page (setCategory));
    }
    EXPECT_EQ (ParameterEncoding::decodeTags (processor.getParameter (PARAM_CATEGORY_TAGS)), 1);
    // A tag's number divided by eleven gives the parameter, and the remainder gives the bit. Pad
    // is 12 = 1 x 11 + 1, so parameter 1 holds 2; FX is 2 x 22 + 4 = 48 = 4 x 11 + 4, so parameter
    // 4 holds 16.
    EXPECT_EQ (ParameterEncoding::decodeTags (processor.getParameter (PARAM_CATEGORY_TAGS + 1)), 2);
    EXPECT_EQ (ParameterEncoding::decodeTags (processor.getParameter (PARAM_CATEGORY_TAGS + 4)), 16);

    if (how == "SAVE")
    {
        dialogs.queueFile (presetFile ("Keys", "Tagged"));
        pressOn (*view->presetCommandButtons[6]);
    }
    else
    {
        // RENAME is given just a name, while SAVE gets a whole path. Both must leave Keys/Tagged
        // behind with the tags as they stand in the parameters, not as the old file had them.
        dialogs.queueText ("Tagged");
        pressOn (*view->presetCommandButtons[1]);
    }
    ASSERT_TRUE (presetFile ("Keys", "Tagged").existsAsFile());

    // Read back from the files, not from the parameters.
    for (int i = 0; i < 6; ++i)
        processor.setParameter (PARAM_CATEGORY_TAGS + i, 0.0f);
    // The scan fills the tag table from the files. The parameters were set to zero just before, so
    // tags taken from them by mistake would show up as missing.
    processor.scanBankPresetTag();

    // Counted because the loop would pass without comparing anything if Tagged were absent. The
    // final check asks for exactly one record, which rules out duplicates as well.
    int found = 0;
    for (const auto& record : processor.presetTagTable)
    {
        if (record.bankName != "Keys" || record.presetName != "Tagged")
            continue;
        ++found;
        std::array<bool, 66> expected {};
        expected[0] = expected[12] = expected[2 * 22 + 4] = true;
        // All 66 entries are compared, so a tag too many fails the test just as a missing one
        // does.
        EXPECT_EQ (record.tags, expected);
    }
    EXPECT_EQ (found, 1);
}

INSTANTIATE_TEST_SUITE_P (SaveOrRename, ManagerPageTagSave, ::testing::Values ("SAVE", "RENAME"));

//==============================================================================
// The raised strip under a row of command buttons goes with the buttons: the
// searching modes show no preset commands, and no empty strip either.

struct CommandStripCase
{
    const char* name;
    int mode;
    float scale;
    // States whether the preset command row is shown, and with it the strip beneath. There is no
    // such field for the folder commands, because their strip must be there in every case.
    bool presetCommands;
};

void PrintTo (const CommandStripCase& c, std::ostream* os) { *os << c.name; }

class ManagerPageCommandStrips : public ManagerPage, public ::testing::WithParamInterface<CommandStripCase> {};

TEST_P (ManagerPageCommandStrips, StandUnderTheShownCommandRowsOnly)
{
    const auto& c = GetParam();
    twoBanks();
    open (c.scale);
    selectMode (c.mode);
    // Makes sure that the buttons themselves are as the case says before the painting is judged,
    // so that a failure further down can only concern the strips.
    ASSERT_EQ (view->presetCommandButtons[0]->getParentComponent() == view.get(), c.presetCommands);
    ASSERT_EQ (view->folderCommandButtons[0]->getParentComponent(), view.get());

    // The view's own painting at a point of a strip clear of its buttons and
    // captions, against the page beside the strip on the same row: the page's
    // background changes only from top to bottom.
    const auto picture = ComponentProbe::renderOverBlack (*view);
    const auto standsOut = [&picture] (juce::Rectangle<int> strip, int pageX) {
        // The point lies one strip height in from the right end at half the height, which keeps it
        // off the strip's edges. Both pixels come from the same row, so the vertical shading of
        // the background cannot pass for a strip.
        const juce::Point<int> inside (strip.getRight() - strip.getHeight(), strip.getCentreY());
        return picture.getPixelAt (inside.x, inside.y) != picture.getPixelAt (pageX, inside.y);
    };
    const auto presetStrip = view->managerFrames->presetCommandPanel();
    const auto folderStrip = view->managerFrames->folderCommandPanel();
    // The comparison point lies halfway between the view's left edge and the strip; for the folder
    // strip it is halfway between the strip and the view's right edge. The panel's rectangle is
    // asked for in the searching modes too, where nothing may be painted in it.
    EXPECT_EQ (standsOut (presetStrip, presetStrip.getX() / 2), c.presetCommands);
    EXPECT_TRUE (standsOut (folderStrip, (folderStrip.getRight() + view->getWidth()) / 2));
}

// All four modes run in the smallest window. The largest repeats one mode with preset commands and
// one without, so that both outcomes are also checked at another size.
const CommandStripCase commandStripCases[] {
    { "PRESETS", presets, 0.5f, true },
    { "FIND", find, 0.5f, false },
    { "SEARCH_CATEGORY", searchCategory, 0.5f, false },
    { "SET_CATEGORY", setCategory, 0.5f, true },
    { "PRESETS_LargestWindow", presets, 1.0f, true },
    { "FIND_LargestWindow", find, 1.0f, false },
};

INSTANTIATE_TEST_SUITE_P (EachMode, ManagerPageCommandStrips, ::testing::ValuesIn (commandStripCases),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace managerPageTest
