#include "processor/PresetChunkFile.h"

#include "platform/RegularFile.h"
#include "processor/ChunkExtent.h"

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Reads `count` bytes from `offset` on into `destination`; false when the
    // file ended or failed first.
    bool readChunkBytes (int descriptor, void* destination, juce::int64 offset, juce::int64 count)
    {
        auto* to = static_cast<char*> (destination);

        while (count > 0)
        {
            const auto got = ::pread (descriptor, to, (size_t) juce::jmin (count, (juce::int64) (1 << 30)), (off_t) offset);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                return false;

            to += got;
            offset += got;
            count -= got;
        }

        return true;
    }

    class OpenPresetFile
    {
    public:
        explicit OpenPresetFile (const juce::File& file)
            : descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
        {
        }

        ~OpenPresetFile()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        const int descriptor;

        JUCE_DECLARE_NON_COPYABLE (OpenPresetFile)
    };
}

PresetChunkFile PresetChunkFile::read (const juce::File& file)
{
    PresetChunkFile result;
    result.source = file;

    // Asked of the path first, so a pipe is never opened; asked again of
    // what was opened, in case another file took the path meanwhile.
    if (file == juce::File() || ! isRegularFile (file))
        return result;

    const OpenPresetFile opened (file);
    struct stat info;

    if (opened.descriptor < 0 || ::fstat (opened.descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        return result;

    // The chunk reader takes a chunk's size as an int: a larger file cannot
    // be a preset, whatever it begins with.
    const auto fileSize = (juce::int64) info.st_size;

    if (fileSize > std::numeric_limits<int>::max())
        return result;

    juce::MemoryBlock header;
    header.setSize ((size_t) juce::jmin (fileSize, ChunkExtent::largestHeader()));

    if (! readChunkBytes (opened.descriptor, header.getData(), 0, (juce::int64) header.getSize()))
        return result;

    const auto extent = ChunkExtent::of (header.getData(), (juce::int64) header.getSize());

    if (extent.kind == ChunkExtent::Kind::notAChunk)
        return result;

    if (extent.kind == ChunkExtent::Kind::cutShort || extent.length > fileSize)
    {
        result.verdict = Kind::cutShort;
        result.chunk = std::move (header);
        return result;
    }

    // A chunk that claims more than any chunk holds is no preset, however
    // much of it its file really holds: nothing more of it is read.
    if (extent.kind == ChunkExtent::Kind::beyondBound)
        return result;

    // The chunk, and no more of the file than that.
    if (extent.length <= (juce::int64) header.getSize())
    {
        result.chunk.replaceAll (header.getData(), (size_t) extent.length);
    }
    else
    {
        result.chunk.setSize ((size_t) extent.length);
        result.chunk.copyFrom (header.getData(), 0, header.getSize());

        const auto rest = extent.length - (juce::int64) header.getSize();
        auto* restStart = static_cast<char*> (result.chunk.getData()) + header.getSize();

        if (! readChunkBytes (opened.descriptor, restStart, (juce::int64) header.getSize(), rest))
        {
            result.chunk.reset();
            return result;
        }
    }

    result.verdict = Kind::whole;
    return result;
}
