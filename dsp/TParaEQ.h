#pragma once

// The parametric EQ of a layer or of the master: three peaking bands in series,
// then an optional low-pass and an optional high-pass four-pole ladder. It
// filters one stereo sample per call, in place.
//
// The whole filter runs at twice the host rate: the bands form one oversampled
// section and the ladders a second one; each section feeds the same input
// sample to two sub-steps and outputs the mean of the two results. The bands
// compute in single precision, the ladders in double precision.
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

    bool enabled = false;

    static constexpr int numBands = 3;

private:
    struct BandHistory
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    struct LadderState
    {
        double uPrev = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    };

    struct LadderCoeffs
    {
        double a = 0.0, k = 0.0, p = 0.0;
    };

    static float runBand (float x, BandHistory& h, float b0, float b1, float b2, float a1, float a2) noexcept;
    static double runLadder (double x, LadderState& s, const LadderCoeffs& c, double d) noexcept;
    LadderCoeffs ladderFor (float value) const noexcept;
    void clearBands() noexcept;
    void clearLadders() noexcept;

    float sampleRate = 44100.0f;
    bool lowPassOn = false;
    bool highPassOn = false;

    // Room for four bands keeps the arrays a power of two; three are used.
    float b0[4] {}, b1[4] {}, b2[4] {}, a1[4] {}, a2[4] {};
    BandHistory bandHistory[numBands][2];
    bool bandOn[numBands] {};

    // Added to every coefficient and every ladder stage so that the recursive
    // filters never decay into denormal numbers when the input falls silent.
    float denormalOffset = 1e-15f;

    LadderCoeffs lowPass, highPass;
    LadderState lowPassState[2], highPassState[2];
};
