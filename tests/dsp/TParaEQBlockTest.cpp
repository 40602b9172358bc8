/*
 * Drives a scalar model and the real EQ with identical settings and noise, then compares their
 * outputs. Case tables supply settings and levels, apply() hands them to both sides, and the check
 * functions filter one segment at a time before comparing. Filter memory is carried from one
 * segment to the next, so an early mismatch can spread and segment order is part of the test.
 * Within a check the order is prepare, set enabled, apply, process, because the model's prepare
 * clears enabled and its setParameters ignores calls while disabled. withEachKernel repeats the
 * parameterised checks and the short-block check for the plain and the AVX code.
 */
#include <gtest/gtest.h>

#include "dsp/AvxSupport.h"
#include "dsp/TParaEQ.h"
#include "support/PlainKernels.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The EQ processes both channels in lock-step and block-wise for speed. Those
// rewrites must not change a single output bit, so the EQ is compared here with
// a plain one-channel-at-a-time copy of its arithmetic over noise, hot input,
// silence and a sequence of setting, switching and rate changes.

namespace tParaEQBlockTest
{

// A straightforward per-sample, per-channel version of the EQ's arithmetic,
// kept deliberately naive as the reference for the optimised class.
struct ReferenceEq
{
    static constexpr int numBands = 3;
    static constexpr double saturationLimit = 1.4142135623730951;

    // Last two inputs and last two outputs of one band in one channel, held in float because the
    // band arithmetic is float throughout.
    struct History { float x1 = 0, x2 = 0, y1 = 0, y2 = 0; };
    // Memory of four one-pole stages in series. Each of y1 to y3 is both the stage's own last
    // output and the previous input of the stage after it, so just the first stage needs a
    // separate uPrev.
    struct Ladder { double uPrev = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0; };
    // For a ladder stage, p weights the sum of the current and previous input, a feeds back the
    // stage's own last output, and k feeds the fourth stage back to the ladder input.
    struct Coeffs { double a = 0, k = 0, p = 0; };

    bool enabled = false;
    float sampleRate = 44100.0f;
    bool lowPassOn = false, highPassOn = false;
    float b0[4] {}, b1[4] {}, b2[4] {}, a1[4] {}, a2[4] {};
    History history[numBands][2];
    bool bandOn[numBands] {};
    // Tiny constant added throughout the recursions so that decaying state settles near it rather
    // than in the slow denormal range. In float it vanishes beside values near 1, but in the
    // double ladders 1 + 1e-15 differs from 1, so where it is added affects the output bits.
    float denormalOffset = 1e-15f;
    Coeffs lowPass, highPass;
    Ladder lowPassState[2], highPassState[2];

    // Soft clipper: clamps to plus or minus the square root of 2, then subtracts about a sixth of
    // the cube. An input of 2 is clamped to 1.41421 and gives about 0.9428, the largest finite
    // output; the curve is almost flat there, so the clamp adds no sharp corner.
    static double saturate (double y)
    {
        y = std::clamp (y, -saturationLimit, saturationLimit);
        return y - 0.166666 * y * y * y;
    }

    // Maps a control value to Hz over ten octaves: 0 gives 20, 0.5 gives 640 and 1 gives 20480.
    // Values outside 0 to 1 are held at the nearer end.
    static float bandFrequency (float value)
    {
        if (value > 1.0f)
            return 20480.0f;
        return 20.0f * std::pow (2.0f, 10.0f * std::max (0.0f, value));
    }

    // Zeroes the coefficients and filter memory and clears enabled, so a caller must set enabled
    // afterwards and then apply settings before the filters do useful work.
    void prepare (float rate)
    {
        sampleRate = rate;
        denormalOffset = 1e-15f;
        enabled = lowPassOn = highPassOn = false;
        for (int b = 0; b < 4; ++b)
            b0[b] = b1[b] = b2[b] = a1[b] = a2[b] = 0.0f;
        lowPass = highPass = {};
        for (auto& band : history)
            band[0] = band[1] = {};
        for (int ch = 0; ch < 2; ++ch)
            lowPassState[ch] = highPassState[ch] = {};
    }

    // Stores a new rate when it differs by at least 1 Hz. Coefficients and filter memory stay as
    // they are, so the new rate takes effect at the next setParameters or setPassFilters call.
    void followSampleRate (float rate)
    {
        if (std::abs (rate - sampleRate) >= 1.0f)
        {
            sampleRate = rate;
            denormalOffset = 1e-15f;
        }
    }

    void setParameters (int band, bool on, float gain, float frequency, float width)
    {
        // Settings sent while disabled are dropped, not remembered, so enabled has to be true
        // before apply() is called.
        if (! enabled || band < 0 || band >= numBands)
            return;

        const float g = std::max (0.0f, gain);
        const float q = std::min (1.0f, std::max (0.0f, width));
        // Normalised to twice the sample rate because process() runs each active band twice per
        // sample. At 44100 Hz, 640 Hz gives 640 / 88200, about 0.00726.
        const float fn = bandFrequency (frequency) / (2.0f * sampleRate);
        // Holds the angle at its value for fn = 0.3, which is reached at 0.6 of the sample rate.
        // At 22050 Hz the top frequency gives 20480 / 44100 = 0.464 and is held; at 44100 Hz it
        // gives 0.232 and is not.
        const float w = fn > 0.3f ? 1.8849541f : 6.28318f * fn;
        // A larger width means a lower Q: width 0 gives 16, 0.4 gives 1 and 1 gives 1/64.
        const float Q = std::pow (2.0f, 4.0f - 10.0f * q);
        // Square root of the linear gain at the band's centre, spanning -20 to +20 dB. A gain of
        // 0.5 gives A = 1, where numerator and denominator coincide and the band is neutral; a
        // gain of 1 gives 3.162, a tenfold boost.
        const float A = gain > 1.0f ? 3.1622777f : std::pow (10.0f, (40.0f * g - 20.0f) / 40.0f);
        const float alpha = std::sin (w) / (2.0f * Q);
        const float a0 = 1.0f + alpha / A;
        const float d = denormalOffset;

        b0[band] = (1.0f + alpha * A) / a0 + d;
        b1[band] = -2.0f * std::cos (w) / a0 + d;
        b2[band] = (1.0f - alpha * A) / a0 + d;
        // In this peaking filter the middle coefficients of numerator and denominator are equal,
        // so the finished value, offset included, is reused.
        a1[band] = b1[band];
        a2[band] = (1.0f - alpha / A) / a0 + d;

        // Memory is cleared in both channels when the switch flips, so old samples don't leak into
        // a band that comes back on. Changing gain, frequency or width alone keeps the memory and
        // the sound continuous.
        if (bandOn[band] != on)
        {
            bandOn[band] = on;
            history[band][0] = history[band][1] = {};
        }
    }

    // Same frequency mapping as the bands, but evaluated in double. With a = 2p - 1 a stage has
    // unity gain for a constant input. For value 0.5 at 44100 Hz, t is 0.01451, p is 0.02881 and a
    // is -0.94237.
    Coeffs ladderFor (float value) const
    {
        const double f = value > 1.0f ? 20480.0 : 20.0 * std::pow (2.0, 10.0 * std::max (0.0, (double) value));
        const double t = f / (double) sampleRate;
        const double d = (double) denormalOffset;
        Coeffs c;
        c.p = t * (2.0 - t);
        c.a = 2.0 * c.p - 1.0;
        c.k = 0.0;
        // The offsets go in after a has been derived from p. Adding them earlier would put twice
        // the offset into a and change the result bits.
        c.p += d;
        c.a += d;
        c.k += d;
        return c;
    }

    void setPassFilters (bool lp, float lpValue, bool hp, float hpValue)
    {
        // A change of either switch clears both ladders in both channels, including the one whose
        // switch stayed the same. Moving a corner frequency clears nothing.
        if (lp != lowPassOn || hp != highPassOn)
            for (int ch = 0; ch < 2; ++ch)
                lowPassState[ch] = highPassState[ch] = {};
        lowPassOn = lp;
        highPassOn = hp;
        lowPass = ladderFor (lpValue);
        highPass = ladderFor (hpValue);
    }

    // One direct-form step in float. The order of the terms is part of the reference, since float
    // addition is not associative and regrouping could change the last bit.
    static float runBand (float x, History& h, float c0, float c1, float c2, float d1, float d2)
    {
        const float y = c0 * x + c1 * h.x1 + c2 * h.x2 - d1 * h.y1 - d2 * h.y2;
        h.x2 = h.x1;
        h.x1 = x;
        h.y2 = h.y1;
        h.y1 = y;
        return y;
    }

    static double runLadder (double x, Ladder& s, const Coeffs& c, double d)
    {
        double sum = 0.0;
        // Runs the ladder twice on the same input and returns the mean of the two outputs,
        // matching the double pass through the bands.
        for (int step = 0; step < 2; ++step)
        {
            const double u = x - c.k * s.y4 + d;
            const double y1 = (u + s.uPrev) * c.p - c.a * s.y1 + d;
            const double y2 = (y1 + s.y1) * c.p - c.a * s.y2 + d;
            const double y3 = (y2 + s.y2) * c.p - c.a * s.y3 + d;
            // The last stage alone is saturated, and the limited value is what gets stored and fed
            // back.
            const double y4 = saturate ((y3 + s.y3) * c.p - c.a * s.y4 + d);
            // State is written after all four stages are computed, because each later stage reads
            // the previous output of the one before it. Storing y1 earlier would feed y2 the new
            // value twice.
            s.y1 = y1;
            s.y2 = y2;
            s.y3 = y3;
            s.y4 = y4;
            s.uPrev = u + d;
            sum += y4;
        }
        return sum * 0.5;
    }

    void process (float& left, float& right)
    {
        if (! enabled)
            return;

        float* const io[2] = { &left, &right };
        const double d = (double) denormalOffset;

        for (int ch = 0; ch < 2; ++ch)
        {
            // Both passes start from the same raw sample. Within a band the s1 step updates the
            // memory before the s2 step reads it, so the two results differ even for equal inputs,
            // and swapping the steps or finishing s1 through all bands first must not alter what
            // each band's memory sees.
            float s1 = *io[ch];
            float s2 = s1;
            for (int b = 0; b < numBands; ++b)
            {
                if (! bandOn[b])
                    continue;
                auto& h = history[b][ch];
                s1 = runBand (s1, h, b0[b], b1[b], b2[b], a1[b], a2[b]);
                s2 = runBand (s2, h, b0[b], b1[b], b2[b], a1[b], a2[b]);
            }

            double x = (double) ((s1 + s2) * 0.5f);
            if (lowPassOn)
                x = runLadder (x, lowPassState[ch], lowPass, d);
            // The high-pass is its input minus a low-pass ladder's output. It works on x after the
            // low-pass ladder, so the order of these two steps matters when both are on.
            if (highPassOn)
                x = x - runLadder (x, highPassState[ch], highPass, d) + d;
            *io[ch] = (float) x;
        }
    }
};

// Raw control values as setParameters takes them, nominally 0 to 1; some cases go outside that
// range on purpose.
struct Band
{
    bool on;
    float gain, frequency, width;
};

// Complete state of one EQ. The pass filter frequencies are control values on the same 20 Hz to
// 20480 Hz scale as the bands, not Hz.
struct Settings
{
    std::array<Band, 3> bands;
    bool lowPass;
    float lowPassFrequency;
    bool highPass;
    float highPassFrequency;
};

// Applies the same settings to both filters.
template <typename Eq>
void apply (Eq& eq, const Settings& s)
{
    for (int b = 0; b < 3; ++b)
    {
        const auto& band = s.bands[(size_t) b];
        eq.setParameters (b, band.on, band.gain, band.frequency, band.width);
    }
    eq.setPassFilters (s.lowPass, s.lowPassFrequency, s.highPass, s.highPassFrequency);
}

constexpr Band off { false, 0.5f, 0.5f, 0.5f };

// Noise in [-amplitude / 2, amplitude / 2); two seeds give the two channels
// different signals, so a channel mix-up shows.
std::vector<float> noise (size_t samples, uint32_t seed, float amplitude)
{
    return testing_support::noise (samples, 0.5f * amplitude, seed);
}

// Comparing bits is stricter than comparing floats: it tells +0 from -0, and it accepts a NaN that
// matches exactly, which float equality would reject.
uint32_t bitsOf (float v)
{
    uint32_t u;
    std::memcpy (&u, &v, sizeof u);
    return u;
}

// One segment of a run: the signal level and the settings in force.
struct Segment
{
    float amplitude;
    Settings settings;
};

struct RunCase
{
    // Becomes part of the test name, so it must be unique and hold just letters and digits.
    std::string name;
    float rate;
    std::vector<Segment> segments;
    float rateChange = 0.0f; // applied before the second half when nonzero
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside RunCase;
// without it a failure would show raw bytes.
void PrintTo (const RunCase& c, std::ostream* os) { *os << c.name; }

class TParaEQBitIdentity : public ::testing::TestWithParam<RunCase>
{
};

// Runs a check with the plain version, then with the AVX version, restoring
// the default afterwards. A processor without AVX would run the plain version
// again in the AVX half; there that half is reported as skipped instead.
template <typename Check>
void withEachKernel (Check&& check)
{
    {
        // The inner braces end this object's lifetime before the AVX half starts.
        const testing_support::PlainKernels plain;
        SCOPED_TRACE ("plain version");
        check();
    }

    // GTEST_SKIP returns from this function, which must therefore return void. A failed ASSERT
    // inside check() likewise leaves just the check, so the AVX half still runs after a failure in
    // the plain half.
    if (! AvxSupport::inUse())
        GTEST_SKIP() << "this processor has no AVX; the plain version ran";

    SCOPED_TRACE ("AVX version");
    check();
}

void checkBitIdentity (const RunCase& c)
{
    constexpr size_t segmentLength = 3000;

    // The real filter runs once per sample and once in blocks of varied sizes
    // (including empty and one-sample blocks); both must equal the reference.
    ReferenceEq reference;
    // Two separate instances, since filtering changes an EQ's memory and one object could not be
    // run both ways over the same signal.
    TParaEQ perSample, blocks;
    reference.prepare (c.rate);
    perSample.prepare (c.rate);
    blocks.prepare (c.rate);
    reference.enabled = perSample.enabled = blocks.enabled = true;

    // One round adds up to 748 samples. The first 3000-sample segment takes four rounds plus 1, 0
    // and 7, so the next begins with the 64 block; carrying blockIndex over shifts where the block
    // edges fall. An empty block leaves i alone but still advances the index, so the loop ends.
    const size_t blockSizes[] { 1, 0, 7, 64, 512, 3, 33, 128 };
    size_t blockIndex = 0;
    uint32_t seed = 99;

    for (size_t s = 0; s < c.segments.size(); ++s)
    {
        const auto& segment = c.segments[s];

        // The rate is changed before the settings are applied so that the new coefficients use it.
        // With four segments the change comes before index 2, with three before index 1.
        if (c.rateChange != 0.0f && s == c.segments.size() / 2)
        {
            reference.followSampleRate (c.rateChange);
            perSample.followSampleRate (c.rateChange);
            blocks.followSampleRate (c.rateChange);
        }

        apply (reference, segment.settings);
        apply (perSample, segment.settings);
        apply (blocks, segment.settings);

        auto left = noise (segmentLength, seed++, segment.amplitude);
        auto right = noise (segmentLength, seed++, segment.amplitude);
        auto refLeft = left, refRight = right, sampleLeft = left, sampleRight = right;

        for (size_t i = 0; i < segmentLength; ++i)
        {
            reference.process (refLeft[i], refRight[i]);
            perSample.process (sampleLeft[i], sampleRight[i]);
        }

        for (size_t i = 0; i < segmentLength;)
        {
            const size_t n = std::min (blockSizes[blockIndex++ % std::size (blockSizes)], segmentLength - i);
            blocks.processBlock (left.data() + i, right.data() + i, (int) n);
            i += n;
        }

        for (size_t i = 0; i < segmentLength; ++i)
        {
            SCOPED_TRACE ("segment " + std::to_string (s) + ", sample " + std::to_string (i));
            ASSERT_EQ (bitsOf (sampleLeft[i]), bitsOf (refLeft[i])) << sampleLeft[i] << " vs " << refLeft[i];
            ASSERT_EQ (bitsOf (sampleRight[i]), bitsOf (refRight[i])) << sampleRight[i] << " vs " << refRight[i];
            ASSERT_EQ (bitsOf (left[i]), bitsOf (refLeft[i])) << left[i] << " vs " << refLeft[i];
            ASSERT_EQ (bitsOf (right[i]), bitsOf (refRight[i])) << right[i] << " vs " << refRight[i];
        }
    }
}

TEST_P (TParaEQBitIdentity, BlocksAndSamplesMatchThePlainAlgorithm)
{
    withEachKernel ([] { checkBitIdentity (GetParam()); });
}

// Band gains of +8, -8 and +4 dB at Q = 1, with the ladder corners at 5120 Hz and 80 Hz.
const Settings allOn { { Band { true, 0.7f, 0.3f, 0.4f }, Band { true, 0.3f, 0.5f, 0.4f }, Band { true, 0.6f, 0.7f, 0.4f } },
                       true, 0.8f, true, 0.2f };
// Q values of 16, 1/64 and 2, with gains of +16, -16 and 0 dB; the last band is neutral yet still
// runs.
const Settings bandsOnly { { Band { true, 0.9f, 0.1f, 0.0f }, Band { true, 0.1f, 0.6f, 1.0f }, Band { true, 0.5f, 0.9f, 0.3f } },
                           false, 1.0f, false, 0.0f };
const Settings laddersOnly { { off, off, off }, true, 0.6f, true, 0.4f };
const Settings lowPassOnly { { off, off, off }, true, 0.3f, false, 0.0f };
const Settings highPassOnly { { off, off, off }, false, 1.0f, true, 0.7f };
const Settings middleBandAndHighPass { { off, Band { true, 1.0f, 0.45f, 0.2f }, off }, false, 1.0f, true, 0.1f };
// Out-of-range and extreme values: gain above full and below zero, frequencies
// past both ends, widths past both ends, ladder corners at both ends and beyond.
const Settings extremes { { Band { true, 1.5f, 1.2f, -0.5f }, Band { true, -0.3f, -1.0f, 2.0f }, Band { true, 1.0f, 0.0f, 0.0f } },
                          true, 1.3f, true, -0.2f };
const Settings cornersAtTheEnds { { Band { true, 0.0f, 1.0f, 1.0f }, off, Band { true, 1.0f, 0.99f, 0.0f } },
                                  true, 0.0f, true, 1.0f };
const Settings nothingOn { { off, off, off }, false, 0.5f, false, 0.5f };

INSTANTIATE_TEST_SUITE_P (
    TParaEQ, TParaEQBitIdentity,
    ::testing::Values (
        RunCase { "AllOn", 44100.0f, { { 1.0f, allOn }, { 1.0f, allOn } } },
        RunCase { "BandsOnly", 48000.0f, { { 1.0f, bandsOnly } } },
        RunCase { "LaddersOnly", 96000.0f, { { 1.0f, laddersOnly } } },
        RunCase { "SingleLadders", 44100.0f, { { 1.0f, lowPassOnly }, { 1.0f, highPassOnly }, { 1.0f, lowPassOnly } } },
        RunCase { "Extremes", 22050.0f, { { 1.0f, extremes }, { 8.0f, extremes }, { 0.0f, extremes } } },
        RunCase { "CornersAtTheEnds", 8000.0f, { { 1.0f, cornersAtTheEnds }, { 1.0f, middleBandAndHighPass } } },
        // Far above full scale, into the ladders' saturation and beyond.
        RunCase { "HotInput", 44100.0f, { { 40.0f, allOn }, { 1000.0f, laddersOnly }, { 1.0f, allOn } } },
        // Silence after signal: the filters ring down towards the offsets.
        RunCase { "Silence", 44100.0f, { { 1.0f, allOn }, { 0.0f, allOn }, { 0.0f, allOn } } },
        // Switching bands and ladders on and off clears memory mid-run.
        RunCase { "Switching", 44100.0f,
                  { { 1.0f, allOn }, { 1.0f, bandsOnly }, { 1.0f, laddersOnly }, { 1.0f, nothingOn },
                    { 1.0f, middleBandAndHighPass }, { 1.0f, allOn } } },
        RunCase { "RateChangeUp", 44100.0f, { { 1.0f, allOn }, { 1.0f, allOn }, { 1.0f, allOn }, { 1.0f, allOn } }, 192000.0f },
        RunCase { "RateChangeDown", 96000.0f, { { 1.0f, extremes }, { 1.0f, allOn }, { 1.0f, allOn } }, 11025.0f }),
    [] (const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// Several EQs filtered together share vector lanes: each must still give
// exactly its own plain result, whatever the others are set to. Every EQ walks
// through the settings in its own order, so a band is on in one EQ of a lane
// pair and off in the other, switched on while the other runs, and so on.
struct GroupCase
{
    // Must not exceed TParaEQ::maxGroup, which sizes the arrays in checkGroup.
    int count;
    int disabledIndex; // -1: all enabled
    float rate;
};

void PrintTo (const GroupCase& c, std::ostream* os)
{
    *os << c.count << " EQs" << (c.disabledIndex >= 0 ? ", one disabled" : "") << " at " << c.rate;
}

class TParaEQGroup : public ::testing::TestWithParam<GroupCase>
{
};

// Blocks of these sizes in turn, by default long, one-sample and empty ones.
void checkGroup (const GroupCase& c, const std::vector<size_t>& blockSizes = { 512, 1, 64, 0, 300, 7 })
{
    const Settings sequence[] { allOn, bandsOnly, laddersOnly, lowPassOnly, highPassOnly,
                                middleBandAndHighPass, extremes, cornersAtTheEnds, nothingOn, allOn };
    const float amplitudes[] { 1.0f, 0.5f, 8.0f, 1.0f, 0.0f, 1.0f, 40.0f, 1.0f, 1.0f, 0.25f };
    constexpr size_t segmentLength = 2000;

    std::array<ReferenceEq, TParaEQ::maxGroup> reference;
    std::array<TParaEQ, TParaEQ::maxGroup> eqs;
    for (int e = 0; e < c.count; ++e)
    {
        reference[(size_t) e].prepare (c.rate);
        eqs[(size_t) e].prepare (c.rate);
        // A disabled reference returns its input untouched, so the disabled member of a group is
        // expected to leave its samples bit for bit as they were.
        reference[(size_t) e].enabled = eqs[(size_t) e].enabled = e != c.disabledIndex;
    }

    uint32_t seed = 7;
    size_t blockIndex = 0;

    for (size_t s = 0; s < std::size (sequence); ++s)
    {
        std::array<std::vector<float>, TParaEQ::maxGroup> left, right, refLeft, refRight;

        for (int e = 0; e < c.count; ++e)
        {
            const auto k = (size_t) e;
            // EQs start three steps apart and wrap round the ten settings: in the first segment EQ
            // 0 has allOn, EQ 1 lowPassOnly and EQ 2 extremes. Levels shift by one step per EQ
            // instead, so the pairing of setting and level differs between EQs.
            const auto& settings = sequence[(s + 3 * k) % std::size (sequence)];
            apply (reference[k], settings);
            apply (eqs[k], settings);

            const float amplitude = amplitudes[(s + k) % std::size (amplitudes)];
            left[k] = noise (segmentLength, seed++, amplitude);
            right[k] = noise (segmentLength, seed++, amplitude);
            refLeft[k] = left[k];
            refRight[k] = right[k];

            for (size_t i = 0; i < segmentLength; ++i)
                reference[k].process (refLeft[k][i], refRight[k][i]);
        }

        for (size_t i = 0; i < segmentLength;)
        {
            // The last block is cut to fit. With the default sizes a round is 884 samples, so the
            // first segment ends with 232 taken from the 512 entry, and the next starts at the
            // one-sample size. The list needs a nonzero size or i would never advance.
            const size_t n = std::min (blockSizes[blockIndex++ % blockSizes.size()], segmentLength - i);
            TParaEQ* group[TParaEQ::maxGroup];
            float* groupLeft[TParaEQ::maxGroup];
            float* groupRight[TParaEQ::maxGroup];
            for (int e = 0; e < c.count; ++e)
            {
                group[e] = &eqs[(size_t) e];
                groupLeft[e] = left[(size_t) e].data() + i;
                groupRight[e] = right[(size_t) e].data() + i;
            }
            TParaEQ::processGroup (group, groupLeft, groupRight, c.count, (int) n);
            i += n;
        }

        for (int e = 0; e < c.count; ++e)
        {
            const auto k = (size_t) e;
            for (size_t i = 0; i < segmentLength; ++i)
            {
                SCOPED_TRACE ("EQ " + std::to_string (e) + ", segment " + std::to_string (s) + ", sample " + std::to_string (i));
                ASSERT_EQ (bitsOf (left[k][i]), bitsOf (refLeft[k][i])) << left[k][i] << " vs " << refLeft[k][i];
                ASSERT_EQ (bitsOf (right[k][i]), bitsOf (refRight[k][i])) << right[k][i] << " vs " << refRight[k][i];
            }
        }
    }
}

TEST_P (TParaEQGroup, EachEqMatchesThePlainAlgorithm)
{
    withEachKernel ([] { checkGroup (GetParam()); });
}

// Covers every group size from 1 to 4, with odd counts that leave an EQ without a partner, and a
// disabled EQ in either position of the first pair.
INSTANTIATE_TEST_SUITE_P (TParaEQ, TParaEQGroup,
                          ::testing::Values (GroupCase { 1, -1, 44100.0f }, GroupCase { 2, -1, 48000.0f },
                                             GroupCase { 3, -1, 44100.0f }, GroupCase { 4, -1, 44100.0f },
                                             GroupCase { 4, -1, 96000.0f }, GroupCase { 4, 1, 44100.0f },
                                             GroupCase { 4, 0, 22050.0f }));

// The kernel runs its sections a sample apart; the shortest blocks only fill
// and drain that pipeline, without its steady loop.
TEST (TParaEQ, ShortBlocksMatchThePlainAlgorithm)
{
    withEachKernel ([]
    {
        for (int count = 1; count <= TParaEQ::maxGroup; ++count)
        {
            SCOPED_TRACE (std::to_string (count) + " EQs");
            // These sizes add up to 12, so a 2000-sample segment takes 166 rounds plus 2, 1, 3 and
            // 2. The next segment then starts with the 4.
            checkGroup (GroupCase { count, -1, 44100.0f }, { 2, 1, 3, 2, 4 });
        }
    });
}

// A null entry is passed over; the EQs around it still run.
TEST (TParaEQ, GroupPassesOverANullEntry)
{
    ReferenceEq reference;
    TParaEQ eq;
    reference.prepare (44100.0f);
    eq.prepare (44100.0f);
    reference.enabled = eq.enabled = true;
    apply (reference, allOn);
    apply (eq, allOn);

    auto left = noise (256, 3, 1.0f), right = noise (256, 4, 1.0f);
    auto refLeft = left, refRight = right;
    for (size_t i = 0; i < left.size(); ++i)
        reference.process (refLeft[i], refRight[i]);

    // A constant nonzero buffer shows writes made for the null entry, whether samples are cleared
    // or filtered. It serves as both channels, since neither may be written.
    std::vector<float> untouched (256, 0.5f);
    TParaEQ* group[] { nullptr, &eq };
    float* groupLeft[] { untouched.data(), left.data() };
    float* groupRight[] { untouched.data(), right.data() };
    TParaEQ::processGroup (group, groupLeft, groupRight, 2, 256);

    // Vector equality compares float values, so unlike the bit checks above it would accept +0
    // against -0.
    EXPECT_EQ (left, refLeft);
    EXPECT_EQ (right, refRight);
    EXPECT_EQ (untouched, std::vector<float> (256, 0.5f));
}

// Never sets enabled, so it relies on the EQ being disabled after prepare. The block call must
// then leave both buffers equal to the copies taken beforehand.
TEST (TParaEQ, DisabledBlockLeavesTheSamples)
{
    TParaEQ eq;
    eq.prepare (44100.0f);
    auto left = noise (100, 1, 1.0f), right = noise (100, 2, 1.0f);
    const auto inLeft = left, inRight = right;
    eq.processBlock (left.data(), right.data(), (int) left.size());
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}

} // namespace tParaEQBlockTest
