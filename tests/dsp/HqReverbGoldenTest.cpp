#include <gtest/gtest.h>

#include "dsp/TFX_Unit.h"
#include "support/EffectUnitDriver.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Pins the exact output of the "HQ Reverb" type over two seconds of stereo
// output (a second of noise, then a second of silence for the tail) at a
// handful of settings and two rates. The reverb's inner loop is performance
// critical and gets reworked for speed; any such rework must leave every
// output sample bit for bit the same.
//
// Two guards: a plain sample-by-sample version of the type below, which the
// unit must match sample for sample, and FNV-1a hashes of the output's bit
// patterns, taken from an earlier plain implementation. A deliberate change of
// the reverb's sound has to change the plain version and regenerate the
// hashes.

namespace
{

using testing_support::Params;


struct GoldenCase
{
    const char* name;
    float sampleRate;
    Params params; // pre-delay, size, length, damp, spread, low-pass, high-pass, gate limit, gate hold, gate decay
    std::uint64_t expectedHash;
};

// How the unit is driven: one sample at a time through doFx, or through
// processBlock in pieces of these sizes between the stores of the settings.
enum class Drive
{
    perSample,
    wholeBlocks,   // 256 at once
    unevenPieces,  // 100 + 156
};

struct Output
{
    std::vector<float> left, right;
};

// The input: one second each of noise and silence.
Output testInput (float sampleRate)
{
    const auto length = (std::size_t) sampleRate;
    Output in { std::vector<float> (2 * length), std::vector<float> (2 * length) };
    const auto noiseL = testing_support::noise (length, 0.5f, 11u);
    const auto noiseR = testing_support::noise (length, 0.5f, 29u);
    std::copy (noiseL.begin(), noiseL.end(), in.left.begin());
    std::copy (noiseR.begin(), noiseR.end(), in.right.begin());
    return in;
}

Output renderHqReverb (const GoldenCase& c, Drive drive, std::size_t block = 256)
{
    auto io = testInput (c.sampleRate);
    auto& left = io.left;
    auto& right = io.right;
    const auto total = left.size();

    auto unit = std::make_unique<TFX_Unit>();
    unit->init (c.sampleRate);
    auto store = [&] { unit->setParameters (fxHqReverb, c.params.data(), 0.75f, 1.0f, 0.5f, 120.0); };
    store(); // selects the type: that block is silent
    store();

    // Blocks with the settings stored before each, as the processor does.
    for (std::size_t start = 0; start < total; start += block)
    {
        if (start > 0)
            store();
        const std::size_t end = std::min (total, start + block);
        switch (drive)
        {
            case Drive::perSample:
                for (std::size_t n = start; n < end; ++n)
                    unit->doFx (left[n], right[n], left[n], right[n]);
                break;
            case Drive::wholeBlocks:
                unit->processBlock (left.data() + start, right.data() + start, (int) (end - start));
                break;
            case Drive::unevenPieces:
            {
                const std::size_t middle = std::min (end, start + 100);
                unit->processBlock (left.data() + start, right.data() + start, (int) (middle - start));
                unit->processBlock (left.data() + middle, right.data() + middle, (int) (end - middle));
                break;
            }
        }
    }

    return io;
}

struct Run
{
    std::uint64_t hash = testing_support::bitHashStart;
    double energy = 0.0;
};

Run runHqReverb (const GoldenCase& c, Drive drive, std::size_t block = 256)
{
    const auto out = renderHqReverb (c, drive, block);

    Run run;
    for (std::size_t n = 0; n < out.left.size(); ++n)
    {
        run.hash = testing_support::bitHash (testing_support::bitHash (run.hash, out.left[n]), out.right[n]);
        run.energy += (double) out.left[n] * out.left[n] + (double) out.right[n] * out.right[n];
    }
    return run;
}

//==============================================================================
// A plain version of the type, one sample at a time, kept deliberately naive
// as the reference for the unit's block-wise reverb: every delay is a ring or
// a history read so many samples back, every filter one line of arithmetic in
// the unit's order of operations. The unit's optimised paths round every
// value exactly as these steps do, so the two agree bit for bit.
class PlainHqReverb
{
public:
    explicit PlainHqReverb (float rate)
        : sampleRate (rate)
    {
        const float k = rate / 44100.0f;
        for (auto& reverb : reverbs)
        {
            for (int c = 0; c < 2; ++c)
            {
                for (auto& comb : reverb.combs[c])
                    comb.line.assign (combRingSize, 0.0f);
                for (int i = 0; i < 4; ++i)
                {
                    const int length = (int) (k * (float) (allpassTuning[i] + c * stereoSpread) + 0.5f);
                    reverb.allpasses[c][i].line.assign ((std::size_t) std::clamp (length, 1, 8191), 0.0f);
                }
            }
            reverb.tapLine.assign (tapRingSize, 0.0f);
        }
    }

    // What the unit's setParameters does for the type, once before each
    // block; the comb drift is read at the last sample processed.
    void setParameters (const Params& p, float volume, float mix, float pan)
    {
        outputGain = volume < 0.001f ? 0.0f : std::pow (10.0f, (80.0f * volume - 60.0f) / 20.0f);
        panL = std::min (1.0f, 2.0f - 2.0f * pan);
        panR = std::min (1.0f, 2.0f * pan);
        wet = std::min (1.0f, 2.0f * mix);
        dry = std::min (1.0f, 2.0f - 2.0f * mix);

        preDelay = std::min (65535, (int) (std::exp2 (10.0f * p[0]) / 2000.0f * sampleRate + 1.0f));
        spread = std::min (65535, (int) (std::exp2 (13.0f * std::sqrt (p[4])) - 1.0f));

        // The comb lengths drift on two slow sines of the sample count; even
        // combs follow the first, odd combs the second.
        const float invRate = 1.0f / sampleRate;
        auto drift = [&] (float hz)
        {
            const double cycles = (double) counter * (double) (hz * invRate);
            return 1.0f + 0.002f * (float) std::sin (6.283185307179586 * (cycles - std::floor (cycles)));
        };
        const float driftEven = drift (0.0151973f);
        const float driftOdd = drift (0.0154094f);

        const float feedback = 0.65f + 0.249579f * std::log10 (1.0f + 20.0f * p[1]);
        const float damp = 0.55f * p[3];
        const float lengthScale = std::exp2 (8.0f * p[2] - 6.0f);

        float a = 2.0f * std::min (0.3f, 20.0f * std::exp2 (10.0f * p[5]) / sampleRate);
        if (a > 0.59f)
            a = 1.0f;
        float b = 2.0f * std::min (0.3f, 20.0f * std::exp2 (10.0f * p[6]) / sampleRate);
        if (b < 0.01f)
            b = 0.0f;

        for (int r = 0; r < 3; ++r)
        {
            auto& reverb = reverbs[r];
            reverb.feedback = feedback;
            reverb.damp = damp;
            reverb.lowPass = a;
            reverb.highPass = b;

            const float scale = lengthScale * sampleRate / 44100.0f * reverbSize[r];
            for (int c = 0; c < 2; ++c)
                for (int j = 0; j < 10; ++j)
                {
                    const float tuning = (float) (combTuning[j] + c * stereoSpread);
                    const int length = (int) (scale * tuning * (j % 2 == 0 ? driftEven : driftOdd) + 0.5f);
                    reverb.combs[c][j].length = std::clamp (length, 1, combRingSize - 1);
                }
        }

        gateThreshold = p[7] < 0.001f ? 0.0f : std::pow (10.0f, (60.0f * p[7] - 60.0f) / 20.0f);
        gateHold = std::exp2 (14.0f * p[8]) / 1000.0f * sampleRate;
        gateDecay = 1000.0f / (std::exp2 (14.0f * p[9]) * sampleRate);
    }

    void process (float& left, float& right)
    {
        ++counter;
        const float inL = left + tiny, inR = right + tiny;

        if (counter % 16 == 0)
            moveTaps();

        // Pre-delay: nothing before the first sample.
        inputL.push_back (inL);
        inputR.push_back (inR);
        const bool delayed = counter >= preDelay;
        const float dL = delayed ? inputL[(std::size_t) (counter - preDelay)] : 0.0f;
        const float dR = delayed ? inputR[(std::size_t) (counter - preDelay)] : 0.0f;

        float sumL = 0.0f, sumR = 0.0f;
        for (int r = 0; r < 3; ++r)
        {
            float outL, outR;
            reverbs[r].process (dL, dR, tapDelay[r == 0 ? 0 : 2], tapDelay[r == 0 ? 1 : 3], outL, outR);
            sumL += outL;
            sumR += outR;
        }

        const float yL = 0.577f * sumL + tiny;
        const float yR = 0.577f * sumR + tiny;

        // The right output comes later by the spread.
        reverbRight.push_back (yR);
        const float spreadR = counter >= spread ? reverbRight[(std::size_t) (counter - spread)] : 0.0f;

        const float gain = gate (std::max (std::abs (yL), std::abs (spreadR)));
        const float wetL = gain * yL, wetR = gain * spreadR;

        left = (wet * panL * wetL + dry * panL * inL) * outputGain + tiny;
        right = (wet * panR * wetR + dry * panR * inR) * outputGain + tiny;
    }

private:
    static constexpr float tiny = 1.0e-15f;
    static constexpr float guard = 1.0e-10f;
    static constexpr int combRingSize = 16384;
    static constexpr int tapRingSize = 16384;
    static constexpr int stereoSpread = 23;
    static constexpr int combTuning[10] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1680, 1046 };
    static constexpr int allpassTuning[4] { 556, 441, 341, 225 };
    static constexpr float reverbSize[3] { 1.0f, 1.1f, 0.9f };

    // The four input taps: their times, the triangle LFOs that move them and
    // the part of the time they sweep.
    static constexpr float tapMs[4] { 4.278031826f, 17.37917137f, 63.0f, 41.22425461f };
    static constexpr float tapStep[4] { 5.642177e-5f, 3.706845e-5f, 6.4e-5f, 4.573257e-5f };
    static constexpr float tapBase[4] { 0.949495f, 0.969697f, 0.969697f, 0.939394f };
    static constexpr float tapDepth[4] { 0.050505f, 0.030303f, 0.030303f, 0.060606f };

    // A comb: the line's output, low-passed by the damping, fed back.
    struct Comb
    {
        std::vector<float> line;
        int write = 0;
        int length = 1;
        float state = 0.0f;

        float process (float in, float feedback, float damp)
        {
            write = (write + 1) % combRingSize;
            const float y = line[(std::size_t) ((write - length + combRingSize) % combRingSize)];
            state = state * damp + y * (1.0f - damp) + guard;
            line[(std::size_t) write] = state * feedback + in + guard;
            return y;
        }
    };

    // A Freeverb allpass: a line of its own length, feedback 0.5.
    struct Allpass
    {
        std::vector<float> line;
        std::size_t at = 0;

        float process (float x)
        {
            if (++at >= line.size())
                at = 0;
            const float o = line[at];
            line[at] = 0.5f * o + x + guard;
            return o - x;
        }
    };

    struct Reverb
    {
        Comb combs[2][10];
        Allpass allpasses[2][4];
        std::vector<float> tapLine; // the left input, read at two taps
        int tapWrite = 0;
        float toneLow[2] {}, toneLower[2] {};
        float feedback = 0.0f, damp = 0.0f, lowPass = 0.0f, highPass = 0.0f;

        void process (float inL, float inR, int tapDelayL, int tapDelayR, float& outL, float& outR)
        {
            tapWrite = (tapWrite + 1) % tapRingSize;
            tapLine[(std::size_t) tapWrite] = inL;
            const float tapL = tapLine[(std::size_t) ((tapWrite - tapDelayL + tapRingSize) % tapRingSize)];
            const float tapR = tapLine[(std::size_t) ((tapWrite - tapDelayR + tapRingSize) % tapRingSize)];

            // Left: even combs take the input, odd combs the tap; right: the
            // other way round.
            const float even[2] { inL, tapR };
            const float odd[2] { tapL, inR };
            float* const out[2] { &outL, &outR };

            for (int c = 0; c < 2; ++c)
            {
                float sum = 0.0f;
                for (int j = 0; j < 10; ++j)
                    sum += combs[c][j].process (j % 2 == 0 ? even[c] : odd[c], feedback, damp);

                // A low-pass, less a lower low-pass; with the high-pass off
                // its state stays at 0.
                toneLow[c] = lowPass * (sum + guard) + (1.0f - lowPass) * toneLow[c] + guard;
                toneLower[c] = highPass * toneLow[c] + (1.0f - highPass) * toneLower[c] + (highPass != 0.0f ? guard : 0.0f);
                float x = toneLow[c] - toneLower[c];

                for (auto& allpass : allpasses[c])
                    x = allpass.process (x);

                *out[c] = x * 0.025f;
            }
        }
    };

    void moveTaps()
    {
        for (int i = 0; i < 4; ++i)
        {
            tapPhase[i] += tapStep[i];
            tapPhase[i] -= std::floor (tapPhase[i]);
            const float triangle = 1.0f - std::abs (2.0f * tapPhase[i] - 1.0f);
            const float time = sampleRate / 1000.0f * tapMs[i];
            tapDelay[i] = std::clamp ((int) (time * (tapBase[i] + tapDepth[i] * triangle) + 1.0f), 1, tapRingSize - 1);
        }
    }

    // The gate: a peak follower with a slow release opens it at the
    // threshold at once; it holds, then closes along a ramp unless the level
    // comes back. Returns the gain.
    float gate (float level)
    {
        gateEnv = gateEnv < level ? level : 0.9999f * gateEnv + 0.0001f * level + tiny;

        switch (gateState)
        {
            case GateState::closed:
                if (gateEnv >= gateThreshold)
                    gateState = GateState::opening;
                break;
            case GateState::opening:
                gateGain += 1.0f;
                if (gateGain >= 1.0f)
                {
                    gateGain = 1.0f;
                    gateState = GateState::holding;
                    gateHoldLeft = gateHold;
                }
                break;
            case GateState::holding:
                gateHoldLeft -= 1.0f;
                if (gateHoldLeft < 0.0f && gateEnv < gateThreshold)
                    gateState = GateState::closing;
                break;
            case GateState::closing:
                gateGain -= gateDecay;
                if (gateEnv > gateThreshold)
                    gateState = GateState::opening;
                if (gateGain <= 0.0f)
                {
                    gateGain = 0.0f;
                    gateState = GateState::closed;
                }
                break;
        }
        return gateGain;
    }

    float sampleRate;
    std::int64_t counter = -1;

    float outputGain = 0.0f, panL = 0.0f, panR = 0.0f, wet = 0.0f, dry = 0.0f;
    int preDelay = 1, spread = 1;
    std::vector<float> inputL, inputR, reverbRight;

    Reverb reverbs[3];
    float tapPhase[4] {};
    int tapDelay[4] { 1, 1, 1, 1 };

    enum class GateState { closed, opening, holding, closing };
    GateState gateState = GateState::closed;
    float gateThreshold = 0.0f, gateHold = 0.0f, gateDecay = 0.0f;
    float gateEnv = 0.0f, gateGain = 0.0f, gateHoldLeft = 0.0f;
};

// The plain version's output, with the settings stored before each block of
// 256 samples as the unit gets them.
Output renderPlainHqReverb (const GoldenCase& c)
{
    constexpr std::size_t block = 256;
    auto io = testInput (c.sampleRate);
    PlainHqReverb reverb (c.sampleRate);

    for (std::size_t n = 0; n < io.left.size(); ++n)
    {
        if (n % block == 0)
            reverb.setParameters (c.params, 0.75f, 1.0f, 0.5f);
        reverb.process (io.left[n], io.right[n]);
    }
    return io;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

class HqReverbGoldenOutput : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P (HqReverbGoldenOutput, MatchesReferenceBitForBit)
{
    const auto c = GetParam();

    for (auto drive : { Drive::perSample, Drive::wholeBlocks, Drive::unevenPieces })
    {
        SCOPED_TRACE (drive == Drive::perSample ? "per sample" : drive == Drive::wholeBlocks ? "blocks" : "uneven pieces");
        const auto run = runHqReverb (c, drive);
        EXPECT_GT (run.energy, 1.0e-6) << "the case should exercise an audible reverb";
        EXPECT_EQ (run.hash, c.expectedHash) << std::hex << "got 0x" << run.hash;
    }
}

TEST_P (HqReverbGoldenOutput, MatchesThePlainVersionSampleForSample)
{
    const auto c = GetParam();
    const auto unit = renderHqReverb (c, Drive::wholeBlocks);
    const auto plain = renderPlainHqReverb (c);
    ASSERT_EQ (unit.left.size(), plain.left.size());

    // The first difference says most; the rest would repeat it.
    for (std::size_t n = 0; n < unit.left.size(); ++n)
    {
        if (bitsOf (unit.left[n]) != bitsOf (plain.left[n]) || bitsOf (unit.right[n]) != bitsOf (plain.right[n]))
        {
            ADD_FAILURE() << "first difference at sample " << n << ": unit " << unit.left[n] << ", " << unit.right[n]
                          << ", plain " << plain.left[n] << ", " << plain.right[n];
            break;
        }
    }
}

// The unit works through a long block in pieces of its own; the result is the
// same as sample by sample.
TEST (HqReverbBlocks, LongBlocksMatchSampleBySample)
{
    const GoldenCase c { "Typical", 48000.0f, { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f }, 0 };
    for (std::size_t block : { 1000u, 4096u })
    {
        const auto bySample = runHqReverb (c, Drive::perSample, block);
        const auto byBlock = runHqReverb (c, Drive::wholeBlocks, block);
        EXPECT_GT (bySample.energy, 1.0e-6);
        EXPECT_EQ (byBlock.hash, bySample.hash) << block;
    }
}

std::string caseName (const ::testing::TestParamInfo<GoldenCase>& info)
{
    return info.param.name + std::string (info.param.sampleRate == 44100.0f ? "_44k" : "_96k");
}

void PrintTo (const GoldenCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.sampleRate << " Hz";
}

// Extremes (with the gate off at "all one", else it never opens), the middle,
// a typical setting, the gate opening and closing, and the longest pre-delay
// with the longest combs.
constexpr Params allZero { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
constexpr Params allOne { 1, 1, 1, 1, 1, 1, 1, 0, 1, 1 };
constexpr Params allHalf { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
constexpr Params typical { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f };
constexpr Params gated { 0.2f, 0.6f, 0.7f, 0.6f, 0.3f, 0.7f, 0.3f, 0.45f, 0.2f, 0.3f };
constexpr Params longestPreDelay { 1.0f, 0.9f, 1.0f, 0.1f, 0.8f, 0.5f, 0.4f, 0.0f, 0.5f, 0.5f };

INSTANTIATE_TEST_SUITE_P (HqReverb,
                          HqReverbGoldenOutput,
                          ::testing::Values (GoldenCase { "AllZero", 44100.0f, allZero, 0x277803b51dfe04d1ull },
                                             GoldenCase { "AllOne", 44100.0f, allOne, 0xda2caadf6bb8d2ecull },
                                             GoldenCase { "AllHalf", 44100.0f, allHalf, 0x5113c7675b179685ull },
                                             GoldenCase { "Typical", 44100.0f, typical, 0x74058c8f114e5535ull },
                                             GoldenCase { "Gated", 44100.0f, gated, 0x1d4607ad25558662ull },
                                             GoldenCase { "LongestPreDelay", 44100.0f, longestPreDelay, 0x9456073d3e021426ull },
                                             GoldenCase { "AllZero", 96000.0f, allZero, 0xeb50926c64afcf94ull },
                                             GoldenCase { "AllOne", 96000.0f, allOne, 0x68fb20fae73f9e39ull },
                                             GoldenCase { "AllHalf", 96000.0f, allHalf, 0xdf81f3b8541b5814ull },
                                             GoldenCase { "Typical", 96000.0f, typical, 0xe96c74fce9da705full },
                                             GoldenCase { "Gated", 96000.0f, gated, 0x68bc89ae44076807ull },
                                             GoldenCase { "LongestPreDelay", 96000.0f, longestPreDelay, 0xa1bd5259d4988bd3ull }),
                          caseName);

} // namespace
