#pragma once

// The band filter of the effects' feedback loops and outputs: per channel a
// one-pole low-pass, then a one-pole high-pass of its output taken away from
// it. The complements are kept beside the coefficients so the per-sample step
// needs no subtraction for them.
class TBandFilter
{
public:
    // Sets both coefficients with their complements. The mappings pass
    // 20·2^(11·v)/sampleRate for each corner; at low rates that reaches past 2,
    // where a one-pole section runs away, so each is held to [0, 1] (1 lets
    // the signal through unfiltered).
    void set (float lowPassCoeff, float highPassCoeff) noexcept;

    // Low-pass wide open and both states cleared. The high-pass coefficient is
    // left as it was: every mapping that runs the filter sets both corners.
    void reset() noexcept;

    // One step of channel c (0 or 1): the band-limited sample.
    float run (int c, float x) noexcept
    {
        lpState[c] = lpCoeff * x + lpComplement * lpState[c] + 1.0e-15f;
        hpState[c] = hpCoeff * lpState[c] + hpComplement * hpState[c] + 1.0e-15f;
        return lpState[c] - hpState[c];
    }

    // Both channels in place.
    void run (float& left, float& right) noexcept
    {
        left = run (0, left);
        right = run (1, right);
    }

    float lpCoeff = 1.0f, lpComplement = 0.0f;
    float hpCoeff = 0.0f, hpComplement = 0.0f;
    float lpState[2] {};
    float hpState[2] {};
};
