#include "dsp/TParaEQ.h"

#include "dsp/AvxSupport.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__)
 #define KALEON_EQ_INLINE inline __attribute__ ((always_inline))
#else
 #define KALEON_EQ_INLINE inline
#endif

// The ladders' short loops over their vectors are unrolled, so that each
// vector's values live in registers or fixed slots rather than arrays walked
// by index.
#if defined(__GNUC__)
 #define KALEON_EQ_UNROLL _Pragma ("GCC unroll 8")
#else
 #define KALEON_EQ_UNROLL
#endif

// The kernel has an AVX version, whose registers hold two EQs' ladders where
// SSE2 holds one.
#define KALEON_EQ_AVX KALEON_AVX_BUILD
#if KALEON_EQ_AVX
 #include <immintrin.h>
#endif

// The helpers below take and return 32-byte vectors. They are always inlined,
// so no such value ever crosses a call, and the warning about the calling
// convention of those values without AVX does not apply.
#if defined(__clang__)
 #pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace
{
// The ladder's output stage saturates with y - y^3/6. That curve turns back at
// |y| = sqrt(2) and runs off to infinity beyond it, and as the saturated value
// is also the stage's stored state a hot input (a +6 dBFS sine is enough) would
// feed the overshoot back until the filter produces NaN. Holding the stage to
// the monotonic part of the curve caps the output at its peak of about 0.943
// and changes nothing for stage values inside the limit.
constexpr double saturationLimit = 1.4142135623730951;

//==============================================================================
// Vector lanes (the compilers' generic vectors): every operation rounds
// exactly as the same scalar operation would, so each channel computes bit
// for bit what a channel filtered on its own would.
template <typename T, int N>
struct VectorOf;

template <> struct VectorOf<float, 2> { typedef float type __attribute__ ((vector_size (8))); };
template <> struct VectorOf<float, 4> { typedef float type __attribute__ ((vector_size (16))); };
template <> struct VectorOf<float, 8> { typedef float type __attribute__ ((vector_size (32))); };
template <> struct VectorOf<double, 2> { typedef double type __attribute__ ((vector_size (16))); };
template <> struct VectorOf<double, 4> { typedef double type __attribute__ ((vector_size (32))); };

template <typename V>
constexpr int lanesOf = (int) (sizeof (V) / sizeof (V {}[0]));

template <typename V, typename E>
KALEON_EQ_INLINE V broadcast (E x) noexcept
{
    V v {};
    for (int i = 0; i < lanesOf<V>; ++i)
        v[i] = x;
    return v;
}

// The lanes where mask is set (all bits) take a, the others b.
template <typename V, typename M>
KALEON_EQ_INLINE V select (M mask, V a, V b) noexcept
{
    return (V) ((mask & (M) a) | (~mask & (M) b));
}

template <typename V>
using MaskOf = decltype (V {} > V {});

template <typename V>
KALEON_EQ_INLINE MaskOf<V> laneMask (const bool* on) noexcept
{
    MaskOf<V> m {};
    for (int i = 0; i < lanesOf<V>; ++i)
        m[i] = on[i] ? -1 : 0;
    return m;
}

// y - y^3/6 on the value held to ±saturationLimit, lane by lane. A NaN passes
// the clamp, as it passes std::clamp. The compilers turn the portable form
// into compares and blends rather than minpd and maxpd (which return their
// second operand when either is NaN, so they give the same result).
template <typename V>
KALEON_EQ_INLINE V saturateHeld (V held) noexcept
{
    return held - broadcast<V> (0.166666) * held * held * held;
}

template <typename V>
KALEON_EQ_INLINE V saturate (V y) noexcept
{
    const V top = broadcast<V> (saturationLimit);
    const V bottom = broadcast<V> (-saturationLimit);
    V held = top < y ? top : y;
    held = bottom > held ? bottom : held;
    return saturateHeld (held);
}

#if KALEON_EQ_AVX && defined(__SSE2__)
// The ladders' vectors take the processor's min and max instead: pairs in
// the plain version (and the AVX one's single EQ), fours in the AVX one.
using Doubles2 = VectorOf<double, 2>::type;

template <>
KALEON_EQ_INLINE Doubles2 saturate (Doubles2 y) noexcept
{
    return saturateHeld<Doubles2> (_mm_min_pd (_mm_set1_pd (saturationLimit), _mm_max_pd (_mm_set1_pd (-saturationLimit), y)));
}

// Four-wide ladder vectors exist only in the AVX version. The processor's
// builtins are named directly: gcc expands them where this is inlined, inside
// the AVX version, while the wrapper functions would have to be inlined into
// the shared steps, which are not compiled for AVX. (Clang checks a builtin's
// target where it is written, so its builds keep the portable form.)
#if ! defined(__clang__)
using Doubles4 = VectorOf<double, 4>::type;

template <>
KALEON_EQ_INLINE Doubles4 saturate (Doubles4 y) noexcept
{
    const Doubles4 top = broadcast<Doubles4> (saturationLimit);
    const Doubles4 bottom = broadcast<Doubles4> (-saturationLimit);
    return saturateHeld<Doubles4> (__builtin_ia32_minpd256 (top, __builtin_ia32_maxpd256 (bottom, y)));
}
#endif
#endif

// Widens the group's lanes, four or eight floats to a band vector, into its
// ladder vectors of two or four doubles, ladder vector V onwards: each ladder
// vector's lanes lie within one band vector.
template <typename Ladder, int ladderWidth, int bandWidth, int V, int ladders, typename Bands>
KALEON_EQ_INLINE void widen (const Bands* bands, Ladder* ladder) noexcept
{
    if constexpr (V < ladders)
    {
        constexpr int first = V * ladderWidth;
        constexpr int at = first % bandWidth;
        const Bands& b = bands[first / bandWidth];

        if constexpr (ladderWidth == bandWidth)
            ladder[V] = __builtin_convertvector (b, Ladder);
        else if constexpr (ladderWidth == 2)
            ladder[V] = __builtin_convertvector (__builtin_shufflevector (b, b, at, at + 1), Ladder);
        else
            ladder[V] = __builtin_convertvector (__builtin_shufflevector (b, b, at, at + 1, at + 2, at + 3), Ladder);

        widen<Ladder, ladderWidth, bandWidth, V + 1, ladders> (bands, ladder);
    }
}

// One band's memory of every EQ's channels, held in registers for a block.
template <typename V>
struct BandLanes
{
    V x1, x2, y1, y2;
};

template <typename V>
struct BandCoeffLanes
{
    V b0, b1, b2, a1, a2;
};

template <typename V>
KALEON_EQ_INLINE V runBand (V x, BandLanes<V>& h, const BandCoeffLanes<V>& c) noexcept
{
    const V y = c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

template <typename V>
struct LadderLanes
{
    V uPrev, y1, y2, y3, y4;
};

template <typename V>
struct LadderCoeffLanes
{
    V a, k, p;
};

// Two sub-steps of each of L ladder vectors, vector v on input x[v]; y gets
// the mean of each ladder's saturated outputs. The ladders are independent
// chains of dependent steps; running them stage by stage side by side lets
// the processor overlap the chains.
template <int L, typename V>
KALEON_EQ_INLINE void runLadders (const V* x, LadderLanes<V>* s, const LadderCoeffLanes<V>* c, const V* d, V* y) noexcept
{
    V sum[L];
    KALEON_EQ_UNROLL
    for (int v = 0; v < L; ++v)
        sum[v] = broadcast<V> (0.0);

    KALEON_EQ_UNROLL
    for (int step = 0; step < 2; ++step)
    {
        V u[L], y1[L], y2[L], y3[L], y4[L];

        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
            u[v] = x[v] - c[v].k * s[v].y4 + d[v];
        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
            y1[v] = (u[v] + s[v].uPrev) * c[v].p - c[v].a * s[v].y1 + d[v];
        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
            y2[v] = (y1[v] + s[v].y1) * c[v].p - c[v].a * s[v].y2 + d[v];
        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
            y3[v] = (y2[v] + s[v].y2) * c[v].p - c[v].a * s[v].y3 + d[v];
        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
            y4[v] = saturate ((y3[v] + s[v].y3) * c[v].p - c[v].a * s[v].y4 + d[v]);

        KALEON_EQ_UNROLL
        for (int v = 0; v < L; ++v)
        {
            s[v].y1 = y1[v];
            s[v].y2 = y2[v];
            s[v].y3 = y3[v];
            s[v].y4 = y4[v];
            s[v].uPrev = u[v] + d[v];
            sum[v] = sum[v] + y4[v];
        }
    }

    KALEON_EQ_UNROLL
    for (int v = 0; v < L; ++v)
        y[v] = sum[v] * broadcast<V> (0.5);
}

// Plain 0..1 frequency value to Hz: 20 Hz at 0, ten octaves up to 20480 Hz at 1.
inline float bandFrequency (float value) noexcept
{
    if (value > 1.0f)
        return 20480.0f;
    return 20.0f * std::pow (2.0f, 10.0f * std::max (0.0f, value));
}
} // namespace

void TParaEQ::prepare (float rate)
{
    sampleRate = rate;
    denormalOffset = 1e-15f;
    enabled = false;
    lowPassOn = false;
    highPassOn = false;

    for (int b = 0; b < 4; ++b)
        b0[b] = b1[b] = b2[b] = a1[b] = a2[b] = 0.0f;

    lowPass = {};
    highPass = {};
    clearBands();
    clearLadders();
}

void TParaEQ::followSampleRate (float rate)
{
    if (std::abs (rate - sampleRate) >= 1.0f)
    {
        sampleRate = rate;
        denormalOffset = 1e-15f;
    }
}

void TParaEQ::setParameters (int band, bool on, float gain, float frequency, float width)
{
    if (! enabled || band < 0 || band >= numBands)
        return;

    const float g = std::max (0.0f, gain);
    const float q = std::min (1.0f, std::max (0.0f, width));

    // Normalised to twice the host rate, where the bands run. The cap keeps the
    // centre below the top of the oversampled band at low host rates.
    const float fn = bandFrequency (frequency) / (2.0f * sampleRate);
    const float w = fn > 0.3f ? 1.8849541f : 6.28318f * fn;

    const float Q = std::pow (2.0f, 4.0f - 10.0f * q);                                    // 16 .. 1/64
    const float A = gain > 1.0f ? 3.1622777f : std::pow (10.0f, (40.0f * g - 20.0f) / 40.0f); // -20 .. +20 dB

    const float alpha = std::sin (w) / (2.0f * Q);
    const float a0 = 1.0f + alpha / A;
    const float d = denormalOffset;

    b0[band] = (1.0f + alpha * A) / a0 + d;
    b1[band] = -2.0f * std::cos (w) / a0 + d;
    b2[band] = (1.0f - alpha * A) / a0 + d;
    a1[band] = b1[band];
    a2[band] = (1.0f - alpha / A) / a0 + d;

    if (bandOn[band] != on)
    {
        bandOn[band] = on;
        bandHistory[band] = {};
    }
}

TParaEQ::LadderCoeffs TParaEQ::ladderFor (float value) const noexcept
{
    const double f = value > 1.0f ? 20480.0 : 20.0 * std::pow (2.0, 10.0 * std::max (0.0, (double) value));
    const double t = f / (double) sampleRate; // twice the cutoff normalised to the oversampled rate
    const double d = (double) denormalOffset;

    LadderCoeffs c;
    c.p = t * (2.0 - t);
    c.a = 2.0 * c.p - 1.0;
    c.k = 0.0; // no resonance: the feedback path carries only the offset
    c.p += d;
    c.a += d;
    c.k += d;
    return c;
}

void TParaEQ::setPassFilters (bool lowPassEnabled, float lowPassFrequency, bool highPassEnabled, float highPassFrequency)
{
    if (lowPassEnabled != lowPassOn || highPassEnabled != highPassOn)
        clearLadders();

    lowPassOn = lowPassEnabled;
    highPassOn = highPassEnabled;
    lowPass = ladderFor (lowPassFrequency);
    highPass = ladderFor (highPassFrequency);
}

// A group of up to four EQs runs side by side, two lanes (left, right) an EQ:
// the bands two EQs to a four-float vector (all four to an eight-float one in
// the AVX build), the ladders one EQ to a two-double vector (two EQs to a
// four-double one in the AVX build). The EQs' chains of dependent steps are
// independent of each other, so the processor overlaps them: four EQs take
// little longer than one.
//
// A band or ladder that is off in some EQs of a vector and on in others runs
// for all, and the lanes of the EQs where it is off keep their input. Those
// lanes' memory then holds values it would not have held; it is cleared
// whenever the band or ladder is switched on, so it never reaches an output.
// Lanes without an EQ filter silence through zero coefficients.
struct TParaEQ::Kernel
{
    // What a band or ladder does for the group: nothing (off in every EQ),
    // run for all, or run with the EQs where it is off keeping their input.
    enum class Run { skip, all, mixed };

    // The block's working copy of a group of Count EQs: bandWidth floats to a
    // band vector and ladderWidth doubles to a ladder vector. Channel c of EQ
    // e is lane 2e + c of the group, counted on across the vectors.
    //
    // Settings and memory move in here for the block, so the loop works in
    // registers rather than re-reading members every sample. Every step is
    // forced inline, so that it is compiled into each build of the loop (the
    // plain one and the AVX one) and the values stay in registers between
    // the steps.
    template <int Count, int bandWidth, int ladderWidth>
    struct Group
    {
        static_assert (Count >= 1 && Count <= maxGroup, "one to four EQs");

        using Bands = typename VectorOf<float, bandWidth>::type;
        using Ladder = typename VectorOf<double, ladderWidth>::type;
        using Narrow = typename VectorOf<float, ladderWidth>::type;
        static constexpr int lanes = 2 * Count;
        static constexpr int bandVectors = (lanes + bandWidth - 1) / bandWidth;
        static constexpr int ladders = (lanes + ladderWidth - 1) / ladderWidth;

        static Run runFor (int on) noexcept { return on == 0 ? Run::skip : on == Count ? Run::all : Run::mixed; }

        Run bandRun[numBands];
        MaskOf<Bands> bandMask[numBands][bandVectors];
        BandCoeffLanes<Bands> coeffs[numBands][bandVectors];
        BandLanes<Bands> history[numBands][bandVectors];

        // The low-pass ladders' vectors come first, then the high-pass ones',
        // so that both sets can also step side by side as one run.
        static constexpr int lowAt = 0, highAt = ladders;
        Run lowRun, highRun;
        MaskOf<Ladder> lowMask[ladders], highMask[ladders];
        Ladder d[2 * ladders];
        LadderCoeffLanes<Ladder> ladderCoeffs[2 * ladders];
        LadderLanes<Ladder> ladder[2 * ladders];

        KALEON_EQ_INLINE void loadBands (TParaEQ* const* eqs) noexcept
        {
            for (int k = 0; k < numBands; ++k)
            {
                bool on[bandVectors * bandWidth] {};
                int count = 0;

                for (int v = 0; v < bandVectors; ++v)
                {
                    coeffs[k][v] = BandCoeffLanes<Bands> {};
                    history[k][v] = BandLanes<Bands> {};
                }

                for (int e = 0; e < Count; ++e)
                {
                    const TParaEQ& eq = *eqs[e];
                    count += eq.bandOn[k] ? 1 : 0;

                    const auto& h = eq.bandHistory[k];
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const int g = 2 * e + ch, v = g / bandWidth, lane = g % bandWidth;
                        on[g] = eq.bandOn[k];
                        coeffs[k][v].b0[lane] = eq.b0[k];
                        coeffs[k][v].b1[lane] = eq.b1[k];
                        coeffs[k][v].b2[lane] = eq.b2[k];
                        coeffs[k][v].a1[lane] = eq.a1[k];
                        coeffs[k][v].a2[lane] = eq.a2[k];
                        history[k][v].x1[lane] = h.x1[ch];
                        history[k][v].x2[lane] = h.x2[ch];
                        history[k][v].y1[lane] = h.y1[ch];
                        history[k][v].y2[lane] = h.y2[ch];
                    }
                }

                bandRun[k] = runFor (count);
                for (int v = 0; v < bandVectors; ++v)
                    bandMask[k][v] = laneMask<Bands> (on + v * bandWidth);
            }
        }

        KALEON_EQ_INLINE void loadLadders (TParaEQ* const* eqs) noexcept
        {
            bool lowOn[ladders * ladderWidth] {}, highOn[ladders * ladderWidth] {};
            int lowCount = 0, highCount = 0;

            for (int v = 0; v < 2 * ladders; ++v)
            {
                d[v] = Ladder {};
                ladderCoeffs[v] = LadderCoeffLanes<Ladder> {};
                ladder[v] = LadderLanes<Ladder> {};
            }

            for (int e = 0; e < Count; ++e)
            {
                const TParaEQ& eq = *eqs[e];
                lowCount += eq.lowPassOn ? 1 : 0;
                highCount += eq.highPassOn ? 1 : 0;

                for (int ch = 0; ch < 2; ++ch)
                {
                    const int g = 2 * e + ch, v = g / ladderWidth, lane = g % ladderWidth;
                    lowOn[g] = eq.lowPassOn;
                    highOn[g] = eq.highPassOn;
                    const LadderCoeffs* coeffsFrom[2] { &eq.lowPass, &eq.highPass };
                    const LadderState* from[2] { &eq.lowPassState, &eq.highPassState };
                    const int at[2] { lowAt + v, highAt + v };
                    for (int which = 0; which < 2; ++which)
                    {
                        d[at[which]][lane] = (double) eq.denormalOffset;
                        ladderCoeffs[at[which]].a[lane] = coeffsFrom[which]->a;
                        ladderCoeffs[at[which]].k[lane] = coeffsFrom[which]->k;
                        ladderCoeffs[at[which]].p[lane] = coeffsFrom[which]->p;

                        LadderLanes<Ladder>* const to = &ladder[at[which]];
                        to->uPrev[lane] = from[which]->uPrev[ch];
                        to->y1[lane] = from[which]->y1[ch];
                        to->y2[lane] = from[which]->y2[ch];
                        to->y3[lane] = from[which]->y3[ch];
                        to->y4[lane] = from[which]->y4[ch];
                    }
                }
            }

            lowRun = runFor (lowCount);
            highRun = runFor (highCount);

            for (int v = 0; v < ladders; ++v)
            {
                lowMask[v] = laneMask<Ladder> (lowOn + v * ladderWidth);
                highMask[v] = laneMask<Ladder> (highOn + v * ladderWidth);
            }
        }

        // Sample i of every EQ's channels, into the band vectors' lanes.
        // gcc takes a lane written into a vector it has just zeroed for a read
        // of the vector before it was set, and warns; every lane is set here.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
        static KALEON_EQ_INLINE void gatherInput (float* const* left, float* const* right, int i, Bands (&s)[bandVectors]) noexcept
        {
            for (int v = 0; v < bandVectors; ++v)
                s[v] = Bands {};
            for (int e = 0; e < Count; ++e)
            {
                s[(2 * e) / bandWidth][(2 * e) % bandWidth] = left[e][i];
                s[(2 * e + 1) / bandWidth][(2 * e + 1) % bandWidth] = right[e][i];
            }
        }
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

        // The oversampled band section: both sub-steps see the same input
        // sample; each band's sub-step output feeds the next band's same
        // sub-step. The input becomes the mean of the two sub-steps' outputs.
        KALEON_EQ_INLINE void runBandSection (Bands (&s)[bandVectors]) noexcept
        {
            Bands s1[bandVectors], s2[bandVectors];
            for (int v = 0; v < bandVectors; ++v)
                s1[v] = s2[v] = s[v];

            for (int k = 0; k < numBands; ++k)
            {
                if (bandRun[k] == Run::skip)
                    continue;

                Bands t1[bandVectors], t2[bandVectors];
                for (int v = 0; v < bandVectors; ++v)
                    t1[v] = runBand (s1[v], history[k][v], coeffs[k][v]);
                for (int v = 0; v < bandVectors; ++v)
                    t2[v] = runBand (s2[v], history[k][v], coeffs[k][v]);

                for (int v = 0; v < bandVectors; ++v)
                {
                    s1[v] = bandRun[k] == Run::all ? t1[v] : select (bandMask[k][v], t1[v], s1[v]);
                    s2[v] = bandRun[k] == Run::all ? t2[v] : select (bandMask[k][v], t2[v], s2[v]);
                }
            }

            const Bands half = broadcast<Bands> (0.5f);
            for (int v = 0; v < bandVectors; ++v)
                s[v] = (s1[v] + s2[v]) * half;
        }

        // Sample i of every EQ's channels through the band section, widened
        // into the ladder vectors.
        KALEON_EQ_INLINE void runBandsOn (float* const* left, float* const* right, int i, Ladder (&x)[ladders]) noexcept
        {
            Bands s[bandVectors];
            gatherInput (left, right, i, s);
            runBandSection (s);
            widen<Ladder, ladderWidth, bandWidth, 0, ladders> (s, x);
        }

        // The ladder section, in two halves that run a sample apart: the
        // low-pass ladders, then the high-pass ones, whose output is their
        // input less the ladders' low-passed signal.
        KALEON_EQ_INLINE void takeLowPass (const Ladder (&y)[ladders], Ladder (&x)[ladders]) const noexcept
        {
            for (int v = 0; v < ladders; ++v)
                x[v] = lowRun == Run::all ? y[v] : select (lowMask[v], y[v], x[v]);
        }

        KALEON_EQ_INLINE void takeHighPass (const Ladder (&y)[ladders], Ladder (&x)[ladders]) const noexcept
        {
            for (int v = 0; v < ladders; ++v)
            {
                const Ladder z = x[v] - y[v] + d[highAt + v];
                x[v] = highRun == Run::all ? z : select (highMask[v], z, x[v]);
            }
        }

        KALEON_EQ_INLINE void runLowPass (Ladder (&x)[ladders]) noexcept
        {
            if (lowRun != Run::skip)
            {
                Ladder y[ladders];
                runLadders<ladders> (x, ladder + lowAt, ladderCoeffs + lowAt, d + lowAt, y);
                takeLowPass (y, x);
            }
        }

        KALEON_EQ_INLINE void runHighPass (Ladder (&x)[ladders]) noexcept
        {
            if (highRun != Run::skip)
            {
                Ladder y[ladders];
                runLadders<ladders> (x, ladder + highAt, ladderCoeffs + highAt, d + highAt, y);
                takeHighPass (y, x);
            }
        }

        // Both halves on their own samples: early through the low-pass
        // ladders, late through the high-pass ones. With both on, they step
        // stage by stage side by side as one run, so that the processor has
        // every ladder's chain in view at once rather than one half's chains
        // filling its window while the other half waits behind them.
        KALEON_EQ_INLINE void runPassFilters (Ladder (&early)[ladders], Ladder (&late)[ladders]) noexcept
        {
            if (lowRun == Run::skip || highRun == Run::skip)
            {
                runLowPass (early);
                runHighPass (late);
                return;
            }

            Ladder x[2 * ladders], y[2 * ladders];
            for (int v = 0; v < ladders; ++v)
            {
                x[lowAt + v] = early[v];
                x[highAt + v] = late[v];
            }

            runLadders<2 * ladders> (x, ladder, ladderCoeffs, d, y);

            Ladder lowOut[ladders], highOut[ladders];
            for (int v = 0; v < ladders; ++v)
            {
                lowOut[v] = y[lowAt + v];
                highOut[v] = y[highAt + v];
            }
            takeLowPass (lowOut, early);
            takeHighPass (highOut, late);
        }

        static KALEON_EQ_INLINE void copy (const Ladder (&from)[ladders], Ladder (&to)[ladders]) noexcept
        {
            for (int v = 0; v < ladders; ++v)
                to[v] = from[v];
        }

        // The ladder vectors' lanes, narrowed to floats, back to sample i of
        // every EQ's channels.
        static KALEON_EQ_INLINE void scatterOutput (const Ladder (&x)[ladders], float* const* left, float* const* right, int i) noexcept
        {
            Narrow out[ladders];
            for (int v = 0; v < ladders; ++v)
                out[v] = __builtin_convertvector (x[v], Narrow);

            for (int e = 0; e < Count; ++e)
            {
                left[e][i] = out[(2 * e) / ladderWidth][(2 * e) % ladderWidth];
                right[e][i] = out[(2 * e + 1) / ladderWidth][(2 * e + 1) % ladderWidth];
            }
        }

        // The memory goes back to the EQs after the block.
        KALEON_EQ_INLINE void store (TParaEQ* const* eqs) const noexcept
        {
            for (int e = 0; e < Count; ++e)
            {
                TParaEQ& eq = *eqs[e];

                for (int ch = 0; ch < 2; ++ch)
                {
                    const int g = 2 * e + ch;

                    for (int k = 0; k < numBands; ++k)
                    {
                        auto& h = eq.bandHistory[k];
                        const auto& from = history[k][g / bandWidth];
                        const int lane = g % bandWidth;
                        h.x1[ch] = from.x1[lane];
                        h.x2[ch] = from.x2[lane];
                        h.y1[ch] = from.y1[lane];
                        h.y2[ch] = from.y2[lane];
                    }

                    const int v = g / ladderWidth, lane = g % ladderWidth;
                    LadderState* to[2] { &eq.lowPassState, &eq.highPassState };
                    const LadderLanes<Ladder>* from[2] { &ladder[lowAt + v], &ladder[highAt + v] };
                    for (int which = 0; which < 2; ++which)
                    {
                        to[which]->uPrev[ch] = from[which]->uPrev[lane];
                        to[which]->y1[ch] = from[which]->y1[lane];
                        to[which]->y2[ch] = from[which]->y2[lane];
                        to[which]->y3[ch] = from[which]->y3[lane];
                        to[which]->y4[ch] = from[which]->y4[lane];
                    }
                }
            }
        }
    };

    template <int Count, int bandWidth, int ladderWidth>
    static KALEON_EQ_INLINE void run (TParaEQ* const* eqs, float* const* left, float* const* right, int n) noexcept
    {
        using G = Group<Count, bandWidth, ladderWidth>;

        G group;
        group.loadBands (eqs);
        group.loadLadders (eqs);

        // The three sections run a sample apart: each pass takes sample i
        // through the bands, sample i - 1 through the low-pass ladders and
        // sample i - 2 through the high-pass ones. The three are independent
        // chains of dependent steps, which the processor overlaps; each
        // sample still goes through exactly the same steps. (n > 0.)
        typename G::Ladder early[G::ladders]; // out of the bands, for the low-pass ladders
        typename G::Ladder late[G::ladders];  // out of the low-pass ladders, for the high-pass ones
        group.runBandsOn (left, right, 0, early);

        if (n > 1)
        {
            typename G::Ladder next[G::ladders];
            group.runBandsOn (left, right, 1, next);
            group.runLowPass (early);
            G::copy (early, late);
            G::copy (next, early);

            for (int i = 2; i < n; ++i)
            {
                group.runBandsOn (left, right, i, next);
                group.runPassFilters (early, late);
                G::scatterOutput (late, left, right, i - 2);
                G::copy (early, late);
                G::copy (next, early);
            }

            group.runHighPass (late);
            G::scatterOutput (late, left, right, n - 2);
        }

        group.runLowPass (early);
        group.runHighPass (early);
        G::scatterOutput (early, left, right, n - 1);

        group.store (eqs);
    }

    // Sixteen-byte vectors: four floats, two doubles.
    template <int Count>
    static void runPlain (TParaEQ* const* eqs, float* const* left, float* const* right, int n) noexcept
    {
        run<Count, 4, 2> (eqs, left, right, n);
    }

#if KALEON_EQ_AVX
    template <int Count>
    KALEON_AVX_TARGET static void runAvx (TParaEQ* const* eqs, float* const* left, float* const* right, int n) noexcept
    {
        // Thirty-two-byte vectors where the group fills them.
        run<Count, Count <= 2 ? 4 : 8, Count == 1 ? 2 : 4> (eqs, left, right, n);
    }
#endif

    template <int Count>
    static void dispatch (TParaEQ* const* eqs, float* const* left, float* const* right, int n) noexcept
    {
#if KALEON_EQ_AVX
        if (AvxSupport::inUse())
        {
            runAvx<Count> (eqs, left, right, n);
            return;
        }
#endif
        runPlain<Count> (eqs, left, right, n);
    }
};

void TParaEQ::process (float& left, float& right)
{
    processBlock (&left, &right, 1);
}

void TParaEQ::processBlock (float* left, float* right, int n)
{
    TParaEQ* self = this;
    processGroup (&self, &left, &right, 1, n);
}

void TParaEQ::processGroup (TParaEQ* const* eqs, float* const* left, float* const* right, int count, int n)
{
    // Disabled EQs leave their samples alone; the others run together.
    TParaEQ* active[maxGroup];
    float* activeLeft[maxGroup];
    float* activeRight[maxGroup];
    int m = 0;

    for (int e = 0; e < count && m < maxGroup; ++e)
    {
        if (eqs[e] != nullptr && eqs[e]->enabled)
        {
            active[m] = eqs[e];
            activeLeft[m] = left[e];
            activeRight[m] = right[e];
            ++m;
        }
    }

    if (n <= 0)
        return;

    switch (m)
    {
        case 1: Kernel::dispatch<1> (active, activeLeft, activeRight, n); break;
        case 2: Kernel::dispatch<2> (active, activeLeft, activeRight, n); break;
        case 3: Kernel::dispatch<3> (active, activeLeft, activeRight, n); break;
        case 4: Kernel::dispatch<4> (active, activeLeft, activeRight, n); break;
        default: break;
    }
}

void TParaEQ::clearBands() noexcept
{
    for (auto& band : bandHistory)
        band = {};
}

void TParaEQ::clearLadders() noexcept
{
    lowPassState = {};
    highPassState = {};
}
