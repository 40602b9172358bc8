// The application's entry point.
#include "standalone/KaleonAppApplication.h"

START_JUCE_APPLICATION (KaleonAppApplication)
