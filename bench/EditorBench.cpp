#include <benchmark/benchmark.h>

#include "BenchRig.h"
#include "BenchTiming.h"
#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "widgets/BitmapCache.h"

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>

// What the editor costs the message thread: opening it, from the host's
// createEditor up to the first picture of the whole window, and the view's
// refresh poll while nothing changes.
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

std::unique_ptr<BenchRig> makeRig (benchmark::State& state)
{
    auto rig = std::make_unique<BenchRig> (sampleRate, blockSize);

    if (! rig->loadInstruments())
        state.SkipWithError ("the test instruments did not load");

    rig->setHeaviestRoad();
    rig->processor().setScale (scaleFor (state));
    rig->processor().currentView = viewFor (state);
    return rig;
}

//==============================================================================
// Opening: the editor made as a host makes it and drawn whole once, into an
// image of its size, as the first paint of its window would. Closing it is
// not timed. The images are decoded and scaled once per process: "cold" is
// the first editor a process opens (the image cache is emptied before each,
// untimed), "warm" every later one.
void Editor_Open (benchmark::State& state)
{
    auto rig = makeRig (state);
    int width = 0, height = 0;
    double buildSeconds = 0.0, paintSeconds = 0.0;

    const bool cold = state.range (2) != 0;

    for (auto _ : state)
    {
        if (cold)
            BitmapCache::getInstance()->clear();

        const auto start = std::chrono::steady_clock::now();

        std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
        const auto built = std::chrono::steady_clock::now();
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (picture.getPixelAt (0, 0));

        const auto total = secondsSince (start);
        state.SetIterationTime (total);
        buildSeconds += std::chrono::duration<double> (built - start).count();
        paintSeconds += total - std::chrono::duration<double> (built - start).count();
        width = picture.getWidth();
        height = picture.getHeight();
    }

    if (! rig->messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");

    // Where the time goes: making the editor, and its first paint.
    const auto n = (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
    state.counters["build_ms"] = 1000.0 * buildSeconds / n;
    state.counters["paint_ms"] = 1000.0 * paintSeconds / n;
    state.counters["width"] = width;
    state.counters["height"] = height;
}

//==============================================================================
// The refresh poll: one tick of the view's timer with nothing changed since
// the last, as it runs twenty times a second while the window is open. Timed
// only when the view polls through a public timer callback; until then the
// benchmark is not registered.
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

template <typename View>
bool registerIdlePoll()
{
    if constexpr (PollsThroughTimer<View>::value)
    {
        reportFastestRepetition (benchmark::RegisterBenchmark ("Editor_IdlePoll", Editor_IdlePoll<View>)
                                     ->ArgNames ({ "scale_pct", "page" })
                                     ->Args ({ 50, 0 })->Args ({ 100, 0 })
                                     ->Unit (benchmark::kMicrosecond));
        return true;
    }

    return false;
}

[[maybe_unused]] const bool idlePollRegistered = registerIdlePoll<SubhostView>();

void configureOpen (benchmark::internal::Benchmark* b)
{
    reportFastestRepetition (b->ArgNames ({ "scale_pct", "page", "cold" })
                              ->ArgsProduct ({ { 50, 100 }, { 0, 1, 2, 3 }, { 1, 0 } })
                              ->UseManualTime()
                              ->Unit (benchmark::kMillisecond));
}

} // namespace

BENCHMARK (Editor_Open)->Apply (configureOpen);
