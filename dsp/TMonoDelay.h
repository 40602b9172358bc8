#pragma once

#include "dsp/TBandFilter.h"

#include <cstdint>

// The per-sample engine of the "Mono Delay" and "Stereo Delay" effects: two
// delay lines (left, right) whose read delays glide towards their set values,
// are lengthened by a slow sine LFO, are read with linear interpolation and
// feed back through a band filter, with optional cross-feed between the lines.
//
// The owning effect unit writes the public settings once per block and calls
// process() once per sample with its own counters, so every engine of the unit
// shares one notion of "control sample" and "write position". The lines belong
// to the owner (other effects of the unit use them too); process() never
// allocates.
class TMonoDelay
{
public:
    static constexpr int lineSize = 262144;
    static constexpr int lineMask = lineSize - 1;
    static constexpr int maxDelaySamples = lineMask;
    static constexpr int sineTableSize = 65536;
    static constexpr int controlInterval = 16;

    // uniSineTable: 65536 values 0.5 + 0.5·sin(2π·i/65536); lineL, lineR: two
    // lines of lineSize floats. All three are owned by the caller (the unit
    // shares them with its other effects) and outlive this object.
    TMonoDelay (const float* uniSineTable, float* lineL, float* lineR);

    // Starting state: no glide, LFO at phase 0, band filter open and cleared.
    // The settings written by the owner (delayTime, modDepth, lfoIncrement,
    // feedback, cross-feed) go back to 0 as well. Leaves the lines alone.
    void reset() noexcept;

    // Zeroes the first 16384 positions of both lines. Reads that reach back
    // past the last reset come out silent anyway (see process), so a full clear
    // of 2 MB is not needed when the effect is chosen.
    void clearLineStart() noexcept;

    // One stereo sample. inL, inR already carry the 1e-15 offset of the unit.
    // writeCounter is the write position of this sample (0 on the first sample
    // after a reset, counting up); the modulation and glide are worked out only
    // when controlCounter is a multiple of 16.
    void process (float inL, float inR, std::int64_t writeCounter, std::int64_t controlCounter,
                  float& outL, float& outR) noexcept;

    // Linear read of a line at `delay` samples behind writePos. Positions that
    // lie before writePos 0 have not been written since the reset and read 0.
    // mask: the ring's size − 1 (a power of two), the delay line's by default.
    // Inline: the chorus types read a dozen lines a sample through it.
    static float readLinear (const float* line, std::int64_t writePos, float delay, int mask = lineMask) noexcept
    {
        constexpr float tiny = 1.0e-15f;
        const int whole = (int) delay;
        const std::int64_t j = writePos - whole;

        if (j < 0)
            return 0.0f;

        const float a = line[j & mask];
        const float b = whole != writePos ? line[(j - 1) & mask] : 0.0f;
        return (b - a) * (delay - (float) whole + tiny) + a + tiny;
    }

    // Settings, written by the owner's mapping once per block.
    float delayTime[2] {};      // set delay of each line, in samples (>= 1)
    float modDepth = 0.0f;      // 0..1: the LFO lengthens the delay by up to 12.5 % of it
    int lfoIncrement = 0;       // LFO phase step per control sample, phase range 2^24
    float delayFeedback[2] {};  // subtracted: positive values invert the repeats
    float crossFeed[2] {};      // subtracted as well; [0] takes the right line into the left
    bool crossFeedOn = false;

    // Band filter in the feedback loop.
    TBandFilter bandFilter;

    // State.
    unsigned int lfoPhase = 0;  // in [0, 2^24)
    float targetTime[2] {};     // set delay times the modulation, capped at maxDelaySamples
    float glideTime[2] {};      // the delay actually read

    const float* lineLeft() const noexcept { return delayLineL; }
    const float* lineRight() const noexcept { return delayLineR; }

private:
    void updateControl() noexcept;

    const float* uniSine;
    float* delayLineL;
    float* delayLineR;
};
