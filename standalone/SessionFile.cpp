#include "standalone/SessionFile.h"

#include "platform/AtomicFile.h"
#include "platform/PropertiesReading.h"
#include "platform/WholeFile.h"
#include "platform/XmlReading.h"
#include "processor/MemoryBlockText.h"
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
    // Read once, through one descriptor: what is checked is what is used.
    const auto whole = WholeFile::read (file, maxFileBytes);
    std::optional<PropertiesReading::Contents> read;

    if (whole.outcome == WholeFile::Outcome::read)
        read = PropertiesReading::read (whole.bytes);

    if (! read.has_value())
        return { std::nullopt, TRANS ("Couldn't read from the specified file!") };

    // Each key on its own: one that holds nothing usable leaves its part of
    // the running setup as it is, and the others still apply.
    const auto& values = read->values;
    Contents contents;

    // The application nests the device setup as elements, which the reader
    // turns into text; XML kept as the value's text reads the same way.
    if (values.containsKey ("audioSetup"))
        contents.deviceState = XmlReading::parseValue (values["audioSetup"]);

    // A state that decodes goes to the processor, whose own checks decide
    // whether it is a chunk it can apply.
    if (values.containsKey ("filterState"))
        if (auto decoded = MemoryBlockText::decode (values["filterState"]); decoded.has_value() && ! decoded->isEmpty())
            contents.processorState = std::move (*decoded);

    if (values.containsKey ("tempo"))
        contents.tempo = sessionTempo (values["tempo"]);

    return { std::move (contents), {} };
}
