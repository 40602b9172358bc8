#include <gtest/gtest.h>

#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "processor/SettingsStore.h"
#include "support/LeftoverFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
    // What a scan that finds nothing leaves on disk: the XML declaration, an
    // empty line and an empty root, every line ended by CR LF.
    const char* const emptyPluginListFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<KNOWNPLUGINS/>\r\n";

    const char* const emptyScanStatus = "Found 0 Velmorane Instruments";

    constexpr size_t chunkSizeWithoutInstruments = 6132;

    // The options the processor opens "Kaleon.settings" with; the standalone
    // holder opens the same file with the same options.
    juce::PropertiesFile::Options kaleonSettingsOptions()
    {
        juce::PropertiesFile::Options o;
        o.applicationName = "KaleonPreferences";
        o.folderName = "Velmorane";
        o.osxLibrarySubFolder = "Preferences";
        o.commonToAllUsers = false;
        o.ignoreCaseOfKeyNames = false;
        o.doNotSave = false;
        o.millisecondsBeforeSaving = 3000;
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        return o;
    }

    // The keys and values as the file on disk holds them now.
    juce::StringPairArray settingsOnDisk (const juce::File& file)
    {
        juce::StringPairArray values (false);

        if (auto xml = juce::parseXML (file))
            for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                values.set (e->getStringAttribute ("name"), e->getStringAttribute ("val"));

        return values;
    }

    // Writes a settings file the way an earlier run would have left it,
    // without going through the shared store.
    void writeSettingsFile (const juce::File& file, const juce::NamedValueSet& values)
    {
        file.getParentDirectory().createDirectory();
        juce::PropertiesFile props (file, kaleonSettingsOptions());

        for (auto& v : values)
            props.setValue (v.name.toString(), v.value);

        ASSERT_TRUE (props.save());
    }

    juce::String nameField (const juce::MemoryBlock& chunk, size_t offset)
    {
        auto* start = static_cast<const char*> (chunk.getData()) + offset;
        return juce::String::fromUTF8 (start, (int) strnlen (start, 32));
    }

    // HOME is a fresh folder for every test; the processor's folders lie under it.
    class ProcessorStartup : public ::testing::Test
    {
    protected:
        TempHome home;
        ScriptedDialogs dialogs;

        const juce::File product        = home.folder().getChildFile (".local/share/Velmorane/Kaleon");
        const juce::File bankFolder     = product.getChildFile ("Bank Folder");
        const juce::File defaultPreset  = bankFolder.getChildFile ("99 Default Preset").getChildFile ("Default Preset.prm");
        const juce::File settingsFolder = home.folder().getChildFile (".config/Velmorane/Kaleon");
        const juce::File settingsFile   = settingsFolder.getChildFile ("Kaleon.settings");
        const juce::File pluginsFile    = settingsFolder.getChildFile ("installedPlugins.xml");

        static std::unique_ptr<PluginProcessor> start() { return std::make_unique<PluginProcessor>(); }

        void writePluginsFile (const juce::String& text)
        {
            settingsFolder.createDirectory();
            ASSERT_TRUE (pluginsFile.replaceWithText (text, false, false, nullptr));
        }

        juce::String filesIn (const juce::File& folder) const
        {
            juce::StringArray names;

            for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
                names.add (f.getFileName());

            names.sort (true);
            return names.joinIntoString (", ");
        }

        // What every start-up must leave whether or not the bank could be made.
        void expectStartupCompleted (PluginProcessor& p)
        {
            EXPECT_EQ (p.getParameters().size(), NUM_HOST_PARAMETERS);
            EXPECT_EQ (p.getParameter (PARAM_SCALE), 0.5f);
            EXPECT_EQ (settingsOnDisk (settingsFile)["scale"].getDoubleValue(), 0.5);
            EXPECT_EQ (p.scanStatus, emptyScanStatus);

            juce::MemoryBlock now;
            p.getStateInformation (now);
            EXPECT_EQ (p.originalState, now);
            EXPECT_TRUE (dialogs.shown().empty());
        }
    };
}

//==============================================================================
TEST_F (ProcessorStartup, FirstStartMakesTheDefaultBankTheSettingsAndThePluginList)
{
    auto p = start();

    EXPECT_EQ (p->bankFolder, bankFolder);
    EXPECT_EQ (p->zmrFolder, product.getChildFile ("ZMR"));
    EXPECT_EQ (p->layoutsFolder, product.getChildFile ("Layouts"));
    EXPECT_EQ (p->userGuideFile, product.getChildFile ("Manual/QZ_Kaleon_UserGuide.pdf"));
    EXPECT_EQ (p->starFile, bankFolder.getChildFile ("Star.txt"));
    EXPECT_EQ (p->settingsFile, settingsFile);
    EXPECT_EQ (p->installedPluginsFile, pluginsFile);
    EXPECT_EQ (p->vstFolder, home.folder().getChildFile (".vst/Velmorane"));

    // The default preset: a chunk without instruments, named for its bank.
    ASSERT_TRUE (defaultPreset.existsAsFile());
    juce::MemoryBlock preset;
    ASSERT_TRUE (defaultPreset.loadFileAsData (preset));
    ASSERT_EQ (preset.getSize(), chunkSizeWithoutInstruments);
    EXPECT_EQ (std::memcmp (preset.getData(), "ztvq", 4), 0);
    EXPECT_EQ (nameField (preset, 24), "Default Preset");
    EXPECT_EQ (nameField (preset, 56), "99 Default Preset");

    auto settings = settingsOnDisk (settingsFile);
    EXPECT_EQ (settings["scale"].getDoubleValue(), 0.5);
    EXPECT_EQ (settings["pluginsType"], "VST");

    // The scan found nothing and wrote an empty list, moved into place
    // without leaving a temporary file beside it.
    EXPECT_FALSE (p->scanning);
    EXPECT_EQ (p->scanStatus, emptyScanStatus);
    EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
    EXPECT_EQ (pluginsFile.loadFileAsString(), emptyPluginListFile);
    EXPECT_EQ (filesIn (settingsFolder), "installedPlugins.xml, Kaleon.settings");

    EXPECT_TRUE (dialogs.shown().empty());
}

TEST_F (ProcessorStartup, StartsOnTheDefaultPresetWithTheSnapshotOfItsState)
{
    auto p = start();

    EXPECT_EQ (p->getName(), "Kaleon");
    EXPECT_EQ (p->getParameters().size(), 1507);
    EXPECT_EQ (p->getNumParameters(), 1507);

    EXPECT_EQ (p->presetName, "Default Preset");
    EXPECT_EQ (p->bankName, "99 Default Preset");
    EXPECT_EQ (p->getProgramName (5), "Default Preset");
    p->presetName = "Bright Pad";
    EXPECT_EQ (p->getProgramName (5), "Bright Pad");
    EXPECT_EQ (p->getProgramName (0), "Bright Pad");
    p->presetName = "Default Preset";

    EXPECT_EQ (p->getInputChannelName (0), "1");
    EXPECT_EQ (p->getInputChannelName (1), "2");
    EXPECT_EQ (p->getOutputChannelName (0), "1");
    EXPECT_EQ (p->getOutputChannelName (1), "2");

    EXPECT_EQ (p->currentView, 0.3f);
    EXPECT_FALSE (p->presetEdited);
    EXPECT_FALSE (p->presetLoading);

    juce::MemoryBlock now;
    p->getStateInformation (now);
    EXPECT_EQ (now.getSize(), chunkSizeWithoutInstruments);
    EXPECT_EQ (p->originalState, now);
    EXPECT_EQ (p->editedState.getSize(), 0u);
}

TEST_F (ProcessorStartup, ExistingDefaultPresetIsNotOverwritten)
{
    const juce::String custom = "a preset the user saved over the default";
    ASSERT_TRUE (defaultPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (defaultPreset.replaceWithText (custom, false, false, nullptr));

    auto p = start();

    EXPECT_EQ (defaultPreset.loadFileAsString(), custom);
    EXPECT_EQ (p->starFile, bankFolder.getChildFile ("Star.txt"));
}

//==============================================================================
TEST (ProcessorStartupScale, StoredScaleIsUsedUnlessItIsZero)
{
    struct Case { const char* name; juce::NamedValueSet stored; float expected; };
    const std::vector<Case> cases {
        { "scale 0",        { { "scale", 0.0 } },  0.5f },
        { "scale 0.75",     { { "scale", 0.75 } }, 0.75f },
        { "no scale key",   { { "tempo", 120.0 } }, 0.5f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        ScriptedDialogs dialogs;
        auto settingsFile = home.folder().getChildFile (".config/Velmorane/Kaleon/Kaleon.settings");
        writeSettingsFile (settingsFile, c.stored);

        auto p = std::make_unique<PluginProcessor>();

        EXPECT_EQ (p->getParameter (PARAM_SCALE), c.expected);
        EXPECT_EQ ((float) p->settings->getDoubleValue ("scale"), c.expected);

        // Written back at once, not only when the processor goes.
        auto onDisk = settingsOnDisk (settingsFile);
        EXPECT_EQ (onDisk["scale"].getFloatValue(), c.expected);

        // An existing file is not given the first-start keys.
        EXPECT_FALSE (onDisk.containsKey ("pluginsType"));
    }
}

//==============================================================================
TEST_F (ProcessorStartup, PluginListFileIsRescannedOnlyWhenMissingOrShorterThanTenBytes)
{
    struct Case { const char* name; const char* content; bool scans; };
    const std::vector<Case> cases {
        { "empty file",                      "",                       true },
        { "9 bytes, well-formed XML",        "<ab></ab>",              true },
        { "10 bytes, not XML",               "0123456789",             false },
        { "longer, not XML",                 "this is not a list {}",  false },
        { "10 bytes, XML of another root",   "<ab>x</ab>",             false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writePluginsFile (c.content);

        auto p = start();

        EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);

        if (c.scans)
        {
            EXPECT_EQ (p->scanStatus, emptyScanStatus);
            EXPECT_EQ (pluginsFile.loadFileAsString(), emptyPluginListFile);
        }
        else
        {
            // No list: kept aside whole, and no scan writes over it.
            EXPECT_TRUE (p->scanStatus.isEmpty());
            EXPECT_FALSE (pluginsFile.exists());
            EXPECT_EQ (pluginsFile.getSiblingFile ("installedPlugins.xml.damaged").loadFileAsString(), c.content);
            pluginsFile.getSiblingFile ("installedPlugins.xml.damaged").deleteFile();
        }
    }
}

TEST_F (ProcessorStartup, PluginListIsReadWhateverTheCaseOfItsRootAndSortedByName)
{
    auto describe = [] (const juce::String& name, int id)
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = "VST";
        d.category = "Synth";
        d.manufacturerName = "Velmorane";
        d.version = "3.1.0";
        d.fileOrIdentifier = "/opt/vst/Velmorane/" + name + ".so";
        d.uniqueId = d.deprecatedUid = id;
        d.isInstrument = true;
        d.numInputChannels = 0;
        d.numOutputChannels = 2;
        return d;
    };

    const auto olvin = describe ("Olvin", 0x4f6c7669);
    const auto tarvel = describe ("Tarvel", 0x54617276);
    const auto ceranth = describe ("Ceranth 3", 0x43657233);

    struct Case { const char* root; bool read; };
    const std::vector<Case> cases {
        { "KNOWNPLUGINS", true },
        { "knownplugins", true },
        { "KnownPlugins", true },
        { "PLUGINLIST",   false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.root);

        juce::XmlElement root (c.root);
        // Stored in an order that is sorted neither forwards nor backwards.
        root.addChildElement (olvin.createXml().release());
        root.addChildElement (tarvel.createXml().release());
        root.addChildElement (ceranth.createXml().release());
        root.createNewChildElement ("BLACKLISTED")->setAttribute ("id", "/opt/vst/Velmorane/Broken.so");
        writePluginsFile (root.toString());
        const auto written = pluginsFile.loadFileAsString();

        auto p = start();

        EXPECT_TRUE (p->scanStatus.isEmpty()) << "a list or none, no scan starts";

        if (! c.read)
        {
            // Not a list: kept aside whole.
            EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
            EXPECT_TRUE (p->knownPlugins.getBlacklistedFiles().isEmpty());
            EXPECT_EQ (pluginsFile.getSiblingFile ("installedPlugins.xml.damaged").loadFileAsString(), written);
            continue;
        }

        EXPECT_EQ (pluginsFile.loadFileAsString(), written);

        auto types = p->knownPlugins.getTypes();
        ASSERT_EQ (types.size(), 3);
        EXPECT_EQ (types[0].name, "Ceranth 3");
        EXPECT_EQ (types[1].name, "Olvin");
        EXPECT_EQ (types[2].name, "Tarvel");

        const auto& read = types[2];
        EXPECT_EQ (read.fileOrIdentifier, tarvel.fileOrIdentifier);
        EXPECT_EQ (read.uniqueId, tarvel.uniqueId);
        EXPECT_EQ (read.pluginFormatName, "VST");
        EXPECT_EQ (read.manufacturerName, "Velmorane");
        EXPECT_TRUE (read.isInstrument);
        EXPECT_EQ (read.numOutputChannels, 2);

        EXPECT_EQ (p->knownPlugins.getBlacklistedFiles(), juce::StringArray ("/opt/vst/Velmorane/Broken.so"));
    }
}

TEST_F (ProcessorStartup, SecondScanIsRefusedWhileOneRuns)
{
    auto p = start();

    auto kept = juce::PluginDescription();
    kept.name = "Tarvel";
    kept.fileOrIdentifier = "/opt/vst/Velmorane/Tarvel.so";
    p->knownPlugins.addType (kept);
    const juce::String fileBefore = "kept as it was by a refused scan";
    writePluginsFile (fileBefore);
    p->scanStatus = "Scanning plugin:  Tarvel";

    p->scanning = true;   // as if the back panel's thread were scanning

    EXPECT_FALSE (p->rescanPlugins (true));
    EXPECT_TRUE (p->scanning) << "a refused request must not end the running scan's busy state";
    EXPECT_EQ (p->knownPlugins.getNumTypes(), 1);
    EXPECT_EQ (p->scanStatus, "Scanning plugin:  Tarvel");
    EXPECT_EQ (pluginsFile.loadFileAsString(), fileBefore);

    p->scanning = false;

    EXPECT_TRUE (p->rescanPlugins (true));
    EXPECT_FALSE (p->scanning);
    EXPECT_EQ (p->knownPlugins.getNumTypes(), 0);
    EXPECT_EQ (p->scanStatus, emptyScanStatus);
    EXPECT_EQ (pluginsFile.loadFileAsString(), emptyPluginListFile);
    EXPECT_EQ (filesIn (settingsFolder), "installedPlugins.xml, Kaleon.settings");
}

//==============================================================================
// The standalone holder keeps its own keys in "Kaleon.settings"; neither
// owner's save may drop the other's keys.
TEST_F (ProcessorStartup, SettingsFileIsSharedWithTheStandaloneHolder)
{
    auto holder = SettingsStore::open (settingsFile, kaleonSettingsOptions());
    holder->setValue ("tempo", 133.0);

    {
        auto p = start();
        EXPECT_EQ (p->settings.get(), holder.get());
    }

    auto onDisk = settingsOnDisk (settingsFile);
    EXPECT_EQ (onDisk["tempo"].getDoubleValue(), 133.0);
    EXPECT_EQ (onDisk["scale"].getDoubleValue(), 0.5);
    EXPECT_EQ (onDisk["pluginsType"], "VST");

    // The other way round: the holder saves after the processor has gone.
    holder->setValue ("audioSetup", "48000 Hz, 256 samples");
    ASSERT_TRUE (holder->save());
    holder.reset();

    onDisk = settingsOnDisk (settingsFile);
    EXPECT_EQ (onDisk["audioSetup"], "48000 Hz, 256 samples");
    EXPECT_EQ (onDisk["scale"].getDoubleValue(), 0.5);
    EXPECT_EQ (onDisk["tempo"].getDoubleValue(), 133.0);
}

TEST_F (ProcessorStartup, HolderOpeningTheSettingsLaterSeesTheProcessorsKeys)
{
    auto p = start();
    auto holder = SettingsStore::open (settingsFile, kaleonSettingsOptions());

    EXPECT_EQ (holder.get(), p->settings.get());
    EXPECT_EQ (holder->getDoubleValue ("scale"), 0.5);

    holder->setValue ("tempo", 97.0);
    p->setScale (0.75f);   // the processor saves at once

    p.reset();
    auto onDisk = settingsOnDisk (settingsFile);
    EXPECT_EQ (onDisk["scale"].getDoubleValue(), 0.75);
    EXPECT_EQ (onDisk["tempo"].getDoubleValue(), 97.0);
}

TEST (SettingsStore, SharesOneObjectPerFileOnlyWhileSomeoneHoldsIt)
{
    TempHome home;
    auto fileA = home.folder().getChildFile ("a.settings");
    auto fileB = home.folder().getChildFile ("b.settings");
    auto options = kaleonSettingsOptions();

    auto a1 = SettingsStore::open (fileA, options);
    auto a2 = SettingsStore::open (fileA, options);
    auto b = SettingsStore::open (fileB, options);

    EXPECT_EQ (a1.get(), a2.get());
    EXPECT_NE (a1.get(), b.get());

    a1->setValue ("key", "in memory only");
    a1.reset();
    a2.reset();

    // Once nobody holds it, opening it again reads the file afresh.
    writeSettingsFile (fileA, { { "key", "on disk" } });
    auto again = SettingsStore::open (fileA, options);
    EXPECT_EQ (again->getValue ("key"), "on disk");
}

//==============================================================================
// A bank folder that cannot be made: start-up completes without the default
// bank, and the star file stays unset.
class ProcessorStartupWithoutBank : public ProcessorStartup
{
protected:
    const juce::File makerFolder = product.getParentDirectory();

    void expectNoBank (PluginProcessor& p)
    {
        EXPECT_EQ (p.starFile, juce::File());
        EXPECT_FALSE (bankFolder.exists());
        EXPECT_FALSE (defaultPreset.exists());
        expectStartupCompleted (p);
    }
};

TEST_F (ProcessorStartupWithoutBank, ProductFoldersParentIsReadOnly)
{
    ASSERT_TRUE (makerFolder.createDirectory());
    ASSERT_EQ (::chmod (makerFolder.getFullPathName().toRawUTF8(), 0555), 0);

    struct RestoreRights
    {
        juce::File folder;
        ~RestoreRights() { ::chmod (folder.getFullPathName().toRawUTF8(), 0755); }
    } restore { makerFolder };

    auto probe = makerFolder.getChildFile ("probe");
    if (probe.createDirectory())
    {
        probe.deleteRecursively();
        GTEST_SKIP() << "folder permissions are not enforced for this user (running as root?)";
    }

    auto p = start();
    expectNoBank (*p);
}

TEST_F (ProcessorStartupWithoutBank, ProductFoldersParentIsAFile)
{
    // Blocks the folder even where permissions are not enforced.
    ASSERT_TRUE (makerFolder.getParentDirectory().createDirectory());
    ASSERT_TRUE (makerFolder.replaceWithText ("not a folder"));

    auto p = start();
    expectNoBank (*p);
}

//==============================================================================
// Settings and plug-in list files that cannot be written: start-up completes,
// each failed write is reported once with the file's path, and nothing else is
// made in their place.
TEST_F (ProcessorStartup, SettingsThatCannotBeSavedAreReported)
{
    // A folder where the file should be blocks the write even for root.
    ASSERT_TRUE (settingsFile.getChildFile ("inside").createDirectory());
    const auto message = "Could not save settings file: " + settingsFile.getFullPathName();

    auto p = start();

    EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.5f);
    EXPECT_EQ (pluginsFile.loadFileAsString(), emptyPluginListFile);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (message));

    p->setScale (0.75f);

    EXPECT_EQ (p->getParameter (PARAM_SCALE), 0.75f);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (message, message));
    EXPECT_TRUE (settingsFile.isDirectory());
    EXPECT_EQ (filesIn (settingsFolder), "installedPlugins.xml");
}

TEST_F (ProcessorStartup, APluginListThatCannotBeWrittenIsReportedOnEveryScan)
{
    ASSERT_TRUE (pluginsFile.getChildFile ("inside").createDirectory());
    const auto message = "Could not save plugin list file: " + pluginsFile.getFullPathName();

    auto p = start();

    EXPECT_EQ (p->scanStatus, emptyScanStatus);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (message));

    ASSERT_TRUE (p->rescanPlugins (true));

    EXPECT_FALSE (p->scanning);
    EXPECT_EQ (dialogs.messages(), juce::StringArray (message, message));
    EXPECT_TRUE (pluginsFile.isDirectory());
    EXPECT_EQ (filesIn (settingsFolder), "Kaleon.settings");
}

//==============================================================================
// Saves killed part-way leave their hidden temporary files behind, marked as
// Kaleon's own. A start removes the old ones from every folder Kaleon writes,
// a save those of its own file beside it, and nothing else: every other file
// stays as it was, whoever made it, in every folder visited, and whether the
// folders are reached through links or not.
namespace processorStartupTest
{
    // Files that only look like temporary files: the user's own and other
    // programs', Kaleon's of an earlier form, and near misses of its mark.
    const char* const lookAlikes[] = {
        ".notes.tmp1", ".backup.tmpcafe", ".Pad.prm.tmp2f", ".todo.tmp7", ".mine.tmp42", ".draft.tmp2a", ".someapp.tmp3",
        ".Pad.prm.tmp00000000000001a2",             // Kaleon's earlier form
        ".Pad.prm.kaleon-tmp-00000000000001a",      // fifteen digits
        ".Pad.prm.kaleon-tmp-00000000000001a2b",    // seventeen
        ".Pad.prm.kaleon-tmp-00000000000001A2",     // capitals
        ".kaleon-tmp-00000000000001a2",             // no name
        "Pad.prm.kaleon-tmp-00000000000001a2",      // not hidden
        ".Pad.prm.kaleon-tmp-00000000000001a2~",
    };

    // JUCE's temporary file of a settings save: Kaleon's only beside its
    // settings file.
    const char* const juceSettingsLeftover = "Kaleon_temp1a2b3c.settings";

    // Kaleon's own leftovers: an old one goes; a fresh one and an old one that
    // a running save holds stay.
    const char* const oldLeftover = ".Lead.prm.kaleon-tmp-00000000000001a2";
    const char* const freshLeftover = ".Bass.prm.kaleon-tmp-0000000000005e1f";
    const char* const heldLeftover = ".Choir.prm.kaleon-tmp-0000000000000077";

    // Entries of Kaleon's form that are no files of its own to remove.
    const char* const folderOfTheForm = ".Keys.prm.kaleon-tmp-0000000000000abc";
    const char* const linkOfTheForm = ".Link.prm.kaleon-tmp-0000000000000abc";
    const char* const lockedOfTheForm = ".Held.prm.kaleon-tmp-0000000000000abc";   // another program's record lock

    juce::String lineOf (const juce::File& file)
    {
        return "a line of the user's own, in " + file.getFullPathName() + "\n";
    }

    bool isUntouched (const juce::File& file)
    {
        return file.existsAsFile() && ! file.isSymbolicLink() && file.loadFileAsString() == lineOf (file);
    }

    class StartAndSavesBesideLookAlikes : public ProcessorStartup
    {
    protected:
        const juce::File outside = home.folder().getChildFile ("Outside/Elsewhere");

        ~StartAndSavesBesideLookAlikes() override
        {
            for (const int fd : heldBySaves)
                ::close (fd);
        }

        void makeFile (const juce::File& file, double secondsAgo)
        {
            ASSERT_TRUE (file.replaceWithText (lineOf (file), false, false, nullptr));
            testing_support::setModifiedAgo (file, secondsAgo);
        }

        // Places every kind of file in each folder, old ones aged two hours
        // to two days; starts the processor; saves a preset "Pad" into each
        // bank and the settings; and checks what became of every file.
        void run (const std::vector<juce::File>& folders, const juce::StringArray& banks)
        {
            const double twoHours = 2 * 3600.0, twoDays = 48 * 3600.0;
            const int count = (int) std::size (lookAlikes);
            juce::Array<juce::File> locked;

            for (const auto& folder : folders)
            {
                ASSERT_TRUE (folder.createDirectory().wasOk());

                for (int i = 0; i < count; ++i)
                    makeFile (folder.getChildFile (lookAlikes[i]), twoHours + (twoDays - twoHours) * i / (count - 1));

                makeFile (folder.getChildFile (juceSettingsLeftover), twoDays);
                makeFile (folder.getChildFile (oldLeftover), twoHours);
                makeFile (folder.getChildFile (freshLeftover), 0);
                makeFile (folder.getChildFile (heldLeftover), twoDays);
                heldBySaves.push_back (::open (folder.getChildFile (heldLeftover).getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC));
                ASSERT_EQ (::flock (heldBySaves.back(), LOCK_EX | LOCK_NB), 0);

                const auto inside = folder.getChildFile (folderOfTheForm).getChildFile ("inside");
                ASSERT_TRUE (inside.getParentDirectory().createDirectory().wasOk());
                makeFile (inside, twoHours);
                testing_support::setModifiedAgo (inside.getParentDirectory(), twoHours);

                makeFile (folder.getChildFile ("notes.txt"), twoHours);
                ASSERT_TRUE (folder.getChildFile ("notes.txt").createSymbolicLink (folder.getChildFile (linkOfTheForm), true));
                testing_support::setModifiedAgo (folder.getChildFile (linkOfTheForm), twoHours);

                makeFile (folder.getChildFile (lockedOfTheForm), twoDays);
                locked.add (folder.getChildFile (lockedOfTheForm));
            }

            const testing_support::RecordLocksInOtherProcess otherProgram (locked);
            ASSERT_TRUE (otherProgram.holding());

            auto p = start();

            for (auto& bank : banks)
            {
                p->bankName = bank;
                EXPECT_TRUE (p->SaveMasterPreset ("Pad", true)) << bank;
            }

            p->setScale (0.625f);
            EXPECT_TRUE (dialogs.shown().empty());

            for (const auto& folder : folders)
            {
                SCOPED_TRACE (folder.getFullPathName());

                for (const char* name : lookAlikes)
                    EXPECT_TRUE (isUntouched (folder.getChildFile (name))) << name;

                EXPECT_EQ (isUntouched (folder.getChildFile (juceSettingsLeftover)), folder != settingsFolder);
                EXPECT_FALSE (folder.getChildFile (oldLeftover).exists());
                EXPECT_TRUE (isUntouched (folder.getChildFile (freshLeftover)));
                EXPECT_TRUE (isUntouched (folder.getChildFile (heldLeftover)));
                EXPECT_TRUE (isUntouched (folder.getChildFile (folderOfTheForm).getChildFile ("inside")));
                EXPECT_TRUE (folder.getChildFile (linkOfTheForm).isSymbolicLink());
                EXPECT_EQ (folder.getChildFile (linkOfTheForm).getLinkedTarget(), folder.getChildFile ("notes.txt"));
                EXPECT_TRUE (isUntouched (folder.getChildFile ("notes.txt")));
                EXPECT_TRUE (isUntouched (folder.getChildFile (lockedOfTheForm)));
            }
        }

    private:
        std::vector<int> heldBySaves;
    };

    TEST_F (StartAndSavesBesideLookAlikes, RemoveOnlyKaleonsOwnOldLeftovers)
    {
        ASSERT_TRUE (outside.createDirectory().wasOk());
        ASSERT_TRUE (bankFolder.createDirectory().wasOk());
        ASSERT_TRUE (outside.createSymbolicLink (bankFolder.getChildFile ("Linked"), true));

        run ({ bankFolder, bankFolder.getChildFile ("01 Synths"), bankFolder.getChildFile ("99 Default Preset"), outside,
               settingsFolder, product.getChildFile ("ZMR"), product.getChildFile ("Layouts"), product.getChildFile ("Sessions") },
             { "01 Synths", "99 Default Preset", "Linked" });
    }

    // "Bank Folder" a link to the home folder: every folder in it is taken for
    // a bank, the user's documents and configuration included.
    TEST_F (StartAndSavesBesideLookAlikes, RemoveOnlyKaleonsOwnOldLeftoversWhenTheBankFolderIsALinkToHome)
    {
        ASSERT_TRUE (outside.createDirectory().wasOk());
        ASSERT_TRUE (bankFolder.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (home.folder().createSymbolicLink (bankFolder, true));
        ASSERT_TRUE (outside.createSymbolicLink (home.folder().getChildFile ("Linked"), true));

        run ({ home.folder(), home.folder().getChildFile ("01 Synths"), home.folder().getChildFile ("Documents"),
               home.folder().getChildFile (".config"), outside,
               settingsFolder, product.getChildFile ("ZMR"), product.getChildFile ("Layouts"), product.getChildFile ("Sessions") },
             { "01 Synths", "Documents", "Linked" });
    }
} // namespace processorStartupTest
