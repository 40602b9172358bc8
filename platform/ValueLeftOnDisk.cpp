/*
 * Finds one key's value by searching the file for the literal text that opens its element, and
 * records where the value lies instead of keeping its bytes. The same scan serves both readers:
 * one takes the text around the value, the other copies the recorded span through the descriptor
 * the scan left open, so offsets and bytes come from the same opened file. Writing splits a text
 * inside its last empty element and lets a callback fill the gap.
 */
#include "platform/ValueLeftOnDisk.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr size_t pieceSize = 1 << 16;

    // Leaves the descriptor's own position alone, so callers may jump about and read a stretch
    // twice. May return fewer bytes than asked, 0 at the end and -1 on an error.
    juce::int64 readAt (int fd, char* buffer, size_t size, juce::int64 offset)
    {
        for (;;)
        {
            const auto got = ::pread (fd, buffer, size, (off_t) offset);

            if (got >= 0 || errno != EINTR)
                return (juce::int64) got;
        }
    }

    // The bytes from offset up to the attribute's closing quote, read
    // through; nothing when the file ends first.
    std::optional<juce::int64> lengthUpToTheQuote (int fd, juce::int64 offset)
    {
        char piece[pieceSize];

        for (auto at = offset;;)
        {
            const auto got = readAt (fd, piece, sizeof (piece), at);

            if (got <= 0)
                return std::nullopt;

            // With offset 100 and the quote at index 10 of the second full piece, at is 65636 and
            // the length 65636 + 10 - 100 = 65546.
            if (const auto* quote = static_cast<const char*> (std::memchr (piece, '"', (size_t) got)))
                return at + (quote - piece) - offset;

            at += got;
        }
    }

    // Writes at the target's current position and moves it on. On false, part of the range may
    // already be written.
    bool copyRange (int from, juce::int64 offset, juce::int64 length, int to)
    {
        // In the kernel where it can: the value never passes through here.
        auto in = (loff_t) offset;

        while (length > 0)
        {
            // The call moves in forward by what it copied, so a later round, or the loop below,
            // goes on where this one stopped.
            const auto copied = ::copy_file_range (from, &in, to, nullptr, (size_t) juce::jmin<juce::int64> (length, 1 << 30), 0);

            if (copied > 0)
            {
                length -= copied;
                continue;
            }

            if (copied < 0 && errno == EINTR)
                continue;

            // Zero means the source ended before the length was reached. The four errors listed
            // say this pair of files cannot be copied this way, so reading and writing takes over;
            // any other error is final.
            if (copied == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
                return false;

            break;
        }

        char piece[pieceSize];

        while (length > 0)
        {
            const auto got = readAt (from, piece, (size_t) juce::jmin<juce::int64> (length, (juce::int64) sizeof (piece)), in);

            if (got <= 0 || ! writeAllBytes (to, piece, (size_t) got))
                return false;

            in += got;
            length -= got;
        }

        return true;
    }
}

// Owns the descriptor, which has to stay open after the scan for copyValue. A copy would close it
// twice, so there is none.
struct ValueLeftOnDisk::Scan
{
    Scan() = default;
    Scan (const Scan&) = delete;
    Scan& operator= (const Scan&) = delete;
    ~Scan() { if (fd >= 0) ::close (fd); }

    WholeFile::Outcome outcome = WholeFile::Outcome::missing;
    std::string kept;
    std::optional<Span> value;
    int fd = -1;
};

// The key goes in as it stands, so it matches only where the file spells it the same way.
ValueLeftOnDisk::ValueLeftOnDisk (const juce::String& key, LengthFromStart lengthFrom)
    : start (("<VALUE name=\"" + key + "\" val=\"").toStdString()), lengthFromStart (std::move (lengthFrom))
{
}

void ValueLeftOnDisk::scan (const juce::File& file, juce::int64 maxBytes, bool keepTheRest, Scan& result) const
{
    const auto path = file.getFullPathName();
    struct stat info;

    // As WholeFile opens a file: a regular file only, never waiting on a
    // pipe that took its place.
    if (path.isEmpty())
        return;

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        result.outcome = errno == EACCES ? WholeFile::Outcome::unreadable : WholeFile::Outcome::missing;
        return;
    }

    if (! S_ISREG (info.st_mode))
    {
        result.outcome = WholeFile::Outcome::notRegular;
        return;
    }

    result.fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (result.fd < 0)
    {
        result.outcome = errno == ENOENT ? WholeFile::Outcome::missing : WholeFile::Outcome::unreadable;
        return;
    }

    if (::fstat (result.fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.outcome = WholeFile::Outcome::notRegular;
        return;
    }

    if ((juce::int64) info.st_size > maxBytes)
    {
        result.outcome = WholeFile::Outcome::tooLarge;
        return;
    }

    // Everything outside the values is kept (or, when not wanted, only as
    // much as may hold the start of an element cut by a piece's end).
    auto& kept = result.kept;
    const auto markLength = start.size();
    size_t searchFrom = 0;
    juce::int64 position = 0;
    char piece[pieceSize];

    for (;;)
    {
        const auto got = readAt (result.fd, piece, sizeof (piece), position);

        if (got < 0)
        {
            result.outcome = WholeFile::Outcome::unreadable;
            return;
        }

        if (got == 0)
            break;

        position += got;

        // Catches a file that grew after fstat. Values passed over count too, since position jumps
        // across them.
        if (position > maxBytes)
        {
            result.outcome = WholeFile::Outcome::tooLarge;
            return;
        }

        kept.append (piece, (size_t) got);
        const auto found = kept.find (start, searchFrom);

        if (found == std::string::npos)
        {
            if (! keepTheRest && kept.size() >= markLength)
                kept.erase (0, kept.size() - markLength + 1);

            // The mark may straddle two pieces, so its last markLength - 1 bytes are searched
            // again: with 20 bytes of mark and 65536 kept, from 65517.
            searchFrom = kept.size() >= markLength ? kept.size() - markLength + 1 : 0;
            continue;
        }

        // The value begins after its element's start; what was read past it
        // is read again after the value.
        const auto valueOffset = position - (juce::int64) (kept.size() - (found + markLength));
        // The offset is counted back from the end, as kept lacks the values already left out. With
        // 65536 bytes read and kept, and a 20-byte mark at 1000, it is 65536 - (65536 - 1020) =
        // 1020.
        kept.resize (found + markLength);

        // Passed over unread when its first bytes tell its length and its
        // closing quote lies there; otherwise read through to the quote.
        std::optional<juce::int64> length;
        char head[lengthLookBytes];
        const auto headBytes = readAt (result.fd, head, sizeof (head), valueOffset);

        if (headBytes > 0)
        {
            if (const auto told = lengthFromStart (head, (size_t) headBytes); told.has_value() && *told >= 0)
            {
                char quote = 0;

                // A length pointing past the end reads no byte here, and the search for the quote
                // decides instead.
                if (readAt (result.fd, &quote, 1, valueOffset + *told) == 1 && quote == '"')
                    length = told;
            }
        }

        if (! length.has_value())
            length = lengthUpToTheQuote (result.fd, valueOffset);

        // A value that runs to the end of the file: an element the reader
        // finds cut short, as it is.
        if (! length.has_value())
        {
            result.value = Span { valueOffset, (juce::int64) info.st_size - valueOffset };
            break;
        }

        // A later element overwrites this span, so the last one wins. Reading resumes at the
        // closing quote itself, which leaves the value empty in kept.
        result.value = Span { valueOffset, *length };
        position = valueOffset + *length;

        if (! keepTheRest)
            kept.clear();

        // Searching from the old start would find this same element again.
        searchFrom = kept.size();
    }

    result.outcome = WholeFile::Outcome::read;
}

ValueLeftOnDisk::Read ValueLeftOnDisk::readWithout (const juce::File& file, juce::int64 maxBytes) const
{
    Scan scanned;
    scan (file, maxBytes, true, scanned);
    Read read;
    read.file.outcome = scanned.outcome;

    // After a failed scan, neither the partial text nor a value found before the failure is
    // reported.
    if (scanned.outcome == WholeFile::Outcome::read)
    {
        read.file.bytes.replaceAll (scanned.kept.data(), scanned.kept.size());
        read.valueFound = scanned.value.has_value();
    }

    return read;
}

bool ValueLeftOnDisk::copyValue (const juce::File& file, int toDescriptor) const
{
    Scan scanned;
    // No size limit is needed: without the rest, kept holds little more than one piece.
    scan (file, std::numeric_limits<juce::int64>::max(), false, scanned);

    if (scanned.outcome != WholeFile::Outcome::read || ! scanned.value.has_value())
        return false;

    return copyRange (scanned.fd, scanned.value->offset, scanned.value->length, toDescriptor);
}

bool ValueLeftOnDisk::writeWithValue (const juce::File& target, const std::string& text,
                                      const std::function<bool (int descriptor)>& value) const
{
    const auto at = text.rfind (start + "\"");

    if (at == std::string::npos)
        return false;

    // For the key k, start has 21 bytes, so an element at 100 splits at 121, between its two
    // quotes.
    const auto split = at + start.size();

    return writeFileAtomically (target, [&] (int fd)
    {
        // The order is the file's order, and the first failure skips the remaining writes.
        return writeAllBytes (fd, text.data(), split) && value (fd)
               && writeAllBytes (fd, text.data() + split, text.size() - split);
    });
}
