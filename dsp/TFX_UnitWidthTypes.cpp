// The stereo and rhythm types of the effect unit: 23 "Widener", 24 "AutoPan", 25 "Tremelo" and 26 "Clampa".

#include "dsp/TFX_Unit.h"

void TFX_Unit::resetWidthState() noexcept {}

void TFX_Unit::mapWidth() noexcept {}

void TFX_Unit::doWidth (float, float) noexcept {}
