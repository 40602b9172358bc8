#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "dsp/TFX_Unit.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// What the benchmarks of the send-effect units share: the rate, the unit's
// return settings, the filter engine's settings, the test noise and a unit
// built outside the timing.
namespace EffectUnitBench
{

constexpr double sampleRate = 44100.0;
constexpr int noiseFrames = 1 << 15; // a multiple of every block size used
constexpr int warmUpFrames = 44100;

// Return settings of the unit: volume 0.75 is 0 dB, mix 0.5 is full wet plus
// full dry, pan 0.5 is centre.
constexpr float unityVolume = 0.75f;
constexpr float wetAndDry = 0.5f;
constexpr float centrePan = 0.5f;
constexpr double tempo = 120.0;

using Params = std::array<float, TFX_Unit::numParams>;

// The number of models of the filter engine (type 29): 0 (bypass) to 28.
constexpr int numFilterModels = 29;

// The filter engine's settings for model m: light drive 0.1, cutoff 0.6
// (1280 Hz), resonance 0.5, vowel 0.3, sine LFO at depth 0.3 and speed 0.7
// (about 0.86 Hz, free), mod wheel amount at its centre (none). The LFO keeps
// the smoothed cutoff moving, so the coefficients are worked out again at
// every control step.
constexpr Params filterParams (int model)
{
    return { ((float) model + 0.5f) / 29.99f, 0.1f, 0.6f, 0.5f, 0.3f, 0.0f, 0.3f, 0.7f, 0.0f, 0.5f };
}

struct Noise
{
    std::vector<float> left, right;
};

// Stereo white noise at -12 dBFS, the same samples in every run.
inline const Noise& noise()
{
    static const Noise n = []
    {
        std::mt19937 rng (20240601u);
        const float peak = std::pow (10.0f, -12.0f / 20.0f);
        std::uniform_real_distribution<float> dist (-peak, peak);

        Noise result;
        result.left.resize ((size_t) noiseFrames);
        result.right.resize ((size_t) noiseFrames);
        for (int i = 0; i < noiseFrames; ++i)
        {
            result.left[(size_t) i] = dist (rng);
            result.right[(size_t) i] = dist (rng);
        }
        return result;
    }();
    return n;
}

// A stereo block refilled from the noise before each call, processed in place.
class StereoBlock
{
public:
    explicit StereoBlock (int size) : frames (size), buffer (2, size) {}

    void refill() noexcept
    {
        const auto& n = noise();
        std::memcpy (buffer.getWritePointer (0), n.left.data() + offset, (size_t) frames * sizeof (float));
        std::memcpy (buffer.getWritePointer (1), n.right.data() + offset, (size_t) frames * sizeof (float));
        offset = (offset + frames) % noiseFrames;
    }

    const int frames;
    juce::AudioBuffer<float> buffer;

private:
    int offset = 0;
};

// One unit with its own lines and tables (about 15 MB), running `type` with
// `params`. The first call with a new type resets the unit and leaves its
// return silent for that block; that block is spent here.
inline std::unique_ptr<TFX_Unit> makeUnit (int type, const Params& params)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init ((float) sampleRate);
    unit->setParameters (type, params.data(), unityVolume, wetAndDry, centrePan, tempo);
    return unit;
}

} // namespace EffectUnitBench
