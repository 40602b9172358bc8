#pragma once

#include "dsp/TBasicReverb.h"
#include "dsp/TDelay.h"
#include "dsp/TMonoDelay.h"

#include <cstdint>
#include <vector>

// One stereo send-effect unit. It takes its send bus sample by sample and
// returns the processed signal already scaled by the unit's return level,
// wet/dry balance and pan, ready to be added into the main mix.
//
// A unit runs one of 33 effect types at a time (0 is none). Every line and
// table any type needs is allocated by the constructor, so changing the type
// never allocates; most of the memory belongs to types that are not running.
// The types' mappings run once per block in setParameters, their per-sample
// steps in doFx. Control values that cost more (delay glide, tap movement) are
// worked out every 16 samples.
//
// setParameters and doFx run on the audio thread; init runs there too when the
// type changes. Nothing here allocates, locks or throws after construction.
class TFX_Unit
{
public:
    static constexpr int numTypes = 33;
    static constexpr int numParams = 10;
    static constexpr int controlInterval = 16;

    static constexpr int sineTableSize = 65536;
    static constexpr int delayLineSize = TMonoDelay::lineSize; // 262144
    static constexpr int modLineSize = 16384;
    static constexpr int numEnsembleLines = 12; // voices 0..5 left, 6..11 right
    static constexpr int auxLineSize = 65536;
    static constexpr int combHistorySize = 8192;
    static constexpr int numReverbs = 3;

    // Tempo tables. PERIOD_ARRAY holds LFO periods in bars (read at
    // int(30.99·v)), DelayLenArray delay lengths in bars (read at int(14.99·v)),
    // InvPeriodArray rate multipliers, CabGain the cabinet gains.
    static const float PERIOD_ARRAY[32];
    static const float DelayLenArray[16];
    static const float InvPeriodArray[36];
    static const float CabGain[8];

    static float periodFor (float value) noexcept { return PERIOD_ARRAY[(int) (30.99f * value)]; }
    static float delayLengthFor (float value) noexcept { return DelayLenArray[(int) (14.99f * value)]; }

    // A tempo at or below 0 (or not a number) counts as 120 BPM, so no
    // tempo-derived length is ever infinite or negative.
    static float usableTempo (double bpm) noexcept;

    // LFO phase increments (phase range 2^24).
    static int freeRateIncrement (float value, float invSampleRate) noexcept;   // 0.0067 .. 6.875 Hz
    static int delayRateIncrement (float value, float invSampleRate) noexcept;  // 0.43 .. 440 Hz
    static int syncedRateIncrement (float value, float sampleRate, float tempo) noexcept;

    TFX_Unit();
    TFX_Unit (const TFX_Unit&) = delete;
    TFX_Unit& operator= (const TFX_Unit&) = delete;

    // Prepares the unit for a rate and clears the state of the current type.
    void init (float sampleRate) noexcept;

    // Once per block before the block's samples. type = the effect type,
    // params = the ten plain effect parameter values, volume/mix/pan = the
    // plain return values, tempo = the play head's BPM.
    void setParameters (int type, const float* params, float volume, float mix, float pan, double tempo) noexcept;

    // One stereo sample; writes both outputs on every call.
    void doFx (float inL, float inR, float& outL, float& outR) noexcept;

    // Frame.
    float sampleRate = 0.0f;
    float tempo = 120.0f;
    float samplesPerBar = 0.0f;
    float invSampleRate = 0.0f;
    int type = 0;

    // Counters since init: 64-bit, so that a unit running for days never wraps
    // into the start guard of its lines (which would silence it).
    std::int64_t controlCounter = -1;
    std::int64_t writeCounter = -1;

    float params[numParams] {};
    float outputGain = 0.0f;
    float mix = 0.0f;
    float panGainL = 0.0f, panGainR = 0.0f;
    float wet = 0.0f, dry = 0.0f;
    float wetOutL = 0.0f, wetOutR = 0.0f;

    // The shared LFO of the delay types 1 to 4.
    int lfoIncrement = 0;
    unsigned int lfoPhase = 0;

    // The play head's transport, written by the owner before setParameters:
    // the rhythmic gate can follow the song position.
    bool hostPlaying = false;
    double hostBeats = 0.0;

    // The shared band filter: a one-pole low-pass, then a one-pole high-pass
    // taken away from it, with the complements kept beside the coefficients.
    float bandLpCoeff = 1.0f, bandLpComplement = 0.0f;
    float bandHpCoeff = 0.0f, bandHpComplement = 0.0f;
    float bandLpState[2] {};
    float bandHpState[2] {};

    // Tables.
    std::vector<float> sineTable;    // sin(2π·i/65536)
    std::vector<float> uniSineTable; // 0.5 + 0.5·sin(2π·i/65536)

    // Lines shared among types (each a ring of its size).
    std::vector<float> delayLineL, delayLineR; // 262144 each
    std::vector<float> modLineL, modLineR;     // 16384 each
    std::vector<float> ensembleLines;          // 12 lines of 16384
    std::vector<float> auxLine;                // 65536
    std::vector<float> combLines;              // 4 histories of 8192: left in, right in, left out, right out

    // Engines.
    TMonoDelay monoDelay; // types 1, 2 (runs on delayLineL/R)
    TDelay tapeDelay;     // types 3, 4
    TBasicReverb reverbs[numReverbs]; // type 6

    // Types 3 and 4: the length parameter values (left, right), the extra
    // delay of the right head (type 3) and the modulation depth.
    float delayTime[2] {};
    float widen = 0.0f;
    float modDepth = 0.0f;

    // Type 5: two combs across the channels, positions in 1/256 sample.
    int combDelay[2] { 1, 1 };
    int combPos[2] {};
    int combLfoInc[2] { 1, 1 };
    unsigned int combLfoPhase[2] {};
    float combFeedback[2] {};
    float combModDepth[2] {};
    float combGain[2] {};

    // Type 6: pre-delay, right-output spread, comb drift, tap LFOs and gate.
    int reverbDelay = 1;
    int spreadDelay = 1;
    float combLfoDepth = 0.002f;
    float combLfoRate[2] {};
    float tapPhase[4] {};
    float gateThreshold = 0.0f;
    float gateAttackStep = 0.0f;
    float gateHoldSamples = 0.0f;
    float gateDecayStep = 0.0f;
    float gateEnv[2] {};
    float gateGain[2] {};
    float gateHoldCount[2] {};
    int gateState[2] { 1, 1 };

    // --- Chorus types (7 to 10): fields ---
    // --- end of chorus fields ---

    // --- Modulation types (11 to 15): fields ---
    // --- end of modulation fields ---

    // --- Distortion types (16 to 22): fields ---
    // --- end of distortion fields ---

    // --- Width, pan, tremolo and gate types (23 to 26): fields ---
    // --- end of width fields ---

    // --- Dynamics types (27, 28): fields ---
    // --- end of dynamics fields ---

    // Four-point Catmull-Rom read of a 16384-sample ring at position r in
    // [0, 16384).
    static float cubicRead (const float* line, float r) noexcept;

    // Sets the shared band filter's corners, each held to [0, 1] (beyond 2 a
    // one-pole section runs away; 1 lets the signal through).
    void setBandFilter (float lowPassCoeff, float highPassCoeff) noexcept;

    // Runs both channels through the shared band filter, in place.
    void runBandFilter (float& left, float& right) noexcept;

    // One step of the gate on channel c (0 or 1) for a level; gateGain[c] is
    // the gain to apply.
    void runGate (int channel, float level) noexcept;

private:
    bool isControlSample() const noexcept { return (controlCounter & (controlInterval - 1)) == 0; }
    float advanceUniLfo (unsigned int& phase, int increment) const noexcept;

    void resetTypeState() noexcept;
    void clearLinesOfType() noexcept;
    void mapType() noexcept;
    void runType (float inL, float inR) noexcept;

    // Delay types (1 to 5).
    void mapMonoDelay() noexcept;
    void mapStereoDelay() noexcept;
    void mapMonoTapeDelay() noexcept;
    void mapStereoTapeDelay() noexcept;
    void setTapeFilter (float lowPassValue, float highPassValue) noexcept;
    void doTapeDelay (float inL, float inR) noexcept;
    void mapCombFilter() noexcept;
    void doCombFilter (float inL, float inR) noexcept;

    // Chorus types (7 to 10).
    void resetChorusState() noexcept;
    void mapChorus() noexcept;
    void doChorus (float inL, float inR) noexcept;

    // Modulation types (11 to 15).
    void resetModulationState() noexcept;
    void mapModulation() noexcept;
    void doModulation (float inL, float inR) noexcept;

    // Distortion types (16 to 22).
    void resetDistortionState() noexcept;
    void mapDistortion() noexcept;
    void doDistortion (float inL, float inR) noexcept;

    // Width, pan, tremolo and gate types (23 to 26).
    void resetWidthState() noexcept;
    void mapWidth() noexcept;
    void doWidth (float inL, float inR) noexcept;

    // Dynamics types (27, 28).
    void resetDynamicsState() noexcept;
    void mapDynamics() noexcept;
    void doDynamics (float inL, float inR) noexcept;

    // HQ reverb (6).
    void resetReverbState() noexcept;
    void mapHqReverb() noexcept;
    void doHqReverb (float inL, float inR) noexcept;
    void updateReverbTaps() noexcept;
};
