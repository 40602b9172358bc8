#pragma once

// One send-effect unit. For now it lets its send through unchanged, at the
// return level, pan and mix of a unit with no effect.
class TFX_Unit
{
public:
    void init (float sampleRate);
    void setParameters (int type, const float* effectParameters, float volume, float mix, float pan, double bpm);
    void doFx (float inLeft, float inRight, float& outLeft, float& outRight);

private:
    float sampleRate = 44100.0f;
};
