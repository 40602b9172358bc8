#include <gtest/gtest.h>

#include "platform/XmlReading.h"
#include "support/TempHome.h"

#include <optional>
#include <string>

// The guard in front of JUCE's XML reader: which bytes reach it, in what form.

namespace
{
std::optional<juce::String> readable (const std::string& bytes)
{
    return XmlReading::readableText (bytes.data(), bytes.size());
}

struct TextCase
{
    const char* name;
    std::string bytes;
    std::optional<std::string> expected;   // UTF-8 of the readable text; nothing when refused
};

class XmlReadingText : public ::testing::TestWithParam<TextCase> {};

TEST_P (XmlReadingText, GivesTheReaderOnlyTextItCanTake)
{
    const auto& c = GetParam();
    const auto text = readable (c.bytes);

    ASSERT_EQ (text.has_value(), c.expected.has_value());

    if (c.expected.has_value())
        EXPECT_EQ (text->toStdString(), *c.expected);
}

const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS/>\r\n";

INSTANTIATE_TEST_SUITE_P (Cases, XmlReadingText, ::testing::Values (
    TextCase { "ordinary",                  list,                                   list },
    TextCase { "empty",                     "",                                     std::string() },
    TextCase { "utf8 names kept",           "<a n=\"B\xc3\xa4sse \xe2\x82\xac\"/>",  std::string ("<a n=\"B\xc3\xa4sse \xe2\x82\xac\"/>") },
    TextCase { "utf8 byte-order mark",      "\xef\xbb\xbf<a/>",                     std::string ("<a/>") },
    TextCase { "utf16 byte-order mark",     std::string ("\xff\xfe<\0a\0/\0>\0", 10), std::string ("<a/>") },
    // Made JUCE's reader loop for ever.
    TextCase { "instruction before text",   "<?\?><s><?\?>L",                         std::string ("<s>L") },
    TextCase { "instructions joining",      "<a><<?\?>?x?>t</a>",                     std::string ("<a>t</a>") },
    TextCase { "unterminated instruction",  "<a><?x t</a>",                         std::string ("<a><?x t</a>") },
    // Sent JUCE's reader past the end of its text.
    TextCase { "broken sequence at end",    "<PROPERTIES>\xff",                     std::nullopt },
    TextCase { "cut sequence at end",       "<KNOWNPLUGINS>\xf0",                   std::nullopt },
    TextCase { "stray continuation byte",   "<a>\x80</a>",                          std::nullopt },
    TextCase { "overlong form",             "<a>\xc0\xaf</a>",                      std::nullopt },
    TextCase { "surrogate",                 "<a>\xed\xa0\x80</a>",                  std::nullopt },
    TextCase { "zero byte",                 std::string ("<a>\0</a>", 8),           std::nullopt }),
    [] (const auto& info)
    {
        auto name = juce::String (info.param.name).replaceCharacter (' ', '_');
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
    });

TEST (XmlReadingFile, ParsesOnlyReadableWellFormedFiles)
{
    TempHome home;
    const auto file = home.folder().getChildFile ("list.xml");

    struct Case { const char* name; std::string bytes; const char* root; };
    const Case cases[] = {
        { "declaration and root",            list,                                            "KNOWNPLUGINS" },
        { "instruction inside the root",     "<KNOWNPLUGINS><?pi x?>text<PLUGIN/></KNOWNPLUGINS>", "KNOWNPLUGINS" },
        { "loop of the reader",              "<?\?><s><?\?>L",                                  nullptr },
        { "broken sequence at end",          "<KNOWNPLUGINS>\xff",                            nullptr },
        { "not XML",                         "0123456789",                                    nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        const auto xml = XmlReading::parse (file);

        if (c.root == nullptr)
        {
            EXPECT_EQ (xml, nullptr);
        }
        else
        {
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getTagName(), c.root);
        }
    }

    EXPECT_EQ (XmlReading::parse (home.folder().getChildFile ("missing.xml")), nullptr);
}
}
