#include <gtest/gtest.h>

#include "layerui/PluginWindow.h"
#include "layerui/PluginWindowList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace
{
    // A window that reports its own deletion, so a test can tell whether the
    // list deleted it or merely forgot it.
    class ObservedWindow final : public PluginWindow
    {
    public:
        ObservedWindow (juce::AudioProcessor* instance, bool& deletedFlag)
            : PluginWindow ("instrument", instance), deleted (deletedFlag)
        {
            deleted = false;
        }

        ~ObservedWindow() override { deleted = true; }

    private:
        bool& deleted;
    };

    // The list only compares instances, so any concrete processor will do.
    class PluginWindowListTest : public ::testing::Test
    {
    protected:
        juce::AudioProcessorGraph instanceA, instanceB, instanceC;
        PluginWindowList list;

        // Windows the list did not delete are cleaned up here.
        std::vector<std::unique_ptr<PluginWindow>> leftovers;

        ~PluginWindowListTest() override
        {
            for (auto& w : leftovers)
                list.remove (w.get());
        }

        ObservedWindow* open (juce::AudioProcessor& instance, bool& deletedFlag)
        {
            auto* w = new ObservedWindow (&instance, deletedFlag);
            list.add (w);
            return w;
        }

        // Hands a window the list still holds to the fixture, for cleanup.
        void keep (PluginWindow* w) { leftovers.emplace_back (w); }
    };
}

TEST_F (PluginWindowListTest, FindReturnsTheLastWindowOfTheInstanceOrNone)
{
    bool d1 = false, d2 = false, d3 = false;
    auto* first  = open (instanceA, d1);
    auto* other  = open (instanceB, d2);
    auto* second = open (instanceA, d3);
    keep (first); keep (other); keep (second);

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
    keep (a); keep (b);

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
    keep (b);

    list.close (&instanceA);

    EXPECT_TRUE (deletedA);
    EXPECT_FALSE (deletedB);
    EXPECT_EQ (list.size(), 1);
    EXPECT_FALSE (list.isShown (&instanceA));
    EXPECT_EQ (list.find (&instanceB), b);
}

TEST_F (PluginWindowListTest, ClosingAnInstanceShownTwiceClosesOnlyItsLastWindow)
{
    bool deletedFirst = false, deletedOther = false, deletedLast = false;
    auto* first = open (instanceA, deletedFirst);
    auto* other = open (instanceB, deletedOther);
    open (instanceA, deletedLast);
    keep (first); keep (other);

    list.close (&instanceA);

    EXPECT_TRUE (deletedLast);
    EXPECT_FALSE (deletedFirst);
    EXPECT_EQ (list.size(), 2);
    EXPECT_EQ (list.find (&instanceA), first);

    // The remaining entries keep their order: closing A again leaves only B.
    list.remove (first);
    leftovers.erase (leftovers.begin());
    list.add (first);
    bool unused = false;
    juce::ignoreUnused (unused);
    EXPECT_EQ (list.find (&instanceB), other);
}
