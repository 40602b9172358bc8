#include "platform/KaleonFolders.h"

#include "platform/FileNames.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace
{
    const char* const makerName   = "Velmorane";
    const char* const productName = "Kaleon";

    std::mutex& accountHomeLock()
    {
        static std::mutex m;
        return m;
    }

    std::optional<std::optional<std::string>>& accountHomeOverride()
    {
        static std::optional<std::optional<std::string>> o;
        return o;
    }

    // The home folder of the user's account, as bytes, when there is one.
    std::optional<std::string> accountHomeBytes()
    {
        {
            const std::lock_guard<std::mutex> guard (accountHomeLock());

            if (const auto& o = accountHomeOverride())
                return *o;
        }

        std::vector<char> buffer (16384);
        struct passwd entry {};
        struct passwd* found = nullptr;

        if (::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
            || found->pw_dir == nullptr)
            return std::nullopt;

        return std::string (found->pw_dir);
    }

    // An environment folder as the start finds it.
    struct Named
    {
        enum class Kind { none, notFullPath, notUtf8, usable } kind = Kind::none;
        std::string bytes;
        juce::File folder;
    };

    // A folder named by bytes: usable only when they are UTF-8 (as every
    // Linux desktop writes them; juce::String's plain char constructor would
    // read them as Latin-1 and name another folder) and name an absolute path
    // (a relative one counts as none, as the XDG rules say). Absolute means
    // starting with "/": JUCE counts a leading "~" as absolute too and finds
    // it by reading HOME again, unchecked (for ever, when HOME is such a
    // name), and reads an empty or relative one from the working folder.
    Named folderNamedBy (const char* bytes)
    {
        Named named;

        if (bytes == nullptr)
            return named;

        named.bytes = bytes;

        // Checked before any decoder sees them.
        const auto path = FileNames::textOfPath (bytes);

        if (path.isEmpty() && named.bytes.size() > 0)
            named.kind = Named::Kind::notUtf8;
        else if (! FileNames::isFullPath (path))
            named.kind = Named::Kind::notFullPath;
        else
        {
            named.kind = Named::Kind::usable;
            named.folder = juce::File (path);
        }

        return named;
    }

    Named environmentFolder (const char* variable)
    {
        return folderNamedBy (std::getenv (variable));
    }

    // HOME as the process found it, after the application has put the home
    // it uses in its place: what the notice tells of.
    struct ReplacedHome
    {
        std::mutex lock;
        std::optional<std::string> given, putInItsPlace;
    };

    ReplacedHome& replacedHome()
    {
        static ReplacedHome r;
        return r;
    }

    // HOME as given: the value replaced, for as long as HOME still holds
    // what was put in its place (a test may set it anew).
    Named givenHome()
    {
        const char* now = std::getenv ("HOME");
        auto& r = replacedHome();
        const std::lock_guard<std::mutex> guard (r.lock);

        if (now != nullptr && r.putInItsPlace == std::string (now))
            return folderNamedBy (r.given->c_str());

        return folderNamedBy (now);
    }

    // The account's home, when its name is usable.
    Named accountHome()
    {
        const auto bytes = accountHomeBytes();
        return bytes.has_value() ? folderNamedBy (bytes->c_str()) : Named();
    }

    juce::File below (const juce::File& folder, const char* name)
    {
        return FileNames::child (folder, name);
    }

    juce::String shownPath (const juce::File& folder)
    {
        return "\"" + folder.getFullPathName() + "\"";
    }
}

KaleonFolders::AccountHomeForTests::AccountHomeForTests (std::optional<std::string> bytes)
{
    const std::lock_guard<std::mutex> guard (accountHomeLock());
    accountHomeOverride() = std::move (bytes);
}

KaleonFolders::AccountHomeForTests::~AccountHomeForTests()
{
    const std::lock_guard<std::mutex> guard (accountHomeLock());
    accountHomeOverride().reset();
}

juce::File KaleonFolders::homeFolder()
{
    // JUCE's own home folder reads HOME unchecked: it is never asked.
    const auto home = environmentFolder ("HOME");

    if (home.kind == Named::Kind::usable)
        return home.folder;

    const auto account = accountHome();
    return account.kind == Named::Kind::usable ? account.folder : juce::File();
}

juce::File KaleonFolders::xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    const auto folder = environmentFolder (variable);

    if (folder.kind == Named::Kind::usable)
        return folder.folder;

    const auto home = homeFolder();
    return home == juce::File() ? juce::File() : home.getChildFile (fallbackBelowHome);
}

juce::File KaleonFolders::applicationsFolder()        { return xdgFolder ("XDG_DATA_HOME", ".local/share"); }
juce::File KaleonFolders::userApplicationDataFolder() { return xdgFolder ("XDG_CONFIG_HOME", ".config"); }
juce::File KaleonFolders::vstPluginFolder()           { return below (homeFolder(), ".vst"); }

juce::File KaleonFolders::makerApplicationsFolder()   { return below (applicationsFolder(), makerName); }
juce::File KaleonFolders::productFolder()             { return below (makerApplicationsFolder(), productName); }
juce::File KaleonFolders::sessionsFolder()            { return below (productFolder(), "Sessions"); }
juce::File KaleonFolders::settingsFolder()            { return below (below (userApplicationDataFolder(), makerName), productName); }
juce::File KaleonFolders::makerVstFolder()            { return below (vstPluginFolder(), makerName); }

void KaleonFolders::putHomeInEnvironment()
{
    const auto given = environmentFolder ("HOME");

    if (given.kind != Named::Kind::notUtf8 && given.kind != Named::Kind::notFullPath)
        return;

    const auto used = homeFolder();

    // With no home to put in its place, HOME stays: an empty or missing one
    // would send the programs to the account's home, which Kaleon found no
    // use for either.
    if (used == juce::File())
        return;

    const std::string bytes = used.getFullPathName().toStdString();
    auto& r = replacedHome();
    const std::lock_guard<std::mutex> guard (r.lock);

    if (::setenv ("HOME", bytes.c_str(), 1) == 0)
    {
        r.given = given.bytes;
        r.putInItsPlace = bytes;
    }
}

juce::String KaleonFolders::takeNotice()
{
    juce::StringArray lines;

    const auto tell = [&lines] (const char* variable, const Named& named, const juce::File& instead)
    {
        lines.add (juce::String (variable)
                   + (named.kind == Named::Kind::notUtf8 ? " names a folder whose name is not UTF-8 text: \""
                                                         : " does not name a folder by its full path (one that starts with \"/\"): \"")
                   + FileNames::escaped (named.bytes.c_str()) + "\". "
                   + (instead != juce::File() ? "Kaleon uses " + shownPath (instead) + " instead."
                                              : juce::String ("No other folder can be used: Kaleon keeps no files there in this run.")));
    };

    const auto home = givenHome();

    // An XDG folder that is no full path is passed over without a word, as
    // the XDG rules say; HOME has no such rule, and is told.
    if (home.kind == Named::Kind::notUtf8 || home.kind == Named::Kind::notFullPath)
        tell ("HOME", home, homeFolder());
    else if (home.kind != Named::Kind::usable && homeFolder() == juce::File())
        lines.add ("The home folder is not known, or its name is not UTF-8 text: Kaleon keeps no files there in this run.");

    if (const auto data = environmentFolder ("XDG_DATA_HOME"); data.kind == Named::Kind::notUtf8)
        tell ("XDG_DATA_HOME", data, applicationsFolder());

    if (const auto config = environmentFolder ("XDG_CONFIG_HOME"); config.kind == Named::Kind::notUtf8)
        tell ("XDG_CONFIG_HOME", config, userApplicationDataFolder());

    if (lines.isEmpty())
        return {};

    // Once per process, as every instance of the plug-in in a host reads the
    // same environment.
    static std::mutex lock;
    static std::set<juce::String> told;
    const auto notice = lines.joinIntoString ("\n\n");
    const std::lock_guard<std::mutex> guard (lock);
    return told.insert (notice).second ? notice : juce::String();
}
