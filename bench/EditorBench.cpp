#include <benchmark/benchmark.h>

#include "BenchRig.h"
#include "BenchTiming.h"
#include "PresetLibrary.h"
#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "widgets/BitmapCache.h"

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>

// What the editor costs the message thread: opening it, from the host's
// createEditor up to the first picture of the whole window, the same on the
// manager page with a large library, the rebuild of that page, and the view's
// refresh poll, while nothing changes and when every parameter has changed.
//
// The processor behind it is a player's: the four test instruments in the
// layers, the heaviest effects on. Every timer is stopped; the benchmarks
// drive the view themselves.

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Window scale in percent, as the benchmark's argument.
float scaleFor (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

// The front page, 0 to 3, as the processor's currentView value.
float viewFor (const benchmark::State& state)
{
    const float views[] { 0.0f, 0.1f, 0.2f, 0.3f };
    return views[juce::jlimit<benchmark::IterationCount> (0, 3, state.range (1))];
}

// A player's processor at this window scale, showing this front page; in a
// throw-away HOME unless a prepared one is given.
std::unique_ptr<BenchRig> makeRig (benchmark::State& state, float scale, float view, const juce::File& home = {})
{
    auto rig = home == juce::File() ? std::make_unique<BenchRig> (sampleRate, blockSize)
                                    : std::make_unique<BenchRig> (sampleRate, blockSize, home);

    if (! rig->loadInstruments())
        state.SkipWithError ("the test instruments did not load");

    rig->setHeaviestRoad();
    rig->processor().setScale (scale);
    rig->processor().currentView = view;
    return rig;
}

std::unique_ptr<BenchRig> makeRig (benchmark::State& state)
{
    return makeRig (state, scaleFor (state), viewFor (state));
}

// What the openings of one benchmark added up to, and the window's size.
struct OpenTotals
{
    double buildSeconds = 0.0, paintSeconds = 0.0;
    int width = 0, height = 0;
};

// One opening: the editor made as a host makes it and drawn whole once, into
// an image of its size, as the first paint of its window would. The editor
// is closed untimed. Returns the seconds of the whole opening and adds its
// parts to the totals.
double openEditor (PluginProcessor& processor, OpenTotals& totals)
{
    const auto start = std::chrono::steady_clock::now();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto built = std::chrono::steady_clock::now();
    const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    benchmark::DoNotOptimize (picture.getPixelAt (0, 0));

    const auto total = secondsSince (start);
    const auto build = std::chrono::duration<double> (built - start).count();
    totals.buildSeconds += build;
    totals.paintSeconds += total - build;
    totals.width = picture.getWidth();
    totals.height = picture.getHeight();
    return total;
}

// Where the time goes: making the editor, and its first paint.
void reportOpen (benchmark::State& state, const OpenTotals& totals)
{
    const auto n = (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
    state.counters["build_ms"] = 1000.0 * totals.buildSeconds / n;
    state.counters["paint_ms"] = 1000.0 * totals.paintSeconds / n;
    state.counters["width"] = totals.width;
    state.counters["height"] = totals.height;
}

//==============================================================================
// Opening, up to the first paint. The images are decoded and scaled once per
// process: "cold" is the first editor a process opens (the image cache is
// emptied before each, untimed), "warm" every later one.
void Editor_Open (benchmark::State& state)
{
    auto rig = makeRig (state);
    OpenTotals totals;

    const bool cold = state.range (2) != 0;

    for (auto _ : state)
    {
        if (cold)
            BitmapCache::getInstance()->clear();

        state.SetIterationTime (openEditor (rig->processor(), totals));
    }

    if (! rig->messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");

    reportOpen (state, totals);
}

//==============================================================================
// The manager page on a large library: 200 bank folders of 25 presets each,
// real files, 50 of them starred (the processor's default bank makes one
// more). A rebuild reads no preset file whose bank folder is unchanged (the
// tag scan keeps what it read), but it lists the bank root and builds the
// whole tag table again, so this is where the library's size shows.
constexpr float managerPage = 0.2f;

PresetLibrary& managerLibrary()
{
    static PresetLibrary instance (200, 25, 50);
    return instance;
}

// A player's processor in the library's HOME, its first generated bank
// current, the editor's images already decoded: the figures are the
// library's cost on top of a warm opening.
std::unique_ptr<BenchRig> makeManagerRig (benchmark::State& state)
{
    auto& lib = managerLibrary();
    if (! lib.ok)
    {
        state.SkipWithError ("the library could not be made");
        return nullptr;
    }

    auto rig = makeRig (state, scaleFor (state), managerPage, lib.folder);
    auto& p = rig->processor();
    p.bankName = PresetLibrary::bankNameFor (0);
    p.loadBankTable();
    p.loadPresetTable();

    OpenTotals untimed;
    openEditor (p, untimed);
    return rig;
}

void reportLibrary (benchmark::State& state, BenchRig& rig)
{
    auto& p = rig.processor();
    state.counters["banks"] = p.bankCount;
    state.counters["presets"] = (double) p.presetTagTable.size();
    state.counters["library_made_s"] = managerLibrary().madeInSeconds;

    if (! rig.messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");
}

void Editor_ManagerPage (benchmark::State& state)
{
    auto rig = makeManagerRig (state);
    if (rig == nullptr)
        return;

    OpenTotals totals;

    for (auto _ : state)
        state.SetIterationTime (openEditor (rig->processor(), totals));

    reportOpen (state, totals);
    reportLibrary (state, *rig);
}

// One rebuild of the shown manager page, as every press in its panes and
// every command ends with; the repaint it asks for is not part of it.
void Editor_ManagerRebuild (benchmark::State& state)
{
    auto rig = makeManagerRig (state);
    if (rig == nullptr)
        return;

    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
    auto* view = dynamic_cast<PluginEditor&> (*editor).subhostView;

    for (auto _ : state)
        view->showFrontGUI();

    if (view->page != 2)
        state.SkipWithError ("the manager page was not shown");

    reportLibrary (state, *rig);
}

//==============================================================================
// The refresh poll: one tick of the view's timer with nothing changed since
// the last, as it runs twenty times a second while the window is open. Timed
// only when the view polls through a public timer callback; until then
// neither poll benchmark is registered.
template <typename View, typename = void>
struct PollsThroughTimer : std::false_type {};

template <typename View>
struct PollsThroughTimer<View, std::void_t<decltype (std::declval<View&>().timerCallback())>> : std::true_type {};

template <typename View>
void Editor_IdlePoll (benchmark::State& state)
{
    auto rig = makeRig (state);
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
    View* view = dynamic_cast<PluginEditor&> (*editor).subhostView;

    // The first ticks pick up whatever the opening left to the poll.
    for (int i = 0; i < 3; ++i)
        view->timerCallback();

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
        view->timerCallback();

    // Its share of one core at a tick every 50 ms.
    const auto perTick = secondsSince (start) / (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
    state.counters["core_percent"] = 100.0 * perTick / 0.050;

    if (! rig->messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");
}

// One tick after every host parameter has changed, as after a host restores
// a whole state: each index's control is looked up, and those shown are set.
// Marking the changes is not timed.
template <typename View>
void Editor_RefreshChanged (benchmark::State& state)
{
    auto rig = makeRig (state);
    auto& processor = rig->processor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    View* view = dynamic_cast<PluginEditor&> (*editor).subhostView;

    for (int i = 0; i < 3; ++i)
        view->timerCallback();

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int m = 1; m < NUM_HOST_PARAMETERS; ++m)
            processor.parameterChanged[(size_t) m] = 1;
        state.ResumeTiming();

        view->timerCallback();
    }

    if (! rig->messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");
}

template <typename View>
bool registerPolls()
{
    if constexpr (PollsThroughTimer<View>::value)
    {
        reportFastestRepetition (benchmark::RegisterBenchmark ("Editor_IdlePoll", Editor_IdlePoll<View>)
                                     ->ArgNames ({ "scale_pct", "page" })
                                     ->Args ({ 50, 0 })->Args ({ 100, 0 })
                                     ->Unit (benchmark::kMicrosecond));
        reportFastestRepetition (benchmark::RegisterBenchmark ("Editor_RefreshChanged", Editor_RefreshChanged<View>)
                                     ->ArgNames ({ "scale_pct", "page" })
                                     ->Args ({ 50, 0 })->Args ({ 50, 1 })->Args ({ 50, 3 })
                                     ->Unit (benchmark::kMicrosecond));
        return true;
    }

    return false;
}

[[maybe_unused]] const bool pollsRegistered = registerPolls<SubhostView>();

void configureOpen (benchmark::internal::Benchmark* b)
{
    reportFastestRepetition (b->ArgNames ({ "scale_pct", "page", "cold" })
                              ->ArgsProduct ({ { 50, 100 }, { 0, 1, 2, 3 }, { 1, 0 } })
                              ->UseManualTime()
                              ->Unit (benchmark::kMillisecond));
}

void configureManager (benchmark::internal::Benchmark* b)
{
    reportFastestRepetition (b->ArgName ("scale_pct")->Arg (50)->Arg (100)->Unit (benchmark::kMillisecond));
}

} // namespace

BENCHMARK (Editor_Open)->Apply (configureOpen);
BENCHMARK (Editor_ManagerPage)->Apply (configureManager)->UseManualTime();
BENCHMARK (Editor_ManagerRebuild)->Apply (configureManager);
