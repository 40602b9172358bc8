// VST 2 host interface for JUCE's VST hosting, built on the free "fst" header.
//
// JUCE includes <pluginterfaces/vst2.x/aeffect.h> and <aeffectx.h> inside its
// own namespace Vst2. The free header matches the Steinberg names except for one
// struct: it declares VstSpeakerArrangement with a flexible speaker array, while
// JUCE allocates and copies it as if it held eight inline entries. Left as it is,
// JUCE writes past the end of every speaker arrangement it builds, so the free
// declaration is renamed out of the way and replaced by the fixed-size layout.
#pragma once

// The free header marks the names whose origin it has not documented as
// deprecated; JUCE uses several of them.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#define VstSpeakerArrangement KaleonFstFlexibleSpeakerArrangement
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};
