#include "platform/AtomicFile.h"

bool writeFileAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;

    // A hidden name without the target's extension: if the program dies
    // mid-write, the leftover is never taken for a preset or a list.
    auto tempName = "." + target.getFileName() + ".tmp"
                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    juce::TemporaryFile temp (target, target.getSiblingFile (tempName));

    {
        auto out = temp.getFile().createOutputStream (8192);

        if (out == nullptr)
            return false;

        if (numBytes > 0 && ! out->write (data, numBytes))
            return false;

        out->flush();

        if (out->getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileAtomically (target, data.getData(), data.getSize());
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    auto utf8 = text.toUTF8();
    return writeFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
