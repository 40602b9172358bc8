#include "SnapshotStage.h"

#include "layers/VirtualInstrument.h"
#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "support/MultiOutputProcessor.h"
#include "support/TestInstruments.h"

const juce::StringArray SnapshotStage::instrumentNames { "Tarvel", "Ossel", "Thudra2", "Lowdravo" };
const juce::String SnapshotStage::bankName { "01 Studio Set" };
const juce::StringArray SnapshotStage::presetNames {
    "Air Choir",   "Analog Brass", "Bell Garden",  "Dark Matter", "Deep Sub",    "Dusty Rhodes", "Echo Pluck",
    "Glass Pad",   "Hollow Flute", "Low Drone",    "Mellow Arp",  "Night Keys",  "Pulse Lead",   "Rain Sequence",
    "Soft Mallets", "Tape Strings", "Warm Organ",  "Wide Strings",
};

// Further banks, so the bank list and the searches have more than one bank to show.
const juce::StringArray SnapshotStage::otherBanks { "02 Keys and Pads", "03 Basses and Leads", "04 Textures" };

namespace
{
    // A layer's instrument is named in its parameters, as the editor's menu
    // does it, so the preset and the layer page carry the name.
    void nameLayer (PluginProcessor& p, int L, const juce::String& name)
    {
        for (int i = 0; i < NAME_SLOTS; ++i)
            p.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i,
                            i < name.length() ? (float) name[i] / 256.0f : 0.0f);
    }

    // Effect unit u's type as the processor reads it: 32 times the value,
    // truncated; the middle of the step keeps it clear of rounding.
    float typeValue (int type) { return ((float) type + 0.5f) / 32.0f; }
}

SnapshotStage::SnapshotStage()
{
    for (auto& name : instrumentNames)
        if (! installTestInstrument (name).existsAsFile())
            trouble.add ("could not install " + name);

    owned = makeProcessor (false);
    loadInstruments (*owned);
    switchOnEffects (*owned);
    saveBank();

    ownedMultiOutput = makeProcessor (true);
    loadInstruments (*ownedMultiOutput);
    switchOnEffects (*ownedMultiOutput);
    showBank (*ownedMultiOutput);

    for (auto& message : dialogs.messages())
        trouble.add ("dialog: " + message);
}

SnapshotStage::~SnapshotStage()
{
    // The instruments go while their layers and the play head they were
    // handed are still whole.
    for (auto* p : { ownedMultiOutput.get(), owned.get() })
        if (p != nullptr)
            for (int L = 0; L < NUM_LAYERS; ++L)
                if (auto* layer = p->getLayer (L))
                    layer->hostedPlugin.reset();

    ownedMultiOutput.reset();
    owned.reset();
}

std::unique_ptr<PluginProcessor> SnapshotStage::makeProcessor (bool multiOutput)
{
    // A processor learns that it is the plug-in from the wrapper type that
    // the framework hands to the next processor made, as the plug-in's VST3
    // wrapper sets it.
    std::unique_ptr<PluginProcessor> p;
    if (multiOutput)
    {
        ScopedWrapperType plugin (juce::AudioProcessor::wrapperType_VST3);
        p = std::make_unique<PluginProcessor>();
    }
    else
    {
        p = std::make_unique<PluginProcessor>();
    }

    if (p->multiOutputBuild != multiOutput)
        trouble.add (multiOutput ? "the plug-in's processor was built as the application's"
                                 : "the application's processor was built as the plug-in's");

    // No tick may change the staged state between two pictures.
    p->stopTimer();
    for (int L = 0; L < NUM_LAYERS; ++L)
        p->getLayer (L)->stopTimer();

    if (! p->rescanPlugins (false))
        trouble.add ("the plug-in scan was refused");
    return p;
}

void SnapshotStage::loadInstruments (PluginProcessor& p)
{
    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        bool loaded = false;

        for (const auto& d : p.knownPlugins.getTypes())
            if (d.name == instrumentNames[L])
            {
                nameLayer (p, L, d.name);
                loaded = p.getLayer (L)->loadPlugin (d);
                break;
            }

        if (! loaded)
            trouble.add ("could not load " + instrumentNames[L] + " into layer " + juce::String (L + 1));

        // Faders and pans at different places, so one layer can be told from
        // another at a glance.
        p.setParameter (layerBase (L) + LAYER_VOLUME, 0.45f + 0.15f * (float) L);
        p.setParameter (layerBase (L) + LAYER_PAN, 0.2f + 0.2f * (float) L);
        p.setParameter (layerBase (L) + LAYER_FX_SEND + L, 0.5f);
    }

    p.prepareToPlay (44100.0, 512);
}

void SnapshotStage::switchOnEffects (PluginProcessor& p)
{

    // An HQ reverb, the ensemble, the filter engine; the fourth unit stays off.
    const int types[NUM_FX_UNITS] { 6, 10, 29, 0 };

    for (int u = 0; u < NUM_FX_UNITS; ++u)
    {
        p.setParameter (PARAM_FX_ON + u, u < 3 ? 1.0f : 0.0f);
        p.setParameter (PARAM_FX_TYPE + u, typeValue (types[u]));
        p.setParameter (PARAM_FX_VOLUME + u, 0.75f);
        p.setParameter (PARAM_FX_MIX + u, 0.3f + 0.1f * (float) u);
        p.setParameter (PARAM_FX_PAN + u, 0.5f);
    }
}

void SnapshotStage::saveBank()
{
    auto& p = *owned;

    p.bankName = bankName;
    const auto bankDir = PresetPaths::bankDirectory (p.bankFolder, bankName);

    if (! bankDir.createDirectory())
    {
        trouble.add ("could not make the bank " + bankName);
        return;
    }

    // Each preset a little different; the last one saved stays current. The
    // files get fixed dates an hour apart, so that the list ordered by date
    // is the same on every run.
    const auto firstDate = juce::Time (2026, 0, 12, 9, 0);

    for (int i = 0; i < presetNames.size(); ++i)
    {
        // A few category tags each (type, play mode and timbre), so the
        // category pages have something to find and to show.
        p.setParameter (PARAM_CATEGORY_TAGS + 0, ParameterEncoding::encodeTags ((1 << (i % 10)) | (i % 3 == 0 ? 16 : 0)));
        p.setParameter (PARAM_CATEGORY_TAGS + 2, ParameterEncoding::encodeTags (1 << (i % 8)));
        p.setParameter (PARAM_CATEGORY_TAGS + 4, ParameterEncoding::encodeTags (1 << (i % 5)));
        p.setParameter (PARAM_MASTER_VOLUME, 0.5f + 0.02f * (float) i);
        p.SaveMasterPreset (presetNames[i], true);

        const auto file = PresetPaths::presetFile (p.bankFolder, bankName, presetNames[i]);

        if (! file.existsAsFile())
            trouble.add ("preset " + presetNames[i] + " was not saved");
        else
            file.setLastModificationTime (firstDate + juce::RelativeTime::hours (i));
    }

    // The other banks hold copies of every third preset under their own names.
    for (int b = 0; b < otherBanks.size(); ++b)
    {
        const auto dir = PresetPaths::bankDirectory (p.bankFolder, otherBanks[b]);
        dir.createDirectory();
        for (int i = b; i < presetNames.size(); i += 3)
        {
            const auto from = PresetPaths::presetFile (p.bankFolder, bankName, presetNames[i]);
            const auto to = dir.getChildFile (presetNames[i] + " " + juce::String (b + 2) + ".prm");
            if (! from.copyFileTo (to))
                trouble.add ("could not copy " + presetNames[i] + " into " + otherBanks[b]);
            else
                to.setLastModificationTime (firstDate + juce::RelativeTime::hours (i));
        }
    }

    p.loadBankTable();
    p.loadPresetTable();
    p.scanBankPresetTag();

    // A few starred presets, so the stars show in the list.
    for (int i : { 1, 7, 11 })
    {
        juce::String bank = bankName, starred = presetNames[i];
        p.toggleStarPresetName (bank, starred);
    }

    // A name to find on the FIND page.
    p.searchText = "pad";

    p.putPresetNameIntoPars();
    p.presetEdited = false;
    juce::MemoryBlock asLoaded;
    p.getStateInformation (asLoaded);
    p.originalState = asLoaded;
}

void SnapshotStage::showBank (PluginProcessor& p)
{
    // The bank the application's processor saved, its last preset current.
    p.bankName = bankName;
    p.presetName = presetNames[presetNames.size() - 1];
    p.loadBankTable();
    p.loadPresetTable();
    p.scanBankPresetTag();
    p.searchText = "pad";
    p.putPresetNameIntoPars();
    p.presetEdited = false;
    juce::MemoryBlock asLoaded;
    p.getStateInformation (asLoaded);
    p.originalState = asLoaded;
}
