/*
 * Hands hand-written bytes, markup and temporary files to XmlReading and compares its answers with
 * tables of expected ones. The tests go from the inside out: first the check and clean-up of raw
 * bytes, then parsing a file, then the count of nesting levels, and last the parsing of a value
 * held in memory. Expected depths are written relative to the limits XmlReading publishes, and for
 * shallow texts the count is also held against the tree JUCE really builds. The tests share only
 * constants and small helpers; each one that needs a file makes its own TempHome.
 */
#include <gtest/gtest.h>

#include "platform/XmlReading.h"
#include "support/FifoWatch.h"
#include "support/TempHome.h"

#include <optional>
#include <string>

// The guard in front of JUCE's XML reader: which bytes reach it, in what form.

namespace xmlReadingTest
{
// The size goes along with the pointer, so bytes behind a zero byte are seen too. No value means
// the bytes were refused, which is not the same as an empty text: zero bytes in give an empty text
// out.
std::optional<juce::String> readable (const std::string& bytes)
{
    return XmlReading::readableText (bytes.data(), bytes.size());
}

struct TextCase
{
    const char* name;
    // A std::string and not a plain pointer, because some cases hold zero bytes and must be built
    // with a length. The UTF-16 case counts 10: two bytes of mark and four characters of two bytes
    // each.
    std::string bytes;
    std::optional<std::string> expected;   // UTF-8 of the readable text; nothing when refused
};

class XmlReadingText : public ::testing::TestWithParam<TextCase> {};

TEST_P (XmlReadingText, GivesTheReaderOnlyTextItCanTake)
{
    const auto& c = GetParam();
    const auto text = readable (c.bytes);

    // An assertion that stops the test, since the comparison below dereferences both optionals and
    // may do so only when both hold a value.
    ASSERT_EQ (text.has_value(), c.expected.has_value());

    if (c.expected.has_value())
    {
        EXPECT_EQ (text->toStdString(), *c.expected);
    }
}

// Carriage returns, a blank line and a final line end are in here on purpose: the first case
// expects them all back unchanged, so the clean-up may not normalise line ends.
const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS/>\r\n";

// A dropped instruction ends at the first "?>" after its opener. In "<a>x<?y<?\?>?>t</a>" that is
// the one right behind the inner "<?", so the second "?>" stays as text and the result is
// "<a>x?>t</a>". The backslash in "?\?>" keeps the compiler from taking the three characters for a
// trigraph; the bytes tested have none. Strings with a zero byte need their full length: "<a>",
// the zero and "</a>" make 8, and without the number the string would end after "<a>".
INSTANTIATE_TEST_SUITE_P (Cases, XmlReadingText, ::testing::Values (
    TextCase { "ordinary",                  list,                                   list },
    TextCase { "empty",                     "",                                     std::string() },
    TextCase { "utf8 names kept",           "<a n=\"B\xc3\xa4sse \xe2\x82\xac\"/>",  std::string ("<a n=\"B\xc3\xa4sse \xe2\x82\xac\"/>") },
    TextCase { "utf8 byte-order mark",      "\xef\xbb\xbf<a/>",                     std::string ("<a/>") },
    TextCase { "utf16 byte-order mark",     std::string ("\xff\xfe<\0a\0/\0>\0", 10), std::string ("<a/>") },
    // Made JUCE's reader loop for ever.
    TextCase { "instruction before text",   "<?\?><s><?\?>L",                         std::string ("<s>L") },
    TextCase { "instruction holding \"<?\"", "<a>x<?y<?\?>?>t</a>",                   std::string ("<a>x?>t</a>") },
    TextCase { "unterminated instruction",  "<a><?x t</a>",                         std::string ("<a><?x t</a>") },
    // What the reader reads as it stands: text to it, or a tag it breaks on.
    TextCase { "instruction in a value",    "<a v=\"<?x?>\"><![CDATA[<?y?>]]><!--<?z?>-->&<?w?>;</a>", std::string ("<a v=\"<?x?>\"><![CDATA[<?y?>]]><!--<?z?>-->&<?w?>;</a>") },
    TextCase { "instruction inside a tag",  "<a><<?\?>?x?>t</a>",                     std::string ("<a><<?\?>?x?>t</a>") },
    TextCase { "instruction between elements", "<a><?x?><b/><?y?></a>",              std::string ("<a><?x?><b/><?y?></a>") },
    // Sent JUCE's reader past the end of its text.
    TextCase { "broken sequence at end",    "<PROPERTIES>\xff",                     std::nullopt },
    TextCase { "cut sequence at end",       "<KNOWNPLUGINS>\xf0",                   std::nullopt },
    TextCase { "stray continuation byte",   "<a>\x80</a>",                          std::nullopt },
    TextCase { "overlong form",             "<a>\xc0\xaf</a>",                      std::nullopt },
    TextCase { "surrogate",                 "<a>\xed\xa0\x80</a>",                  std::nullopt },
    TextCase { "above U+10FFFF",            "<a>\xf4\x90\x80\x80</a>",              std::nullopt },
    TextCase { "0xf7 lead",                 "<a>\xf7\xbf\xbf\xbf</a>",              std::nullopt },
    TextCase { "0xf8 lead",                 "<a>\xf8\x88\x80\x80</a>",              std::nullopt },
    TextCase { "overlong 3-byte form",      "<a>\xe0\x80\xaf</a>",                  std::nullopt },
    TextCase { "U+10FFFF and an emoji kept", "<a>\xf4\x8f\xbf\xbf\xf0\x9f\x8e\xb9</a>", std::string ("<a>\xf4\x8f\xbf\xbf\xf0\x9f\x8e\xb9</a>") },
    TextCase { "zero byte",                 std::string ("<a>\0</a>", 8),           std::nullopt }),
    [] (const auto& info)
    {
        // GoogleTest takes only letters, digits and underscores in these names, and no name twice.
        // Capitals are dropped here, not lowered: "above U+10FFFF" becomes "above_10". A new case
        // needs a name that still differs from the others after this.
        auto name = juce::String (info.param.name).replaceCharacter (' ', '_');
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
    });

TEST (XmlReadingFile, ParsesOnlyReadableWellFormedFiles)
{
    TempHome home;
    const auto file = home.folder().getChildFile ("list.xml");

    // A null root means that parse must give no tree; otherwise it is the tag name of the tree's
    // root.
    struct Case { const char* name; std::string bytes; const char* root; };
    // The loop case is cleaned to "<s>L", whose root is never closed, so what counts is that parse
    // comes back at all, and with null. The deep case puts the text and the element after it three
    // levels below the root, so looking at the root's own children would not be enough.
    const Case cases[] = {
        { "declaration and root",            list,                                            "KNOWNPLUGINS" },
        { "instruction inside the root",     "<KNOWNPLUGINS><PLUGIN/><?pi x?>text</KNOWNPLUGINS>", "KNOWNPLUGINS" },
        // JUCE's single-line writer crashes on an element that follows text.
        { "element after text",              "<KNOWNPLUGINS>text<PLUGIN/></KNOWNPLUGINS>",    nullptr },
        { "element after text, deep inside", "<KNOWNPLUGINS><PLUGIN><a>x<b><c/></b></a></PLUGIN></KNOWNPLUGINS>", nullptr },
        { "text after the elements",         "<KNOWNPLUGINS><PLUGIN/>text</KNOWNPLUGINS>",    "KNOWNPLUGINS" },
        { "loop of the reader",              "<?\?><s><?\?>L",                                  nullptr },
        { "broken sequence at end",          "<KNOWNPLUGINS>\xff",                            nullptr },
        { "not XML",                         "0123456789",                                    nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All cases write to the same path. A failed write has to stop the test, or the next parse
        // would judge what the case before left in the file.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        const auto xml = XmlReading::parse (file);

        if (c.root == nullptr)
        {
            EXPECT_EQ (xml, nullptr);
        }
        else
        {
            // Stops before the tag name is read through a null pointer.
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getTagName(), c.root);
        }
    }

    // A path with nothing at it gives null as well, so a caller that looks at the pointer alone
    // cannot tell it from a file that was refused.
    EXPECT_EQ (XmlReading::parse (home.folder().getChildFile ("missing.xml")), nullptr);
}
} // namespace xmlReadingTest

// How deep JUCE's reader would nest a text: the one count every reader of an
// outside XML file relies on to refuse what would run the reader off its stack.
namespace xmlNestingTest
{
// Gives exactly depth levels with the inside text in the deepest: nest (2, "t") is
// "<a><a>t</a></a>", and depth 0 gives the inside text alone. It loops and does not recurse, so
// 30000 levels cost the test no stack.
std::string nest (int depth, const std::string& inside = {})
{
    std::string text;

    for (int i = 0; i < depth; ++i)
        text += "<a>";

    text += inside;

    for (int i = 0; i < depth; ++i)
        text += "</a>";

    return text;
}

// Elements only: the reader's text pieces are leaves it makes without recursing.
int treeDepth (const juce::XmlElement& e)
{
    // Stays 0 for an element without child elements, which then counts as 1. For
    // "<a><b/><b><c/></b></a>", c gives 1, the second b 2 and a 3; siblings compete through the
    // maximum and are not added up.
    int below = 0;

    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            below = juce::jmax (below, treeDepth (*child));

    return below + 1;
}

struct NestingCase
{
    const char* name;
    std::string text;
    std::optional<int> depth;   // counted to one past the limit; nothing: cannot be followed
};

class XmlNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P (XmlNesting, CountsTheLevelsTheReaderWouldEnter)
{
    const auto& c = GetParam();
    // The text goes straight to the count, without the clean-up that readableText does. That is
    // why a case can still hold an instruction in front of text, for which no depth is expected.
    const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());

    // The count stops one past the limit it is given, so 41 levels and 30000 levels give the same
    // answer. nestsWithin has to agree with it, and a text without a depth counts as not within
    // the limit.
    EXPECT_EQ (XmlReading::nestingDepth (text, XmlReading::maxDepth), c.depth);
    EXPECT_EQ (XmlReading::nestsWithin (text, XmlReading::maxDepth),
               c.depth.has_value() && *c.depth <= XmlReading::maxDepth);

    // Where the reader can safely be asked and reads the text without error,
    // the tree it builds is exactly that deep.
    if (c.depth.has_value() && *c.depth > 0 && *c.depth <= 10)
        if (const auto xml = juce::parseXML (text))
        {
            EXPECT_EQ (treeDepth (*xml), *c.depth);
        }
}

// Taken from XmlReading so that the cases move with it. The cases that put 40 levels inside one
// outer element expect one past the limit, which holds only while the limit is at most 40, as they
// reach 41 levels.
const int limit = XmlReading::maxDepth;

// The settings text counts 4: PROPERTIES, VALUE, DEVICESETUP and MIDIINPUT, while the second VALUE
// is only a sibling. A quote in text opens no string, so one element around a quote and nest (3)
// gives 1 + 3 = 4. In "<a>&<b><c/></b>;</a>" the reader takes what stands between "&" and ";" for
// elements, which gives 3. A depth of 0 means that no element is entered, while no value means
// that the count gave up; the two must not be mixed up.
INSTANTIATE_TEST_SUITE_P (Cases, XmlNesting, ::testing::Values (
    NestingCase { "empty",                          "",                                          0 },
    NestingCase { "one element",                    "<a/>",                                      1 },
    NestingCase { "siblings add nothing",           "<a><b/><b>t</b><b><c/></b></a>",            3 },
    NestingCase { "at the limit",                   nest (limit),                                limit },
    NestingCase { "one past the limit",             nest (limit + 1),                            limit + 1 },
    NestingCase { "thirty thousand levels",         nest (30000),                                limit + 1 },
    NestingCase { "what a settings file holds",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
                  "    <DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"in\"/></DEVICESETUP>\n  </VALUE>\n"
                  "  <VALUE name=\"tempo\" val=\"120\"/>\n</PROPERTIES>\n",                   4 },

    // Text that holds what looks like elements, but the reader reads as none.
    NestingCase { "declaration, comments, instructions",
                  "<?xml version=\"1.0\"?><!-- <a><a> --><?pi <a>?><a><!-- <b> --><?x <b>?><b/></a>", 2 },
    NestingCase { "deep elements in a comment",     "<a><!--" + nest (40) + "--></a>",            1 },
    NestingCase { "deep elements in CDATA",         "<a><![CDATA[" + nest (40) + "]]></a>",       1 },
    NestingCase { "deep elements in an attribute",  "<a v=\"" + nest (40) + "\"/>",                1 },
    NestingCase { "other quotes in an attribute",   "<a v='\"<b>\"'><c/></a>",                    2 },
    NestingCase { "DOCTYPE with an internal subset",
                  "<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a v CDATA \"x\">]><a><b/></a>",    2 },
    NestingCase { "character and predefined references",
                  "<a>&lt;b&gt;&#60;b&#x3e;&amp;&QUOT;</a>",                                  1 },
    NestingCase { "an attribute without quotes ends its element",
                  "<a v=b>" + nest (40) + "</a>",                                            1 },
    NestingCase { "a DOCTYPE the reader ends at a quoted '>'",
                  "<!DOCTYPE a [<!ENTITY e \">\">]>" + nest (40),                             0 },

    // Text that hides levels from a careless count, which the reader enters.
    NestingCase { "a quote in text",                "<a>\"" + nest (3) + "</a>",                   4 },
    NestingCase { "a quote in text, deep",          "<a>\"" + nest (40) + "</a>",                  limit + 1 },
    NestingCase { "a comment opener in an attribute", "<a v=\"<!--\">" + nest (40) + "</a>",       limit + 1 },
    NestingCase { "an instruction opener in CDATA", "<a><![CDATA[<?]]>" + nest (40) + "</a>",      limit + 1 },
    NestingCase { "a gap after '<'",                "< a>< b/></a>",                              2 },
    NestingCase { "a comment inside a start tag",   "<a <!-- > --> v=\"1\"><b/></a>",              2 },
    NestingCase { "an unknown entity read as elements", "<a>&<b><c/></b>;</a>",                   3 },
    NestingCase { "an unknown entity read as deep elements", "<a>&" + nest (40) + ";</a>",        limit + 1 },
    NestingCase { "the parent reads on after a broken child",
                  "<a><b><!x>" + nest (40) + "</b></a>",                                     limit + 1 },

    // The reader's way cannot be followed without reading past the text.
    NestingCase { "an entity of the document's own DOCTYPE",
                  "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>",                            std::nullopt },
    NestingCase { "an entity that names another file",
                  "<!DOCTYPE a SYSTEM \"other.dtd\"><a v=\"&e;\"/>",                           std::nullopt },
    NestingCase { "a character reference cut by the end", "<a>&#x",                              std::nullopt },
    NestingCase { "the same in an attribute",       "<a v=\"&#x",                                 std::nullopt },
    NestingCase { "text after an instruction (the reader's endless loop)", "<a><?x?>t</a>",      std::nullopt }),
    [] (const auto& info)
    {
        // Lowered first, so "CDATA" stays in the name as "cdata". Quotes, brackets and commas
        // still fall away, and what is left must be different for each case.
        auto name = juce::String (info.param.name).toLowerCase().replaceCharacter (' ', '_');
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
    });

TEST (XmlNestingFile, ReadsFilesUpToTheLimitAndRefusesDeeperOnes)
{
    TempHome home;
    const auto file = home.folder().getChildFile ("list.xml");

    struct Case { const char* name; int depth; bool read; };
    const Case cases[] = {
        { "at the limit",        limit,     true },
        { "one past the limit",  limit + 1, false },
        { "thirty thousand",     30000,     false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // KNOWNPLUGINS is itself the first level, so one level less goes inside it: for a depth of
        // 3 the text holds nest (2).
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KNOWNPLUGINS>" + nest (c.depth - 1) + "</KNOWNPLUGINS>\n";
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        // Starts as true, so the accepted case passes only if parse itself sets the flag to false.
        bool refused = true;
        const auto xml = XmlReading::parse (file, &refused);

        EXPECT_EQ (xml != nullptr, c.read);
        EXPECT_EQ (refused, ! c.read);
    }
}

TEST (XmlNestingFile, APipeIsRefusedWithoutBeingOpened)
{
    TempHome home;
    const auto file = home.folder().getChildFile ("session.ksess");
    // Opening a pipe for reading normally waits until someone opens it for writing, so a parse
    // that opened this path could hang.
    FifoWatch pipe (file);
    ASSERT_TRUE (pipe.made());

    // Starts as true to show that parse clears it. A pipe gives null like a file nested too deep,
    // but the flag tells them apart: here it is false.
    bool refused = true;
    EXPECT_EQ (XmlReading::parse (file, &refused), nullptr);
    EXPECT_FALSE (refused);
    EXPECT_FALSE (pipe.openedForReading());
}

TEST (XmlNestingValue, AValueMayNestAsDeepAsItsFileCanHoldIt)
{
    // A value is saved two levels down in its file.
    EXPECT_NE (XmlReading::parseValue (juce::String (nest (XmlReading::maxValueDepth))), nullptr);
    // One level more than a value may have is enough for null, though this text is well formed.
    // The limit is the value's own, not the one for whole files.
    EXPECT_EQ (XmlReading::parseValue (juce::String (nest (XmlReading::maxValueDepth + 1))), nullptr);
    EXPECT_EQ (XmlReading::parseValue (juce::String (nest (30000))), nullptr);
    // Empty text is no value, even though the nesting count takes it as 0 levels and not as a
    // failure.
    EXPECT_EQ (XmlReading::parseValue ({}), nullptr);
    EXPECT_EQ (XmlReading::parseValue ("not xml"), nullptr);
}

// What JUCE's single-line writer (which a properties file uses for every value
// holding XML) would crash on is never handed on; text elsewhere is.
TEST (XmlValueText, AnElementAfterTextIsRefused)
{
    struct Case { const char* name; const char* value; bool refused; };
    // Only the order within one parent matters: text alone or behind an element passes, and an
    // element behind text does not. An escaped "&lt;" is text like any other. In "<a>6a><a>" the
    // stray ">" belongs to the text "6a>", so the inner element comes after text.
    const Case cases[] = {
        { "device state",                   "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"Keys\"/></DEVICESETUP>", false },
        { "text alone",                     "<DEVICESETUP>text</DEVICESETUP>",                       false },
        { "text after an element",          "<DEVICESETUP><a/>text</DEVICESETUP>",                   false },
        { "element after text",             "<DEVICESETUP>text<a/></DEVICESETUP>",                   true },
        { "element with content after text", "<DEVICESETUP><a>6a><a><b/></a></a></DEVICESETUP>",   true },
        { "element after an escaped text",  "<DEVICESETUP>&lt;<a/></DEVICESETUP>",                   true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto xml = XmlReading::parseValue (c.value);
        // Null is the only sign of refusal here, as parseValue is called without a flag.
        EXPECT_EQ (xml == nullptr, c.refused);

        // What is handed on survives the writer that would have crashed.
        if (xml != nullptr)
        {
            EXPECT_FALSE (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).isEmpty());
        }
    }
}
}
