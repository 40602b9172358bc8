#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

// Decides whether a hosted instrument's saved state may be handed to the
// instrument.
//
// JUCE's VST 2 host reads a state as a VST program file and trusts the counts
// and sizes inside it: a program that claims more parameters than its bytes
// hold is read past their end, and a bank with a negative parameter count
// sends the reader far outside them. States come from preset files, session
// files and hosts, so each is measured here against what that reader will
// read, byte for byte, before the instrument sees it.
//
// The four forms the reader takes, all beginning "CcnK", with a version of at
// most 1 and big-endian counts (the magics may be in either byte order):
//   "FxCk"  one program of parameters;
//   "FxBk"  a bank of such programs;
//   "FPCh"  one program as an opaque chunk of the instrument's own;
//   "FBCh"  a bank as such a chunk (what getStateInformation writes for an
//           instrument that keeps its state in a chunk).
// A state in any other form is read no further than its first 16 bytes and
// changes nothing in the instrument; it is refused here too, so that the
// instrument is never handed bytes it cannot take.
class HostedStateCheck
{
public:
    enum class Form { none, program, bank, programChunk, bankChunk };

    // The form of a state that the reader would read wholly inside its size
    // bytes, or Form::none. currentProgram is the program the instrument is on:
    // the reader of a bank reads that program's entry whatever the bank's own
    // count says, so it must lie inside the bytes too.
    static Form formOf (const void* data, size_t size, int currentProgram);

    // Whether the state may go to the instance's setStateInformation. Only VST 2
    // instances are checked; an instance of another format reads its own states.
    static bool mayHandOver (juce::AudioPluginInstance& instance, const void* data, size_t size);

    // The one message for a chunk whose states were refused, naming each
    // instrument once.
    static juce::String refusedStatesMessage (const juce::StringArray& instrumentNames);
};
