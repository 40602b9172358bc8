#include "processor/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "platform/XmlReading.h"

#include <cstring>
#include <map>
#include <mutex>

namespace
{
    // The properties object reads its file with JUCE's XML reader, which a
    // damaged file can send past the end of its text or into an endless loop.
    // So the file is checked first: one in JUCE's binary form is left to it
    // when all its strings are clean text; text is rewritten in the form the
    // reader can take when it differs (stray processing instructions dropped,
    // UTF-16 made UTF-8); anything else is no settings file and is set aside
    // beside it, so start-up goes on without it.

    // JUCE's binary form: a count, then that many keys and values, each a
    // string ended by a zero byte. Every one must be text the XML reader can
    // take, as each is compared, escaped and possibly parsed later.
    bool binaryStringsAreText (juce::InputStream& in)
    {
        auto count = in.readInt();

        while (--count >= 0 && ! in.isExhausted())
        {
            for (int k = 0; k < 2; ++k)
            {
                juce::MemoryOutputStream s;

                for (char c; in.read (&c, 1) == 1 && c != 0;)
                    s.writeByte (c);

                if (! XmlReading::readableText (s.getData(), s.getDataSize()).has_value())
                    return false;
            }
        }

        return true;
    }

    void makeReadable (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
            return;

        const bool binary = bytes.getSize() >= 4 && std::memcmp (bytes.getData(), "PROP", 4) == 0;
        const bool compressed = bytes.getSize() >= 4 && std::memcmp (bytes.getData(), "CPRP", 4) == 0;

        if (binary || compressed)
        {
            juce::MemoryInputStream raw (bytes.begin() + 4, bytes.getSize() - 4, false);

            if (compressed)
            {
                juce::GZIPDecompressorInputStream unpacked (raw);

                if (binaryStringsAreText (unpacked))
                    return;
            }
            else if (binaryStringsAreText (raw))
            {
                return;
            }
        }

        const auto text = binary || compressed ? std::nullopt
                                               : XmlReading::readableText (bytes.getData(), bytes.getSize());

        if (text.has_value())
        {
            if (juce::MemoryBlock (text->toRawUTF8(), text->getNumBytesAsUTF8()) == bytes
                || writeFileAtomically (file, *text))
                return;
        }

        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
        aside.deleteFile();

        if (! file.moveFileTo (aside))
            file.deleteFile();
    }

    // Saving as XML hands every value to the same reader (a value holding XML
    // is nested as elements), and so does every caller of getXmlValue. Values
    // from the binary form, or escaped inside an attribute, never passed the
    // check above: each is given the same treatment here, and a key or value
    // that is no text at all is dropped.
    void keepOnlyReadableValues (juce::PropertiesFile& props)
    {
        const auto keys = props.getAllProperties().getAllKeys();

        for (auto& key : keys)
        {
            const auto value = props.getValue (key);
            const auto readableKey = XmlReading::readableText (key.toRawUTF8(), key.getNumBytesAsUTF8());
            const auto readable = XmlReading::readableText (value.toRawUTF8(), value.getNumBytesAsUTF8());

            if (! readableKey.has_value() || *readableKey != key || ! readable.has_value())
                props.removeValue (key);
            else if (*readable != value)
                props.setValue (key, *readable);
        }
    }
}

std::shared_ptr<juce::PropertiesFile> SettingsStore::open (const juce::File& file,
                                                           const juce::PropertiesFile::Options& options)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<juce::PropertiesFile>> openFiles;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& entry = openFiles[file.getFullPathName()];

    if (auto existing = entry.lock())
        return existing;

    makeReadable (file);
    auto created = std::make_shared<juce::PropertiesFile> (file, options);
    keepOnlyReadableValues (*created);
    entry = created;
    return created;
}
