#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "dsp/TFX_Unit.h"
#include "params/SharedTables.h"

#include <iterator>

// The effect unit names its types; the parameter tables name them for the host
// and the menus. Both count the same types in the same order, so a type the
// menu shows under one name is the type the unit runs under that name.

static_assert (fxTypeCount == kFxTypeCount, "the unit runs every type the menus list, and no other");
static_assert (TFX_Unit::numTypes == fxTypeCount, "the unit counts its types by FxType");

namespace
{

struct NamedType
{
    FxType type;
    const char* menuEntry;
};

constexpr NamedType namedTypes[] {
    { fxNone, "None" },
    { fxMonoDelay, "Mono Delay" },
    { fxStereoDelay, "Stereo Delay" },
    { fxMonoTapeDelay, "Mono Tape Delay" },
    { fxStereoTapeDelay, "Stereo Tape Delay" },
    { fxCombFilter, "Comb Filter" },
    { fxHqReverb, "HQ Reverb" },
    { fxChorus, "Chorus" },
    { fxTapeChorus, "Tape Chorus" },
    { fxChorusDelay, "Chorus / Delay" },
    { fxEnsemble, "Ensemble" },
    { fxFlanger, "Flanger" },
    { fxTapeFlanger, "Tape Flanger" },
    { fxPhaser, "Phaser" },
    { fxAnalogPhaser, "Ana. Phaser" },
    { fxRingMod, "Ring-Mod" },
    { fxDistort, "Distort" },
    { fxMultiDistort, "Multi Distort" },
    { fxLowFi, "Low Fi" },
    { fxWaveshaper, "Waveshaper" },
    { fxClipper, "Clipper" },
    { fxAmpSim, "Amp Sim" },
    { fxCabinet, "Cabinet" },
    { fxWidener, "Widener" },
    { fxAutoPan, "AutoPan" },
    { fxTremolo, "Tremelo" },
    { fxClampa, "Clampa" },
    { fxCompressor, "Compressor" },
    { fxNoiseGate, "Noise-Gate" },
    { fxFilter, "Filter" },
    { fxBass, "Bass" },
    { fxWahWahDelay, "WahWah Delay" },
    { fxAutoWah, "AutoWah" },
};

static_assert (std::size (namedTypes) == fxTypeCount, "every type is named once");

TEST (FxType, EachNameIsTheMenuEntryAtItsNumber)
{
    for (int i = 0; i < fxTypeCount; ++i)
    {
        const auto& named = namedTypes[i];
        EXPECT_EQ ((int) named.type, i) << named.menuEntry;
        EXPECT_EQ (displayFxTypeStr[(int) named.type], juce::String (named.menuEntry));
        EXPECT_EQ (fxTypeStr[(int) named.type], juce::String (named.menuEntry));
    }
}

} // namespace
