#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "editor/ViewLayout.h"
#include "editor/osselBankManager.h"
#include "editor/osselPresetManager.h"
#include "support/BankTree.h"
#include "support/ComponentProbe.h"
#include "support/ProcessorFixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The manager page of the whole view on a library of two hundred bank
// folders: the bank list is scrolled to its end by the mouse, its last bank is
// drawn there, and a press on it switches banks and rebuilds the page with
// that bank's presets.

namespace managerLibraryTest
{

using M = juce::ModifierKeys;

constexpr int bankCount = 200;
constexpr float managerPage = 0.2f;

juce::MouseEvent paneEvent (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods)
{
    return ComponentProbe::mouseAt (target, at.toFloat(), mods);
}

juce::Image render (juce::Component& pane) { return ComponentProbe::renderOverBlack (pane); }


bool samePixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The alphabetically last bank is not the last one written, so that the list
// order, not the order on disk, is what puts it at the end.
juce::String bankNameFor (int i)
{
    return i == 0 ? juce::String ("Woodwinds") : "Bank " + juce::String (i).paddedLeft ('0', 3);
}

juce::StringArray presetsOf (const juce::String& bank)
{
    return { bank + " Air", bank + " Low", bank + " Reed" };
}

class ManagerLibrary : public ProcessorFixture, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        BankTree tree (processor);
        for (int i = 0; i < bankCount; ++i)
            tree.makeBank (bankNameFor (i), presetsOf (bankNameFor (i)));

        processor.loadBankTable();
        ASSERT_EQ (processor.bankCount, bankCount);
        ASSERT_EQ (processor.bankNames[bankCount - 1], lastBank);
    }

    // A fresh view on the manager page with the first bank current and no
    // load running.
    osselBankManager& open()
    {
        view.reset();
        processor.loadInProgress = false;
        processor.presetLoading = false;
        processor.fadeOutActive = false;
        processor.bankName = processor.bankNames[0];
        processor.loadBankTable();
        processor.loadPresetTable();
        processor.currentView = managerPage;
        processor.setScale (GetParam());

        view = std::make_unique<SubhostView> (&processor);
        return *view->bankManager;
    }

    int S (float base) const { return ViewLayout::scaled (base, ViewLayout::layoutFactor (GetParam())); }

    // The top row as the list would draw `name` there in `colour`, over black
    // like render(): the row's picture must match it pixel for pixel.
    juce::Image topRowShowing (const osselBankManager& pane, const juce::String& name, juce::Colour colour) const
    {
        juce::Image image (juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setFont ((float) S (13));
        g.setColour (colour);
        g.drawText (name, juce::Rectangle<float> ((float) S (5), 0.0f, pane.rowWidth, pane.rowHeight),
                    juce::Justification::centredLeft, true);
        return image;
    }

    // The row's area left of the scroll strip.
    juce::Rectangle<int> rowArea (const osselBankManager& pane, int row) const
    {
        return { 0, (int) ((float) row * pane.rowHeight), (int) pane.stripLeft, (int) pane.rowHeight };
    }

    bool isChildOfView (juce::Component* c) const { return c->getParentComponent() == view.get(); }

    const juce::String lastBank = bankNameFor (0);
    std::unique_ptr<SubhostView> view;
};

struct ScrollCase
{
    const char* how;
    std::function<void (osselBankManager&)> scrollToEnd;
};

TEST_P (ManagerLibrary, TheLastBankIsScrolledToDrawnAndOpened)
{
    const std::vector<ScrollCase> cases {
        { "a press at the strip's bottom and a drag past it",
          [] (osselBankManager& list)
          {
              const int x = (int) list.stripLeft + 3;
              list.mouseDown (paneEvent (list, { x, list.getHeight() - 2 }, M::leftButtonModifier));
              list.mouseDrag (paneEvent (list, { x, list.getHeight() + 40 }, M::leftButtonModifier));
              list.mouseUp (paneEvent (list, { x, list.getHeight() + 40 }, M()));
          } },
        { "the wheel turned towards the user, a notch at a time",
          [] (osselBankManager& list)
          {
              const juce::MouseWheelDetails notch { 0.0f, -50.0f / 256.0f, false, false, false };
              const auto over = paneEvent (list, { 20, 20 }, M());
              for (int i = 0; i < bankCount + 10; ++i)
                  list.mouseWheelMove (over, notch);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        auto& list = open();
        const auto firstBank = processor.bankName.get();
        ASSERT_EQ (list.firstVisibleBank(), 0);
        ASSERT_TRUE (isChildOfView (&list));

        c.scrollToEnd (list);

        EXPECT_EQ (list.scrollPosition, (int) list.trackLength);
        EXPECT_EQ (list.firstVisibleBank(), bankCount - 1);
        EXPECT_EQ (processor.bankName, firstBank) << "scrolling picks no bank";

        // The last bank's name is the top row, in the grey of a bank not open,
        // and nothing is drawn under it.
        auto picture = render (list);
        EXPECT_TRUE (samePixels (picture, topRowShowing (list, lastBank, juce::Colour (0xFF808080)),
                                 rowArea (list, 0)));
        EXPECT_EQ (ComponentProbe::brightestIn (picture, rowArea (list, 1)), 0);

        list.mouseDown (paneEvent (list, { S (20), (int) (list.rowHeight / 2.0f) }, M::leftButtonModifier));
        list.mouseUp (paneEvent (list, { S (20), (int) (list.rowHeight / 2.0f) }, M()));

        EXPECT_EQ (processor.bankName, lastBank);
        EXPECT_EQ (processor.currentBankIndex, bankCount - 1);
        EXPECT_EQ (processor.presetName, presetsOf (lastBank)[0]) << "its first preset is loading";

        // The page was rebuilt from the new bank: the grid lists its presets,
        // and the list, still at its end, draws the bank white as the open one.
        EXPECT_TRUE (isChildOfView (view->presetManager.get()));
        EXPECT_EQ (processor.visiblePresetNames, presetsOf (lastBank));
        EXPECT_EQ (view->presetManager->entryCount(), 3);
        EXPECT_GT (ComponentProbe::brightestIn (render (*view->presetManager), view->presetManager->getLocalBounds()), 0x60);

        EXPECT_TRUE (isChildOfView (&list));
        EXPECT_EQ (list.firstVisibleBank(), bankCount - 1);
        EXPECT_TRUE (samePixels (render (list), topRowShowing (list, lastBank, juce::Colours::white),
                                 rowArea (list, 0)));
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, ManagerLibrary, ::testing::Values (0.5f, 1.0f));

}
