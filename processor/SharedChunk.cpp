/*
 * Both constructing from bytes and assigning them end in the move assignment, which drops this
 * object's block or points it at a new one, so copies taken earlier keep the old bytes.
 */
#include "processor/SharedChunk.h"

#include <cstring>
#include <functional>
#include <utility>

SharedChunk::SharedChunk (juce::MemoryBlock&& bytes)
{
    *this = std::move (bytes);
}

SharedChunk& SharedChunk::operator= (juce::MemoryBlock&& bytes)
{
    // Empty bytes leave no block at all, so getData then returns null.
    if (bytes.isEmpty())
        block.reset();
    else
        block = std::make_shared<const juce::MemoryBlock> (std::move (bytes));

    return *this;
}

SharedChunk& SharedChunk::operator= (const juce::MemoryBlock& bytes)
{
    return *this = juce::MemoryBlock (bytes);
}

bool SharedChunk::holds (const void* bytes, size_t numBytes) const noexcept
{
    if (isEmpty() || bytes == nullptr)
        return false;

    // Addresses of different blocks are ordered only through std::less.
    const auto* first = static_cast<const char*> (getData());
    const auto* end = first + getSize();
    const auto* at = static_cast<const char*> (bytes);
    const std::less<const char*> before;

    // Compares numBytes with the room left rather than adding it to the address, which could
    // overflow: in 100 bytes, a start at 40 allows up to 60.
    return ! before (at, first) && ! before (end, at) && numBytes <= (size_t) (end - at);
}

bool SharedChunk::operator== (const SharedChunk& other) const noexcept
{
    // One shared block is equal without reading it. Size 0 is settled before memcmp, as the data
    // pointers may then be null.
    return block == other.block
        || (getSize() == other.getSize() && (getSize() == 0 || std::memcmp (getData(), other.getData(), getSize()) == 0));
}

bool SharedChunk::operator== (const juce::MemoryBlock& other) const noexcept
{
    return getSize() == other.getSize() && (getSize() == 0 || std::memcmp (getData(), other.getData(), getSize()) == 0);
}
