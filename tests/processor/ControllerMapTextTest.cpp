/*
 * Checks the text form of the controller map, a run of 128 float parameters, by moving it out
 * through getZMR and in through setZMR. Tests write parameters or lines, then compare the stored
 * floats, or the text read back, with integer targets. A snapshot from storedValues, taken after
 * the map is filled and before setZMR, shows whether parameters outside the map moved.
 */
#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "support/ProcessorFixture.h"

#include <vector>

namespace
{

// Target 0 sits at 0.5 and each step is 1/65536, so -32767 gives 1/65536 and 32767 gives
// 65535/65536. A float holds all these values exactly, which is why the tests can compare with
// EXPECT_EQ.
float entryFor (int target) { return (float) target / 65536.0f + 0.5f; }

class ControllerMapText : public ProcessorFixture
{
protected:
    // 0.5 is target 0, so each entry then reads as "0".
    void clearMap()
    {
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            processor.setParameter (PARAM_ZMR_MAP + n, 0.5f);
    }

    juce::Array<juce::String> mapText()
    {
        // getZMR appends, so a fresh array is needed for line n to belong to entry n.
        juce::Array<juce::String> lines;
        processor.getZMR (&lines);
        return lines;
    }

    // Every index outside the map is as it was.
    void expectOnlyMapChanged (const std::vector<float>& before)
    {
        for (auto i : changedSince (before))
            EXPECT_TRUE (i >= PARAM_ZMR_MAP && i < PARAM_ZMR_MAP + NUM_ZMR_ENTRIES) << i;
    }
};

} // namespace

//==============================================================================
TEST_F (ControllerMapText, MapReadsAsOneDecimalLinePerController)
{
    clearMap();
    processor.setParameter (PARAM_ZMR_MAP + 7, entryFor (1));
    processor.setParameter (PARAM_ZMR_MAP + 10, entryFor (-5));
    processor.setParameter (PARAM_ZMR_MAP + 126, 1.0f);    // reads one above the largest target
    processor.setParameter (PARAM_ZMR_MAP + 127, 0.0f);

    // The lines are appended to what the array holds.
    juce::Array<juce::String> lines { "kept" };
    processor.getZMR (&lines);

    ASSERT_EQ (lines.size(), 1 + NUM_ZMR_ENTRIES);
    EXPECT_EQ (lines[0], "kept");

    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
    {
        SCOPED_TRACE (n);
        // The ends of the parameter range lie one step outside the targets: (1.0 - 0.5) * 65536 =
        // 32768 and (0.0 - 0.5) * 65536 = -32768.
        const char* expected = n == 7 ? "1" : n == 10 ? "-5" : n == 126 ? "32768" : n == 127 ? "-32768" : "0";
        EXPECT_EQ (lines[1 + n], expected);
    }

    // 32768 is out of range: set back, it becomes the largest target.
    juce::StringArray back;
    // Starts at 1 to leave out "kept", which would shift every entry by one.
    for (int n = 1; n <= NUM_ZMR_ENTRIES; ++n)
        back.add (lines[n]);
    processor.setZMR (back, back.size());
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 126), entryFor (32767));
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 127), entryFor (-32767));
    EXPECT_EQ (stored (PARAM_ZMR_MAP + 10), entryFor (-5));
}

TEST_F (ControllerMapText, EachLineIsReadAsItsLeadingInteger)
{
    struct Case { const char* line; int target; };
    // Leading whitespace and one sign are accepted, digits count up to the first other character,
    // and no digits give 0. Results are limited to ±32767, even past 32 bits: 2147483648 must not
    // wrap to a negative target.
    const std::vector<Case> cases = {
        { "12",                     12 },
        { "-5",                     -5 },
        { "+7",                     7 },
        { "abc",                    0 },
        { "",                       0 },
        { " 12xyz",                 12 },
        { "\t\r -3 4",              -3 },
        { "0x10",                   0 },
        { "1e3",                    1 },
        { "- 5",                    0 },
        { "32767",                  32767 },
        { "40000",                  32767 },
        { "-40000",                 -32767 },
        { "99999999999999999999",   32767 },
        { "-99999999999999999999",  -32767 },
        { "2147483648",             32767 },
        { "-2147483649",            -32767 },
    };

    juce::StringArray lines;
    for (auto& c : cases)
        lines.add (c.line);

    clearMap();
    const auto before = storedValues();
    processor.setZMR (lines, lines.size());

    for (int k = 0; k < (int) cases.size(); ++k)
    {
        SCOPED_TRACE (cases[(size_t) k].line);
        EXPECT_EQ (stored (PARAM_ZMR_MAP + k), entryFor (cases[(size_t) k].target));
    }

    expectOnlyMapChanged (before);
}

TEST_F (ControllerMapText, OnlyTheFirstCountLinesAndNoMoreThanTheMapAreUsed)
{
    // setEntries is the smallest of lines, count and 128, and 0 for a negative count.
    struct Case { const char* name; int lines; int count; int setEntries; };
    const std::vector<Case> cases = {
        { "fewer lines than entries",        3,   3,   3 },
        { "count below the lines",           10,  4,   4 },
        { "file ended by a line break",      129, 129, 128 },
        { "count above the lines",           5,   128, 5 },
        { "count far above the map",         200, 100000, 128 },
        { "no count",                        10,  0,   0 },
        { "negative count",                  10,  -3,  0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Refilled for each case, as the processor is shared. Values from 1000 up differ from the
        // lines' 1 to 128, so an untouched entry can be told from a written one.
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            processor.setParameter (PARAM_ZMR_MAP + n, entryFor (1000 + n));

        juce::StringArray lines;
        for (int k = 0; k < c.lines; ++k)
            lines.add (juce::String (k + 1));
        if (c.lines == 129)
            lines.set (128, {});   // the empty line after the last line break

        const auto before = storedValues();
        processor.setZMR (lines, c.count);

        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        {
            SCOPED_TRACE (n);
            EXPECT_EQ (stored (PARAM_ZMR_MAP + n), entryFor (n < c.setEntries ? n + 1 : 1000 + n));
        }

        expectOnlyMapChanged (before);
    }
}

TEST_F (ControllerMapText, EveryTargetSurvivesTextAndBack)
{
    juce::StringArray wrong;

    // 512 blocks of 128 cover the 65535 targets. The last starts at 32641, so its final line would
    // be 32768 and jmin repeats 32767 instead.
    for (int start = -32767; start <= 32767; start += NUM_ZMR_ENTRIES)
    {
        juce::StringArray lines;
        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            lines.add (juce::String (juce::jmin (start + n, 32767)));

        // Each block writes all 128 entries, so nothing needs clearing in between.
        processor.setZMR (lines, lines.size());
        auto text = mapText();

        for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
            if (text[n] != lines[n])
                wrong.add (lines[n] + " -> " + text[n]);
    }

    // Mismatches are gathered into one failure; wrong[0] is evaluated just when there is one.
    EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " targets changed, first: " << wrong[0];
}
