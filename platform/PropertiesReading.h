#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Files in JUCE's properties format (the settings, sessions) that come from
// outside: what JUCE's properties reader (juce::PropertiesFile) reads of
// them, found without letting it near what would crash or hang it.
//
// The reader takes JUCE's two binary forms, plain ("PROP") and compressed
// ("CPRP"), whose values it reads as far as the bytes go, and otherwise XML
// whose root is "PROPERTIES" (in any case). Of the XML it reads the document
// element and nothing after it, and it takes a closing tag cut off by the end
// of the file for a closed one: a file with text after its last tag, or cut
// inside a closing tag, is read whole, with every value it holds. A file cut
// anywhere else gives it nothing: no document, or (cut inside the root's start
// tag) one without a value. Neither does a binary form whose count or
// compressed data is damaged before its first value, though the reader
// counts those as read.
namespace PropertiesReading
{
    struct Contents
    {
        // The keys and values as the reader holds them (keys compared with
        // their case, as the programs' files are opened): a value that holds
        // elements as its text on one line, as the reader turns them into text.
        juce::StringPairArray values { false };

        // The XML form in the text the reader can take (see
        // XmlReading::readableText); nothing for the binary forms.
        std::optional<juce::String> text;
    };

    // What the reader reads of these bytes; nothing when it would get no value
    // from them, or when reading them would crash or hang it: text that is not
    // well-formed UTF-8 (or UTF-16 with its mark), XML nested deeper than
    // XmlReading::maxDepth or that the reader's way cannot be followed in, an
    // element after text inside the elements of a value (the reader writes
    // those out on one line, with a writer that crashes on one), a string of a
    // binary form that is not well-formed UTF-8.
    std::optional<Contents> read (const juce::MemoryBlock& bytes);
}
