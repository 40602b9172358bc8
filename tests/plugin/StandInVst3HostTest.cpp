// KaleonMulti in a host that does not use JUCE: the built VST3 bundle loaded
// straight through the SDK's interfaces by a stand-in that behaves as Ardour
// does around a preset load.

#include <gtest/gtest.h>

#include <string>

#include "plugin/StandInVst3Host.h"
#include "support/TempHome.h"

namespace
{
struct Presets
{
    Steinberg::Vst::ParamID volume {};
    juce::MemoryBlock quiet, loud;   // Master Volume at 0.25 and at 0.75
};

// Two presets saved from the host, differing in Master Volume.
Presets savePresets (StandInVst3Host& host)
{
    Presets presets;
    const auto volume = host.parameterNamed ("Master Volume");
    if (! volume.has_value())
        return presets;

    presets.volume = *volume;
    host.watch (*volume);
    host.setValue (*volume, 0.25);
    presets.quiet = host.getState();
    host.setValue (*volume, 0.75);
    presets.loud = host.getState();
    return presets;
}
} // namespace

// Ardour holds its plug-in lock, which is not recursive, around a preset
// load, and its restartComponent takes the same lock: the plug-in may ask
// for a restart only once setComponentState has returned, and only on the
// host's UI thread. The host reads the preset's values back as the load
// returns.
TEST (StandInVst3Host, APresetLoadAsksForTheRestartOnlyAfterSetComponentStateReturned)
{
    TempHome home;
    StandInVst3Host host;
    ASSERT_TRUE (host.error.isEmpty()) << host.error.toStdString();

    const auto presets = savePresets (host);
    ASSERT_GT (presets.quiet.getSize(), 0u);
    ASSERT_NEAR (host.valueOf (presets.volume), 0.75, 1.0e-6);

    host.loadState (presets.quiet);
    EXPECT_NEAR (host.valueOf (presets.volume), 0.25, 1.0e-6) << "the preset is in place when the load returns";

    // The plug-in applies a state on its message thread, which takes what was
    // posted to it in turn: once the next load has returned, whatever the
    // first one left to that thread has run.
    host.loadState (presets.quiet);
    EXPECT_TRUE (host.errors().isEmpty()) << host.errors().joinIntoString ("\n").toStdString();

    for (const auto& restart : host.restarts())
    {
        EXPECT_GT (restart.loadsReturned, 0) << "a restart came before the load had returned";
        if ((restart.flags & Steinberg::Vst::kParamValuesChanged) != 0)
        {
            EXPECT_NEAR (restart.watchedValue, 0.25, 1.0e-6) << "the host reads the preset's value on the restart";
        }
    }
}

// Ardour's preset menu loads one preset after another with no pause. Each
// load returns at once with its preset in place, and the host, reading the
// values afterwards, finds the last preset's.
class StandInVst3HostBackToBack : public ::testing::TestWithParam<int> {};

TEST_P (StandInVst3HostBackToBack, EachLoadReturnsWithin100MsAndTheHostReadsTheLastPresetsValues)
{
    const int loads = GetParam();
    TempHome home;
    StandInVst3Host host;
    ASSERT_TRUE (host.error.isEmpty()) << host.error.toStdString();

    const auto presets = savePresets (host);
    ASSERT_GT (presets.quiet.getSize(), 0u);

    for (int i = 0; i < loads; ++i)
    {
        SCOPED_TRACE ("load " + std::to_string (i + 1) + " of " + std::to_string (loads));
        const bool quiet = (loads - 1 - i) % 2 == 0;   // the last load is the quiet preset

        const auto start = juce::Time::getMillisecondCounterHiRes();
        host.loadState (quiet ? presets.quiet : presets.loud);
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;

        // The stall this guards against lasted 2 s a load. Under the
        // sanitizers, beside other tests, a load was seen to take 123 ms.
       #if KALEON_SANITIZER_RUNTIME
        EXPECT_LT (took, 1000.0);
       #else
        EXPECT_LT (took, 100.0);
       #endif
        EXPECT_NEAR (host.valueOf (presets.volume), quiet ? 0.25 : 0.75, 1.0e-6) << "the preset is in place when the load returns";
    }

    EXPECT_TRUE (host.errors().isEmpty()) << host.errors().joinIntoString ("\n").toStdString();

    for (const auto& restart : host.restarts())
    {
        if (restart.loadsReturned == loads && (restart.flags & Steinberg::Vst::kParamValuesChanged) != 0)
        {
            EXPECT_NEAR (restart.watchedValue, 0.25, 1.0e-6) << "a restart after the last load reads another preset's value";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Loads, StandInVst3HostBackToBack, ::testing::Values (2, 20));
