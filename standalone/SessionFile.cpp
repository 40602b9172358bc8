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
    // of the "val" attribute (empty when there is an element). Text inside
    // the value is no element.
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

                for (auto* child : e->getChildIterator())
                {
                    if (! child->isTextElement())
                    {
                        v.nested = child;
                        break;
                    }
                }

                v.text = v.nested != nullptr ? juce::String() : e->getStringAttribute ("val");
                return v;
            }
        }

        return std::nullopt;
    }

    // A session's tempo goes to the play head as it was saved, however slow:
    // a tempo below the box's lowest is still the one the user played at. A
    // play head cannot take zero or less, and more than the fastest tap
    // would make the tempo stored at quit one that the next start refuses.
    std::optional<float> sessionTempo (const juce::String& text)
    {
        const auto tempo = StandalonePluginHolder::tempoNumber (text);

        if (! tempo.has_value() || *tempo <= 0.0f || *tempo > StandalonePluginHolder::maxTempo)
            return std::nullopt;

        return tempo;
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
    auto doc = XmlReading::parse (file);

    if (doc == nullptr || ! doc->hasTagName (fileTag))
        return { std::nullopt, TRANS ("Couldn't read from the specified file!") };

    // Each key on its own: one that holds nothing usable leaves its part of
    // the running setup as it is, and the others still apply.
    Contents contents;

    // The application nests the device setup as an element; JUCE's
    // properties files read XML kept as the value's text the same way.
    if (const auto device = find (*doc, "audioSetup"); device.has_value())
        contents.deviceState = device->nested != nullptr ? std::make_unique<juce::XmlElement> (*device->nested)
                                                         : XmlReading::parseValue (device->text);

    // A state that decodes goes to the processor, whose own checks decide
    // whether it is a chunk it can apply.
    if (const auto state = find (*doc, "filterState"); state.has_value())
        if (auto decoded = MemoryBlockText::decode (state->text); decoded.has_value() && ! decoded->isEmpty())
            contents.processorState = std::move (*decoded);

    if (const auto tempo = find (*doc, "tempo"); tempo.has_value())
        contents.tempo = sessionTempo (tempo->text);

    return { std::move (contents), {} };
}
