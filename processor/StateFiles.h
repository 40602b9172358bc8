#pragma once

#include "processor/MemoryBlockText.h"

#include <juce_core/juce_core.h>

// The files in JUCE's properties format that hold a processor state in text
// (MemoryBlockText) under "filterState": a session, and the application's
// settings, where its quit stores the state.
namespace StateFiles
{
    // The largest such file this program writes: the longest state the
    // processor takes (MemoryBlockText::maxBytes, 268,697,704 bytes), in a
    // text of 358,263,616 characters that the XML writer copies as they are,
    // with a mebibyte for all else the file holds: its XML and the other
    // values, a few kilobytes at most (a tempo, the device setup with the
    // device names and an element for each MIDI input in use; in the
    // settings also the window's position, the scale and the last session
    // file's path).
    constexpr juce::int64 maxFileBytes = MemoryBlockText::encodedLength ((juce::int64) MemoryBlockText::maxBytes) + (1 << 20);

    // The figures the bound's description gives.
    static_assert (MemoryBlockText::maxBytes == 268'697'704);
    static_assert (MemoryBlockText::encodedLength ((juce::int64) MemoryBlockText::maxBytes) == 358'263'616);
    static_assert (maxFileBytes == 359'312'192);
}
