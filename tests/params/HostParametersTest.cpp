/*
 * Checks what a plugin host sees of the processor: the parameter list, names, texts, values and
 * change events. Tests write either through a host-side parameter or through the processor's own
 * calls, then compare the stored value, the edited flags and the events caught by a HostEventLog.
 * A log hears what happens after it is constructed, so each test builds it once its setup is done
 * and just before the write under test. The gesture tests also share gestureActive, a per-index
 * mark that a drag is open, which decides whether a write sends its own begin and end.
 */
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"

#include <vector>

namespace
{

using Kind = HostEventLog::Kind;

class HostParameters : public ProcessorFixture
{
protected:
    // Both flags stay set once a write has raised them, and the table tests reuse one processor
    // for all their rows. Without this reset a row that expects no edit would fail because of the
    // row before it.
    void clearEditedFlags()
    {
        processor.presetEdited = false;
        processor.editStateChanged = false;
    }

    // Drops the values and keeps the order, so a whole sequence of events can be compared with one
    // expected list.
    static std::vector<std::pair<Kind, int>> kindsAndIndices (const HostEventLog& log)
    {
        std::vector<std::pair<Kind, int>> result;
        for (auto& e : log.events)
            result.emplace_back (e.kind, e.index);
        return result;
    }
};

//==============================================================================
TEST_F (HostParameters, OneParameterPerHostVisibleIndex)
{
    auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), NUM_HOST_PARAMETERS);

    for (int i = 0; i < parameters.size(); ++i)
    {
        // The ID is declared in the hosted parameter class, hence the cast. It is the index in
        // decimal, for example "232", and hosts use it to tie saved automation to a parameter, so
        // renumbering would break existing projects.
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->getParameterIndex(), i);
        EXPECT_EQ (p->getParameterID(), juce::String (i));
        EXPECT_EQ (p->getDefaultValue(), 0.0f) << i;
    }
}

TEST_F (HostParameters, EveryParameterIsPlainContinuousAndAutomatable)
{
    // A sample across the range: the first indices, a layer volume, two unnamed ones and 1506, the
    // last index the host can see.
    for (int i : { 0, 1, 3, 232, 1330, 1506 })
    {
        SCOPED_TRACE (i);
        auto& p = hostParameter (i);
        EXPECT_EQ (p.getLabel(), "");
        // The step count JUCE uses for a parameter without steps.
        EXPECT_EQ (p.getNumSteps(), 0x7fffffff);
        EXPECT_FALSE (p.isDiscrete());
        EXPECT_FALSE (p.isBoolean());
        EXPECT_FALSE (p.isOrientationInverted());
        EXPECT_TRUE (p.isAutomatable());
        // Meta means that a change may move other parameters too, as when a write to 261 pulls 260
        // along in a later test.
        EXPECT_TRUE (p.isMetaParameter());
        EXPECT_EQ (p.getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (HostParameters, NamesAreCutToTheLengthTheHostAsksFor)
{
    struct Case
    {
        int index, length;
        const char* name;
    };

    // The length counts characters from the left: 5 leaves "Layer" of "Layer1 Volume", and 13 just
    // fits "Master Volume". Zero and negative lengths give an empty string. Index 4 has its number
    // as its name, while index 0 stays empty however much room is offered.
    const std::vector<Case> cases {
        { 232, 100, "Layer1 Volume" },
        { 232, 5, "Layer" },
        { 1, 6, "Master" },
        { 1, 13, "Master Volume" },
        { 1, 1, "M" },
        { 1, 0, "" },
        { 1, -1, "" },
        { 4, 10, "4" },
        { 0, 100, "" },
        { 1369, 1024, "Multi Knob 4/4" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " cut to " + juce::String (c.length));
        EXPECT_EQ (hostParameter (c.index).getName (c.length), c.name);
    }
}

TEST_F (HostParameters, ValueIsTheProcessorsParameter)
{
    auto& channel = hostParameter (236);
    // A host write must run the processor's setter and not just fill the array: 1.0 on the first
    // layer's channel parameter also has to arrive as MIDI channel 16.
    channel.setValue (1.0f);
    EXPECT_EQ (processor.getParameter (236), 1.0f);
    EXPECT_EQ (layer (0).midiChannel.load(), 16);

    // Values above 1 are clamped before they are stored, so 1.7 reads back as 1.0.
    channel.setValue (1.7f);
    EXPECT_EQ (channel.getValue(), 1.0f);

    processor.setParameter (5, 0.4f);
    EXPECT_EQ (hostParameter (5).getValue(), 0.4f);
}

//==============================================================================
// The processor formats from its stored array, so only the current value has
// a text; typed text is not parsed.

TEST_F (HostParameters, TextOnlyForTheCurrentValue)
{
    processor.setParameter (PARAM_MASTER_VOLUME, 0.63f);
    auto& volume = hostParameter (PARAM_MASTER_VOLUME);
    auto current = processor.getParameterText (PARAM_MASTER_VOLUME);

    ASSERT_TRUE (current.isNotEmpty());
    EXPECT_EQ (volume.getCurrentValueAsText(), current);
    // The match is on the float itself, so the test asks with the same 0.63f it stored. Any other
    // value, even a valid one such as 0.5, gets an empty text.
    EXPECT_EQ (volume.getText (0.63f, 1024), current);
    EXPECT_EQ (volume.getText (0.63f, 2), current.substring (0, 2));
    EXPECT_EQ (volume.getText (0.5f, 1024), "");
    EXPECT_EQ (volume.getText (0.0f, 1024), "");
    EXPECT_EQ (volume.getText (1.0f, 1024), "");

    auto& unused = hostParameter (1506);
    EXPECT_EQ (unused.getText (0.0f, 1024), processor.getParameterText (1506));
    EXPECT_EQ (unused.getText (0.63f, 1024), "");
}

TEST_F (HostParameters, TypedTextConvertsToZero)
{
    // Even a plain number such as "0.7" gives 0, so a host that lets the user type a value cannot
    // set it this way.
    for (int i : { 1, 232, 1506 })
        for (auto* text : { "0.7", "1", "Edited", "-6 dB", "" })
            EXPECT_EQ (hostParameter (i).getValueForText (text), 0.0f) << i << " " << text;
}

//==============================================================================
TEST_F (HostParameters, NotifyingWritesMarkThePresetEditedFromIndex3On)
{
    struct Case
    {
        int index;
        float value;
        bool edited, heard, stored;
    };

    // Indices 0 to 2 are stored and reported but leave the preset unedited; 3 is the first that
    // marks it. The row for -1 has no slot to write, so it must change no flag and send no event.
    const std::vector<Case> cases {
        { 0, 0.3f, false, true, true },
        { 1, 0.8f, false, true, true },
        { 2, 0.1f, false, true, true },
        { 3, 1.0f, true, true, true },
        { 232, 0.4f, true, true, true },
        { 1506, 0.2f, true, true, true },
        { 1507, 0.2f, true, false, true },      // internal: stored, but the host never hears of it
        { -1, 0.2f, false, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        clearEditedFlags();
        // A fresh log for each row, so the count of one event below covers this write alone.
        HostEventLog host (processor);

        processor.setParameterNotifyingHost (c.index, c.value);

        EXPECT_EQ (processor.presetEdited.load(), c.edited);
        EXPECT_EQ (processor.editStateChanged.load(), c.edited);

        if (c.stored)
        {
            EXPECT_EQ (processor.getParameter (c.index), c.value);
        }

        if (c.heard)
        {
            // Must stop the test on failure, because the next lines read events[0].
            ASSERT_EQ (host.events.size(), 1u);
            EXPECT_EQ (host.events[0].kind, Kind::value);
            EXPECT_EQ (host.events[0].index, c.index);
            EXPECT_EQ (host.events[0].value, c.value);
        }
        else
        {
            EXPECT_TRUE (host.events.empty());
        }
    }
}

TEST_F (HostParameters, NotifyingWriteHasTheSetterSideEffects)
{
    processor.setParameterNotifyingHost (PARAM_MASTER_VOLUME, 0.8f);
    // The master gain follows 4·v³: 0.8³ is 0.512, and four times that is 2.048.
    EXPECT_FLOAT_EQ (processor.mixGains[8].load(), 2.048f);
}

//==============================================================================
// Gestures: the host sees one begin and one end around every single change,
// and none extra while a drag on the same parameter is open.

TEST_F (HostParameters, SingleChangeIsWrappedInOneGesture)
{
    struct Case
    {
        int index;
        bool edited;
    };

    for (auto c : { Case { 5, true }, Case { 1, false }, Case { 1340, true } })
    {
        SCOPED_TRACE (c.index);
        clearEditedFlags();
        HostEventLog host (processor);

        processor.setParameterNotifyingHostWithGesture (c.index, 0.3f);

        const std::vector<std::pair<Kind, int>> expected {
            { Kind::begin, c.index }, { Kind::value, c.index }, { Kind::end, c.index }
        };
        EXPECT_EQ (kindsAndIndices (host), expected);
        EXPECT_EQ (processor.getParameter (c.index), 0.3f);
        // The mark must be back at 0 afterwards. If it stayed at 1, the next single change would
        // be taken for part of a drag and would lose its begin and end.
        EXPECT_EQ (processor.gestureActive[(size_t) c.index], 0);
        EXPECT_EQ (processor.presetEdited.load(), c.edited);
    }
}

TEST_F (HostParameters, PushedRangePartnerOpensNoGestureOfItsOwn)
{
    processor.setParameter (260, 0.5f);
    HostEventLog host (processor);

    // 260 and 261 are the lower and upper ends of the first layer's keyboard range. Moving the
    // upper end to 0.1 would put it below the lower end at 0.5, so the lower end is pushed down to
    // 0.1 as well. Its value event comes first, inside the gesture of 261.
    processor.setParameterNotifyingHostWithGesture (261, 0.1f);

    const std::vector<std::pair<Kind, int>> expected {
        { Kind::begin, 261 }, { Kind::value, 260 }, { Kind::value, 261 }, { Kind::end, 261 }
    };
    EXPECT_EQ (kindsAndIndices (host), expected);
    EXPECT_EQ (processor.getParameter (260), 0.1f);
}

TEST_F (HostParameters, ChangeDuringAnOpenDragOpensNoSecondGesture)
{
    // The editor's drag start.
    processor.gestureActive[5] = 1;
    hostParameter (5).beginChangeGesture();

    // Created after the drag's own begin, so any begin or end it records would be an extra one.
    HostEventLog host (processor);
    processor.setParameterNotifyingHostWithGesture (5, 0.4f);
    processor.setParameterNotifyingHostWithGesture (5, 0.6f);

    const std::vector<std::pair<Kind, int>> expected { { Kind::value, 5 }, { Kind::value, 5 } };
    EXPECT_EQ (kindsAndIndices (host), expected);
    EXPECT_EQ (processor.getParameter (5), 0.6f);
    EXPECT_EQ (processor.gestureActive[5], 1) << "the drag's gesture stays open";

    // The editor's drag end.
    processor.gestureActive[5] = 0;
    // Closes the begin from the start of the test; JUCE's debug checks expect the two calls to be
    // paired.
    hostParameter (5).endChangeGesture();
}

TEST_F (HostParameters, DragOnAnotherParameterDoesNotSwallowTheGesture)
{
    // The open drag is on 6 and the write goes to 5, so the mark has to be looked up by index. A
    // single shared mark would swallow the begin and end of 5.
    processor.gestureActive[6] = 1;
    hostParameter (6).beginChangeGesture();

    HostEventLog host (processor);
    processor.setParameterNotifyingHostWithGesture (5, 0.4f);

    EXPECT_EQ (host.count (Kind::begin, 5), 1);
    EXPECT_EQ (host.count (Kind::end, 5), 1);
    EXPECT_EQ (host.count (Kind::end, 6), 0);
    EXPECT_EQ (processor.gestureActive[6], 1);

    processor.gestureActive[6] = 0;
    hostParameter (6).endChangeGesture();
}

TEST_F (HostParameters, GestureWriteOutsideTheHostParametersGoesStraightToTheStore)
{
    clearEditedFlags();
    HostEventLog host (processor);

    // 1507 is the first index past the host's list. The write is stored and marks the preset
    // edited, but there is no host parameter to open a gesture on.
    processor.setParameterNotifyingHostWithGesture (1507, 0.6f);
    EXPECT_EQ (processor.getParameter (1507), 0.6f);
    EXPECT_EQ (processor.gestureActive[1507], 0);
    EXPECT_TRUE (processor.presetEdited.load());
    EXPECT_TRUE (processor.editStateChanged.load());

    // The write to 1507 has just raised the flags, so they are lowered again to show that -1
    // leaves them alone.
    clearEditedFlags();
    processor.setParameterNotifyingHostWithGesture (-1, 0.6f);
    EXPECT_FALSE (processor.presetEdited.load());

    // The log spans both writes, so neither may have reached the host.
    EXPECT_TRUE (host.events.empty());
}

} // namespace
