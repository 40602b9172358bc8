#include "dsp/TBasicReverb.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
 #define KALEON_REVERB_SSE2 1
 #include <xmmintrin.h>
 #include <emmintrin.h>
#else
 #define KALEON_REVERB_SSE2 0
#endif

namespace
{
// Freeverb's tunings at 44100 Hz, with two more combs per channel. The right
// channel is the left one spread by 23 samples, which decorrelates the two.
constexpr int leftCombTuning[TBasicReverb::numCombs] { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617, 1680, 1046 };
constexpr int leftAllpassTuning[4] { 556, 441, 341, 225 };
constexpr int stereoSpread = 23;

// Added to the comb and filter states and to the lines so that a dying tail
// never reaches denormal numbers, which are slow to compute.
constexpr float denormalGuard = 1.0e-10f;

constexpr float outputGain = 0.025f;

constexpr int combMask = TBasicReverb::combLineSize - 1;
constexpr int tapMask = TBasicReverb::tapLineSize - 1;

static_assert ((TBasicReverb::combLineSize & combMask) == 0, "comb lines wrap by mask");
static_assert ((TBasicReverb::tapLineSize & tapMask) == 0, "tap lines wrap by mask");
} // namespace

TBasicReverb::TBasicReverb()
    : combLines ((size_t) 2 * numCombs * combLineStride, 0.0f)
{
    for (auto& a : allpass)
        a.line.assign ((size_t) allpassLineSize, 0.0f);

    for (auto& line : tapLine)
        line.assign ((size_t) tapLineSize, 0.0f);
}

int TBasicReverb::combTuning (int channel, int comb) noexcept
{
    return leftCombTuning[comb] + channel * stereoSpread;
}

void TBasicReverb::setSampleRate (float sr)
{
    if (sr == 0.0f || sr == sampleRate)
        return;

    sampleRate = sr;
    const float k = sr / 44100.0f;
    std::fill (std::begin (lengthFactor), std::end (lengthFactor), 1.0f);

    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
        {
            const int tuning = combTuning (c, j);
            combOffset[c][j] = combLineSize - (int) (k * (float) tuning + 0.5f);
        }

        for (int i = 0; i < 4; ++i)
        {
            auto& a = allpass[c * 4 + i];
            const int tuning = leftAllpassTuning[i] + c * stereoSpread;
            a.length = std::clamp ((int) (k * (float) tuning + 0.5f), 1, allpassLineSize - 1);
            a.pos = 0;
            a.feedback = 0.5f;
        }
    }

    clear();
}

void TBasicReverb::clear() noexcept
{
    for (auto& channel : combFilter)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& channel : toneState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    for (auto& a : allpass)
        std::fill (a.line.begin(), a.line.end(), 0.0f);
    std::fill (combLines.begin(), combLines.end(), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        tapPos[c] = 0;
        std::fill (tapLine[c].begin(), tapLine[c].end(), 0.0f);
    }
}

void TBasicReverb::process (float inL, float inR, float& outL, float& outR) noexcept
{
    processBlock (&inL, &inR, &tapOffset[0], &tapOffset[1], &outL, &outR, 1);
}

namespace
{
// Runs the N combs of one channel side by side along a block. Each comb's
// damping state is a chain of dependent operations; the other combs' chains
// keep the processor busy while each waits for its own. sum[i] gets the
// combs' outputs added in comb order.
template <int N>
struct CombRun
{
    float* lines;
    int pos;           // write position before the block
    const int* offset; // read offsets of the combs
    float* state;      // damping states of the combs
    float fb, d, d2;

    void run (const float* evenInput, const float* oddInput, float* sum, int n) const noexcept
    {
        constexpr auto stride = (std::size_t) TBasicReverb::combLineStride;
        constexpr int size = TBasicReverb::combLineSize;
        float s[N];
        for (int j = 0; j < N; ++j)
            s[j] = state[j];

        // Even combs take one input, odd combs the other.
        const float* input[N];
        for (int j = 0; j < N; ++j)
            input[j] = j % 2 == 0 ? evenInput : oddInput;

        // The block goes in stretches in which no comb's read or write
        // position wraps round its line, so that inside a stretch every line
        // is walked with a plain pointer (at most N + 2 stretches a block).
        for (int i = 0; i < n;)
        {
            const int p = (pos + 1 + i) & combMask;
            int len = std::min (n - i, size - p);
            float* w[N];
            const float* r[N];
            bool fourApart = true; // every comb reads at least four samples behind its write

            for (int j = 0; j < N; ++j)
            {
                const int at = (p + offset[j]) & combMask;
                len = std::min (len, size - at);
                w[j] = lines + (std::size_t) j * stride + p;
                r[j] = lines + (std::size_t) j * stride + at;
                fourApart = fourApart && size - offset[j] >= 4;
            }

            int t = 0;

#if KALEON_REVERB_SSE2
            // Four samples at a time. Combs 0-3 and 4-7 go four to a vector:
            // their four samples are read as one run each and turned so that
            // a vector holds one sample of the four combs; the damping states
            // then step sample by sample for four combs in one instruction,
            // and the writes are turned back. The remaining combs read,
            // scale, write and sum four samples wide and step their states
            // one by one. Every value is rounded as in the one-sample step
            // below, so all ways give the same bits.
            if (fourApart)
            {
                constexpr int quads = N / 4;
                const __m128 dv = _mm_set1_ps (d), dv2 = _mm_set1_ps (d2), fbv = _mm_set1_ps (fb);
                const __m128 guard = _mm_set1_ps (denormalGuard);

                __m128 quadState[quads];
                for (int q = 0; q < quads; ++q)
                    quadState[q] = _mm_loadu_ps (s + 4 * q);

                for (; t + 4 <= len; t += 4)
                {
                    __m128 total = _mm_loadu_ps (sum + i + t);

                    // One sample's inputs of four combs: even, odd, even, odd.
                    const __m128 even = _mm_loadu_ps (evenInput + i + t);
                    const __m128 odd = _mm_loadu_ps (oddInput + i + t);
                    const __m128 early = _mm_unpacklo_ps (even, odd), late = _mm_unpackhi_ps (even, odd);
                    const __m128 in[4] { _mm_movelh_ps (early, early), _mm_movehl_ps (early, early),
                                         _mm_movelh_ps (late, late), _mm_movehl_ps (late, late) };

                    for (int q = 0; q < quads; ++q)
                    {
                        const int j = 4 * q;
                        __m128 y[4];
                        for (int k = 0; k < 4; ++k)
                        {
                            y[k] = _mm_loadu_ps (r[j + k] + t);
                            total = _mm_add_ps (total, y[k]);
                        }

                        __m128 x0 = y[0], x1 = y[1], x2 = y[2], x3 = y[3];
                        _MM_TRANSPOSE4_PS (x0, x1, x2, x3);
                        const __m128 bySample[4] { x0, x1, x2, x3 };

                        __m128 state = quadState[q];
                        __m128 out[4];
                        for (int k = 0; k < 4; ++k)
                        {
                            state = _mm_add_ps (_mm_add_ps (_mm_mul_ps (state, dv), _mm_mul_ps (bySample[k], dv2)), guard);
                            out[k] = _mm_add_ps (_mm_add_ps (_mm_mul_ps (state, fbv), in[k]), guard);
                        }
                        quadState[q] = state;

                        _MM_TRANSPOSE4_PS (out[0], out[1], out[2], out[3]);
                        for (int k = 0; k < 4; ++k)
                            _mm_storeu_ps (w[j + k] + t, out[k]);
                    }

                    for (int j = 4 * quads; j < N; ++j)
                    {
                        const __m128 y = _mm_loadu_ps (r[j] + t);
                        const __m128 u = _mm_mul_ps (y, dv2);

                        float a[4];
                        float sj = s[j];
                        sj = sj * d + _mm_cvtss_f32 (u) + denormalGuard;
                        a[0] = sj;
                        sj = sj * d + _mm_cvtss_f32 (_mm_shuffle_ps (u, u, 1)) + denormalGuard;
                        a[1] = sj;
                        sj = sj * d + _mm_cvtss_f32 (_mm_shuffle_ps (u, u, 2)) + denormalGuard;
                        a[2] = sj;
                        sj = sj * d + _mm_cvtss_f32 (_mm_shuffle_ps (u, u, 3)) + denormalGuard;
                        a[3] = sj;
                        s[j] = sj;

                        const __m128 states = _mm_setr_ps (a[0], a[1], a[2], a[3]);
                        const __m128 input = _mm_loadu_ps ((j % 2 == 0 ? evenInput : oddInput) + i + t);
                        _mm_storeu_ps (w[j] + t, _mm_add_ps (_mm_add_ps (_mm_mul_ps (states, fbv), input), guard));
                        total = _mm_add_ps (total, y);
                    }

                    _mm_storeu_ps (sum + i + t, total);
                }

                for (int q = 0; q < quads; ++q)
                    _mm_storeu_ps (s + 4 * q, quadState[q]);
            }
#endif

            for (; t < len; ++t)
            {
                float total = sum[i + t];
                for (int j = 0; j < N; ++j)
                {
                    const float y = r[j][t];
                    s[j] = s[j] * d + y * d2 + denormalGuard;
                    w[j][t] = s[j] * fb + input[j][i + t] + denormalGuard;
                    total += y;
                }
                sum[i + t] = total;
            }

            i += len;
        }

        for (int j = 0; j < N; ++j)
            state[j] = s[j];
    }
};

} // namespace

void TBasicReverb::processBlock (const float* inL, const float* inR, const int* tapOffsetsL, const int* tapOffsetsR,
                                 float* outL, float* outR, int n) noexcept
{
    // Longer blocks go in pieces of maxBlock, the size of the buffers below.
    for (; n > maxBlock; n -= maxBlock)
    {
        processBlock (inL, inR, tapOffsetsL, tapOffsetsR, outL, outR, maxBlock);
        inL += maxBlock;
        inR += maxBlock;
        tapOffsetsL += maxBlock;
        tapOffsetsR += maxBlock;
        outL += maxBlock;
        outR += maxBlock;
    }

    n = std::max (n, 0);

    // Pre-delay: both tap lines record the left input.
    float tap[2][maxBlock];
    const int* const tapOffsets[2] { tapOffsetsL, tapOffsetsR };
    for (int c = 0; c < 2; ++c)
    {
        float* const line = tapLine[c].data();
        int p = tapPos[c];
        for (int i = 0; i < n; ++i)
        {
            p = (p + 1) & tapMask;
            line[p] = inL[i];
            tap[c][i] = line[(p + tapOffsets[c][i]) & tapMask];
        }
        tapPos[c] = p;
    }

    // Left combs take the dry input on even combs and the tap on odd ones; the
    // right combs the other way round.
    const float* const evenInput[2] { inL, tap[1] };
    const float* const oddInput[2] { tap[0], inR };
    float* const out[2] { outL, outR };

    for (int c = 0; c < 2; ++c)
    {
        float sum[maxBlock];
        std::fill_n (sum, n, 0.0f);

        const CombRun<numCombs> combs { combLine (c * numCombs), combPos, combOffset[c], combFilter[c], feedback, damp, damp2 };
        combs.run (evenInput[c], oddInput[c], sum, n);

        // A low-pass followed by the subtraction of a lower low-pass.
        const float oneMinusA = toneCoeff[0], oneMinusB = toneCoeff[1], a = toneCoeff[2], b = toneCoeff[3];
        // With the high-pass off (b = 0) the second state would only gather
        // the guard offsets, an integrator creeping towards a DC offset over
        // minutes; it stays at 0 instead, which is no denormal either.
        const float guard2 = b != 0.0f ? denormalGuard : 0.0f;
        float s1 = toneState[c][0];
        float s2 = toneState[c][1];
        // The four allpasses' settings and positions are held in locals for
        // the block.
        Allpass* const chain = allpass + c * 4;
        float* line[4];
        int at[4], length[4];
        float g[4];
        for (int k = 0; k < 4; ++k)
        {
            line[k] = chain[k].line.data();
            at[k] = chain[k].pos;
            length[k] = chain[k].length;
            g[k] = chain[k].feedback;
        }

        for (int i = 0; i < n; ++i)
        {
            s1 = a * (sum[i] + denormalGuard) + oneMinusA * s1 + denormalGuard;
            s2 = b * s1 + oneMinusB * s2 + guard2;
            float x = s1 - s2;

            for (int k = 0; k < 4; ++k)
            {
                if (++at[k] >= length[k])
                    at[k] = 0;
                float* const slot = line[k] + at[k];
                const float o = *slot;
                *slot = g[k] * o + x + denormalGuard;
                x = o - x;
            }

            out[c][i] = x * outputGain;
        }

        for (int k = 0; k < 4; ++k)
            chain[k].pos = at[k];

        toneState[c][0] = s1;
        toneState[c][1] = s2;
    }

    combPos = (combPos + n) & combMask;
}
