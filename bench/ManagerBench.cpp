#include <benchmark/benchmark.h>

#include "BenchRig.h"
#include "BenchTiming.h"
#include "PresetLibrary.h"
#include "support/ComponentProbe.h"
#include "editor/PluginEditor.h"
#include "editor/SubhostView.h"
#include "editor/osselBankManager.h"
#include "processor/PluginProcessor.h"

#include <chrono>
#include <memory>
#include <vector>

// The preset manager as the library grows: opening the editor on the manager
// page and one rebuild of the shown page, at 1,000 to 50,000 presets in banks
// of 25, and the switch to a bank of 5,000 presets from a small one.
//
// The libraries are real preset files (the first of each bank saved by the
// processor, the rest copies with tags of their own), made once per process
// and per size. Only one lives at a time: the benchmarks of one size run
// together. The files stay in the page cache, so these are warm-cache figures.

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr float managerPage = 0.2f;
constexpr int presetsPerBank = 25;
constexpr int bigBank = 5000;

// The library with banks of these sizes; made when first asked for, the one
// before it removed.
PresetLibrary& libraryOf (const std::vector<int>& presetsInBank)
{
    static std::unique_ptr<PresetLibrary> current;

    if (current == nullptr || current->presetsInBank != presetsInBank)
    {
        current.reset();
        int presets = 0;
        for (auto n : presetsInBank)
            presets += n;
        // One preset in a hundred starred.
        current = std::make_unique<PresetLibrary> (presetsInBank, presets / 100,
                                                   PresetLibrary::Making::copiesOfOneSavedPerBank);
    }

    return *current;
}

PresetLibrary& uniformLibrary (int presets)
{
    return libraryOf (std::vector<int> ((size_t) (presets / presetsPerBank), presetsPerBank));
}

// A player's processor in the library's HOME on the manager page, the first
// bank current, the editor's images already decoded by one untimed opening.
std::unique_ptr<BenchRig> managerRig (benchmark::State& state, PresetLibrary& lib)
{
    if (! lib.ok)
    {
        state.SkipWithError ("the library could not be made");
        return nullptr;
    }

    auto rig = std::make_unique<BenchRig> (sampleRate, blockSize, lib.folder);
    if (! rig->loadInstruments())
    {
        state.SkipWithError ("the test instruments did not load");
        return nullptr;
    }

    rig->setHeaviestRoad();
    auto& p = rig->processor();
    p.setScale (1.0f);
    p.currentView = managerPage;
    p.bankName = PresetLibrary::bankNameFor (0);
    p.loadBankTable();
    p.loadPresetTable();

    std::unique_ptr<juce::AudioProcessorEditor> (p.createEditor()).reset();
    return rig;
}

SubhostView& viewOf (juce::AudioProcessorEditor& editor)
{
    return *dynamic_cast<PluginEditor&> (editor).subhostView;
}

void report (benchmark::State& state, BenchRig& rig, const PresetLibrary& lib)
{
    auto& p = rig.processor();
    state.counters["banks"] = p.bankCount;
    state.counters["presets"] = (double) p.presetTagTable.size();
    state.counters["library_made_s"] = lib.madeInSeconds;

    if (! rig.messages().isEmpty())
        state.SkipWithError ("the processor showed a dialog");
}

//==============================================================================
// The editor made on the manager page and drawn whole once, as its window's
// first paint would.
void Manager_Open (benchmark::State& state)
{
    auto& lib = uniformLibrary ((int) state.range (0));
    auto rig = managerRig (state, lib);
    if (rig == nullptr)
        return;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (picture.getPixelAt (0, 0));
        state.SetIterationTime (secondsSince (start));

        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }

    report (state, *rig, lib);
}

// One rebuild of the shown manager page, as every press in its panes and
// every command ends with; the repaint it asks for is not part of it.
void Manager_Rebuild (benchmark::State& state)
{
    auto& lib = uniformLibrary ((int) state.range (0));
    auto rig = managerRig (state, lib);
    if (rig == nullptr)
        return;

    std::unique_ptr<juce::AudioProcessorEditor> editor (rig->processor().createEditor());
    auto& view = viewOf (*editor);

    for (auto _ : state)
        view.showFrontGUI();

    if (view.page != 2)
        state.SkipWithError ("the manager page was not shown");

    report (state, *rig, lib);
}

// A press on a bank of 5,000 presets in the bank pane, from a bank of 25: the
// bank's tables, the load of its first preset asked for, and the page rebuilt
// as the pane's change message has it. The load itself (the fades, the
// instruments) and the way back to the small bank are not timed.
void Manager_BankSwitch (benchmark::State& state)
{
    auto& lib = libraryOf ({ bigBank, presetsPerBank });
    auto rig = managerRig (state, lib);
    if (rig == nullptr)
        return;

    auto& p = rig->processor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    auto& view = viewOf (*editor);
    const int big = p.bankNames.indexOf (PresetLibrary::bankNameFor (0));
    const int small = p.bankNames.indexOf (PresetLibrary::bankNameFor (1));

    // A press in the middle of the bank's row, as the player's would land;
    // the pane answers it with a synchronous change message, and the view
    // with its rebuild.
    auto& pane = *view.bankManager;
    const auto switchTo = [&] (int bank)
    {
        const auto row = (float) (bank - pane.firstVisibleBank());
        const juce::Point<float> at (pane.rowWidth * 0.5f, (row + 0.5f) * pane.rowHeight);
        pane.mouseDown (ComponentProbe::mouseAt (pane, at, juce::ModifierKeys::leftButtonModifier));
        pane.mouseUp (ComponentProbe::mouseAt (pane, at, {}));
        return p.currentBankIndex == bank;
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        const bool back = switchTo (small) && rig->completeLoadTimingTicks() >= 0.0;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const bool there = switchTo (big);
        state.SetIterationTime (secondsSince (start));

        state.PauseTiming();
        if (! back || ! there || rig->completeLoadTimingTicks() < 0.0 || p.presetCount != bigBank)
        {
            state.SkipWithError ("the bank switch did not run its course");
            break;
        }
        state.ResumeTiming();
    }

    report (state, *rig, lib);
}

// Size-major, so that each library is made once.
[[maybe_unused]] const bool registered = []
{
    for (const int presets : { 1000, 5000, 20000, 50000 })
    {
        reportFastestRepetition (benchmark::RegisterBenchmark ("Manager_Open", Manager_Open)
                                     ->ArgName ("presets")->Arg (presets)
                                     ->UseManualTime()->Unit (benchmark::kMillisecond));
        reportFastestRepetition (benchmark::RegisterBenchmark ("Manager_Rebuild", Manager_Rebuild)
                                     ->ArgName ("presets")->Arg (presets)->Unit (benchmark::kMillisecond));
    }

    reportFastestRepetition (benchmark::RegisterBenchmark ("Manager_BankSwitch", Manager_BankSwitch)
                                 ->ArgName ("presets")->Arg (bigBank)
                                 ->UseManualTime()->Iterations (10)->Unit (benchmark::kMillisecond));
    return true;
}();

} // namespace
