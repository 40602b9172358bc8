#pragma once

#include <juce_core/juce_core.h>

#include <utility>

// A preset file read as a preset load reads it: as the state chunk it holds.
// The chunk's header says how long the chunk is, and that many bytes are read
// and kept, no more. What follows a chunk in its file is nothing a load reads:
// a file padded out to gigabytes loads as its chunk, and none of the padding
// is read. A file that no load can use costs the few bytes that show it:
// another format, or a chunk that says it is longer than its file, is known
// from the header alone. Only a regular file is opened: a pipe would hold the
// reader up until something wrote to it, and a device might never end.
class PresetChunkFile
{
public:
    enum class Kind
    {
        unread,    // missing, no regular file, larger than any chunk, no chunk of ours, a chunk
                   // claiming more than any chunk holds, or not read to the chunk's end: a load
                   // could not load the file at all
        cutShort,  // a chunk of ours that its file ends before: the chunk reader refuses it as too short
        whole      // a chunk the reader takes
    };

    // Nothing read, as for a file that is not there.
    PresetChunkFile() = default;

    static PresetChunkFile read (const juce::File& file);

    const juce::File& file() const noexcept { return source; }
    Kind kind() const noexcept { return verdict; }

    // whole: exactly the chunk. cutShort: the file up to the end of the
    // chunk's header (all of the file when it ends sooner), which is all the
    // chunk reader looks at to refuse it. unread: nothing.
    const juce::MemoryBlock& bytes() const noexcept { return chunk; }

    // The bytes handed on whole, not copied; nothing is left here.
    juce::MemoryBlock takeBytes() noexcept { return std::exchange (chunk, {}); }

private:
    juce::File source;
    Kind verdict = Kind::unread;
    juce::MemoryBlock chunk;
};
