#include "SharedTables.h"

// Names of the MIDI control-change numbers as the controller menus show them.
// Controllers without a common name are shown as "CC <number>".

const juce::String ccNames[kCcNameCount] =
{
    "Bank Sel MSB",                // 0
    "Mod Wheel MSB",               // 1
    "Breath MSB",                  // 2
    "CC 3",                        // 3
    "Foot Pedal MSB",              // 4
    "Portamento MSB",              // 5
    "Data Entry MSB",              // 6
    "Volume MSB",                  // 7
    "Balance MSB",                 // 8
    "CC 9",                        // 9
    "Pan MSB",                     // 10
    "Expression MSB",              // 11
    "Effect Ctrl 1 MSB",           // 12
    "Effect Ctrl 2 MSB",           // 13
    "CC 14",                       // 14
    "CC 15",                       // 15
    "General Slider 1",            // 16
    "General Slider 2",            // 17
    "General Slider 3",            // 18
    "General Slider 4",            // 19
    "CC 20",                       // 20
    "CC 21",                       // 21
    "CC 22",                       // 22
    "CC 23",                       // 23
    "CC 24",                       // 24
    "CC 25",                       // 25
    "CC 26",                       // 26
    "CC 27",                       // 27
    "CC 28",                       // 28
    "CC 29",                       // 29
    "CC 30",                       // 30
    "CC 31",                       // 31
    "Bank Sel",                    // 32
    "Mod Wheel",                   // 33
    "Breath controller",           // 34
    "CC 35",                       // 35
    "Foot Pedal",                  // 36
    "Portamento Time",             // 37
    "Data Entry",                  // 38
    "Volume",                      // 39
    "Balance",                     // 40
    "CC 41",                       // 41
    "Pan position",                // 42
    "Expression",                  // 43
    "Effect Control 1",            // 44
    "Effect Control 2",            // 45
    "CC 46",                       // 46
    "CC 47",                       // 47
    "CC 48",                       // 48
    "CC 49",                       // 49
    "CC 50",                       // 50
    "CC 51",                       // 51
    "CC 52",                       // 52
    "CC 53",                       // 53
    "CC 54",                       // 54
    "CC 55",                       // 55
    "CC 56",                       // 56
    "CC 57",                       // 57
    "CC 58",                       // 58
    "CC 59",                       // 59
    "CC 60",                       // 60
    "CC 61",                       // 61
    "CC 62",                       // 62
    "CC 63",                       // 63
    "Hold (on/off)",               // 64
    "Portamento (on/off)",         // 65
    "Sustenuto (on/off)",          // 66
    "Soft (on/off)",               // 67
    "Legato (on/off)",             // 68
    "Hold 2 (on/off)",             // 69
    "Sound Variation",             // 70
    "Sound Timbre",                // 71
    "Sound Release",               // 72
    "Sound Attack",                // 73
    "Sound Brightness",            // 74
    "Sound Control 6",             // 75
    "Sound Control 7",             // 76
    "Sound Control 8",             // 77
    "Sound Control 9",             // 78
    "Sound Control 10",            // 79
    "Button 1 (on/off)",           // 80
    "Button 2 (on/off)",           // 81
    "Button 3 (on/off)",           // 82
    "Button 4 (on/off)",           // 83
    "CC 84",                       // 84
    "CC 85",                       // 85
    "CC 86",                       // 86
    "CC 87",                       // 87
    "CC 88",                       // 88
    "CC 89",                       // 89
    "CC 90",                       // 90
    "Reverb Level",                // 91
    "Tremolo Level",               // 92
    "Chorus Level",                // 93
    "Celeste Level",               // 94
    "Phaser Level",                // 95
    "Data Button incr",            // 96
    "Data Button decr",            // 97
    "Non-reg Parameter LSB",       // 98
    "Non-reg Parameter MSB",       // 99
    "Reg Parameter LSB",           // 100
    "Reg Parameter MSB",           // 101
    "CC 102",                      // 102
    "CC 103",                      // 103
    "CC 104",                      // 104
    "CC 105",                      // 105
    "CC 106",                      // 106
    "CC 107",                      // 107
    "CC 108",                      // 108
    "CC 109",                      // 109
    "CC 110",                      // 110
    "CC 111",                      // 111
    "CC 112",                      // 112
    "CC 113",                      // 113
    "CC 114",                      // 114
    "CC 115",                      // 115
    "CC 116",                      // 116
    "CC 117",                      // 117
    "CC 118",                      // 118
    "CC 119",                      // 119
    "All Sound Off",               // 120
    "All Controllers Off",         // 121
    "Local Keyboard (on/off)",     // 122
    "All Notes Off",               // 123
    "Omni Mode Off",               // 124
    "Omni Mode On",                // 125
    "Mono Operation",              // 126
    "Poly Operation",              // 127
};
