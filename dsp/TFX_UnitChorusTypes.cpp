// The chorus types of the effect unit: 7 "Chorus", 8 "Tape Chorus", 9 "Chorus / Delay" and 10 "Ensemble".

#include "dsp/TFX_Unit.h"

void TFX_Unit::resetChorusState() noexcept {}

void TFX_Unit::mapChorus() noexcept {}

void TFX_Unit::doChorus (float, float) noexcept {}
