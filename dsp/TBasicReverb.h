#pragma once

#include <cstddef>
#include <vector>

// A stereo reverberator in the manner of Freeverb: per channel ten parallel
// comb filters with a low-pass in their feedback, whose sum goes through a
// band-limiting tone filter and four allpasses in series. Alternate combs are
// fed from a pre-delay tap of the left input. The owner sets the tone,
// feedback, damping, comb delays and tap delays directly; the lines keep their
// contents through such changes, so the tail carries on.
//
// The lines are allocated by the constructor (off the audio thread) and never
// resized; process() does not allocate.
class TBasicReverb
{
public:
    static constexpr int combLineSize = 16384; // power of two: positions wrap by mask

    // The lines lie one cache line further apart than their size: at a
    // power-of-two distance the twenty writes of each sample all fall into
    // one cache set and keep evicting each other.
    static constexpr int combLineStride = combLineSize + 16;
    static constexpr int allpassLineSize = 8192;
    static constexpr int tapLineSize = 16384;
    static constexpr int numCombs = 10; // per channel

    struct Allpass
    {
        std::vector<float> line;
        int length = 1;
        int pos = 0;
        float feedback = 0.5f;
    };

    TBasicReverb();

    // Delay of comb j (0..9) of channel c (0 left, 1 right) at 44100 Hz.
    static int combTuning (int channel, int comb) noexcept;

    // Tunes the comb and allpass lengths for the rate and clears every line.
    // Does nothing for 0 or for the rate already tuned, so the tail survives.
    void setSampleRate (float sr);

    // Silences the reverb: clears every line and filter state, keeps the tuning.
    void clear() noexcept;

    // One sample, with the tap offsets in tapOffset.
    void process (float inL, float inR, float& outL, float& outR) noexcept;

    // n samples at once (in pieces of maxBlock); tapOffsetsL/R give each sample's tap
    // offsets. Exactly the output of n calls of process() with those offsets,
    // but each comb runs along the block on its own, so its line is read and
    // written as one short run of memory instead of one float among twenty
    // other lines per sample.
    static constexpr int maxBlock = 256;
    void processBlock (const float* inL, const float* inR, const int* tapOffsetsL, const int* tapOffsetsR,
                       float* outL, float* outR, int n) noexcept;

    // Comb line j of a channel: left combs are 0..9, right combs 10..19.
    float* combLine (int index) noexcept { return combLines.data() + (std::size_t) index * combLineStride; }

    float sampleRate = 0.0f; // 0 until the first tuning

    int combOffset[2][numCombs] {}; // combLineSize - comb delay: read position = write position + offset
    int combPos = 0;
    std::vector<float> combLines; // 20 lines of combLineSize, combLineStride apart

    float feedback = 0.0f;
    float damp = 0.0f;  // d
    float damp2 = 0.0f; // 1 - d
    float combFilter[2][numCombs] {};

    float toneCoeff[4] {}; // 1 - a, 1 - b, a, b
    float toneState[2][2] {};

    Allpass allpass[8]; // left 0..3, right 4..7

    std::vector<float> tapLine[2];
    int tapPos[2] {};
    int tapOffset[2] {}; // tapLineSize - tap delay; 0 reads the sample just written

    float lengthFactor[numCombs] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
};
