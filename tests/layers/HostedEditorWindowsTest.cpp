#include <gtest/gtest.h>

#include "layers/HostedEditorWindows.h"
#include "layers/VirtualInstrument.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <set>
#include <vector>

// The engine asks about the hosted instruments' editor windows only through
// HostedEditorWindows. A stand-in answerer says which instances have a window
// open and records what the engine closes; no display is needed.

namespace hostedEditorWindowsTest
{
// Windows that exist only as a set of instances. Installed while it lives;
// the answerer installed before it is put back when it goes.
class PretendWindows final : public HostedEditorWindows
{
public:
    PretendWindows() : previous (HostedEditorWindows::install (this)) {}
    ~PretendWindows() { HostedEditorWindows::install (previous); }

    bool isOpenFor (const juce::AudioProcessor* instance) override
    {
        ++questions;
        return instance != nullptr && open.count (instance) > 0;
    }

    void closeFor (const juce::AudioProcessor* instance) override
    {
        ++closeCalls;
        if (open.erase (instance) > 0)
            closed.push_back (instance);
    }

    std::set<const juce::AudioProcessor*> open;
    // The windows closed, in order; closing an instance without one closes none.
    std::vector<const juce::AudioProcessor*> closed;
    int questions = 0, closeCalls = 0;

private:
    HostedEditorWindows* const previous;
};

// No answerer at all for as long as it lives, as before any window was made.
class NoWindows
{
public:
    NoWindows() : previous (HostedEditorWindows::install (nullptr)) {}
    ~NoWindows() { HostedEditorWindows::install (previous); }

private:
    HostedEditorWindows* const previous;
};

class HostedEditorWindowsEngine : public ProcessorFixture
{
protected:
    void SetUp() override { stopTimers(); }

    juce::AudioProcessor* putInstrument (int L)
    {
        return &loadInstrument (L, { "P0", "P1" });
    }

    juce::MemoryBlock currentChunk()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }
};
} // namespace hostedEditorWindowsTest

using namespace hostedEditorWindowsTest;

// A window open for the instrument: the delayed unload closes it and keeps
// the instrument ten ticks longer; without one it unloads at once.
TEST_F (HostedEditorWindowsEngine, TheDelayedUnloadClosesAnOpenWindowAndWaitsTenTicks)
{
    PretendWindows windows;
    auto* shown = putInstrument (0);
    putInstrument (1);
    windows.open = { shown };

    layer (0).unloadPluginDelayed();
    layer (1).unloadPluginDelayed();

    EXPECT_EQ (windows.closed, std::vector<const juce::AudioProcessor*> { shown });
    EXPECT_EQ (layer (0).unloadCountdown, 10);
    EXPECT_EQ (layer (0).hostedPlugin.get(), shown) << "the instrument outlives its window";
    EXPECT_EQ (layer (1).unloadCountdown, -1);
    EXPECT_FALSE (layer (1).hasInstrument());

    for (int tick = 0; tick < 11; ++tick)
        layer (0).timerCallback();

    EXPECT_FALSE (layer (0).hasInstrument());
}

// An instance that is deleted has its window closed first.
TEST_F (HostedEditorWindowsEngine, DeletingAnInstanceClosesItsWindow)
{
    struct Case
    {
        const char* what;
        void (*remove) (VirtualInstrument&);
    };

    const Case cases[] {
        { "unload at once", [] (VirtualInstrument& l) { l.unloadPluginNow(); } },
        { "load failing after the old instrument went",
          [] (VirtualInstrument& l) { l.loadPlugin (juce::PluginDescription {}); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PretendWindows windows;
        auto* instance = putInstrument (2);
        layer (2).pluginName = "Held";
        windows.open = { instance };

        c.remove (layer (2));

        EXPECT_EQ (windows.closed, std::vector<const juce::AudioProcessor*> { instance });
        EXPECT_FALSE (layer (2).hasInstrument());
        dialogs.clear();
    }
}

// Unloading every layer reports a window it had to close: the reload after
// the fade-out then waits for the layer's delayed unload.
TEST_F (HostedEditorWindowsEngine, UnloadingEveryLayerTellsWhetherAWindowWasOpen)
{
    for (const bool windowOpen : { false, true })
    {
        SCOPED_TRACE (windowOpen ? "a window open" : "no window open");
        PretendWindows windows;
        putInstrument (0);
        auto* second = putInstrument (3);
        if (windowOpen)
            windows.open = { second };
        processor.pluginWindowWasOpen = false;

        processor.UnloadAllPlugins();

        EXPECT_EQ (processor.pluginWindowWasOpen.load(), windowOpen);
        EXPECT_FALSE (layer (0).hasInstrument());
        EXPECT_EQ (layer (3).hasInstrument(), windowOpen);
        EXPECT_EQ (windows.closed.size(), windowOpen ? 1u : 0u);

        for (int tick = 0; tick < 11; ++tick)
            layer (3).timerCallback();
        EXPECT_FALSE (layer (3).hasInstrument());
    }
}

// A chunk that finds a window open waits for the layer to unload, and so does
// the next preset load; applied directly, it closes the window of a layer it
// empties before the instance goes.
TEST_F (HostedEditorWindowsEngine, AChunkWaitsForAnOpenWindowOrClosesItAsItEmptiesTheLayer)
{
    const auto empty = currentChunk();

    {
        PretendWindows windows;
        windows.open = { putInstrument (1) };
        processor.pluginWindowWasOpen = false;

        processor.setStateInformation (empty.getData(), (int) empty.getSize());

        EXPECT_EQ (processor.deferredChunkCountdown, 10);
        EXPECT_EQ (windows.closed.size(), 1u);
        EXPECT_TRUE (processor.pluginWindowWasOpen);
        EXPECT_TRUE (layer (1).hasInstrument()) << "gone ten layer ticks after its window";

        for (int tick = 0; tick < 11; ++tick)
        {
            processor.timerCallback();
            layer (1).timerCallback();
        }
        EXPECT_EQ (processor.deferredChunkCountdown, -1);
        EXPECT_FALSE (layer (1).hasInstrument());
    }

    {
        PretendWindows windows;
        auto* instance = putInstrument (2);
        windows.open = { instance };

        // Layers follow a chunk only when instruments can be found by name.
        juce::PluginDescription known;
        known.name = "Fake Instrument";
        known.fileOrIdentifier = "/nowhere/Fake.so";
        known.pluginFormatName = "VST";
        processor.knownPlugins.addType (known);

        processor.setStateInformationNow (empty.getData(), (int) empty.getSize());

        EXPECT_EQ (windows.closed, std::vector<const juce::AudioProcessor*> { instance });
        EXPECT_FALSE (layer (2).hasInstrument()) << "emptied at once";
    }
}

// Before any window has been made nothing answers: no window is open, the
// unloads happen at once and a chunk is applied without waiting.
TEST_F (HostedEditorWindowsEngine, WithNothingInstalledNoWindowIsOpen)
{
    const auto empty = currentChunk();
    NoWindows none;
    ASSERT_EQ (HostedEditorWindows::installed(), nullptr);

    EXPECT_FALSE (HostedEditorWindows::anyOpenFor (putInstrument (0)));
    HostedEditorWindows::close (layer (0).hostedPlugin.get());
    EXPECT_TRUE (layer (0).hasInstrument()) << "closing nothing deletes nothing";

    layer (0).unloadPluginDelayed();
    EXPECT_FALSE (layer (0).hasInstrument());
    EXPECT_EQ (layer (0).unloadCountdown, -1);

    putInstrument (1);
    processor.pluginWindowWasOpen = false;
    processor.UnloadAllPlugins();
    EXPECT_FALSE (processor.pluginWindowWasOpen);
    EXPECT_FALSE (layer (1).hasInstrument());

    putInstrument (2);
    processor.setStateInformation (empty.getData(), (int) empty.getSize());
    EXPECT_EQ (processor.deferredChunkCountdown, -1);
    EXPECT_FALSE (layer (2).hasInstrument());
}

// An answerer goes back to the one before it; the questions reach only the
// one installed.
TEST (HostedEditorWindowsInstall, TheInstalledAnswererIsAskedAndTheOneBeforeComesBack)
{
    NoWindows none;
    juce::AudioProcessorGraph instance;

    {
        PretendWindows outer;
        outer.open = { &instance };

        {
            PretendWindows inner;
            EXPECT_EQ (HostedEditorWindows::installed(), &inner);
            EXPECT_FALSE (HostedEditorWindows::anyOpenFor (&instance));
            HostedEditorWindows::close (&instance);
            EXPECT_EQ (inner.closeCalls, 1);
            EXPECT_EQ (outer.questions, 0);
            EXPECT_EQ (outer.closeCalls, 0);
        }

        EXPECT_EQ (HostedEditorWindows::installed(), &outer);
        EXPECT_TRUE (HostedEditorWindows::anyOpenFor (&instance));
        EXPECT_FALSE (HostedEditorWindows::anyOpenFor (nullptr));
        HostedEditorWindows::close (&instance);
        EXPECT_EQ (outer.closed, std::vector<const juce::AudioProcessor*> { &instance });
        EXPECT_FALSE (HostedEditorWindows::anyOpenFor (&instance));
    }

    EXPECT_EQ (HostedEditorWindows::installed(), nullptr);
}
