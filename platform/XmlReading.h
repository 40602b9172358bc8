#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// XML files that come from outside reach JUCE's XML reader only through here.
//
// The reader trusts its text in ways a damaged file breaks: it steps over
// a UTF-8 sequence by the length its first byte announces, so a broken
// sequence near the end walks it past the end of the text; it loops for
// ever on a processing instruction ("<?...?>") followed by text inside an
// element; and it recurses once per level of nesting. None of the program's
// own XML files holds the first two or nests more than a few levels.
namespace XmlReading
{
    // The deepest nesting of elements any outside file may have. JUCE's reader
    // (and its writer, and the destructor of what it read) recurses once per
    // level, so a file nested thousands deep crashes the program on its stack.
    // Kaleon's own files nest four deep at most: a settings or session file
    // holds the device state (DEVICESETUP > MIDIINPUT) inside PROPERTIES >
    // VALUE, and the plug-in list is KNOWNPLUGINS > PLUGIN.
    constexpr int maxDepth = 32;

    // A properties file stores a value that holds XML as elements inside its
    // own two (PROPERTIES > VALUE), so such a value may nest only this deep if
    // the file saved with it is to stay readable.
    constexpr int maxValueDepth = maxDepth - 2;

    // How deeply JUCE's reader would nest the elements of this text, found
    // without building anything, in time that grows with the text's length
    // alone: it goes through the text the
    // way the reader does (comments, CDATA sections, processing instructions,
    // the DOCTYPE with its internal subset, quoted attribute values, entity
    // references whose text the reader reads as elements), so nothing hides a
    // level from it or makes it see one the reader does not. The count stops
    // one past the limit. Nothing when the reader's way cannot be
    // followed: a reference to an entity of the
    // document's own DOCTYPE (whose text may hold elements, name itself or
    // name another file for the reader to open), or a character reference cut
    // off by the end of the text (which sends the reader past the end), or
    // text after a processing instruction inside an element (where the reader
    // loops for ever; readableText removes those).
    std::optional<int> nestingDepth (const juce::String& text, int limit);

    // The text nests no deeper than the limit, and can be followed.
    bool nestsWithin (const juce::String& text, int limit);

    // Well-formed UTF-8 with no zero byte: no stray continuation byte, no
    // sequence cut short, no overlong form, surrogate or value past U+10FFFF.
    // JUCE steps over a UTF-8 sequence by the length its first byte
    // announces, so only such text keeps it inside its bytes. The one rule
    // for all text from outside (Utf8Text::isStrictUtf8).
    bool isWellFormedUtf8 (const void* data, size_t numBytes);

    // The text the given bytes hold, in a form the reader can take: UTF-16
    // with a byte-order mark is converted, UTF-8 (with or without a byte-order
    // mark) must be well formed and hold no zero byte. The text is left as it
    // stands, so that the reader reads of it what it reads of the bytes,
    // unless the reader would loop for ever on it (text after a processing
    // instruction inside an element): then every processing instruction the
    // reader skips as markup (after the leading XML declaration, outside
    // quoted attribute values, comments, CDATA sections and entity
    // references) is removed, so that none is left for text to follow.
    // Nothing when the bytes are not such text.
    std::optional<juce::String> readableText (const void* data, size_t numBytes);

    // The same for text already held as a string, read by JUCE from text
    // that passed the check above (a value read from a file): as it stands,
    // or without its stray instructions where the reader would loop on it.
    juce::String readableForm (const juce::String& text);

    // Whether an element of the tree follows text inside its parent
    // ("<a>text<b/></a>"). JUCE's single-line writer, with which a properties
    // file turns each value that holds XML back into text (as it loads the
    // file, and as a value is stored), writes such an element with a line
    // break it does not have, a null pointer, and crashes. None of the
    // program's own files holds one.
    bool hasElementAfterText (const juce::XmlElement& element);

    // The element, or null when it holds an element after text.
    std::unique_ptr<juce::XmlElement> withoutElementAfterText (std::unique_ptr<juce::XmlElement> element);

    // The document element of the file, or null when the file is not a
    // regular file, cannot be read, is not readable text, nests deeper than
    // maxDepth (or cannot be followed, see nestingDepth), is not well-formed
    // XML or holds an element after text. nestingRefused, when given, tells whether the file was
    // refused for its nesting.
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, bool* nestingRefused = nullptr);
    // The same for a file's bytes already read.
    std::unique_ptr<juce::XmlElement> parse (const juce::MemoryBlock& bytes, bool* nestingRefused = nullptr);

    // The XML held in a value of a properties file (what
    // PropertySet::getXmlValue gives), or null when the value is empty, not
    // readable text, nests deeper than maxValueDepth, is not XML or holds an
    // element after text.
    std::unique_ptr<juce::XmlElement> parseValue (const juce::String& value);
}
