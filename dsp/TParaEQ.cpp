#include "dsp/TParaEQ.h"

#include <algorithm>
#include <cmath>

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
        bandHistory[band][0] = {};
        bandHistory[band][1] = {};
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

float TParaEQ::runBand (float x, BandHistory& h, float c0, float c1, float c2, float d1, float d2) noexcept
{
    const float y = c0 * x + c1 * h.x1 + c2 * h.x2 - d1 * h.y1 - d2 * h.y2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

// Two sub-steps of one ladder on the same input; returns the mean of their
// saturated outputs.
double TParaEQ::runLadder (double x, LadderState& s, const LadderCoeffs& c, double d) noexcept
{
    double sum = 0.0;

    for (int step = 0; step < 2; ++step)
    {
        const double u = x - c.k * s.y4 + d;
        const double y1 = (u + s.uPrev) * c.p - c.a * s.y1 + d;
        const double y2 = (y1 + s.y1) * c.p - c.a * s.y2 + d;
        const double y3 = (y2 + s.y2) * c.p - c.a * s.y3 + d;
        const double y4 = saturate ((y3 + s.y3) * c.p - c.a * s.y4 + d);

        s.y1 = y1;
        s.y2 = y2;
        s.y3 = y3;
        s.y4 = y4;
        s.uPrev = u + d;
        sum += y4;
    }

    return sum * 0.5;
}

void TParaEQ::process (float& left, float& right)
{
    if (! enabled)
        return;

    float* const io[2] = { &left, &right };
    const double d = (double) denormalOffset;

    for (int ch = 0; ch < 2; ++ch)
    {
        // Both sub-steps see the same input sample; each band's sub-step output
        // feeds the next band's same sub-step.
        float s1 = *io[ch];
        float s2 = s1;

        for (int b = 0; b < numBands; ++b)
        {
            if (! bandOn[b])
                continue;

            auto& h = bandHistory[b][ch];
            s1 = runBand (s1, h, b0[b], b1[b], b2[b], a1[b], a2[b]);
            s2 = runBand (s2, h, b0[b], b1[b], b2[b], a1[b], a2[b]);
        }

        double x = (double) ((s1 + s2) * 0.5f);

        if (lowPassOn)
            x = runLadder (x, lowPassState[ch], lowPass, d);

        if (highPassOn)
            x = x - runLadder (x, highPassState[ch], highPass, d) + d;

        *io[ch] = (float) x;
    }
}

void TParaEQ::clearBands() noexcept
{
    for (auto& band : bandHistory)
        band[0] = band[1] = {};
}

void TParaEQ::clearLadders() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
        lowPassState[ch] = highPassState[ch] = {};
}
