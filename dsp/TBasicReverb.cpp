#include "dsp/TBasicReverb.h"

#include "dsp/AvxSupport.h"
#include "dsp/FourLanes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #define KALEON_REVERB_SSE2 1
 #include <xmmintrin.h>
 #include <emmintrin.h>
#else
 #define KALEON_REVERB_SSE2 0
#endif

// The short fixed loops over combs and allpasses below are unrolled, so that
// their values stay in registers instead of small arrays on the stack.
#if defined(__GNUC__)
 #define KALEON_REVERB_UNROLL _Pragma ("GCC unroll 4")
#else
 #define KALEON_REVERB_UNROLL
#endif

// The wide helpers below take and return 32-byte vectors. They are always
// inlined, so no such value ever crosses a call, and the warning about the
// calling convention of those values without AVX does not apply.
#if defined(__clang__)
 #pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

// The block's steps are compiled into each version of it (plain and AVX), not
// called from one shared copy.
#if defined(__GNUC__)
 #define KALEON_REVERB_INLINE inline __attribute__ ((always_inline))
#else
 #define KALEON_REVERB_INLINE inline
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
constexpr int combsPerChannel = TBasicReverb::numCombs;
constexpr int allCombs = 2 * combsPerChannel;

// How far ahead of the comb positions the lines are fetched, in samples.
constexpr int floatsPerCacheLine = 16;
constexpr int prefetchAhead = 4 * floatsPerCacheLine;

// Eight floats to a vector, the width of the AVX build's registers.
using EightLanes = float __attribute__ ((vector_size (32)));

KALEON_REVERB_INLINE EightLanes eightOf (float x) noexcept
{
    return EightLanes { x, x, x, x, x, x, x, x };
}

#if KALEON_REVERB_SSE2
// Four combs' damping step for four samples. y holds each comb's four line
// samples and in its four inputs (one comb to a vector). The line samples are
// turned so that a vector holds one sample of the four combs, the states step
// sample by sample for the four combs in one instruction, and the states are
// turned back into each comb's run of four, which gives the comb's four
// writes. Every value is rounded as in the one-sample step, so both ways give
// the same bits.
struct QuadStep
{
    __m128 d, d2, fb, guard;

    KALEON_REVERB_INLINE void run (const __m128 (&y)[4], const __m128 (&in)[4], __m128& state, float* const (&w)[4], int t) const noexcept
    {
        __m128 x0 = y[0], x1 = y[1], x2 = y[2], x3 = y[3];
        _MM_TRANSPOSE4_PS (x0, x1, x2, x3);
        const __m128 bySample[4] { x0, x1, x2, x3 };

        __m128 states[4];
        KALEON_REVERB_UNROLL
        for (int k = 0; k < 4; ++k)
        {
            state = _mm_add_ps (_mm_add_ps (_mm_mul_ps (state, d), _mm_mul_ps (bySample[k], d2)), guard);
            states[k] = state;
        }

        _MM_TRANSPOSE4_PS (states[0], states[1], states[2], states[3]);
        KALEON_REVERB_UNROLL
        for (int k = 0; k < 4; ++k)
            _mm_storeu_ps (w[k] + t, _mm_add_ps (_mm_add_ps (_mm_mul_ps (states[k], fb), in[k]), guard));
    }
};

// The same step for eight combs in the AVX build, whose registers hold two
// quads: comb k and comb k + 4 share a vector, k in its low half and k + 4 in
// its high half. Every shuffle stays within a half, as the quads' do, and
// each lane is rounded as in the one-sample step.
struct OctetStep
{
    EightLanes d, d2, fb, guard;

    // The four-by-four turn of each half: comb by comb in, sample by sample
    // out, and back.
    static KALEON_REVERB_INLINE void turn (EightLanes (&v)[4]) noexcept
    {
        const EightLanes t0 = __builtin_shufflevector (v[0], v[1], 0, 8, 1, 9, 4, 12, 5, 13);
        const EightLanes t1 = __builtin_shufflevector (v[2], v[3], 0, 8, 1, 9, 4, 12, 5, 13);
        const EightLanes t2 = __builtin_shufflevector (v[0], v[1], 2, 10, 3, 11, 6, 14, 7, 15);
        const EightLanes t3 = __builtin_shufflevector (v[2], v[3], 2, 10, 3, 11, 6, 14, 7, 15);
        v[0] = __builtin_shufflevector (t0, t1, 0, 1, 8, 9, 4, 5, 12, 13);
        v[1] = __builtin_shufflevector (t0, t1, 2, 3, 10, 11, 6, 7, 14, 15);
        v[2] = __builtin_shufflevector (t2, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        v[3] = __builtin_shufflevector (t2, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    }

    // y: combs 0..7's four line samples; even, odd: the four inputs of the
    // even and the odd combs; state: the eight damping states in comb order;
    // w: the eight combs' write pointers.
    KALEON_REVERB_INLINE void run (const __m128 (&y)[8], __m128 even, __m128 odd, EightLanes& state, float* const* w, int t) const noexcept
    {
        EightLanes x[4];
        KALEON_REVERB_UNROLL
        for (int k = 0; k < 4; ++k)
            x[k] = __builtin_shufflevector (y[k], y[k + 4], 0, 1, 2, 3, 4, 5, 6, 7);
        turn (x);

        EightLanes states[4];
        KALEON_REVERB_UNROLL
        for (int k = 0; k < 4; ++k)
        {
            state = state * d + x[k] * d2 + guard;
            states[k] = state;
        }
        turn (states);

        // Combs k and k + 4 are both even or both odd.
        const EightLanes in[2] { __builtin_shufflevector (even, even, 0, 1, 2, 3, 0, 1, 2, 3),
                                 __builtin_shufflevector (odd, odd, 0, 1, 2, 3, 0, 1, 2, 3) };
        KALEON_REVERB_UNROLL
        for (int k = 0; k < 4; ++k)
        {
            const EightLanes out = states[k] * fb + in[k % 2] + guard;
            _mm_storeu_ps (w[k] + t, __builtin_shufflevector (out, out, 0, 1, 2, 3));
            _mm_storeu_ps (w[k + 4] + t, __builtin_shufflevector (out, out, 4, 5, 6, 7));
        }
    }
};
#endif

// Runs the combs of both channels side by side along a block. Each comb's
// damping state is a chain of dependent operations; the other combs' chains
// keep the processor busy while each waits for its own. sum[c][i] gets
// channel c's comb outputs added in comb order. As soon as the sums of a run
// of samples are complete, done (first, count) is called on them, so that a
// chain which needs them runs while the combs keep the processor busy.
struct CombRun
{
    float* lines; // the twenty lines, left combs then right combs
    int pos;      // write position before the block
    const int (&offset)[2][combsPerChannel]; // read offsets of the combs
    float (&state)[2][combsPerChannel];      // damping states of the combs
    float fb, d, d2;

    // Even combs of channel c take evenInput[c], odd combs oddInput[c]. The
    // wide version (for the AVX build) steps eight combs to a vector.
    template <bool wide, typename Done>
    KALEON_REVERB_INLINE void run (const float* const (&evenInput)[2], const float* const (&oddInput)[2], float* const (&sum)[2], int n,
                                   Done& done) const noexcept
    {
        constexpr auto stride = (std::size_t) TBasicReverb::combLineStride;
        constexpr int size = TBasicReverb::combLineSize;

        // Comb j of the run is comb j % combsPerChannel of channel j / combsPerChannel.
        float s[allCombs];
        const float* input[allCombs];
        for (int j = 0; j < allCombs; ++j)
        {
            const int c = j / combsPerChannel, k = j % combsPerChannel;
            s[j] = state[c][k];
            input[j] = k % 2 == 0 ? evenInput[c] : oddInput[c];
        }

        // The block goes in stretches in which no comb's read or write
        // position wraps round its line, so that inside a stretch every line
        // is walked with a plain pointer (at most allCombs + 2 stretches a
        // block).
        for (int i = 0; i < n;)
        {
            const int p = (pos + 1 + i) & combMask;
            int len = std::min (n - i, size - p);
            float* w[allCombs];
            const float* r[allCombs];
            bool fourApart = true; // every comb reads at least four samples behind its write

            for (int j = 0; j < allCombs; ++j)
            {
                const int o = offset[j / combsPerChannel][j % combsPerChannel];
                const int at = (p + o) & combMask;
                len = std::min (len, size - at);
                w[j] = lines + (std::size_t) j * stride + p;
                r[j] = lines + (std::size_t) j * stride + at;
                fourApart = fourApart && size - o >= 4;
            }

            int t = 0;

#if KALEON_REVERB_SSE2
            // Four samples at a time, four combs to a vector: combs 0-3 and
            // 4-7 of each channel, and the last two combs of the left channel
            // with the last two of the right as a fifth vector.
            if (fourApart)
            {
                constexpr int quads = combsPerChannel / 4;
                static_assert (combsPerChannel % 4 == 2, "the two channels' last two combs make one vector");
                constexpr int first = 4 * quads;
                const int last[4] { first, first + 1, combsPerChannel + first, combsPerChannel + first + 1 };

                const QuadStep step { _mm_set1_ps (d), _mm_set1_ps (d2), _mm_set1_ps (fb), _mm_set1_ps (denormalGuard) };
                const OctetStep octet { eightOf (d), eightOf (d2), eightOf (fb), eightOf (denormalGuard) };
                static_assert (quads == 2, "a channel's first eight combs make one wide vector");

                __m128 quadState[2][quads];
                EightLanes octetState[2];
                for (int c = 0; c < 2; ++c)
                {
                    if constexpr (wide)
                        std::memcpy (&octetState[c], s + c * combsPerChannel, sizeof (EightLanes));
                    else
                        for (int q = 0; q < quads; ++q)
                            quadState[c][q] = _mm_loadu_ps (s + c * combsPerChannel + 4 * q);
                }
                __m128 lastState = _mm_setr_ps (s[last[0]], s[last[1]], s[last[2]], s[last[3]]);

                float* const lastWrite[4] { w[last[0]], w[last[1]], w[last[2]], w[last[3]] };

                for (; t + 4 <= len; t += 4)
                {
                    // Between a comb's write and its read, the other combs
                    // and every other unit go through far more memory than
                    // the caches hold, so each line is fetched a few cache
                    // lines ahead of both of its positions (no further than
                    // the stretch's end), once a cache line.
                    if (t % floatsPerCacheLine == 0)
                    {
                        const int ahead = std::min (t + prefetchAhead, len - 1);
                        for (int j = 0; j < allCombs; ++j)
                        {
                            __builtin_prefetch (r[j] + ahead, 0);
                            __builtin_prefetch (w[j] + ahead, 1);
                        }
                    }

                    __m128 total[2];

                    KALEON_REVERB_UNROLL
                    for (int c = 0; c < 2; ++c)
                    {
                        total[c] = _mm_loadu_ps (sum[c] + i + t);

                        // The inputs of four combs: even, odd, even, odd.
                        const __m128 even = _mm_loadu_ps (evenInput[c] + i + t);
                        const __m128 odd = _mm_loadu_ps (oddInput[c] + i + t);
                        const __m128 in[4] { even, odd, even, odd };

                        if constexpr (wide)
                        {
                            const int j = c * combsPerChannel;
                            __m128 y[8];
                            KALEON_REVERB_UNROLL
                            for (int k = 0; k < 8; ++k)
                            {
                                y[k] = _mm_loadu_ps (r[j + k] + t);
                                total[c] = _mm_add_ps (total[c], y[k]);
                            }

                            octet.run (y, even, odd, octetState[c], w + j, t);
                            continue;
                        }

                        KALEON_REVERB_UNROLL
                        for (int q = 0; q < quads; ++q)
                        {
                            const int j = c * combsPerChannel + 4 * q;
                            __m128 y[4];
                            KALEON_REVERB_UNROLL
                            for (int k = 0; k < 4; ++k)
                            {
                                y[k] = _mm_loadu_ps (r[j + k] + t);
                                total[c] = _mm_add_ps (total[c], y[k]);
                            }

                            float* const quadWrite[4] { w[j], w[j + 1], w[j + 2], w[j + 3] };
                            step.run (y, in, quadState[c][q], quadWrite, t);
                        }
                    }

                    // The fifth vector; each channel's total takes its two
                    // combs last, in comb order.
                    __m128 y[4], x[4];
                    KALEON_REVERB_UNROLL
                    for (int k = 0; k < 4; ++k)
                    {
                        y[k] = _mm_loadu_ps (r[last[k]] + t);
                        x[k] = _mm_loadu_ps (input[last[k]] + i + t);
                    }
                    total[0] = _mm_add_ps (_mm_add_ps (total[0], y[0]), y[1]);
                    total[1] = _mm_add_ps (_mm_add_ps (total[1], y[2]), y[3]);
                    step.run (y, x, lastState, lastWrite, t);

                    KALEON_REVERB_UNROLL
                    for (int c = 0; c < 2; ++c)
                        _mm_storeu_ps (sum[c] + i + t, total[c]);

                    done (i + t, 4);
                }

                for (int c = 0; c < 2; ++c)
                {
                    if constexpr (wide)
                        std::memcpy (s + c * combsPerChannel, &octetState[c], sizeof (EightLanes));
                    else
                        for (int q = 0; q < quads; ++q)
                            _mm_storeu_ps (s + c * combsPerChannel + 4 * q, quadState[c][q]);
                }
                float lastStates[4];
                _mm_storeu_ps (lastStates, lastState);
                for (int k = 0; k < 4; ++k)
                    s[last[k]] = lastStates[k];
            }
#endif

            for (; t < len; ++t)
            {
                for (int c = 0; c < 2; ++c)
                {
                    float total = sum[c][i + t];
                    for (int j = c * combsPerChannel; j < (c + 1) * combsPerChannel; ++j)
                    {
                        const float y = r[j][t];
                        s[j] = s[j] * d + y * d2 + denormalGuard;
                        w[j][t] = s[j] * fb + input[j][i + t] + denormalGuard;
                        total += y;
                    }
                    sum[c][i + t] = total;
                }

                done (i + t, 1);
            }

            i += len;
        }

        for (int j = 0; j < allCombs; ++j)
            state[j / combsPerChannel][j % combsPerChannel] = s[j];
    }
};

// The band-limiting tone filter: a low-pass followed by the subtraction of a
// lower low-pass.
struct ToneCoeffs
{
    float oneMinusA, oneMinusB, a, b;
    float guard2;
};

// One channel's tone filter. Its two states are chains of dependent steps.
struct ToneFilter
{
    float s1, s2;

    KALEON_REVERB_INLINE explicit ToneFilter (const float (&state)[2]) noexcept : s1 (state[0]), s2 (state[1]) {}

    KALEON_REVERB_INLINE void save (float (&state)[2]) const noexcept
    {
        state[0] = s1;
        state[1] = s2;
    }

    KALEON_REVERB_INLINE float step (float sum, const ToneCoeffs& tone) noexcept
    {
        s1 = tone.a * (sum + denormalGuard) + tone.oneMinusA * s1 + denormalGuard;
        s2 = tone.b * s1 + tone.oneMinusB * s2 + tone.guard2;
        return s1 - s2;
    }
};

// Runs both channels' tone filters over the comb sums as the combs complete
// them, each sum replaced by the filter's output. The two channels' chains
// step side by side, and both overlap the combs' work.
struct ToneOnSums
{
    float* const (&sum)[2];
    const ToneCoeffs& tone;
    ToneFilter left, right;

    KALEON_REVERB_INLINE void operator() (int first, int count) noexcept
    {
        for (int t = first; t < first + count; ++t)
        {
            sum[0][t] = left.step (sum[0][t], tone);
            sum[1][t] = right.step (sum[1][t], tone);
        }
    }
};

template <typename Lanes>
KALEON_REVERB_INLINE Lanes loadRun (const float* p) noexcept
{
    Lanes v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename Lanes>
KALEON_REVERB_INLINE void storeRun (float* p, Lanes v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

// One channel's four allpasses in series along the piece, x in, out out. An
// allpass reads and writes one slot of its line per sample, and the slots of
// a stretch in which no position wraps round its line are all different, so
// the samples of such a stretch do not depend on each other: they go four (in
// the wide version eight) at a time, each lane through the steps of its
// sample alone, through all four allpasses before the next run of samples.
template <bool wide>
KALEON_REVERB_INLINE void runAllpasses (TBasicReverb::Allpass* chain, const float* x, float* out, int n) noexcept
{
    using Lanes = std::conditional_t<wide, EightLanes, FourLanes>;
    constexpr int width = (int) (sizeof (Lanes) / sizeof (float));

    float* line[4];
    int at[4], length[4]; // at: the slot last used
    float g[4];
    for (int k = 0; k < 4; ++k)
    {
        line[k] = chain[k].line.data();
        at[k] = chain[k].pos;
        length[k] = chain[k].length;
        g[k] = chain[k].feedback;
    }

    for (int i = 0; i < n;)
    {
        int len = n - i;
        float* slot[4];
        for (int k = 0; k < 4; ++k)
        {
            if (at[k] + 1 >= length[k])
                at[k] = -1; // the next slot is the first
            len = std::min (len, length[k] - 1 - at[k]);
            slot[k] = line[k] + at[k] + 1;
        }

        int t = 0;
        for (; t + width <= len; t += width)
        {
            Lanes v = loadRun<Lanes> (x + i + t);
            KALEON_REVERB_UNROLL
            for (int k = 0; k < 4; ++k)
            {
                const Lanes o = loadRun<Lanes> (slot[k] + t);
                storeRun (slot[k] + t, g[k] * o + v + denormalGuard);
                v = o - v;
            }
            storeRun (out + i + t, v * outputGain);
        }

        for (; t < len; ++t)
        {
            float v = x[i + t];
            for (int k = 0; k < 4; ++k)
            {
                const float o = slot[k][t];
                slot[k][t] = g[k] * o + v + denormalGuard;
                v = o - v;
            }
            out[i + t] = v * outputGain;
        }

        for (int k = 0; k < 4; ++k)
            at[k] += len;
        i += len;
    }

    for (int k = 0; k < 4; ++k)
        chain[k].pos = at[k];
}

// One piece of at most maxBlock samples (n >= 0).
template <bool wide>
KALEON_REVERB_INLINE void processPiece (TBasicReverb& reverb, const float* inL, const float* inR, const int* tapOffsetsL,
                                        const int* tapOffsetsR, float* outL, float* outR, int n) noexcept
{
    // Pre-delay: both tap lines record the left input.
    float tap[2][TBasicReverb::maxBlock];
    const int* const tapOffsets[2] { tapOffsetsL, tapOffsetsR };
    for (int c = 0; c < 2; ++c)
    {
        float* const line = reverb.tapLine[c].data();
        int p = reverb.tapPos[c];
        for (int i = 0; i < n; ++i)
        {
            p = (p + 1) & tapMask;
            line[p] = inL[i];
            tap[c][i] = line[(p + tapOffsets[c][i]) & tapMask];
        }
        reverb.tapPos[c] = p;
    }

    // Left combs take the dry input on even combs and the tap on odd ones; the
    // right combs the other way round.
    const float* const evenInput[2] { inL, tap[1] };
    const float* const oddInput[2] { tap[0], inR };

    float sum[2][TBasicReverb::maxBlock];
    std::fill_n (sum[0], n, 0.0f);
    std::fill_n (sum[1], n, 0.0f);
    float* const sums[2] { sum[0], sum[1] };

    // With the high-pass off (b = 0) the second state would only gather the
    // guard offsets, an integrator creeping towards a DC offset over minutes;
    // it stays at 0 instead, which is no denormal either.
    const ToneCoeffs tone { reverb.toneCoeff[0], reverb.toneCoeff[1], reverb.toneCoeff[2], reverb.toneCoeff[3],
                            reverb.toneCoeff[3] != 0.0f ? denormalGuard : 0.0f };
    ToneOnSums toneOnSums { sums, tone, ToneFilter (reverb.toneState[0]), ToneFilter (reverb.toneState[1]) };

    const CombRun combs { reverb.combLine (0), reverb.combPos, reverb.combOffset, reverb.combFilter, reverb.feedback, reverb.damp, reverb.damp2 };
    combs.run<wide> (evenInput, oddInput, sums, n, toneOnSums);

    toneOnSums.left.save (reverb.toneState[0]);
    toneOnSums.right.save (reverb.toneState[1]);

    runAllpasses<wide> (reverb.allpass, sum[0], outL, n);
    runAllpasses<wide> (reverb.allpass + 4, sum[1], outR, n);

    reverb.combPos = (reverb.combPos + n) & combMask;
}

void processPiecePlain (TBasicReverb& reverb, const float* inL, const float* inR, const int* tapOffsetsL,
                        const int* tapOffsetsR, float* outL, float* outR, int n) noexcept
{
    processPiece<false> (reverb, inL, inR, tapOffsetsL, tapOffsetsR, outL, outR, n);
}

#if KALEON_AVX_BUILD
KALEON_AVX_TARGET void processPieceAvx (TBasicReverb& reverb, const float* inL, const float* inR, const int* tapOffsetsL,
                                        const int* tapOffsetsR, float* outL, float* outR, int n) noexcept
{
    processPiece<true> (reverb, inL, inR, tapOffsetsL, tapOffsetsR, outL, outR, n);
}
#endif
} // namespace

void TBasicReverb::processBlock (const float* inL, const float* inR, const int* tapOffsetsL, const int* tapOffsetsR,
                                 float* outL, float* outR, int n) noexcept
{
    auto* const piece =
#if KALEON_AVX_BUILD
        AvxSupport::inUse() ? processPieceAvx :
#endif
                              processPiecePlain;

    // Longer blocks go in pieces of maxBlock, the size of the piece's buffers.
    for (; n > maxBlock; n -= maxBlock)
    {
        piece (*this, inL, inR, tapOffsetsL, tapOffsetsR, outL, outR, maxBlock);
        inL += maxBlock;
        inR += maxBlock;
        tapOffsetsL += maxBlock;
        tapOffsetsR += maxBlock;
        outL += maxBlock;
        outR += maxBlock;
    }

    piece (*this, inL, inR, tapOffsetsL, tapOffsetsR, outL, outR, std::max (n, 0));
}
