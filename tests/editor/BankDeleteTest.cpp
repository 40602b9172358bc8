#include <gtest/gtest.h>

#include "editor/SubhostView.h"
#include "platform/FileNames.h"
#include "support/BankTree.h"
#include "support/ProcessorFixture.h"
#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// DELETE of a bank folder that is deeper than the process has file descriptors
// for, that holds links to folders outside it, or that holds a sub-folder the
// user may not change: the bank goes whole, nothing outside it is touched, and
// what cannot be removed is told once.

namespace bankDeleteTest
{

const juce::String doomed = "Doomed", pads = "02 Pads";

// For as long as it lives, the process may hold at most 1,024 open files, the
// usual limit.
class UsualDescriptorLimit
{
public:
    UsualDescriptorLimit()
    {
        EXPECT_EQ (::getrlimit (RLIMIT_NOFILE, &before), 0);
        auto lowered = before;
        lowered.rlim_cur = juce::jmin (before.rlim_cur, (rlim_t) 1024);
        EXPECT_EQ (::setrlimit (RLIMIT_NOFILE, &lowered), 0);
    }

    ~UsualDescriptorLimit() { ::setrlimit (RLIMIT_NOFILE, &before); }

private:
    struct rlimit before {};
};

// Every entry under the folder, by its path: files by their bytes, links by
// what they point to, folders as "<dir>". Nothing is followed.
std::map<std::string, std::string> contentOf (const std::string& folder)
{
    std::map<std::string, std::string> found;
    std::function<void (const std::string&)> walk = [&] (const std::string& path)
    {
        for (const auto& entry :
             juce::RangedDirectoryIterator (juce::File (path), false, "*", juce::File::findFilesAndDirectories))
        {
            const auto p = entry.getFile().getFullPathName().toStdString();
            struct stat info;
            if (::lstat (p.c_str(), &info) != 0)
                continue;
            if (S_ISLNK (info.st_mode))
            {
                char target[4096] {};
                const auto n = ::readlink (p.c_str(), target, sizeof (target) - 1);
                found[p] = "-> " + std::string (target, n > 0 ? (size_t) n : 0);
            }
            else if (S_ISDIR (info.st_mode))
            {
                found[p] = "<dir>";
                walk (p);
            }
            else
            {
                found[p] = entry.getFile().loadFileAsString().toStdString();
            }
        }
    };
    walk (folder);
    return found;
}

bool existsRaw (const std::string& path)
{
    struct stat info;
    return ::lstat (path.c_str(), &info) == 0;
}

class BankDelete : public ProcessorFixture
{
protected:
    BankDelete()
    {
        tree.emplace (processor);
        tree->makeBank (pads, { "Warm" });
        tree->makeBank (doomed, { "First" });

        // A folder and a file outside the bank tree, which links inside the
        // doomed bank point to.
        EXPECT_TRUE (outside.getChildFile ("inner").createDirectory().wasOk());
        EXPECT_TRUE (outside.getChildFile ("keep.prm").replaceWithText ("outside preset"));
        EXPECT_TRUE (outside.getChildFile ("inner/deep.prm").replaceWithText ("outside, deeper"));

        processor.bankName = doomed;
        processor.presetName = "First";
        processor.setScale (0.5f);
        view = std::make_unique<SubhostView> (&processor);
    }

    ~BankDelete() override
    {
        view.reset();
        processor.loadInProgress = false;
    }

    std::string bankPath() const { return FileNames::child (processor.bankFolder, doomed).getFullPathName().toStdString(); }

    // DELETE, answered with OK.
    void deleteBank()
    {
        dialogs.clear();
        dialogs.queueOkCancel (true);
        view->deleteFolder();
    }

    const juce::File outside = home.folder().getChildFile ("Outside");
    std::optional<BankTree> tree;
    std::unique_ptr<SubhostView> view;
};

// A chain of folders "d" this many deep below the bank, each holding a preset
// file, and links to the outside folder and its file at the top, in the middle
// and at the bottom. Made one level at a time, holding one folder open.
void makeDeepTree (const std::string& bank, int depth, const juce::File& outside)
{
    const auto outsideFolder = outside.getFullPathName().toStdString();
    const auto outsideFile = outside.getChildFile ("keep.prm").getFullPathName().toStdString();
    int at = ::open (bank.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE (at, 0);

    for (int level = 0; level < depth; ++level)
    {
        if (level == 0 || level == depth / 2 || level == depth - 1)
        {
            ASSERT_EQ (::symlinkat (outsideFolder.c_str(), at, "out folder"), 0);
            ASSERT_EQ (::symlinkat (outsideFile.c_str(), at, "out.prm"), 0);
        }

        const int file = ::openat (at, "p.prm", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE (file, 0);
        ASSERT_EQ (::write (file, "x", 1), 1);
        ::close (file);

        ASSERT_EQ (::mkdirat (at, "d", 0755), 0);
        const int next = ::openat (at, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close (at);
        at = next;
        ASSERT_GE (at, 0) << "level " << level;
    }

    ::close (at);
}

TEST_F (BankDelete, ABankIsDeletedWholeHoweverDeepWithoutFollowingALink)
{
    struct Row
    {
        const char* what;
        std::function<void (const std::string& bank)> make;
    };

    const std::vector<Row> rows {
        { "a tree 1,500 deep, links out at its top, middle and bottom",
          [this] (const std::string& bank) { makeDeepTree (bank, 1500, outside); } },
        { "the bank itself a link to a folder outside",
          [this] (const std::string& bank)
          {
              ASSERT_TRUE (juce::File (bank).deleteRecursively());
              ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), bank.c_str()), 0);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        tree->makeBank (doomed, { "First" });
        processor.bankName = doomed;
        row.make (bankPath());
        const auto outsideBefore = contentOf (outside.getFullPathName().toStdString());
        ASSERT_EQ (outsideBefore.size(), 3u);

        {
            const UsualDescriptorLimit limit;
            deleteBank();
        }

        EXPECT_FALSE (existsRaw (bankPath()));
        EXPECT_EQ (dialogs.messages().joinIntoString ("; "), "");
        EXPECT_EQ (processor.bankName, pads);
        EXPECT_EQ (processor.presetName, "Warm");
        EXPECT_EQ (contentOf (outside.getFullPathName().toStdString()), outsideBefore) << "outside, byte for byte";
        EXPECT_TRUE (tree->root().getChildFile (pads + "/Warm.prm").existsAsFile());
    }
}

// A sub-folder in which nothing may be removed: everything else goes, what
// stays is told once, and the names keep pointing at the bank that is still
// there.
TEST_F (BankDelete, WhatCannotBeRemovedIsToldOnce)
{
    const auto bank = bankPath();
    ASSERT_EQ (::mkdir ((bank + "/sub").c_str(), 0755), 0);
    ASSERT_TRUE (juce::File (bank + "/sub/b.prm").replaceWithText ("b"));
    ASSERT_EQ (::mkdir ((bank + "/locked").c_str(), 0755), 0);
    ASSERT_TRUE (juce::File (bank + "/locked/c.prm").replaceWithText ("c"));

    // The bank is the user's own; as root, the tree is given to the ordinary
    // user whose rights the folder is then held to.
    if (::geteuid() == 0)
    {
        for (const auto* entry : { "", "/First.prm", "/sub", "/sub/b.prm", "/locked", "/locked/c.prm" })
        {
            ASSERT_EQ (::lchown ((bank + entry).c_str(), 65534, 65534), 0);
        }
    }

    {
        const ReadOnlyFolder readOnly (juce::File (bank + "/locked"));
        ASSERT_TRUE (readOnly.holds());
        deleteBank();
    }

    // c.prm, the folder holding it, and the bank holding that.
    EXPECT_EQ (dialogs.messages().joinIntoString ("; "),
               "Could not delete folder Doomed entirely: 3 items could not be removed, among them " + juce::String (bank)
                   + "/locked/c.prm");
    EXPECT_TRUE (existsRaw (bank + "/locked/c.prm"));
    EXPECT_FALSE (existsRaw (bank + "/First.prm"));
    EXPECT_FALSE (existsRaw (bank + "/sub"));
    EXPECT_EQ (processor.bankName, doomed);
    EXPECT_EQ (processor.presetName, "First");
}

} // namespace bankDeleteTest
