#include "platform/ExactNameFileBrowser.h"

#include "platform/FileNames.h"
#include "platform/FileTimes.h"

#include <ctime>

#include <sys/stat.h>

namespace
{
    juce::int64 nanosecondsOf (const struct timespec& t)
    {
        return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec;
    }

    // A folder whose times had not settled when it was listed may change
    // again within the same clock tick without its times showing it: its
    // listing is trusted only for the one pass of the list through it (the
    // list asks about each entry in turn), not for the next.
    constexpr juce::int64 passNanoseconds = 100000000;
}

ExactNameFileBrowser::ExactNameFileBrowser (int flags, const juce::File& initialFileOrDirectory,
                                            const juce::FileFilter* filter)
    : juce::FileBrowserComponent (flags, unlistable(), filter, nullptr)
{
    // Whole now: the folder to start in is listed, through this filter, and
    // the place the base was given is forgotten.
    resetRecentPaths();

    if (initialFileOrDirectory == juce::File() || initialFileOrDirectory.isDirectory())
    {
        setRoot (initialFileOrDirectory == juce::File() ? juce::File::getCurrentWorkingDirectory()
                                                        : initialFileOrDirectory);
        setFileName ({});
        return;
    }

    setRoot (initialFileOrDirectory.getParentDirectory());

    // "./" keeps JUCE from reading a leading "~" as a home folder.
    const auto name = initialFileOrDirectory.getFileName();
    setFileName (name.startsWithChar ('~') ? "./" + name : name);

    // The list forgets a file to select when it first shows a folder other
    // than the one it was made with: it is told again once it has.
    initialFile = initialFileOrDirectory;
    triggerAsyncUpdate();
}

ExactNameFileBrowser::~ExactNameFileBrowser()
{
    // The listing stops (a listing under way is waited for) while this
    // filter is still whole.
    cancelPendingUpdate();
    setRoot (unlistable().getParentDirectory());
}

void ExactNameFileBrowser::handleAsyncUpdate()
{
    if (auto* display = getDisplayComponent())
        display->setSelectedFile (initialFile);
}

juce::File ExactNameFileBrowser::unlistable()
{
    return juce::File ("/dev/null/-");
}

bool ExactNameFileBrowser::isFileSuitable (const juce::File& file) const
{
    return juce::FileBrowserComponent::isFileSuitable (file) && listedAsItself (file);
}

bool ExactNameFileBrowser::isDirectorySuitable (const juce::File& file) const
{
    return juce::FileBrowserComponent::isDirectorySuitable (file) && listedAsItself (file);
}

void ExactNameFileBrowser::selectionChanged()
{
    juce::FileBrowserComponent::selectionChanged();

    // JUCE passes over a file it misread, and the name box keeps what it held
    // before: the box is given the name of the entry chosen.
    auto* display = getDisplayComponent();

    if (display == nullptr || display->getNumSelectedFiles() != 1)
        return;

    const auto listed = display->getSelectedFile (0);
    const auto entry = entryFor (listed);

    if (entry == juce::File() || entry == listed || entry.isDirectory())
        return;

    if (entry.exists() && isFileSuitable (entry))
        showInNameBox (entry.getFileName());
}

void ExactNameFileBrowser::fileClicked (const juce::File& file, const juce::MouseEvent& e)
{
    const auto entry = entryFor (file);
    juce::FileBrowserComponent::fileClicked (entry != juce::File() ? entry : file, e);
}

void ExactNameFileBrowser::fileDoubleClicked (const juce::File& file)
{
    // A folder is opened, and a file chosen, only as the entry it is.
    const auto entry = entryFor (file);

    if (entry != juce::File())
        juce::FileBrowserComponent::fileDoubleClicked (entry);
}

juce::File ExactNameFileBrowser::entryFor (const juce::File& listed) const
{
    const auto& root = getRoot();

    if (listed == juce::File() || listed.getParentDirectory() == root)
        return listed;

    // The list made its path from a name starting with "~": the entry is the
    // one whose name is read as that path, when only one is.
    juce::File entry;

    for (const auto& name : tildeNamesIn (root))
    {
        if (root.getChildFile (name) != listed)
            continue;

        if (entry != juce::File())
            return {};

        entry = FileNames::child (root, name);
    }

    return entry;
}

bool ExactNameFileBrowser::listedAsItself (const juce::File& file) const
{
    // The list asks from its own thread while the user works in the window.
    const std::lock_guard<std::mutex> guard (lock);
    return ! namesIn (file.getParentDirectory()).unclear.contains (file.getFileName());
}

juce::StringArray ExactNameFileBrowser::tildeNamesIn (const juce::File& folder) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return namesIn (folder).tildeNames;
}

const ExactNameFileBrowser::FolderNames& ExactNameFileBrowser::namesIn (const juce::File& folder) const
{
    const auto path = folder.getFullPathName();
    struct stat info;

    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
    {
        names = {};
        return names;
    }

    struct timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const auto modified = nanosecondsOf (info.st_mtim), changed = nanosecondsOf (info.st_ctim);
    const bool settled = FileTimes::hadSettled (juce::jmax (modified, changed), names.listedAt);
    const bool sameListing = names.listedAt + passNanoseconds > nanosecondsOf (now);

    if (names.valid && (settled || sameListing) && names.path == path && names.device == (juce::int64) info.st_dev
        && names.inode == (juce::int64) info.st_ino && names.modifiedNanos == modified && names.changedNanos == changed)
        return names;

    names = {};
    names.path = path;
    names.device = (juce::int64) info.st_dev;
    names.inode = (juce::int64) info.st_ino;
    names.modifiedNanos = modified;
    names.changedNanos = changed;
    names.listedAt = nanosecondsOf (now);

    names.valid = FileNames::eachEntry (folder, [this] (const FileNames::Entry& entry)
    {
        if (entry.name.isEmpty())
            names.unclear.addIfNotAlreadyThere (FileNames::textOf (entry.bytes));
        else if (entry.name.startsWithChar ('~'))
            names.tildeNames.add (entry.name);
    });

    return names;
}

juce::TextEditor* ExactNameFileBrowser::nameBox() const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            return box;

    return nullptr;
}

void ExactNameFileBrowser::showInNameBox (const juce::String& name)
{
    auto* box = nameBox();

    if (box == nullptr || box->isReadOnly())
        return;

    // "./" keeps JUCE from reading a leading "~" as a home folder. The change
    // is told, so the window's button follows the file now named.
    box->setText (name.startsWithChar ('~') ? "./" + name : name, true);
}
