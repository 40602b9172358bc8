// VST 2 host interface for JUCE's VST hosting, built on the free "fst" header.
//
// JUCE includes <pluginterfaces/vst2.x/aeffect.h> and <aeffectx.h> inside its
// own namespace Vst2. The free header matches the names JUCE uses, but three
// declarations differ from the binary layout that plug-ins are built against;
// each is renamed out of the way and declared here as plug-ins expect it:
//  - VstSpeakerArrangement has a flexible speaker array there, while JUCE
//    allocates and copies it as eight inline entries: JUCE would write past the
//    end of every arrangement it builds.
//  - VstPinProperties lacks its 48 reserved bytes there (80 bytes, not 128): a
//    plug-in that fills the whole struct would write past JUCE's stack buffer.
//  - The pin flags are all 0 there, so JUCE could never see a stereo output
//    pair and would split every described output into mono buses.
#pragma once

// The free header marks the names whose origin it has not documented as
// deprecated; JUCE uses several of them.
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif

#define VstSpeakerArrangement KaleonFstFlexibleSpeakerArrangement
#define VstPinProperties KaleonFstShortPinProperties
#define kVstPinIsActive KaleonFstPinIsActive
#define kVstPinIsStereo KaleonFstPinIsStereo
#define kVstPinUseSpeaker KaleonFstPinUseSpeaker
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char future[48];
};

enum
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};
