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
