#include "TMonoDelay.h"

#include <algorithm>

namespace
{
constexpr float tiny = 1.0e-15f; // keeps lines and filter states out of denormal range
constexpr unsigned int lfoPhaseMask = (1u << 24) - 1u;
constexpr int clearedOnSelect = 16384;
}

TMonoDelay::TMonoDelay (const float* uniSineTable, float* lineL, float* lineR)
    : uniSine (uniSineTable), delayLineL (lineL), delayLineR (lineR)
{
}

void TMonoDelay::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        delayTime[c] = 0.0f;
        delayFeedback[c] = 0.0f;
        crossFeed[c] = 0.0f;
        targetTime[c] = 0.0f;
        glideTime[c] = 0.0f;
    }

    modDepth = 0.0f;
    lfoIncrement = 0;
    lfoPhase = 0;
    crossFeedOn = false;
    bandFilter.reset();
}

void TMonoDelay::clearLineStart() noexcept
{
    std::fill_n (delayLineL, clearedOnSelect, 0.0f);
    std::fill_n (delayLineR, clearedOnSelect, 0.0f);
}

void TMonoDelay::updateControl() noexcept
{
    lfoPhase = (lfoPhase + (unsigned int) lfoIncrement) & lfoPhaseMask;
    const float u = uniSine[(lfoPhase >> 8) & (unsigned int) (sineTableSize - 1)];
    const float m = 1.0f + modDepth * 0.125f * u;

    for (int c = 0; c < 2; ++c)
    {
        targetTime[c] = std::min (delayTime[c] * m, (float) maxDelaySamples);

        // Small changes glide by about 1 % of the distance per control sample;
        // a change by more than a factor of ten (the first target after a
        // reset, say) jumps so that a long glide never sweeps the pitch.
        float g = 0.99f * glideTime[c] + 0.00999999f * targetTime[c] + tiny;

        if (targetTime[c] > 10.0f * g || targetTime[c] < 0.1f * g)
            g = targetTime[c];

        glideTime[c] = g;
    }
}

void TMonoDelay::process (float inL, float inR, std::int64_t writeCounter, std::int64_t controlCounter,
                          float& outL, float& outR) noexcept
{
    if (controlCounter % controlInterval == 0)
        updateControl();

    // Read before write: a delay below one sample reaches a full line back.
    const float yL = readLinear (delayLineL, writeCounter, glideTime[0]);
    const float yR = readLinear (delayLineR, writeCounter, glideTime[1]);

    float xL = inL - delayFeedback[0] * yL;
    float xR = inR - delayFeedback[1] * yR;

    if (crossFeedOn)
    {
        xL -= crossFeed[0] * yR;
        xR -= crossFeed[1] * yL;
    }

    xL += tiny;
    xR += tiny;

    const auto pos = (std::size_t) (writeCounter & lineMask);
    delayLineL[pos] = bandFilter.run (0, xL);
    delayLineR[pos] = bandFilter.run (1, xR);

    outL = yL;
    outR = yR;
}
