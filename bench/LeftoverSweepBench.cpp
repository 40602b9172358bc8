#include <benchmark/benchmark.h>

#include "BenchTiming.h"
#include "PresetLibrary.h"
#include "platform/AtomicFile.h"

// What the start's sweep for temporary files left by killed saves costs over
// a large library: the bank root and its 500 bank folders of 50,000 presets,
// by far the largest of the folders it sweeps. It lists each bank folder
// once; the library holds no leftovers, as a player's nearly always does, so
// every name is only read and matched. Warm-cache figures, as the library's
// files are.

namespace
{

constexpr int bankCount = 500;
constexpr int presetsPerBank = 100;

PresetLibrary& library()
{
    static PresetLibrary instance (bankCount, presetsPerBank, bankCount * presetsPerBank / 100,
                                   PresetLibrary::Making::copiesOfOneSavedPerBank);
    return instance;
}

void Startup_LeftoverSweep (benchmark::State& state)
{
    auto& lib = library();

    if (! lib.ok)
    {
        state.SkipWithError ("the library could not be made");
        return;
    }

    for (auto _ : state)
        removeLeftoverTemporaryFiles (lib.bankRoot, true);

    state.counters["presets"] = lib.presetCount;
    state.counters["banks"] = lib.bankCount;
}

[[maybe_unused]] const bool registered = []
{
    reportFastestRepetition (benchmark::RegisterBenchmark ("Startup_LeftoverSweep", Startup_LeftoverSweep)
                                 ->Unit (benchmark::kMillisecond));
    return true;
}();

} // namespace
