// The filter types of the effect unit: 29 "Filter", 30 "Bass", 31 "WahWah Delay" and 32 "AutoWah".
//
// "Filter" is a multi-mode engine: an input drive, then one of 28 models
// (one-pole, state-variable, biquad, ladder, comb, formant banks and a ring
// modulator) whose cutoff an LFO and the mod wheel move. Most models run two
// sub-steps per sample on the same input, so their corners are fractions of
// twice the rate. Its control values move every fourth sample and its
// coefficients are worked out again only when one of them changed.
//
// "Bass" drives and saturates the band below a corner and adds it back.
// "WahWah Delay" sweeps a resonant low-pass with an LFO and echoes it in time
// with the song; "AutoWah" sweeps one with the level of the input.

#include "dsp/TFX_Unit.h"

#include "dsp/FilterModel.h"
#include "dsp/FourLanes.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
constexpr float tiny = 1.0e-15f;
constexpr double tinyD = 1.0e-15;
constexpr unsigned int lfoPhaseMask = 0xffffffu;
constexpr float halfRoot2 = 0.70710677f;
constexpr double twoPi = 6.283185307179586;

constexpr int combMask = TFX_Unit::combHistorySize - 1;
constexpr int combPhaseMask = (1 << 21) - 1;
// The comb's longest delay: 8191 whole samples. At 8192 (which the lowest
// cutoff reaches above about 164 kHz) the read slot is the slot this sample
// writes, and the input would pass undelayed.
constexpr int combLongest = 8191 * 256;
constexpr int combShortest = 514;

// The state-variable step softens its band state with B − 0.001·B³. Past
// about ±44.7 that curve turns outward and the filter runs away, so the state
// is held to the curve's turning points (±√(1000/3)) before it.
constexpr float svfBandLimit = 18.257418f;

// Likewise the ladder's last stage, y − y³/6, turns at ±√2 and diverges past
// about ±3.5: a ladder fed more than about ±2 (the high-pass section of model
// 22 passes twice a square wave's amplitude) ran away to infinity between two
// of its periodic clamps. Holding the stage at the turning points keeps the
// curve a saturation; below √2 nothing changes.
constexpr float ladderLimit = 1.4142135f;

constexpr float ladderStateLimit = 100.0f;

// A feedback of 1 in the wah's echo would repeat for ever; held just below.
constexpr float echoFeedbackLimit = 0.999f;
constexpr float echoRecordLimit = 100.0f;

float clampTo (float x, float limit) noexcept
{
    return std::clamp (x, -limit, limit);
}

using OnePole = TFX_Unit::FilterOnePole;
using Svf = TFX_Unit::FilterSvf;
using Section = TFX_Unit::FilterSection;
using Ladder = TFX_Unit::FilterLadder;

float stepOnePole (OnePole& f, int c, float v) noexcept
{
    f.y[c] = f.g * v + f.h * f.y[c] + tiny;
    return f.y[c];
}

void stepSvf (Svf& f, int c, float v) noexcept
{
    const float b = clampTo (f.band[c], svfBandLimit);
    const float limited = b - 0.001f * b * b * b + tiny;
    f.high[c] = v - f.low[c] - f.q * limited + tiny;
    f.band[c] = f.f * f.high[c] + limited + tiny;
    f.low[c] = f.low[c] + f.f * f.band[c] + tiny;
}

float stepSection (Section& f, int c, float v) noexcept
{
    const float x = v + tiny;
    const float y = f.b0 * x + f.b1 * f.x1[c] + f.b2 * f.x2[c] - f.a1 * f.y1[c] - f.a2 * f.y2[c] + tiny;
    f.x2[c] = f.x1[c];
    f.x1[c] = x;
    f.y2[c] = f.y1[c];
    f.y1[c] = y;
    return y;
}

// The ladder models step both channels side by side, one to a lane.
using Pair = StereoLanes;

// As clampTo on each lane (a NaN passes through, as with std::clamp).
template <typename Lanes>
Lanes clampTo (Lanes x, float limit) noexcept
{
    const Lanes lo = Lanes {} - limit, hi = Lanes {} + limit;
    return x < lo ? lo : (hi < x ? hi : x);
}

#if defined(__SSE2__)
// The same for the pair on the ladder's chain, as the processor's max and
// min, which take less time than compares and masks. Each returns its second
// operand when either is NaN, so a NaN still passes, and every other value
// comes out as above.
inline Pair clampTo (Pair x, float limit) noexcept
{
    const __m128 wide = __builtin_shufflevector (x, x, 0, 1, 0, 1);
    const __m128 held = _mm_min_ps (_mm_set1_ps (limit), _mm_max_ps (_mm_set1_ps (-limit), wide));
    return __builtin_shufflevector (held, held, 0, 1);
}
#endif

// The ladder's state for one sample, held in registers across its sub-steps.
struct LadderPair
{
    const Ladder& f;
    Pair uPrev, y1, y2, y3, y4;

    explicit LadderPair (const Ladder& ladder) noexcept : f (ladder) { load (ladder); }

    void load (const Ladder& ladder) noexcept
    {
        uPrev = lanesOf (ladder.uPrev);
        y1 = lanesOf (ladder.y1);
        y2 = lanesOf (ladder.y2);
        y3 = lanesOf (ladder.y3);
        y4 = lanesOf (ladder.y4);
    }

    void store (Ladder& ladder) const noexcept
    {
        storeLanes (ladder.uPrev, uPrev);
        storeLanes (ladder.y1, y1);
        storeLanes (ladder.y2, y2);
        storeLanes (ladder.y3, y3);
        storeLanes (ladder.y4, y4);
    }

    // Returns the last stage; y3 stays readable.
    Pair step (Pair v) noexcept
    {
        const Pair u = v - f.k * y4 + tiny;
        const Pair s1 = (u + uPrev) * f.p - f.a * y1 + tiny;
        const Pair s2 = (s1 + y1) * f.p - f.a * y2 + tiny;
        const Pair s3 = (s2 + y2) * f.p - f.a * y3 + tiny;
        Pair s4 = clampTo ((s3 + y3) * f.p - f.a * y4 + tiny, ladderLimit);
        s4 = s4 - 0.166666f * s4 * s4 * s4;
        y1 = s1;
        y2 = s2;
        y3 = s3;
        y4 = s4;
        uPrev = u + tiny;
        return s4;
    }

    // Holds every state within bounds (done every eighth sample).
    void clampState() noexcept
    {
        for (Pair* v : { &uPrev, &y1, &y2, &y3, &y4 })
            *v = clampTo (*v, ladderStateLimit);
    }
};

void setSection (Section& f, float b0, float b1, float b2, float a1, float a2) noexcept
{
    f.b0 = b0 + tiny;
    f.b1 = b1 + tiny;
    f.b2 = b2 + tiny;
    f.a1 = a1 + tiny;
    f.a2 = a2 + tiny;
}

// Resonant low- and high-pass sections at θ = π·fn; s is the damping (2√2
// for the fixed sections, down to about 0.14 at the most resonance).
void setLowPassSection (Section& f, float theta, float s) noexcept
{
    const float c = std::cos (theta) / (std::sin (theta) + 0.0015f);
    const float n = 1.0f / (1.001f + s * c + c * c);
    setSection (f, n, 2.0f * n, n, 2.0f * n * (1.0f - c * c), n * (1.0f - s * c + c * c));
}

void setHighPassSection (Section& f, float theta, float s) noexcept
{
    const float c = std::sin (theta) / std::abs (std::cos (theta) + 0.0015f);
    const float n = 1.0f / (1.0001f + s * c + c * c);
    setSection (f, n, -2.0f * n, n, 2.0f * n * (c * c - 1.0f), n * (1.0f - s * c + c * c));
}

// Gain of the band-passes at a resonance r: Qb = 2^(3.98·r + 1).
float bandQ (float r) noexcept
{
    return std::exp2 (3.98f * r + 1.0f);
}

void setBandPassSection (Section& f, float omega, float r) noexcept
{
    const float qb = bandQ (r);
    const float alpha = std::sin (omega) / qb;
    const float b0 = 2.0f * alpha * std::sqrt (qb + 1.0f) / (1.0f + alpha);
    setSection (f, b0, 0.0f, -b0, -2.0f * std::cos (omega) / (1.0f + alpha), (1.0f - alpha) / (1.0f + alpha));
}

void setNotchSection (Section& f, float omega, float r) noexcept
{
    const float alpha = std::sin (omega) / (1.96f * (1.0f - 0.98f * r));
    const float b0 = 1.0f / (1.0f + alpha);
    const float b1 = -2.0f * std::cos (omega) / (1.0f + alpha);
    setSection (f, b0, b1, b0, b1, (1.0f - alpha) / (1.0f + alpha));
}

void setSvf (Svf& f, float theta, float r) noexcept
{
    f.f = 2.0f * std::sin (theta) + tiny;
    f.q = 1.0f - r + tiny;
}

void setLadder (Ladder& f, float fn, float r) noexcept
{
    const float t = 2.0f * fn;
    const float u = 1.0f - t;
    f.p = t * (2.0f - t) + tiny;
    f.a = 2.0f * t * (2.0f - t) - 1.0f + tiny;
    f.k = r * (1.0f + 0.5f * u * (1.0f - u + 5.6f * u * u)) + tiny;
}

// One band of the formant banks at f (a fraction of the rate).
void setFormantBand (TFX_Unit::FilterBandBank& bank, int m, float omega, float qb, float gain) noexcept
{
    const float alpha = std::sin (omega) / qb;
    bank.b0[m] = 2.0f * alpha * gain / (1.0f + alpha) + tiny;
    bank.a1[m] = -2.0f * std::cos (omega) / (1.0f + alpha) + tiny;
    bank.a2[m] = (1.0f - alpha) / (1.0f + alpha) + tiny;
}

bool isLadderModel (int model) noexcept
{
    return (model >= filterBandPass24 && model <= filterHighPass24b) || model == filterLowPass36
        || model == filterHighPass36;
}

// One sample of ladder model `model` on both channels, the ladder's state in
// ladder; x comes back as it is for a model that is no ladder.
Pair stepLadderModel (int model, Section& section, LadderPair& ladder, Pair x) noexcept
{
    // A biquad section on each channel, its outputs as a pair.
    const auto sectionOf = [&section] (Pair v) { return Pair { stepSection (section, 0, v[0]), stepSection (section, 1, v[1]) }; };

    switch (model)
    {
        case filterBandPass24:
        case filterNotch24:
        case filterLowPass24b:
        case filterHighPass24b:
        {
            Pair sum {};
            for (int k = 0; k < 2; ++k)
            {
                const Pair y4 = ladder.step (x);
                const Pair band = 3.0f * (ladder.y3 - y4);
                switch (model)
                {
                    case filterBandPass24: sum += band; break;
                    case filterNotch24: sum += x - band; break;
                    case filterLowPass24b: sum += y4; break;
                    default: sum += x - y4; break;
                }
            }
            switch (model)
            {
                case filterBandPass24:
                case filterHighPass24b: return sum + 2.0f * tiny;
                case filterNotch24: return sum * 0.5f;
                default: return sum;
            }
        }

        case filterLowPass36:
        {
            const Pair first = ladder.step (sectionOf (x));
            const Pair second = ladder.step (sectionOf (x));
            return first + second;
        }

        case filterHighPass36:
        {
            // Only the second sub-step is heard.
            ladder.step (sectionOf (x));
            const Pair z = sectionOf (x);
            return z - ladder.step (z) + tiny;
        }

        default:
            return x;
    }
}
} // namespace

const float TFX_Unit::vowelFormants[5][4] {
    { 650.0f, 1080.0f, 2650.0f, 2900.0f }, // A
    { 400.0f, 1700.0f, 2600.0f, 3200.0f }, // E
    { 290.0f, 1870.0f, 2800.0f, 3250.0f }, // I
    { 400.0f, 800.0f, 2800.0f, 3000.0f },  // O
    { 350.0f, 600.0f, 2700.0f, 2900.0f },  // U
};

void TFX_Unit::resetFilterState() noexcept
{
    filterModel = filterBypass;
    filterDrive = filterCutoff = filterResonance = filterVowel = 0.0f;
    filterLfoWave = 0;
    filterLfoDepth = 0.0f;
    filterLfoIncrement = 0;
    filterLfoPhase = 0;
    filterModWheelAmount = 0.0f;

    filterActiveModel = 0;
    filterCoeffModel = -1;
    filterCutoffTarget = filterCutoffSmoothed = 0.0f;
    filterCutoffHz = 0.0f;
    filterQ = 0.0f;
    filterLastCutoffHz = filterLastVowel = filterLastQ = 0.0f;
    const float sr = sampleRate > 0.0f ? sampleRate : 44100.0f;
    filterMinFreq = 10.0f / sr;
    filterMaxFreq = 0.4f * sr;

    filterOnePole = FilterOnePole {};
    filterSvf = FilterSvf {};
    filterSection = FilterSection {};
    filterLadder = FilterLadder {};
    filterBands = FilterBandBank {};
    filterComb = FilterComb {};
    filterRing = FilterRing {};
    filterSampleCounter = 0;

    bassPreBoost = bassDrive = bassBoost = 0.0f;
    bassSecondState[0] = bassSecondState[1] = 0.0f;

    wahLow = wahHigh = wahResonance = wahFeedback = wahVolume = 0.0f;
    wahDelay = wahSmooth = 0.0f;
    wahWave = wahLfoIncrement = 0;
    wahLfoPhase = 0;
    // wahSweep carries on: a new wah starts from where the last one stood.

    autoWahMode = 0;
    autoWahLow = autoWahHigh = autoWahQ = autoWahAmount = autoWahSmooth = 0.0f;
    autoWahFollower = 0.0f;

    // toneSvfA and the echo glide belong to the distortion and chorus types'
    // reset, which runs beside this one.
}

void TFX_Unit::mapFilter() noexcept
{
    const float* p = params;

    switch (type)
    {
        case fxFilter:
            filterModel = std::min ((int) filterModelCount - 1, (int) (filterModelValueScale * p[0]));
            filterDrive = std::exp2 (8.0f * p[1]) - 1.0f;
            filterCutoff = p[2];
            filterResonance = p[3];
            filterVowel = p[4];
            filterLfoWave = (int) (4.99f * p[5]);
            filterLfoDepth = p[6] * p[6];
            filterLfoIncrement = lfoIncrementFor (p[7], p[8]);
            filterModWheelAmount = p[9];
            break;

        case fxBass:
        {
            const float a = std::clamp (40.0f * std::exp2 (5.0f * p[0]) * invSampleRate, 0.0f, 1.0f);
            bandFilter.lpCoeff = a;
            bandFilter.lpComplement = 1.0f - a;
            bassPreBoost = std::pow (10.0f, 30.0f * p[1] / 20.0f);
            bassDrive = std::exp2 (8.0f * p[2]) - 1.0f;
            bassBoost = levelLaw (p[3], 60.0f, 30.0f);
            break;
        }

        case fxWahWahDelay:
            wahLow = p[0];
            wahHigh = p[1];
            wahWave = (int) (4.99f * p[2]);
            wahSmooth = std::exp2 (-13.0f * p[3]);
            wahLfoIncrement = lfoIncrementFor (p[4], p[5]);
            wahResonance = p[6];
            wahDelay = std::min (262142.0f, samplesPerBar * delayLengthFor (p[7]) + 1.0f);
            wahFeedback = std::min (echoFeedbackLimit, p[8]);
            wahVolume = p[9];
            break;

        case fxAutoWah:
            autoWahMode = p[0] >= 0.5f ? 1 : 0;
            autoWahLow = p[1];
            autoWahHigh = p[2];
            autoWahAmount = 25.0f * p[3] * p[3];
            autoWahQ = 0.99f * p[4];
            autoWahSmooth = 1.0f - std::exp2 (-8.0f * p[5] - 8.0f);
            break;

        default:
            break;
    }
}

void TFX_Unit::doFilter (float inL, float inR) noexcept
{
    switch (type)
    {
        case fxBass: doBass (inL, inR); break;
        case fxAutoWah: doAutoWah (inL, inR); break;
        default: break;
    }
}

//==============================================================================
// Type 29: the filter engine.

void TFX_Unit::doFilterBlock (float* left, float* right, int numSamples) noexcept
{
    // The saturator keeps no state and sees nothing the control steps set,
    // so it runs first, four samples at a time; then the models sample by
    // sample (a ladder's state held in registers along the stretch); then
    // the mix. Each sample's arithmetic is the one-sample
    // step's, so the output is the same. (The ring model has a block of its
    // own, doFilterRingBlock.)
    const float drive = filterDrive;

    runAlongStretches (left, right, numSamples, [this, drive] (const StretchBuffers& in, StretchBuffers& wet, int n)
    {
        for (int c = 0; c < 2; ++c)
        {
            int i = 0;
            for (; i + 4 <= n; i += 4)
                storeFour (wet[c] + i, saturate (drive, loadFour (in[c] + i)));
            for (; i < n; ++i)
                wet[c][i] = saturate (drive, in[c][i]);
        }

        if (isLadderModel (filterModel))
        {
            runLadderModelAlong (wet[0], wet[1], n);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                ++controlCounter;
                ++writeCounter;
                if (isFilterControlSample())
                    updateFilterControl();
                runFilterModel (wet[0][i], wet[1][i]);
            }
        }
    });
}

void TFX_Unit::runFilterModel (float& left, float& right) noexcept
{
    switch (filterModel)
    {
        case filterBypass:
            break;
        case filterCombPlus:
        case filterCombMinus:
            runFilterComb (left, right);
            break;
        case filterVox:
        case filterFormant2:
        case filterFormant4:
            runFilterBands (left, right);
            break;
        default:
            left = filterModelSample (0, left);
            right = filterModelSample (1, right);
            break;
    }

    ++filterSampleCounter;
}

void TFX_Unit::runLadderModelAlong (float* left, float* right, int n) noexcept
{
    // The ladder's state stays in registers from sample to sample. It goes
    // back to the unit only around a control step, which may clear it or
    // change the coefficients the ladder reads.
    LadderPair ladder (filterLadder);

    for (int i = 0; i < n; ++i)
    {
        ++controlCounter;
        ++writeCounter;
        if (isFilterControlSample())
        {
            ladder.store (filterLadder);
            updateFilterControl();
            ladder.load (filterLadder);
        }

        const Pair out = stepLadderModel (filterModel, filterSection, ladder, Pair { left[i], right[i] });
        left[i] = out[0];
        right[i] = out[1];

        if ((filterSampleCounter & 7) == 0)
            ladder.clampState();
        ++filterSampleCounter;
    }

    ladder.store (filterLadder);
}

void TFX_Unit::doFilterRingBlock (float* left, float* right, int numSamples) noexcept
{
    // Three passes over each stretch: the control steps and the carrier's
    // phase (serial, and cheap), then the sines, which do not depend on each
    // other so that consecutive ones overlap in the processor, then the
    // outputs. Each sample's arithmetic is the one-sample step's, in the same
    // order, so the output is the same.
    constexpr int chunk = 64;
    double phases[chunk];
    float depths[chunk], carriers[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);

        // The carrier's phase and the counters stay in registers; the
        // control step, which may set them (a new model starts from 0), sees
        // them in the unit.
        double phase = filterRing.phase;
        auto count = filterSampleCounter;
        const auto counterAtStart = controlCounter;
        for (int i = 0; i < n; ++i)
        {
            controlCounter = counterAtStart + i + 1;
            if (isFilterControlSample())
            {
                filterRing.phase = phase;
                filterSampleCounter = count;
                updateFilterControl();
                phase = filterRing.phase;
                count = filterSampleCounter;
            }

            phases[i] = phase;
            depths[i] = filterRing.depth;
            // Accumulated and wrapped rather than taken as n·step: the
            // carrier keeps its pitch for hours, and a new step (the LFO
            // moving the cutoff) bends the pitch instead of jumping the phase.
            phase += filterRing.step;
            if (phase >= twoPi)
                phase = std::fmod (phase, twoPi);
            ++count;
        }
        filterRing.phase = phase;
        filterSampleCounter = count;
        writeCounter += n;

        for (int i = 0; i < n; ++i)
            carriers[i] = (float) std::sin (phases[i]);

        const auto mix = outputMix();
        const float drive = filterDrive;
        auto ring = [&] (auto inL, auto inR, auto depth, auto carrier, auto& outL, auto& outR)
        {
            const auto gain = (1.0f - depth) + depth * carrier;
            const auto wL = clampTo (saturate (drive, inL) * gain, 100.0f) + tiny;
            const auto wR = clampTo (saturate (drive, inR) * gain, 100.0f) + tiny;
            mix.apply (inL, inR, wL, wR, outL, outR);
            return std::make_pair (wL, wR);
        };

        // Four samples at a time, each in its own lane, then the rest.
        float wetL = wetOutL, wetR = wetOutR;
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            float* const l = left + start + i;
            float* const r = right + start + i;
            FourLanes outL, outR;
            const auto [wL, wR] = ring (loadFour (l) + tiny, loadFour (r) + tiny, loadFour (depths + i),
                                        loadFour (carriers + i), outL, outR);
            storeFour (l, outL);
            storeFour (r, outR);
            wetL = wL[3];
            wetR = wR[3];
        }
        for (; i < n; ++i)
            std::tie (wetL, wetR) = ring (left[start + i] + tiny, right[start + i] + tiny, depths[i], carriers[i],
                                          left[start + i], right[start + i]);
        wetOutL = wetL;
        wetOutR = wetR;
    }
}

void TFX_Unit::updateFilterControl() noexcept
{
    const float wheel = 2.0f * filterModWheelAmount - 1.0f;
    const float mw = (wheel < 0.0f ? -1.0f : 1.0f) * wheel * wheel * modWheel;

    // The phase moves by the increment per sample, four samples at a time.
    filterLfoPhase = (filterLfoPhase + 4u * (unsigned int) filterLfoIncrement) & lfoPhaseMask;
    const float lfo = lfoWave (filterLfoWave, filterLfoPhase, sineTable.data());

    float vowel = std::clamp (filterVowel, 0.0f, 1.0f);

    if (filterModel != filterActiveModel)
    {
        // A new model starts from silent memories, with new coefficients at
        // once (the vowel position follows one control step later).
        clearFilterMemories();
        vowel = 0.0f;
        filterCoeffModel = -1;
        filterSampleCounter = 0;
        // The comb lines are shared with the comb filter type and are not
        // part of any other model: clear them when a comb is entered, so
        // that it does not ring with what an earlier comb left behind.
        if (filterModel == filterCombPlus || filterModel == filterCombMinus)
            std::fill (combLines.begin(), combLines.end(), 0.0f);
    }
    filterActiveModel = filterModel;

    filterCutoffTarget = std::clamp (filterLfoDepth * lfo + mw + filterCutoff, 0.0f, 1.0f);
    filterQ = 0.95f * std::clamp (filterResonance, 0.0f, 1.0f);
    filterCutoffSmoothed = 0.99f * filterCutoffSmoothed + 0.01f * filterCutoffTarget;
    filterCutoffHz = toneCutoffHz (filterCutoffSmoothed);

    if (filterCutoffHz != filterLastCutoffHz || filterQ != filterLastQ || vowel != filterLastVowel
        || filterModel != filterCoeffModel)
    {
        filterLastCutoffHz = filterCutoffHz;
        filterLastQ = filterQ;
        filterLastVowel = vowel;
        filterCoeffModel = filterModel;
        if (filterModel >= filterLowPass6 && filterModel < filterModelCount)
            setFilterCoefficients (vowel);
    }
}

void TFX_Unit::clearFilterMemories() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        filterOnePole.y[c] = 0.0f;
        filterSvf.band[c] = filterSvf.high[c] = filterSvf.low[c] = 0.0f;
        filterSection.x1[c] = filterSection.x2[c] = filterSection.y1[c] = filterSection.y2[c] = 0.0f;
        filterLadder.uPrev[c] = filterLadder.y1[c] = filterLadder.y2[c] = filterLadder.y3[c] = filterLadder.y4[c] = 0.0f;
        filterBands.x1[c] = filterBands.x2[c] = 0.0f;
        for (int m = 0; m < FilterBandBank::numBands; ++m)
            filterBands.y1[c][m] = filterBands.y2[c][m] = 0.0f;
    }
    filterRing.phase = 0.0;
}

void TFX_Unit::setFilterCoefficients (float vowel) noexcept
{
    const float sr = sampleRate;
    const float hz = filterCutoffHz;
    const float r = std::min (0.99f, filterQ);

    // The cutoff as a fraction of twice the rate (models that run two
    // sub-steps per sample), 20 Hz at least and 0.4 of the rate at most.
    const float fn = std::max (filterMinFreq, 0.5f * (std::min (filterMaxFreq, hz) + 0.001f) / sr + tiny);
    const float theta = 3.14159f * fn;
    const float omega = 6.28318f * fn;
    constexpr float fixedDamping = 2.828427f;
    const float damping = 2.828427f * std::abs (1.0f - r);

    const auto setOnePole = [&]
    {
        filterOnePole.g = 2.0f * std::min (0.2f, std::max (filterMinFreq, (hz + 0.001f) / sr + tiny));
        filterOnePole.h = 1.0f - filterOnePole.g;
    };

    switch (filterModel)
    {
        case filterLowPass6:
        case filterHighPass6:
            setOnePole();
            break;
        case filterLowPass12:
        case filterHighPass12:
        case filterBandPass12:
        case filterNotch12:
            setSvf (filterSvf, theta, r);
            break;
        case filterLowPass12b: setLowPassSection (filterSection, theta, damping); break;
        case filterHighPass12b: setHighPassSection (filterSection, theta, damping); break;
        case filterBandPass12b: setBandPassSection (filterSection, omega, r); break;
        case filterNotch12b: setNotchSection (filterSection, omega, r); break;
        case filterLowPass18:
        case filterHighPass18:
            setOnePole();
            setSvf (filterSvf, theta, r);
            break;
        case filterLowPass24:
            setLowPassSection (filterSection, theta, fixedDamping);
            setSvf (filterSvf, theta, r);
            break;
        case filterHighPass24:
            setHighPassSection (filterSection, theta, fixedDamping);
            setSvf (filterSvf, theta, r);
            break;
        case filterBandPass24:
        case filterNotch24:
        case filterLowPass24b:
        case filterHighPass24b:
            setLadder (filterLadder, fn, r);
            break;
        case filterBandPass24b:
            setBandPassSection (filterSection, omega, r);
            setSvf (filterSvf, theta, r);
            break;
        case filterNotch24b:
            setNotchSection (filterSection, omega, r);
            setSvf (filterSvf, theta, r);
            break;
        case filterLowPass36:
            setLowPassSection (filterSection, theta, fixedDamping);
            setLadder (filterLadder, fn, r);
            break;
        case filterHighPass36:
            setHighPassSection (filterSection, theta, fixedDamping);
            setLadder (filterLadder, fn, r);
            break;

        case filterCombPlus:
        case filterCombMinus:
        {
            const double d = (double) sr * 256.0 / (double) hz;
            int delay = d >= (double) combLongest || d < 0.0 ? combLongest : (int) d;
            if (delay < 513)
                delay = combShortest;
            filterComb.delay = delay;
            const float fb = std::sqrt (std::sqrt (r)) + tiny;
            filterComb.feedback = filterModel == filterCombMinus ? -fb : fb;
            break;
        }

        case filterVox:
        {
            const float pos = vowel * 4.99f;
            const int i = std::clamp ((int) pos, 0, 4);
            const float w = pos - (float) i;
            const int j = i < 4 ? i + 1 : 0; // the last stretch blends U back towards A
            for (int m = 0; m < FilterBandBank::numBands; ++m)
            {
                const float formant = vowelFormants[i][m] * (1.0f - w) + vowelFormants[j][m] * w;
                const float fm = std::min (0.4f, (hz / 440.0f) * formant / sr);
                const float phi = (0.399f * r + 0.1f) * 3.14159f * fm;
                const float k = 1.0f / (std::tan (phi) + 0.001f);
                const float c2 = (float) (2.0 * std::cos (6.28318 * (double) fm));
                const float nm = 1.0f / (k + 1.0f);
                filterBands.b0[m] = nm + tiny;
                filterBands.a1[m] = -k * c2 * nm + tiny;
                filterBands.a2[m] = (k - 1.0f) * nm + tiny;
            }
            break;
        }

        case filterFormant2:
        case filterFormant4:
        {
            const float qb = bandQ (r);
            const float gain = std::sqrt (qb + 1.0f);
            for (int m = 0; m < FilterBandBank::numBands; ++m)
            {
                float octaves, omega;
                if (filterModel == filterFormant2)
                    octaves = m < 2 ? -2.0f * vowel : 2.0f * vowel;
                else
                    octaves = 2.0f * ((float) m * 0.6666667f * vowel - vowel);
                const float f = (hz + 0.001f) * std::exp2 (octaves) / sr + tiny;
                if (filterModel == filterFormant2)
                    omega = 6.28318f * std::min (0.4f, f);
                else
                    omega = f > 0.4f ? 2.513272f : 6.28318f * f;
                setFormantBand (filterBands, m, omega, qb, gain);
            }
            break;
        }

        case filterRingMod:
            filterRing.step = (double) (toneCutoffHz (filterCutoffTarget) * 6.28318f / sr + tiny);
            filterRing.depth = r + tiny;
            break;

        default:
            break;
    }
}

float TFX_Unit::filterModelSample (int c, float x) noexcept
{
    auto& svf = filterSvf;

    switch (filterModel)
    {
        case filterLowPass6: return stepOnePole (filterOnePole, c, x);
        case filterHighPass6: return x - stepOnePole (filterOnePole, c, x);

        case filterLowPass12:
        case filterHighPass12:
        {
            stepSvf (svf, c, x);
            const float first = filterModel == filterLowPass12 ? svf.low[c] : svf.high[c];
            stepSvf (svf, c, x);
            const float second = filterModel == filterLowPass12 ? svf.low[c] : svf.high[c];
            return (first + second) * halfRoot2;
        }

        case filterBandPass12:
        {
            stepSvf (svf, c, x);
            const float first = clampTo (svf.band[c], 10.0f);
            stepSvf (svf, c, x);
            const float second = clampTo (svf.band[c], 10.0f);
            svf.band[c] = clampTo (svf.band[c], 10.0f);
            svf.high[c] = clampTo (svf.high[c], 10.0f);
            svf.low[c] = clampTo (svf.low[c], 10.0f);
            return first + second;
        }

        case filterNotch12:
        {
            stepSvf (svf, c, x);
            const float first = clampTo (svf.low[c] - svf.high[c], 100.0f);
            stepSvf (svf, c, x);
            const float second = clampTo (svf.low[c] - svf.high[c], 100.0f);
            svf.band[c] = clampTo (svf.band[c], 100.0f);
            svf.high[c] = clampTo (svf.high[c], 100.0f);
            svf.low[c] = clampTo (svf.low[c], 100.0f);
            return (first + second) * halfRoot2;
        }

        case filterLowPass12b:
        case filterHighPass12b:
        case filterBandPass12b:
        case filterNotch12b:
        {
            const float first = stepSection (filterSection, c, x);
            const float second = stepSection (filterSection, c, x);
            return (first + second) * 0.5f;
        }

        case filterLowPass18:
        case filterHighPass18:
        {
            const float y = stepOnePole (filterOnePole, c, x);
            const float v = filterModel == filterLowPass18 ? y : x - y;
            stepSvf (svf, c, v);
            const float first = filterModel == filterLowPass18 ? svf.low[c] : svf.high[c];
            stepSvf (svf, c, v);
            const float second = filterModel == filterLowPass18 ? svf.low[c] : svf.high[c];
            return (first + second) * halfRoot2;
        }

        case filterLowPass24:
        case filterHighPass24:
        case filterBandPass24b:
        case filterNotch24b:
        {
            // Twice: a section, then one state-variable step on its output.
            float sum = 0.0f;
            for (int k = 0; k < 2; ++k)
            {
                stepSvf (svf, c, stepSection (filterSection, c, x));
                switch (filterModel)
                {
                    case filterLowPass24: sum += svf.low[c]; break;
                    case filterHighPass24: sum += svf.high[c]; break;
                    case filterBandPass24b: sum += svf.band[c]; break;
                    default: sum += svf.low[c] - svf.high[c] + tiny; break;
                }
            }
            return filterModel == filterBandPass24b ? sum : sum * halfRoot2;
        }

        default:
            return x;
    }
}

void TFX_Unit::runFilterComb (float& left, float& right) noexcept
{
    auto& comb = filterComb;
    comb.phase = (comb.phase + 256) & combPhaseMask;
    const int w = (comb.phase >> 8) & combMask;
    const int rd = ((comb.phase - comb.delay) >> 8) & combMask;

    float* inputs[2] { combLines.data(), combLines.data() + combHistorySize };
    float* outputs[2] { combLines.data() + 2 * combHistorySize, combLines.data() + 3 * combHistorySize };
    float* samples[2] { &left, &right };

    for (int c = 0; c < 2; ++c)
    {
        inputs[c][w] = *samples[c] + tiny;
        const float y = clampTo (inputs[c][rd] + comb.feedback * outputs[c][rd], 10.0f) + tiny;
        outputs[c][w] = y;
        *samples[c] = y;
    }
}

void TFX_Unit::runFilterBands (float& left, float& right) noexcept
{
    auto& bank = filterBands;
    float* samples[2] { &left, &right };

    for (int c = 0; c < 2; ++c)
    {
        const float x = *samples[c];
        const float e = x - bank.x2[c];
        bank.x2[c] = bank.x1[c];
        bank.x1[c] = x;

        float sum = 0.0f;
        for (int m = 0; m < FilterBandBank::numBands; ++m)
        {
            const float y = bank.b0[m] * e - bank.a1[m] * bank.y1[c][m] - bank.a2[m] * bank.y2[c][m] + tiny;
            bank.y2[c][m] = bank.y1[c][m];
            bank.y1[c][m] = y;
            sum += y;
        }
        *samples[c] = sum;
    }
}

//==============================================================================
// Type 30: bass.

void TFX_Unit::doBass (float inL, float inR) noexcept
{
    const float a = bandFilter.lpCoeff;
    const float b = bandFilter.lpComplement;
    const float in[2] { inL, inR };
    float out[2];

    for (int c = 0; c < 2; ++c)
    {
        const float lp = a * in[c] + b * bandFilter.lpState[c] + tiny;
        bandFilter.lpState[c] = lp;
        const float v = std::clamp (bassPreBoost * lp, -1.0f, 1.0f);
        const float s = saturate (bassDrive, v);
        bassSecondState[c] = a * s + b * bassSecondState[c] + tiny;
        out[c] = (in[c] - lp) + bassBoost * bassSecondState[c];
    }

    wetOutL = out[0];
    wetOutR = out[1];
}

//==============================================================================
// Type 31: wah-wah with an echo.

void TFX_Unit::doWahDelayBlock (float* left, float* right, int numSamples) noexcept
{
    // Both channels' filter states in the two lanes of one vector, held in
    // registers for the whole block; each lane takes the one-channel step.
    auto& svf = toneSvfA;
    StereoDoubles band { svf.band[0], svf.band[1] };
    StereoDoubles high { svf.high[0], svf.high[1] };
    StereoDoubles low { svf.low[0], svf.low[1] };
    float* const lines[2] { delayLineL.data(), delayLineR.data() };
    const auto mix = outputMix();
    float out[2] { wetOutL, wetOutR };

    for (int i = 0; i < numSamples; ++i)
    {
        const float in[2] { left[i] + tiny, right[i] + tiny };
        ++controlCounter;
        ++writeCounter;
        wahLfoPhase = (wahLfoPhase + (unsigned int) wahLfoIncrement) & lfoPhaseMask;

        if (isFilterControlSample())
        {
            const float u = 0.5f * lfoWave (wahWave, wahLfoPhase, sineTable.data()) + 0.5f;
            const float target = wahLow + (wahHigh - wahLow) * u;
            wahSweep = (1.0f - wahSmooth) * wahSweep + wahSmooth * target;
            setToneSvf (svf, toneCutoffHz (wahSweep), 1.0 - (double) wahResonance + tinyD);

            // Small changes of the echo time glide; a change by more than a
            // factor of ten (such as the first setting) jumps.
            echoTarget = std::min (262143.0f, wahDelay);
            echoTime = 0.99f * echoTime + 0.00999999f * echoTarget + tiny;
            if (10.0f * echoTime < echoTarget || 0.1f * echoTime > echoTarget)
                echoTime = echoTarget;
        }

        toneSvfStep (band, high, low, svf.f, svf.q, StereoDoubles { (double) in[0], (double) in[1] });

        const auto at = (size_t) (writeCounter & (delayLineSize - 1));
        for (int c = 0; c < 2; ++c)
        {
            const float wah = (float) (1.4142135 * low[c] + tinyD);
            const float echo = TMonoDelay::readLinear (lines[c], writeCounter, echoTime);
            lines[c][at] = std::clamp (wahFeedback * echo + wah, -echoRecordLimit, echoRecordLimit);
            out[c] = wahVolume * echo + wah;
        }

        mix.apply (in[0], in[1], out[0], out[1], left[i], right[i]);
    }

    for (int c = 0; c < 2; ++c)
    {
        svf.band[c] = band[c];
        svf.high[c] = high[c];
        svf.low[c] = low[c];
    }
    wetOutL = out[0];
    wetOutR = out[1];
}

//==============================================================================
// Type 32: auto-wah.

void TFX_Unit::doAutoWah (float inL, float inR) noexcept
{
    if (isFilterControlSample())
    {
        const float u = std::clamp (autoWahAmount * autoWahFollower, 0.0f, 1.0f);
        const float sweep = autoWahLow + (autoWahHigh - autoWahLow) * u;
        setToneSvf (toneSvfA, toneCutoffHz (sweep), 1.0 - (double) autoWahQ + tinyD);
    }

    const float level = 0.5f * (std::abs (inL) + std::abs (inR));
    autoWahFollower = autoWahSmooth * autoWahFollower + (1.0f - autoWahSmooth) * level + tiny;

    const float in[2] { inL, inR };
    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        stepToneSvf (toneSvfA, c, (double) in[c]);
        out[c] = autoWahMode == 1 ? (float) (2.0 * toneSvfA.band[c] + tinyD)
                                  : (float) (1.4142135 * toneSvfA.low[c] + tinyD);
    }

    wetOutL = out[0];
    wetOutR = out[1];
}
