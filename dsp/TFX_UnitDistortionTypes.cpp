// The distortion types of the effect unit: 16 "Distort" to 22 "Cabinet".

#include "dsp/TFX_Unit.h"

void TFX_Unit::resetDistortionState() noexcept {}

void TFX_Unit::mapDistortion() noexcept {}

void TFX_Unit::doDistortion (float, float) noexcept {}
