#include "platform/XmlReading.h"

#include "platform/Utf8Text.h"
#include "platform/WholeFile.h"

#include <cstring>
#include <limits>

namespace
{
    // Removes every "<?...?>" that the reader skips as markup, after the
    // leading XML declaration: between elements, and where text follows it
    // (which loops the reader). What the reader takes as it stands is left:
    // a quoted attribute value, a comment, a CDATA section and the name of an
    // entity reference, which may hold "<?" as text. A removal can join the
    // pieces around it into a new one, so the search goes on from where the
    // removed one began. An unterminated one is left: the reader stops at it.
    juce::String withoutInnerProcessingInstructions (const juce::String& text)
    {
        // One pass over the UTF-8 bytes (the markers are ASCII, so no marker
        // byte sits inside a multi-byte character).
        const std::string in = text.toStdString();
        std::size_t declarationEnd = 0;
        const auto start = in.find ('<');

        if (start != std::string::npos && in.compare (start, 5, "<?xml") == 0)
        {
            const auto end = in.find ("?>", start);

            if (end == std::string::npos)
                return text;

            declarationEnd = end + 2;
        }

        std::string out (in, 0, declarationEnd);
        out.reserve (in.size());

        // Copies the input from i through the end of the first `close` after
        // it (or to its end), and goes on after it.
        const auto copyThrough = [&] (std::size_t& i, const char* close)
        {
            const auto end = in.find (close, i);
            const auto stop = end == std::string::npos ? in.size() : end + std::strlen (close);
            out.append (in, i, stop - i);
            i = stop;
        };

        for (std::size_t i = declarationEnd; i < in.size();)
        {
            const char c = in[i];

            // "<" already written, now "?": an instruction starts there.
            if (c == '?' && ! out.empty() && out.back() == '<' && out.size() > declarationEnd)
            {
                const auto end = in.find ("?>", i + 1);

                if (end == std::string::npos)
                {
                    out.append (in, i, std::string::npos);
                    break;
                }

                out.pop_back();
                i = end + 2;
                continue;
            }

            if (c == '<' && in.compare (i, 4, "<!--") == 0)
            {
                i += 4;
                out += "<!--";
                copyThrough (i, "-->");
                continue;
            }

            if (c == '<' && in.compare (i, 9, "<![CDATA[") == 0)
            {
                i += 9;
                out += "<![CDATA[";
                copyThrough (i, "]]>");
                continue;
            }

            if (c == '&')
            {
                copyThrough (i, ";");
                continue;
            }

            // Inside a tag, all as it stands up to its end (quoted values may
            // hold a ">"): the reader skips an instruction between attributes
            // as it is, and one anywhere else in a tag breaks the tag.
            if (c == '<' && i + 1 < in.size() && in[i + 1] != '?' && in[i + 1] != '!')
            {
                out += c;
                ++i;

                while (i < in.size() && in[i] != '>')
                {
                    if (in[i] == '"' || in[i] == '\'')
                    {
                        const char quote = in[i];
                        const auto end = in.find (quote, i + 1);
                        const auto stop = end == std::string::npos ? in.size() : end + 1;
                        out.append (in, i, stop - i);
                        i = stop;
                        continue;
                    }

                    out += in[i++];
                }

                continue;
            }

            out += c;
            ++i;
        }

        if (out.size() == in.size())
            return text;

        return juce::String::fromUTF8 (out.data(), (int) out.size());
    }
}

namespace
{
    // Follows JUCE's XML reader (juce_XmlDocument.cpp) step by step over the
    // same characters, with the same character tests, keeping only the depth
    // of the element being read. Where the reader carries on after an error,
    // so does this, since the reader's recursion has happened all the same.
    class NestingScan
    {
    public:
        NestingScan (const juce::String& text, int depthLimit) : input (text.getCharPointer()), limit (depthLimit) {}

        // Whether the reader loops for ever on this text: text right after
        // a processing instruction inside an element, reached before the
        // text nests past the limit.
        bool loopsTheReader()
        {
            run();
            return loops;
        }

        std::optional<int> run()
        {
            if (input.isEmpty())
                return 0;

            if (! skipHeader() || ! skipDoctype())
                return 0;

            element (1);

            if (cannotFollow)
                return std::nullopt;

            return deepest;
        }

    private:
        using Pointer = juce::String::CharPointerType;

        Pointer input;
        const int limit;
        int deepest = 0;
        bool outOfData = false;
        bool hasDoctype = false;
        bool cannotFollow = false;
        bool loops = false;

        bool stopped() const { return cannotFollow || deepest > limit; }

        static bool isIdentifierChar (juce::juce_wchar c) noexcept
        {
            static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

            if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
                return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static Pointer endOfToken (Pointer p) noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        juce::juce_wchar readNextChar() noexcept
        {
            const auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        // White space, comments and processing instructions.
        void skipNextWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    break;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (close < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += close + 3;
                        continue;
                    }

                    if (input[1] == '?')
                    {
                        input += 2;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("?>"));

                        if (close < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += close + 2;
                        continue;
                    }
                }

                break;
            }
        }

        bool skipHeader()
        {
            skipNextWhiteSpace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                const auto end = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (end.isEmpty())
                    return false;

                input = end + 2;
                skipNextWhiteSpace();
            }

            return true;
        }

        // The reader ends the DOCTYPE where its count of "<" and ">" comes
        // back to zero, quotes or not.
        bool skipDoctype()
        {
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) != 0)
                return true;

            input += 9;
            const auto start = input;

            for (int n = 1; n > 0;)
            {
                const auto c = readNextChar();

                if (outOfData)
                    return false;

                if (c == '<')
                    ++n;
                else if (c == '>')
                    --n;
            }

            hasDoctype = juce::String (start, input - 1).trim().isNotEmpty();
            return true;
        }

        // The text an entity reference stands for, where the reader would
        // read it as elements; empty otherwise.
        juce::String entity()
        {
            ++input;

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("amp;"), 4) == 0)  { input += 4; return {}; }
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("quot;"), 5) == 0) { input += 5; return {}; }
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("apos;"), 5) == 0) { input += 5; return {}; }
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("lt;"), 3) == 0)   { input += 3; return {}; }
            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("gt;"), 3) == 0)   { input += 3; return {}; }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    while (input[0] != ';')
                    {
                        // The reader steps over the character that ended
                        // the digits; at the end of the text that is the
                        // terminator itself.
                        if (input[0] == 0)
                        {
                            cannotFollow = true;
                            return {};
                        }

                        if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                            break;

                        ++input;
                    }

                    ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    for (;;)
                    {
                        const auto c = input[0];

                        if (c == 0)
                            return {};

                        if (c == ';' || ++numChars > 12)
                            break;

                        ++input;
                    }

                    ++input;
                }

                return {};
            }

            const auto start = input;
            const auto semicolon = input.indexOf ((juce::juce_wchar) ';');

            if (semicolon < 0)
            {
                outOfData = true;
                return {};
            }

            input += semicolon + 1;

            // Without a DOCTYPE the reader stands the name in for itself.
            if (hasDoctype)
            {
                cannotFollow = true;
                return {};
            }

            return juce::String (start, (size_t) semicolon);
        }

        void quotedString()
        {
            const auto quote = readNextChar();

            while (! outOfData && ! stopped())
            {
                const auto c = readNextChar();

                if (c == quote)
                    break;

                --input;

                if (c == '&')
                {
                    entity();
                    continue;
                }

                for (;;)
                {
                    const auto character = *input;

                    if (character == quote)
                    {
                        ++input;
                        return;
                    }

                    if (character == '&')
                        break;

                    if (character == 0)
                    {
                        outOfData = true;
                        break;
                    }

                    ++input;
                }
            }
        }

        // An element at the given depth, if the text holds one here.
        bool element (int depth)
        {
            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return false;

            ++input;
            auto end = endOfToken (input);

            if (end == input)
            {
                skipNextWhiteSpace();
                end = endOfToken (input);

                if (end == input)
                    return false;
            }

            deepest = juce::jmax (deepest, depth);

            if (stopped())
                return true;

            input = end;

            for (;;)
            {
                skipNextWhiteSpace();
                const auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    break;
                }

                if (c == '>')
                {
                    ++input;
                    children (depth);
                    break;
                }

                if (isIdentifierChar (c))
                {
                    input = endOfToken (input);
                    skipNextWhiteSpace();

                    if (readNextChar() != '=')
                        return true;

                    skipNextWhiteSpace();
                    const auto next = *input;

                    if (next == '"' || next == '\'')
                    {
                        quotedString();

                        if (stopped())
                            return true;

                        continue;
                    }
                }

                break;
            }

            return true;
        }

        void children (int depth)
        {
            while (! stopped())
            {
                const auto beforeWhiteSpace = input;
                skipNextWhiteSpace();

                if (outOfData)
                    return;

                if (*input == '<')
                {
                    const auto c1 = input[1];

                    if (c1 == '/')
                    {
                        const auto close = input.indexOf ((juce::juce_wchar) '>');

                        if (close >= 0)
                            input += close + 1;

                        return;
                    }

                    if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                    {
                        input += 9;

                        for (;;)
                        {
                            const auto c0 = *input;

                            if (c0 == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            if (c0 == ']' && input[1] == ']' && input[2] == '>')
                            {
                                input += 3;
                                break;
                            }

                            ++input;
                        }
                    }
                    else if (! element (depth + 1))
                    {
                        return;
                    }

                    continue;
                }

                input = beforeWhiteSpace;
                characters (depth);

                // Text right after a processing instruction: the reader goes
                // back before the instruction, finds no text there and starts
                // again, for ever (readableText removes such instructions).
                if (input == beforeWhiteSpace && ! outOfData)
                {
                    cannotFollow = true;
                    loops = true;
                    return;
                }
            }
        }

        // A run of text inside an element at the given depth.
        void characters (int depth)
        {
            for (;;)
            {
                const auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (close < 0)
                        {
                            outOfData = true;
                            return;
                        }

                        input += close + 3;
                        continue;
                    }

                    return;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return;
                }

                if (c == '&')
                {
                    const auto expansion = entity();

                    if (stopped())
                        return;

                    // The reader reads such a text as more children of this
                    // element, then goes on after the reference.
                    if (expansion.startsWithChar ('<') && expansion[1] != 0)
                    {
                        const auto oldInput = input;
                        const auto oldOutOfData = outOfData;

                        input = expansion.getCharPointer();
                        outOfData = false;

                        while (! stopped() && element (depth + 1))
                        {
                        }

                        input = oldInput;
                        outOfData = oldOutOfData;

                        if (stopped())
                            return;
                    }

                    continue;
                }

                for (;; ++input)
                {
                    const auto next = *input;

                    if (next == '\r' && input[1] == '\n')
                        continue;

                    if (next == '<' || next == '&')
                        break;

                    if (next == 0)
                    {
                        outOfData = true;
                        return;
                    }
                }
            }
        }
    };
}

std::optional<int> XmlReading::nestingDepth (const juce::String& text, int limit)
{
    return NestingScan (text, limit).run();
}

bool XmlReading::nestsWithin (const juce::String& text, int limit)
{
    const auto depth = nestingDepth (text, limit);
    return depth.has_value() && *depth <= limit;
}

bool XmlReading::isWellFormedUtf8 (const void* data, size_t numBytes)
{
    return Utf8Text::isStrictUtf8 (data, numBytes);
}

// Only where the reader would loop for ever is the text changed: what the
// reader makes of it there is nothing, and the text without its stray
// instructions is the nearest one it can take. Anywhere else, removing an
// instruction could change what the reader makes of a damaged text, where a
// tag it breaks off, or the name of an entity, swallows what only looks like
// one.
juce::String XmlReading::readableForm (const juce::String& text)
{
    if (! NestingScan (text, maxDepth).loopsTheReader())
        return text;

    return withoutInnerProcessingInstructions (text);
}

std::optional<juce::String> XmlReading::readableText (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const juce::uint8*> (data);

    if (numBytes >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                           || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return readableForm (juce::String::createStringFromData (data, (int) numBytes));

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max() || ! Utf8Text::isStrictUtf8 (bytes, numBytes))
        return std::nullopt;

    return readableForm (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) numBytes));
}

std::unique_ptr<juce::XmlElement> XmlReading::parse (const juce::File& file, bool* nestingRefused)
{
    if (nestingRefused != nullptr)
        *nestingRefused = false;

    const auto whole = WholeFile::read (file);

    if (whole.outcome != WholeFile::Outcome::read)
        return nullptr;

    return parse (whole.bytes, nestingRefused);
}

std::unique_ptr<juce::XmlElement> XmlReading::parse (const juce::MemoryBlock& bytes, bool* nestingRefused)
{
    if (nestingRefused != nullptr)
        *nestingRefused = false;

    const auto text = readableText (bytes.getData(), bytes.getSize());

    if (! text.has_value())
        return nullptr;

    if (! nestsWithin (*text, maxDepth))
    {
        if (nestingRefused != nullptr)
            *nestingRefused = true;

        return nullptr;
    }

    return withoutElementAfterText (juce::parseXML (*text));
}

std::unique_ptr<juce::XmlElement> XmlReading::parseValue (const juce::String& value)
{
    const auto text = readableText (value.toRawUTF8(), value.getNumBytesAsUTF8());

    if (! text.has_value() || ! nestsWithin (*text, maxValueDepth))
        return nullptr;

    return withoutElementAfterText (juce::parseXML (*text));
}

bool XmlReading::hasElementAfterText (const juce::XmlElement& element)
{
    bool afterText = false;

    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            afterText = true;
        else if (afterText || hasElementAfterText (*child))
            return true;
    }

    return false;
}

std::unique_ptr<juce::XmlElement> XmlReading::withoutElementAfterText (std::unique_ptr<juce::XmlElement> element)
{
    if (element != nullptr && hasElementAfterText (*element))
        return nullptr;

    return element;
}
