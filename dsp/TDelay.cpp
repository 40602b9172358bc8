#include "dsp/TDelay.h"

#include <algorithm>

namespace
{
// Position units between the head and the read point.
constexpr double readDistance = 100.0;

// Added to recordings and filter states so that nothing decays into denormals.
constexpr float denormalGuard = 1.0e-15f;

// Recorded feedback values are held here so that a feedback gain at or above 1
// saturates instead of running away.
constexpr float recordLimit = 100.0f;

// The first pass records every sample twice, so the longest delay needs two
// records per sample for one delay length; the margin covers the head crossing
// the read distance between two samples and the record kept by init().
int ringSizeFor (int maxDelaySamples) noexcept
{
    return 2 * (std::max (1, maxDelaySamples) + 1) + 16;
}
} // namespace

TDelay::TDelay (int maxDelaySamples)
    : ringSize (ringSizeFor (maxDelaySamples))
{
    for (int c = 0; c < 2; ++c)
    {
        stamps[c].assign ((size_t) ringSize, 0.0);
        values[c].assign ((size_t) ringSize, 0.0f);
    }
}

void TDelay::init (float newSampleRate)
{
    resetting = true;

    sampleRate = newSampleRate;
    invSampleRate = 1.0f / newSampleRate;
    samplesPerMs = newSampleRate / 1000.0f;
    samplesPerBar = 2.0f * newSampleRate;

    for (int c = 0; c < 2; ++c)
    {
        headStep[c] = 0.0;
        headPos[c] = 0.0;

        // The oldest record stays; it is dropped as soon as the read point
        // passes the first new record.
        if (count[c] > 0)
        {
            count[c] = 1;
        }
        else
        {
            first[c] = 0;
            stamps[c][0] = 0.0;
            values[c][0] = 0.0f;
            count[c] = 1;
        }

        feedback[c] = 0.0f;
        crossFeed[c] = 0.0f;
        lpState[c] = 0.0f;
        hpState[c] = 0.0f;
    }

    lpCoeff = 0.0f;
    hpCoeff = 0.0f;

    resetting = false;
}

void TDelay::append (int channel, double stamp, float value) noexcept
{
    auto& n = count[channel];

    // A full ring means the head moves slower than the longest delay allows;
    // the oldest record goes, as on a loop of tape too short for the delay.
    if (n == ringSize)
    {
        first[channel] = first[channel] + 1 == ringSize ? 0 : first[channel] + 1;
        --n;
    }

    int index = first[channel] + n;
    if (index >= ringSize)
        index -= ringSize;

    stamps[channel][(size_t) index] = stamp;
    values[channel][(size_t) index] = value;
    ++n;
}

float TDelay::readBehindHead (int channel) noexcept
{
    const double target = headPos[channel] - readDistance;
    const double* stamp = stamps[channel].data();
    const float* value = values[channel].data();
    auto& oldest = first[channel];
    auto& n = count[channel];

    auto next = [this] (int index) { return index + 1 == ringSize ? 0 : index + 1; };

    // Drop the records the read point has passed, keeping the one just behind it.
    while (n > 2 && target >= stamp[next (oldest)])
    {
        oldest = next (oldest);
        --n;
    }

    if (n <= 2)
        return 0.0f;

    const double sA = stamp[oldest];
    const double sB = stamp[next (oldest)];
    const double xA = value[oldest];
    const double xB = value[next (oldest)];

    // In normal running sA <= target < sB. The read point is older than
    // anything kept, with the stamps in order, only when the head runs too
    // slowly for the rings; holding the oldest value then keeps the output
    // inside what was recorded instead of extrapolating far beyond it. (The
    // record init() keeps may carry a stamp from before the reset; it is out
    // of order and interpolates as usual for the one sample until it goes.)
    if (sB == sA || (sB > sA && target < sA))
        return (float) xA;

    return (float) ((target - sA) * (xB - xA) / (sB - sA) + xA);
}

void TDelay::process (float inL, float inR, float& outL, float& outR) noexcept
{
    outL = 0.0f;
    outR = 0.0f;

    if (resetting || count[0] == 0 || count[1] == 0)
        return;

    headPos[0] += headStep[0];
    headPos[1] += headStep[1];

    const float in[2] { inL, inR };
    float y[2] {};

    for (int c = 0; c < 2; ++c)
    {
        // On the first pass over the tape there is nothing to play yet.
        if (headPos[c] < readDistance)
            append (c, headPos[c], in[c]);
        else
            y[c] = readBehindHead (c);
    }

    float x[2] {
        feedback[0] * y[0] + inL + crossFeed[0] * y[1] + denormalGuard,
        feedback[1] * y[1] + inR + crossFeed[1] * y[0] + denormalGuard,
    };

    for (int c = 0; c < 2; ++c)
    {
        x[c] = std::clamp (x[c], -recordLimit, recordLimit);

        if (filterOn)
        {
            // A low-pass minus a lower low-pass: a band-pass in the record path.
            lpState[c] = lpCoeff * x[c] + (1.0f - lpCoeff) * lpState[c] + denormalGuard;
            hpState[c] = hpCoeff * lpState[c] + (1.0f - hpCoeff) * hpState[c] + denormalGuard;
            x[c] = lpState[c] - hpState[c];
        }

        append (c, headPos[c], x[c]);
    }

    outL = y[0];
    outR = y[1];
}
