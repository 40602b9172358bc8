#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "platform/FileNames.h"
#include "platform/KaleonFolders.h"
#include "processor/PluginProcessor.h"
#include "support/MultiOutputProcessor.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TEST (KaleonFolders, MapsTheBaseFoldersUnderHome)
{
    TempHome home;
    auto h = home.folder();

    EXPECT_EQ (KaleonFolders::productFolder(), h.getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), h.getChildFile (".config/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::makerVstFolder(), h.getChildFile (".vst/Velmorane"));
    EXPECT_EQ (KaleonFolders::makerApplicationsFolder(), h.getChildFile (".local/share/Velmorane"));
}

TEST (KaleonFolders, FollowsAbsoluteXdgFoldersAndIgnoresRelativeOnes)
{
    TempHome home;
    auto data = home.folder().getChildFile ("data");
    auto config = home.folder().getChildFile ("conf");

    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (KaleonFolders::productFolder(), data.getChildFile ("Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), config.getChildFile ("Velmorane/Kaleon"));

    setenv ("XDG_DATA_HOME", "relative/data", 1);
    setenv ("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ (KaleonFolders::productFolder(), home.folder().getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), home.folder().getChildFile (".config/Velmorane/Kaleon"));

    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

TEST (KaleonFolders, ReadsHomeAfreshOnEveryCall)
{
    TempHome first;
    auto a = KaleonFolders::productFolder();
    {
        TempHome second;
        EXPECT_NE (KaleonFolders::productFolder(), a);
        EXPECT_TRUE (KaleonFolders::productFolder().isAChildOf (second.folder()));
    }
    EXPECT_EQ (KaleonFolders::productFolder(), a);
}

// The environment's folders are UTF-8, as every Linux desktop writes them: a
// home or an XDG folder named with letters beyond ASCII holds the library
// the start finds (its banks, settings and instruments), and nothing is made
// beside it under a misread name.
TEST (KaleonFolders, AHomeOrXdgFolderNamedBeyondAsciiHoldsTheLibrary)
{
    struct Case { const char* what; const char* home; const char* data; const char* config; };
    const std::vector<Case> cases = {
        { "home",              "caf\xc3\xa9",              nullptr,                            nullptr },
        { "XDG data, config",  "plain",                    "Donn\xc3\xa9" "es",                "\xe8\xa8\xad\xe5\xae\x9a" },
        { "all three",         "\xc3\x85sa \xe2\x99\xaa",  "\xc3\x85sa/d\xc3\xa4t\xc3\xa4",    "\xc3\x85sa/k\xc3\xb6nfig" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome scratch;
        ScriptedDialogs dialogs;

        // A preset as an earlier start left it, to put into the user's bank.
        juce::MemoryBlock presetBytes;
        {
            PluginProcessor first;
            ASSERT_TRUE (first.bankFolder.getChildFile ("99 Default Preset/Default Preset.prm").loadFileAsData (presetBytes));
        }

        const auto under = [&] (const char* name) { return scratch.folder().getChildFile (juce::String::fromUTF8 (name)); };
        const auto home = under (c.home);
        const auto data = c.data != nullptr ? under (c.data) : home.getChildFile (".local/share");
        const auto config = c.config != nullptr ? under (c.config) : home.getChildFile (".config");

        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        for (auto [variable, folder] : { std::pair { "XDG_DATA_HOME", c.data }, std::pair { "XDG_CONFIG_HOME", c.config } })
            if (folder != nullptr)
                setenv (variable, under (folder).getFullPathName().toRawUTF8(), 1);

        const auto bank = data.getChildFile ("Velmorane/Kaleon/Bank Folder/My Bank");
        ASSERT_TRUE (bank.createDirectory());
        ASSERT_TRUE (bank.getChildFile ("Warm Pad.prm").replaceWithData (presetBytes.getData(), presetBytes.getSize()));
        const auto settings = config.getChildFile ("Velmorane/Kaleon/Kaleon.settings");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                               "  <VALUE name=\"scale\" val=\"0.75\"/>\n"
                                               "  <VALUE name=\"pluginsType\" val=\"VST\"/>\n</PROPERTIES>\n"));
        ASSERT_TRUE (installTestInstrument ("Tarvel").isAChildOf (home));
        const auto entriesBefore = scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, false).size();

        {
            PluginProcessor p;
            EXPECT_EQ (p.bankFolder.getFullPathName(), bank.getParentDirectory().getFullPathName());
            EXPECT_TRUE (p.bankNames.contains ("My Bank"));
            EXPECT_EQ (p.getParameter (PARAM_SCALE), 0.75f);
            ASSERT_EQ (p.knownPlugins.getNumTypes(), 1);
            EXPECT_EQ (p.knownPlugins.getTypes()[0].name, "Tarvel");
            EXPECT_TRUE (config.getChildFile ("Velmorane/Kaleon/installedPlugins.xml").existsAsFile());

            p.bankName = "My Bank";
            p.loadPresetTable();
            EXPECT_EQ (p.presetNames, juce::StringArray ("Warm Pad"));
        }

        EXPECT_EQ (scratch.folder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), entriesBefore);
        EXPECT_EQ (dialogs.messages(), juce::StringArray());
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

// A home or an XDG folder named by bytes that are no UTF-8: JUCE's decoder
// would write past its buffer on some (a lone 0x80 with a long tail, an
// overlong NUL), and read the others as another folder. The start goes on:
// the folder is told once, in one notice, and its stand-in is used (the
// account's home for HOME, the default below the home for an XDG folder)
// when that one's name is UTF-8; with none left, nothing is written at all.
// Nothing is ever made under a misread name.
TEST (KaleonFolders, AFolderNamedByBytesThatAreNoUtf8IsToldOnceAndNeverMisread)
{
    const std::vector<std::pair<const char*, std::string>> names {
        { "lone 0x80, long tail",    "\x80" + std::string (150, 'a') },
        { "overlong NUL",            "ok\xc0\x80" },
        { "stray 0xff",              "\xff" },
        { "3-byte sequence cut off", "ok\xe2\x82" },
        // Read and written back alike by JUCE, but no UTF-8.
        { "surrogate",               "s\xed\xa0\x80" },
        { "above U+10FFFF",          "b\xf4\x90\x80\x80" },
        { "0xf7 lead",               "c\xf7\xbf\xbf\xbf" },
        { "0xf8 lead",               "d\xf8\x88\x80\x80" },
    };

    struct Case
    {
        const char* variable;
        bool accountHomeUsable;
        const char* dataBelow;      // where the banks go, below the scratch folder; nullptr: nowhere
        const char* configBelow;    // where the settings go
    };
    const Case cases[] {
        { "HOME",            true,  "account/.local/share", "account/.config" },
        { "HOME",            false, nullptr,                nullptr },
        { "XDG_DATA_HOME",   true,  ".local/share",         ".config" },
        { "XDG_CONFIG_HOME", true,  ".local/share",         ".config" },
    };

    // The names directly in a folder, by their bytes.
    const auto entriesOf = [] (const std::string& folder)
    {
        std::vector<std::string> entries;
        if (auto* dir = ::opendir (folder.c_str()))
        {
            while (auto* e = ::readdir (dir))
                if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                    entries.push_back (e->d_name);
            ::closedir (dir);
        }
        std::sort (entries.begin(), entries.end());
        return entries;
    };

    for (const auto& c : cases)
    {
        for (const auto& [what, bytes] : names)
        {
            SCOPED_TRACE (juce::String (c.variable) + (c.accountHomeUsable ? "" : ", no usable account home") + ", " + what);
            TempHome scratch;
            ScriptedDialogs dialogs;
            const auto root = scratch.folder().getFullPathName().toStdString();
            const auto odd = root + "/" + bytes;
            ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);

            KaleonFolders::AccountHomeForTests account (c.accountHomeUsable ? root + "/account" : root + "/" + bytes + "2");
            setenv (c.variable, odd.c_str(), 1);

            for (int start = 0; start < 2; ++start)
            {
                PluginProcessor p;
                const auto expected = [&] (const char* below, const char* rest)
                {
                    return below == nullptr ? juce::File() : scratch.folder().getChildFile (below).getChildFile (rest);
                };
                EXPECT_EQ (p.bankFolder, expected (c.dataBelow, "Velmorane/Kaleon/Bank Folder"));
                EXPECT_EQ (p.settingsFile, expected (c.configBelow, "Velmorane/Kaleon/Kaleon.settings"));
                EXPECT_EQ (p.bankFolder.isDirectory(), c.dataBelow != nullptr);
            }

            // Told once: the second start finds the same folders.
            const auto messages = dialogs.messages();
            ASSERT_EQ (messages.size(), 1) << messages.joinIntoString ("\n").toStdString();
            EXPECT_TRUE (messages[0].startsWith (juce::String (c.variable) + " names a folder whose name is not UTF-8 text"));
            EXPECT_TRUE (messages[0].contains ("\\x")) << messages[0];
            EXPECT_EQ (messages[0].contains ("No other folder can be used"), c.dataBelow == nullptr) << messages[0];

            // Nothing beside the stand-ins, and nothing in the folder itself.
            EXPECT_EQ (entriesOf (odd), std::vector<std::string>());
            std::vector<std::string> top { bytes };
            if (c.dataBelow != nullptr)
                top.push_back (c.variable == std::string ("HOME") ? "account" : ".local");
            if (c.configBelow != nullptr && c.variable != std::string ("HOME"))
                top.push_back (".config");
            std::sort (top.begin(), top.end());
            EXPECT_EQ (entriesOf (root), top);

            unsetenv ("XDG_DATA_HOME");
            unsetenv ("XDG_CONFIG_HOME");
        }
    }
}

// A program argument is checked as bytes before it becomes a path, and so is
// the working folder it is taken from.
TEST (KaleonFolders, AProgramArgumentThatIsNoUtf8NamesNoFile)
{
    TempHome home;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (home.folder().setAsCurrentWorkingDirectory());

    EXPECT_EQ (FileNames::fileFromArgument ("out/sheet.png"), home.folder().getChildFile ("out/sheet.png"));
    EXPECT_EQ (FileNames::fileFromArgument ("/tmp/x\xc3\xa9"), juce::File (juce::String::fromUTF8 ("/tmp/x\xc3\xa9")));

    // A "~" in an argument is a name's own (a shell has made its home
    // folder of any it meant as one): the file lies in the working folder,
    // and no home is read, not even a HOME that is no full path.
    for (const auto* value : { "~/x", "" })
    {
        SCOPED_TRACE (value);
        ASSERT_EQ (setenv ("HOME", value, 1), 0);
        EXPECT_EQ (FileNames::fileFromArgument ("~/out.png").getFullPathName(),
                   home.folder().getFullPathName() + "/~/out.png");
        EXPECT_EQ (FileNames::fileFromArgument ("~").getFullPathName(), home.folder().getFullPathName() + "/~");
        EXPECT_EQ (FileNames::fileFromArgument ("~user/a").getFullPathName(), home.folder().getFullPathName() + "/~user/a");
        EXPECT_EQ (FileNames::fileFromArgument ("./a/../b").getFullPathName(), home.folder().getFullPathName() + "/b");
    }
    ASSERT_EQ (setenv ("HOME", home.folder().getFullPathName().toRawUTF8(), 1), 0);

    for (const auto& bytes : { "\x80" + std::string (150, 'a'), std::string ("ok\xc0\x80"), std::string ("\xff"),
                                     std::string ("ok\xe2\x82"), std::string ("s\xed\xa0\x80"),
                                     std::string ("b\xf4\x90\x80\x80"), std::string ("c\xf7\xbf\xbf\xbf"),
                                     std::string ("d\xf8\x88\x80\x80") })
    {
        SCOPED_TRACE (FileNames::escaped (bytes.c_str()));
        EXPECT_EQ (FileNames::fileFromArgument (bytes.c_str()), juce::File());
        EXPECT_EQ (FileNames::fileFromArgument (("/tmp/" + bytes).c_str()), juce::File());

        // The working folder itself.
        const auto odd = home.folder().getFullPathName().toStdString() + "/" + bytes;
        ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);
        ASSERT_EQ (::chdir (odd.c_str()), 0);
        EXPECT_EQ (FileNames::fileFromArgument ("out.png"), juce::File());
        EXPECT_EQ (FileNames::fileFromArgument ("/tmp/out.png"), juce::File ("/tmp/out.png"));
        ASSERT_TRUE (home.folder().setAsCurrentWorkingDirectory());
        ::rmdir (odd.c_str());
    }

    previous.setAsCurrentWorkingDirectory();
}

namespace kaleonFoldersTest
{
// Every entry below a folder by its path's bytes from there ("a", "a/b"),
// links not followed, sorted.
std::vector<std::string> treeOf (const std::string& folder)
{
    std::vector<std::string> entries;
    const std::function<void (const std::string&)> walk = [&] (const std::string& below)
    {
        const auto path = below.empty() ? folder : folder + "/" + below;
        auto* dir = ::opendir (path.c_str());
        if (dir == nullptr)
            return;
        std::vector<std::string> names;
        while (auto* e = ::readdir (dir))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                names.push_back (e->d_name);
        ::closedir (dir);
        for (const auto& name : names)
        {
            const auto entry = below.empty() ? name : below + "/" + name;
            entries.push_back (entry);
            struct stat info;
            if (::lstat ((folder + "/" + entry).c_str(), &info) == 0 && S_ISDIR (info.st_mode))
                walk (entry);
        }
    };
    walk ({});
    std::sort (entries.begin(), entries.end());
    return entries;
}

// The entries of a tree that lie neither below `inside` nor are one of `kept`.
std::vector<std::string> strayEntries (const std::vector<std::string>& tree, const std::string& inside,
                                       const std::vector<std::string>& kept)
{
    std::vector<std::string> stray;
    for (const auto& entry : tree)
        if ((inside.empty() || (entry != inside && entry.rfind (inside + "/", 0) != 0))
            && std::find (kept.begin(), kept.end(), entry) == kept.end())
            stray.push_back (entry);
    return stray;
}

// The working folder, for as long as it lives.
class ScopedWorkingFolder
{
public:
    explicit ScopedWorkingFolder (const std::string& folder)
        : previous (::open (".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        EXPECT_EQ (::chdir (folder.c_str()), 0);
    }

    ~ScopedWorkingFolder()
    {
        if (previous >= 0)
        {
            EXPECT_EQ (::fchdir (previous), 0);
            ::close (previous);
        }
    }

private:
    int previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedWorkingFolder)
};

// HOME, or an XDG folder, that names no full path: one starting with "~"
// (which JUCE reads as HOME once more), a relative one, an empty one. Only a
// path that starts with "/" names a folder. Such a HOME is told once and the
// account's home is used in its place; an XDG folder is passed over, as the
// XDG rules say, for its default below the home. Nothing is written through
// the name, nor in the working folder a relative name would be read from.
TEST (KaleonFolders, AHomeOrXdgFolderThatIsNoFullPathIsPassedOver)
{
    const std::string notUtf8 = "\x80" + std::string (150, 'a');

    struct Case
    {
        const char* what;
        std::string home;           // a value starting with "/" lies below the scratch folder
        const char* data;           // XDG_DATA_HOME, nullptr: unset
        const char* config;         // XDG_CONFIG_HOME
        bool accountHomeUsable;
        const char* standIn;        // the home used, below the scratch folder; nullptr: none
        const char* told;           // how the notice starts; nullptr: no notice
    };
    const char* const notFull = "HOME does not name a folder by its full path";
    const char* const notText = "HOME names a folder whose name is not UTF-8 text";
    const std::vector<Case> cases {
        { "HOME ~/x",                         "~/x",                 nullptr,          nullptr,     true,  "account", notFull },
        { "HOME ~",                           "~",                   nullptr,          nullptr,     true,  "account", notFull },
        { "HOME relative",                    "x",                   nullptr,          nullptr,     true,  "account", notFull },
        { "HOME empty",                       "",                    nullptr,          nullptr,     true,  "account", notFull },
        { "HOME ~/x, no usable account home", "~/x",                 nullptr,          nullptr,     false, nullptr,   notFull },
        { "XDG ~/",                           "/home",               "~/.local/share", "~/.config", true,  "home",    nullptr },
        { "XDG relative",                     "/home",               "data",           "conf",      true,  "home",    nullptr },
        { "XDG empty",                        "/home",               "",               "",          true,  "home",    nullptr },
        { "HOME not UTF-8, XDG ~/",           "/" + notUtf8,         "~/.local/share", "~/.config", true,  "account", notText },
        { "HOME not UTF-8, XDG relative",     "/ok\xc0\x80",         "data",           "conf",      true,  "account", notText },
        { "HOME a surrogate, XDG ~/",         "/s\xed\xa0\x80",      "~/.local/share", "~/.config", true,  "account", notText },
        { "HOME above U+10FFFF, XDG ~",       "/b\xf4\x90\x80\x80",  "~",              "~",         true,  "account", notText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what));
        TempHome scratch;
        ScriptedDialogs dialogs;
        const auto root = scratch.folder().getFullPathName().toStdString();
        const auto under = [&root] (const std::string& below) { return root + "/" + below; };

        const auto home = c.home.rfind ("/", 0) == 0 ? root + c.home : c.home;
        if (c.home.rfind ("/", 0) == 0)
        {
            ASSERT_EQ (::mkdir (home.c_str(), 0755), 0);
        }
        ASSERT_EQ (::mkdir (under ("cwd").c_str(), 0755), 0);
        ScopedWorkingFolder cwd (under ("cwd"));

        KaleonFolders::AccountHomeForTests account (c.accountHomeUsable ? under ("account") : under ("\xff"));
        setenv ("HOME", home.c_str(), 1);
        for (auto [variable, value] : { std::pair { "XDG_DATA_HOME", c.data }, std::pair { "XDG_CONFIG_HOME", c.config } })
            if (value != nullptr)
                setenv (variable, value, 1);

        const auto standIn = c.standIn == nullptr ? juce::File() : scratch.folder().getChildFile (c.standIn);
        const auto expected = [&] (const char* rest)
        {
            return standIn == juce::File() ? juce::File() : standIn.getChildFile (rest);
        };
        EXPECT_EQ (KaleonFolders::homeFolder(), standIn);

        for (int start = 0; start < 2; ++start)
        {
            PluginProcessor p;
            EXPECT_EQ (p.bankFolder, expected (".local/share/Velmorane/Kaleon/Bank Folder"));
            EXPECT_EQ (p.settingsFile, expected (".config/Velmorane/Kaleon/Kaleon.settings"));
            EXPECT_EQ (p.bankFolder.isDirectory(), c.standIn != nullptr);
        }

        // Told once: the second start finds the same folders.
        const auto messages = dialogs.messages();
        ASSERT_EQ (messages.size(), c.told != nullptr ? 1 : 0) << messages.joinIntoString ("\n").toStdString();
        if (c.told != nullptr)
        {
            EXPECT_TRUE (messages[0].startsWith (c.told)) << messages[0];
            EXPECT_TRUE (messages[0].contains ("\"" + FileNames::escaped (home.c_str()) + "\"")) << messages[0];
            EXPECT_EQ (messages[0].contains ("No other folder can be used"), c.standIn == nullptr) << messages[0];
        }

        // Written below the stand-in only.
        std::vector<std::string> kept { "cwd" };
        if (c.home.rfind ("/", 0) == 0)
            kept.push_back (c.home.substr (1));
        EXPECT_EQ (strayEntries (treeOf (root), c.standIn != nullptr ? c.standIn : "", kept), std::vector<std::string>());

        unsetenv ("XDG_DATA_HOME");
        unsetenv ("XDG_CONFIG_HOME");
    }
}

// With a HOME that names no folder Kaleon can use (its name not UTF-8, or no
// full path), JUCE reads HOME on its own and may read it as another folder
// (a name cut short at its first byte that is no UTF-8). Kaleon keeps
// everything below the home it told the user of: the application's and the
// plug-in's start, a preset and the settings saved, and nothing anywhere else.
TEST (KaleonFolders, NothingIsWrittenOutsideTheHomeTheUserIsTold)
{
    std::vector<std::string> homes { "~/x" };
    for (const auto& name : { "\x80" + std::string (150, 'a'), std::string ("ok\xc0\x80"), std::string ("\xff"),
                              std::string ("ok\xe2\x82"), std::string ("s\xed\xa0\x80"), std::string ("d\xf8\x88\x80\x80") })
        homes.push_back ("/" + name);

    for (const auto& value : homes)
    {
        SCOPED_TRACE (FileNames::escaped (value.c_str()));
        TempHome scratch;
        ScriptedDialogs dialogs;
        const auto root = scratch.folder().getFullPathName().toStdString();
        const bool below = value.rfind ("/", 0) == 0;
        const auto home = below ? root + value : value;
        if (below)
        {
            ASSERT_EQ (::mkdir (home.c_str(), 0755), 0);
        }
        ASSERT_EQ (::mkdir ((root + "/cwd").c_str(), 0755), 0);
        ScopedWorkingFolder cwd (root + "/cwd");
        KaleonFolders::AccountHomeForTests account (root + "/account");
        setenv ("HOME", home.c_str(), 1);

        for (const bool plugin : { false, true })
        {
            std::unique_ptr<PluginProcessor> p (plugin ? new MultiOutputProcessor() : new PluginProcessor());
            ASSERT_TRUE (p->bankFolder.isAChildOf (scratch.folder().getChildFile ("account")));

            p->bankName = "99 Default Preset";
            p->presetName = "Kept";
            p->SaveMasterPreset ({}, false);
            EXPECT_TRUE (p->bankFolder.getChildFile ("99 Default Preset/Kept.prm").existsAsFile());
            p->setScale (0.5f);
        }

        EXPECT_EQ (dialogs.messages().size(), 1) << dialogs.messages().joinIntoString ("\n").toStdString();
        std::vector<std::string> kept { "cwd" };
        if (below)
            kept.push_back (value.substr (1));
        EXPECT_EQ (strayEntries (treeOf (root), "account", kept), std::vector<std::string>());
        EXPECT_TRUE (scratch.folder().getChildFile ("account/.config/Velmorane/Kaleon/Kaleon.settings").existsAsFile());
    }
}
} // namespace kaleonFoldersTest

// The application hands the home it uses to everything it starts and hosts
// through HOME: a HOME it does not use is replaced by the home it uses in its
// place, while the notice still tells of the HOME that was given. A HOME it
// uses, or one it has nothing to put in place of, stays as it is.
TEST (KaleonFolders, TheApplicationPutsTheHomeItUsesInTheEnvironment)
{
    struct Case
    {
        const char* what;
        std::string home;        // a value starting with "/" lies below the scratch folder
        bool accountHomeUsable;
        bool replaced;
    };
    const std::vector<Case> cases {
        { "~/x",                        "~/x",                               true,  true },
        { "relative",                   "x",                                 true,  true },
        { "empty",                      "",                                  true,  true },
        { "not UTF-8",                  "/\x80" + std::string (150, 'a'),    true,  true },
        { "a full path",                "/home",                             true,  false },
        { "~/x, no usable account home", "~/x",                              false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempHome scratch;
        const auto root = scratch.folder().getFullPathName().toStdString();
        // Each notice is told once a process: a name of this run's own.
        const auto home = c.home.rfind ("/", 0) == 0 ? root + c.home
                        : c.home.empty()             ? c.home
                                                     : c.home + "-" + scratch.folder().getFileName().toStdString();
        const auto account = root + (c.accountHomeUsable ? "/account" : "/\xff");
        KaleonFolders::AccountHomeForTests accountHome (account);
        ASSERT_EQ (setenv ("HOME", home.c_str(), 1), 0);

        KaleonFolders::putHomeInEnvironment();

        const char* now = std::getenv ("HOME");
        ASSERT_NE (now, nullptr);
        EXPECT_EQ (FileNames::escaped (now), FileNames::escaped ((c.replaced ? account : home).c_str()));
        // The home used is the same before and after.
        const auto used = c.home == "/home" ? juce::File (home) : c.accountHomeUsable ? juce::File (account) : juce::File();
        EXPECT_EQ (KaleonFolders::homeFolder(), used);

        // Told of the HOME given, once.
        const auto notice = KaleonFolders::takeNotice();
        EXPECT_EQ (notice.contains ("\"" + FileNames::escaped (home.c_str()) + "\""), c.home != "/home") << notice;
        EXPECT_EQ (notice.contains ("Kaleon uses \"" + juce::String (account) + "\" instead."), c.replaced) << notice;
    }
}

// A plug-in takes the same home as the application, but leaves its host's
// environment as the host made it.
TEST (KaleonFolders, APlugInLeavesItsHostsHomeAsItIs)
{
    TempHome scratch;
    ScriptedDialogs dialogs;
    const auto account = scratch.folder().getChildFile ("account");
    KaleonFolders::AccountHomeForTests accountHome (account.getFullPathName().toStdString());
    ASSERT_EQ (setenv ("HOME", "~/plug-in", 1), 0);

    MultiOutputProcessor plugIn;
    EXPECT_TRUE (plugIn.bankFolder.isAChildOf (account));
    ASSERT_NE (std::getenv ("HOME"), nullptr);
    EXPECT_STREQ (std::getenv ("HOME"), "~/plug-in");
}
