// Feeds arbitrary bytes to the nesting count that every reader of an outside
// XML file consults before JUCE's reader sees the text. This must hold: where
// the count finds the text shallow enough to hand to the reader at all, and
// the reader reads it without error, the tree the reader builds is exactly as
// deep as counted. A count that came out lower would let a deep file through
// to the reader's recursion.
//
// Only the entry point is defined here: the build links it with libFuzzer, or
// with a small driver that replays the files given on the command line.

#include "platform/XmlReading.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Deep enough to find a miscount, shallow enough for the reader's
    // recursion under the sanitizers.
    constexpr int limit = 200;

    int treeDepth (const juce::XmlElement& e)
    {
        int below = 0;

        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                below = juce::jmax (below, treeDepth (*child));

        return below + 1;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The readers count only text in the form the reader can take.
    const auto text = XmlReading::readableText (data, size);

    if (! text.has_value())
        return 0;

    const auto depth = XmlReading::nestingDepth (*text, limit);

    if (! depth.has_value() || *depth > limit)
        return 0;

    if (const auto xml = juce::parseXML (*text))
    {
        if (treeDepth (*xml) != *depth)
        {
            std::fprintf (stderr, "invariant broken: counted %d levels, the reader built %d\n", *depth, treeDepth (*xml));
            std::abort();
        }
    }

    return 0;
}
