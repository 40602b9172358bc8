#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A chunk's bytes, held once however many hold them: copies share one block,
// which never changes once made (new bytes make a new block). So the preset
// a load applies is at once the original of the Edited/Original switch and
// where the instruments' own states wait to be handed over, and a copy taken
// under a lock keeps the bytes alive for as long as its holder reads them,
// whatever the owner it was taken from does meanwhile.
class SharedChunk
{
public:
    SharedChunk() = default;
    // Takes the bytes over, without copying them.
    explicit SharedChunk (juce::MemoryBlock&& bytes);

    SharedChunk& operator= (juce::MemoryBlock&& bytes);
    SharedChunk& operator= (const juce::MemoryBlock& bytes);

    const void* getData() const noexcept { return block != nullptr ? block->getData() : nullptr; }
    size_t getSize() const noexcept      { return block != nullptr ? block->getSize() : 0; }
    bool isEmpty() const noexcept        { return getSize() == 0; }
    void reset() noexcept                { block.reset(); }

    // Whether numBytes from bytes on lie inside these bytes.
    bool holds (const void* bytes, size_t numBytes) const noexcept;

    // The same bytes (not merely the same block).
    bool operator== (const SharedChunk& other) const noexcept;
    bool operator== (const juce::MemoryBlock& other) const noexcept;
    bool operator!= (const SharedChunk& other) const noexcept       { return ! operator== (other); }
    bool operator!= (const juce::MemoryBlock& other) const noexcept { return ! operator== (other); }

private:
    std::shared_ptr<const juce::MemoryBlock> block;
};

inline bool operator== (const juce::MemoryBlock& a, const SharedChunk& b) noexcept { return b == a; }
inline bool operator!= (const juce::MemoryBlock& a, const SharedChunk& b) noexcept { return b != a; }
