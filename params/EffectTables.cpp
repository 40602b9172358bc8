#include "SharedTables.h"

// The host and the editor share these words: an effect parameter's name is its
// label under the unit's current type, so labels are looked up by position and
// repeat freely across types.

const char* const displayFxTypeStrC[fxTypeCount + 1] =
{
    "None",
    "Mono Delay",
    "Stereo Delay",
    "Mono Tape Delay",
    "Stereo Tape Delay",
    "Comb Filter",
    "HQ Reverb",
    "Chorus",
    "Tape Chorus",
    "Chorus / Delay",
    "Ensemble",
    "Flanger",
    "Tape Flanger",
    "Phaser",
    "Ana. Phaser",
    "Ring-Mod",
    "Distort",
    "Multi Distort",
    "Low Fi",
    "Waveshaper",
    "Clipper",
    "Amp Sim",
    "Cabinet",
    "Widener",
    "AutoPan",
    "Tremelo",
    "Clampa",
    "Compressor",
    "Noise-Gate",
    "Filter",
    "Bass",
    "WahWah Delay",
    "AutoWah",
    nullptr
};

const char* const displayFxLabelStrC[fxTypeCount * kFxLabelsPerType + 1] =
{
    /*  0 None              */ "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    /*  1 Mono Delay        */ "Length", "Sync", "Feedback", "LP Filter", "HP Filter", "Widen", "Mod Amt", "Mod Speed", "-", "-",
    /*  2 Stereo Delay      */ "Left Delay", "Right Delay", "Sync", "Feedback", "CrossFeed", "Feed Equal", "LP Filter", "HP Filter", "Mod Amt", "Mod Speed",
    /*  3 Mono Tape Delay   */ "Length", "Sync", "Feedback", "LP Filter", "HP Filter", "Widen", "Mod Amt", "Mod Speed", "-", "-",
    /*  4 Stereo Tape Delay */ "Left Delay", "Right Delay", "Sync", "Feedback", "CrossFeed", "Feed Equal", "LP Filter", "HP Filter", "Mod Amt", "Mod Speed",
    /*  5 Comb Filter       */ "Freq 1", "Feed 1", "Mod Amt 1", "Mod Spd 1", "Freq 2", "Feed 2", "Mod Amt 2", "Mod Spd 2", "-", "-",
    /*  6 HQ Reverb         */ "PreDelay", "Size", "Length", "Damp", "Spread", "LP Filter", "HP Filter", "Gate Limit", "Gate Hold", "Gate Decay",
    /*  7 Chorus            */ "Length", "Width", "Speed", "Sync", "Spread", "Widen", "LP Filter", "HP Filter", "-", "-",
    /*  8 Tape Chorus       */ "Length", "Width", "Speed", "Sync", "Spread", "Widen", "LP Filter", "HP Filter", "-", "-",
    /*  9 Chorus / Delay    */ "Length", "Width", "Speed", "Sync", "Spread", "Delay Len", "Delay Feed", "Delay Vol", "-", "-",
    /* 10 Ensemble          */ "Length", "Width", "Speed", "Sync", "Feedback", "Ensemble", "Spread", "LP Filter", "HP Filter", "-",
    /* 11 Flanger           */ "Length", "Width", "Speed", "Sync", "Feedback", "Pan", "LP Filter", "HP Filter", "-", "-",
    /* 12 Tape Flanger      */ "Length", "Width", "Speed", "Sync", "Feedback", "Pan", "LP Filter", "HP Filter", "-", "-",
    /* 13 Phaser            */ "Stages", "Pitch", "Feedback", "Width", "Speed", "Sync", "Spread", "Pan", "-", "-",
    /* 14 Ana. Phaser       */ "Stages", "Pitch", "Feedback", "Width", "Speed", "Sync", "Spread", "Pan", "Q", "-",
    /* 15 Ring-Mod          */ "Type", "Freq", "Amount", "-", "-", "-", "-", "-", "-", "-",
    /* 16 Distort           */ "Limit", "Rect", "Sat", "Tone", "Emp", "Post-Boost", "Mod Whl", "-", "-", "-",
    /* 17 Multi Distort     */ "Type", "PreBoost", "Amount 1", "Amount 2", "Normalize", "LP Filter", "HP Filter", "Post-Boost", "-", "-",
    /* 18 Low Fi            */ "Bits", "Sample", "LP Filter", "Mod Whl", "-", "-", "-", "-", "-", "-",
    /* 19 Waveshaper        */ "Top", "Bottom", "Rect", "Low", "Mod Amt", "Mod Spd", "-", "-", "-", "-",
    /* 20 Clipper           */ "Drive", "Tone", "Limit", "Symmetry", "LP Filter", "HP Filter", "Post-Boost", "-", "-", "-",
    /* 21 Amp Sim           */ "Type", "Distort", "Bass", "Treble", "Boost", "-", "-", "-", "-", "-",
    /* 22 Cabinet           */ "Type", "Distort", "Bass", "Treble", "Boost", "-", "-", "-", "-", "-",
    /* 23 Widener           */ "Amount", "Width", "Speed", "LP Filter", "HP Filter", "-", "-", "-", "-", "-",
    /* 24 AutoPan           */ "Wave", "Amount", "Smooth", "Speed", "Sync", "-", "-", "-", "-", "-",
    /* 25 Tremelo           */ "Wave", "Amount", "Smooth", "Speed", "Sync", "-", "-", "-", "-", "-",
    /* 26 Clampa            */ "Speed", "Smooth", "Mode", "Sync", "Swing", "-", "-", "-", "-", "-",
    /* 27 Compressor        */ "Threshold", "Ratio", "Attack", "Release", "Post-Boost", "-", "-", "-", "-", "-",
    /* 28 Noise-Gate        */ "Threshold", "Attack", "Hold", "Decay", "-", "-", "-", "-", "-", "-",
    /* 29 Filter            */ "Type", "Distort", "Frequency", "Q", "Vowel", "Wave", "LFO Amt", "LFO Spd", "Sync", "Mod Whl",
    /* 30 Bass              */ "Freq", "PreBoost", "Distort", "Post-Boost", "-", "-", "-", "-", "-", "-",
    /* 31 WahWah Delay      */ "Low Freq", "High Freq", "Wave", "Smooth", "Speed", "Sync", "Res", "Delay Len", "Delay Feed", "Delay Vol",
    /* 32 AutoWah           */ "Type", "Low Freq", "High Freq", "Amount", "Q", "Smooth", "-", "-", "-", "-",
    nullptr
};

// The effects page's type menus list the same names in the same order.
const char* const (&fxTypeStrC)[fxTypeCount + 1] = displayFxTypeStrC;

const juce::StringArray displayFxTypeStr  (displayFxTypeStrC);
const juce::StringArray displayFxLabelStr (displayFxLabelStrC);
const juce::StringArray fxTypeStr         (fxTypeStrC);
