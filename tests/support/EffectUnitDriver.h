#pragma once

#include "dsp/TFX_Unit.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace testing_support
{

// Driving an effect unit in tests the way the processor does: a unit on the
// heap (it is large), set per block, run per sample.

using Params = std::array<float, TFX_Unit::numParams>;

constexpr float unityVolume = 0.75f;
constexpr float wetOnly = 1.0f;
constexpr float centrePan = 0.5f;

inline std::unique_ptr<TFX_Unit> makeUnit (float sampleRate)
{
    auto unit = std::make_unique<TFX_Unit>();
    unit->init (sampleRate);
    return unit;
}

// Selects a type and its parameters at unity return, wet only, centre pan.
// The block in which the type changes is silent, so the second call stores
// the return level again.
inline void select (TFX_Unit& unit, int type, const Params& p, double bpm = 120.0)
{
    unit.setParameters (type, p.data(), unityVolume, wetOnly, centrePan, bpm);
    unit.setParameters (type, p.data(), unityVolume, wetOnly, centrePan, bpm);
}

// Runs the inputs through the unit sample by sample, with the settings of the
// last select.
inline Stereo run (TFX_Unit& unit, const std::vector<float>& inL, const std::vector<float>& inR)
{
    Stereo out { std::vector<float> (inL.size()), std::vector<float> (inL.size()) };
    for (std::size_t n = 0; n < inL.size(); ++n)
        unit.doFx (inL[n], inR[n], out.left[n], out.right[n]);
    return out;
}

// Runs the signal through the unit in place, in blocks of 256 with the
// settings stored before each, as the processor runs a unit; within a block
// the unit is called in pieces of the given sizes, taken in turn.
inline void runInBlocks (TFX_Unit& unit, int type, const Params& p, std::vector<float>& left, std::vector<float>& right,
                         const std::vector<int>& pieces = { 256 }, float mix = wetOnly, float pan = centrePan)
{
    constexpr std::size_t block = 256;
    const std::size_t length = std::min (left.size(), right.size());
    for (std::size_t start = 0; start < length;)
    {
        unit.setParameters (type, p.data(), unityVolume, mix, pan, 120.0);
        const std::size_t end = std::min (length, start + block);
        for (std::size_t k = 0; start < end; ++k)
        {
            const std::size_t size = std::min ((std::size_t) pieces[k % pieces.size()], end - start);
            unit.processBlock (left.data() + start, right.data() + start, (int) size);
            start += size;
        }
    }
}

// Index of the sample of largest magnitude (the first of equals).
inline int peakIndex (const std::vector<float>& x)
{
    int best = 0;
    for (int i = 1; i < (int) x.size(); ++i)
        if (std::abs (x[(std::size_t) i]) > std::abs (x[(std::size_t) best]))
            best = i;
    return best;
}

} // namespace testing_support
