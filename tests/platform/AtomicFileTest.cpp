#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "support/LeftoverFiles.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// Replacing a file as one step: the new content or the old one, never a
// mixture, an empty file or a temporary file left beside it.

namespace
{

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The names in a folder (hidden ones included), sorted.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());

    names.sort (false);
    return names;
}

// Every file and folder under a folder, with the files' content.
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> entries;

    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        entries[f.getRelativePathFrom (folder)] = f.existsAsFile() ? contentOf (f) : juce::MemoryBlock();

    return entries;
}

juce::MemoryBlock bytesOfLength (size_t length)
{
    juce::MemoryBlock data (length);

    for (size_t i = 0; i < length; ++i)
        data[i] = (char) ('a' + i % 26);

    return data;
}

// Lowers the largest file size this process may write for as long as it lives;
// a write beyond it then fails (the signal it would raise is ignored meanwhile).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        auto lowered = previous;
        lowered.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &lowered) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool active = false;

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

} // namespace

TEST (AtomicFile, ReplacesTheContentAndLeavesOnlyTheTarget)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> before;   // what lies at the target first
        juce::MemoryBlock content;
    };

    const std::vector<Case> cases = {
        { "new file",              [] (const juce::File&) {},                                 bytesOfLength (100) },
        { "longer old file",       [] (const juce::File& f) { f.replaceWithText ("an older and longer content"); }, bytesOfLength (3) },
        { "empty content",         [] (const juce::File& f) { f.replaceWithText ("old"); },  juce::MemoryBlock() },
        { "larger than a buffer",  [] (const juce::File& f) { f.replaceWithText ("old"); },  bytesOfLength (100000) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto target = folder.getChildFile ("Lead.prm");
        c.before (target);

        EXPECT_TRUE (writeFileAtomically (target, c.content));
        EXPECT_EQ (contentOf (target), c.content);
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Lead.prm"));
    }
}

TEST (AtomicFile, MakesMissingFoldersAndWritesText)
{
    TempHome home;
    const auto target = home.folder().getChildFile ("a/b/Star.txt");

    EXPECT_TRUE (writeFileAtomically (target, juce::String::fromUTF8 ("Bank||Pr\xc3\xa9set\n")));
    EXPECT_EQ (target.loadFileAsString(), juce::String::fromUTF8 ("Bank||Pr\xc3\xa9set\n"));
    EXPECT_EQ (namesIn (target.getParentDirectory()), juce::StringArray ("Star.txt"));
}

TEST (AtomicFile, AnUnwritablePlaceFailsAndChangesNothing)
{
    // Blocks the write even where permissions are not enforced (as for root).
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");

    struct Case
    {
        const char* name;
        std::function<juce::File (const juce::File& folder)> make;   // returns the target
    };

    const std::vector<Case> cases = {
        { "target is a folder",        [] (const juce::File& d) { d.getChildFile ("Lead.prm").createDirectory();
                                                                  d.getChildFile ("Lead.prm/inside").replaceWithText ("kept");
                                                                  return d.getChildFile ("Lead.prm"); } },
        { "parent is a file",          [] (const juce::File& d) { d.getChildFile ("bank").replaceWithText ("not a folder");
                                                                  return d.getChildFile ("bank/Lead.prm"); } },
        { "grandparent is a file",     [] (const juce::File& d) { d.getChildFile ("bank").replaceWithText ("not a folder");
                                                                  return d.getChildFile ("bank/sub/Lead.prm"); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto target = c.make (folder);
        const auto before = snapshot (folder);
        ASSERT_FALSE (before.empty());

        EXPECT_FALSE (writeFileAtomically (target, juce::String ("new content")));
        EXPECT_EQ (snapshot (folder), before);
    }
}

TEST (AtomicFile, AWriteThatFailsPartWayKeepsTheOldFileAndRemovesTheTemporaryOne)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("installedPlugins.xml");
    ASSERT_TRUE (target.replaceWithText ("the old list"));

    {
        const ScopedFileSizeLimit limit (64);
        ASSERT_TRUE (limit.active);

        // Within the limit the write goes through; beyond it the disk is "full"
        // after the first 64 bytes.
        EXPECT_TRUE (writeFileAtomically (target, bytesOfLength (64)));
        EXPECT_EQ (contentOf (target), bytesOfLength (64));

        EXPECT_FALSE (writeFileAtomically (target, bytesOfLength (5000)));
    }

    EXPECT_EQ (contentOf (target), bytesOfLength (64));
    EXPECT_EQ (namesIn (folder), juce::StringArray ("installedPlugins.xml"));
}

namespace atomicFileTest
{
constexpr double aMinute = 60.0, twoHours = 2 * 3600.0, twoDays = 48 * 3600.0;

// A file in place holding a line of its own, last changed this long ago.
// Written straight into place: JUCE's replaceWithText writes a temporary file
// first, whose name a long one leaves no room for.
void makeFile (const juce::File& file, double age)
{
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (out.setPosition (0) && out.truncate().wasOk());
        ASSERT_TRUE (out.writeText ("a line of " + file.getFileName() + "\n", false, false, nullptr));
    }
    testing_support::setModifiedAgo (file, age);
}

bool isUntouched (const juce::File& file)
{
    return file.existsAsFile() && ! file.isSymbolicLink()
        && file.loadFileAsString() == "a line of " + file.getFileName() + "\n";
}

// Entries of a temporary file's form that are no file of Kaleon's to remove:
// a folder, a link (to a file of the user's), and a file that another program
// holds a record lock on; all old. Checked by untouched().
struct NotFilesOfOurs
{
    NotFilesOfOurs (const juce::File& folderNamed, const juce::File& linkNamed, const juce::File& lockedNamed)
        : folder (folderNamed), link (linkNamed), locked (lockedNamed)
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        makeFile (folder.getChildFile ("inside"), twoHours);
        testing_support::setModifiedAgo (folder, twoHours);

        makeFile (linkedFile(), twoHours);
        EXPECT_TRUE (linkedFile().createSymbolicLink (link, true));
        testing_support::setModifiedAgo (link, twoHours);

        makeFile (locked, twoDays);
        lock = std::make_unique<testing_support::RecordLocksInOtherProcess> (juce::Array<juce::File> { locked });
        EXPECT_TRUE (lock->holding());
    }

    juce::File linkedFile() const { return link.getSiblingFile ("notes.txt"); }

    void expectUntouched() const
    {
        EXPECT_TRUE (isUntouched (folder.getChildFile ("inside"))) << folder.getFullPathName();
        EXPECT_TRUE (link.isSymbolicLink()) << link.getFullPathName();
        EXPECT_EQ (link.getLinkedTarget(), linkedFile());
        EXPECT_TRUE (isUntouched (linkedFile()));
        EXPECT_TRUE (isUntouched (locked)) << locked.getFullPathName();
    }

    juce::File folder, link, locked;
    std::unique_ptr<testing_support::RecordLocksInOtherProcess> lock;
};

// A write killed part-way leaves its hidden temporary file beside the target;
// the next write of the same target removes it once it is over a minute old,
// and touches nothing else: not a fresh one (another write of the same file may
// be running), not another target's, not a file of another form.
TEST (AtomicFile, TheNextWriteRemovesOnlyOldLeftoversOfItsOwnForm)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Lead.prm");

    struct Case { const char* name; double age; bool removed; };
    const Case cases[] = {
        { ".Lead.prm.kaleon-tmp-00000000000001a2",                             twoHours,      true },
        { ".Lead.prm.kaleon-tmp-ffffffffffffffff",                             twoDays,       true },
        { ".Lead.prm.kaleon-tmp-0000000000005e1f",                             0,             false },   // fresh
        { ".Lead.prm.kaleon-tmp-00000000000000ab",                             aMinute / 2,   false },
        { ".Lead.prm.tmp1a2b",                                                 twoHours,      false },   // an earlier form
        { ".Lead.prm.tmp0",                                                    twoHours,      false },
        { "Lead.prm.kaleon-tmp-00000000000001a2",                              twoHours,      false },   // not hidden
        { ".Lead.prm.kaleon-tmp-",                                             twoHours,      false },   // no digits
        { ".Lead.prm.kaleon-tmp-1a2b",                                         twoHours,      false },   // too few
        { ".Lead.prm.kaleon-tmp-000000000000001a2",                            twoHours,      false },   // too many
        { ".Lead.prm.kaleon-tmp-00000000000001A2",                             twoHours,      false },   // capitals
        { ".Lead.prm.kaleon-tmp-00000000000001a2.old",                         twoHours,      false },
        { ".Lead.prm.kaleon-tmp-00000000000001a2.kaleon-tmp-0000000000000003", twoHours,      false },   // another target's
        { ".Lead.prm1.kaleon-tmp-00000000000001a2",                            twoHours,      false },
        { ".Pad.prm.kaleon-tmp-00000000000001a2",                              twoHours,      false },
        { "Pad.prm",                                                           twoHours,      false },
    };

    for (const auto& c : cases)
        makeFile (folder.getChildFile (c.name), c.age);

    const NotFilesOfOurs notOurs (folder.getChildFile (".Lead.prm.kaleon-tmp-000000000000abcd"),
                                  folder.getChildFile (".Lead.prm.kaleon-tmp-000000000000abce"),
                                  folder.getChildFile (".Lead.prm.kaleon-tmp-000000000000abcf"));

    ASSERT_TRUE (writeFileAtomically (target, juce::String ("new")));
    EXPECT_EQ (target.loadFileAsString(), "new");

    for (const auto& c : cases)
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.name;

    for (const auto& c : cases)
    {
        if (! c.removed)
        {
            EXPECT_TRUE (isUntouched (folder.getChildFile (c.name))) << c.name;
        }
    }

    notOurs.expectUntouched();
}

// Every name that fits in a folder can be written, however little room it
// leaves for the temporary file's mark: a long name gives up its end to it,
// whole characters only, and what such a write leaves when cut short is still
// known as Kaleon's own.
TEST (AtomicFile, EveryNameThatFitsIsWritten)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    const juce::String word (juce::CharPointer_UTF8 ("\xe8\xaa\x9e")); // three bytes
    const juce::String longest = juce::String::repeatedString ("a", 251) + ".prm";

    struct Case { const char* name; juce::String fileName; };
    const Case cases[] = {
        { "just room for the mark",           juce::String::repeatedString ("a", 222) + ".prm" },
        { "255 bytes of plain letters",       longest },
        { "words of three bytes",             juce::String::repeatedString (word, 83) + ".prm" },
        { "the cut inside a word",            "ab" + juce::String::repeatedString (word, 82) + ".prm" },
    };

    // The start of the name in whole characters, as many as fit in the room
    // a file name leaves beside the mark and the digits.
    const auto leftoverOf = [] (const juce::String& fileName, const char* digits)
    {
        juce::String kept;

        for (auto c = fileName.getCharPointer(); ! c.isEmpty(); ++c)
        {
            const auto more = kept + juce::String::charToString (*c);

            if (more.getNumBytesAsUTF8() > 255 - 1 - 12 - 16)
                break;

            kept = more;
        }

        return "." + kept + ".kaleon-tmp-" + digits;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_LE (c.fileName.getNumBytesAsUTF8(), 255u);
        const auto target = folder.getChildFile (c.fileName);
        const auto leftover = folder.getChildFile (leftoverOf (c.fileName, "00000000000001a2"));
        const auto other = folder.getChildFile (leftoverOf (c.fileName, "00000000000001a3"));

        ASSERT_TRUE (writeFileAtomically (target, juce::String ("first")));
        EXPECT_EQ (target.loadFileAsString(), "first");
        EXPECT_EQ (namesIn (folder), juce::StringArray (c.fileName));

        // Left by a write cut short: the next write of the target removes it,
        // and so does the sweep of the folder.
        makeFile (leftover, twoHours);
        ASSERT_TRUE (leftover.existsAsFile());
        ASSERT_TRUE (writeFileAtomically (target, juce::String ("second")));
        EXPECT_EQ (target.loadFileAsString(), "second");
        EXPECT_FALSE (leftover.exists());

        makeFile (other, twoHours);
        removeLeftoverTemporaryFiles (folder);
        EXPECT_FALSE (other.exists());
        EXPECT_EQ (namesIn (folder), juce::StringArray (c.fileName));

        ASSERT_TRUE (target.deleteFile());
    }
}

TEST (AtomicFile, ATemporaryFileStillBeingWrittenIsLeftToItsWriter)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("installedPlugins.xml");

    // Another writer of the same file (the plug-in while the application
    // saves) holds the lock on its temporary file as it writes, however long
    // that takes.
    const auto running = folder.getChildFile (".installedPlugins.xml.kaleon-tmp-0000000000005e1f");
    makeFile (running, twoHours);
    const int fd = ::open (running.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_TRUE (writeFileAtomically (target, juce::String ("the list")));
    EXPECT_TRUE (running.existsAsFile());

    // Once its writer is gone, it is a leftover like any other.
    ::close (fd);
    EXPECT_TRUE (writeFileAtomically (target, juce::String ("the list again")));
    EXPECT_EQ (namesIn (folder), juce::StringArray ("installedPlugins.xml"));
}

// Several writers of one file at once (the application, the plug-in and a
// second instance of it, or threads of one) each find the others' temporary
// files beside the target as they begin; none may take another's for a
// leftover, so every write succeeds.
TEST (AtomicFile, WritersOfOneFileAtOnceAllSucceed)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Star.txt");

    constexpr int writers = 4, writesEach = 400;
    std::atomic<int> failed { 0 };
    std::vector<std::thread> threads;

    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w]
        {
            for (int i = 0; i < writesEach; ++i)
                if (! writeFileAtomically (target, "Bank||writer " + juce::String (w) + " write " + juce::String (i) + "\n"))
                    ++failed;
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (failed.load(), 0);
    EXPECT_EQ (namesIn (folder), juce::StringArray ("Star.txt"));
    EXPECT_TRUE (target.loadFileAsString().matchesWildcard ("Bank||writer ? write *\n", false));
}

// At start the program sweeps the folders it writes for what saves killed
// part-way left there, whatever file they were saving: old files of the
// temporary files' exact form go; fresh ones (a save may be running in
// another process), ones a running save holds, look-alikes (other programs'
// temporary files, the user's own, Kaleon's of an earlier form) and whatever
// lies deeper than asked stay.
TEST (AtomicFile, TheSweepRemovesOldLeftoversOfAnyFileAndNothingElse)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("Bank Folder");
    const auto bank = folder.getChildFile ("Synths");
    const auto deeper = bank.getChildFile ("Old");
    const auto elsewhere = home.folder().getChildFile ("Elsewhere");
    const auto linkedBank = folder.getChildFile ("Linked");
    ASSERT_TRUE (deeper.createDirectory().wasOk());
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    ASSERT_TRUE (elsewhere.createSymbolicLink (linkedBank, true));

    struct Case { const char* name; juce::File file; double age; bool removed; };
    const Case cases[] = {
        { "a preset's",                 bank.getChildFile (".Lead.prm.kaleon-tmp-00000000000001a2"),        twoHours,   true },
        { "a name with spaces",         bank.getChildFile (".Pad 2.prm.kaleon-tmp-ffffffffffffffff"),       twoDays,    true },
        { "the star list's",            folder.getChildFile (".Star.txt.kaleon-tmp-0000000000000000"),      twoHours,   true },
        { "in a linked bank",           elsewhere.getChildFile (".Lead.prm.kaleon-tmp-00000000000001a2"),   twoHours,   true },
        { "a one-letter name",          bank.getChildFile (".a.kaleon-tmp-0123456789abcdef"),               twoHours,   true },
        { "fresh",                      bank.getChildFile (".Bass.prm.kaleon-tmp-0000000000005e1f"),        0,          false },
        { "under a minute old",         bank.getChildFile (".Bass.prm.kaleon-tmp-0000000000005e20"),        aMinute / 2, false },
        { "notes",                      bank.getChildFile (".notes.tmp1"),                                  twoHours,   false },
        { "a backup",                   bank.getChildFile (".backup.tmpcafe"),                              twoDays,    false },
        { "a preset's, earlier form",   bank.getChildFile (".Pad.prm.tmp2f"),                               twoHours,   false },
        { "in a linked bank, a user's", elsewhere.getChildFile (".mine.tmp42"),                             twoDays,    false },
        { "in the root, a user's",      folder.getChildFile (".todo.tmp7"),                                 twoHours,   false },
        { "not hidden",                 bank.getChildFile ("Lead.prm.kaleon-tmp-00000000000001a2"),         twoHours,   false },
        { "no name before the mark",    bank.getChildFile (".kaleon-tmp-00000000000001a2"),                 twoHours,   false },
        { "only a dot before the mark", bank.getChildFile ("..kaleon-tmp-00000000000001a2"),                twoHours,   false },
        { "no digits",                  bank.getChildFile (".Lead.prm.kaleon-tmp-"),                        twoHours,   false },
        { "fifteen digits",             bank.getChildFile (".Lead.prm.kaleon-tmp-0000000000001a2"),         twoHours,   false },
        { "seventeen digits",           bank.getChildFile (".Lead.prm.kaleon-tmp-000000000000001a2"),       twoHours,   false },
        { "capital digits",             bank.getChildFile (".Lead.prm.kaleon-tmp-00000000000001A2"),        twoHours,   false },
        { "more after the digits",      bank.getChildFile (".Lead.prm.kaleon-tmp-00000000000001a2.old"),    twoHours,   false },
        { "another word",               bank.getChildFile (".Lead.prm.other-tmp-00000000000001a2"),         twoHours,   false },
        { "a user's preset",            bank.getChildFile ("Lead.prm"),                                     twoHours,   false },
        { "two levels down",            deeper.getChildFile (".Lead.prm.kaleon-tmp-00000000000001a2"),      twoHours,   false },
    };

    for (const auto& c : cases)
        makeFile (c.file, c.age);

    const NotFilesOfOurs notOurs (bank.getChildFile (".Keys.prm.kaleon-tmp-0000000000000abc"),
                                  bank.getChildFile (".Link.prm.kaleon-tmp-0000000000000abc"),
                                  bank.getChildFile (".Held.prm.kaleon-tmp-0000000000000abc"));

    // An old one that a running save still holds.
    const auto held = bank.getChildFile (".Choir.prm.kaleon-tmp-0000000000000077");
    makeFile (held, twoHours);
    const int fd = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    // Without sub-folders the bank's files are not looked at.
    removeLeftoverTemporaryFiles (folder);
    EXPECT_TRUE (bank.getChildFile (".Lead.prm.kaleon-tmp-00000000000001a2").existsAsFile());
    EXPECT_FALSE (folder.getChildFile (".Star.txt.kaleon-tmp-0000000000000000").existsAsFile());

    removeLeftoverTemporaryFiles (folder, true);

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.file.exists(), ! c.removed) << c.name;

        if (! c.removed)
        {
            EXPECT_TRUE (isUntouched (c.file)) << c.name;
        }
    }

    notOurs.expectUntouched();
    EXPECT_TRUE (isUntouched (held));
    EXPECT_TRUE (linkedBank.isSymbolicLink());

    ::close (fd);

    // A missing folder is no error.
    removeLeftoverTemporaryFiles (home.folder().getChildFile ("missing"), true);
}

// The settings are saved by JUCE's properties object through a temporary file
// of JUCE's own naming, "Kaleon_temp" + a random number in hexadecimal +
// ".settings"; a save killed part-way leaves it. Old ones of exactly that form
// go, by the same rules; nothing else in the folder is looked at.
TEST (AtomicFile, JuceTemporaryFilesOfTheSettingsGoInTheirExactFormOnly)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("config");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Kaleon.settings");

    struct Case { const char* name; double age; bool removed; };
    const Case cases[] = {
        { "Kaleon_temp1a2b3c.settings",     twoHours,    true },
        { "Kaleon_tempffffffff.settings",   twoDays,     true },
        { "Kaleon_temp0.settings",          twoHours,    true },
        { "Kaleon_temp5e1f.settings",       0,           false },   // a save may be running
        { "Kaleon_temp5e20.settings",       aMinute / 2, false },
        { "Kaleon.settings",                twoHours,    false },
        { "Kaleon_temp.settings",           twoHours,    false },
        { "Kaleon_temp1A2B.settings",       twoHours,    false },
        { "Kaleon_temp01a2.settings",       twoHours,    false },   // JUCE writes no leading zero
        { "Kaleon_temp123456789.settings",  twoHours,    false },   // more than 32 bits
        { "Kaleon_temp1a2b.settings.bak",   twoHours,    false },
        { "Kaleon_temp1a2b.xml",            twoHours,    false },
        { ".Kaleon_temp1a2b.settings",      twoHours,    false },
        { "Other_temp1a2b.settings",        twoHours,    false },
        { "MyKaleon_temp1a2b.settings",     twoHours,    false },
        { ".todo.tmp7",                     twoHours,    false },
    };

    for (const auto& c : cases)
        makeFile (folder.getChildFile (c.name), c.age);

    const NotFilesOfOurs notOurs (folder.getChildFile ("Kaleon_tempabc.settings"),
                                  folder.getChildFile ("Kaleon_tempabd.settings"),
                                  folder.getChildFile ("Kaleon_tempabe.settings"));

    removeLeftoverJuceTemporaryFiles (target);

    for (const auto& c : cases)
    {
        EXPECT_EQ (folder.getChildFile (c.name).exists(), ! c.removed) << c.name;

        if (! c.removed)
        {
            EXPECT_TRUE (isUntouched (folder.getChildFile (c.name))) << c.name;
        }
    }

    notOurs.expectUntouched();
}
} // namespace atomicFileTest
