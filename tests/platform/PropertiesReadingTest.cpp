#include <gtest/gtest.h>

#include "platform/PropertiesReading.h"
#include "platform/XmlReading.h"
#include "support/TempHome.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What JUCE's properties reader reads of a settings or session file: the
// guarded reading must read exactly that, so each case here that the reader
// can be given safely is also given to juce::PropertiesFile itself, and the
// two must agree.
namespace propertiesReadingTest
{
const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                        "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"ALSA\">\n"
                        "      <MIDIINPUT name=\"Keys\"/>\n    </DEVICESETUP>\n  </VALUE>\n"
                        "  <VALUE name=\"pluginsType\" val=\"VST\"/>\n  <VALUE name=\"scale\" val=\"0.75\"/>\n"
                        "</PROPERTIES>\n";

std::string upTo (const std::string& marker, int extra = 0)
{
    return xml.substr (0, xml.find (marker) + marker.size() + (size_t) extra);
}

// JUCE's binary form: "PROP", a count, then zero-ended keys and values.
std::string binary (const std::vector<std::pair<std::string, std::string>>& values, int count = -1)
{
    std::string bytes = "PROP";
    const auto n = (juce::int32) (count >= 0 ? count : (int) values.size());
    bytes.append (reinterpret_cast<const char*> (&n), 4);

    for (auto& [key, value] : values)
    {
        bytes.append (key).push_back ('\0');
        bytes.append (value).push_back ('\0');
    }

    return bytes;
}

// The compressed form of the same, as JUCE's writer makes it.
std::string compressed (const std::string& plain)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (plain.data() + 4, plain.size() - 4);
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// A binary form's data after its mark, compressed (quickly: for large data).
std::string compressedData (const std::string& data)
{
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped (out, 1);
        zipped.write (data.data(), data.size());
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string countOf (juce::int32 n)
{
    return std::string (reinterpret_cast<const char*> (&n), 4);
}

juce::StringPairArray values (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray v (false);

    for (auto& [key, value] : pairs)
        v.set (key, value);

    return v;
}

const auto device = "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"Keys\"/></DEVICESETUP>";
const auto bin = binary ({ { "scale", "0.75" }, { "pluginsType", "VST" } });

TEST (PropertiesReading, ReadsWhatJucesPropertiesReaderReads)
{
    struct Case { const char* name; std::string bytes; std::optional<juce::StringPairArray> read; };
    const Case cases[] = {
        { "whole",                          xml,                       values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "a line of text after the root",  xml + "a line of text\n",  values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "markup after the root",          xml + "<oops \"",          values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "cut inside the last tag",        upTo ("</PROPERTIE"),      values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "cut just after its \"</\"",      xml.substr (0, xml.rfind ("</") + 2), values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "cut inside a nested closing tag", upTo ("</DEVICESETU"),    values ({ { "audioSetup", device } }) },
        { "root in lower case",             "<properties><VALUE name=\"scale\" val=\"0.75\"/></properties>", values ({ { "scale", "0.75" } }) },
        { "a key twice: the last counts",   "<PROPERTIES><VALUE name=\"scale\" val=\"0.5\"/><VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>", values ({ { "scale", "0.75" } }) },
        { "keys keep their case",           "<PROPERTIES><VALUE name=\"Scale\" val=\"1\"/><VALUE name=\"scale\" val=\"0.5\"/></PROPERTIES>", values ({ { "Scale", "1" }, { "scale", "0.5" } }) },
        { "a value without a name",         "<PROPERTIES><VALUE val=\"1\"/><VALUE name=\"scale\" val=\"0.5\"/></PROPERTIES>", values ({ { "scale", "0.5" } }) },
        { "text first inside a value",      "<PROPERTIES><VALUE name=\"audioSetup\">text<DEVICESETUP a=\"1\" b=\"2\"><c/></DEVICESETUP></VALUE></PROPERTIES>", values ({ { "audioSetup", "text" } }) },
        { "text before a value",            "<PROPERTIES>text<VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>", values ({ { "scale", "0.75" } }) },
        { "text alone inside a value",      "<PROPERTIES><VALUE name=\"audioSetup\">a &amp; b</VALUE></PROPERTIES>", values ({ { "audioSetup", "a &amp; b" } }) },
        { "zero bytes after the settings",  xml + std::string (16, '\0') + "garbage \xff", values ({ { "audioSetup", device }, { "pluginsType", "VST" }, { "scale", "0.75" } }) },
        { "an instruction inside an attribute value", "<PROPERTIES><VALUE name=\"note\" val=\"a<?x?>b\"/><?x?> <VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>", values ({ { "note", "a<?x?>b" }, { "scale", "0.75" } }) },
        { "the root's start tag inside the first 8192 bytes", std::string (8100, ' ') + "<PROPERTIES>" + std::string (200, ' ') + "<VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>", values ({ { "scale", "0.75" } }) },
        // A reference to no character names U+FFFD, never the character its
        // low bits would make: two keys.
        { "a key referring past U+10FFFF",  "<PROPERTIES><VALUE name=\"tempo\" val=\"99\"/><VALUE name=\"&#x400074;empo\" val=\"77\"/></PROPERTIES>",
                                            [] { auto v = values ({ { "tempo", "99" } }); v.set (juce::String::fromUTF8 ("\xef\xbf\xbd" "empo"), "77"); return v; }() },
        { "binary",                         bin,                       values ({ { "scale", "0.75" }, { "pluginsType", "VST" } }) },
        { "binary cut inside its last value", bin.substr (0, bin.size() - 2), values ({ { "scale", "0.75" }, { "pluginsType", "VS" } }) },
        { "binary counting more than it holds", binary ({ { "scale", "0.75" } }, 40), values ({ { "scale", "0.75" } }) },
        { "compressed binary",              compressed (bin),          values ({ { "scale", "0.75" }, { "pluginsType", "VST" } }) },
        // Nothing: no document, or one without a value.
        { "cut after the root's start tag", upTo ("<PROPERTIES>"),     std::nullopt },
        { "cut inside a value",             upTo ("val=\"0.7"),        std::nullopt },
        { "cut after a nested closing tag", upTo ("</DEVICESETUP>"),   std::nullopt },
        { "cut at the last tag's \"<\"",    xml.substr (0, xml.rfind ("</") + 1), std::nullopt },
        { "cut inside the root's start tag", upTo ("<PROPERTIES"),     std::nullopt },
        { "empty root",                     "<PROPERTIES/>",           std::nullopt },
        { "the root after the first 8192 bytes", std::string (8200, ' ') + xml, std::nullopt },
        { "a long comment before the root", "<!--" + std::string (8200, ' ') + "-->" + xml, std::nullopt },
        { "an instruction inside the root's tag", "<P<?x?>ROPERTIES><VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>", std::nullopt },
        { "empty file",                     "",                        std::nullopt },
        { "plain text",                     "this is no settings file", std::nullopt },
        { "another root",                   "<PRESET><VALUE name=\"scale\" val=\"0.75\"/></PRESET>", std::nullopt },
        { "binary cut inside its count",    std::string ("PROP\x01\x02\x03", 7), std::nullopt },
        { "binary counting none",           binary ({ { "scale", "0.75" } }, 0), std::nullopt },
        { "compressed binary cut short",    compressed (bin).substr (0, 6), std::nullopt },
        { "compressed, but not",            "CPRPnot compressed at all", std::nullopt },
    };

    TempHome home;
    const auto file = home.folder().getChildFile ("probe.settings");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::MemoryBlock bytes (c.bytes.data(), c.bytes.size());
        const auto read = PropertiesReading::read (bytes);

        ASSERT_EQ (read.has_value(), c.read.has_value());

        if (read.has_value())
        {
            EXPECT_EQ (read->values, *c.read) << read->values.getDescription();
        }

        // JUCE's own reader on the same bytes.
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.appendData (c.bytes.data(), c.bytes.size()));
        juce::PropertiesFile juceReader (file, juce::PropertiesFile::Options());
        juceReader.setNeedsToBeSaved (false);

        EXPECT_EQ (juceReader.isValidFile() && juceReader.getAllProperties().size() > 0, read.has_value());

        if (read.has_value())
        {
            EXPECT_EQ (juceReader.getAllProperties(), read->values);
        }
    }
}

// Bytes that would crash or hang the reader, or walk it out of its text,
// give nothing, however much of a file they come with.
TEST (PropertiesReading, GivesNothingOfWhatWouldTroubleTheReader)
{
    std::string nested = "<PROPERTIES><VALUE name=\"audioSetup\">";
    for (int i = 0; i < XmlReading::maxDepth; ++i) nested += "<a>";
    for (int i = 0; i < XmlReading::maxDepth; ++i) nested += "</a>";
    nested += "</VALUE><VALUE name=\"scale\" val=\"0.75\"/></PROPERTIES>";

    const std::string scale = "<VALUE name=\"scale\" val=\"0.75\"/>";

    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        { "broken sequence at the end",      "<PROPERTIES>" + scale + "</PROPERTIES>\xff" },
        { "not UTF-8 inside",                "<PROPERTIES><VALUE name=\"sc\xe2le\" val=\"0.75\"/></PROPERTIES>" },
        { "nested past the limit",           nested },
        { "element after text in a value",   "<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<a x=\"1\" y=\"2\"><b/></a></DEVICESETUP></VALUE>" + scale + "</PROPERTIES>" },
        { "binary key not UTF-8",            binary ({ { "sc\xe2le", "0.75" } }) },
        { "binary value not UTF-8",          binary ({ { "scale", "0.75" }, { "pluginsType", "V\xffST" } }) },
        { "compressed value not UTF-8",      compressed (binary ({ { "scale", "0.7\xc0\xb5" } })) },
        // A count the reader's own loop overflows on.
        { "binary counting INT_MIN",         std::string ("PROP\x00\x00\x00\x80k\0v\0", 12) },
        // Small compressed files that unpack past any bound.
        { "zeros counting 2^31-1",           compressedData (countOf (0x7fffffff) + std::string (PropertiesReading::maxBinaryBytes, '\0')) },
        { "a key past the bound",            compressedData (countOf (1) + std::string (PropertiesReading::maxBinaryBytes, 'k') + std::string ("\0v\0", 3)) },
        { "a tempo of digits past the bound", compressedData (countOf (1) + std::string ("tempo\0", 6) + std::string (PropertiesReading::maxBinaryBytes, '1')) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (PropertiesReading::read (juce::MemoryBlock (c.bytes.data(), c.bytes.size())).has_value());
    }

    // Text the reader can take only once it is made readable (text after an
    // instruction, where it would loop) is read in that form, which is handed
    // back for the file to be rewritten in. An instruction the reader skips
    // stays.
    const std::string withInstruction = "<PROPERTIES><?note?>text" + scale + "</PROPERTIES>";
    const auto read = PropertiesReading::read (juce::MemoryBlock (withInstruction.data(), withInstruction.size()));
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->values, values ({ { "scale", "0.75" } }));
    EXPECT_EQ (read->rewritten, juce::String ("<PROPERTIES>text" + scale + "</PROPERTIES>"));

    const std::string skipped = "<PROPERTIES><?note?>" + scale + "</PROPERTIES>";
    const auto readSkipped = PropertiesReading::read (juce::MemoryBlock (skipped.data(), skipped.size()));
    ASSERT_TRUE (readSkipped.has_value());
    EXPECT_EQ (readSkipped->values, values ({ { "scale", "0.75" } }));
    EXPECT_FALSE (readSkipped->rewritten.has_value());
}

// Settings files on which the guarded reading once read other values than
// JUCE's reader, found by fuzzing it against that reader: a "<?xml ...?>"
// inside a value's text or a name, keys holding markup or a character
// reference to a surrogate. Each reads as that reader reads it.
TEST (PropertiesReading, FoundFilesReadAsJucesReaderReadsThem)
{
    const auto fixtures = juce::File (KALEON_SOURCE_DIR).getChildFile ("tests/fixtures/settings");
    TempHome home;
    const auto file = home.folder().getChildFile ("probe.settings");

    for (const auto* name : { "values-where-juce-reads-none.settings", "other-values-than-juce.settings",
                              "key-where-juce-reads-none.settings", "dropped-key-1.settings", "dropped-key-2.settings" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (fixtures.getChildFile (name).copyFileTo (file));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        const auto read = PropertiesReading::read (bytes);
        juce::PropertiesFile juceReader (file, juce::PropertiesFile::Options());
        juceReader.setNeedsToBeSaved (false);

        EXPECT_EQ (read.has_value(), juceReader.getAllProperties().size() > 0);

        if (read.has_value() && juceReader.getAllProperties().size() > 0)
        {
            EXPECT_EQ (read->values, juceReader.getAllProperties())
                << read->values.getDescription() << "\nJUCE: " << juceReader.getAllProperties().getDescription();
        }
    }
}
// As many values as the bound lets a binary form hold are all read: the
// largest settings found at a start, 65,536 short values compressed. One
// value more, and the file gives nothing (found from its zero bytes, before
// any value is made), however many more its count claims; a count past the
// bound over fewer values reads what is there, as the reader does.
TEST (PropertiesReading, ReadsAsManyValuesAsTheBoundLets)
{
    juce::MemoryBlock many;
    ASSERT_TRUE (juce::File (KALEON_SOURCE_DIR).getChildFile ("tests/fixtures/settings/many-values.settings").loadFileAsData (many));
    const auto read = PropertiesReading::read (many);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->values.size(), PropertiesReading::maxBinaryValues);

    std::vector<std::pair<std::string, std::string>> pairs;

    for (int i = 0; i <= PropertiesReading::maxBinaryValues; ++i)
        pairs.emplace_back ("key" + std::to_string (i), std::to_string (i));

    const auto readOf = [] (const std::string& bytes) { return PropertiesReading::read (juce::MemoryBlock (bytes.data(), bytes.size())); };
    const auto onePast = binary (pairs);
    EXPECT_FALSE (readOf (onePast).has_value());
    EXPECT_FALSE (readOf (compressed (onePast)).has_value());

    // One key over and over counts as often as it comes.
    EXPECT_FALSE (readOf (binary (std::vector<std::pair<std::string, std::string>> (pairs.size(), { "scale", "0.75" }))).has_value());

    pairs.pop_back();
    const auto atTheBound = readOf (binary (pairs, 0x7fffffff));
    ASSERT_TRUE (atTheBound.has_value());
    EXPECT_EQ (atTheBound->values.size(), PropertiesReading::maxBinaryValues);
    EXPECT_EQ (atTheBound->values["key65535"], "65535");
}
} // namespace propertiesReadingTest
