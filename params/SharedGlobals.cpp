/*
 * Holds the program's single copy of the device settings.
 */
#include "params/SharedGlobals.h"

// Constant-initialised, so other static initialisers already read zeros here.
SharedDeviceSetup deviceSetup;
