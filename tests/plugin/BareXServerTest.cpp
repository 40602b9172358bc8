// KaleonMulti in a host on an X server that no client has told anything yet:
// no window manager, and none of the atoms window managers and desktops
// intern (WM_PROTOCOLS, WM_STATE, _NET_WM_STATE, ...), as xvfb-run gives a
// validator in CI. The host installs no X error handler, so Xlib's default
// one ends the whole host at the first X error that the plug-in's windows
// cause. The host runs in a child process with the server as its display.

#include <gtest/gtest.h>

#include "plugin/HostedKaleonMulti.h"
#include "support/BareXServer.h"
#include "support/TempHome.h"
#include "support/XErrors.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bareXServerTest
{
// The child finds the server the test started in the environment.
const char* const serverVariable = "KALEON_TEST_BARE_X_SERVER";

const char* const startLine = "-- the host starts\n";

// Sets an environment variable while it lives; puts back what was there.
class ScopedVariable
{
public:
    ScopedVariable (const char* nameIn, const std::string& value)
        : name (nameIn)
    {
        if (const char* old = std::getenv (name))
            previous = old;

        setenv (name, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the host's message loop until the server shows at least this many
// top-level windows, for at most a generous while on a busy machine.
bool pumpUntilShown (const std::string& display, int windows)
{
    for (int round = 0; round < 200; ++round)
    {
        pump (50);

        if (BareXServer::viewableTopLevelWindows (display) >= windows)
            return true;
    }

    return false;
}

// Says which step did not go as a host sees it go, and gives its number.
int failedStep (int number, const char* what)
{
    std::fprintf (stderr, "step %d: %s\n", number, what);
    return number;
}

// The host's part. Gives 0, or the number of the first step that did not go
// as it should; an X error ends the process with status 1 at once.
int hostKaleonMulti (const std::string& display)
{
    std::fputs (startLine, stderr);
    useXlibsDefaultXErrorHandlers();
    const TempHome home;

    auto plugin = HostedKaleonMulti::load();

    if (plugin.instance == nullptr)
        return failedStep (2, ("the plug-in did not load: " + plugin.error).toRawUTF8());

    auto& instance = *plugin.instance;
    instance.setPlayConfigDetails (2, 16, 44100.0, 512);
    instance.prepareToPlay (44100.0, 512);

    // A session whose state the plug-in refuses: it tells so in a window.
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto chunk = HostedKaleonMulti::chunkOf (HostedKaleonMulti::componentStateOf (hostState));

    if (chunk.getSize() <= 40)
        return failedStep (3, "the plug-in gave no state to cut short");

    const auto refused = HostedKaleonMulti::hostStateWithComponentState (juce::MemoryBlock (chunk.getData(), 40));
    instance.setStateInformation (refused.getData(), (int) refused.getSize());

    if (! pumpUntilShown (display, 1))
        return failedStep (4, "no window tells of the refused state");

    // The editor in a window of the host's.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

        if (editor == nullptr)
            return failedStep (5, "the plug-in gave no editor");

        juce::DocumentWindow window ("KaleonMulti", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        if (! pumpUntilShown (display, 2))
            return failedStep (6, "the editor's window is not shown");

        // What the editor draws and asks of the server once it shows.
        pump (300);

        window.clearContentComponent();
        window.setVisible (false);
        editor.reset();
        pump (200);
    }

    instance.releaseResources();
    plugin.instance.reset();
    pump (200);

    // Nothing the plug-in did left a handler of its own in the host.
    if (! xlibsDefaultXErrorHandlersInPlace())
        return failedStep (7, "an X error handler other than Xlib's own is left in place");

    return 0;
}

// Ends the child at once, without running the destructors of JUCE's statics
// under the message manager that main set up.
[[noreturn]] void endWith (int status)
{
    std::fflush (nullptr);
    std::_Exit (status);
}

TEST (KaleonMultiOnABareXServer, ARefusedStateAndTheEditorShowWithoutAnXError)
{
    // The child is this program started again for this test alone: it runs
    // the test from the top, and finds the parent's server in the environment.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    std::optional<BareXServer> server;
    std::string display;

    if (const char* inherited = std::getenv (serverVariable))
    {
        display = inherited;
    }
    else
    {
        server.emplace();

        if (server->display().empty())
            GTEST_SKIP() << server->failure();

        display = server->display();
        ASSERT_EQ (BareXServer::viewableTopLevelWindows (display), 0) << "the server answers and shows no window";

        const std::vector<std::string> windowManagerAtoms { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS",
                                                            "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE",
                                                            "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE" };
        ASSERT_TRUE (BareXServer::heldAtoms (display, windowManagerAtoms).empty())
            << "the server was to hold none of the window manager's atoms";
    }

    const ScopedVariable serverForTheChild (serverVariable, display);
    const ScopedVariable displayForTheChild ("DISPLAY", display);

    EXPECT_EXIT (endWith (hostKaleonMulti (display)), ::testing::ExitedWithCode (0),
                 std::string ("(^|\n)") + startLine);
}
} // namespace bareXServerTest
