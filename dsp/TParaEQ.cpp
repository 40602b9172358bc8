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
// A pair of values, left channel and right channel, with the lane-wise
// arithmetic the filters need. Every operation rounds exactly as the same
// scalar operation would, so either channel computes bit for bit what a
// channel filtered on its own would.

#if KALEON_EQ_SSE2

struct Floats
{
    __m128 v; // lanes 0 and 1 used, 2 and 3 held at zero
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

inline Floats pair (float left, float right) noexcept { return { _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)) }; }

inline Floats loadPair (const float* p) noexcept { return { _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))) }; }
inline void storePair (float* p, Floats x) noexcept { _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (x.v)); }
inline Doubles loadPair (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
inline void storePair (double* p, Doubles x) noexcept { _mm_storeu_pd (p, x.v); }

inline void split (Floats x, float& left, float& right) noexcept
{
    _mm_store_ss (&left, x.v);
    _mm_store_ss (&right, _mm_shuffle_ps (x.v, x.v, 1));
}

inline Doubles toDoubles (Floats x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline Floats toFloats (Doubles x) noexcept { return { _mm_cvtpd_ps (x.v) }; }

// saturate() on both lanes. Rather than clamping before the curve, which
// would put the clamp on the filter's critical path, the curve runs on the
// unclamped value and lanes beyond the limit take the curve's value at the
// limit instead: the same result for every input, NaN included (a NaN fails
// both comparisons and passes through the curve, as it passes the clamp).
inline Doubles saturate (Doubles y) noexcept
{
    static constexpr double atTop = saturationLimit - 0.166666 * saturationLimit * saturationLimit * saturationLimit;
    static constexpr double atBottom = -saturationLimit - 0.166666 * -saturationLimit * -saturationLimit * -saturationLimit;

    const __m128d curve = _mm_sub_pd (y.v, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.166666), y.v), y.v), y.v));
    const __m128d above = _mm_cmpgt_pd (y.v, _mm_set1_pd (saturationLimit));
    const __m128d below = _mm_cmplt_pd (y.v, _mm_set1_pd (-saturationLimit));
    const __m128d pinned = _mm_or_pd (_mm_and_pd (above, _mm_set1_pd (atTop)), _mm_and_pd (below, _mm_set1_pd (atBottom)));
    return { _mm_or_pd (_mm_andnot_pd (_mm_or_pd (above, below), curve), pinned) };
}

#else

template <typename T>
struct Lanes
{
    T v[2];
};

using Floats = Lanes<float>;
using Doubles = Lanes<double>;

template <typename T> inline Lanes<T> operator+ (Lanes<T> a, Lanes<T> b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
template <typename T> inline Lanes<T> operator- (Lanes<T> a, Lanes<T> b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
template <typename T> inline Lanes<T> operator* (Lanes<T> a, Lanes<T> b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }

inline Floats splat (float x) noexcept { return { { x, x } }; }
inline Doubles splat (double x) noexcept { return { { x, x } }; }
inline Floats pair (float left, float right) noexcept { return { { left, right } }; }

template <typename T> inline Lanes<T> loadPair (const T* p) noexcept { return { { p[0], p[1] } }; }
template <typename T> inline void storePair (T* p, Lanes<T> x) noexcept { p[0] = x.v[0]; p[1] = x.v[1]; }

inline void split (Floats x, float& left, float& right) noexcept
{
    left = x.v[0];
    right = x.v[1];
}

inline Doubles toDoubles (Floats x) noexcept { return { { (double) x.v[0], (double) x.v[1] } }; }
inline Floats toFloats (Doubles x) noexcept { return { { (float) x.v[0], (float) x.v[1] } }; }

inline Doubles saturate (Doubles y) noexcept { return { { saturate (y.v[0]), saturate (y.v[1]) } }; }

#endif

// One band's memory of both channels, held in registers for a block.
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

// Two sub-steps of one ladder on the same input; returns the mean of their
// saturated outputs.
inline Doubles runLadder (Doubles x, LadderLanes& s, const LadderCoeffLanes& c, Doubles d) noexcept
{
    Doubles sum = splat (0.0);

    for (int step = 0; step < 2; ++step)
    {
        const Doubles u = x - c.k * s.y4 + d;
        const Doubles y1 = (u + s.uPrev) * c.p - c.a * s.y1 + d;
        const Doubles y2 = (y1 + s.y1) * c.p - c.a * s.y2 + d;
        const Doubles y3 = (y2 + s.y2) * c.p - c.a * s.y3 + d;
        const Doubles y4 = saturate ((y3 + s.y3) * c.p - c.a * s.y4 + d);

        s.y1 = y1;
        s.y2 = y2;
        s.y3 = y3;
        s.y4 = y4;
        s.uPrev = u + d;
        sum = sum + y4;
    }

    return sum * splat (0.5);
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

// Shared by process and processBlock, and inlined into each, so that the
// one-sample case compiles to straight-line code without the loop.
#if defined(__GNUC__)
 __attribute__ ((always_inline))
#endif
inline void TParaEQ::run (float* left, float* right, int n) noexcept
{
    if (! enabled || n <= 0)
        return;

    // Settings and memory move into locals for the block, so the loop works
    // in registers rather than re-reading members every sample.
    const bool lowPassActive = lowPassOn;
    const bool highPassActive = highPassOn;
    const Doubles d = splat ((double) denormalOffset);

    bool bandActive[numBands];
    BandCoeffLanes coeffs[numBands];
    BandLanes history[numBands];

    for (int b = 0; b < numBands; ++b)
    {
        bandActive[b] = bandOn[b];
        coeffs[b] = { splat (b0[b]), splat (b1[b]), splat (b2[b]), splat (a1[b]), splat (a2[b]) };
        const auto& h = bandHistory[b];
        history[b] = { loadPair (h.x1), loadPair (h.x2), loadPair (h.y1), loadPair (h.y2) };
    }

    const LadderCoeffLanes lowCoeffs { splat (lowPass.a), splat (lowPass.k), splat (lowPass.p) };
    const LadderCoeffLanes highCoeffs { splat (highPass.a), splat (highPass.k), splat (highPass.p) };

    auto loadLadder = [] (const LadderState& s) -> LadderLanes
    {
        return { loadPair (s.uPrev), loadPair (s.y1), loadPair (s.y2), loadPair (s.y3), loadPair (s.y4) };
    };

    LadderLanes low = loadLadder (lowPassState);
    LadderLanes high = loadLadder (highPassState);

    for (int i = 0; i < n; ++i)
    {
        // Both sub-steps see the same input sample; each band's sub-step output
        // feeds the next band's same sub-step.
        Floats s1 = pair (left[i], right[i]);
        Floats s2 = s1;

        for (int b = 0; b < numBands; ++b)
        {
            if (! bandActive[b])
                continue;

            s1 = runBand (s1, history[b], coeffs[b]);
            s2 = runBand (s2, history[b], coeffs[b]);
        }

        Doubles x = toDoubles ((s1 + s2) * splat (0.5f));

        if (lowPassActive)
            x = runLadder (x, low, lowCoeffs, d);

        if (highPassActive)
            x = x - runLadder (x, high, highCoeffs, d) + d;

        split (toFloats (x), left[i], right[i]);
    }

    for (int b = 0; b < numBands; ++b)
    {
        auto& h = bandHistory[b];
        storePair (h.x1, history[b].x1);
        storePair (h.x2, history[b].x2);
        storePair (h.y1, history[b].y1);
        storePair (h.y2, history[b].y2);
    }

    auto storeLadder = [] (LadderState& s, const LadderLanes& l)
    {
        storePair (s.uPrev, l.uPrev);
        storePair (s.y1, l.y1);
        storePair (s.y2, l.y2);
        storePair (s.y3, l.y3);
        storePair (s.y4, l.y4);
    };

    storeLadder (lowPassState, low);
    storeLadder (highPassState, high);
}

void TParaEQ::process (float& left, float& right)
{
    run (&left, &right, 1);
}

void TParaEQ::processBlock (float* left, float* right, int n)
{
    run (left, right, n);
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
