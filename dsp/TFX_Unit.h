#pragma once

#include "dsp/FourLanes.h"
#include "dsp/FxType.h"
#include "dsp/StereoLanes.h"
#include "dsp/TBandFilter.h"
#include "dsp/TBasicReverb.h"
#include "dsp/TDelay.h"
#include "dsp/TMonoDelay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// One stereo send-effect unit. It takes its send bus sample by sample and
// returns the processed signal already scaled by the unit's return level,
// wet/dry balance and pan, ready to be added into the main mix.
//
// A unit runs one effect type (FxType) at a time; fxNone runs nothing. Every
// line and table any type needs is allocated by the constructor, so changing
// the type never allocates; most of the memory belongs to types that are not
// running.
// The types' mappings run once per block in setParameters, their per-sample
// steps in doFx. Control values that cost more (delay glide, tap movement) are
// worked out every 16 samples.
//
// setParameters and doFx run on the audio thread; init runs there too when the
// type changes. Nothing here allocates, locks or throws after construction.
class TFX_Unit
{
public:
    static constexpr int numTypes = fxTypeCount;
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

    // The level law of the return and of many effect levels: silence below
    // 0.001, else 10^((a·v − b)/20).
    static float levelLaw (float v, float a, float b) noexcept;

    // Corner coefficient of the band filter: 20·2^(11·v) Hz as a fraction of
    // the rate (invRate = 1/rate).
    static float bandCorner (float v, float invRate) noexcept;

    // The LFO waves of the pan, tremolo and wah types, -1..1, from a phase
    // modulo 2^24: 0 sine, 1 triangle (-1 at phase 0, +1 at half), 2 rising
    // ramp, 3 falling ramp, 4 square (-1 for the first half); any other wave 0.
    // The sine comes from the unit's table, which holds exactly sin(2π·ph).
    static float lfoWave (int wave, unsigned int phase, const float* sineTable) noexcept;

    // A tempo at or below 0 (or not a number) counts as 120 BPM, so no
    // tempo-derived length is ever infinite or negative.
    static float usableTempo (double bpm) noexcept;

    // LFO phase increments (phase range 2^24).
    static int freeRateIncrement (float value, float invSampleRate) noexcept;   // 0.0067 .. 6.875 Hz
    static int delayRateIncrement (float value, float invSampleRate) noexcept;  // 0.43 .. 440 Hz
    static int syncedRateIncrement (float value, float sampleRate, float tempo) noexcept;

    // The LFO increment of a "Speed"/"Sync" pair at the unit's rate and
    // tempo: the free rate while sync is below 0.5, else the synced one.
    int lfoIncrementFor (float speed, float sync) const noexcept;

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

    // A block in place: the same as doFx on each sample in turn (the HQ
    // reverb and the ensemble run along the block in fewer passes).
    void processBlock (float* left, float* right, int numSamples) noexcept;

    // Frame.
    float sampleRate = 0.0f;
    float tempo = 120.0f;
    float samplesPerBar = 0.0f;
    float invSampleRate = 0.0f;
    int type = fxNone; // an FxType; any other number runs nothing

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

    // The band filter shared by the types that band-limit their output or
    // their feedback (the mono delays keep one of their own).
    TBandFilter bandFilter;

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
    // Types 7 to 9: the swept delay (longest delay in samples, sweep depth
    // 0..0.99, extra right delay) and the left and right LFOs.
    float chorusLength = 0.0f;
    float chorusWidth = 0.0f;
    float chorusWiden = 0.0f;
    unsigned int chorusPhase[2] {};
    int chorusInc[2] {};

    // Type 9: the echo behind the chorus (times in samples).
    float echoDelay = 0.0f;
    float echoFeedback = 0.0f;
    float echoVolume = 1.0f;
    float echoTarget = 0.0f;
    float echoTime = 0.0f;

    // Type 10: six swept voices per channel, each with its longest delay, the
    // swept and the fixed part of it, its LFO and its channel gains.
    static constexpr int numEnsembleVoices = 6;
    float ensembleLength[numEnsembleVoices] {};
    float ensembleDepth[numEnsembleVoices] {};
    float ensembleBase[numEnsembleVoices] {};
    int ensembleInc[numEnsembleVoices] {};
    unsigned int ensemblePhase[numEnsembleVoices] {};
    float ensembleFeedback = 0.0f;
    float ensemblePanL[numEnsembleVoices] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float ensemblePanR[numEnsembleVoices] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float ensembleGain = 1.0f;
    // --- end of chorus fields ---

    // --- Modulation types (11 to 15): fields ---
    static constexpr int maxPhaserSections = 8;

    // Types 11, 12: the swept part of the delay in samples, the sweep depth,
    // the feedback (11: subtracted across the channels), the LFO pan depth,
    // the LFO and the output gains it sets.
    float flangerLength = 0.0f;
    float flangerWidth = 0.0f;
    float flangerFeedback = 0.0f;
    float flangerPan = 0.0f;
    unsigned int flangerPhase = 0;
    int flangerInc = 0;
    float flangerPanGain[2] {};

    // Types 13, 14: a chain of phaserStages - 1 all-pass sections (first order
    // in 13, second order in 14) swept by the LFO, the left output delayed by
    // phaserSpread samples in auxLine.
    int phaserStages = 0;
    float phaserPitch = 0.0f;
    float phaserWidth = 0.0f;
    float phaserFeedback = 0.0f;
    float phaserQ = 0.0f;
    unsigned int phaserPhase = 0;
    int phaserInc = 0;
    int phaserSpread = 0;
    float phaserPan = 0.0f;
    float phaserPanGain[2] {};
    float phaserCoeff = 0.0f;
    float phaserSectionCoeffs[5] {}; // b0, b1, b2, a1, a2
    float phaserState[2][maxPhaserSections][4] {}; // per channel and section: x1, x2, y1, y2
    float phaserLastOut[2] {};                     // per channel, the chain's output one sample ago

    // Type 15: carrier wave, phase step per sample, depth and phase. The phase
    // is kept in double precision so the carrier holds its pitch and phase over
    // hours.
    int ringWave = 0;
    double ringInc = 0.0;
    float ringAmount = 0.0f;
    double ringPhase = 0.0;
    // --- end of modulation fields ---

    // --- Distortion types (16 to 22): fields ---
    // A state-variable filter in double precision: coefficients f (2·sin of
    // the corner) and q (damping), and per channel the band, high and low
    // states. The distortion types use two of them for their tone and
    // shelving stages; the filter types can share them.
    struct ToneSvf
    {
        double f = 0.0, q = 0.0;
        double band[2] {}, high[2] {}, low[2] {};
    };
    ToneSvf toneSvfA, toneSvfB;

    // Type 16.
    float distortLimit = 0.0f, distortRectify = 0.0f, distortDrive = 0.0f, distortTone = 0.0f;
    float distortEmphasis = 0.0f, distortBoost = 0.0f, distortModWheelAmount = 0.0f;

    // Type 17: shape and gains, and the followed levels before and after the shape.
    int multiShape = 0;
    float multiPreBoost = 0.0f, multiAmount1 = 0.0f, multiAmount2 = 0.0f, multiNormalize = 0.0f, multiPostBoost = 0.0f;
    float multiInputLevel[2] {}, multiShapedLevel[2] {};

    // Type 18: quantisation steps, hold length and the smoothed cutoff.
    float lofiLevels = 0.0f, lofiInvLevels = 0.0f;
    int lofiHold = 0;
    float lofiCutoff = 0.0f, lofiModWheelAmount = 0.0f, lofiCutoffSmoothed = 0.0f;
    float lofiHeld[2] {};

    // Type 19: the cosine shaper of each half-wave and its swept low-pass.
    float shaperTop = 0.0f, shaperBottom = 0.0f, shaperRectify = 0.0f, shaperCutoff = 0.0f, shaperModAmount = 0.0f;
    int shaperLfoIncrement = 0;
    unsigned int shaperLfoPhase = 0;

    // Type 20 (also runs the shared band filter).
    float clipDrive = 0.0f, clipLow = 0.0f, clipHigh = 0.0f, clipBoost = 0.0f;

    // Type 21: amplifier model and the last 64 inputs per channel.
    int ampModel = 0;
    float ampDrive = 0.0f, ampBass = 0.0f, ampTreble = 0.0f, ampBoost = 0.0f;
    float ampHistory[2][64] {};

    // Type 22: cabinet model and the last 32 inputs and outputs per channel.
    int cabModel = 0;
    float cabDrive = 0.0f, cabBass = 0.0f, cabTreble = 0.0f, cabBoost = 0.0f;
    int cabPosition = 0;
    // The last 32 inputs and outputs, both channels side by side; slot s lies
    // at s and again at s + 32, so that the taps read one unbroken run.
    float cabInput[64][2] {}, cabOutput[64][2] {};
    // --- end of distortion fields ---

    // --- Width, pan, tremolo and gate types (23 to 26): fields ---
    // Type 23: the right channel runs through auxLine with a delay that sweeps
    // in a triangle between widenerMaxDelay and widenerMaxDelay·(1 − widenerWidth)
    // samples, widenerRate cycles per sample.
    float widenerMaxDelay = 0.0f;
    float widenerWidth = 0.0f;
    float widenerRate = 0.0f;
    float widenerPhase = 0.0f; // 0..1

    // Type 24: an LFO (phase modulo 2^24) moves a smoothed pan position
    // (0 hard left, 0.5 centre, 1 hard right).
    float panDepth = 0.0f, panSmooth = 0.0f;
    int panWave = 0, panLfoIncrement = 0;
    unsigned int panLfoPhase = 0;
    float panPosition = 0.0f;

    // Type 25: the same LFO moves a smoothed gain.
    float tremoloDepth = 0.0f, tremoloSmooth = 0.0f;
    int tremoloWave = 0, tremoloLfoIncrement = 0;
    unsigned int tremoloLfoPhase = 0;
    float tremoloGain = 0.0f;

    // Type 26: a 16-step gate with a pattern per channel. The step position
    // and its rate are doubles: a float position accumulating a small rate
    // every sample would slide off the beat within minutes.
    static constexpr int clampaNumSteps = 16;
    double clampaRate = 0.0;          // steps per sample
    float clampaMultiplier = 0.0f;    // steps per beat / 8
    float clampaSmooth = 1.0f, clampaSmoothScale = 1.0f; // and 1/(clampaSmooth + 1)
    float clampaSwing = 0.5f, clampaSwingFirst = 1.0f, clampaSwingSecond = 1.0f;
    int clampaSteps = 0, clampaSync = 0, clampaMode = 0;
    float clampaPatternL[clampaNumSteps] {};
    float clampaPatternR[clampaNumSteps] {};
    double clampaPosition = 0.0;      // 0..16
    float clampaGain[2] {};
    // The song position, taken from hostBeats at every block and carried on
    // sample by sample while the host plays.
    double clampaHostBeats = 0.0;
    double clampaBeatIncrement = 0.0; // beats per sample
    // --- end of width fields ---

    // --- Dynamics types (27, 28): fields ---
    // Type 27: threshold (dB and linear), the share of the overshoot in dB
    // that is taken off, the detector's one-pole coefficients, the output
    // gain, and per channel the peak follower, the smoothed level, the
    // smoothed gain and the look-ahead ring. Type 28 runs on the gate fields
    // above (element 0 left, element 1 right).
    static constexpr int compLookAhead = 256;
    float compThresholdDb = 0.0f;
    float compThreshold = 1.0f;
    float compSlope = 0.0f;
    float compAttack = 0.0f;
    float compRelease = 0.0f;
    float compBoost = 0.0f;
    float compPeak[2] {};
    float compLevel[2] {};
    float compGain[2] { 1.0f, 1.0f };
    float compDelay[2][compLookAhead] {};
    // --- end of dynamics fields ---

    // --- Filter types (29 to 32): fields ---
    // The modulation-wheel input of types 16, 18 and 29. Nothing feeds it yet,
    // so it reads 0 and their "Mod Whl" amounts have no audible effect.
    float modWheel = 0.0f;

    // Type 29: the filter engine. Its inputs, written by the mapping:
    int filterModel = 0;              // a FilterModel: filterBypass (drive only) .. filterRingMod
    float filterDrive = 0.0f;         // input drive g (small signals get 1 + g)
    float filterCutoff = 0.0f;        // cutoff position 0..1 (20 Hz .. 20480 Hz)
    float filterResonance = 0.0f;
    float filterVowel = 0.0f;         // vowel position (filterVox) or spread (filterFormant2, filterFormant4)
    int filterLfoWave = 0;
    float filterLfoDepth = 0.0f;
    int filterLfoIncrement = 0;       // per sample; the phase runs modulo 2^24
    unsigned int filterLfoPhase = 0;
    float filterModWheelAmount = 0.0f; // bipolar, 0.5 is none

    // Its control values (updated every fourth sample). The coefficients are
    // worked out again only when the cutoff, Q, vowel position or model moved.
    int filterActiveModel = 0;        // the model the memories belong to
    int filterCoeffModel = -1;        // the model of the last coefficients
    float filterCutoffTarget = 0.0f, filterCutoffSmoothed = 0.0f;
    float filterCutoffHz = 0.0f;
    float filterQ = 0.0f;             // 0..0.95
    float filterLastCutoffHz = 0.0f, filterLastVowel = 0.0f, filterLastQ = 0.0f;
    float filterMinFreq = 0.0f;       // 10 Hz as a fraction of the rate
    float filterMaxFreq = 0.0f;       // 0.4 of the rate, in Hz
    std::int64_t filterSampleCounter = 0; // samples since init or the last model change

    // Its building blocks: each holds its coefficients and one state per channel.
    struct FilterOnePole
    {
        float g = 0.0f, h = 1.0f; // h = 1 − g
        float y[2] {};
    };
    struct FilterSvf
    {
        float f = 0.0f, q = 1.0f;
        float band[2] {}, high[2] {}, low[2] {};
    };
    struct FilterSection // a biquad: y = b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
    };
    struct FilterLadder // four one-pole stages with the last fed back through k
    {
        float a = 0.0f, k = 0.0f, p = 0.0f;
        float uPrev[2] {}, y1[2] {}, y2[2] {}, y3[2] {}, y4[2] {};
    };
    struct FilterBandBank // four band-passes on one differenced input
    {
        static constexpr int numBands = 4;
        float b0[numBands] {}, a1[numBands] {}, a2[numBands] {};
        float x1[2] {}, x2[2] {};
        float y1[2][numBands] {}, y2[2][numBands] {};
    };
    struct FilterComb // runs on combLines; delay in 1/256 sample, rounded up
    {
        int delay = 514;
        int phase = 0;
        float feedback = 0.0f;
    };
    struct FilterRing // the carrier's phase in double precision, wrapped
    {
        double step = 1.0;
        double phase = 0.0;
        float depth = 1.0f;
    };
    FilterOnePole filterOnePole;
    FilterSvf filterSvf;
    FilterSection filterSection;
    FilterLadder filterLadder;
    FilterBandBank filterBands;
    FilterComb filterComb;
    FilterRing filterRing;

    // Formant frequencies in Hz of the vowels A, E, I, O, U (filterVox).
    static const float vowelFormants[5][4];

    // Type 30: the low band (below the band filter's low-pass corner) is
    // boosted, saturated, smoothed by the same low-pass and added back.
    float bassPreBoost = 0.0f, bassDrive = 0.0f, bassBoost = 0.0f;
    float bassSecondState[2] {};

    // Type 31: an LFO sweeps toneSvfA's low-pass between wahLow and wahHigh,
    // followed by an echo on delayLineL/R (echoTarget/echoTime glide its time).
    float wahLow = 0.0f, wahHigh = 0.0f, wahResonance = 0.0f, wahFeedback = 0.0f, wahVolume = 0.0f;
    float wahDelay = 0.0f, wahSmooth = 0.0f;
    int wahWave = 0, wahLfoIncrement = 0;
    unsigned int wahLfoPhase = 0;
    float wahSweep = 0.0f; // kept across type changes

    // Type 32: one level follower of both channels sweeps toneSvfA.
    int autoWahMode = 0; // 0 low-pass, 1 band-pass
    float autoWahLow = 0.0f, autoWahHigh = 0.0f, autoWahQ = 0.0f, autoWahAmount = 0.0f, autoWahSmooth = 0.0f;
    float autoWahFollower = 0.0f;
    // --- end of filter fields ---

    // Four-point Catmull-Rom read of a 16384-sample ring at position r in
    // [0, 16384).
    static float cubicRead (const float* line, float r) noexcept;

    // One step of the gate on channel c (0 or 1) for a level; gateGain[c] is
    // the gain to apply.
    void runGate (int channel, float level) noexcept;

private:
    bool isControlSample() const noexcept { return (controlCounter & (controlInterval - 1)) == 0; }
    // Steps an LFO phase (range 2^24) and reads 0.5 + 0.5·sin there.
    float advanceUniLfo (unsigned int& phase, int increment) const noexcept
    {
        phase = (phase + (unsigned int) increment) & 0xffffffu;
        return uniSineTable[(size_t) ((phase >> 8) & (unsigned int) (sineTableSize - 1))];
    }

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
    // The tape delays along a block: the head speeds at each control sample,
    // the tape between them, then the outputs.
    void doTapeDelayBlock (float* left, float* right, int numSamples) noexcept;
    void mapCombFilter() noexcept;
    void doCombFilter (float inL, float inR) noexcept;

    // Chorus types (7 to 10).
    void resetChorusState() noexcept;
    void mapChorus() noexcept;
    void doChorus (float inL, float inR) noexcept;
    float chorusSweep (int channel) noexcept;
    void doChorusEcho() noexcept;
    void doEnsembleBlock (float* left, float* right, int numSamples) noexcept;

    // Modulation types (11 to 15).
    void resetModulationState() noexcept;
    void mapModulation() noexcept;
    void doModulation (float inL, float inR) noexcept;
    void doFlanger (float inL, float inR) noexcept;
    void doTapeFlanger (float inL, float inR) noexcept;
    void doPhaser (float inL, float inR) noexcept;
    void doAnalogPhaser (float inL, float inR) noexcept;
    // The ring modulator along a block: phases, carriers, then outputs.
    void doRingModBlock (float* left, float* right, int numSamples) noexcept;
    // Steps the flangers' LFO: the delay it sets, and the sine the pan follows.
    float advanceFlangerSweep (float& panSine) noexcept;
    // The pan gains (every control sample), the band filter and the output.
    void finishFlanger (float yL, float yR, float panSine) noexcept;
    // The all-pass sections of the chain: one fewer than the stages.
    int phaserSections() const noexcept;
    // The left output's delay and the pan.
    void finishPhaser (float outL, float outR) noexcept;

    // Distortion types (16 to 22).
    void resetDistortionState() noexcept;
    void mapDistortion() noexcept;
    void doDistortion (float inL, float inR) noexcept;

    // Soft saturator: small signals get a gain of 1 + g, the output never
    // leaves [-1, 1].
    // Sample is a float, or a vector of floats (one sample a lane).
    template <typename Sample>
    static Sample saturate (float g, Sample x) noexcept
    {
        constexpr float guard = 1.0e-15f; // keeps the output out of denormals
        const Sample gx = g * x + guard;
        const Sample v = (x + gx) / (absOf (gx) + 1.0f);
        const Sample low = Sample {} - 1.0f, high = Sample {} + 1.0f;
        return v < low ? low : (v > high ? high : v + guard);
    }
    // Tone cutoff law: 20·2^(10·v) Hz (v held to at most 1; 20 Hz below 0).
    static float toneCutoffHz (float v) noexcept;
    // Sets a state-variable filter's corner (held to 10 Hz .. 0.2·sampleRate)
    // and damping.
    void setToneSvf (ToneSvf& svf, float hz, double q) const noexcept;
    // One step of a state-variable filter on channel c; read its band, high
    // and low states afterwards.
    static void stepToneSvf (ToneSvf& svf, int c, double v) noexcept
    {
        toneSvfStep (svf.band[c], svf.high[c], svf.low[c], svf.f, svf.q, v);
    }
    // The step itself, on one channel's states or on both channels at once,
    // one to a lane of a vector of doubles (each lane as the one-channel step).
    template <typename Value>
    static void toneSvfStep (Value& band, Value& high, Value& low, double f, double q, Value v) noexcept
    {
        // The cubic soft limit B − 0.001·B³ turns back at |B| = sqrt(1000/3);
        // the band state is held there first, so the limit stays monotonic
        // and a loud or resonant input cannot tip it over into a runaway.
        constexpr double bandLimit = 18.257418583505537;
        constexpr double guard = 1.0e-15; // keeps the states out of denormals
        const Value lo = Value {} - bandLimit, hi = Value {} + bandLimit;
        const Value b = band < lo ? lo : (hi < band ? hi : band);
        const Value limited = b - 0.001 * b * b * b + guard;
        high = v - low - q * limited + guard;
        band = f * high + guard + limited;
        low = f * band + guard + low;
    }
    // The bass and treble shelves of the amplifier and cabinet types.
    void setShelvingPair() noexcept;
    float runShelvingPair (int c, float s, float bass, float treble) noexcept;
    float distortSample (int c, float x) noexcept;
    float multiDistortSample (int c, float x) noexcept;
    // The amplifier along a block: its FIR for every sample first, then the
    // saturator, shelves and limit (ampFinish) sample by sample.
    void doAmpBlock (float* left, float* right, int numSamples) noexcept;
    float ampFinish (int c, float sum) noexcept;
    void cabinetSample (float inL, float inR, float& outL, float& outR) noexcept;

    // Width, pan, tremolo and gate types (23 to 26).
    void resetWidthState() noexcept;
    void mapWidth() noexcept;
    void doWidth (float inL, float inR) noexcept;
    // Clampa along a block: steps, smoothed gains, then outputs.
    void doClampaBlock (float* left, float* right, int numSamples) noexcept;
    // Moves a gate position (and the song position it may follow) on by one
    // sample.
    double clampaPositionAfter (double position, double& hostBeats) const noexcept;
    // The step at a position, before it is folded into the sixteen.
    int clampaStepAt (double position) const noexcept;

    // Dynamics types (27, 28).
    void resetDynamicsState() noexcept;
    void mapDynamics() noexcept;
    void doDynamics (float inL, float inR) noexcept;
    // The compressor along a block: levels, gains, then the delayed input.
    void doCompressorBlock (float* left, float* right, int numSamples) noexcept;

    // Filter types (29 to 32).
    static constexpr int filterControlInterval = 4;
    bool isFilterControlSample() const noexcept { return (controlCounter & (filterControlInterval - 1)) == 0; }
    void resetFilterState() noexcept;
    void mapFilter() noexcept;
    void doFilter (float inL, float inR) noexcept;
    // The filter along a block: the saturator, the models, then the mix.
    void doFilterBlock (float* left, float* right, int numSamples) noexcept;
    // One sample of the current model (not the ring, not a ladder) on
    // saturated inputs.
    void runFilterModel (float& left, float& right) noexcept;
    // The ladder models along a stretch of saturated inputs, in place.
    void runLadderModelAlong (float* left, float* right, int n) noexcept;
    // The filter's ring model along a block: phases, sines, then outputs.
    void doFilterRingBlock (float* left, float* right, int numSamples) noexcept;
    void updateFilterControl() noexcept;
    void clearFilterMemories() noexcept;
    void setFilterCoefficients (float vowel) noexcept;
    float filterModelSample (int channel, float x) noexcept;
    void runFilterComb (float& left, float& right) noexcept;
    void runFilterBands (float& left, float& right) noexcept;
    void doBass (float inL, float inR) noexcept;
    // The wah and its echo along a block, both channels' filters at once.
    void doWahDelayBlock (float* left, float* right, int numSamples) noexcept;
    void doAutoWah (float inL, float inR) noexcept;

    // HQ reverb (6).
    void resetReverbState() noexcept;
    void mapHqReverb() noexcept;
    void doHqReverbBlock (float* left, float* right, int numSamples) noexcept;
    void updateReverbTaps() noexcept;

    // The wet/dry balance of the current mix, and the finished output of one
    // sample from its input and the type's wet outputs.
    void updateWetDry() noexcept;
    // The output mix's gains, taken once for a stretch of samples; apply()
    // gives what mixOutput() gives (the same products in the same order).
    struct OutputMix
    {
        float wetL, dryL, wetR, dryR, gain;

        // Sample is a float, or a vector of floats (one sample a lane).
        template <typename Sample>
        void apply (Sample inL, Sample inR, Sample wetOutL, Sample wetOutR, Sample& outL, Sample& outR) const noexcept
        {
            constexpr float guard = 1.0e-15f; // keeps the output out of denormals
            outL = (wetL * wetOutL + dryL * inL) * gain + guard;
            outR = (wetR * wetOutR + dryR * inR) * gain + guard;
        }

        // apply() along a stretch of samples, four at a time where it can.
        void applyAlong (const float* inL, const float* inR, const float* wetOutL, const float* wetOutR,
                         float* outL, float* outR, int numSamples) const noexcept
        {
            int i = 0;
            for (; i + 4 <= numSamples; i += 4)
            {
                FourLanes l, r;
                apply (loadFour (inL + i), loadFour (inR + i), loadFour (wetOutL + i), loadFour (wetOutR + i), l, r);
                storeFour (outL + i, l);
                storeFour (outR + i, r);
            }
            for (; i < numSamples; ++i)
                apply (inL[i], inR[i], wetOutL[i], wetOutR[i], outL[i], outR[i]);
        }
    };

    OutputMix outputMix() const noexcept
    {
        // Pan applies to wet and dry alike, the return level to both.
        return { wet * panGainL, dry * panGainL, wet * panGainR, dry * panGainR, outputGain };
    }

    void mixOutput (float inL, float inR, float& outL, float& outR) const noexcept
    {
        outputMix().apply (inL, inR, wetOutL, wetOutR, outL, outR);
    }

    // The frame of a type that runs along the block in stretches of up to
    // 64 samples: each stretch's inputs (with the guard offset, as every
    // type's input has it) go to run (in, wet, n), which fills wet; then the
    // mix, and the stretch's last wet sample stays as the unit's wet output.
    static constexpr int stretchLength = 64;
    using StretchBuffers = float[2][stretchLength];

    template <typename Run>
    void runAlongStretches (float* left, float* right, int numSamples, Run&& run) noexcept
    {
        constexpr float guard = 1.0e-15f;
        StretchBuffers in, wet;

        for (int start = 0; start < numSamples; start += stretchLength)
        {
            const int n = std::min (stretchLength, numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                in[0][i] = left[start + i] + guard;
                in[1][i] = right[start + i] + guard;
            }

            run (in, wet, n);

            outputMix().applyAlong (in[0], in[1], wet[0], wet[1], left + start, right + start, n);
            wetOutL = wet[0][n - 1];
            wetOutR = wet[1][n - 1];
        }
    }
};
