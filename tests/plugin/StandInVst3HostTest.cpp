// KaleonMulti in a host that does not use JUCE: the built VST3 bundle loaded
// straight through the SDK's interfaces by a stand-in that behaves as Ardour
// does around a preset load.

#include <gtest/gtest.h>

#include "plugin/StandInVst3Host.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"

// Ardour holds its plug-in lock, which is not recursive, around a preset
// load, and its restartComponent takes the same lock: the plug-in may ask
// for a restart only once setComponentState has returned. The host then reads
// the preset's values back.
TEST (StandInVst3Host, APresetLoadAsksForTheRestartOnlyAfterSetComponentStateReturned)
{
    TempHome home;
    StandInVst3Host host;
    ASSERT_TRUE (host.error.isEmpty()) << host.error.toStdString();

    const auto volume = host.parameterNamed ("Master Volume");
    ASSERT_TRUE (volume.has_value());
    host.watch (*volume);

    host.setValue (*volume, 0.25);
    const auto preset = host.getState();
    ASSERT_GT (preset.getSize(), 0u);

    host.setValue (*volume, 0.75);
    ASSERT_NEAR (host.valueOf (*volume), 0.75, 1.0e-6);

    host.loadState (preset);
    EXPECT_NEAR (host.valueOf (*volume), 0.25, 1.0e-6) << "the preset is in place when the load returns";

    auto restartAfterLoad = [&host]() -> std::optional<StandInVst3Host::Restart>
    {
        for (const auto& restart : host.restarts())
            if (restart.loadsReturned > 0 && (restart.flags & Steinberg::Vst::kParamValuesChanged) != 0)
                return restart;
        return std::nullopt;
    };

    // The plug-in's message thread delivers the restart; a host that drives
    // that thread itself pumps its own loop meanwhile.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return restartAfterLoad().has_value(); }))
        << "no restart with kParamValuesChanged came after the load";
    EXPECT_TRUE (host.errors().isEmpty()) << host.errors().joinIntoString ("\n").toStdString();

    if (const auto restart = restartAfterLoad())
    {
        EXPECT_NEAR (restart->watchedValue, 0.25, 1.0e-6) << "the host reads the preset's value on the restart";
    }
}
