#include "platform/PropertiesReading.h"

#include "platform/KeyedValues.h"
#include "platform/XmlReading.h"

#include <cstring>

namespace
{
    // How much of a file the reader looks at first, for the root's tag.
    constexpr std::size_t firstLook = 8192;

    // The buffer through which the reader reads a binary form.
    constexpr int readerBufferSize = 2048;

    bool startsWith (const void* data, std::size_t size, const char* mark)
    {
        return size >= 4 && std::memcmp (data, mark, 4) == 0;
    }

    // The binary form's data after its mark, unpacked; nothing when it
    // unpacks to more than the bound.
    std::optional<juce::MemoryBlock> binaryData (const juce::MemoryBlock& bytes)
    {
        if (bytes.getSize() - 4 > PropertiesReading::maxBinaryBytes)
            return std::nullopt;

        if (startsWith (bytes.getData(), bytes.getSize(), "PROP"))
            return juce::MemoryBlock (bytes.begin() + 4, bytes.getSize() - 4);

        // Pulled in pieces of the size the reader's buffer asks for: a piece
        // that meets damaged data gives nothing, even what it unpacked before
        // the damage, so the pieces decide where the reader's data ends.
        juce::MemoryInputStream afterMark (bytes.begin() + 4, bytes.getSize() - 4, false);
        juce::GZIPDecompressorInputStream unpacked (afterMark);
        juce::MemoryOutputStream data;
        char piece[readerBufferSize];

        for (int got; (got = unpacked.read (piece, (int) sizeof (piece))) > 0;)
        {
            data.write (piece, (size_t) got);

            if (data.getDataSize() > PropertiesReading::maxBinaryBytes)
                return std::nullopt;
        }

        return data.getMemoryBlock();
    }

    // The binary form's data after its count, taken string by string as the
    // reader takes it: each up to a zero byte or the end of the data.
    class BinaryStrings
    {
    public:
        explicit BinaryStrings (const juce::MemoryBlock& data)
            : bytes (static_cast<const char*> (data.getData())), size (data.getSize()), position (juce::jmin (size, (std::size_t) 4))
        {
        }

        bool atEnd() const noexcept { return position >= size; }

        // The next string's bytes, and past them.
        std::pair<const char*, std::size_t> next() noexcept
        {
            const auto* start = bytes + position;
            const auto* zero = static_cast<const char*> (std::memchr (start, 0, size - position));
            const auto length = zero != nullptr ? (std::size_t) (zero - start) : size - position;
            position = zero != nullptr ? position + length + 1 : size;
            return { start, length };
        }

    private:
        const char* bytes;
        std::size_t size;
        std::size_t position;
    };

    // How many keys and values the reader reads of the data with this count:
    // as many as the count says, as far as the data goes.
    juce::int64 binaryEntries (const juce::MemoryBlock& data, juce::int32 count)
    {
        BinaryStrings strings (data);
        juce::int64 entries = 0;

        for (juce::int64 left = count; left > 0 && ! strings.atEnd(); --left)
        {
            ++entries;
            strings.next();

            if (! strings.atEnd())
                strings.next();
        }

        return entries;
    }

    // The binary form's values, read as the reader reads them: a count (none
    // when fewer than four bytes are there), then that many keys and values,
    // each up to a zero byte or the end of the data, as far as the data goes.
    // A key that is empty is passed over. Nothing when a string is not UTF-8
    // the reader's strings can take, or past the bound of values (found from
    // the count and the zero bytes, before any string is made).
    std::optional<juce::StringPairArray> binaryValues (const juce::MemoryBlock& data)
    {
        if (data.getSize() < 4)
            return juce::StringPairArray (false);

        const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (data.getData());

        const auto entries = binaryEntries (data, count);

        if (entries > PropertiesReading::maxBinaryValues)
            return std::nullopt;

        BinaryStrings strings (data);
        KeyedValues values (false);
        values.reserve ((int) entries);

        const auto nextString = [&strings] () -> std::optional<juce::String>
        {
            const auto [start, length] = strings.next();

            if (! XmlReading::isWellFormedUtf8 (start, length))
                return std::nullopt;

            return juce::String::fromUTF8 (start, (int) length);
        };

        for (juce::int64 left = count; left > 0 && ! strings.atEnd(); --left)
        {
            const auto key = nextString();
            const auto value = ! strings.atEnd() ? nextString() : std::optional<juce::String> (juce::String());

            if (! key.has_value() || ! value.has_value())
                return std::nullopt;

            if (key->isNotEmpty())
                values.set (*key, *value);
        }

        return values.toStringPairArray();
    }

    // The text the reader reads of the XML form: its first look (the first
    // 8192 bytes) and, when that finds the root, the whole. UTF-16 with its
    // mark is read from the first look alone, as the reader keeps it for both.
    struct XmlText
    {
        juce::String firstLook;
        const char* rest = nullptr;   // the whole, as UTF-8 up to its first zero byte
        std::size_t restLength = 0;
        std::optional<juce::String> whole;
    };

    std::optional<XmlText> xmlText (const juce::MemoryBlock& bytes)
    {
        const auto* data = static_cast<const juce::uint8*> (bytes.getData());
        const auto window = juce::jmin (bytes.getSize(), firstLook);

        if (window <= 2)
            return std::nullopt;

        XmlText text;

        if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
        {
            juce::MemoryBlock look (data, window);
            look.append ("", 1);
            const auto converted = juce::String::createStringFromData (look.getData(), (int) look.getSize());

            if (! XmlReading::isWellFormedUtf8 (converted.toRawUTF8(), converted.getNumBytesAsUTF8()))
                return std::nullopt;

            text.firstLook = converted;
            text.whole = converted;
            return text;
        }

        const auto mark = bytes.getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? (std::size_t) 3 : 0;
        text.rest = reinterpret_cast<const char*> (data) + mark;
        text.restLength = ::strnlen (text.rest, bytes.getSize() - mark);

        // A character cut by the end of the first look is left out of it: the
        // root's start tag cannot end inside it.
        auto lookLength = juce::jmin (text.restLength, window - mark);

        while (lookLength > 0 && lookLength < text.restLength && (static_cast<juce::uint8> (text.rest[lookLength]) & 0xc0) == 0x80)
            --lookLength;

        if (! XmlReading::isWellFormedUtf8 (text.rest, lookLength))
            return std::nullopt;

        text.firstLook = juce::String::fromUTF8 (text.rest, (int) lookLength);
        return text;
    }
}

std::optional<PropertiesReading::Contents> PropertiesReading::read (const juce::MemoryBlock& bytes)
{
    Contents contents;

    if (startsWith (bytes.getData(), bytes.getSize(), "PROP") || startsWith (bytes.getData(), bytes.getSize(), "CPRP"))
    {
        const auto data = binaryData (bytes);

        if (! data.has_value())
            return std::nullopt;

        auto values = binaryValues (*data);

        if (! values.has_value() || values->size() == 0)
            return std::nullopt;

        contents.values = std::move (*values);
        return contents;
    }

    auto text = xmlText (bytes);

    if (! text.has_value())
        return std::nullopt;

    // The first look reads the root's start tag alone.
    const auto firstLook = XmlReading::readableText (text->firstLook.toRawUTF8(), text->firstLook.getNumBytesAsUTF8());

    if (! firstLook.has_value() || ! XmlReading::nestingDepth (*firstLook, 1).has_value())
        return std::nullopt;

    if (const auto root = juce::XmlDocument (*firstLook).getDocumentElement (true); root == nullptr || ! root->hasTagName ("PROPERTIES"))
        return std::nullopt;

    if (! text->whole.has_value())
    {
        if (! XmlReading::isWellFormedUtf8 (text->rest, text->restLength))
            return std::nullopt;

        text->whole = juce::String::fromUTF8 (text->rest, (int) text->restLength);
    }

    const auto whole = XmlReading::readableText (text->whole->toRawUTF8(), text->whole->getNumBytesAsUTF8());

    if (! whole.has_value() || ! XmlReading::nestsWithin (*whole, XmlReading::maxDepth))
        return std::nullopt;

    const auto doc = juce::parseXML (*whole);

    if (doc == nullptr)
        return std::nullopt;

    KeyedValues values (false);

    for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        // The reader writes a value's first element out on one line, with the
        // writer that crashes on an element after text.
        auto* first = e->getFirstChildElement();

        if (first != nullptr && XmlReading::hasElementAfterText (*first))
            return std::nullopt;

        values.set (name, first != nullptr
                              ? first->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                              : e->getStringAttribute ("val"));
    }

    if (values.size() == 0)
        return std::nullopt;

    contents.values = values.toStringPairArray();

    // UTF-16 is read from its first look alone, so it is not rewritten (which
    // would lose the rest): a file that would need it is refused instead.
    if (*whole != *text->whole)
    {
        if (text->rest == nullptr)
            return std::nullopt;

        contents.rewritten = *whole;
    }

    return contents;
}
