// Holds the properties reading against JUCE's own properties reader: the same
// bytes go to PropertiesReading::read and, written to a file, to
// juce::PropertiesFile. Wherever JUCE's reader can be given the bytes without
// harm, the two must read the same values, and the guarded reading must give
// nothing exactly when JUCE's reader gets no value.
//
// Left out of the comparison, as hazards the guarded reading refuses on
// purpose (it may read them or not): text that is not well-formed UTF-8 where
// the reader reads it (and text whose first look at the file ends inside a
// character), XML nested past the limit, a DOCTYPE, what the reader's way
// cannot be followed in (where it would loop for ever), an element after
// text, a binary string that is not UTF-8, a binary form that unpacks to more
// than the bound below or counts INT_MIN values (JUCE's own count overflows
// there).
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "platform/PropertiesReading.h"
#include "platform/XmlReading.h"

#include <juce_data_structures/juce_data_structures.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{
    [[noreturn]] void fail (const char* what, const juce::String& detail = {})
    {
        std::fprintf (stderr, "invariant broken: %s\n%s\n", what, detail.toRawUTF8());
        std::abort();
    }

    // Unpacked binary data larger than this is left out: the guarded reading
    // bounds it (far above this), and JUCE's reader would take long over it.
    constexpr size_t comparedUnpackedBytes = 1 << 20;

    // So is binary data holding more values than this: JUCE's reader looks
    // each key up among all the keys before it, and would take minutes over
    // the tens of thousands the guarded reading takes in a moment (and, in
    // an instrumented build, for seconds over a few thousand).
    constexpr juce::int64 comparedValues = 1024;

    // How much of a file JUCE's reader looks at first, for the root's tag.
    constexpr size_t firstLook = 8192;

    const juce::File& folder()
    {
        static const juce::File* made = []
        {
            auto* f = new juce::File (juce::File::createTempFile ("kaleon-fuzz-properties"));
            f->createDirectory();
            std::atexit ([] { folder().deleteRecursively(); });
            return f;
        }();

        return *made;
    }

    // The binary form's data after its mark, unpacked; none when it unpacks
    // to more than is compared.
    std::optional<std::string> binaryData (const uint8_t* data, size_t size)
    {
        juce::MemoryInputStream afterMark (data + 4, size - 4, false);

        if (std::memcmp (data, "PROP", 4) == 0)
            return std::string (reinterpret_cast<const char*> (data + 4), size - 4);

        juce::GZIPDecompressorInputStream unpacked (afterMark);
        juce::MemoryOutputStream out;

        // In the pieces JUCE's reader asks for (its buffer's size): a piece
        // that meets damaged data gives nothing.
        char piece[2048];

        for (int got; (got = unpacked.read (piece, (int) sizeof (piece))) > 0;)
        {
            out.write (piece, (size_t) got);

            if (out.getDataSize() > comparedUnpackedBytes)
                return std::nullopt;
        }

        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    // A binary form JUCE's reader may be given: strings that are UTF-8, a
    // count that its loop does not overflow on, not too many values.
    bool binaryIsSafe (const std::string& d)
    {
        if (d.size() < 4)
            return true;

        juce::int32 count;
        std::memcpy (&count, d.data(), 4);

        if (count == INT_MIN)
            return false;

        size_t pos = 4;
        juce::int64 values = 0;

        for (juce::int64 left = count; left > 0 && pos < d.size(); --left)
        {
            if (++values > comparedValues)
                return false;

            for (int part = 0; part < 2; ++part)
            {
                const auto end = std::min (d.find ('\0', pos), d.size());

                if (! XmlReading::isWellFormedUtf8 (d.data() + pos, end - pos))
                    return false;

                pos = std::min (end + 1, d.size());
            }
        }

        return true;
    }

    // XML text JUCE's reader takes without harm and with a result the guarded
    // reading must give.
    bool textIsSafe (const juce::String& text)
    {
        if (! XmlReading::isWellFormedUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8())
            || text.contains ("<!DOCTYPE")
            || ! XmlReading::nestsWithin (text, XmlReading::maxDepth))
            return false;

        const auto doc = juce::parseXML (text);
        return doc == nullptr || ! XmlReading::hasElementAfterText (*doc);
    }

    // Whether a UTF-8 text cut at the given length is cut inside a character.
    bool cutInsideACharacter (const char* text, size_t length, size_t cut)
    {
        if (cut >= length)
            return false;

        return (static_cast<juce::uint8> (text[cut]) & 0xc0) == 0x80;
    }

    bool xmlIsSafe (const uint8_t* data, size_t size)
    {
        const auto window = std::min (size, firstLook);

        if (window <= 2)
            return true;

        if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
        {
            juce::MemoryBlock withEnd (data, window);
            withEnd.append ("", 1);
            return textIsSafe (juce::String::createStringFromData (withEnd.getData(), (int) withEnd.getSize()));
        }

        const bool mark = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data);
        const auto* text = reinterpret_cast<const char*> (data) + (mark ? 3 : 0);
        const auto length = strnlen (text, size - (mark ? 3 : 0));
        const auto headLength = std::min (length, window - (mark ? 3 : 0));

        if (cutInsideACharacter (text, length, headLength) || ! XmlReading::isWellFormedUtf8 (text, headLength))
            return false;

        const auto head = juce::String::fromUTF8 (text, (int) headLength);

        if (head.contains ("<!DOCTYPE"))
            return false;

        // JUCE's reader goes on past its first look only for this root.
        if (const auto outer = juce::XmlDocument (head).getDocumentElement (true); outer == nullptr || ! outer->hasTagName ("PROPERTIES"))
            return true;

        return XmlReading::isWellFormedUtf8 (text, length) && textIsSafe (juce::String::fromUTF8 (text, (int) length));
    }

    bool juceMayRead (const uint8_t* data, size_t size)
    {
        if (size >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0))
        {
            const auto d = binaryData (data, size);
            return d.has_value() && binaryIsSafe (*d);
        }

        return xmlIsSafe (data, size);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = PropertiesReading::read (juce::MemoryBlock (data, size));

    if (! juceMayRead (data, size))
        return 0;

    const auto file = folder().getChildFile ("input.settings");
    file.deleteFile();

    if (! file.create().wasOk() || ! file.appendData (data, size))
        fail ("could not write the input file");

    juce::PropertiesFile juceReader (file, juce::PropertiesFile::Options());
    juceReader.setNeedsToBeSaved (false);
    const auto& juceValues = juceReader.getAllProperties();

    if (juceValues.size() == 0)
    {
        if (read.has_value())
            fail ("values read where JUCE's reader reads none", read->values.getDescription());

        return 0;
    }

    if (! read.has_value())
        fail ("nothing read where JUCE's reader reads values", juceValues.getDescription());

    if (read->values != juceValues)
        fail ("other values than JUCE's reader reads", read->values.getDescription() + "\nJUCE: " + juceValues.getDescription());

    return 0;
}
