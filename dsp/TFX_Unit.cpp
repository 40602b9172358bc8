#include "dsp/TFX_Unit.h"

void TFX_Unit::init (float rate)
{
    sampleRate = rate;
}

void TFX_Unit::setParameters (int, const float*, float, float, float, double) {}

void TFX_Unit::doFx (float inLeft, float inRight, float& outLeft, float& outRight)
{
    outLeft = inLeft;
    outRight = inRight;
}
