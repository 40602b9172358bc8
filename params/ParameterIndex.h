#pragma once

// The map of the flat parameter array: every sound setting, name, tag set and
// map entry is one float from 0 to 1 at a fixed index.

constexpr int NUM_PARAMETERS      = 1508;   // the array; index 1507 is internal
constexpr int NUM_HOST_PARAMETERS = 1507;   // indices 0..1506: seen by the host, saved in chunks
constexpr int NUM_LAYERS          = 4;
constexpr int NUM_FX_UNITS        = 4;
constexpr int NUM_MULTI_SLOTS     = 16;
constexpr int NUM_EASY_CONTROLS   = 12;
constexpr int NUM_ZONES           = 10;
constexpr int NAME_SLOTS          = 32;     // preset, bank and layer plug-in names
constexpr int MULTI_NAME_SLOTS    = 24;
constexpr int NO_TARGET           = 999999; // "unbound" for controls and multi-control slots
constexpr int MAX_MULTI_MENU_ID   = 72;     // 4 layers x 18 targets

// Global block.
constexpr int PARAM_MASTER_VOLUME      = 1;
constexpr int PARAM_VIEW               = 2;
constexpr int PARAM_EDITED             = 3;
constexpr int PARAM_MASTER_MUTE        = 4;
constexpr int PARAM_CATEGORY_TAGS      = 10;    // 10..15
constexpr int PARAM_BLOCK_FREE_CC      = 16;    // 16..19, one per layer
constexpr int PARAM_SOFT_CLIP          = 20;
constexpr int PARAM_SCALE              = 21;
constexpr int PARAM_FX_OUTPUT_BUS      = 22;    // 22..25
constexpr int PARAM_PRESET_NAME        = 100;   // 100..131
constexpr int PARAM_BANK_NAME          = 132;   // 132..163
constexpr int PARAM_LAYER_BASE         = 200;   // layer L: 200 + 200 L .. 399 + 200 L
constexpr int PARAM_ZMR_MAP            = 1050;  // 1050..1177
constexpr int PARAM_FX_ON              = 1200;  // 1200..1203
constexpr int PARAM_FX_TYPE            = 1204;  // 1204..1207
constexpr int PARAM_FX_VOLUME          = 1208;  // 1208..1211
constexpr int PARAM_FX_MIX             = 1212;  // 1212..1215
constexpr int PARAM_FX_PAN             = 1216;  // 1216..1219
constexpr int PARAM_FX_PARAMS          = 1220;  // 1220..1259, parameter p of unit u at 1220 + 4 p + u
constexpr int PARAM_MASTER_EQ          = 1300;  // 1300..1316
constexpr int PARAM_MULTI_TARGET       = 1330;  // 1330..1345
constexpr int PARAM_MULTI_FADER        = 1350;  // 1350..1353
constexpr int PARAM_MULTI_DEPTH        = 1354;  // 1354..1369
constexpr int PARAM_MULTI_NAMES        = 1370;  // name i at 1370 + 25 i, 24 slots
constexpr int PARAM_MULTI_ON           = 1471;  // 1471..1486
constexpr int PARAM_MULTI_STORED_DEPTH = 1490;  // 1490..1505

constexpr int NUM_ZMR_ENTRIES = 128;

// Offsets inside a layer's block.
constexpr int LAYER_PLUGIN_NAME         = 0;    // 0..31
constexpr int LAYER_VOLUME              = 32;
constexpr int LAYER_PAN                 = 33;
constexpr int LAYER_SOLO                = 34;
constexpr int LAYER_ON                  = 35;
constexpr int LAYER_MIDI_CHANNEL        = 36;
constexpr int LAYER_OUTPUT_BUS          = 37;
constexpr int LAYER_FX_SEND             = 38;   // 38..41
constexpr int LAYER_PROGRAM             = 42;
constexpr int LAYER_MIDI_FILTER         = 43;   // 43..50, NUM_MIDI_FILTERS of them
constexpr int LAYER_USER_CC             = 51;   // 51, 52
constexpr int LAYER_PAGE                = 53;
constexpr int LAYER_ZONE_MODE           = 54;
constexpr int LAYER_FX_SEND_PRE         = 56;   // 56..59
constexpr int LAYER_KEY_RANGE           = 60;   // 60, 61
constexpr int LAYER_VELOCITY_RANGE      = 62;   // 62, 63
constexpr int LAYER_TRANSPOSE           = 64;
constexpr int LAYER_ZONE_KEY_RANGE      = 70;   // zones 0..7: 70..85
constexpr int LAYER_ZONE_VELOCITY_RANGE = 86;   // zones 0..7: 86..101
constexpr int LAYER_ZONE_ENABLE         = 102;  // zones 0..7: 102..109
constexpr int LAYER_EASY_VALUE          = 110;  // 110..121
constexpr int LAYER_EASY_ASSIGN         = 122;  // 122..133
constexpr int LAYER_ZONE_KEY_RANGE_HIGH      = 150;  // zones 8, 9: 150..153
constexpr int LAYER_ZONE_VELOCITY_RANGE_HIGH = 154;  // zones 8, 9: 154..157
constexpr int LAYER_ZONE_ENABLE_HIGH         = 158;  // zones 8, 9: 158, 159
constexpr int LAYER_EQ                  = 180;  // 180..196, NUM_EQ_PARAMETERS of them
constexpr int LAYER_BLOCK_SIZE          = 200;

constexpr int NUM_MIDI_FILTERS  = 8;
constexpr int NUM_MULTI_FADERS  = 4;    // each drives four multi-control slots
constexpr int NUM_EQS           = 5;    // four layers and the master
constexpr int MASTER_EQ         = 4;
constexpr int NUM_EQ_BANDS      = 3;
constexpr int NUM_EQ_PARAMETERS = 17;   // the switch, four per band, then the two pass filters

// First parameter of layer L's block.
constexpr int layerBase (int layer) noexcept { return PARAM_LAYER_BASE + LAYER_BLOCK_SIZE * layer; }

// Offsets inside an EQ's block: the switch, three bands of four values, then
// the low-pass and high-pass filters.
constexpr int EQ_SWITCH              = 0;
constexpr int EQ_FIRST_BAND          = 1;   // band b starts at EQ_FIRST_BAND + EQ_BAND_STRIDE b
constexpr int EQ_BAND_STRIDE         = 4;
constexpr int EQ_LOW_PASS_ON         = 13;
constexpr int EQ_LOW_PASS_FREQUENCY  = 14;
constexpr int EQ_HIGH_PASS_ON        = 15;
constexpr int EQ_HIGH_PASS_FREQUENCY = 16;

// The values of a band, from its start.
constexpr int EQ_BAND_ON        = 0;
constexpr int EQ_BAND_FREQUENCY = 1;
constexpr int EQ_BAND_WIDTH     = 2;
constexpr int EQ_BAND_GAIN      = 3;

// Where a band's value lies inside an EQ's block.
constexpr int eqBandOffset (int band, int field) noexcept
{
    return EQ_FIRST_BAND + EQ_BAND_STRIDE * band + field;
}

static_assert (eqBandOffset (NUM_EQ_BANDS, EQ_BAND_ON) == EQ_LOW_PASS_ON, "the pass filters follow the last band");
static_assert (EQ_HIGH_PASS_FREQUENCY + 1 == NUM_EQ_PARAMETERS, "the high-pass frequency ends the block");

// First parameter of EQ eq: the layers' EQs 0..3 lie in their layer blocks,
// the master EQ (MASTER_EQ) in the global block.
constexpr int eqFirstParameter (int eq) noexcept
{
    return eq == MASTER_EQ ? PARAM_MASTER_EQ : layerBase (eq) + LAYER_EQ;
}

// The parameter holding one value (EQ_BAND_ON .. EQ_BAND_GAIN) of a band of EQ eq.
constexpr int eqBandParameter (int eq, int band, int field) noexcept
{
    return eqFirstParameter (eq) + eqBandOffset (band, field);
}

// The indices the parameter model reads as layer parameters: the four layer
// blocks, except the very last index of the last block (999), which has no
// name, text or side effect of a layer parameter.
constexpr int PARAM_LAYER_FIRST = PARAM_LAYER_BASE;             // 200
constexpr int PARAM_LAYER_LAST  = layerBase (NUM_LAYERS) - 2;   // 998
// The global block that follows the layer blocks: effects, map, master EQ, multi-controls.
constexpr int PARAM_UPPER_GLOBALS = layerBase (NUM_LAYERS);     // 1000

constexpr bool isLayerParameter (int index) noexcept
{
    return index >= PARAM_LAYER_FIRST && index <= PARAM_LAYER_LAST;
}

// The layer of a layer parameter, worked out as the stored files and the
// editor work it out (in double precision, truncated).
constexpr int layerOfParameter (int index) noexcept
{
    return (int) ((double) index / LAYER_BLOCK_SIZE - (double) PARAM_LAYER_BASE / LAYER_BLOCK_SIZE);
}

// Where a layer parameter lies inside its layer's block (one of the LAYER_ offsets).
constexpr int layerOffsetOf (int index) noexcept
{
    return index - layerBase (layerOfParameter (index));
}
