/*
 * Checks that a MidiLinkedValueObject stores a number at once, as a double, and calls its
 * listeners later through the message loop. The fixture attaches one recording listener to the
 * object. A test sets values, runs the message loop until an expected call has come, and then
 * settles, so that a surplus call is recorded too before the checks run.
 */
#include <gtest/gtest.h>

#include "layers/MidiLinkedValueObject.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Records what each listener call read, and may act from inside the call.
    struct RecordingListener final : juce::Value::Listener
    {
        std::vector<double> seen;
        std::vector<bool> calledWithTheObjectsValue;
        // Empty unless a test sets it. It runs after the value has been recorded, so it can read
        // seen.back().
        std::function<void()> duringCall;
        // Not owned. While it is null, a call is recorded as false.
        juce::Value* expectedValue = nullptr;

        void valueChanged (juce::Value& v) override
        {
            seen.push_back ((double) v.getValue());
            // Compares the sources, not the addresses, because JUCE may pass the listener a copy
            // that shares the same source.
            calledWithTheObjectsValue.push_back (expectedValue != nullptr && v.refersToSameSourceAs (*expectedValue));

            if (duringCall)
                duringCall();
        }
    };

    class MidiLinkedValueObjectTest : public ::testing::Test
    {
    protected:
        MidiLinkedValueObject tempo;
        RecordingListener listener;

        MidiLinkedValueObjectTest()
        {
            listener.expectedValue = &tempo.getValueObject();
            tempo.addListener (&listener);
        }

        // Members are destroyed in reverse order, the listener before tempo, so it has to be
        // detached here first.
        ~MidiLinkedValueObjectTest() override { tempo.removeListener (&listener); }

        // Lets any notification that is on its way arrive.
        void settle() { EXPECT_TRUE (deliverQueuedMessages()); }
    };
}

TEST_F (MidiLinkedValueObjectTest, StartsAtZeroAndStoresNumbersAsDoubles)
{
    EXPECT_TRUE (tempo.getValue().isDouble());
    EXPECT_EQ (tempo.getDouble(), 0.0);

    tempo.setValue (120);   // an int

    EXPECT_TRUE (tempo.getValue().isDouble());
    EXPECT_EQ (tempo.getDouble(), 120.0);
    EXPECT_EQ ((double) tempo.getValueObject().getValue(), 120.0);
}

TEST_F (MidiLinkedValueObjectTest, NewValueIsStoredAtOnceAndListenersHearLaterOnTheMessageThread)
{
    tempo.setValue (140.0);
    tempo.setValue (90.0);

    EXPECT_EQ (tempo.getDouble(), 90.0);
    EXPECT_TRUE (listener.seen.empty()) << "listeners must not be called from inside setValue";

    // Proves that at least one call comes. Without it the loops below would pass on empty vectors.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return ! listener.seen.empty(); }));
    settle();

    // A burst may arrive as one call; whatever arrives reads the last value.
    for (auto v : listener.seen)
        EXPECT_EQ (v, 90.0);

    for (auto sameValue : listener.calledWithTheObjectsValue)
        EXPECT_TRUE (sameValue);
}

TEST_F (MidiLinkedValueObjectTest, StoringTheValueItHoldsNotifiesNobody)
{
    // A void initial means nothing is set beforehand. The rows share one object, so that row must
    // stay first to meet the starting 0.0. Each later initial must differ from the value held
    // before it (0 to 100.5 to 120), or the wait for a call would fail.
    struct Case { const char* name; juce::var initial, again; };
    const std::vector<Case> cases {
        { "zero on a new object",      juce::var(),  0.0 },
        { "same double",               100.5,        100.5 },
        { "int equal to the double",   120.0,        120 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (! c.initial.isVoid())
        {
            tempo.setValue (c.initial);
            ASSERT_TRUE (runMessageLoopUntil ([this] { return ! listener.seen.empty(); }));
            settle();
        }

        // Drops the calls caused by the initial value, so anything recorded from here on comes
        // from setting it again.
        listener.seen.clear();
        tempo.setValue (c.again);
        settle();

        EXPECT_TRUE (listener.seen.empty());
    }
}

TEST_F (MidiLinkedValueObjectTest, ListenerMaySetTheValueAgainFromInsideItsCall)
{
    // The first call rounds 90.4 down to 90; the second call sees 90 and sets
    // 90 again, which changes nothing and so brings no third call.
    listener.duringCall = [this]
    {
        tempo.setValue (std::floor (tempo.getDouble()));
        EXPECT_EQ (tempo.getDouble(), std::floor (listener.seen.back())) << "stored at once, inside the call";
    };

    tempo.setValue (90.4);

    // Waits for the second call only; settling afterwards gives a wrong third one time to arrive
    // and break the size check.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return listener.seen.size() >= 2; }));
    settle();

    EXPECT_EQ (tempo.getDouble(), 90.0);
    ASSERT_EQ (listener.seen.size(), 2u);
    EXPECT_EQ (listener.seen[0], 90.4);
    EXPECT_EQ (listener.seen[1], 90.0);
}
