#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// XML files that come from outside reach JUCE's XML reader only through here.
//
// The reader trusts its text in two ways a damaged file breaks: it steps over
// a UTF-8 sequence by the length its first byte announces, so a broken
// sequence near the end walks it past the end of the text; and it loops for
// ever on a processing instruction ("<?...?>") followed by text inside an
// element. None of the program's own XML files holds either.
namespace XmlReading
{
    // The text the given bytes hold, in a form the reader can take: UTF-16
    // with a byte-order mark is converted, UTF-8 (with or without a byte-order
    // mark) must be well formed and hold no zero byte, and every processing
    // instruction after the leading XML declaration is removed. Nothing when
    // the bytes are not such text.
    std::optional<juce::String> readableText (const void* data, size_t numBytes);

    // The document element of the file, or null when the file cannot be read,
    // is not readable text or is not well-formed XML.
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file);
}
