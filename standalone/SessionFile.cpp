#include "standalone/SessionFile.h"

#include "platform/AtomicFile.h"
#include "platform/XmlReading.h"
#include "standalone/MemoryBlockText.h"
#include "standalone/StandalonePluginHolder.h"

namespace
{
    const char* const fileTag = "PROPERTIES";
    const char* const valueTag = "VALUE";

    juce::XmlElement* addValue (juce::XmlElement& doc, const juce::String& name)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute ("name", name);
        return e;
    }

    // A value as a properties file holds it: a nested element, or the text
    // of the "val" attribute.
    struct StoredValue
    {
        const juce::XmlElement* nested = nullptr;
        juce::String text;
    };

    std::optional<StoredValue> find (const juce::XmlElement& doc, const juce::String& name)
    {
        for (auto* e : doc.getChildWithTagNameIterator (valueTag))
        {
            if (e->getStringAttribute ("name") == name)
            {
                StoredValue v;
                v.nested = e->getFirstChildElement();
                v.text = v.nested != nullptr ? juce::String() : e->getStringAttribute ("val");
                return v;
            }
        }

        return std::nullopt;
    }
}

bool SessionFile::write (const juce::File& file, const juce::XmlElement* deviceState,
                         const juce::MemoryBlock& processorState, int tempo)
{
    juce::XmlElement doc (fileTag);

    auto* device = addValue (doc, "audioSetup");
    if (deviceState != nullptr)
        device->addChildElement (new juce::XmlElement (*deviceState));
    else
        device->setAttribute ("val", juce::String());

    addValue (doc, "filterState")->setAttribute ("val", MemoryBlockText::encode (processorState));
    addValue (doc, "tempo")->setAttribute ("val", tempo);

    return writeFileAtomically (file, doc.toString());
}

SessionFile::ReadResult SessionFile::read (const juce::File& file)
{
    auto fail = [] (const juce::String& problem) { return ReadResult { std::nullopt, problem }; };

    auto doc = XmlReading::parse (file);

    if (doc == nullptr || ! doc->hasTagName (fileTag))
        return fail (TRANS ("Couldn't read from the specified file!"));

    const auto device = find (*doc, "audioSetup");
    const auto state = find (*doc, "filterState");
    const auto tempo = find (*doc, "tempo");

    // A key left out leaves its part of the running setup as it is. A value
    // that is there but cannot be applied is another matter for the device
    // and the state: the file is damaged, and none of it is applied.
    Contents contents;

    if (device.has_value())
    {
        if (device->nested == nullptr && device->text.isNotEmpty())
            return fail (TRANS ("The device setup in the file is damaged."));

        if (device->nested != nullptr)
            contents.deviceState = std::make_unique<juce::XmlElement> (*device->nested);
    }

    if (state.has_value())
    {
        auto decoded = MemoryBlockText::decode (state->text);

        if (state->nested != nullptr || ! decoded.has_value() || decoded->isEmpty())
            return fail (TRANS ("The processor state in the file is damaged."));

        contents.processorState = std::move (*decoded);
    }

    // A tempo no play head could take keeps the one it has, as a start-up
    // with such a stored tempo would have.
    if (tempo.has_value() && tempo->nested == nullptr)
        contents.tempo = StandalonePluginHolder::usableTempo (tempo->text);

    return { std::move (contents), {} };
}
