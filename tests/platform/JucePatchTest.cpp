#include <gtest/gtest.h>

#include "platform/Utf8Text.h"
#include "platform/XmlReading.h"
#include "support/TempHome.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

// JUCE turns bytes from outside into text in many places Kaleon cannot reach:
// file names in its folder iterator, HOME when it looks for special folders,
// program arguments, a plug-in's names. Kaleon builds JUCE with its decoder
// mended, so that bytes which are no UTF-8 make a string that holds whole
// UTF-8 (one U+FFFD for each maximal subpart that is no UTF-8) and nothing
// is written or read past a block. These tests run JUCE's own calls on such
// bytes; under the sanitizer build they show any write or read out of bounds.

namespace jucePatchTest
{

const std::string replacement = "\xef\xbf\xbd";

std::string replacements (int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += replacement;
    return s;
}

struct Shape
{
    const char* what;
    std::string bytes;
    std::string text;   // what JUCE's string holds, as UTF-8
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> table {
        { "lone 0x80, long tail",     "\x80" + std::string (150, 'a'),   replacement + std::string (150, 'a') },
        { "overlong NUL",             "ok\xc0\x80",                      "ok" + replacements (2) },
        { "0xe0 before a space",      "\xe0 queue de piano",             replacement + " queue de piano" },
        { "0xf0 before a space",      "\xf0 la carte",                   replacement + " la carte" },
        { "stray 0xff",               "\xff",                            replacement },
        { "sequence cut at the end",  "ok\xe2\x82",                      "ok" + replacement },
        { "surrogate",                "s\xed\xa0\x80",                   "s" + replacements (3) },
        { "above U+10FFFF",           "b\xf4\x90\x80\x80",               "b" + replacements (4) },
        { "0xf7 lead",                "c\xf7\xbf\xbf\xbf",               "c" + replacements (4) },
        { "0xf8 lead",                "d\xf8\x88\x80\x80",               "d" + replacements (4) },
        // One U+FFFD for each byte that begins no character, even side by side.
        { "three that begin nothing", "\x80\xc0\x80",                    replacements (3) },
        { "Windows-1252 text",        "Piano \xe0 queue \x80 \xc0 la carte", "Piano " + replacement + " queue " + replacement + " " + replacement + " la carte" },
        // Whole UTF-8 stays byte for byte, U+FFFD itself included.
        { "UTF-8 text",               "Piano \xc3\xa0 queue \xe2\x82\xac \xf0\x9f\x8e\xb9 " + replacement, "Piano \xc3\xa0 queue \xe2\x82\xac \xf0\x9f\x8e\xb9 " + replacement },
    };
    return table;
}

std::string bytesOf (const juce::String& s)
{
    return std::string (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

// What every later walk of the string relies on: whole UTF-8, and as many
// characters as a walk by JUCE's own pointer finds before the end.
void expectWhole (const juce::String& s, const std::string& expected, const std::string& context)
{
    const auto bytes = bytesOf (s);
    EXPECT_EQ (bytes, expected) << context;
    EXPECT_TRUE (XmlReading::isWellFormedUtf8 (bytes.data(), bytes.size())) << context;
    EXPECT_EQ (std::strlen (s.toRawUTF8()), bytes.size()) << context;

    int walked = 0;
    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        ++walked;
    EXPECT_EQ (walked, s.length()) << context;
}

TEST (JuceTextDecoding, EveryWayFromBytesToAStringHoldsWholeUtf8)
{
    for (const auto& shape : shapes())
    {
        // On the heap and exactly as long as the bytes, as the system hands
        // them over, so that a read past them is seen.
        std::vector<char> heap (shape.bytes.begin(), shape.bytes.end());
        heap.push_back (0);
        const char* bytes = heap.data();
        const auto size = (int) shape.bytes.size();

        expectWhole (juce::String (juce::CharPointer_UTF8 (bytes)), shape.text, std::string ("String (CharPointer_UTF8): ") + shape.what);
        expectWhole (juce::String::fromUTF8 (bytes), shape.text, std::string ("fromUTF8 without a length: ") + shape.what);
        expectWhole (juce::String::fromUTF8 (bytes, size), shape.text, std::string ("fromUTF8 with a length: ") + shape.what);
        expectWhole (juce::String (shape.bytes), shape.text, std::string ("String (std::string): ") + shape.what);
        expectWhole (juce::String (juce::CharPointer_UTF8 (bytes), (size_t) 1000), shape.text, std::string ("String (CharPointer_UTF8, maxChars): ") + shape.what);

        juce::String appended ("x");
        appended += bytes;
        expectWhole (appended, "x" + shape.text, std::string ("operator+= (const char*): ") + shape.what);

        // A block that ends inside its last character: nothing past it is read.
        std::vector<char> cut (shape.bytes.begin(), shape.bytes.end());
        cut.insert (cut.end(), { '\xe2', '\x82' });
        const auto cutString = juce::String::fromUTF8 (cut.data(), (int) cut.size());
        expectWhole (cutString, shape.text + replacement, std::string ("a block ending inside a character: ") + shape.what);
    }
}

TEST (JuceTextDecoding, AFileNamedByBytesThatAreNoUtf8KeepsItsNameWhole)
{
    for (const auto& shape : shapes())
    {
        const std::string path = "/tmp/folder/" + shape.bytes;
        const juce::File file (juce::String (juce::CharPointer_UTF8 (path.c_str())));

        expectWhole (file.getFileName(), shape.text, std::string ("File::getFileName: ") + shape.what);
        expectWhole (file.getFullPathName(), "/tmp/folder/" + shape.text, std::string ("File::getFullPathName: ") + shape.what);
        expectWhole (file.getParentDirectory().getFullPathName(), "/tmp/folder", std::string ("the parent: ") + shape.what);
    }
}

TEST (JuceTextDecoding, TheHomeFolderJuceReadsFromHomeIsWholeText)
{
    const TempHome home;

    for (const auto& shape : shapes())
    {
        const std::string homeBytes = "/tmp/" + shape.bytes;
        ASSERT_EQ (::setenv ("HOME", homeBytes.c_str(), 1), 0);

        const auto found = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        expectWhole (found.getFullPathName(), "/tmp/" + shape.text, std::string ("userHomeDirectory: ") + shape.what);

        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        const auto documentsBytes = bytesOf (documents.getFullPathName());
        EXPECT_TRUE (XmlReading::isWellFormedUtf8 (documentsBytes.data(), documentsBytes.size())) << shape.what;
    }
    // TempHome puts HOME back as it was.
}

TEST (JuceTextDecoding, JucesFolderIteratorListsSuchNamesAsWholeText)
{
    const TempHome home;
    const auto folder = home.folder().getChildFile ("listed");
    ASSERT_TRUE (folder.createDirectory());

    std::set<std::string> expected;
    for (const auto& shape : shapes())
    {
        const std::string path = folder.getFullPathName().toStdString() + "/" + shape.bytes;
        const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE (fd, 0) << shape.what;
        ::close (fd);
        expected.insert (shape.text);
    }

    std::multiset<std::string> listed;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        expectWhole (name, bytesOf (name), "a listed name");
        listed.insert (bytesOf (name));
    }

    EXPECT_EQ (std::set<std::string> (listed.begin(), listed.end()), expected);
    EXPECT_EQ (listed.size(), shapes().size());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), (int) shapes().size());
}

// A character given as a code point (a character reference, UTF-16 or UTF-32
// text, a cast) reaches a string's UTF-8 by one writer. What is no Unicode
// scalar value becomes U+FFFD there, in every way in, and the string is sized
// as it is written; the edges of the valid ranges are kept as they are.
TEST (JuceTextEncoding, ACodePointThatIsNoScalarValueBecomesAReplacementCharacter)
{
    struct Case { const char* what; juce::juce_wchar c; std::string utf8; };
    const Case cases[] = {
        { "first surrogate",   (juce::juce_wchar) 0xd800,     replacement },
        { "high surrogate end", (juce::juce_wchar) 0xdbff,    replacement },
        { "low surrogate",     (juce::juce_wchar) 0xdc00,     replacement },
        { "last surrogate",    (juce::juce_wchar) 0xdfff,     replacement },
        { "U+110000",          (juce::juce_wchar) 0x110000,   replacement },
        { "0x400074",          (juce::juce_wchar) 0x400074,   replacement },
        { "0x7fffffff",        (juce::juce_wchar) 0x7fffffff, replacement },
        { "-1",                (juce::juce_wchar) -1,         replacement },
        { "the least juce::juce_wchar", (juce::juce_wchar) INT_MIN, replacement },
        { "U+0074",            (juce::juce_wchar) 0x74,       "t" },
        { "U+07FF",            (juce::juce_wchar) 0x7ff,      "\xdf\xbf" },
        { "U+D7FF",            (juce::juce_wchar) 0xd7ff,     "\xed\x9f\xbf" },
        { "U+E000",            (juce::juce_wchar) 0xe000,     "\xee\x80\x80" },
        { "U+FFFF",            (juce::juce_wchar) 0xffff,     "\xef\xbf\xbf" },
        { "U+10000",           (juce::juce_wchar) 0x10000,    "\xf0\x90\x80\x80" },
        { "U+10FFFF",          (juce::juce_wchar) 0x10ffff,   "\xf4\x8f\xbf\xbf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (c.c), c.utf8.size());

        expectWhole (juce::String::charToString (c.c), c.utf8, "charToString");

        juce::String appended ("a");
        appended += c.c;
        appended << c.c;
        expectWhole (appended, "a" + c.utf8 + c.utf8, "operator+= and operator<< (juce::juce_wchar)");

        const juce::juce_wchar utf32[] = { 'x', c.c, 'y', 0 };
        expectWhole (juce::String (juce::CharPointer_UTF32 (utf32)), "x" + c.utf8 + "y", "from UTF-32");

        expectWhole (juce::String ("abab").replaceCharacter ('b', c.c), "a" + c.utf8 + "a" + c.utf8, "replaceCharacter");
        expectWhole (juce::String ("z").paddedLeft (c.c, 3), c.utf8 + c.utf8 + "z", "paddedLeft");

        // XML's character references, as a settings key holds them.
        const auto reference = "&#x" + juce::String::toHexString ((juce::uint32) c.c) + ";empo";
        auto xml = juce::parseXML ("<V name=\"" + reference + "\"/>");
        ASSERT_NE (xml, nullptr);
        const auto key = xml->getStringAttribute ("name");
        expectWhole (key, c.utf8 + "empo", "a character reference");
        EXPECT_EQ (key == "tempo", c.utf8 == "t");
    }

    // A lone surrogate in UTF-16 text.
    using Unit = juce::CharPointer_UTF16::CharType;
    const Unit utf16[] = { 'a', (Unit) 0xd800, 'b', (Unit) 0xdfff, 0 };
    expectWhole (juce::String (juce::CharPointer_UTF16 (utf16)), "a" + replacement + "b" + replacement, "from UTF-16");
}

//==============================================================================
// JUCE's binary ValueTree and var forms come from outside in a host's project
// (a plug-in's private data) and in preset files. Bytes that claim more than
// they hold, or nest without end, are refused quickly and whole; what JUCE
// writes reads back as it was.
std::string bytesOfString (const std::string& s) { return s + std::string (1, '\0'); }

std::string repeated (const std::string& unit, int times)
{
    std::string s;
    s.reserve (unit.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

std::string gzipped (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipped (out, 1);
        zipped.write (bytes.data(), bytes.size());
    }
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// A tree of this type whose only property, of this name, holds these var bytes.
std::string treeWithValue (const std::string& value, const std::string& type = "a", const std::string& name = "v")
{
    return bytesOfString (type) + "\x01\x01" + bytesOfString (name) + value + std::string (1, '\0');
}

// A string var holding these bytes as they are, in JUCE's binary form.
std::string stringVar (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeCompressedInt ((int) text.size() + 2);
    out.writeByte (5);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

const std::string hugeCount = "\x04\xff\xff\xff\x7f";

TEST (JuceBinaryReading, BytesClaimingMoreThanTheyHoldOrNestingWithoutEndAreRefusedQuickly)
{
    enum class Reader { tree, gzippedTree, var, gzippedVar };
    struct Case { const char* what; Reader reader; std::string bytes; };

    // Arrays of one array each, as deep as the count says, around one int.
    const auto nestedArrays = [] (int depth) { return repeated (std::string ("\x01\x06\x07\x01\x01", 5), depth) + "\x01\x05\x01" + std::string (4, '\x07'); };
    // Trees of one child each.
    const auto nestedTrees = [] (int depth) { return repeated (bytesOfString ("a") + std::string ("\x00\x01\x01", 3), depth - 1) + bytesOfString ("a") + std::string (2, '\0'); };
    // (The size in front of each nested array is too small for what follows
    // it; JUCE's reader does not look at it for arrays.)

    const Case cases[] = {
        { "arrays nested 500,000 deep",            Reader::var,         nestedArrays (500000) },
        { "trees nested 500,000 deep",             Reader::tree,        nestedTrees (500000) },
        { "arrays nested 65 deep",                 Reader::var,         nestedArrays (65) },
        { "trees nested 65 deep",                  Reader::tree,        nestedTrees (65) },
        { "an array claiming 2^31 - 1 values",     Reader::var,         std::string ("\x01\x06\x07", 3) + hugeCount },
        { "an array claiming 2^31 - 1 values, gzipped", Reader::gzippedVar, std::string ("\x01\x06\x07", 3) + hugeCount },
        { "a blob claiming 2^31 - 1 bytes",        Reader::var,         hugeCount + "\x08" "abc" },
        { "a string claiming 2^31 - 1 bytes",      Reader::var,         hugeCount + "\x05" "abc" },
        { "a tree claiming 2^31 - 1 properties",   Reader::tree,        bytesOfString ("JUCEPrivateData") + hugeCount },
        { "the same, gzipped",                     Reader::gzippedTree, bytesOfString ("JUCEPrivateData") + hugeCount },
        { "a tree claiming 2^31 - 1 children",     Reader::tree,        bytesOfString ("JUCEPrivateData") + std::string (1, '\0') + hugeCount },
        { "the same, gzipped",                     Reader::gzippedTree, bytesOfString ("JUCEPrivateData") + std::string (1, '\0') + hugeCount },
        { "a type with no end",                    Reader::tree,        "JUCEPrivateData" },
        { "a property's name with no end",         Reader::tree,        bytesOfString ("JUCEPrivateData") + "\x01\x01" "Bypass" },
        { "a string value cut short",              Reader::var,         "\x01\x09\x05" "abc" },
        { "a blob cut short",                      Reader::var,         "\x01\x09\x08" "abc" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto started = std::chrono::steady_clock::now();

        if (c.reader == Reader::tree || c.reader == Reader::gzippedTree)
        {
            const auto bytes = c.reader == Reader::tree ? c.bytes : gzipped (c.bytes);
            const auto tree = c.reader == Reader::tree ? juce::ValueTree::readFromData (bytes.data(), bytes.size())
                                                       : juce::ValueTree::readFromGZIPData (bytes.data(), bytes.size());
            EXPECT_FALSE (tree.isValid()) << tree.toXmlString();
        }
        else
        {
            const auto bytes = c.reader == Reader::var ? c.bytes : gzipped (c.bytes);
            juce::MemoryInputStream plain (bytes.data(), bytes.size(), false);
            juce::GZIPDecompressorInputStream unzipped (plain);
            const auto value = juce::var::readFromStream (c.reader == Reader::var ? static_cast<juce::InputStream&> (plain) : unzipped);
            EXPECT_TRUE (value.isVoid()) << value.toString();
        }

        // Explicitly a bound: every case is a few milliseconds' work.
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1));
    }

    // A value refused inside a tree leaves that property void.
    for (const auto& value : { std::string ("\x01\x06\x07", 3) + hugeCount, nestedArrays (500000) })
    {
        const auto started = std::chrono::steady_clock::now();
        const auto inTree = treeWithValue (value);
        const auto tree = juce::ValueTree::readFromData (inTree.data(), inTree.size());
        EXPECT_TRUE (tree.isValid());
        EXPECT_TRUE (tree["v"].isVoid());
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (1));
    }
}

// Names and texts in a tree come from the same outside bytes; ones that are no
// UTF-8 (a lone 0x80, 0xe0 before a plain letter, each with a long tail) are
// read inside their bytes as whole UTF-8.
TEST (JuceBinaryReading, NamesAndTextsThatAreNoUtf8ReadAsWholeText)
{
    const auto lone = "\x80" + std::string (300, 'n');
    const auto cut = "\xe0" "a" + std::string (300, 'b');
    const auto bytes = treeWithValue (stringVar (lone + cut), lone, cut);

    const auto tree = juce::ValueTree::readFromData (bytes.data(), bytes.size());
    ASSERT_TRUE (tree.isValid());
    ASSERT_EQ (tree.getNumProperties(), 1);

    for (const auto& read : { tree.getType().toString(), tree.getPropertyName (0).toString(), tree[tree.getPropertyName (0)].toString() })
    {
        EXPECT_TRUE (Utf8Text::isStrictUtf8 (read.toRawUTF8())) << read;
        EXPECT_TRUE (read.startsWith (juce::String::charToString (0xfffd)));
    }
}

TEST (JuceBinaryReading, WhatJuceWritesReadsBackUpTo64Levels)
{
    // 64 levels of arrays, and of trees, around values of every kind.
    juce::var innermost (juce::Array<juce::var> { juce::var (1), juce::var ((juce::int64) 1 << 40), juce::var (2.5), juce::var (true),
                                                  juce::var ("text \xc3\xa0"), juce::var (juce::MemoryBlock ("\x00\xff", 2)), juce::var() });
    juce::var nested = innermost;
    for (int i = 1; i < 64; ++i)
        nested = juce::var (juce::Array<juce::var> { nested });

    juce::ValueTree root ("JUCEPrivateData");
    root.setProperty ("Bypass", true, nullptr);
    root.setProperty ("nested", nested, nullptr);

    auto deepest = root;
    for (int i = 1; i < 64; ++i)
    {
        juce::ValueTree child ("level" + juce::String (i));
        child.setProperty ("i", i, nullptr);
        deepest.appendChild (child, nullptr);
        deepest.appendChild (juce::ValueTree ("sibling"), nullptr);
        deepest = child;
    }

    juce::MemoryOutputStream written;
    root.writeToStream (written);
    juce::MemoryOutputStream zipped;
    {
        juce::GZIPCompressorOutputStream zipper (zipped);
        root.writeToStream (zipper);
    }

    const auto read = juce::ValueTree::readFromData (written.getData(), written.getDataSize());
    EXPECT_TRUE (read.isEquivalentTo (root));
    EXPECT_TRUE (juce::ValueTree::readFromGZIPData (zipped.getData(), zipped.getDataSize()).isEquivalentTo (root));

    juce::MemoryOutputStream value;
    nested.writeToStream (value);
    juce::MemoryInputStream in (value.getData(), value.getDataSize(), false);
    EXPECT_EQ (juce::var::readFromStream (in), nested);
}

} // namespace jucePatchTest
