#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

// Files in JUCE's properties format (the settings, sessions) that come from
// outside: what JUCE's properties reader (juce::PropertiesFile) reads of
// them, found without letting it near what would crash or hang it.
//
// The reader takes JUCE's two binary forms, plain ("PROP") and compressed
// ("CPRP"), whose values it reads as far as the bytes go, and otherwise XML
// whose root is "PROPERTIES" (in any case). It reads text only up to its
// first zero byte. It first looks at the first 8192 bytes alone for the
// root's start tag, and reads on only when that look finds it: a root that
// starts later (after a long comment, say) gives it nothing. Of the XML it
// reads the document element and nothing after it, and it takes a closing
// tag cut off by the end of the file for a closed one: a file with text after
// its last tag, or cut inside a closing tag, is read whole, with every value
// it holds. A file cut anywhere else gives it nothing: no document, or (cut
// inside the root's start tag) one without a value. Neither does a binary
// form whose count or compressed data is damaged before its first value (or
// whose count is negative), though the reader counts those as read.
namespace PropertiesReading
{
    // What a binary form may unpack to, and how many keys and values it may
    // hold. Kaleon writes its settings and sessions as XML, never in these
    // forms; the bounds keep a small compressed file from unpacking to
    // gigabytes, or to millions of values, in the reader.
    constexpr std::size_t maxBinaryBytes = 16 * 1024 * 1024;
    constexpr int maxBinaryValues = 65536;

    struct Contents
    {
        // The keys and values as the reader holds them (keys compared with
        // their case, as the programs' files are opened): a value that holds
        // elements as its text on one line, as the reader turns them into text.
        juce::StringPairArray values { false };

        // The XML form in a text the reader can take without looping, when
        // the file holds what would loop it (a processing instruction where
        // text follows it inside an element, see XmlReading::readableText):
        // the text to write the file in instead. Nothing when the file can
        // stay as it is.
        std::optional<juce::String> rewritten;
    };

    // What the reader reads of these bytes; nothing when it would get no value
    // from them, or when reading them would crash or hang it: text that is not
    // well-formed UTF-8 (or UTF-16 with its mark) where the reader reads it,
    // XML nested deeper than XmlReading::maxDepth or that the reader's way
    // cannot be followed in (a DOCTYPE's entities), an element after text
    // inside the elements of a value (the reader writes those out on one
    // line, with a writer that crashes on one), a string of a binary form
    // that is not well-formed UTF-8, a binary form past the bounds above.
    std::optional<Contents> read (const juce::MemoryBlock& bytes);
}
