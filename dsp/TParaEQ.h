#pragma once

// The parametric EQ of a layer or of the master: three peaking bands with low-
// and high-pass filters. For now it lets the signal through unchanged.
class TParaEQ
{
public:
    void prepare (float sampleRate);
    void followSampleRate (float sampleRate);
    void setParameters (int band, bool enabled, float gain, float frequency, float width);
    void setPassFilters (bool lowPassEnabled, float lowPassFrequency, bool highPassEnabled, float highPassFrequency);
    void process (float& left, float& right);

    bool enabled = false;

private:
    float sampleRate = 44100.0f;
};
