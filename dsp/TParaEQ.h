#pragma once

// The parametric EQ of a layer or of the master: three peaking bands in series,
// then an optional low-pass and an optional high-pass four-pole ladder,
// filtering stereo samples in place.
//
// The whole filter runs at twice the host rate: the bands form one oversampled
// section and the ladders a second one; each section feeds the same input
// sample to two sub-steps and outputs the mean of the two results. The bands
// compute in single precision, the ladders in double precision. The two
// channels are filtered side by side, and several EQs can be filtered
// together, which costs little more than one alone: each channel's chain of
// filters is a long run of dependent steps that leaves the processor waiting.
//
// Everything here runs on the audio thread except prepare, which the processor
// sequences itself; the class allocates nothing and takes no lock.
class TParaEQ
{
public:
    // Clears all filter memory and coefficients and disables the EQ and both
    // ladders. The band switches keep their values.
    void prepare (float sampleRate);

    // Takes a new host rate when it differs by 1 Hz or more; the filter memory
    // stays, and the coefficients follow at the next parameter update.
    void followSampleRate (float sampleRate);

    // band 0..2; gain, frequency and width are plain 0..1 parameter values.
    // Ignored while the EQ is disabled.
    void setParameters (int band, bool enabled, float gain, float frequency, float width);

    // Frequencies are plain 0..1 parameter values. Switching either ladder
    // clears the memory of both.
    void setPassFilters (bool lowPassEnabled, float lowPassFrequency, bool highPassEnabled, float highPassFrequency);

    // Filters one stereo sample in place; leaves it alone while disabled.
    void process (float& left, float& right);

    // Filters n stereo samples in place; the same result as process on each.
    void processBlock (float* left, float* right, int n);

    // Filters the blocks of up to maxGroup EQs (count of them, more are
    // ignored), each in place in its own buffers: the same result as
    // processBlock on each, in about the time of one. Null or disabled EQs
    // leave their samples alone. Every buffer must be distinct (no EQ's left
    // the same as its right, no buffer shared by two EQs).
    static constexpr int maxGroup = 4;
    static void processGroup (TParaEQ* const* eqs, float* const* left, float* const* right, int count, int n);

    bool enabled = false;

    static constexpr int numBands = 3;

private:
    // Filter memory of both channels side by side ([0] left, [1] right): the
    // two channels run in lock-step, one vector lane each.
    struct BandHistory
    {
        float x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
    };

    struct LadderState
    {
        double uPrev[2] {}, y1[2] {}, y2[2] {}, y3[2] {}, y4[2] {};
    };

    struct LadderCoeffs
    {
        double a = 0.0, k = 0.0, p = 0.0;
    };

    // The block filter, shared by every way in.
    struct Kernel;
    friend struct Kernel;
    LadderCoeffs ladderFor (float value) const noexcept;
    void clearBands() noexcept;
    void clearLadders() noexcept;

    float sampleRate = 44100.0f;
    bool lowPassOn = false;
    bool highPassOn = false;

    // Room for four bands keeps the arrays a power of two; three are used.
    float b0[4] {}, b1[4] {}, b2[4] {}, a1[4] {}, a2[4] {};
    BandHistory bandHistory[numBands];
    bool bandOn[numBands] {};

    // Added to every coefficient and every ladder stage so that the recursive
    // filters never decay into denormal numbers when the input falls silent.
    float denormalOffset = 1e-15f;

    LadderCoeffs lowPass, highPass;
    LadderState lowPassState, highPassState;
};
