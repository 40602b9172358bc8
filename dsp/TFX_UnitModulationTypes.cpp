// The modulation types of the effect unit: 11 "Flanger", 12 "Tape Flanger", 13 "Phaser", 14 "Ana. Phaser" and 15 "Ring-Mod".

#include "dsp/TFX_Unit.h"

void TFX_Unit::resetModulationState() noexcept {}

void TFX_Unit::mapModulation() noexcept {}

void TFX_Unit::doModulation (float, float) noexcept {}
