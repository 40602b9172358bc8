// Feeds arbitrary bytes as a session file (".ksess") to the session reader
// that "Load session" uses. These must hold: a file refused comes with a
// reason; the file is read exactly when JUCE's properties reader gets a value
// from it, and with the values that reader reads (checked wherever that
// reader can be given the bytes safely); each key of a session read is either
// left out or usable on its own (a device state that is an element, a state
// that is not empty, a tempo a play head takes: positive, finite, no faster
// than the fastest tap); and written back as the application writes
// sessions, it reads in again to the same contents.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "platform/PropertiesReading.h"
#include "platform/XmlReading.h"
#include "standalone/SessionFile.h"
#include "standalone/StandalonePluginHolder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "invariant broken: %s\n", what);
        std::abort();
    }

    // A folder of this process's own, removed at exit. Never destroyed, so
    // that it is still there when the exit handler runs.
    const juce::File& folder()
    {
        static const juce::File* made = []
        {
            auto* f = new juce::File (juce::File::createTempFile ("kaleon-fuzz-sessions"));
            f->createDirectory();
            std::atexit ([] { folder().deleteRecursively(); });
            return f;
        }();

        return *made;
    }

    // JUCE's reader looks each key up among all the keys before it: over more
    // values than this it would take minutes where the session reader takes a
    // moment, so such binary forms are not compared.
    constexpr int comparedValues = 1024;

    // Whether JUCE's own properties reader may be given these bytes: its binary
    // forms once the guarded reading found every string clean (and not too
    // many values); XML that is
    // already the text the reader takes (well-formed UTF-8, no stray
    // instruction), short enough that the reader's first look at the file
    // sees all of it, nested within the limit and with no element after text.
    bool juceReaderMayRead (const uint8_t* data, size_t size, const std::optional<PropertiesReading::Contents>& guarded)
    {
        const bool binaryForm = size >= 4 && (std::memcmp (data, "PROP", 4) == 0 || std::memcmp (data, "CPRP", 4) == 0);

        if (binaryForm)
            return guarded.has_value() && guarded->values.size() <= comparedValues;

        if (size >= 8192)
            return false;

        const auto text = XmlReading::readableText (data, size);

        if (! text.has_value() || text->getNumBytesAsUTF8() != size || std::memcmp (text->toRawUTF8(), data, size) != 0
            || ! XmlReading::nestsWithin (*text, XmlReading::maxDepth))
            return false;

        const auto doc = juce::parseXML (*text);
        return doc == nullptr || ! XmlReading::hasElementAfterText (*doc);
    }

    // What the device manager reads of a device state: its tag and attributes.
    bool sameDevice (const juce::XmlElement* a, const juce::XmlElement* b)
    {
        if (a == nullptr || b == nullptr)
            return a == b;

        if (a->getTagName() != b->getTagName() || a->getNumAttributes() != b->getNumAttributes())
            return false;

        for (int i = 0; i < a->getNumAttributes(); ++i)
            if (a->getAttributeName (i) != b->getAttributeName (i) || a->getAttributeValue (i) != b->getAttributeValue (i))
                return false;

        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto input = folder().getChildFile ("input.ksess");

    if (! input.replaceWithData (data, size))
        fail ("could not write the input file");

    const auto result = SessionFile::read (input);
    const auto read = PropertiesReading::read (juce::MemoryBlock (data, size));

    if (read.has_value() != result.contents.has_value())
        fail ("a session read otherwise than its properties");

    if (juceReaderMayRead (data, size, read))
    {
        juce::PropertiesFile juceReader (input, juce::PropertiesFile::Options());
        juceReader.setNeedsToBeSaved (false);
        const bool juceReads = juceReader.isValidFile() && juceReader.getAllProperties().size() > 0;

        if (juceReads != read.has_value())
            fail ("a session refused that JUCE's reader reads, or the reverse");

        if (read.has_value() && juceReader.getAllProperties() != read->values)
            fail ("a session read with other values than JUCE's reader reads");
    }

    if (! result.contents.has_value())
    {
        if (result.problem.isEmpty())
            fail ("a session refused without a reason");

        return 0;
    }

    const auto& session = *result.contents;

    if (session.processorState.has_value() && session.processorState->isEmpty())
        fail ("a session with an empty state");

    if (session.deviceState != nullptr && session.deviceState->isTextElement())
        fail ("a session device state that is text");

    if (session.tempo.has_value()
        && (! std::isfinite (*session.tempo) || *session.tempo <= 0.0f
            || *session.tempo > StandalonePluginHolder::maxTempo))
        fail ("a session tempo no play head takes");

    // What the application would write back reads back the same. It writes
    // every key; a key the input left out gets a value of its own here.
    const juce::MemoryBlock state = session.processorState.value_or (juce::MemoryBlock ("x", 1));
    const int tempo = (int) session.tempo.value_or (120.0f); // sessions keep whole numbers
    const auto written = folder().getChildFile ("written.ksess");

    if (! SessionFile::write (written, session.deviceState.get(), state, tempo))
        fail ("could not write the session back");

    const auto again = SessionFile::read (written);

    if (! again.contents.has_value())
        fail ("a written session does not read back");

    if (again.contents->processorState != state)
        fail ("the state reads back otherwise");

    // A tempo below one is written as 0, which leaves the play head's tempo.
    const auto tempoBack = tempo > 0 ? std::optional<float> ((float) tempo) : std::nullopt;

    if (again.contents->tempo != tempoBack)
        fail ("the tempo reads back otherwise");

    if (! sameDevice (session.deviceState.get(), again.contents->deviceState.get()))
        fail ("the device state reads back otherwise");

    return 0;
}
