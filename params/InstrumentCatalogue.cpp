/*
 * Finds the row number for a product name and answers questions about that row from parallel
 * tables: its bank-folder flag, an estimate of its state size and the names of its two icons.
 * findCatalogueRow normally comes first. Its result can be passed on without a test, because the
 * functions that take a row check it with isValidRow and give false, 0 or an empty string for -1.
 * Separately, textFromParameterCodes turns parameter values back into characters, and
 * bankNameFromParameterValues applies it to a fixed length. The tables are constant, so no call
 * changes what a later one returns.
 */
#include "SharedTables.h"

// One row per known product. The row number is the key into every table here,
// so rows are never reordered, and the duplicated rows (10, 12, 25) stay so
// that a walk over all rows sees the same products as before.

const char* const pluginNamesC[kCatalogueRowCount + 1] =
{
    "Tarvel",       //  0
    "Tarvel2",      //  1
    "Ossel",        //  2
    "Ossel2",       //  3
    "Ossel3",       //  4
    "Marauk",       //  5
    "Marauk2",      //  6
    "Marauk3",      //  7
    "Marauk-PL",    //  8
    "Thudra",       //  9
    "Thudra",       // 10
    "Thudra-BD",    // 11
    "Thudra-BD",    // 12
    "Brusk",        // 13
    "TQ",           // 14
    "Lowdravo",     // 15
    "Lowdravo2",    // 16
    "Ossel-LE",     // 17
    "Fen2",         // 18
    "BRUSK-Kick",   // 19
    "BRUSK-Kick2",  // 20
    "Quillo",       // 21
    "ZEP",          // 22
    "ZEP2",         // 23
    "Thudra2",      // 24
    "Thudra2",      // 25
    "Tetrin",       // 26
    "Tetrin2",      // 27
    "Ceranth 3",    // 28
    "Fen2-X",       // 29
    "Strumvex",     // 30
    "BRUSK2",       // 31
    "Modrix",       // 32
    "Twangel",      // 33
    nullptr
};

// Light editions share the layout files of their full product (rows 8 and 17),
// and the newer products use their own name, mixed case included.
const char* const extNamesC[kCatalogueRowCount + 1] =
{
    "tarvel",       //  0
    "tarvel2",      //  1
    "ossel",        //  2
    "ossel2",       //  3
    "ossel3",       //  4
    "marauk",       //  5
    "marauk2",      //  6
    "marauk3",      //  7
    "marauk",       //  8
    "thudra",       //  9
    "thudra",       // 10
    "thudrabd",     // 11
    "thudrabd",     // 12
    "brusk",        // 13
    "tq",           // 14
    "ldv",          // 15
    "ldv2",         // 16
    "ossel",        // 17
    "fen2",         // 18
    "bruskkick",    // 19
    "bruskkick2",   // 20
    "quillo",       // 21
    "zep",          // 22
    "zep2",         // 23
    "thudra2",      // 24
    "thudra2",      // 25
    "Tetrin",       // 26
    "Tetrin2",      // 27
    "Ceranth3",     // 28
    "Fen2-X",       // 29
    "Strumvex",     // 30
    "BRUSK2",       // 31
    "Modrix",       // 32
    "Twangel",      // 33
    nullptr
};

// Icon words follow the embedded image names, not the layout extensions.
const char* const pluginIconWordsC[kCatalogueRowCount + 1] =
{
    "tarvel",       //  0
    "tarvel2",      //  1
    "ossel",        //  2
    "ossel_2",      //  3
    "ossel_3",      //  4
    "marauk",       //  5
    "marauk2",      //  6
    "marauk3",      //  7
    "marauk_pl",    //  8
    "thudra",       //  9
    "thudra",       // 10
    "thudra_bd",    // 11
    "thudra_bd",    // 12
    "brusk",        // 13
    "tq",           // 14
    "ldv",          // 15
    "ldv2",         // 16
    "ossel_le",     // 17
    "fen2",         // 18
    "brusk_kick",   // 19
    "brusk_kick2",  // 20
    "quillo",       // 21
    "zep",          // 22
    "zep2",         // 23
    "thudra2",      // 24
    "thudra2",      // 25
    "tetrin",       // 26
    "tetrin_ii",    // 27
    "ceranth3",     // 28
    "fen2x",        // 29
    "strumvex",     // 30
    "brusk2",       // 31
    "modrix",       // 32
    "twangel",      // 33
    nullptr
};

// Duplicated rows repeat the same number (9250 in rows 9 and 10), and rows 8 and 17 repeat those
// of rows 5 and 2, so edit such rows together. Each number is below the kMaxVar of its row.
const int kBankName[kCatalogueRowCount] =
{
     950,  128, 1661, 3940,  128,  630,  128,  128,  //  0 ..  7
     630, 9250, 9250, 3000, 3000,  765,  700,  630,  //  8 .. 15
     128, 1661,  128,  128,  128,  128,  128,  128,  // 16 .. 23
     128,  128,  128,  128,    0,  128,  128,  128,  // 24 .. 31
     128,  128                                       // 32 .. 33
};

// Each inner list fills the controls of one row in order, so the position inside a list matters as
// much as the row. A list that is too short still compiles and is padded with 0. Every entry is
// below the row's kMaxVar, for example 947 against 1024 in row 0, and rows 8 and 17 repeat the
// lists of rows 5 and 2.
const int easyParamsDefault[kCatalogueRowCount][kEasyControlCount] =
{
    {  946,  947,   29,   30,   28,   18,   19,   20,   23,    4,    5,    8 }, //  0
    { 1054, 1055,  279,  280,  281,   56,   58,   62,    6,    7,    8,   10 }, //  1
    {    1,    2,    3,    4,    5,    6,    7,    8,    9,   10,   11,   12 }, //  2
    {  280,  310,  330,  350,  112,  113,  115,  108,  122,  123,  124,  100 }, //  3
    { 1495, 1496, 1421,  643,  670,  688,  706,  111,  115,  116,  118,  120 }, //  4
    {   61,   62,   78,   64,   69,   70,   71,   73,   91,   92,   93,   95 }, //  5
    {   92,   93,   94,   96,   59,   68,   65,   67,   89, 1001, 1002, 1013 }, //  6
    {   92,   93,   94,   96,   59,   68,   65,   67,   89, 1001, 1002, 1013 }, //  7
    {   61,   62,   78,   64,   69,   70,   71,   73,   91,   92,   93,   95 }, //  8
    {   67,   70,   72,   73,   75,   76,   74,   77,   78,   10,   11,   12 }, //  9
    {   67,   70,   72,   73,   75,   76,   74,   77,   78,   10,   11,   12 }, // 10
    {   96,   98,  100,  101,  102,  103,    4,    5,    6,   28,   29,   30 }, // 11
    {   96,   98,  100,  101,  102,  103,    4,    5,    6,   28,   29,   30 }, // 12
    {   37,   38,   39,  694,   64,   65,   66,  709,   70,   71,   82,   83 }, // 13
    {   21,   22,   24,   29,   30,   31,   33,   28,   38,    5,    6,   63 }, // 14
    {   41,   42,   55,   44,   49,   50,   51,   53,   48,   60,   64,   67 }, // 15
    {   30,   31,   45,   36,   37,   38,   39,   41,   42,   43,   48,   51 }, // 16
    {    1,    2,    3,    4,    5,    6,    7,    8,    9,   10,   11,   12 }, // 17
    {   40,   41,   50,   16,   24,   25,   29,   36,    4,    5,    6,    8 }, // 18
    {    3,  294,   28,   36,   44,  395,   69,   77,   85,  496,  110,  118 }, // 19
    {    3,    5,   10,   29,   44,   46,   51,  111,   85,   87,   92,  111 }, // 20
    {   68,   69,   70,   73,   74,   75,   87,   88,    5,    6,    7,    9 }, // 21
    {  261,  262,   66,   67,   72,   79,   80,   86,    4,    5,    6,    7 }, // 22
    {   54,   55,   61,   67,   68,   74,    4,    5,    6,    7,  112,  314 }, // 23
    {    2,    6,    8,    4,    7,    9,   11,   12,   10,   13,   14,   15 }, // 24
    {    2,    6,    8,    4,    7,    9,   11,   12,   10,   13,   14,   15 }, // 25
    {    5,    6,    7,    9,   22,   25,   41,   44,   47,   55,   61,   69 }, // 26
    {    4,    5,    6,    8,   15,   18,   29,   32,   35,   43,   49,   57 }, // 27
    {   72,   80,   73,   81,   70,   71,  207,  208,  209,  217,  225,  241 }, // 28
    {   39,   40,   49,   16,   23,   24,   28,   35,    4,    5,    6,    7 }, // 29
    {   17,   18,   20,   25,   26,   27,   29,   24,   33,   75,   76,   77 }, // 30
    {   33,   56,   57,   61,   62,   63,   64,   65,    6,    7,    8,    9 }, // 31
    {   39,   41,   50,   51,   52,   53,   57,   58,   28,   30,   29,   63 }, // 32
    {   39,   38,   29,   70,   69,   60,  101,  100,   91,    6,    7,    8 }, // 33
};

// estimatedStateSize multiplies these numbers by four, so raising one raises the estimate for that
// product. The two spare zeros lie at indices 34 and 35, which isValidRow rejects, so that
// function does not read them.
const int kMaxVar[kCatalogueRowCount + 2] =
{
     1024,  2048,  2500,  4000,  4096,  1024,  1024,  4096,  //  0 ..  7
     1024, 10000, 10000,  4096,  4096,  1024,  1024,  1024,  //  8 .. 15
     1024,  2500,  1024,  2048,  2048,  1024,  1024,  1024,  // 16 .. 23
    32768, 32768,  1024,  1024,  1024,  1024,  2048,  2048,  // 24 .. 31
     1024,  1024,                                            // 32 .. 33
        0,     0                                             // spare, no row
};

// These constructors take no length and read up to the nullptr that ends each C table, so the
// terminator has to stay last. Duplicates are kept, which makes the index in the array equal to
// the row number.
const juce::StringArray pluginNames (pluginNamesC);
const juce::StringArray extNames    (extNamesC);

//==============================================================================
static bool isValidRow (int row) noexcept
{
    // The upper bound is exclusive: index 34 is the nullptr terminator in the name tables and lies
    // past the end of kBankName and easyParamsDefault.
    return row >= 0 && row < kCatalogueRowCount;
}

// The comparison is exact and case-sensitive, and the first match wins. "Thudra" therefore gives
// row 9 and never its duplicate 10, while an empty or unknown name gives -1.
int findCatalogueRow (const juce::String& productName) noexcept
{
    // Reads the C table rather than pluginNames so that it works even before
    // the string arrays have been constructed.
    for (int row = 0; row < kCatalogueRowCount; ++row)
        if (productName == pluginNamesC[row])
            return row;

    return -1;
}

bool isBankFolderInstrument (int row) noexcept
{
    // The row is tested before the shift because shifting by a negative count is undefined. Bit n
    // stands for row n, so the mask type needs at least 34 bits to cover row 33.
    return isValidRow (row) && ((kBankFolderInstruments >> row) & 1u) != 0;
}

// Grows linearly with the number of programs; an unknown row or a count of zero or less gives 0.
juce::int64 estimatedStateSize (int row, int numPrograms) noexcept
{
    if (! isValidRow (row) || numPrograms <= 0)
        return 0;

    // The casts keep the product in 64 bits. Row 24 gives 4 * 32768 + 32 = 131104 per program, and
    // 16384 programs make 2148007936, which is already more than a 32-bit int can hold. Row 9 with
    // 128 programs gives 40032 * 128 = 5124096.
    return (4 * (juce::int64) kMaxVar[row] + 32) * (juce::int64) numPrograms;
}

// Builds the name from the icon word, not the product name: row 3 gives "ico_ossel_2_png". A bad
// row gives an empty string, so callers can test for that.
juce::String pluginIconName (int row)
{
    if (! isValidRow (row))
        return {};

    return juce::String ("ico_") + pluginIconWordsC[row] + "_png";
}

// Uses the same icon word as pluginIconName, so a changed word affects both images: row 3 gives
// "ico_gray_ossel_2_png".
juce::String pluginGrayIconName (int row)
{
    if (! isValidRow (row))
        return {};

    return juce::String ("ico_gray_") + pluginIconWordsC[row] + "_png";
}

// Reads at most count values and stops at the first one that is not a character code, so a shorter
// text needs no separate length. The caller must supply count readable floats unless an earlier
// value ends the text.
juce::String textFromParameterCodes (const float* values, int count)
{
    if (values == nullptr || count <= 0)
        return {};

    juce::String text;

    for (int i = 0; i < count; ++i)
    {
        // Instruments store one character per parameter as code / 256. Working
        // in double and testing the range before truncating keeps NaN, infinity
        // and huge values from reaching an undefined float-to-int conversion.
        const double scaled = (double) values[i] * 255.9;

        // The condition is written as a negated range because comparisons with NaN are false, so
        // NaN also ends the text. A value of 0.3 scales to 76.77 and is cut to 76, the letter L; 0
        // falls below 32 and ends the text, and 0.6 scales to 153.54 and does the same.
        if (! (scaled >= 32.0 && scaled < 128.0))
            break;

        text += juce::String::charToString ((juce::juce_wchar) (int) scaled);
    }

    return text;
}

// The pointer has to refer to the first character of the name, with up to kBankNameLength values
// behind it. Null gives an empty string through the check in textFromParameterCodes.
juce::String bankNameFromParameterValues (const float* values38)
{
    return textFromParameterCodes (values38, kBankNameLength);
}
