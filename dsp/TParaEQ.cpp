#include "dsp/TParaEQ.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define KALEON_EQ_SSE2 1
 #include <emmintrin.h>
#else
 #define KALEON_EQ_SSE2 0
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

inline double saturate (double y) noexcept
{
    y = std::clamp (y, -saturationLimit, saturationLimit);
    return y - 0.166666 * y * y * y;
}

//==============================================================================
// Vector lanes with the lane-wise arithmetic the filters need. Floats holds
// four lanes: the left and right channels of two EQs side by side, for the
// bands. Doubles holds two: the two channels of one EQ, for the ladders.
// Every operation rounds exactly as the same scalar operation would, so each
// channel computes bit for bit what a channel filtered on its own would.

#if KALEON_EQ_SSE2

struct Floats
{
    __m128 v;
};

struct Doubles
{
    __m128d v;
};

inline Floats operator+ (Floats a, Floats b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Floats operator- (Floats a, Floats b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Floats operator* (Floats a, Floats b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline Doubles operator+ (Doubles a, Doubles b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Doubles operator- (Doubles a, Doubles b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Doubles operator* (Doubles a, Doubles b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }

inline Floats splat (float x) noexcept { return { _mm_set1_ps (x) }; }
inline Doubles splat (double x) noexcept { return { _mm_set1_pd (x) }; }

inline Floats quad (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
inline float lane (Floats x, int i) noexcept
{
    alignas (16) float f[4];
    _mm_store_ps (f, x.v);
    return f[i];
}

// Lanes where mask is set take a, the others b.
inline Floats select (Floats mask, Floats a, Floats b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

inline Floats laneMask (bool a, bool b) noexcept
{
    const __m128i m = _mm_setr_epi32 (a ? -1 : 0, a ? -1 : 0, b ? -1 : 0, b ? -1 : 0);
    return { _mm_castsi128_ps (m) };
}

inline Doubles loadPair (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
inline void storePair (double* p, Doubles x) noexcept { _mm_storeu_pd (p, x.v); }

// The first and the second EQ of a Floats, widened.
inline Doubles lowerPair (Floats x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline Doubles upperPair (Floats x) noexcept { return { _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)) }; }

inline void splitToFloats (Doubles x, float& left, float& right) noexcept
{
    const __m128 f = _mm_cvtpd_ps (x.v);
    _mm_store_ss (&left, f);
    _mm_store_ss (&right, _mm_shuffle_ps (f, f, 1));
}

// saturate() on both lanes. maxpd and minpd return their second operand when
// either is NaN, so a NaN passes the clamp as it passes std::clamp.
inline Doubles saturate (Doubles y) noexcept
{
    const __m128d held = _mm_min_pd (_mm_set1_pd (saturationLimit), _mm_max_pd (_mm_set1_pd (-saturationLimit), y.v));
    return { _mm_sub_pd (held, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.166666), held), held), held)) };
}

#else

template <typename T, int N>
struct Lanes
{
    T v[N];
};

using Floats = Lanes<float, 4>;
using Doubles = Lanes<double, 2>;

template <typename T, int N, typename Op>
inline Lanes<T, N> laneWise (Lanes<T, N> a, Lanes<T, N> b, Op op) noexcept
{
    Lanes<T, N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = op (a.v[i], b.v[i]);
    return r;
}

template <typename T, int N> inline Lanes<T, N> operator+ (Lanes<T, N> a, Lanes<T, N> b) noexcept { return laneWise (a, b, [] (T x, T y) { return x + y; }); }
template <typename T, int N> inline Lanes<T, N> operator- (Lanes<T, N> a, Lanes<T, N> b) noexcept { return laneWise (a, b, [] (T x, T y) { return x - y; }); }
template <typename T, int N> inline Lanes<T, N> operator* (Lanes<T, N> a, Lanes<T, N> b) noexcept { return laneWise (a, b, [] (T x, T y) { return x * y; }); }

inline Floats splat (float x) noexcept { return { { x, x, x, x } }; }
inline Doubles splat (double x) noexcept { return { { x, x } }; }

inline Floats quad (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
inline float lane (Floats x, int i) noexcept { return x.v[i]; }

inline Floats select (Floats mask, Floats a, Floats b) noexcept
{
    return { { mask.v[0] != 0.0f ? a.v[0] : b.v[0], mask.v[1] != 0.0f ? a.v[1] : b.v[1],
               mask.v[2] != 0.0f ? a.v[2] : b.v[2], mask.v[3] != 0.0f ? a.v[3] : b.v[3] } };
}

inline Floats laneMask (bool a, bool b) noexcept { return { { a ? 1.0f : 0.0f, a ? 1.0f : 0.0f, b ? 1.0f : 0.0f, b ? 1.0f : 0.0f } }; }

inline Doubles loadPair (const double* p) noexcept { return { { p[0], p[1] } }; }
inline void storePair (double* p, Doubles x) noexcept { p[0] = x.v[0]; p[1] = x.v[1]; }

inline Doubles lowerPair (Floats x) noexcept { return { { (double) x.v[0], (double) x.v[1] } }; }
inline Doubles upperPair (Floats x) noexcept { return { { (double) x.v[2], (double) x.v[3] } }; }

inline void splitToFloats (Doubles x, float& left, float& right) noexcept
{
    left = (float) x.v[0];
    right = (float) x.v[1];
}

inline Doubles saturate (Doubles y) noexcept { return { { saturate (y.v[0]), saturate (y.v[1]) } }; }

#endif

// One band's memory of two EQs' channels, held in registers for a block.
struct BandLanes
{
    Floats x1, x2, y1, y2;
};

struct BandCoeffLanes
{
    Floats b0, b1, b2, a1, a2;
};

inline Floats runBand (Floats x, BandLanes& h, const BandCoeffLanes& c) noexcept
{
    const Floats y = c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 - c.a1 * h.y1 - c.a2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

struct LadderLanes
{
    Doubles uPrev, y1, y2, y3, y4;
};

struct LadderCoeffLanes
{
    Doubles a, k, p;
};

// Two sub-steps of one ladder in each of Count EQs on the same input; y gets
// the mean of each ladder's saturated outputs. The EQs' ladders are
// independent chains of dependent steps; running them stage by stage side by
// side lets the processor overlap the chains.
template <int Count>
inline void runLadders (const Doubles (&x)[Count], LadderLanes (&s)[Count], const LadderCoeffLanes (&c)[Count],
                        const Doubles (&d)[Count], Doubles (&y)[Count]) noexcept
{
    Doubles sum[Count];
    for (int e = 0; e < Count; ++e)
        sum[e] = splat (0.0);

    for (int step = 0; step < 2; ++step)
    {
        Doubles u[Count], y1[Count], y2[Count], y3[Count], y4[Count];

        for (int e = 0; e < Count; ++e)
            u[e] = x[e] - c[e].k * s[e].y4 + d[e];
        for (int e = 0; e < Count; ++e)
            y1[e] = (u[e] + s[e].uPrev) * c[e].p - c[e].a * s[e].y1 + d[e];
        for (int e = 0; e < Count; ++e)
            y2[e] = (y1[e] + s[e].y1) * c[e].p - c[e].a * s[e].y2 + d[e];
        for (int e = 0; e < Count; ++e)
            y3[e] = (y2[e] + s[e].y2) * c[e].p - c[e].a * s[e].y3 + d[e];
        for (int e = 0; e < Count; ++e)
            y4[e] = saturate ((y3[e] + s[e].y3) * c[e].p - c[e].a * s[e].y4 + d[e]);

        for (int e = 0; e < Count; ++e)
        {
            s[e].y1 = y1[e];
            s[e].y2 = y2[e];
            s[e].y3 = y3[e];
            s[e].y4 = y4[e];
            s[e].uPrev = u[e] + d[e];
            sum[e] = sum[e] + y4[e];
        }
    }

    for (int e = 0; e < Count; ++e)
        y[e] = sum[e] * splat (0.5);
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

// The bands of a group of up to four EQs run two EQs to a vector, and each
// EQ's ladders in a vector of their own. The groups' chains of dependent steps
// are independent of each other, so the processor overlaps them: four EQs
// take little longer than one.
//
// A band that is off in one EQ of a vector and on in the other runs for both,
// and the lanes of the EQ where it is off keep their input. Those lanes' band
// memory then holds values it would not have held; it is cleared whenever the
// band is switched on, so it never reaches an output.
template <int Count>
void TParaEQ::runGroup (TParaEQ* const* eqs, float* const* left, float* const* right, int n) noexcept
{
    static_assert (Count >= 1 && Count <= maxGroup, "one to four EQs");
    constexpr int pairs = (Count + 1) / 2;

    enum class BandRun { skip, all, mixed };

    // Settings and memory move into locals for the block, so the loop works
    // in registers rather than re-reading members every sample. A missing
    // second EQ of a pair is filtered as silence through zero coefficients.
    BandRun bandRun[pairs][numBands];
    Floats bandMask[pairs][numBands];
    BandCoeffLanes coeffs[pairs][numBands];
    BandLanes history[pairs][numBands];

    for (int p = 0; p < pairs; ++p)
    {
        const TParaEQ& a = *eqs[2 * p];
        const bool hasB = 2 * p + 1 < Count;
        const TParaEQ& b = hasB ? *eqs[2 * p + 1] : a;

        for (int k = 0; k < numBands; ++k)
        {
            const bool onA = a.bandOn[k];
            const bool onB = hasB && b.bandOn[k];
            bandRun[p][k] = ! onA && ! onB ? BandRun::skip : (onA == onB || ! hasB) ? BandRun::all : BandRun::mixed;
            bandMask[p][k] = laneMask (onA, onB);

            auto coeff = [&] (const float* ca, const float* cb) { return quad (ca[k], ca[k], hasB ? cb[k] : 0.0f, hasB ? cb[k] : 0.0f); };
            coeffs[p][k] = { coeff (a.b0, b.b0), coeff (a.b1, b.b1), coeff (a.b2, b.b2), coeff (a.a1, b.a1), coeff (a.a2, b.a2) };

            const auto& ha = a.bandHistory[k];
            const auto& hb = b.bandHistory[k];
            auto state = [&] (const float* sa, const float* sb) { return quad (sa[0], sa[1], hasB ? sb[0] : 0.0f, hasB ? sb[1] : 0.0f); };
            history[p][k] = { state (ha.x1, hb.x1), state (ha.x2, hb.x2), state (ha.y1, hb.y1), state (ha.y2, hb.y2) };
        }
    }

    bool lowActive[Count], highActive[Count];
    Doubles d[Count];
    LadderCoeffLanes lowCoeffs[Count], highCoeffs[Count];
    LadderLanes low[Count], high[Count];

    auto loadLadder = [] (const LadderState& s) -> LadderLanes
    {
        return { loadPair (s.uPrev), loadPair (s.y1), loadPair (s.y2), loadPair (s.y3), loadPair (s.y4) };
    };

    for (int e = 0; e < Count; ++e)
    {
        const TParaEQ& eq = *eqs[e];
        lowActive[e] = eq.lowPassOn;
        highActive[e] = eq.highPassOn;
        d[e] = splat ((double) eq.denormalOffset);
        lowCoeffs[e] = { splat (eq.lowPass.a), splat (eq.lowPass.k), splat (eq.lowPass.p) };
        highCoeffs[e] = { splat (eq.highPass.a), splat (eq.highPass.k), splat (eq.highPass.p) };
        low[e] = loadLadder (eq.lowPassState);
        high[e] = loadLadder (eq.highPassState);
    }

    bool anyLow = false, anyHigh = false;
    for (int e = 0; e < Count; ++e)
    {
        anyLow = anyLow || lowActive[e];
        anyHigh = anyHigh || highActive[e];
    }

    for (int i = 0; i < n; ++i)
    {
        // Both sub-steps see the same input sample; each band's sub-step
        // output feeds the next band's same sub-step.
        Floats s1[pairs], s2[pairs];
        for (int p = 0; p < pairs; ++p)
        {
            const int ea = 2 * p, eb = 2 * p + 1;
            const bool hasB = eb < Count;
            s1[p] = quad (left[ea][i], right[ea][i], hasB ? left[eb][i] : 0.0f, hasB ? right[eb][i] : 0.0f);
            s2[p] = s1[p];
        }

        for (int k = 0; k < numBands; ++k)
        {
            for (int p = 0; p < pairs; ++p)
            {
                if (bandRun[p][k] == BandRun::skip)
                    continue;

                const Floats t1 = runBand (s1[p], history[p][k], coeffs[p][k]);
                const Floats t2 = runBand (s2[p], history[p][k], coeffs[p][k]);

                if (bandRun[p][k] == BandRun::all)
                {
                    s1[p] = t1;
                    s2[p] = t2;
                }
                else
                {
                    s1[p] = select (bandMask[p][k], t1, s1[p]);
                    s2[p] = select (bandMask[p][k], t2, s2[p]);
                }
            }
        }

        Doubles x[Count];
        for (int p = 0; p < pairs; ++p)
        {
            const Floats mean = (s1[p] + s2[p]) * splat (0.5f);
            x[2 * p] = lowerPair (mean);
            if (2 * p + 1 < Count)
                x[2 * p + 1] = upperPair (mean);
        }

        // A ladder that is off in some of the EQs runs for all of them and
        // the others keep its input; its memory there is cleared when it is
        // switched on, so what it gathered meanwhile never reaches an output.
        if (anyLow)
        {
            Doubles y[Count];
            runLadders (x, low, lowCoeffs, d, y);
            for (int e = 0; e < Count; ++e)
                if (lowActive[e])
                    x[e] = y[e];
        }

        if (anyHigh)
        {
            Doubles y[Count];
            runLadders (x, high, highCoeffs, d, y);
            for (int e = 0; e < Count; ++e)
                if (highActive[e])
                    x[e] = x[e] - y[e] + d[e];
        }

        for (int e = 0; e < Count; ++e)
            splitToFloats (x[e], left[e][i], right[e][i]);
    }

    for (int p = 0; p < pairs; ++p)
    {
        for (int k = 0; k < numBands; ++k)
        {
            const auto& lanes = history[p][k];
            for (int side = 0; side < 2 && 2 * p + side < Count; ++side)
            {
                auto& h = eqs[2 * p + side]->bandHistory[k];
                auto store = [side] (float* to, Floats from)
                {
                    to[0] = lane (from, 2 * side);
                    to[1] = lane (from, 2 * side + 1);
                };
                store (h.x1, lanes.x1);
                store (h.x2, lanes.x2);
                store (h.y1, lanes.y1);
                store (h.y2, lanes.y2);
            }
        }
    }

    auto storeLadder = [] (LadderState& s, const LadderLanes& l)
    {
        storePair (s.uPrev, l.uPrev);
        storePair (s.y1, l.y1);
        storePair (s.y2, l.y2);
        storePair (s.y3, l.y3);
        storePair (s.y4, l.y4);
    };

    for (int e = 0; e < Count; ++e)
    {
        storeLadder (eqs[e]->lowPassState, low[e]);
        storeLadder (eqs[e]->highPassState, high[e]);
    }
}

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
        case 1: runGroup<1> (active, activeLeft, activeRight, n); break;
        case 2: runGroup<2> (active, activeLeft, activeRight, n); break;
        case 3: runGroup<3> (active, activeLeft, activeRight, n); break;
        case 4: runGroup<4> (active, activeLeft, activeRight, n); break;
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
