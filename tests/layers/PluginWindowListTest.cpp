/*
 * Checks how PluginWindowList finds, closes and drops plug-in windows by the processor instance
 * they show. Tests create windows with new, add them to a list and learn of their deletion through
 * a bool. Closing an instance deletes the window added last for it, while remove drops just the
 * entry and leaves the window to the caller. The last test uses the shared activePluginWindows
 * instead of the fixture's list.
 */
#include <gtest/gtest.h>

#include "layerui/PluginWindow.h"
#include "layerui/PluginWindowList.h"
#include "support/ObservedWindow.h"
#include "support/XErrors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace
{
    // The list only compares instances, so any concrete processor will do.
    class PluginWindowListTest : public ::testing::Test
    {
    protected:
        juce::AudioProcessorGraph instanceA, instanceB, instanceC;
        PluginWindowList list;

        void SetUp() override
        {
            // A plug-in window puts itself on the desktop as it is made, which
            // without an X server leaves JUCE asserting on a peer with no window.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs an X display (DISPLAY is not set); run under xvfb-run";

            // Reached only with a display, since GTEST_SKIP returns from SetUp, and before a test
            // opens its first window.
            tolerateXErrors();
        }

        // Runs while the member instances still exist. The inner loop repeats because one close
        // takes one window, and an instance may have several. After a skip the list is empty and
        // nothing is closed.
        ~PluginWindowListTest() override
        {
            // Whatever a test left open is closed (and so deleted) through the list.
            for (auto* instance : { &instanceA, &instanceB, &instanceC })
                while (list.isShown (instance))
                    list.close (instance);
        }

        // Adds a new window to the list, which deletes it on close, so the returned pointer must
        // not be dereferenced after that.
        ObservedWindow* open (juce::AudioProcessor& instance, bool& deletedFlag)
        {
            auto* w = new ObservedWindow (&instance, deletedFlag);
            list.add (w);
            return w;
        }
    };
}

TEST_F (PluginWindowListTest, FindReturnsTheLastWindowOfTheInstanceOrNone)
{
    bool d1 = false, d2 = false, d3 = false;
    open (instanceA, d1);
    auto* other  = open (instanceB, d2);
    auto* second = open (instanceA, d3);

    // instanceA was added first and third; the search has to return the third entry.
    EXPECT_EQ (list.find (&instanceA), second);
    EXPECT_EQ (list.find (&instanceB), other);
    EXPECT_EQ (list.find (&instanceC), nullptr);

    EXPECT_TRUE (list.isShown (&instanceA));
    EXPECT_FALSE (list.isShown (&instanceC));
}

TEST_F (PluginWindowListTest, ClosingAnInstanceWithoutWindowChangesNothing)
{
    bool d1 = false, d2 = false;
    auto* a = open (instanceA, d1);
    auto* b = open (instanceB, d2);

    list.close (&instanceC);

    EXPECT_EQ (list.size(), 2);
    EXPECT_FALSE (d1);
    EXPECT_FALSE (d2);
    EXPECT_EQ (list.find (&instanceA), a);
    EXPECT_EQ (list.find (&instanceB), b);
}

TEST_F (PluginWindowListTest, ClosingTheFirstOfTwoWindowsDeletesItAndKeepsTheSecond)
{
    bool deletedA = false, deletedB = false;
    open (instanceA, deletedA);
    auto* b = open (instanceB, deletedB);

    // Takes the front entry, so the one behind it must still be found afterwards.
    list.close (&instanceA);

    EXPECT_TRUE (deletedA);
    EXPECT_FALSE (deletedB);
    EXPECT_EQ (list.size(), 1);
    EXPECT_FALSE (list.isShown (&instanceA));
    EXPECT_EQ (list.find (&instanceB), b);
}

TEST_F (PluginWindowListTest, AnInstanceShownTwiceLosesItsLastWindowFirst)
{
    bool deletedFirst = false, deletedOther = false, deletedLast = false;
    auto* first = open (instanceA, deletedFirst);
    auto* other = open (instanceB, deletedOther);
    open (instanceA, deletedLast);

    // The entries are A, B, A. This close takes the last A and the next one the first A, which
    // leaves B alone.
    list.close (&instanceA);

    EXPECT_TRUE (deletedLast);
    EXPECT_FALSE (deletedFirst);
    EXPECT_EQ (list.find (&instanceA), first);

    list.close (&instanceA);

    EXPECT_TRUE (deletedFirst);
    EXPECT_FALSE (deletedOther);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (list.find (&instanceB), other);
}

TEST_F (PluginWindowListTest, RemovingAnEntryDoesNotDeleteTheWindow)
{
    bool deleted = false;
    // Takes ownership because remove will not delete the window; it is deleted when the test ends.
    std::unique_ptr<PluginWindow> window (open (instanceA, deleted));

    list.remove (window.get());

    EXPECT_FALSE (deleted);
    EXPECT_FALSE (list.isShown (&instanceA));
    EXPECT_EQ (list.size(), 0);
}

TEST_F (PluginWindowListTest, TheCloseButtonClosesTheWindowThroughTheSharedList)
{
    bool deleted = false;
    auto* w = new ObservedWindow (&instanceA, deleted);
    // The fixture's destructor goes through its own list only, so this window has to be closed
    // within the test.
    activePluginWindows.add (w);

    // Deletes w, so the checks below use the flag and the instance, not the pointer.
    w->closeButtonPressed();

    EXPECT_TRUE (deleted);
    EXPECT_FALSE (activePluginWindows.isShown (&instanceA));
}
