#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"

#include <cstdio>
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

const char* const startLine = "-- the processor starts\n";

// The child's part: a processor is given a chunk cut short, which it
// refuses and tells; then it takes a whole chunk and goes. Then every other
// dialog is asked once, as the editor would. Gives 0, or the number of the
// first answer that was not the one a user who cannot see the dialog gives.
int refuseAChunkAndAskEverything (bool pluginBuild)
{
    // What the process wrote before (JUCE's debug build names itself) is not
    // the processor's.
    std::fputs (startLine, stderr);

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
        return 2;

    if (InputBox ("Bank", "Enter a name", "Piano").isNotEmpty())
        return 3;

    juce::PopupMenu menu;
    menu.addItem (1, "Load");

    if (DialogService::get().showPopupMenu (menu, nullptr) != 0)
        return 4;

    const auto folder = juce::File::getCurrentWorkingDirectory();

    if (DialogService::get().chooseFileToOpen ("Open", folder, "*.prm") != juce::File())
        return 5;

    if (DialogService::get().chooseFileToSave ("Save", folder, "*.prm") != juce::File())
        return 6;

    return 0;
}

// Ends the child at once. It ends inside a test, with the message manager
// that main set up still alive, so ending it as exit() does would run the
// destructors of JUCE's statics under it, which JUCE's debug build reports as
// leaks on standard error.
[[noreturn]] void endWith (int status)
{
    std::fflush (nullptr);
    std::_Exit (status);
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
        EXPECT_EXIT (endWith (refuseAChunkAndAskEverything (c.pluginBuild)), ::testing::ExitedWithCode (0),
                     std::string ("(^|\n)") + startLine
                         + "restoring chunk too short\nDelete preset\\?\nBank: Enter a name\n$");
    }
}
} // namespace noDisplayTest
