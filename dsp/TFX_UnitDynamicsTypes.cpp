// The dynamics types of the effect unit: 27 "Compressor" and 28 "Noise-Gate".

#include "dsp/TFX_Unit.h"

void TFX_Unit::resetDynamicsState() noexcept {}

void TFX_Unit::mapDynamics() noexcept {}

void TFX_Unit::doDynamics (float, float) noexcept {}
