#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

// The names a hosted instrument gives its programs, read from their bytes.
//
// A VST 2 instrument writes a program's name as bytes in whatever encoding it
// was made with: UTF-8, or, for many first made on Windows, an 8-bit code page.
// JUCE's own reading of them decodes any bytes as UTF-8, unbounded, so the
// name is read here: into a zeroed buffer far larger than any instrument
// writes, up to its first zero byte within it, and turned into text by
// textOf.
namespace HostedProgramName
{
    // The name of program `index` ("" for a negative index, or a program the
    // instrument gives no name). A VST 2 instrument is asked as JUCE asks it:
    // the current program by effGetProgramName, any other by
    // effGetProgramNameIndexed, an index past the last as the last. Any other
    // kind of instance gives its own getProgramName.
    juce::String read (juce::AudioPluginInstance& instance, int index);

    // The text of a name's bytes, with white space trimmed from both ends as
    // JUCE trims the names it reads: as UTF-8 when the bytes are UTF-8 by the
    // strict check, otherwise as Windows-1252, which gives every byte a
    // character, as JUCE does for an instrument's other names.
    juce::String textOf (const char* bytes, size_t numBytes);
}
