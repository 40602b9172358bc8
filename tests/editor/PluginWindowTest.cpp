#include <gtest/gtest.h>

#include "layers/HostedEditorWindows.h"
#include "layers/VirtualInstrument.h"
#include "layerui/PluginWindow.h"
#include "platform/XErrorHandlerGuard.h"
#include "processor/PluginProcessor.h"
#include "support/Display.h"
#include "support/HostedStates.h"
#include "support/MessageLoop.h"
#include "support/ObservedWindow.h"
#include "support/ProcessorFixture.h"
#include "support/TestInstruments.h"
#include "support/XErrors.h"

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// JUCE 7.0.5's VST host looks for an editor's X window among the children of
// its own window (XQueryTree) and never frees the list it gets back. The test
// instrument's editor is such a child window, so every editor opened here
// leaves a few bytes behind that are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XQueryTree\n";
}

namespace pluginWindowTest
{
namespace Protocol = TestInstrumentProtocol;

using testing_support::hasDisplay;

// The X windows directly inside a native window, as the server sees them, on a
// connection of our own. Xlib is reached through dlsym so that its macros stay
// out of the test files compiled together with this one.
class XServerView
{
public:
    XServerView()
    {
        if (auto* lib = dlopen ("libX11.so.6", RTLD_NOW))
        {
            openDisplay  = reinterpret_cast<OpenDisplay>  (dlsym (lib, "XOpenDisplay"));
            closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (lib, "XCloseDisplay"));
            queryTree    = reinterpret_cast<QueryTree>    (dlsym (lib, "XQueryTree"));
            getGeometry  = reinterpret_cast<GetGeometry>  (dlsym (lib, "XGetGeometry"));
            xFree        = reinterpret_cast<Free>         (dlsym (lib, "XFree"));

            if (openDisplay != nullptr && closeDisplay != nullptr && queryTree != nullptr
                && getGeometry != nullptr && xFree != nullptr)
                display = openDisplay (nullptr);
        }
    }

    ~XServerView()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    bool isAvailable() const { return display != nullptr; }

    // The sizes of the children of the window.
    std::vector<juce::Rectangle<int>> childrenOf (void* nativeHandle) const
    {
        std::vector<juce::Rectangle<int>> result;
        XID root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (display == nullptr || queryTree (display, (XID) (juce::pointer_sized_uint) nativeHandle,
                                             &root, &parent, &children, &count) == 0)
            return result;

        for (unsigned int i = 0; i < count; ++i)
        {
            int x = 0, y = 0;
            unsigned int w = 0, h = 0, border = 0, depth = 0;

            if (getGeometry (display, children[i], &root, &x, &y, &w, &h, &border, &depth) != 0)
                result.push_back ({ x, y, (int) w, (int) h });
        }

        if (children != nullptr)
            xFree (children);

        return result;
    }

private:
    using XID = unsigned long;
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using QueryTree = int (*) (void*, XID, XID*, XID*, XID**, unsigned int*);
    using GetGeometry = int (*) (void*, XID, XID*, int*, int*, unsigned int*, unsigned int*, unsigned int*, unsigned int*);
    using Free = int (*) (void*);

    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    QueryTree queryTree = nullptr;
    GetGeometry getGeometry = nullptr;
    Free xFree = nullptr;
    void* display = nullptr;
};

PluginWindow* windowOf (const juce::AudioProcessor* instance)
{
    for (auto* w : activePluginWindows)
        if (w->plugin == instance)
            return w;

    return nullptr;
}

bool editorOpenIn (juce::AudioPluginInstance& instance)
{
    const auto report = testInstrumentReport (instance);
    return report.has_value() && report->editorOpen;
}
} // namespace pluginWindowTest

using namespace pluginWindowTest;

// A processor with the test instruments installed and its timers stopped: the
// tests tick the layers themselves. "Tarvel" and "Ossel" have editors of their
// own, "Thudra2" has none.
class PluginWindows : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        // A plug-in window puts itself on the desktop as it is made.
        if (! hasDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is not set); run under xvfb-run";

        tolerateXErrors();

        ASSERT_EQ (installAndScan ({ "Tarvel", "Ossel", "Thudra2" }), 3);
        stopTimers();
    }

    // The fixture drops its instruments without the layer's unload paths, so
    // whatever window a test left open goes first.
    ~PluginWindows() override
    {
        while (! activePluginWindows.isEmpty())
            PluginWindow::closeWindowFor (activePluginWindows.getLast()->plugin);
    }

    juce::PluginDescription describe (const juce::String& name) const
    {
        return HostedStates::knownInstrument (processor, name).value_or (juce::PluginDescription());
    }

    juce::AudioPluginInstance* load (int L, const juce::String& name)
    {
        return layer (L).loadPlugin (describe (name)) ? layer (L).hostedPlugin.get() : nullptr;
    }

    // Lets JUCE finish what it does after a window appears (the plug-in
    // editor places its child window from an async call and its timer).
    static void settle() { runMessageLoopFor (100); }
};

TEST_F (PluginWindows, TheEditorOpensInARealDesktopWindowAndTogglingClosesAndReopensIt)
{
    auto* tarvel = load (0, "Tarvel");
    ASSERT_NE (tarvel, nullptr);

    PluginWindow::toggleFor (layer (0).hostedPlugin.get());
    settle();

    ASSERT_EQ (activePluginWindows.size(), 1);
    auto* window = windowOf (tarvel);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (PluginWindow::hasWindowFor (tarvel));

    EXPECT_EQ (window->getName(), "Tarvel");
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isShowing());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getPosition(), juce::Point<int> (20, 20));

    // Sized to the editor, which the instrument sizes itself.
    auto* editor = window->getContentComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor, tarvel->getActiveEditor());
    EXPECT_EQ (editor->getName(), "Tarvel");
    EXPECT_EQ (editor->getWidth(), Protocol::kEditorWidth);
    EXPECT_EQ (editor->getHeight(), Protocol::kEditorHeight);
    EXPECT_EQ (window->getWidth(), Protocol::kEditorWidth);
    EXPECT_EQ (window->getHeight(), Protocol::kEditorHeight);

    const auto flags = window->getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowRequiresSynchronousCoreGraphicsRendering, 0);

    // The instrument's own X window lies in ours, as large as its editor.
    EXPECT_TRUE (editorOpenIn (*tarvel));
    XServerView server;
    ASSERT_TRUE (server.isAvailable());
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto editorArea = juce::Rectangle<int> (Protocol::kEditorWidth, Protocol::kEditorHeight);
    EXPECT_TRUE (runMessageLoopUntil ([&]
    {
        const auto children = server.childrenOf (peer->getNativeHandle());
        return std::find (children.begin(), children.end(), editorArea) != children.end();
    })) << "no child X window of the editor's size";

    PluginWindow::toggleFor (layer (0).hostedPlugin.get());

    EXPECT_TRUE (activePluginWindows.isEmpty());
    EXPECT_FALSE (PluginWindow::hasWindowFor (tarvel));
    EXPECT_EQ (tarvel->getActiveEditor(), nullptr) << "the editor goes with its window";
    EXPECT_FALSE (editorOpenIn (*tarvel));

    PluginWindow::toggleFor (layer (0).hostedPlugin.get());
    settle();

    ASSERT_EQ (activePluginWindows.size(), 1);
    EXPECT_TRUE (windowOf (tarvel)->isShowing());
    EXPECT_NE (tarvel->getActiveEditor(), nullptr);
    EXPECT_TRUE (editorOpenIn (*tarvel));
}

TEST_F (PluginWindows, AnEmptyLayerTogglesNothing)
{
    PluginWindow::toggleFor (layer (1).hostedPlugin.get());

    EXPECT_TRUE (activePluginWindows.isEmpty());
}

// The engine asks about these windows through HostedEditorWindows: the first
// window made puts the list behind it, whatever answered before.
TEST_F (PluginWindows, TheEngineSeesAndClosesTheListedWindows)
{
    auto* tarvel = load (0, "Tarvel");
    ASSERT_NE (tarvel, nullptr);
    auto* previous = HostedEditorWindows::install (nullptr);

    PluginWindow::toggleFor (tarvel);
    settle();

    ASSERT_NE (HostedEditorWindows::installed(), nullptr);
    EXPECT_TRUE (HostedEditorWindows::anyOpenFor (tarvel));
    EXPECT_FALSE (HostedEditorWindows::anyOpenFor (nullptr));

    HostedEditorWindows::close (tarvel);

    EXPECT_TRUE (activePluginWindows.isEmpty());
    EXPECT_EQ (tarvel->getActiveEditor(), nullptr);
    EXPECT_FALSE (HostedEditorWindows::anyOpenFor (tarvel));

    if (previous != nullptr)
        HostedEditorWindows::install (previous);
}

TEST_F (PluginWindows, AnInstrumentWithoutAnEditorGetsTheGenericOneTitledWithItsName)
{
    auto* thudra = load (2, "Thudra2");
    ASSERT_NE (thudra, nullptr);
    ASSERT_FALSE (thudra->hasEditor());

    PluginWindow::toggleFor (layer (2).hostedPlugin.get());
    settle();

    auto* window = windowOf (thudra);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Thudra2");
    EXPECT_TRUE (window->isShowing());
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (window->getContentComponent()), nullptr);
}

TEST_F (PluginWindows, TheCloseButtonClosesOnlyItsOwnWindowAndTheNextToggleOpensANewOne)
{
    auto* tarvel = load (0, "Tarvel");
    auto* ossel = load (1, "Ossel");
    ASSERT_NE (tarvel, nullptr);
    ASSERT_NE (ossel, nullptr);

    PluginWindow::toggleFor (layer (0).hostedPlugin.get());
    PluginWindow::toggleFor (layer (1).hostedPlugin.get());
    settle();
    ASSERT_EQ (activePluginWindows.size(), 2);

    windowOf (tarvel)->closeButtonPressed();

    EXPECT_FALSE (PluginWindow::hasWindowFor (tarvel));
    EXPECT_EQ (tarvel->getActiveEditor(), nullptr);
    ASSERT_EQ (activePluginWindows.size(), 1);
    EXPECT_TRUE (windowOf (ossel)->isShowing());
    EXPECT_TRUE (editorOpenIn (*ossel));

    PluginWindow::toggleFor (layer (0).hostedPlugin.get());
    settle();

    EXPECT_EQ (activePluginWindows.size(), 2);
    EXPECT_TRUE (PluginWindow::hasWindowFor (tarvel));
    EXPECT_TRUE (PluginWindow::hasWindowFor (ossel));
}

// An editor that brings a toolkit along takes over the process's X error
// handler as it opens; the host's handler must be back once the window shows,
// or the toolkit's would end the process at the next harmless X error.
TEST_F (PluginWindows, AnEditorThatTakesOverXErrorsLeavesTheHostsHandlerInPlace)
{
    auto* ossel = load (1, "Ossel");
    ASSERT_NE (ossel, nullptr);

    const auto* hostsHandler = XErrorHandlerGuard::currentErrorHandler();
    ASSERT_NE (hostsHandler, nullptr);

    PluginWindow::toggleFor (layer (1).hostedPlugin.get());
    settle();

    ASSERT_TRUE (editorOpenIn (*ossel));
    EXPECT_EQ (XErrorHandlerGuard::currentErrorHandler(), hostsHandler);
}

// Each way an instrument leaves a layer closes its window first. Were the
// window closed after, its editor would tell a deleted instance that it is
// going (the sanitizer build catches that).
TEST_F (PluginWindows, EveryWayOfUnloadingClosesTheWindowBeforeTheInstanceGoes)
{
    struct Case
    {
        const char* what;
        std::function<void()> unload;
        bool instanceLingersTenTicks;
        const char* instrumentAfter;
    };

    const std::vector<Case> cases {
        { "deferred unload", [this] { layer (0).unloadPluginDelayed(); }, true, "" },
        { "unload of every layer", [this]
          {
              processor.UnloadAllPlugins();
              EXPECT_TRUE (processor.pluginWindowWasOpen) << "the reload waits for the window";
          }, true, "" },
        { "unload at once", [this] { layer (0).unloadPluginNow(); }, false, "" },
        { "another instrument", [this] { EXPECT_TRUE (layer (0).loadPlugin (describe ("Ossel"))); }, false, "Ossel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        layer (0).unloadPluginNow();
        processor.pluginWindowWasOpen = false;

        auto* tarvel = load (0, "Tarvel");
        ASSERT_NE (tarvel, nullptr);
        PluginWindow::toggleFor (layer (0).hostedPlugin.get());
        settle();
        ASSERT_TRUE (PluginWindow::hasWindowFor (tarvel));

        c.unload();

        EXPECT_TRUE (activePluginWindows.isEmpty());

        if (c.instanceLingersTenTicks)
        {
            EXPECT_EQ (layer (0).hostedPlugin.get(), tarvel);
            EXPECT_EQ (tarvel->getActiveEditor(), nullptr);

            for (int tick = 0; tick < 11; ++tick)
                layer (0).timerCallback();
        }

        EXPECT_EQ (layer (0).pluginName, c.instrumentAfter);
        EXPECT_EQ (layer (0).hostedPlugin != nullptr, juce::String (c.instrumentAfter).isNotEmpty());
    }
}

TEST_F (PluginWindows, AProcessorClosesItsLayersWindowsAsItGoes)
{
    auto other = std::make_unique<PluginProcessor>();
    auto* l = other->getLayer (0);
    ASSERT_NE (l, nullptr);
    ASSERT_TRUE (l->loadPlugin (describe ("Tarvel")));
    auto* instance = l->hostedPlugin.get();

    PluginWindow::toggleFor (l->hostedPlugin.get());
    settle();
    ASSERT_TRUE (PluginWindow::hasWindowFor (instance));
    ASSERT_EQ (activePluginWindows.size(), 1);

    other.reset();

    EXPECT_TRUE (activePluginWindows.isEmpty());
}

// The rules match windows by instance alone and close the last one first.
TEST_F (PluginWindows, TheCloseRuleDeletesTheLastWindowOfTheInstanceAndKeepsTheOthersInOrder)
{
    juce::AudioProcessorGraph a, b, c;
    bool firstA = false, onlyB = false, lastA = false;
    auto* first = new ObservedWindow (&a, firstA);
    auto* other = new ObservedWindow (&b, onlyB);
    auto* last = new ObservedWindow (&a, lastA);

    for (auto* w : { first, other, last })
        activePluginWindows.add (w);

    EXPECT_FALSE (PluginWindow::hasWindowFor (nullptr));
    EXPECT_FALSE (PluginWindow::hasWindowFor (&c));

    PluginWindow::closeWindowFor (&c);
    PluginWindow::closeWindowFor (nullptr);
    EXPECT_EQ (activePluginWindows.size(), 3);

    PluginWindow::closeWindowFor (&a);
    EXPECT_TRUE (lastA);
    EXPECT_FALSE (firstA);
    EXPECT_EQ (activePluginWindows, (juce::Array<PluginWindow*> { first, other }));

    PluginWindow::closeWindowFor (&a);
    EXPECT_TRUE (firstA);
    EXPECT_FALSE (onlyB);
    EXPECT_FALSE (PluginWindow::hasWindowFor (&a));
    EXPECT_EQ (activePluginWindows, (juce::Array<PluginWindow*> { other }));

    PluginWindow::closeWindowFor (&b);
    EXPECT_TRUE (onlyB);
    EXPECT_TRUE (activePluginWindows.isEmpty());
}
