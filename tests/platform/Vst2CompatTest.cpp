#include <gtest/gtest.h>

#include <cstddef>

// JUCE includes the VST 2 headers inside its own namespace; do the same.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

TEST (Vst2Compat, SpeakerArrangementHoldsEightInlineSpeakers)
{
    // JUCE allocates, copies and fills arrangements as this fixed layout; the
    // free header's flexible array would make every one of them too short.
    EXPECT_EQ (offsetof (Vst2::VstSpeakerArrangement, speakers), 2 * sizeof (int));
    EXPECT_EQ (sizeof (Vst2::VstSpeakerArrangement),
               2 * sizeof (int) + 8 * sizeof (Vst2::VstSpeakerProperties));
    EXPECT_GE (sizeof (Vst2::VstSpeakerProperties), 100u);
}

TEST (Vst2Compat, PinPropertiesHaveTheLayoutPlugInsFill)
{
    // Plug-ins clear and fill all 128 bytes; a shorter struct on the host's
    // stack would be overrun.
    EXPECT_EQ (sizeof (Vst2::VstPinProperties), 128u);
    EXPECT_EQ (offsetof (Vst2::VstPinProperties, flags), 64u);
    EXPECT_EQ (offsetof (Vst2::VstPinProperties, shortLabel), 72u);

    // Distinct bits, so a stereo pair can be told from a mono pin.
    EXPECT_EQ (Vst2::kVstPinIsActive, 1);
    EXPECT_EQ (Vst2::kVstPinIsStereo, 2);
    EXPECT_EQ (Vst2::kVstPinUseSpeaker, 4);
}

TEST (Vst2Compat, KeepsTheNamesTheHostUses)
{
    EXPECT_EQ (Vst2::kEffectMagic, 0x56737450);
    EXPECT_NE (Vst2::effFlagsIsSynth, 0);
    EXPECT_EQ (sizeof (Vst2::VstIntPtr), sizeof (void*));
}
