#include "platform/PropertiesReading.h"

#include "platform/XmlReading.h"

#include <cstring>

namespace
{
    // A string of the binary form as the reader takes it: the bytes up to a
    // zero byte or the end of the data. Nothing when they are not UTF-8 the
    // reader's strings can take.
    std::optional<juce::String> binaryString (juce::InputStream& in)
    {
        juce::MemoryOutputStream bytes;

        for (char c; (c = in.readByte()) != 0;)
            bytes.writeByte (c);

        if (! XmlReading::isWellFormedUtf8 (bytes.getData(), bytes.getDataSize()))
            return std::nullopt;

        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
    }

    // The binary form after its mark, read as the reader reads it: a count,
    // then that many keys and values, as far as the data goes. A key that is
    // empty is passed over.
    std::optional<juce::StringPairArray> binaryValues (juce::InputStream& source)
    {
        juce::BufferedInputStream in (source, 2048);
        juce::StringPairArray values (false);

        for (auto count = in.readInt(); --count >= 0 && ! in.isExhausted();)
        {
            const auto key = binaryString (in);
            const auto value = binaryString (in);

            if (! key.has_value() || ! value.has_value())
                return std::nullopt;

            if (key->isNotEmpty())
                values.set (*key, *value);
        }

        return values;
    }

    bool startsWith (const juce::MemoryBlock& bytes, const char* mark)
    {
        return bytes.getSize() >= 4 && std::memcmp (bytes.getData(), mark, 4) == 0;
    }
}

std::optional<PropertiesReading::Contents> PropertiesReading::read (const juce::MemoryBlock& bytes)
{
    Contents contents;

    if (startsWith (bytes, "PROP") || startsWith (bytes, "CPRP"))
    {
        juce::MemoryInputStream afterMark (bytes.begin() + 4, bytes.getSize() - 4, false);
        std::optional<juce::StringPairArray> values;

        if (startsWith (bytes, "CPRP"))
        {
            juce::GZIPDecompressorInputStream unpacked (afterMark);
            values = binaryValues (unpacked);
        }
        else
        {
            values = binaryValues (afterMark);
        }

        if (! values.has_value() || values->size() == 0)
            return std::nullopt;

        contents.values = std::move (*values);
        return contents;
    }

    const auto text = XmlReading::readableText (bytes.getData(), bytes.getSize());

    if (! text.has_value() || ! XmlReading::nestsWithin (*text, XmlReading::maxDepth))
        return std::nullopt;

    const auto doc = juce::parseXMLIfTagMatches (*text, "PROPERTIES");

    if (doc == nullptr)
        return std::nullopt;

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

        contents.values.set (name, first != nullptr
                                       ? first->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                       : e->getStringAttribute ("val"));
    }

    if (contents.values.size() == 0)
        return std::nullopt;

    contents.text = *text;
    return contents;
}
