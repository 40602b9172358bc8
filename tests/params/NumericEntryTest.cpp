/*
 * Drives numeric entry from prompt to stored value without opening a window. The fixture's
 * scripted dialogs hold a queued answer and record each prompt shown; setParameterNumericValue
 * takes the answer, converts it to the 0 to 1 range and writes it. Most cases are rows of one
 * table, run through enter(), while the last test calls the integer reader directly.
 */
#include <gtest/gtest.h>

#include "params/NumericEntry.h"
#include "support/ProcessorFixture.h"

#include <climits>
#include <string>

// "Set Value": the dialog a knob opens, its hint and starting text in the
// parameter's own units, and what a typed answer writes.

namespace
{

class NumericEntryDialog : public ProcessorFixture
{
protected:
    // Sets a parameter, opens the entry with a scripted answer (or a cancel)
    // and returns the parameter's value afterwards.
    float enter (int index, float start, const char* typed)
    {
        // The starting value goes in before the flags are cleared, so that afterwards they tell
        // only what the entry did.
        processor.setParameter (index, start);
        processor.presetEdited = false;
        processor.editStateChanged = false;
        // Forgets earlier prompts, since a test may call this more than once and then look at the
        // latest.
        dialogs.clear();

        // A null pointer stands for the cancel button, an empty string for confirming with nothing
        // typed. The answer has to be queued before the call below asks for it.
        if (typed == nullptr)
            dialogs.queueTextCancel();
        else
            dialogs.queueText (typed);

        processor.setParameterNumericValue (index);
        return processor.getParameter (index);
    }

    // Needs at least one shown dialog, because back() on an empty list is undefined. The row test
    // asserts the count first for this reason.
    const ScriptedDialogs::Shown& prompt() const { return dialogs.shown().back(); }
};

// One dialog round: start and expected are stored values from 0 to 1, while hint, initialText and
// typed are in the units the user sees.
struct EntryRow
{
    const char* name;
    int index;
    float start;
    const char* hint;
    const char* initialText;
    const char* typed;
    float expected;
};

class NumericEntryRows : public NumericEntryDialog, public ::testing::WithParamInterface<EntryRow> {};

TEST_P (NumericEntryRows, TypedTextBecomesTheValue)
{
    const auto& row = GetParam();
    const float value = enter (row.index, row.start, row.typed);

    ASSERT_EQ (dialogs.shown().size(), 1u);
    EXPECT_EQ (prompt().kind, ScriptedDialogs::Kind::text);
    EXPECT_EQ (prompt().title, "Set new value");
    EXPECT_EQ (prompt().message, row.hint);
    EXPECT_EQ (prompt().initialText, row.initialText);
    // The expected numbers are rounded to six decimals, hence the tolerance.
    EXPECT_NEAR (value, row.expected, 2.0e-6f);
}

constexpr int layerVolume = PARAM_LAYER_BASE + LAYER_VOLUME;
constexpr int layerPan = PARAM_LAYER_BASE + LAYER_PAN;
// Layers and sends count from 0 here, so this is the second send of the third layer.
constexpr int layer2Send = PARAM_LAYER_BASE + 2 * LAYER_BLOCK_SIZE + LAYER_FX_SEND + 1;

// For gains, -6 dB is a factor of 0.501187; a quarter of it is 0.125297, whose cube root is
// 0.500395. Text without a number reads as 0 dB, giving 0.629961. Clamping acts on the result, not
// on the decibels: +12 gives 0.998420 and only more reaches 1, while -100 still leaves 0.013572.
// Pans use (x + 100) / 200, so 50 becomes 0.75.
const EntryRow entryRows[] {
    // Gains: decibels through the law 4·v³.
    { "MasterMinus6", PARAM_MASTER_VOLUME, 0.63f, "-100 to +12", "0", "-6", 0.500395f },
    { "MasterPlus12", PARAM_MASTER_VOLUME, 0.63f, "-100 to +12", "0", "+12", 0.998420f },
    { "MasterPlus20Clamps", PARAM_MASTER_VOLUME, 0.63f, "-100 to +12", "0", "20", 1.0f },
    { "MasterMinus100", PARAM_MASTER_VOLUME, 0.63f, "-100 to +12", "0", "-100", 0.013572f },
    { "LettersAreUnity", PARAM_MASTER_VOLUME, 0.5f, "-100 to +12", "-6", "abc", 0.629961f },
    { "LeadingSpacesAndTail", layerVolume, 0.63f, "-100 to +12", "0", "  -6 dB", 0.500395f },
    { "HugeNumberSaturates", layerVolume, 0.63f, "-100 to +12", "0", "99999999999999999999", 1.0f },
    { "HugeNegativeSaturates", layer2Send, 0.63f, "-100 to +12", "0", "-99999999999999999999", 0.0f },
    // Pans and depths: −100 .. +100.
    { "PanLeft", layerPan, 0.5f, "-100 to +100", "0", "-100", 0.0f },
    { "PanHalfRight", layerPan, 0.5f, "-100 to +100", "0", "50", 0.75f },
    { "PanBeyond", layerPan, 0.5f, "-100 to +100", "0", "300", 1.0f },
    { "DepthStartText", PARAM_MULTI_DEPTH + 5, 0.25f, "-100 to +100", "-50", "25", 0.625f },
    // Faders: 0 .. 100, a floating division.
    { "Fader", PARAM_MULTI_FADER, 0.3f, "0 to 100", "30", "55", 0.55f },
    // Everything else: the plain value.
    { "EffectParameter", 1220, 0.25f, "0 to 1", "0.25", "0.7", 0.7f },
    { "EffectParameterClamps", 1220, 0.25f, "0 to 1", "0.25", "2", 1.0f },
    { "PlainNotANumber", 1220, 0.25f, "0 to 1", "0.25", "x0.5", 0.0f },
    { "LayerPlain", PARAM_LAYER_BASE + 3 * LAYER_BLOCK_SIZE + 60, 1.0f, "0 to 1", "1", "0.125", 0.125f },
};

// GoogleTest builds the test names from this, so each row's name must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (NumericEntry, NumericEntryRows, ::testing::ValuesIn (entryRows),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (NumericEntryDialog, CancelOrEmptyChangesNothing)
{
    // The cast gives both list elements one type; with a bare nullptr the list would not compile.
    for (const char* typed : { (const char*) nullptr, "" })
    {
        EXPECT_EQ (enter (1220, 0.25f, typed), 0.25f);
        EXPECT_FALSE (processor.presetEdited.load());
        EXPECT_FALSE (processor.editStateChanged.load());
    }
}

TEST_F (NumericEntryDialog, AChangeMarksThePresetEditedExceptTheMasterVolume)
{
    enter (1220, 0.25f, "0.5");
    EXPECT_TRUE (processor.presetEdited.load());
    EXPECT_TRUE (processor.editStateChanged.load());

    // enter() lowers the flags first, so this cannot be a leftover of the change above.
    enter (PARAM_MASTER_VOLUME, 0.63f, "-6");
    EXPECT_FALSE (processor.presetEdited.load());

    // The same value again marks nothing.
    enter (1220, 0.5f, "0.5");
    EXPECT_FALSE (processor.presetEdited.load());
}

TEST_F (NumericEntryDialog, IndicesWithoutAnEntryOpenNoDialog)
{
    // Mixes indices within the table that have no entry with ones at or beyond its ends.
    for (int index : { 0, 2, PARAM_EDITED, 150, 199, 999, NUM_HOST_PARAMETERS, NUM_PARAMETERS, -1, 100000 })
    {
        SCOPED_TRACE (index);
        dialogs.clear();
        processor.setParameterNumericValue (index);
        EXPECT_TRUE (dialogs.shown().empty());
    }
}

TEST (NumericEntryText, IntegerReadingSaturates)
{
    struct Row { const char* text; int expected; };
    // Reading stops at the first character that does not fit, so "  -7x" is -7 and a lone sign is
    // 0. 2147483648 is one more than an int holds and must stop at INT_MAX, not wrap to a negative
    // number.
    const Row rows[] { { "42", 42 },          { "  -7x", -7 },         { "+3", 3 },
                       { "abc", 0 },          { "", 0 },               { "-", 0 },
                       { "2147483647", INT_MAX }, { "2147483648", INT_MAX }, { "-2147483648", INT_MIN },
                       { "-99999999999999999999999", INT_MIN } };
    for (const auto& row : rows)
        EXPECT_EQ (NumericEntry::readInteger (row.text), row.expected) << row.text;
}

} // namespace
