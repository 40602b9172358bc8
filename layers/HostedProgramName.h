#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The names a hosted instrument gives its programs, read from their bytes.
//
// A VST 2 instrument writes a program's name as bytes in whatever encoding it
// was made with: UTF-8, or, for many first made on Windows, an 8-bit code page.
// The name is read here into a zeroed buffer far larger than any instrument
// writes (JUCE's own buffers for it are far smaller), and its bytes become
// text by the rule JUCE's VST 2 host reads every other text of an instrument
// by, VSTPluginFormat::textFromPlugin: UTF-8 when they are UTF-8, otherwise
// Windows-1252.
namespace HostedProgramName
{
    // The name of program `index`, with white space trimmed from both ends as
    // JUCE trims the names it reads ("" for a negative index, or a program the
    // instrument gives no name). A VST 2 instrument is asked as JUCE asks it:
    // the current program by effGetProgramName, even when the instrument
    // reports no programs, any other by effGetProgramNameIndexed, an index
    // past the last as the last. Any other kind of instance gives its own
    // getProgramName.
    juce::String read (juce::AudioPluginInstance& instance, int index);
}
