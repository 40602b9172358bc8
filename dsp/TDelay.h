#pragma once

#include <vector>

// A stereo delay modelled on a tape loop. Every sample is recorded together
// with the position of a moving head, and the output is read 100 position
// units behind the head. The delay time sets the head's speed (headStep =
// 100 / delay in samples), not a read offset, so changing the delay speeds the
// tape up or slows it down and bends the pitch of what is already on it.
//
// The records live in fixed rings that the constructor sizes for the longest
// delay, so process() never allocates. A ring holds about one delay length of
// records, twice that during the first pass over the tape, when every sample
// is recorded twice.
class TDelay
{
public:
    static constexpr int defaultMaxDelaySamples = 262143;

    // Allocates the rings; call off the audio thread. The rings start empty, so
    // process() is silent until the first init().
    explicit TDelay (int maxDelaySamples = defaultMaxDelaySamples);

    // Resets the delay for a sample rate: head at 0, no feedback, filters clear.
    // Keeps only the oldest record of each channel (or a single 0 record).
    void init (float newSampleRate);

    // One stereo sample. The owner sets headStep (and feedback, crossFeed,
    // filterOn and the filter coefficients) before the block and at control rate.
    void process (float inL, float inR, float& outL, float& outR) noexcept;
    // numSamples stereo samples at the current settings, as many calls of
    // process() would give them (the outputs may not overlap the inputs).
    void processBlock (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept;

    bool resetting = false;
    bool sync = false;
    bool filterOn = false;

    float sampleRate = 44100.0f;
    float samplesPerMs = 44.1f;
    float invSampleRate = 1.0f / 44100.0f;
    float samplesPerBar = 88200.0f;

    float feedback[2] {};
    float crossFeed[2] {}; // left records the right output, right the left one

    double headStep[2] {};
    double headPos[2] {};

    // Per channel, the head position (increasing, oldest first) and value of
    // each record. The values are kept in single precision: everything recorded
    // is a float already, so nothing is lost and the rings stay a third smaller.
    std::vector<double> stamps[2];
    std::vector<float> values[2];

    float lpCoeff = 0.0f;
    float hpCoeff = 0.0f;
    float lpState[2] {};
    float hpState[2] {};

private:
    int ringSize = 0;
    int first[2] {}; // ring index of the oldest record
    int count[2] {}; // records held
};
