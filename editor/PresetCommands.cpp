// The main view's preset and bank-folder commands and the two menus that list
// them with the banks and the presets of the current bank.
//
// Every name a command turns into a path (typed by the user, remembered by the
// clipboard, carried by a chunk or taken from a chosen file) must be one plain
// file name inside the bank folder: anything else is refused before a file is
// touched, so no command can create, move or delete outside the bank tree.

#include "editor/SubhostView.h"

#include "platform/AtomicFile.h"
#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "platform/FolderRemoval.h"
#include "platform/RegularFile.h"
#include "platform/SaveChooser.h"
#include "params/PageValue.h"
#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetChunkFile.h"
#include "processor/PresetPaths.h"
#include "widgets/myLabel2.h"

const char* const SubhostView::FolderMenuCommands[3] { "new folder", "rename folder", "delete folder" };
const char* const SubhostView::PresetMenuCommands[5] { "new preset", "rename preset", "delete preset", "load preset",
                                                       "save preset" };

namespace
{
    constexpr int presetsPerSubmenu = 32;

    juce::String alreadyExists (const char* what, const juce::String& name)
    {
        return juce::String (what) + " " + name + " already exists. Please select another name";
    }

    // A name that cannot be one file name in the bank folder. Said once, plainly,
    // so that the user knows why nothing happened.
    bool refuseUnsafe (const char* what, const juce::String& name)
    {
        if (PresetPaths::isSafeName (name))
            return false;

        MessageUnusableName (what, name);
        return true;
    }

    // A name carried in by a chunk or the clipboard rather than typed. Empty
    // means "none" and ends the command quietly further on; any other name
    // that is no plain file name is refused and said.
    bool refuseCarried (const char* what, const juce::String& name)
    {
        return name.isNotEmpty() && refuseUnsafe (what, name);
    }

    juce::String notDeletedEntirely (const juce::String& bank, const FolderRemoval& removal)
    {
        const auto count = removal.entriesLeft == 1 ? juce::String ("1 item could not be removed: ")
                                                    : juce::String (removal.entriesLeft)
                                                          + " items could not be removed, among them ";
        return "Could not delete folder " + bank + " entirely: " + count + removal.firstLeft;
    }

    bool isDirectChild (const juce::File& file, const juce::File& folder)
    {
        return file != juce::File() && folder != juce::File() && file.getParentDirectory() == folder;
    }

    // The first preset of a bank folder in the order the folder lists its
    // files, by the listing the preset table is made from.
    juce::String firstPresetIn (const juce::File& bankDirectory)
    {
        for (const auto& entry : PresetPaths::listFolder (bankDirectory))
        {
            const auto name = PresetPaths::presetNameOf (entry.name);
            if (! entry.isDirectory && name.isNotEmpty())
                return name;
        }
        return {};
    }
}

juce::String SubhostView::typedPresetName (const juce::String& typed)
{
    return typed.trim();
}

juce::String SubhostView::cleanPresetName (const juce::String& entered)
{
    auto name = typedPresetName (entered);

    if (name.isNotEmpty())
    {
        const auto first = name[0];
        if (first <= 255 && juce::CharacterFunctions::isDigit (first))
            name = "_" + name.substring (1);
    }

    name = name.replace (".", "_");

    // Characters that file systems, the star list or a shell would read as
    // something other than a name.
    name = removeBannedChars (name);

    return name.isEmpty() ? juce::String ("_default") : name;
}

//==============================================================================
void SubhostView::updatePresetBankMenu()
{
    if (processor == nullptr)
        return;

    auto& p = *processor;

    p.loadBankTable();
    folderMenu->clear();
    for (int i = 0; i < 3; ++i)
        folderMenu->addItem (i + 1, FolderMenuCommands[i]);
    folderMenu->addSeparator();
    folderMenuListBase = 4;

    for (int b = 0; b < p.bankCount; ++b)
        folderMenu->addItem (b + 5, p.bankNames[b], true, p.bankNames[b] == p.bankName);

    if (bankNameLabel != nullptr)
        bankNameLabel->setText (p.bankName, juce::dontSendNotification);

    p.loadPresetTable();
    presetMenu->clear();
    for (int i = 0; i < 5; ++i)
        presetMenu->addItem (i + 1, PresetMenuCommands[i]);
    presetMenu->addSeparator();
    presetMenuListBase = 6;

    const int n = p.presetCount;
    const auto addPresets = [&p] (juce::PopupMenu& menu, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            menu.addItem (i + 7, p.presetNames[i], true, p.presetNames[i] == p.presetName);
    };

    if (n <= presetsPerSubmenu)
    {
        addPresets (*presetMenu, 0, n - 1);
    }
    else
    {
        // Long banks in submenus of 32, so the menu fits on the screen.
        for (int first = 0; first < n; first += presetsPerSubmenu)
        {
            const int last = juce::jmin (first + presetsPerSubmenu - 1, n - 1);
            juce::PopupMenu submenu;
            addPresets (submenu, first, last);
            presetMenu->addSubMenu ("Presets " + juce::String (first + 1) + " - " + juce::String (last + 1), submenu);
        }
    }

    if (presetNameLabel != nullptr)
        presetNameLabel->setText (p.presetName, juce::dontSendNotification);
}

void SubhostView::runFolderMenu()
{
    if (processor->loadInProgress || folderMenu->getNumItems() <= 1)
        return;

    const int result = DialogService::get().showPopupMenu (*folderMenu, folderMenuButton.get());
    if (result < 1)
        return;

    if (result < folderMenuListBase)
    {
        runMenuCommand (FolderMenuCommands[result - 1]);
        showFrontGUI();
        return;
    }

    // The switch and the rebuild after it look at each preset file once.
    const PresetTagCache::OneLook oneLook (processor->presetTagCache);
    const int b = result - folderMenuListBase - 1;
    if (b >= 0 && b < processor->bankCount)
        processor->loadBank (b);

    showFrontGUI();
}

void SubhostView::runPresetMenu()
{
    if (processor->loadInProgress || presetMenu->getNumItems() <= 1)
        return;

    const int result = DialogService::get().showPopupMenu (*presetMenu, presetMenuButton.get());
    if (result < 1)
        return;

    if (result < presetMenuListBase)
    {
        runMenuCommand (PresetMenuCommands[result - 1]);
    }
    else
    {
        const int index = result - presetMenuListBase - 1;
        const auto name = processor->presetNames[index]; // empty out of range
        if (name.isNotEmpty())
        {
            processor->requestPresetLoad (name);
            processor->UnloadAllPlugins();
        }
    }

    showFrontGUI();
}

void SubhostView::runMenuCommand (const juce::String& command)
{
    using Command = void (SubhostView::*)();
    static const std::pair<const char*, Command> commands[] {
        { "new folder", &SubhostView::newFolder },       { "rename folder", &SubhostView::renameFolder },
        { "delete folder", &SubhostView::deleteFolder }, { "new preset", &SubhostView::newPreset },
        { "rename preset", &SubhostView::renamePreset }, { "delete preset", &SubhostView::deletePreset },
        { "load preset", &SubhostView::loadPreset },     { "save preset", &SubhostView::savePreset },
    };

    for (const auto& [text, run] : commands)
        if (command == text)
            return (this->*run)();
}

//==============================================================================
void SubhostView::newPreset()
{
    auto& p = *processor;

    // A new preset needs a bank to go into: without one the current sound
    // would be reset to the defaults for nothing.
    if (p.bankName.isEmpty())
    {
        MessageString ("Please select or create a bank folder first");
        return;
    }

    if (refuseCarried ("Folder", p.bankName))
        return;

    const auto entered = InputBox ("Create new empty preset", "Enter new preset name:\n", {});

    if (entered.isEmpty())
    {
        updatePresetBankMenu();
        return;
    }

    const auto name = cleanPresetName (entered);
    if (refuseUnsafe ("Preset", name))
        return;

    const auto file = PresetPaths::presetFile (p.bankFolder, p.bankName, name);
    if (file == juce::File())
        return;

    if (file.exists())
    {
        MessageString (alreadyExists ("Preset", name));
        return;
    }

    p.replaceSoundInSteps ([&p, &name]
    {
        p.UnloadAllPlugins();
        p.presetName = name;
        p.setDefaultVariables();
        for (int i = 0; i < 6; ++i)
            p.setParameter (PARAM_CATEGORY_TAGS + i, 0.0f);
    });
    p.SaveMasterPreset (name, false);
    p.putPresetNameIntoPars();

    // A new preset opens on its default page, unless the manager is in use.
    if (page != managerPage)
    {
        page = multiControlPage;
        p.currentView = pageValue (multiControlPage);
    }
}

void SubhostView::renamePreset()
{
    auto& p = *processor;
    if (refuseCarried ("Folder", p.bankName) || refuseCarried ("Preset", p.presetName))
        return;

    const auto typed = InputBox ("Rename preset", "Enter new name for:   " + p.presetName, p.presetName);
    if (typed.isEmpty())
        return;

    const auto answer = typedPresetName (typed);
    if (refuseUnsafe ("Preset", answer))
        return;

    const auto target = PresetPaths::presetFile (p.bankFolder, p.bankName, answer);
    if (target == juce::File())
        return; // the bank itself is no usable folder

    // Said as a new preset of that name is: no file can have it.
    if (! PresetPaths::fitsFileName (target.getFileName()))
    {
        MessageString ("Could not save Presert file: " + p.bankName + "/" + answer);
        return;
    }

    if (target.exists())
    {
        MessageString (alreadyExists ("Preset", answer));
        return;
    }

    const auto current = PresetPaths::presetFile (p.bankFolder, p.bankName, p.presetName);
    if (! PresetPaths::isRegularFile (current) || ! isDirectChild (target, current.getParentDirectory())
        || ! current.moveFileTo (target))
        return;

    p.renameStars (p.bankName, p.presetName, p.bankName, answer);
    p.presetName = answer;
    p.putPresetNameIntoPars();
    p.SaveMasterPreset (answer, true);
}

void SubhostView::deletePreset()
{
    auto& p = *processor;
    if (refuseCarried ("Folder", p.bankName) || refuseCarried ("Preset", p.presetName))
        return;

    if (! MessageStringCancel ("Delete preset   " + p.presetName + " ?"))
        return;

    const auto file = PresetPaths::presetFile (p.bankFolder, p.bankName, p.presetName);
    if (! PresetPaths::isRegularFile (file) || ! file.deleteFile())
        return;

    p.presetName = juce::String();

    const auto next = firstPresetIn (file.getParentDirectory());
    if (next.isNotEmpty())
        p.requestPresetLoad (next);

    p.UnloadAllPlugins();
}

void SubhostView::copyPreset()
{
    processor->clipboardPresetName = processor->presetName;
    processor->clipboardBankName = processor->bankName;
}

void SubhostView::pastePreset()
{
    auto& p = *processor;
    const auto preset = p.clipboardPresetName;

    if (preset.isEmpty() || p.clipboardBankName.isEmpty())
        return;

    if (refuseCarried ("Folder", p.clipboardBankName) || refuseCarried ("Preset", preset)
        || refuseCarried ("Folder", p.bankName))
        return;

    const auto source = PresetPaths::presetFile (p.bankFolder, p.clipboardBankName, preset);

    // The plain copy name, the whole name + "_copy", is this preset's own: a
    // later paste of it replaces that copy. A name too long for it is
    // shortened, and a shortened name is no longer this preset's own: it
    // could be another preset's copy, or the source itself. So it always
    // carries a number, the first free one from 2, and never replaces what is
    // there. Ending with a digit, it can never be a plain copy name (which
    // ends with "_copy"), so neither kind ever takes the other's file.
    const bool shortened = PresetPaths::copyName (preset) != preset + "_copy";
    int number = shortened ? 2 : 1;
    auto copy = PresetPaths::copyName (preset, number);
    auto target = PresetPaths::presetFile (p.bankFolder, p.bankName, copy);

    while (shortened && target != juce::File() && entryExists (target))
    {
        copy = PresetPaths::copyName (preset, ++number);
        target = PresetPaths::presetFile (p.bankFolder, p.bankName, copy);
    }

    // A link whose target is gone is there to be pasted: the read below
    // fails on it and says so, as a load of it does.
    if (! entryExists (source) || target == juce::File())
        return;

    // The source is read as a load reads it. What a load would refuse is
    // refused here, in the load's own words, before anything is written. Of
    // a file that holds more than its chunk only the chunk is copied: the
    // rest is nothing a load reads, and copying it would cost as much as it
    // weighs (gigabytes, for a preset padded out so).
    const auto read = PresetChunkFile::read (source);
    if (read.kind() != PresetChunkFile::Kind::whole)
    {
        MessageString (PluginProcessor::presetLoadRefusal (read, p.clipboardBankName, preset));
        return;
    }

    // Written beside the target and renamed over it: a copy that fails half
    // way leaves an earlier copy of the same name whole, and is told as a
    // failed save is.
    if (! writeFileAtomically (target, read.bytes()))
    {
        MessageString ("Could not save Presert file: " + p.bankName + "/" + copy);
        return;
    }

    p.requestPresetLoad (copy);
}

void SubhostView::loadPreset()
{
    auto& p = *processor;
    auto start = PresetPaths::bankDirectory (p.bankFolder, p.bankName);
    if (start == juce::File())
        start = p.bankFolder;

    const auto chosen = DialogService::get().chooseFileToOpen ("Please select preset to load...", start, "*.prm");
    if (chosen == juce::File())
        return;

    // Presets load by bank and name from the bank tree, so a file chosen in
    // another bank switches to that bank first; a file elsewhere cannot be
    // loaded by name at all.
    const auto folder = chosen.getParentDirectory();
    const auto name = PresetPaths::nameWithoutExtension (chosen);

    if (chosen.getFileExtension() != ".prm" || ! isDirectChild (folder, p.bankFolder)
        || ! PresetPaths::isSafeName (folder.getFileName()) || ! PresetPaths::isSafeName (name))
    {
        MessageString ("Please select a preset inside one of the bank folders in " + p.bankFolder.getFullPathName());
        return;
    }

    if (folder.getFileName() != p.bankName)
    {
        p.bankName = folder.getFileName();
        p.loadBankTable();
        p.loadPresetTable();
    }

    p.requestPresetLoad (name);
}

void SubhostView::savePreset()
{
    auto& p = *processor;
    auto start = PresetPaths::presetFile (p.bankFolder, p.bankName, p.presetName);
    if (start == juce::File())
        start = p.bankFolder;

    // The preset always goes into the bank tree, into the bank named after
    // the chosen file's folder, so that is the file asked about. The name is
    // all of the chosen file's name but ".prm", by the rule of every typed
    // preset name: one left empty is refused like any other unusable name.
    juce::String name, bank;
    const auto file = SaveChooser::choose ("Please select preset filename to save...", start, ".prm", "Preset",
                                           [&] (const juce::File& named)
    {
        name = typedPresetName (named.getFileName().dropLastCharacters (4));
        bank = named.getParentDirectory().getFileName();

        if (refuseUnsafe ("Preset", name) || refuseUnsafe ("Folder", bank))
            return juce::File();

        const auto target = PresetPaths::presetFile (p.bankFolder, bank, name);
        if (target == juce::File())
            MessageString ("Could not create folder " + PresetPaths::bankDirectory (p.bankFolder, bank).getFullPathName());

        return target;
    });

    if (file == juce::File())
        return;

    const auto folder = file.getParentDirectory();
    if (! isDirectChild (folder, p.bankFolder) || ! folder.createDirectory())
    {
        MessageString ("Could not create folder " + folder.getFullPathName());
        return;
    }

    const auto previousPreset = p.presetName.get();
    const auto previousBank = p.bankName.get();
    p.presetName = name;
    p.bankName = bank;

    // A failed save has been reported; the names keep pointing at the preset
    // that is still on disk.
    if (! p.SaveMasterPreset (name, true))
    {
        p.presetName = previousPreset;
        p.bankName = previousBank;
    }
}

void SubhostView::newFolder()
{
    auto& p = *processor;
    const auto answer = InputBox ("Create new Folder", "Enter new folder name:", {});

    if (answer.isEmpty() || refuseUnsafe ("Folder", answer))
        return;

    const auto folder = PresetPaths::bankDirectory (p.bankFolder, answer);
    if (folder.exists())
    {
        MessageString (alreadyExists ("Folder", answer));
        return;
    }

    if (! isDirectChild (folder, p.bankFolder) || ! folder.createDirectory())
    {
        MessageString ("Could not create folder " + folder.getFullPathName());
        return;
    }

    p.bankName = answer;
}

void SubhostView::renameFolder()
{
    auto& p = *processor;
    if (refuseCarried ("Folder", p.bankName))
        return;

    const auto answer = InputBox ("Rename folder", "Enter new name for " + p.bankName + " folder:", {});

    if (answer.isEmpty() || refuseUnsafe ("Folder", answer))
        return;

    const auto target = PresetPaths::bankDirectory (p.bankFolder, answer);
    if (target.exists())
    {
        MessageString (alreadyExists ("Folder", answer));
        return;
    }

    // Said as a new folder of that name is: no folder can have it.
    if (! PresetPaths::fitsFileName (answer))
    {
        MessageString ("Could not create folder " + target.getFullPathName());
        return;
    }

    const auto current = PresetPaths::bankDirectory (p.bankFolder, p.bankName);
    if (! isDirectChild (current, p.bankFolder) || ! isDirectChild (target, p.bankFolder) || ! current.isDirectory()
        || ! current.moveFileTo (target))
        return;

    p.renameStars (p.bankName, {}, answer, {});
    p.bankName = answer;
}

void SubhostView::deleteFolder()
{
    auto& p = *processor;

    // An empty or unusable bank name must never reach the delete: the bank
    // folder itself, with every bank and the star list, would go.
    const auto folder = PresetPaths::bankDirectory (p.bankFolder, p.bankName);
    if (folder == juce::File())
    {
        if (p.bankName.isNotEmpty())
            refuseUnsafe ("Folder", p.bankName);
        return;
    }

    if (! MessageStringCancel ("Delete folder " + p.bankName + " ?"))
        return;

    if (! isDirectChild (folder, p.bankFolder) || ! folder.isDirectory())
        return;

    // What could not be removed stays where it was, and the user is told
    // once, with one of the entries: the names keep pointing at the bank,
    // which is still there.
    const auto removal = removeFolderWhole (folder);
    if (! removal.gone)
    {
        MessageString (notDeletedEntirely (p.bankName, removal));
        return;
    }

    // The banks as the bank table lists them.
    for (const auto& next : PresetPaths::listFolder (p.bankFolder))
    {
        if (! next.isDirectory || ! PresetPaths::isSafeName (next.name))
            continue;

        p.bankName = next.name;
        p.presetName = firstPresetIn (PresetPaths::bankDirectory (p.bankFolder, next.name));
        return;
    }
}
