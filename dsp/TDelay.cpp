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

namespace
{
// One channel's ring and head, held in locals (registers) while a block runs;
// the rings themselves stay where they are.
struct Track
{
    double* stamp;
    float* value;
    int ringSize;
    int first; // ring index of the oldest record
    int count; // records held
    double headPos;
    float lp, hp;

    int next (int index) const noexcept { return index + 1 == ringSize ? 0 : index + 1; }

    void append (double newStamp, float newValue) noexcept
    {
        // A full ring means the head moves slower than the longest delay
        // allows; the oldest record goes, as on a loop of tape too short for
        // the delay.
        if (count == ringSize)
        {
            first = next (first);
            --count;
        }

        int index = first + count;
        if (index >= ringSize)
            index -= ringSize;

        stamp[index] = newStamp;
        value[index] = newValue;
        ++count;
    }

    float readBehindHead() noexcept
    {
        const double target = headPos - readDistance;

        // Drop the records the read point has passed, keeping the one just
        // behind it.
        while (count > 2 && target >= stamp[next (first)])
        {
            first = next (first);
            --count;
        }

        if (count <= 2)
            return 0.0f;

        const int second = next (first);
        const double sA = stamp[first];
        const double sB = stamp[second];
        const double xA = value[first];
        const double xB = value[second];

        // In normal running sA <= target < sB. The read point is older than
        // anything kept, with the stamps in order, only when the head runs too
        // slowly for the rings; holding the oldest value then keeps the output
        // inside what was recorded instead of extrapolating far beyond it.
        // (The record init() keeps may carry a stamp from before the reset; it
        // is out of order and interpolates as usual for the one sample until
        // it goes.)
        if (sB == sA || (sB > sA && target < sA))
            return (float) xA;

        return (float) ((target - sA) * (xB - xA) / (sB - sA) + xA);
    }

    // The output behind the head; on the first pass over the tape there is
    // nothing to play yet, and the input is recorded an extra time instead.
    float play (float in) noexcept
    {
        if (headPos < readDistance)
        {
            append (headPos, in);
            return 0.0f;
        }
        return readBehindHead();
    }

    // Records what goes back on the tape: held to the limit, through the
    // band-pass when it is on.
    void record (float x, bool filtered, float lpCoeff, float hpCoeff) noexcept
    {
        x = std::clamp (x, -recordLimit, recordLimit);

        if (filtered)
        {
            // A low-pass minus a lower low-pass: a band-pass in the record path.
            lp = lpCoeff * x + (1.0f - lpCoeff) * lp + denormalGuard;
            hp = hpCoeff * lp + (1.0f - hpCoeff) * hp + denormalGuard;
            x = lp - hp;
        }

        append (headPos, x);
    }
};
} // namespace

void TDelay::process (float inL, float inR, float& outL, float& outR) noexcept
{
    processBlock (&inL, &inR, &outL, &outR, 1);
}

void TDelay::processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
{
    if (resetting || count[0] == 0 || count[1] == 0)
    {
        std::fill_n (outL, numSamples, 0.0f);
        std::fill_n (outR, numSamples, 0.0f);
        return;
    }

    // Two named tracks (not an array indexed per channel) and the settings
    // in locals, so that the whole state stays in registers.
    Track left { stamps[0].data(), values[0].data(), ringSize, first[0], count[0], headPos[0], lpState[0], hpState[0] };
    Track right { stamps[1].data(), values[1].data(), ringSize, first[1], count[1], headPos[1], lpState[1], hpState[1] };
    const double stepL = headStep[0], stepR = headStep[1];
    const float feedL = feedback[0], feedR = feedback[1], crossL = crossFeed[0], crossR = crossFeed[1];
    const bool filtered = filterOn;
    const float lpC = lpCoeff, hpC = hpCoeff;

    for (int i = 0; i < numSamples; ++i)
    {
        left.headPos += stepL;
        right.headPos += stepR;

        const float yL = left.play (inL[i]);
        const float yR = right.play (inR[i]);

        left.record (feedL * yL + inL[i] + crossL * yR + denormalGuard, filtered, lpC, hpC);
        right.record (feedR * yR + inR[i] + crossR * yL + denormalGuard, filtered, lpC, hpC);

        outL[i] = yL;
        outR[i] = yR;
    }

    const Track* const tracks[2] { &left, &right };
    for (int c = 0; c < 2; ++c)
    {
        first[c] = tracks[c]->first;
        count[c] = tracks[c]->count;
        headPos[c] = tracks[c]->headPos;
        lpState[c] = tracks[c]->lp;
        hpState[c] = tracks[c]->hp;
    }
}
