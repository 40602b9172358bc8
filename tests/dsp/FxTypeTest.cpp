#include <gtest/gtest.h>

#include "dsp/FxType.h"
#include "dsp/TFX_Unit.h"
#include "params/SharedTables.h"

#include <iterator>

// The effect unit names its types; the parameter tables name them for the host
// and the menus. Both count the same types in the same order, so a type the
// menu shows under one name is the type the unit runs under that name.

static_assert (std::size (displayFxTypeStrC) == fxTypeCount + 1, "the menus list every type the unit runs, and no other");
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

    // The lists end with the last type: no name without a type to run.
    EXPECT_EQ (displayFxTypeStr.size(), (int) fxTypeCount);
    EXPECT_EQ (fxTypeStr.size(), (int) fxTypeCount);
}

// The type parameter holds t / 32 and is read back truncated, as stored files
// expect: values between two types select the lower one, 1 the last type.
TEST (FxType, StoredValueSelectsTheTypeItTruncatesTo)
{
    struct Row
    {
        float value;
        int type;
    };

    const Row rows[] {
        { 0.0f, 0 },
        { 1.0f / 32.0f, 1 },
        { 26.0f / 32.0f, 26 },
        { 0.999f, 31 },
        { 1.0f, 32 },
        { 0.5f / 32.0f, 0 },
        { 28.9f / 32.0f, 28 },
    };

    for (const auto& row : rows)
        EXPECT_EQ ((int) fxTypeOfValue (row.value), row.type) << row.value;

    // What the menus write for each type reads back as that type.
    for (int t = 0; t < fxTypeCount; ++t)
        EXPECT_EQ ((int) fxTypeOfValue ((float) t / 32.0f), t);
}

} // namespace
