#include <gtest/gtest.h>

#include "platform/XmlReading.h"
#include "support/TempHome.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pwd.h>

#include <cstdlib>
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

} // namespace jucePatchTest
