#include <gtest/gtest.h>

#include "support/ChildProgram.h"
#include "support/Display.h"
#include "support/FolderReadWatch.h"
#include "support/ProcessWindows.h"
#include "support/TempHome.h"
#include "support/XErrors.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The application as a user starts it, in a process of its own, with bytes
// that are not UTF-8 where JUCE turns them into text before Kaleon can look
// at them: its HOME and XDG_DATA_HOME (the font scan at the first text drawn
// reads both), a program argument (decoded before the application starts),
// the working folder (asked for when JUCE starts a helper program) and a
// font file's name (JUCE_FONT_PATH). Each start must reach its main window,
// tell what Kaleon tells of such a folder (and nothing where it has nothing
// to tell), and end with status 0 on SIGTERM, with nothing written under the
// odd name or under a name made from it. Run in the sanitizer build too,
// where the application is built with the sanitizers alike: any report of
// theirs, or of the C library's heap checks, fails the start.

namespace outsideBytesStartTest
{

const std::string oddName = "\x80" + std::string (150, 'a');

// How long a start and an end may take at most, with the sanitizers on a busy
// machine; a child past them is killed and the test fails.
constexpr std::chrono::seconds timeToShow { 180 };
constexpr std::chrono::seconds timeToTell { 60 };
constexpr std::chrono::seconds timeToEnd { 90 };

enum class Where
{
    home,            // HOME names the odd folder
    homeNoFullPath,  // HOME names a folder by no full path; the account has a home of its own
    dataHome,        // XDG_DATA_HOME names it
    argument,        // the odd bytes are the program's argument
    workingFolder,   // the application starts inside the odd folder
    fontFolder       // JUCE_FONT_PATH names a folder holding a font of the odd name
};

struct Case
{
    const char* name;
    Where where;
    std::string bytes;
    bool told;   // whether Kaleon tells of the folder in a box at the start
};

// The case's name for GoogleTest's messages: its bytes need not be text.
void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<Case> cases {
    { "HomeLoneContinuationByte",     Where::home,          oddName,                               true },
    { "HomeSurrogate",                Where::home,          "s\xed\xa0\x80" + std::string (20, 'a'), true },
    { "HomeBelowTilde",               Where::homeNoFullPath, "~/x",                                 true },
    { "DataHomeLoneContinuationByte", Where::dataHome,      oddName,                               true },
    { "ArgumentWithLongTail",         Where::argument,      "\x80" + std::string (600, 'a'),       false },
    { "ArgumentWithShortTail",        Where::argument,      oddName,                               false },
    { "WorkingFolder",                Where::workingFolder, "h" + oddName,                         false },
    { "FontFileName",                 Where::fontFolder,    oddName + ".ttf",                      false },
};

// The entries of a folder, as the bytes it holds them by.
std::set<std::string> entriesOf (const std::string& folder)
{
    std::set<std::string> names;

    if (auto* dir = ::opendir (folder.c_str()))
    {
        while (auto* entry = ::readdir (dir))
            if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                names.insert (entry->d_name);

        ::closedir (dir);
    }

    return names;
}

bool isFile (const std::string& path)
{
    struct stat s {};
    return ::stat (path.c_str(), &s) == 0 && S_ISREG (s.st_mode);
}

bool makeFolder (const std::string& path)
{
    return ::mkdir (path.c_str(), 0700) == 0;
}

// What the sanitizers and the C library's heap checks write as they stop a
// process: none of it may come from a start.
const char* const faultTexts[] = { "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                                   "runtime error:", "malloc(", "free(", "double free", "corrupted",
                                   "stack smashing" };

std::string faultIn (const std::string& errors)
{
    for (const auto* text : faultTexts)
        if (errors.find (text) != std::string::npos)
            return text;

    return {};
}

// The environment variables of the test's own that the child keeps: the
// display's, the path its helper programs are found on, and the sanitizers'
// options of the run.
std::vector<std::string> passedOn()
{
    std::vector<std::string> kept;

    for (const auto* name : { "DISPLAY", "XAUTHORITY", "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS" })
        if (const char* value = std::getenv (name))
            kept.push_back (std::string (name) + "=" + value);

    return kept;
}

class OutsideBytesStart : public ::testing::TestWithParam<Case>
{
protected:
    // Everything the test makes lives in the temporary home's folder; the
    // child's own HOME is a folder inside it, unless the case names another.
    TempHome temp;
    const std::string root = temp.folder().getFullPathName().toStdString();
};

TEST_P (OutsideBytesStart, StartsTellsWhatItTellsAndEndsCleanly)
{
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "no display";

    const auto& c = GetParam();
    std::set<std::string> made { "home", "output", "errors" };
    const auto home = root + "/home";
    ASSERT_TRUE (makeFolder (home));

    auto environment = passedOn();
    environment.push_back ("JACK_NO_START_SERVER=1");
    // A JACK server running on the machine is not the application's to join.
    environment.push_back ("JACK_DEFAULT_SERVER=kaleon-test-none-" + std::to_string (::getpid()));
    std::vector<std::string> preloaded;
   #if KALEON_SANITIZER_BUILD
    // JUCE opens Xlib with dlopen and closes it as the application ends;
    // what Xlib keeps for the whole process (its locale and resource data)
    // is then held by nothing the leak checker can see, and it reports some
    // 27 KB in 387 blocks at every end. Xlib loaded from the start stays
    // loaded, and the check still covers every block of Kaleon's and JUCE's.
    preloaded.push_back ("libX11.so.6");
   #endif

    testing_support::ChildProgram::Setup setup;
    setup.program = KALEON_APP_BINARY;
    setup.outputFile = root + "/output";
    setup.errorFile = root + "/errors";

    const auto odd = root + "/" + c.bytes;

    // The last folder JUCE's font scan lists at the first text drawn: the
    // fonts folder of the home (fonts.conf names "~/.fonts" last), or the one
    // JUCE_FONT_PATH names in its place. With a HOME that is not used, the
    // first text drawn is the notice's, whose box shows only after the scan.
    auto scanned = home + "/.fonts";
    auto settingsFolder = home + "/.config/Velmorane/Kaleon";
    auto productFolder = home + "/.local/share/Velmorane/Kaleon";

    switch (c.where)
    {
        case Where::home:
        {
            ASSERT_TRUE (makeFolder (odd));
            made.insert (c.bytes);
            environment.push_back ("HOME=" + odd);

            // Kaleon then keeps its files below the account's own home: here,
            // where the account is the real user's, its settings and data
            // folders are named apart, so that the test writes nothing there.
            // Its VST folder (~/.vst) is only read. The cache folder is for
            // gsettings, which JUCE runs to ask for the desktop's dark mode:
            // it keeps its cache below HOME as it reads it, the odd bytes and
            // all, and that is no file of Kaleon's.
            for (const auto* folder : { "config", "data", "cache" })
            {
                ASSERT_TRUE (makeFolder (root + "/" + folder));
                made.insert (folder);
            }

            environment.push_back ("XDG_CONFIG_HOME=" + root + "/config");
            environment.push_back ("XDG_DATA_HOME=" + root + "/data");
            environment.push_back ("XDG_CACHE_HOME=" + root + "/cache");
            settingsFolder = root + "/config/Velmorane/Kaleon";
            productFolder = root + "/data/Velmorane/Kaleon";
            scanned.clear();
            break;
        }

        case Where::homeNoFullPath:
        {
            // The account's home is a folder of the test's own (the password
            // database's answer replaced in the application and in what it
            // starts), and the application starts in a folder of its own, in
            // which the HOME given would name a folder.
            const auto account = root + "/account";
            const auto working = root + "/working";
            for (const auto& folder : { account, working })
                ASSERT_TRUE (makeFolder (folder));
            made.insert ({ "account", "working" });
            preloaded.push_back (KALEON_ACCOUNT_HOME_STAND_IN);
            environment.push_back ("KALEON_ACCOUNT_HOME=" + account);
            environment.push_back ("HOME=" + c.bytes);
            setup.workingFolder = working;
            settingsFolder = account + "/.config/Velmorane/Kaleon";
            productFolder = account + "/.local/share/Velmorane/Kaleon";
            scanned.clear();
            break;
        }

        case Where::dataHome:
            ASSERT_TRUE (makeFolder (odd));
            made.insert (c.bytes);
            environment.push_back ("HOME=" + home);
            environment.push_back ("XDG_DATA_HOME=" + odd);
            break;

        case Where::argument:
            environment.push_back ("HOME=" + home);
            setup.arguments.push_back (c.bytes);
            break;

        case Where::workingFolder:
            ASSERT_TRUE (makeFolder (odd));
            made.insert (c.bytes);
            environment.push_back ("HOME=" + home);
            setup.workingFolder = odd;
            break;

        case Where::fontFolder:
        {
            // A real font, so that the scan gets as far as it would with one.
            const auto fonts = root + "/fonts";
            ASSERT_TRUE (makeFolder (fonts));
            made.insert ("fonts");
            const std::string realFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
            std::ifstream in (realFont, std::ios::binary);
            ASSERT_TRUE (in.good()) << realFont << " (Debian package fonts-dejavu-core)";
            std::ofstream out (fonts + "/" + c.bytes, std::ios::binary);
            out << in.rdbuf();
            ASSERT_TRUE (out.good());
            environment.push_back ("HOME=" + home);
            environment.push_back ("JUCE_FONT_PATH=" + fonts);
            scanned = fonts;
            break;
        }
    }

    if (! preloaded.empty())
    {
        std::string list = "LD_PRELOAD=";
        for (const auto& library : preloaded)
            list += (list.back() == '=' ? "" : " ") + library;
        environment.push_back (list);
    }

    setup.environment = environment;
    tolerateXErrors();

    if (! scanned.empty())
        ::mkdir (scanned.c_str(), 0700);   // the fonts folder is there already

    testing_support::FolderReadWatch fontScan (scanned);
    ASSERT_TRUE (scanned.empty() || fontScan.watching()) << scanned;

    testing_support::ChildProgram app (setup);
    ASSERT_TRUE (app.started());

    // The application's windows, watched until they are as wanted, or the
    // time is up, or the application has ended.
    using Windows = std::vector<std::string>;
    const auto windowsOnceThey = [&app] (std::chrono::seconds limit, const std::function<bool (const Windows&)>& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        auto windows = testing_support::mappedWindowsOfProcess (app.pid());

        while (! wanted (windows) && ! app.hasEnded() && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            windows = testing_support::mappedWindowsOfProcess (app.pid());
        }

        return windows;
    };

    // Started: its main window is on the display, its first text drawn
    // (the font scan done; with a HOME that is not used, the notice below
    // is that text) and its quit handler in place, which is the last step of
    // its start. An application that ends on its own before that has failed.
    const auto started = windowsOnceThey (timeToShow, [&] (const Windows& w)
    {
        return std::find (w.begin(), w.end(), "Kaleon") != w.end()
            && (scanned.empty() || fontScan.hasBeenRead())
            && app.catchesSignal (SIGTERM);
    });
    ASSERT_FALSE (app.hasEnded()) << "the application ended before its start was done: "
                                  << testing_support::ChildProgram::describe (app.status())
                                  << "\nstandard error:\n" << app.standardError();
    ASSERT_FALSE (started.empty()) << "no window of the application's after " << timeToShow.count() << " s"
                                   << "\nstandard error:\n" << app.standardError();
    EXPECT_TRUE (scanned.empty() || fontScan.hasBeenRead()) << "no font scan read " << scanned;
    ASSERT_TRUE (app.catchesSignal (SIGTERM)) << "the application has no quit handler";

    // What it tells of a folder it does not use comes in a box (untitled)
    // above the main window as soon as that window is up; where it has
    // nothing to tell, the main window stays alone.
    const auto expected = c.told ? Windows { "Kaleon", "" } : Windows { "Kaleon" };
    const auto shown = c.told ? windowsOnceThey (timeToTell, [&] (const Windows& w) { return w == expected; })
                              : testing_support::mappedWindowsOfProcess (app.pid());
    EXPECT_EQ (shown, expected) << (c.told ? "no notice above the main window" : "a box that tells nothing of this case");

    // A service manager's stop: the application quits as by its close button.
    app.signal (SIGTERM);
    ASSERT_TRUE (app.waitForEnd (timeToEnd)) << "the application did not end on SIGTERM"
                                             << "\nstandard error:\n" << app.standardError();

    const auto errors = app.standardError();
    EXPECT_TRUE (WIFEXITED (app.status()) && WEXITSTATUS (app.status()) == 0)
        << testing_support::ChildProgram::describe (app.status()) << "\nstandard error:\n" << errors;
    EXPECT_EQ (faultIn (errors), "") << errors;

    // It used the folders it said it would: its settings were saved on the
    // way out, and its default bank made, where the notice said.
    EXPECT_TRUE (isFile (settingsFolder + "/Kaleon.settings")) << settingsFolder;
    EXPECT_TRUE (isFile (productFolder + "/Bank Folder/99 Default Preset/Default Preset.prm")) << productFolder;

    // Nothing under the odd folder, and nothing beside it under any name
    // that JUCE's reading of it makes (U+FFFD in place of the odd bytes).
    if (c.where == Where::home || c.where == Where::dataHome || c.where == Where::workingFolder)
    {
        EXPECT_TRUE (entriesOf (odd).empty()) << entriesOf (odd).size() << " entries under the odd folder";
    }

    // A HOME Kaleon does not use is replaced, for what the application
    // starts too, by the home it uses: JUCE's questions to gsettings (a
    // program that keeps its cache below HOME) write there, and nothing in the
    // working folder, where the HOME given would have named a folder "~".
    if (c.where == Where::homeNoFullPath)
    {
        EXPECT_EQ (entriesOf (setup.workingFolder), std::set<std::string>()) << "in the working folder";

        if (isFile ("/usr/bin/gsettings"))
        {
            EXPECT_TRUE (isFile (root + "/account/.cache/dconf/user")) << "gsettings kept no cache in the home used";
        }
    }

    EXPECT_EQ (entriesOf (root), made);
}

INSTANTIATE_TEST_SUITE_P (OddBytes, OutsideBytesStart, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<Case>& info) { return std::string (info.param.name); });

} // namespace outsideBytesStartTest
