#include <gtest/gtest.h>

#include "params/ParameterEncoding.h"
#include "params/SharedTables.h"
#include "support/ProcessorFixture.h"

#include <set>
#include <thread>
#include <vector>

// A layer's twelve Easy controls: following the hosted instrument, the
// catalogue's defaults and the layout-file lines.

namespace
{

float assignValue (int hostedIndex) { return ParameterEncoding::encodeIndex (hostedIndex); }

// What the fake instruments hold in parameter i before a test changes it.
float hostedValue (int i) { return 0.001f * (float) ((i * 37) % 1000); }

class EasyParameters : public ProcessorFixture
{
protected:
    void SetUp() override { stopTimers(); }

    // A fake instrument in layer L that the layer listens to, as a load leaves it.
    FakeInstrument& host (int L, int numParameters, const juce::String& name = "Fake Instrument")
    {
        juce::StringArray names;
        for (int i = 0; i < numParameters; ++i)
            names.add ("P" + juce::String (i));

        auto& fake = loadInstrument (L, names);

        for (int i = 0; i < numParameters; ++i)
            fake.setValueOf (i, hostedValue (i));

        fake.addListener (&layer (L));
        layer (L).pluginName = name;

        // The processor's defaults assign the controls; start from none.
        for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
            assign (L, k, 0);

        return fake;
    }

    static int easyValue (int L, int k)  { return layerBase (L) + LAYER_EASY_VALUE + k; }
    static int easyAssign (int L, int k) { return layerBase (L) + LAYER_EASY_ASSIGN + k; }

    void assign (int L, int k, int hostedIndex) { processor.setParameter (easyAssign (L, k), assignValue (hostedIndex)); }

    // Aims multi-control slot s at Easy value k of layer L.
    void aimSlot (int s, int L, int k)
    {
        const int menuId = 18 * L + 6 + k + 1;
        processor.setParameter (PARAM_MULTI_TARGET + s, assignValue (menuId));
        ASSERT_EQ (processor.multiControlTarget[(size_t) s].load(), easyValue (L, k));
    }

    std::vector<float> instrumentValues (const FakeInstrument& fake) const
    {
        std::vector<float> v;
        for (int i = 0; i < fake.getParameters().size(); ++i)
            v.push_back (fake.valueOf (i));
        return v;
    }

    void resetEditedFlags()
    {
        processor.presetEdited = false;
        processor.editStateChanged = false;
    }
};

//==============================================================================
// Following the instrument

TEST_F (EasyParameters, HostedChangeReachesTheFirstControlOnThatParameterAndThePollTheRest)
{
    auto& fake = host (0, 20);
    assign (0, 3, 5);
    assign (0, 7, 5);
    assign (0, 9, 6);
    layer (0).timerCallback();   // the first poll takes note of the program
    layer (0).refreshUI = false;
    resetEditedFlags();
    HostEventLog log (processor);

    fake.automate (5, 0.8f);

    EXPECT_EQ (stored (easyValue (0, 3)), 0.8f);
    EXPECT_EQ (stored (easyValue (0, 7)), hostedValue (5));
    EXPECT_EQ (stored (easyValue (0, 9)), hostedValue (6));
    EXPECT_EQ (log.count (HostEventLog::Kind::value, easyValue (0, 3)), 1);
    EXPECT_EQ (log.events.size(), 1u);
    EXPECT_TRUE (processor.presetEdited);
    EXPECT_TRUE (processor.editStateChanged);

    // The next polling tick brings the second control up, telling nobody.
    layer (0).timerCallback();

    EXPECT_EQ (stored (easyValue (0, 7)), 0.8f);
    EXPECT_EQ (log.events.size(), 1u);
    EXPECT_FALSE (layer (0).refreshUI);

    // A value the instrument reports out of range is stored clamped.
    fake.automate (6, 1.5f);
    EXPECT_EQ (stored (easyValue (0, 9)), 1.0f);
}

TEST_F (EasyParameters, ReportsThatNoControlUsesChangeNothing)
{
    struct Case
    {
        const char* what;
        int assignment, reported;
    };

    const std::vector<Case> cases {
        { "no assignment", 0, 0 },
        { "assigned elsewhere", 4, 6 },
        { "assignment at the parameter count", 20, 20 },
        { "assignment far past the instrument", 32767, 32767 },
        { "negative assignment", -3, -3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& fake = host (0, 20);
        for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
            assign (0, k, k == 0 ? c.assignment : 0);
        processor.setParameter (easyValue (0, 0), 0.25f);
        resetEditedFlags();
        clearChangeFlags();
        const auto before = storedValues();
        HostEventLog log (processor);

        layer (0).audioProcessorParameterChanged (&fake, c.reported, 0.9f);
        layer (0).updateEasyParameters();

        EXPECT_TRUE (changedSince (before).empty());
        EXPECT_TRUE (log.events.empty());
        EXPECT_FALSE (processor.presetEdited);
    }
}

TEST_F (EasyParameters, ReportsFromAnInstrumentTheLayerNoLongerHoldsAreIgnored)
{
    auto& fake = host (0, 20);
    assign (0, 0, 5);

    FakeInstrument stale (juce::StringArray { "A", "B", "C", "D", "E", "F" });
    const auto before = storedValues();

    layer (0).audioProcessorParameterChanged (&stale, 5, 0.9f);
    layer (0).audioProcessorParameterChanged (nullptr, 5, 0.9f);

    EXPECT_TRUE (changedSince (before).empty());

    fake.automate (5, 0.9f);
    EXPECT_EQ (stored (easyValue (0, 0)), 0.9f);
}

TEST_F (EasyParameters, ReportsFromAnotherThreadAreMirrored)
{
    // An instrument may report from its audio thread.
    auto& fake = host (2, 20);
    assign (2, 1, 12);

    std::thread audio ([&fake] { fake.automate (12, 0.6f); });
    audio.join();

    EXPECT_EQ (stored (easyValue (2, 1)), 0.6f);
    EXPECT_TRUE (processor.presetEdited);
}

//==============================================================================
// An instrument that answers writes with change reports of its own

TEST_F (EasyParameters, InstrumentAnsweringEveryWriteEndsTheChainAfterOneRound)
{
    auto& fake = host (1, 20);
    assign (1, 2, 5);
    assign (1, 8, 5);
    fake.reportEveryWrite();

    // Its own panel: the Easy value follows and the host hears of it once.
    {
        HostEventLog log (processor);
        fake.automate (5, 0.7f);

        EXPECT_EQ (stored (easyValue (1, 2)), 0.7f);
        EXPECT_EQ (fake.valueOf (5), 0.7f);
        EXPECT_EQ (log.count (HostEventLog::Kind::value, easyValue (1, 2)), 1);
        EXPECT_EQ (log.events.size(), 1u);

        // The next change on the same thread is mirrored as well.
        fake.automate (5, 0.2f);
        EXPECT_EQ (stored (easyValue (1, 2)), 0.2f);
        EXPECT_EQ (log.events.size(), 2u);
    }

    // The Easy knob: the instrument takes the value and its answer is not
    // passed on to the host a second time.
    {
        HostEventLog log (processor);
        processor.setParameterNotifyingHost (easyValue (1, 2), 0.4f);

        EXPECT_EQ (fake.valueOf (5), 0.4f);
        EXPECT_EQ (stored (easyValue (1, 2)), 0.4f);
        EXPECT_EQ (log.events.size(), 1u);
    }

    // A new assignment takes up the hosted value without bouncing either.
    processor.setParameter (easyAssign (1, 4), assignValue (9));
    EXPECT_EQ (stored (easyValue (1, 4)), hostedValue (9));
    EXPECT_EQ (fake.valueOf (9), hostedValue (9));
}

TEST_F (EasyParameters, InstrumentAnsweringWithValuesOfItsOwnEndsTheChainAfterOneRound)
{
    // Each write is answered with a slightly different value, so no two values
    // ever agree: only refusing the answer to our own write-back ends it.
    constexpr float drift = 1.0e-6f;
    auto& fake = host (1, 20);
    assign (1, 2, 5);
    fake.reportEveryWrite (drift);
    HostEventLog log (processor);

    fake.automate (5, 0.5f);

    const float reported = 0.5f + drift;
    EXPECT_EQ (stored (easyValue (1, 2)), reported);
    EXPECT_EQ (fake.valueOf (5), reported);
    EXPECT_EQ (log.events.size(), 1u);

    // The Easy knob's write is answered once and that answer is mirrored; the
    // answer to the mirror's write-back is not.
    processor.setParameter (easyValue (1, 2), 0.3f);
    EXPECT_EQ (stored (easyValue (1, 2)), 0.3f + drift);
    EXPECT_EQ (fake.valueOf (5), 0.3f + drift);
}

//==============================================================================
// Fetching

TEST_F (EasyParameters, FetchReadsTheInstrumentSilentlyAndUpdatesTheMultiControls)
{
    auto& fake = host (0, 20);
    host (1, 20);
    assign (0, 0, 5);
    assign (0, 4, 11);
    assign (0, 5, 0);
    assign (0, 6, 20);
    processor.setParameter (easyValue (0, 5), 0.31f);
    processor.setParameter (easyValue (0, 6), 0.32f);

    aimSlot (2, 0, 4);
    aimSlot (3, 1, 4);
    processor.multiControlValue[2] = 0.123f;
    processor.multiControlValue[3] = 0.456f;

    fake.setValueOf (5, 0.55f);
    fake.setValueOf (11, 0.66f);
    clearChangeFlags();
    resetEditedFlags();
    layer (0).refreshUI = false;
    HostEventLog log (processor);

    // The instrument reports a change of its own, as after a program change.
    fake.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));

    EXPECT_EQ (stored (easyValue (0, 0)), 0.55f);
    EXPECT_EQ (stored (easyValue (0, 4)), 0.66f);
    EXPECT_EQ (stored (easyValue (0, 5)), 0.31f);   // no assignment
    EXPECT_EQ (stored (easyValue (0, 6)), 0.32f);   // past the instrument
    EXPECT_EQ (processor.multiControlValue[2].load(), 0.66f);
    EXPECT_EQ (processor.multiControlValue[3].load(), 0.456f);   // another layer's
    EXPECT_TRUE (layer (0).refreshUI);

    EXPECT_TRUE (log.events.empty());
    EXPECT_FALSE (processor.presetEdited);
    for (int i = 0; i < NUM_PARAMETERS; ++i)
        ASSERT_EQ (processor.parameterChanged[(size_t) i].load(), 0) << i;

    // A later edit by the user reaches the host as usual.
    processor.setParameterNotifyingHost (easyValue (0, 0), 0.1f);
    EXPECT_EQ (log.count (HostEventLog::Kind::value, easyValue (0, 0)), 1);
    EXPECT_EQ (fake.valueOf (5), 0.1f);
}

TEST_F (EasyParameters, PollingTickRefreshesOnlyALoadedLayerAtRest)
{
    auto& fake = host (0, 20);
    assign (0, 0, 5);
    fake.setValueOf (5, 0.9f);

    layer (0).loading = true;
    layer (0).timerCallback();
    EXPECT_EQ (stored (easyValue (0, 0)), hostedValue (5));

    layer (0).loading = false;
    layer (0).timerCallback();
    EXPECT_EQ (stored (easyValue (0, 0)), 0.9f);
}

TEST_F (EasyParameters, UpdatingAnEmptyLayerChangesNothing)
{
    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        assign (1, k, k + 1);

    aimSlot (5, 1, 3);
    processor.multiControlValue[5] = 0.777f;
    const auto before = storedValues();

    layer (1).updateEasyParameters();

    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_EQ (processor.multiControlValue[5].load(), 0.777f);
    EXPECT_FALSE (layer (1).refreshUI);
}

//==============================================================================
// Defaults

TEST_F (EasyParameters, DefaultsComeFromTheInstrumentsCatalogueRow)
{
    const int row = findCatalogueRow ("Tarvel");
    ASSERT_GE (row, 0);

    // 947 parameters: the default on parameter 946 is in use, the one on 947 is not.
    auto& fake = host (3, 947, "Tarvel");
    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        processor.setParameter (easyValue (3, k), 0.5f);
    layer (3).refreshUI = false;

    layer (3).setEasyDefaults();

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
    {
        SCOPED_TRACE (k);
        const int d = easyParamsDefault[row][k];
        EXPECT_EQ (stored (easyAssign (3, k)), assignValue (d));
        EXPECT_EQ (stored (easyValue (3, k)), d < 947 ? hostedValue (d) : 0.0f);
    }

    EXPECT_EQ (easyParamsDefault[row][1], 947);
    EXPECT_EQ (fake.valueOf (946), hostedValue (946));
    EXPECT_TRUE (layer (3).refreshUI);

    // An instrument outside the catalogue keeps its controls.
    host (2, 20, "Zorvane");
    assign (2, 0, 7);
    const auto before = storedValues();

    layer (2).setEasyDefaults();

    EXPECT_TRUE (changedSince (before).empty());
    EXPECT_TRUE (layer (2).refreshUI);
}

//==============================================================================
// Layout-file lines

TEST_F (EasyParameters, LayoutLinesRoundTrip)
{
    auto& fake = host (2, 40, "Tarvel");
    const std::vector<int> assignments { 5, 0, -3, 39, 40, 32767, -32767, 1, 12, 12, 7, 38 };
    const juce::StringArray expectedLines { "5", "0", "-3", "39", "40", "32767", "-32767", "1", "12", "12", "7", "38" };

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        assign (2, k, assignments[(size_t) k]);

    const auto saved = storedValues();

    juce::StringArray lines { "kept" };
    layer (2).getEasyParameters (lines);

    ASSERT_EQ (lines.size(), 13);
    EXPECT_EQ (lines[0], "kept");
    lines.remove (0);
    EXPECT_EQ (lines, expectedLines);

    // Read back as the layer page does: the empty piece after the last
    // carriage return comes along as a thirteenth line.
    layer (2).setEasyDefaults();

    auto fileLines = lines;
    fileLines.add ({});
    layer (2).setEasyParameters (fileLines, fileLines.size());

    for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
        EXPECT_EQ (stored (easyAssign (2, k)), saved[(size_t) easyAssign (2, k)]) << k;

    // The assignments in use took up the hosted values.
    EXPECT_EQ (stored (easyValue (2, 0)), fake.valueOf (5));
    EXPECT_EQ (stored (easyValue (2, 3)), fake.valueOf (39));

    // An instrument outside the catalogue gives no lines.
    layer (2).pluginName = "Zorvane";
    juce::StringArray none;
    layer (2).getEasyParameters (none);
    EXPECT_TRUE (none.isEmpty());
}

TEST_F (EasyParameters, BadLayoutLinesAreReadLikeAtoiAndClamped)
{
    host (1, 40, "Tarvel");

    struct Case
    {
        const char* line;
        int assignment;
    };

    const std::vector<Case> cases {
        { "12abc", 12 },
        { "abc", 0 },
        { "", 0 },
        { "  \t-3", -3 },
        { "+7", 7 },
        { "\n5", 5 },          // a CR LF file split at the carriage returns
        { "3.9", 3 },
        { "0x10", 0 },
        { " 4 5", 4 },
        { "- 6", 0 },
        { "99999999999999999999", 32767 },
        { "-40000", -32767 },
    };

    juce::StringArray lines;
    for (const auto& c : cases)
        lines.add (c.line);

    layer (1).setEasyParameters (lines, lines.size());

    for (int k = 0; k < (int) cases.size(); ++k)
        EXPECT_EQ (stored (easyAssign (1, k)), assignValue (cases[(size_t) k].assignment)) << cases[(size_t) k].line;
}

TEST_F (EasyParameters, OnlyTheLinesGivenAndOnlyTheFirstTwelveAreUsed)
{
    auto& fake = host (1, 40, "Tarvel");
    auto& other = host (2, 40, "Tarvel");

    auto resetAssignments = [this]
    {
        for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
            assign (1, k, 30 + k);
    };

    juce::StringArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.add (juce::String (i + 1));

    struct Case
    {
        const char* what;
        int lines, count, applied;
    };

    const std::vector<Case> cases {
        { "five lines", 5, 5, 5 },
        { "count below the lines", 20, 3, 3 },
        { "count above the lines", 4, 12, 4 },
        { "twenty lines", 20, 20, 12 },
        { "no lines", 0, 0, 0 },
        { "negative count", 20, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        resetAssignments();
        const auto before = storedValues();
        const auto hostedBefore = instrumentValues (fake);
        const auto otherBefore = instrumentValues (other);

        juce::StringArray lines (twenty);
        lines.removeRange (c.lines, 20);
        layer (1).setEasyParameters (lines, c.count);

        for (int k = 0; k < NUM_EASY_CONTROLS; ++k)
            EXPECT_EQ (stored (easyAssign (1, k)), assignValue (k < c.applied ? k + 1 : 30 + k)) << k;

        // Nothing but this layer's Easy controls moved, and no instrument.
        for (int index : changedSince (before))
        {
            const int o = index - layerBase (1);
            EXPECT_TRUE (o >= LAYER_EASY_VALUE && o < LAYER_EASY_ASSIGN + NUM_EASY_CONTROLS) << index;
        }

        EXPECT_EQ (instrumentValues (fake), hostedBefore);
        EXPECT_EQ (instrumentValues (other), otherBefore);
    }
}

} // namespace

//==============================================================================
// A MIDI controller mapped to an Easy control writes it on the audio thread,
// where talking to the instrument could wait on the instrument's own lock. The
// write is marked there and carried out by the layer's timer.
TEST_F (EasyParameters, AudioThreadWritesReachTheInstrumentThroughTheTimer)
{
    auto& fake = host (0, 20);
    assign (0, 2, 7);
    const float before = fake.valueOf (7);

    // A controller mapped to Easy value 3 of layer 0.
    const int cc = 21;
    processor.setParameter (PARAM_ZMR_MAP + cc, assignValue (easyValue (0, 2)));
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, 127), 0);
    processor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (processor.getParameter (easyValue (0, 2)), 1.0f);
    EXPECT_EQ (fake.valueOf (7), before);   // not touched on the audio thread
    EXPECT_NE (layer (0).pendingEasyValueWrites.load(), 0u);

    layer (0).timerCallback();

    EXPECT_EQ (fake.valueOf (7), 1.0f);
    EXPECT_EQ (layer (0).pendingEasyValueWrites.load(), 0u);
}

TEST_F (EasyParameters, AudioThreadAssignmentsTakeUpTheHostedValueThroughTheTimer)
{
    auto& fake = host (0, 20);
    fake.setValueOf (9, 0.25f);

    // A controller mapped to Easy assignment 1 of layer 0; value 0 decodes to
    // none, so map the assignment directly and let the block write it.
    processor.setParameter (PARAM_ZMR_MAP + 30, assignValue (easyAssign (0, 0)));
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, 64), 0);
    processor.processBlock (buffer, midi);

    EXPECT_NE (layer (0).pendingEasyAssignments.load(), 0u);

    // The controller wrote 64/127 into the assignment, which decodes to a
    // hosted index near the middle of the range: beyond this instrument, so
    // the timer leaves the Easy value as it is. Put a valid one in its place
    // as the audio thread would and serve it.
    processor.parameterValues[(size_t) easyAssign (0, 0)] = assignValue (9);
    layer (0).timerCallback();

    EXPECT_FLOAT_EQ (processor.getParameter (easyValue (0, 0)), 0.25f);
    EXPECT_EQ (layer (0).pendingEasyAssignments.load(), 0u);
}
