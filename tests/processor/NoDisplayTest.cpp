#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

// A processor in a process that has no display to show a window on, as a
// host without one (a render server, a headless export tool, a validator in
// CI) starts it: what it has to tell goes to standard error, nothing waits
// for an answer, and the process lives on. Each case runs in a child process
// of its own: a process connects to its display once, at its first window.

namespace noDisplayTest
{
// A display number that no X server on this machine holds: every server
// keeps a lock file under /tmp while it runs.
std::string unheldDisplay()
{
    for (int number = 99;; ++number)
        if (! juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists()
            && ! juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
            return ":" + std::to_string (number);
}

// Sets DISPLAY (unsets it for nullopt) while it lives.
class ScopedDisplayVariable
{
public:
    explicit ScopedDisplayVariable (const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv ("DISPLAY"))
            previous = old;

        if (value.has_value())
            setenv ("DISPLAY", value->c_str(), 1);
        else
            unsetenv ("DISPLAY");
    }

    ~ScopedDisplayVariable()
    {
        if (previous.has_value())
            setenv ("DISPLAY", previous->c_str(), 1);
        else
            unsetenv ("DISPLAY");
    }

private:
    std::optional<std::string> previous;
};

// The child's part: a processor is given a chunk cut short, which it
// refuses and tells; then it takes a whole chunk and goes. Then every other
// dialog is asked once, as the editor would. The exit code says which
// answer was not the one a user who cannot see the dialog gives.
[[noreturn]] void refuseAChunkAndAskEverything (bool pluginBuild)
{
    {
        std::unique_ptr<PluginProcessor> processor;

        if (pluginBuild)
            processor = std::make_unique<MultiOutputProcessor>();
        else
            processor = std::make_unique<PluginProcessor>();

        juce::MemoryBlock whole;
        processor->getStateInformation (whole);
        juce::MemoryBlock cutShort (whole.getData(), 40);

        processor->setStateInformation (cutShort.getData(), (int) cutShort.getSize());
        processor->setStateInformation (whole.getData(), (int) whole.getSize());
    }

    if (MessageStringCancel ("Delete preset?"))
        std::exit (2);

    if (InputBox ("Bank", "Enter a name", "Piano").isNotEmpty())
        std::exit (3);

    juce::PopupMenu menu;
    menu.addItem (1, "Load");

    if (DialogService::get().showPopupMenu (menu, nullptr) != 0)
        std::exit (4);

    if (DialogService::get().chooseFileToOpen ("Open", juce::File::getCurrentWorkingDirectory(), "*.prm") != juce::File())
        std::exit (5);

    if (DialogService::get().chooseFileToSave ("Save", juce::File::getCurrentWorkingDirectory(), "*.prm") != juce::File())
        std::exit (6);

    std::exit (0);
}

TEST (NoDisplay, AProcessorTellsOnStandardErrorAndNothingWaits)
{
    // The child is this program started again, for this test alone, rather
    // than a copy of this process: this process may hold a display already.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case
    {
        const char* what;
        std::optional<std::string> display;
        bool pluginBuild;
    };

    const Case cases[] {
        { "the plug-in, DISPLAY naming a display no server holds", unheldDisplay(), true },
        { "the application's processor, DISPLAY unset",           std::nullopt,    false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ScopedDisplayVariable display (c.display);

        // Each text once, in the order told, and nothing else.
        EXPECT_EXIT (refuseAChunkAndAskEverything (c.pluginBuild), ::testing::ExitedWithCode (0),
                     "^restoring chunk too short\nDelete preset\\?\nBank: Enter a name\n$");
    }
}
} // namespace noDisplayTest
