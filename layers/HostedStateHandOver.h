#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

// Hands a hosted instrument a saved state of its own: every way a state comes
// back (a host's chunk, a session, a preset load, a paste, a chunk that waited
// for an editor window) ends here.
//
// The state is copied into a block of its own first. States lie one after
// the other in a chunk, so one starts only as aligned as the sizes before it,
// and JUCE reads an instrument's bank and program headers as structs in
// place: a block of its own starts where any struct may. Zero bytes follow
// the state in that block, not counted in its size: some instruments read
// their state as C text up to its first zero, and save it without one, so
// such a reader stops there, in memory that is Kaleon's, rather than running
// on into whatever lies next.
class HostedStateHandOver
{
public:
    // The zero bytes after each state: enough to end text of any width.
    static constexpr size_t zeroBytesAfter = 16;

    // Hands the state over unless HostedStateCheck refuses it; false when it
    // was refused (the instrument keeps the settings it has). The caller
    // holds the layer's lifetimeLock.
    static bool handOver (juce::AudioPluginInstance& instance, const void* data, size_t size);
};
