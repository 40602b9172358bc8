#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "layerui/LayoutFiles.h"
#include "platform/FileNames.h"
#include "platform/FolderListing.h"
#include "platform/KaleonFolders.h"
#include "support/ProcessorFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Entries whose names are bytes that are no UTF-8, in every folder Kaleon
// lists (files, folders and links) and in a bank it deletes. JUCE's decoder
// reads a lone 0x80 or an overlong NUL (0xc0 0x80) as the end of a text,
// sizes the string there and then copies the bytes to their real end,
// writing past its buffer; 0xff and a sequence cut short read as other
// characters, which name another entry or none; a surrogate, a value above
// U+10FFFF or a 0xf8 lead reads back as itself but is no character that can
// be shown. Such an entry is never listed, and a bank holding it is deleted
// whole.

namespace undecodableNamesTest
{

struct Name
{
    const char* what;
    std::string bytes;
};

const std::vector<Name>& undecodableNames()
{
    static const std::vector<Name> names {
        { "lone 0x80, long tail",    "\x80" + std::string (150, 'a') },
        { "overlong NUL",            "ok\xc0\x80" },
        { "stray 0xff",              "\xff" },
        { "3-byte sequence cut off", "ok\xe2\x82" },
        // JUCE reads and writes these back alike, but they are no UTF-8.
        { "surrogate",               "s\xed\xa0\x80" },
        { "above U+10FFFF",          "b\xf4\x90\x80\x80" },
        { "0xf7 lead",               "c\xf7\xbf\xbf\xbf" },
        { "0xf8 lead",               "d\xf8\x88\x80\x80" },
    };
    return names;
}

std::string bytesOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

void makeRawFile (const std::string& path, const juce::MemoryBlock& content)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << juce::String (FileNames::escaped (path.c_str()));
    ASSERT_EQ (::write (fd, content.getData(), content.getSize()), (ssize_t) content.getSize());
    ::close (fd);
}

bool existsRaw (const std::string& path)
{
    struct stat info;
    return ::lstat (path.c_str(), &info) == 0;
}

class UndecodableNames : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        stopTimers();
        ASSERT_TRUE (presetFile().loadFileAsData (presetBytes));
    }

    juce::File presetFile() const
    {
        return FileNames::child (FileNames::child (processor.bankFolder, "99 Default Preset"), "Default Preset.prm");
    }

    // A fake instrument in layer 0 under a catalogue name, as a load leaves it.
    void host (const juce::String& name)
    {
        layer (0).hostedPlugin = std::make_unique<FakeInstrument> (juce::StringArray ("P0"), 1, name);
        layer (0).pluginName = name;
    }

    static juce::File instrumentFolder (const juce::String& name)
    {
        return FileNames::child (KaleonFolders::makerApplicationsFolder(), name);
    }

    juce::MemoryBlock presetBytes;
};

// One folder that Kaleon lists: where its entries lie, how an entry is named
// from a name (a suffix, a file or a folder), and what the listing gives.
struct ListedFolder
{
    const char* what;
    std::function<juce::File()> folder;
    std::string suffix;
    bool entriesAreFolders;
    std::function<juce::StringArray()> list;
    juce::StringArray listed;   // with a good entry "Good" + suffix beside the undecodable one
};

TEST_F (UndecodableNames, AreLeftOutOfEveryFolderListing)
{
    const auto asNames = [] (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    };

    const std::vector<ListedFolder> folders {
        { "banks", [this] { return processor.bankFolder; }, "", true,
          [this] { processor.loadBankTable(); return processor.bankNames; },
          { "99 Default Preset", "Good" } },
        { "presets", [this] { return presetFile().getParentDirectory(); }, ".prm", false,
          [this] {
              processor.bankName = "99 Default Preset";
              processor.loadPresetTable();
              processor.scanBankPresetTag();
              auto names = processor.presetNames;
              for (const auto& record : processor.presetTagTable)
                  names.add ("tagged " + record.presetName);
              return names;
          },
          { "Default Preset", "Good", "tagged Default Preset", "tagged Good" } },
        { "ZMR", [this] { return processor.zmrFolder; }, ".zmr", false,
          [this, asNames] { return asNames (filesWithExtension (processor.zmrFolder, ".zmr")); },
          { "Good.zmr" } },
        { "Layouts", [this] { return processor.layoutsFolder; }, ".TRV", false,
          [this, asNames] { return asNames (LayoutFiles (processor.layoutsFolder).list ("TRV")); },
          { "Good.TRV" } },
        { "hosted bank folders", [] { return FileNames::child (instrumentFolder ("Tarvel2"), "Bank Folder"); },
          "", true,
          [this] { host ("Tarvel2"); layer (0).rebuildBankList(); return layer (0).bankList; },
          { "Good" } },
        { "hosted bank files", [] { return FileNames::child (instrumentFolder ("Ossel"), "Banks"); },
          ".fxb", false,
          [this] { host ("Ossel"); layer (0).rebuildBankList(); return layer (0).bankList; },
          { "Good.fxb" } },
        { "hosted programs",
          [] { return FileNames::child (FileNames::child (instrumentFolder ("Tarvel2"), "Bank Folder"), "Good"); },
          ".fxp", false,
          [this] { host ("Tarvel2"); layer (0).listProgramFiles ("Good"); return layer (0).programFileNames; },
          { "Good" } },
    };

    for (const auto& f : folders)
    {
        for (const auto& name : undecodableNames())
        {
            SCOPED_TRACE (juce::String (f.what) + ", " + name.what);
            const auto folder = f.folder();
            ASSERT_TRUE (folder.createDirectory().wasOk());

            const auto good = FileNames::child (folder, "Good" + juce::String (f.suffix));
            const auto odd = bytesOf (folder) + "/" + name.bytes + f.suffix;
            // A link so named, to the good entry, is left out as well.
            const auto link = bytesOf (folder) + "/" + name.bytes + " link" + f.suffix;

            if (f.entriesAreFolders)
            {
                ASSERT_TRUE (good.createDirectory().wasOk());
                ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);
            }
            else
            {
                ASSERT_TRUE (good.replaceWithData (presetBytes.getData(), presetBytes.getSize()));
                makeRawFile (odd, presetBytes);
            }

            ASSERT_EQ (::symlink (bytesOf (good).c_str(), link.c_str()), 0);

            auto listed = f.list();
            listed.sort (false);
            EXPECT_EQ (FileNames::escaped (listed.joinIntoString (" | ").toRawUTF8()), f.listed.joinIntoString (" | "));

            // Both go, so that the next name's row lists its own entries only.
            EXPECT_EQ (f.entriesAreFolders ? ::rmdir (odd.c_str()) : ::unlink (odd.c_str()), 0);
            EXPECT_EQ (::unlink (link.c_str()), 0);
            EXPECT_TRUE (good.deleteRecursively());
        }
    }
}

// A bank holding such names, as a file, as a folder with a file in it and as
// a link to a file outside the bank, is deleted whole; what the link points
// to stays.
TEST_F (UndecodableNames, ABankHoldingThemIsDeletedWhole)
{
    processor.setScale (0.5f);
    SubhostView view (&processor);
    const auto outside = FileNames::child (home.folder(), "outside.prm");
    ASSERT_TRUE (outside.replaceWithData (presetBytes.getData(), presetBytes.getSize()));

    // Each name alone, then all of them in one bank.
    std::vector<std::vector<Name>> rows;
    for (const auto& name : undecodableNames())
        rows.push_back ({ name });
    rows.push_back (undecodableNames());

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.size() == 1 ? juce::String (row[0].what) : juce::String ("all at once"));
        const auto bank = FileNames::child (processor.bankFolder, "Doomed");
        ASSERT_TRUE (bank.createDirectory().wasOk());
        const auto raw = bytesOf (bank) + "/";

        for (const auto& name : row)
        {
            makeRawFile (raw + name.bytes + ".prm", presetBytes);
            ASSERT_EQ (::mkdir ((raw + name.bytes).c_str(), 0755), 0);
            makeRawFile (raw + name.bytes + "/" + name.bytes + ".prm", presetBytes);
            ASSERT_EQ (::symlink (bytesOf (outside).c_str(), (raw + name.bytes + " link.prm").c_str()), 0);
        }

        processor.bankName = "Doomed";
        dialogs.queueOkCancel (true);
        view.deleteFolder();

        EXPECT_FALSE (existsRaw (bytesOf (bank)));
        EXPECT_EQ (processor.bankName, "99 Default Preset");
        EXPECT_TRUE (outside.existsAsFile());
        EXPECT_TRUE (presetFile().existsAsFile());
    }
}

} // namespace undecodableNamesTest
