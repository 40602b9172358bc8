#pragma once

// The effect types an effect unit can run, in the order of the effect menus:
// the number is what a patch stores and what the type parameter selects, so
// an entry never moves. Each name follows the type's menu entry.
//
// The types fall into families that share state and code: the delays (1 to
// 5), the HQ reverb (6), the choruses (7 to 10), the modulation types (11 to
// 15), the distortions (16 to 22), the width, pan, tremolo and gate types (23
// to 26), the dynamics (27, 28) and the filters (29 to 32).
enum FxType : int
{
    fxNone = 0,
    fxMonoDelay,       // "Mono Delay"
    fxStereoDelay,     // "Stereo Delay"
    fxMonoTapeDelay,   // "Mono Tape Delay"
    fxStereoTapeDelay, // "Stereo Tape Delay"
    fxCombFilter,      // "Comb Filter"
    fxHqReverb,        // "HQ Reverb"
    fxChorus,          // "Chorus"
    fxTapeChorus,      // "Tape Chorus"
    fxChorusDelay,     // "Chorus / Delay"
    fxEnsemble,        // "Ensemble"
    fxFlanger,         // "Flanger"
    fxTapeFlanger,     // "Tape Flanger"
    fxPhaser,          // "Phaser"
    fxAnalogPhaser,    // "Ana. Phaser"
    fxRingMod,         // "Ring-Mod"
    fxDistort,         // "Distort"
    fxMultiDistort,    // "Multi Distort"
    fxLowFi,           // "Low Fi"
    fxWaveshaper,      // "Waveshaper"
    fxClipper,         // "Clipper"
    fxAmpSim,          // "Amp Sim"
    fxCabinet,         // "Cabinet"
    fxWidener,         // "Widener"
    fxAutoPan,         // "AutoPan"
    fxTremolo,         // "Tremelo" in the menus
    fxClampa,          // "Clampa"
    fxCompressor,      // "Compressor"
    fxNoiseGate,       // "Noise-Gate"
    fxFilter,          // "Filter"
    fxBass,            // "Bass"
    fxWahWahDelay,     // "WahWah Delay"
    fxAutoWah,         // "AutoWah"

    fxTypeCount
};

static_assert (fxTypeCount == 33, "the effect menus list 33 types");

// The type parameter stores type t as t / 32, so that 1 is the last type.
// The scale is written out rather than taken from the count: a 34th type
// would otherwise change what every stored preset decodes to.
constexpr float fxTypeValueScale = 32.0f;
static_assert (fxTypeCount - 1 == 32, "a new type needs a decision on fxTypeValueScale first");

// The families whose types share a mapping and a sample step in the unit
// (TFX_Unit::mapType, runType), each as its first and last type. The delays
// and the HQ reverb are dispatched one type at a time. A type appended after
// the filters belongs to none of these ranges until it is given its own.
constexpr bool isChorusFamily (int t) noexcept     { return t >= fxChorus && t <= fxEnsemble; }
constexpr bool isModulationFamily (int t) noexcept { return t >= fxFlanger && t <= fxRingMod; }
constexpr bool isDistortionFamily (int t) noexcept { return t >= fxDistort && t <= fxCabinet; }
constexpr bool isWidthFamily (int t) noexcept      { return t >= fxWidener && t <= fxClampa; }
constexpr bool isDynamicsFamily (int t) noexcept   { return t >= fxCompressor && t <= fxNoiseGate; }
constexpr bool isFilterFamily (int t) noexcept     { return t >= fxFilter && t <= fxAutoWah; }

// The type a stored type value selects, truncated as the stored files expect.
// A value outside 0..1 gives a number outside the enumeration.
constexpr FxType fxTypeOfValue (float v) noexcept
{
    return static_cast<FxType> ((int) (fxTypeValueScale * v));
}
