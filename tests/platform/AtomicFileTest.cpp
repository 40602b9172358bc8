#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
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

// A write killed part-way leaves its hidden temporary file beside the target;
// the next write of the same target removes it, and touches nothing else.
TEST (AtomicFile, TheNextWriteRemovesWhatAKilledWriteOfTheSameFileLeft)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Lead.prm");

    const juce::StringArray leftovers { ".Lead.prm.tmp1a2b", ".Lead.prm.tmpffffffffffffffff", ".Lead.prm.tmp0" };
    const juce::StringArray others {
        "Lead.prm.tmp1a2b",                     // not hidden
        ".Lead.prm.tmp",                        // no digits
        ".Lead.prm.tmp1A2B",                    // not as we write them
        ".Lead.prm.tmp12345678901234567",       // longer than any we write
        ".Lead.prm.tmp1a2b.old",
        ".Lead.prm.tmpxyz",
        ".Lead.prm1.tmp1a2b",                   // another target's
        ".Pad.prm.tmp1a2b",
        ".Lead.prm.tmp1a2b.tmp3c",              // digits, then more
        "Pad.prm",
    };

    for (auto& name : leftovers)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("half written"));

    for (auto& name : others)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("kept"));

    // A folder of our pattern is no temporary file of ours either.
    ASSERT_TRUE (folder.getChildFile (".Lead.prm.tmpabc").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile (".Lead.prm.tmpabc/inside").replaceWithText ("kept"));

    ASSERT_TRUE (writeFileAtomically (target, juce::String ("new")));

    auto expected = others;
    expected.add ("Lead.prm");
    expected.add (".Lead.prm.tmpabc");
    expected.sort (false);

    EXPECT_EQ (namesIn (folder), expected);
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (folder.getChildFile (".Lead.prm.tmpabc/inside").loadFileAsString(), "kept");

    for (auto& name : others)
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "kept") << name;
}

TEST (AtomicFile, ATemporaryFileStillBeingWrittenIsLeftToItsWriter)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("data");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("installedPlugins.xml");

    // Another writer of the same file (the plug-in while the application
    // saves) holds the lock on its temporary file as it writes.
    const auto running = folder.getChildFile (".installedPlugins.xml.tmp5e1f");
    const int fd = ::open (running.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_TRUE (writeFileAtomically (target, juce::String ("the list")));
    EXPECT_TRUE (running.existsAsFile());

    // Once its writer is gone, it is a leftover like any other.
    ::close (fd);
    EXPECT_TRUE (writeFileAtomically (target, juce::String ("the list again")));
    EXPECT_EQ (namesIn (folder), juce::StringArray ("installedPlugins.xml"));
}

namespace atomicFileTest
{
// A file in place, last changed an hour ago or just now.
void makeFile (const juce::File& file, bool old)
{
    ASSERT_TRUE (file.replaceWithText ("content"));

    if (old)
    {
        ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    }
}

// At start the program sweeps the folders it writes for what saves killed
// part-way left there, whatever file they were saving: old files of the
// temporary files' exact form go; fresh ones (a save may be running in
// another process), ones a running save holds, look-alikes and whatever lies
// deeper than asked stay.
TEST (AtomicFile, TheSweepRemovesOldLeftoversOfAnyFileAndNothingElse)
{
    TempHome home;
    const auto folder = home.folder().getChildFile ("Bank Folder");
    const auto bank = folder.getChildFile ("Synths");
    const auto deeper = bank.getChildFile ("Old");
    ASSERT_TRUE (deeper.createDirectory().wasOk());

    struct Case { const char* name; juce::File file; bool old; bool removed; };
    const Case cases[] = {
        { "a preset's",                  bank.getChildFile (".Lead.prm.tmp1a2b"),                 true,  true },
        { "sixteen digits",              bank.getChildFile (".Pad 2.prm.tmpffffffffffffffff"),    true,  true },
        { "the star list's",             folder.getChildFile (".Star.txt.tmp0"),                  true,  true },
        { "a name holding .tmp",         folder.getChildFile (".a.tmp1.tmp3c"),                   true,  true },
        { "fresh",                       bank.getChildFile (".Bass.prm.tmp5e1f"),                 false, false },
        { "not hidden",                  bank.getChildFile ("Lead.prm.tmp1a2b"),                  true,  false },
        { "no name before .tmp",         bank.getChildFile (".tmp1a2b"),                          true,  false },
        { "only a dot before .tmp",      bank.getChildFile ("..tmp1a2b"),                         true,  false },
        { "no digits",                   bank.getChildFile (".Lead.prm.tmp"),                     true,  false },
        { "capital digits",              bank.getChildFile (".Lead.prm.tmp1A2B"),                 true,  false },
        { "seventeen digits",            bank.getChildFile (".Lead.prm.tmp12345678901234567"),    true,  false },
        { "more after the digits",       bank.getChildFile (".Lead.prm.tmp1a2b.old"),             true,  false },
        { "other letters",               bank.getChildFile (".Lead.prm.tmpxyz"),                  true,  false },
        { "a user's preset",             bank.getChildFile ("Lead.prm"),                          true,  false },
        { "two levels down",             deeper.getChildFile (".Lead.prm.tmp1a2b"),               true,  false },
    };

    for (const auto& c : cases)
        makeFile (c.file, c.old);

    // A folder and a link of the form are no temporary files of ours.
    const auto folderOfTheForm = bank.getChildFile (".Keys.prm.tmpabc");
    ASSERT_TRUE (folderOfTheForm.createDirectory().wasOk());
    ASSERT_TRUE (folderOfTheForm.getChildFile ("inside").replaceWithText ("kept"));
    const auto linkOfTheForm = bank.getChildFile (".Link.prm.tmpabc");
    ASSERT_TRUE (bank.getChildFile ("Lead.prm").createSymbolicLink (linkOfTheForm, true));

    // An old one that a running save still holds.
    const auto held = bank.getChildFile (".Choir.prm.tmp77");
    makeFile (held, true);
    const int fd = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0);

    // Without sub-folders the bank's files are not looked at.
    removeLeftoverTemporaryFiles (folder);
    EXPECT_TRUE (bank.getChildFile (".Lead.prm.tmp1a2b").existsAsFile());
    EXPECT_FALSE (folder.getChildFile (".Star.txt.tmp0").existsAsFile());

    removeLeftoverTemporaryFiles (folder, true);

    for (const auto& c : cases)
        EXPECT_EQ (c.file.existsAsFile(), ! c.removed) << c.name;

    EXPECT_EQ (folderOfTheForm.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_TRUE (linkOfTheForm.isSymbolicLink());
    EXPECT_TRUE (held.existsAsFile());

    ::close (fd);

    // A missing folder is no error.
    removeLeftoverTemporaryFiles (home.folder().getChildFile ("missing"), true);
}
}
