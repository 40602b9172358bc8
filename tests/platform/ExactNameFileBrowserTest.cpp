#include <gtest/gtest.h>

#include "platform/ExactNameFileBrowser.h"
#include "platform/FileNames.h"
#include "support/ComponentProbe.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

// The file browser of the dialog service's chooser on a bank folder whose
// entries' names JUCE's list reads as something else: a folder and a file
// whose names start with "~" are opened and chosen as themselves, and names
// whose bytes are no UTF-8 are not listed.

namespace exactNameFileBrowserTest
{

using M = juce::ModifierKeys;

void touch (const juce::File& file)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("x"));
}

void touchRaw (const std::string& path)
{
    auto* f = std::fopen (path.c_str(), "wb");
    ASSERT_NE (f, nullptr) << path;
    std::fclose (f);
}

class ExactNameFileBrowserTest : public ::testing::Test
{
protected:
    ExactNameFileBrowserTest()
    {
        folder = FileNames::child (home.folder(), "Bank Folder");
        touch (FileNames::child (folder, "plain.prm"));
        touch (FileNames::child (folder, "~x.prm"));
        touch (FileNames::child (FileNames::child (folder, "~Fav"), "Inside.prm"));

        // A file and a folder whose names are no UTF-8: JUCE reads each of
        // 0xff and 0xfe as U+FFFD.
        const auto raw = folder.getFullPathName().toStdString();
        touchRaw (raw + "/\xff.prm");
        ::mkdir ((raw + "/\xfe").c_str(), 0755);
    }

    ExactNameFileBrowser& open (int flags, const juce::File& initial)
    {
        browser = std::make_unique<ExactNameFileBrowser> (flags, initial, &filter);
        browser->setSize (600, 400);
        return *browser;
    }

    juce::ListBox& list() { return *dynamic_cast<juce::ListBox*> (browser->getDisplayComponent()); }

    // The names the list shows, once it has read its folder.
    juce::StringArray listed()
    {
        juce::StringArray names;
        // The list is read on a thread of its own, a few entries at a time,
        // and tells the list box once it has read them all.
        EXPECT_TRUE (runMessageLoopUntil ([this] {
            return ! browser->getDisplayComponent()->directoryContentsList.isStillLoading();
        }));
        EXPECT_TRUE (deliverQueuedMessages());

        for (int row = 0; row < list().getModel()->getNumRows(); ++row)
        {
            list().selectRow (row);
            names.add (browser->getDisplayComponent()->getSelectedFile (0).getFileName());
        }

        list().deselectAllRows();
        names.sort (false);
        return names;
    }

    int rowOf (const juce::String& name)
    {
        for (int row = 0; row < list().getModel()->getNumRows(); ++row)
        {
            list().selectRow (row);
            if (browser->getDisplayComponent()->getSelectedFile (0).getFileName() == name)
                return row;
        }

        return -1;
    }

    // A double click on the row, as the user gives it.
    void doubleClick (int row)
    {
        list().updateContent();
        auto* item = list().getComponentForRowNumber (row);
        ASSERT_NE (item, nullptr);
        const auto at = item->getLocalBounds().getCentre().toFloat();
        item->mouseDown (ComponentProbe::mouseAt (*item, at, M::leftButtonModifier));
        item->mouseUp (ComponentProbe::mouseAt (*item, at, M()));
        item->mouseDoubleClick (ComponentProbe::mouseAt (*item, at, M::leftButtonModifier));
    }

    TempHome home;
    juce::File folder;
    juce::WildcardFileFilter filter { "*.prm", {}, {} };
    std::unique_ptr<ExactNameFileBrowser> browser;
};

TEST_F (ExactNameFileBrowserTest, ListsEveryNameAsItselfAndNoneItWouldMisread)
{
    open (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder);
    EXPECT_EQ (listed(), juce::StringArray ({ "plain.prm", "~Fav", "~x.prm" }));
}

TEST_F (ExactNameFileBrowserTest, OpensAndChoosesTildeNamesAsThemselves)
{
    auto& b = open (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, folder);
    ASSERT_EQ (listed().size(), 3);

    // The file chosen in the list is the one chosen.
    const int file = rowOf ("~x.prm");
    ASSERT_GE (file, 0);
    list().selectRow (file);
    EXPECT_EQ (b.getSelectedFile (0).getFullPathName(), FileNames::child (folder, "~x.prm").getFullPathName());
    EXPECT_TRUE (b.currentFileIsValid());

    // A plain file chosen after it is chosen as well.
    list().selectRow (rowOf ("plain.prm"));
    EXPECT_EQ (b.getSelectedFile (0).getFullPathName(), FileNames::child (folder, "plain.prm").getFullPathName());

    // The folder opens, and its file is chosen from there.
    const int fav = rowOf ("~Fav");
    ASSERT_GE (fav, 0);
    doubleClick (fav);
    const auto favFolder = FileNames::child (folder, "~Fav");
    EXPECT_EQ (b.getRoot().getFullPathName(), favFolder.getFullPathName());
    ASSERT_EQ (listed(), juce::StringArray ("Inside.prm"));
    list().selectRow (0);
    EXPECT_EQ (b.getSelectedFile (0).getFullPathName(), FileNames::child (favFolder, "Inside.prm").getFullPathName());
}

TEST_F (ExactNameFileBrowserTest, ASaveStartsAtATildeNameAsItself)
{
    const auto target = FileNames::child (folder, "~x.prm");
    auto& b = open (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                        | juce::FileBrowserComponent::warnAboutOverwriting,
                    target);

    EXPECT_EQ (b.getRoot().getFullPathName(), folder.getFullPathName());
    EXPECT_EQ (b.getSelectedFile (0).getFullPathName(), target.getFullPathName());
    EXPECT_TRUE (b.currentFileIsValid());

    // A plain name is shown and chosen in the list as before.
    const auto plain = FileNames::child (folder, "plain.prm");
    open (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, plain);
    EXPECT_EQ (browser->getSelectedFile (0).getFullPathName(), plain.getFullPathName());
    EXPECT_TRUE (runMessageLoopUntil ([this, plain] { return browser->getHighlightedFile() == plain; }));
}

} // namespace exactNameFileBrowserTest
