#include "BenchRig.h"
#include "BenchTiming.h"

#include "layers/VirtualInstrument.h"
#include "params/ParameterIndex.h"
#include "support/TestInstruments.h"

#include <chrono>

const juce::StringArray BenchRig::instrumentNames { "Tarvel", "Ossel", "Marauk", "Lowdravo" };

namespace
{
    // Effect unit u's type as the processor reads it: 32 times the value,
    // truncated; the middle of the step keeps it clear of rounding.
    float typeValue (int type) { return ((float) type + 0.5f) / 32.0f; }

    void nameLayer (PluginProcessor& p, int L, const juce::String& name)
    {
        for (int i = 0; i < NAME_SLOTS; ++i)
            p.setParameter (layerBase (L) + LAYER_PLUGIN_NAME + i,
                            i < name.length() ? (float) name[i] / 256.0f : 0.0f);
    }
}

BenchRig::BenchRig (double sampleRate, int blockSize)
    : tempHome (std::make_unique<TempHome>()), rate (sampleRate), block (blockSize), buffer (2, blockSize)
{
    setUp();
}

BenchRig::BenchRig (double sampleRate, int blockSize, const juce::File& homeFolder)
    : givenHome (std::make_unique<ScopedHome> (homeFolder)), rate (sampleRate), block (blockSize), buffer (2, blockSize)
{
    setUp();
}

void BenchRig::setUp()
{
    for (auto& name : instrumentNames)
        installTestInstrument (name);

    owned = std::make_unique<PluginProcessor>();
    owned->rescanPlugins (false);

    owned->stopTimer();
    for (int L = 0; L < NUM_LAYERS; ++L)
        layer (L).stopTimer();

    owned->prepareToPlay (rate, block);
    dialogs.clear();
}

BenchRig::~BenchRig()
{
    // The instruments go while their layers and the play head they were
    // handed are still whole.
    for (int L = 0; L < NUM_LAYERS; ++L)
        if (auto* l = owned->getLayer (L))
            l->hostedPlugin.reset();

    owned.reset();
}

VirtualInstrument& BenchRig::layer (int L)
{
    return *owned->getLayer (L);
}

bool BenchRig::loadInstruments()
{
    auto& p = processor();
    bool all = true;

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        bool loaded = false;

        for (const auto& d : p.knownPlugins.getTypes())
            if (d.name == instrumentNames[L])
            {
                nameLayer (p, L, d.name);
                loaded = layer (L).loadPlugin (d);
                break;
            }

        all = all && loaded;
    }

    // The instruments learn the block size and rate the road runs at.
    p.prepareToPlay (rate, block);
    return all;
}

void BenchRig::setHeaviestRoad()
{
    auto& p = processor();

    // Two HQ reverbs, the filter engine on its two-stage ladder model, the
    // ensemble; settings as in the effect benchmarks.
    const float reverb[] { 0.3f, 0.75f, 0.8f, 0.3f, 0.5f, 0.8f, 0.1f, 0.0f, 0.5f, 0.5f };
    const float ladder[] { (17.0f + 0.5f) / 29.99f, 0.1f, 0.6f, 0.5f, 0.3f, 0.0f, 0.3f, 0.7f, 0.0f, 0.5f };
    const float ensemble[] { 0.3f, 0.5f, 0.7f, 0.0f, 0.2f, 0.5f, 0.8f, 0.9f, 0.1f, 0.0f };

    struct Unit { int type; const float* params; };
    const Unit units[NUM_FX_UNITS] { { 6, reverb }, { 6, reverb }, { 29, ladder }, { 10, ensemble } };

    for (int u = 0; u < NUM_FX_UNITS; ++u)
    {
        p.setParameter (PARAM_FX_ON + u, 1.0f);
        p.setParameter (PARAM_FX_TYPE + u, typeValue (units[u].type));
        p.setParameter (PARAM_FX_VOLUME + u, 0.75f);
        p.setParameter (PARAM_FX_MIX + u, 0.5f);
        p.setParameter (PARAM_FX_PAN + u, 0.5f);

        for (int k = 0; k < 10; ++k)
            p.setParameter (PARAM_FX_PARAMS + 4 * k + u, units[u].params[k]);
    }

    // Every layer sends to every unit (after its fader), and every equaliser
    // runs all its bands and both pass filters at their default curves.
    auto switchOnEq = [&p] (int E)
    {
        p.setParameter (E, 1.0f);
        for (int b = 0; b < NUM_EQ_BANDS; ++b)
            p.setParameter (E + 1 + 4 * b, 1.0f);
        p.setParameter (E + 13, 1.0f);
        p.setParameter (E + 15, 1.0f);
    };

    for (int L = 0; L < NUM_LAYERS; ++L)
    {
        for (int k = 0; k < NUM_FX_UNITS; ++k)
        {
            p.setParameter (layerBase (L) + LAYER_FX_SEND + k, 0.5f);
            p.setParameter (layerBase (L) + LAYER_FX_SEND_PRE + k, 0.0f);
        }

        p.setParameter (layerBase (L) + LAYER_VOLUME, 0.5f);
        switchOnEq (layerBase (L) + LAYER_EQ);
    }

    switchOnEq (PARAM_MASTER_EQ);
    p.setParameter (PARAM_SOFT_CLIP, 1.0f);
}

void BenchRig::startNotes()
{
    juce::MidiBuffer notes;
    const int pitches[NUM_LAYERS] { 48, 55, 60, 64 };

    // Every layer listens on every channel and hears all four notes; each
    // instrument keeps the last one.
    for (int L = 0; L < NUM_LAYERS; ++L)
        notes.addEvent (juce::MidiMessage::noteOn (1, pitches[L], (juce::uint8) 100), L);

    // A freshly loaded layer spends its first block on an all-notes-off and
    // ignores the block's own MIDI; that block goes first.
    runBlock();

    buffer.clear();
    processor().processBlock (buffer, notes);
}

void BenchRig::runBlock()
{
    buffer.clear();
    noMidi.clear();
    processor().processBlock (buffer, noMidi);
}

void BenchRig::runBlocks (int count)
{
    for (int b = 0; b < count; ++b)
        runBlock();
}

void BenchRig::tick (int count)
{
    for (int i = 0; i < count; ++i)
    {
        processor().timerCallback();
        for (int L = 0; L < NUM_LAYERS; ++L)
            layer (L).timerCallback();
    }
}

double BenchRig::completeLoadTimingTicks()
{
    auto& p = processor();
    double seconds = 0.0;

    auto timedTick = [&]
    {
        const auto start = std::chrono::steady_clock::now();
        tick();
        seconds += secondsSince (start);
    };

    // The fade-out runs 101 blocks.
    for (int b = 0; b < 400 && p.fadeOutActive; ++b)
        runBlock();

    if (p.fadeOutActive)
        return -1.0;

    // Ticks up to the reload, then the ten to the end of the load and the
    // hand-over of the instruments' states.
    for (int t = 0; t < 40 && p.loadEndCountdown != 10; ++t)
        timedTick();

    for (int t = 0; t < 40 && (p.presetLoading || p.hostedStateCountdown > 0); ++t)
        timedTick();

    if (p.presetLoading)
        return -1.0;

    for (int b = 0; b < 400 && p.loadInProgress; ++b)
        runBlock();

    return p.loadInProgress ? -1.0 : seconds;
}
