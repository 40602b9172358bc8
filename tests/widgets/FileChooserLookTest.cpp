#include <gtest/gtest.h>

#include "platform/ExactNameFileBrowser.h"
#include "support/MessageLoop.h"
#include "support/PngFile.h"
#include "support/TempHome.h"
#include "widgets/SharedLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

// JUCE's own file chooser (what the dialog service shows on every desktop)
// drawn under Kaleon's look: its title, the folder it is in and the files
// listed there must read clearly against what they are drawn on. The checks
// look at the painted pixels, so they hold whichever colours the look picks.
//
// To look at the picture, name a PNG file in KALEON_CHOOSER_PICTURE; the open
// chooser is written there.

namespace chooser_look
{

// Contrast of two opaque colours as screen readability guidelines measure it:
// from 1 (the same) to 21 (black on white). Body text wants 4.5 or more.
double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };

    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

// What an area of a picture shows: its ground (the colour most of it has) and
// its ink (the colour standing out most from that ground).
struct Reading
{
    juce::Colour ground, ink;
    double ratio = 1.0;
};

Reading readArea (const juce::Image& picture, juce::Rectangle<int> area)
{
    area = area.getIntersection (picture.getBounds());
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];

    Reading r;
    int most = 0;
    for (const auto& [argb, n] : counts)
        if (n > most)
        {
            most = n;
            r.ground = juce::Colour (argb);
        }

    r.ink = r.ground;
    for (const auto& [argb, n] : counts)
        if (const auto c = contrast (juce::Colour (argb), r.ground); c > r.ratio)
        {
            r.ratio = c;
            r.ink = juce::Colour (argb);
        }

    return r;
}

template <typename ChildType>
ChildType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ChildType*> (child))
            return found;

    return nullptr;
}

const char* const fileNames[] { "Air Choir.prm", "Bell Garden.prm", "Deep Sub.prm", "Glass Pad.prm" };

// A chooser on a folder of presets, one of them chosen, made the way the
// dialog service makes its window (the box's ground is the look's alert
// ground) and laid out at the size it opens with.
class ChooserUnderKaleonLook
{
public:
    ChooserUnderKaleonLook (int browserFlags, const juce::String& title)
        : filter ("*.prm", {}, {})
    {
        folder = home.folder().getChildFile ("Presets");
        folder.getChildFile ("Banks").createDirectory();
        for (const auto* name : fileNames)
            folder.getChildFile (name).replaceWithText ("x");

        chosen = folder.getChildFile (fileNames[1]);
        browser = std::make_unique<ExactNameFileBrowser> (browserFlags, chosen, &filter);

        // On a parent of its own rather than the desktop: drawing it needs no
        // X display, and it is drawn the same.
        desk.setSize (800, 600);
        box = std::make_unique<juce::FileChooserDialogBox> (title, juce::String(), *browser, false,
                                                            browser->findColour (juce::AlertWindow::backgroundColourId),
                                                            &desk);
        box->setBounds (0, 0, 600, 500);
    }

    // Waits for the folder to be read and the chosen file to show as chosen.
    bool waitForTheList()
    {
        auto* list = fileList();
        return list != nullptr
               && runMessageLoopUntil ([this, list] { return list->getSelectedFile (0) == chosen; });
    }

    juce::Image picture() { return box->createComponentSnapshot (box->getLocalBounds(), true, 1.0f); }

    juce::FileListComponent* fileList() { return dynamic_cast<juce::FileListComponent*> (browser->getDisplayComponent()); }
    juce::ComboBox* pathBox() { return findChild<juce::ComboBox> (*browser); }
    juce::TextEditor* filenameBox() { return findChild<juce::TextEditor> (*browser); }

    // An area of a component, in the box's own coordinates.
    juce::Rectangle<int> inBox (juce::Component& c, juce::Rectangle<int> area) { return box->getLocalArea (&c, area); }

    // Above the browser, inside the box's content: where the title is written.
    juce::Rectangle<int> titleArea()
    {
        auto* content = box->getContentComponent();
        return inBox (*content, content->getLocalBounds().withBottom (browser->getY()).reduced (6, 0));
    }

    // The name part of a list row (the icon sits to its left), and its right
    // quarter, where a wide list writes a file's date.
    juce::Rectangle<int> rowText (int row)
    {
        auto* list = fileList();
        return inBox (*list, list->getRowPosition (row, true).withTrimmedLeft (32).reduced (0, 1));
    }

    juce::Rectangle<int> rowDate (int row)
    {
        auto* list = fileList();
        auto position = list->getRowPosition (row, true).reduced (0, 1);
        return inBox (*list, position.removeFromRight (position.getWidth() / 4));
    }

    TempHome home;
    SharedLookAndFeel look;
    juce::File folder, chosen;
    juce::WildcardFileFilter filter;
    std::unique_ptr<ExactNameFileBrowser> browser;
    juce::Component desk;
    std::unique_ptr<juce::FileChooserDialogBox> box;
};

struct ChooserMode
{
    const char* name;
    int flags;
    const char* title;
};

class FileChooserLook : public ::testing::TestWithParam<ChooserMode> {};

TEST_P (FileChooserLook, TitleFolderAndFilesReadClearly)
{
    ChooserUnderKaleonLook chooser (GetParam().flags, GetParam().title);
    ASSERT_TRUE (chooser.waitForTheList());

    auto& list = *chooser.fileList();
    auto* pathBox = chooser.pathBox();
    auto* filenameBox = chooser.filenameBox();
    ASSERT_NE (pathBox, nullptr);
    ASSERT_NE (filenameBox, nullptr);
    EXPECT_EQ (pathBox->getText(), chooser.folder.getFullPathName());

    const int chosenRow = list.getSelectedRow (0);
    const int otherRow = chosenRow == 0 ? 1 : 0;
    const auto picture = chooser.picture();

    if (const auto path = juce::SystemStats::getEnvironmentVariable ("KALEON_CHOOSER_PICTURE", {}); path.isNotEmpty())
        writePngFile (picture, juce::File (path));

    // The path box's text sits in its label; the arrow beside it is left out.
    auto* pathLabel = findChild<juce::Label> (*pathBox);
    ASSERT_NE (pathLabel, nullptr);

    struct Area
    {
        const char* what;
        juce::Rectangle<int> bounds;
    };

    const Area areas[] {
        { "title", chooser.titleArea() },
        { "current folder", chooser.inBox (*pathLabel, pathLabel->getLocalBounds()) },
        { "a listed file", chooser.rowText (otherRow) },
        { "the chosen file", chooser.rowText (chosenRow) },
        { "a listed file's date", chooser.rowDate (otherRow) },
        { "the chosen file's date", chooser.rowDate (chosenRow) },
        { "file name box", chooser.inBox (*filenameBox, filenameBox->getLocalBounds().reduced (3)) },
    };

    for (const auto& area : areas)
    {
        SCOPED_TRACE (area.what);
        ASSERT_FALSE (area.bounds.isEmpty());
        const auto r = readArea (picture, area.bounds);
        EXPECT_GE (r.ratio, 4.5) << "ink " << r.ink.toDisplayString (true) << " on " << r.ground.toDisplayString (true);
    }

    // The chosen file stands out from the others.
    EXPECT_NE (readArea (picture, chooser.rowText (chosenRow)).ground,
               readArea (picture, chooser.rowText (otherRow)).ground);
}

const ChooserMode chooserModes[] {
    { "open", juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, "Open Preset" },
    { "save", juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                  | juce::FileBrowserComponent::warnAboutOverwriting, "Save Preset" },
};

INSTANTIATE_TEST_SUITE_P (FileChooserLook, FileChooserLook, ::testing::ValuesIn (chooserModes),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace chooser_look
