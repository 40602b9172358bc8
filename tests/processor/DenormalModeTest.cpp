#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "dsp/TFX_Unit.h"
#include "layers/VirtualInstrument.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "support/FakeInstrument.h"
#include "support/MultiOutputProcessor.h"
#include "support/SavedDeviceSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <array>
#include <cfenv>
#include <memory>
#include <vector>

// The audio road runs with denormal numbers switched off (flush-to-zero and
// denormals-are-zero), whoever calls it and whatever mode the caller's thread
// is in, and hands the caller's mode back: on silence the effects' filter
// states sit at their guard offsets, where products of them fall below the
// normal range and would cost many times an ordinary operation.

namespace denormalModeTest
{

// Puts the thread into the caller's mode for the test and back afterwards,
// with a rounding mode other than the default, which a block must not change
// either.
class CallerMode
{
public:
    explicit CallerMode (bool denormalsDisabled)
        : savedDisabled (juce::FloatVectorOperations::areDenormalsDisabled()), savedRounding (std::fegetround())
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (denormalsDisabled);
        std::fesetround (FE_TOWARDZERO);
    }

    ~CallerMode()
    {
        std::fesetround (savedRounding);
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (savedDisabled);
    }

    CallerMode (const CallerMode&) = delete;
    CallerMode& operator= (const CallerMode&) = delete;

private:
    const bool savedDisabled;
    const int savedRounding;
};

// Below the smallest normal float (about 1.2e-38).
constexpr float denormalLevel = 1.0e-39f;

struct RoadCase
{
    const char* name;
    bool plugIn;               // the multi-output plug-in, else the application
    bool callerDisabled;       // the caller's thread already has denormals off
    int blockTimesPrepared;    // the block's length in prepared block sizes
};

constexpr int preparedBlock = 128;

// Builds the processor in a throw-away home, puts a fake instrument playing
// a denormal level into every layer, switches off what adds the guard offsets
// of its own (the effect units and the equalisers), and runs the start-up
// blocks.
template <typename Processor>
class Road
{
public:
    Road()
    {
        processor.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.getLayer (L)->stopTimer();

        processor.prepareToPlay (44100.0, preparedBlock);

        for (int L = 0; L < NUM_LAYERS; ++L)
        {
            auto fake = std::make_unique<FakeInstrument> (juce::StringArray {});
            fake->outputLevels = { denormalLevel, -denormalLevel };
            instruments[(size_t) L] = fake.get();
            processor.getLayer (L)->hostedPlugin = std::move (fake);
            processor.setParameter (layerBase (L) + LAYER_VOLUME, 0.5f);
            processor.setParameter (layerBase (L) + LAYER_EQ, 0.0f);
        }

        for (int u = 0; u < NUM_FX_UNITS; ++u)
            processor.setParameter (PARAM_FX_ON + u, 0.0f);

        processor.setParameter (PARAM_MASTER_EQ, 0.0f);
        processor.setParameter (PARAM_MASTER_VOLUME, 0.5f);

        for (int i = 0; i < 3; ++i)
            run (preparedBlock);

        for (auto* i : instruments)
            i->blocksProcessed = i->blocksWithDenormalsAllowed = 0;
    }

    ~Road()
    {
        for (int L = 0; L < NUM_LAYERS; ++L)
            processor.getLayer (L)->hostedPlugin.reset();
    }

    juce::AudioBuffer<float> run (int samples)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), samples);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    }

    TempHome home;
    ScriptedDialogs dialogs;
    SavedDeviceSetup savedDeviceSetup { SavedDeviceSetup::zeroed };
    Processor processor;
    std::array<FakeInstrument*, NUM_LAYERS> instruments {};
};

template <typename Processor>
void checkRoad (const RoadCase& c)
{
    Road<Processor> road;

    const CallerMode caller (c.callerDisabled);
    const auto output = road.run (c.blockTimesPrepared * preparedBlock);

    EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), c.callerDisabled) << "the caller's mode is back";
    EXPECT_EQ (std::fegetround(), FE_TOWARDZERO) << "the caller's rounding is back";

    for (size_t L = 0; L < road.instruments.size(); ++L)
    {
        EXPECT_EQ (road.instruments[L]->blocksProcessed, c.blockTimesPrepared) << "layer " << L;
        EXPECT_EQ (road.instruments[L]->blocksWithDenormalsAllowed, 0) << "layer " << L;
    }

    // The layers' denormal level is flushed by the first gain it meets: the
    // mix and the master stage ran with denormals off too.
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), 0.0f) << "channel " << ch << ", sample " << i;
}

TEST (DenormalMode, TheBlockRoadRunsWithDenormalsOffAndHandsTheCallersModeBack)
{
    const std::vector<RoadCase> cases {
        { "application, caller allows denormals",   false, false, 1 },
        { "application, caller has them off",       false, true,  1 },
        { "plug-in, caller allows denormals",       true,  false, 1 },
        { "plug-in, caller has them off",           true,  true,  1 },
        // Longer than prepared: the plug-in runs the block in slices.
        { "plug-in, block in slices",               true,  false, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.plugIn)
            checkRoad<MultiOutputProcessor> (c);
        else
            checkRoad<PluginProcessor> (c);
    }
}

TEST (DenormalMode, AnEffectUnitCalledDirectlyHandsTheCallersModeBack)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (44100.0f);

    // The filter engine's 12 dB state-variable low-pass, at middle settings.
    const float params[TFX_Unit::numParams] { 3.5f / 29.99f, 0.1f, 0.6f, 0.5f, 0.3f, 0.0f, 0.3f, 0.7f, 0.0f, 0.5f };
    std::vector<float> left (256, 0.0f), right (256, 0.0f);

    for (bool callerDisabled : { false, true })
    {
        SCOPED_TRACE (callerDisabled ? "caller has denormals off" : "caller allows denormals");
        const CallerMode caller (callerDisabled);

        unit->setParameters (fxFilter, params, 0.75f, 0.5f, 0.5f, 120.0);
        unit->processBlock (left.data(), right.data(), (int) left.size());
        EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), callerDisabled);

        float l = 0.0f, r = 0.0f;
        unit->doFx (0.0f, 0.0f, l, r);
        EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), callerDisabled);
        EXPECT_EQ (std::fegetround(), FE_TOWARDZERO);
    }
}

} // namespace denormalModeTest
