// The starting values of a sound: what an empty preset sounds like.

#include "processor/PluginProcessor.h"

#include "params/PageValue.h"
#include "params/ParameterEncoding.h"
#include "plugin/OutputBuses.h"

// Writes gain, frequency and width for every band and the two pass filter frequencies, but touches
// none of the on/off switches: both callers write the EQ's main switch themselves.
// firstEqParameter is the index that eqFirstParameter gives for a layer or for the master, and
// every write here is an offset from it.
void PluginProcessor::setEqCurveDefaults (int firstEqParameter)
{
    // A flat curve: 0 dB bands spread over the range, both pass filters open.
    const int E = firstEqParameter;

    for (int b = 0; b < NUM_EQ_BANDS; ++b)
        setParameter (E + eqBandOffset (b, EQ_BAND_GAIN), 0.5f);

    // The loop below reads one entry per band, so this list must hold at least NUM_EQ_BANDS
    // values.
    const float bandFrequencies[] = { 0.25f, 0.5f, 0.75f };
    for (int b = 0; b < NUM_EQ_BANDS; ++b)
        setParameter (E + eqBandOffset (b, EQ_BAND_FREQUENCY), bandFrequencies[b]);

    for (int b = 0; b < NUM_EQ_BANDS; ++b)
        setParameter (E + eqBandOffset (b, EQ_BAND_WIDTH), 0.2f);

    // Open means the low pass at the top of its range and the high pass at the bottom.
    setParameter (E + EQ_LOW_PASS_FREQUENCY, 1.0f);
    setParameter (E + EQ_HIGH_PASS_FREQUENCY, 0.0f);
}

// Resets the whole sound: the global parameters, each layer through setInstrumentDefaults, the
// effect units, the master EQ and the multi controls. The preset and bank names are not reset but
// copied from presetName and bankName, so these must hold the wanted text before the call.
void PluginProcessor::setDefaultVariables()
{
    setParameter (PARAM_MASTER_VOLUME, 0.63f);
    setParameter (PARAM_MASTER_MUTE, 0.0f);
    setParameter (PARAM_VIEW, pageValue (multiControlPage));
    setParameter (PARAM_EDITED, 0.0f);
    // The edited state is held both as a parameter and as this flag, and the two are cleared
    // together.
    presetEdited = false;

    for (int L = 0; L < NUM_LAYERS; ++L)
        setParameter (PARAM_BLOCK_FREE_CC + L, 1.0f);

    setParameter (PARAM_SOFT_CLIP, 0.0f);

    writeNameIntoParameters (PARAM_PRESET_NAME, presetName);
    writeNameIntoParameters (PARAM_BANK_NAME, bankName);

    for (int L = 0; L < NUM_LAYERS; ++L)
        setInstrumentDefaults (L);

    for (int u = 0; u < NUM_FX_UNITS; ++u)
    {
        setParameter (PARAM_FX_ON + u, 0.0f);
        setParameter (PARAM_FX_TYPE + u, 0.0f);
    }

    setParameter (eqFirstParameter (MASTER_EQ) + EQ_SWITCH, 0.0f);

    setEqCurveDefaults (eqFirstParameter (MASTER_EQ));

    for (int u = 0; u < NUM_FX_UNITS; ++u)
    {
        setParameter (PARAM_FX_MIX + u, 1.0f);
        setParameter (PARAM_FX_PAN + u, 0.5f);
        setParameter (PARAM_FX_VOLUME + u, 0.75f);

        // The plug-in gives each effect return a bus of its own after the
        // four layers' buses ("9-10" to "15-16"); the application routes
        // nothing and leaves these values as they are.
        if (multiOutputBuild)
            setParameter (PARAM_FX_OUTPUT_BUS + u, OutputBuses::valueOfBus (NUM_LAYERS + u));
    }

    for (int f = 0; f < 4; ++f)
        setParameter (PARAM_MULTI_FADER + f, 0.0f);

    for (int k = 0; k < NUM_MULTI_SLOTS; ++k)
    {
        setParameter (PARAM_MULTI_DEPTH + k, 0.5f);
        setParameter (PARAM_MULTI_STORED_DEPTH + k, 0.5f);
        setParameter (PARAM_MULTI_DEPTH + k, 0.5f);
        setParameter (PARAM_MULTI_TARGET + k, 0.0f);
        // Target and value are also kept in arrays of their own, reset here in step with the
        // slot's parameters.
        multiControlTarget[(size_t) k] = NO_TARGET;
        multiControlValue[(size_t) k] = 0.0f;
    }

    for (int i = 0; i < 4; ++i)
    {
        // The four names start 25 parameters apart, one character to a parameter: name 0 at
        // PARAM_MULTI_NAMES, name 3 at 75 past it.
        auto base = PARAM_MULTI_NAMES + 25 * i;

        // Clears the slots first, so nothing of a longer earlier name is left behind the new one.
        for (int c = 0; c < MULTI_NAME_SLOTS; ++c)
            setParameter (base + c, 0.0f);

        auto name = "Multicontrol " + juce::String (i + 1);

        // A character is stored as its code divided by 256: the M, code 77, becomes 0.30078125.
        // Each name is 14 characters long, which stays inside its 25 parameters.
        for (int c = 0; c < name.length(); ++c)
            setParameter (base + c, (float) name[c] / 256.0f);
    }
}

// Resets one layer and leaves the others as they are, since its parameter writes are relative to
// that layer's own base or EQ block. A layer number out of range is ignored.
void PluginProcessor::setInstrumentDefaults (int L)
{
    if (L < 0 || L >= NUM_LAYERS)
        return;

    const int B = layerBase (L);

    thudraLayer[(size_t) L] = false;
    thudra2Layer[(size_t) L] = false;

    for (int i = 0; i < NAME_SLOTS; ++i)
        setParameter (B + LAYER_PLUGIN_NAME + i, 0.125f);
    // Must follow the loop, which fills this first slot with 0.125 like the rest.
    setParameter (B + LAYER_PLUGIN_NAME, 0.0f);

    setParameter (B + LAYER_VOLUME, 0.63f);
    setParameter (B + LAYER_PAN, 0.5f);
    setParameter (B + LAYER_SOLO, 0.0f);
    setParameter (B + LAYER_ON, 1.0f);
    setParameter (B + LAYER_MIDI_CHANNEL, 0.0f);

    for (int i = 0; i < 8; ++i)
        setParameter (B + LAYER_MIDI_FILTER + i, 0.0f);

    // These two are divided by 128, while the key and velocity ranges below are divided by 127, so
    // that 1.0 there means 127.
    setParameter (B + LAYER_USER_CC, 39.0f / 128.0f);
    setParameter (B + LAYER_USER_CC + 1, 42.0f / 128.0f);
    setParameter (B + LAYER_KEY_RANGE, 24.0f / 127.0f);
    setParameter (B + LAYER_KEY_RANGE + 1, 1.0f);
    // A range is two parameters, low end first. Velocity starts at 1 because MIDI takes a note-on
    // with velocity 0 as a note-off.
    setParameter (B + LAYER_VELOCITY_RANGE, 1.0f / 127.0f);
    setParameter (B + LAYER_VELOCITY_RANGE + 1, 1.0f);
    setParameter (B + LAYER_TRANSPOSE, 0.5f);

    // The ranges of ten zones lie in two blocks, eight here and two in the HIGH block, where z
    // counts from 0 again. Zone 7 has its low end at offset 14 and its high end at 15.
    for (int z = 0; z < 8; ++z)
    {
        setParameter (B + LAYER_ZONE_KEY_RANGE + 2 * z, 24.0f / 127.0f);
        setParameter (B + LAYER_ZONE_KEY_RANGE + 2 * z + 1, 1.0f);
    }
    for (int z = 0; z < 2; ++z)
    {
        setParameter (B + LAYER_ZONE_KEY_RANGE_HIGH + 2 * z, 24.0f / 127.0f);
        setParameter (B + LAYER_ZONE_KEY_RANGE_HIGH + 2 * z + 1, 1.0f);
    }

    for (int z = 0; z < 8; ++z)
    {
        setParameter (B + LAYER_ZONE_VELOCITY_RANGE + 2 * z, 1.0f / 127.0f);
        setParameter (B + LAYER_ZONE_VELOCITY_RANGE + 2 * z + 1, 1.0f);
    }
    for (int z = 0; z < 2; ++z)
    {
        setParameter (B + LAYER_ZONE_VELOCITY_RANGE_HIGH + 2 * z, 1.0f / 127.0f);
        setParameter (B + LAYER_ZONE_VELOCITY_RANGE_HIGH + 2 * z + 1, 1.0f);
    }

    for (int z = 0; z < 8; ++z)
        setParameter (B + LAYER_ZONE_ENABLE + z, 1.0f);
    setParameter (B + LAYER_ZONE_ENABLE_HIGH, 1.0f);
    // Of the ten zones, only the last starts disabled.
    setParameter (B + LAYER_ZONE_ENABLE_HIGH + 1, 0.0f);

    // Every switch off: the EQ, its bands and its pass filters.
    const int E = eqFirstParameter (L);
    setParameter (E + EQ_SWITCH, 0.0f);
    for (int b = 0; b < NUM_EQ_BANDS; ++b)
        setParameter (E + eqBandOffset (b, EQ_BAND_ON), 0.0f);
    setParameter (E + EQ_LOW_PASS_ON, 0.0f);
    setParameter (E + EQ_HIGH_PASS_ON, 0.0f);

    setEqCurveDefaults (E);

    // In the plug-in layer L plays on bus L ("STEREO", "3-4", "5-6", "7-8").
    setParameter (B + LAYER_OUTPUT_BUS, multiOutputBuild ? OutputBuses::valueOfBus (L) : 0.0f);
    for (int k = 0; k < 4; ++k)
        setParameter (B + LAYER_FX_SEND + k, 0.0f);

    for (int k = 0; k < 4; ++k)
        setParameter (B + LAYER_FX_SEND_PRE + k, 0.0f);

    setParameter (B + LAYER_MIDI_CHANNEL, 0.0f);
    setParameter (B + LAYER_PAGE, 0.0f);
    setParameter (B + LAYER_ZONE_MODE, 0.0f);

    // Control k is given index k + 1, so the first control is encoded from 1, not 0.
    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        setParameter (B + LAYER_EASY_ASSIGN + k, ParameterEncoding::encodeIndex (k + 1));
}
