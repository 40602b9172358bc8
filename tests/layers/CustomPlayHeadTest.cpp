/*
 * Checks what a play head reports and how its two copies of the tempo, the atomic bpm and the
 * value object masterBpm, stay in step. An accepted setBPM() must show in both at once, while a
 * direct write to masterBpm reaches bpm only when queued messages are delivered. The tests
 * therefore look at the state both before and after running the queue.
 */
#include <gtest/gtest.h>

#include "layers/CustomPlayHead.h"
#include "support/MessageLoop.h"

#include <limits>

TEST (CustomPlayHead, FreshPlayHeadReportsAStoppedTransportAt120Bpm)
{
    CustomPlayHead playHead;
    auto position = playHead.getPosition();
    ASSERT_TRUE (position.hasValue());

    // The fallbacks here differ from the expected values, so a field left unset fails instead of
    // passing as zero.
    EXPECT_EQ (position->getBpm().orFallback (-1.0), 120.0);

    auto sig = position->getTimeSignature();
    ASSERT_TRUE (sig.hasValue());
    EXPECT_EQ (sig->numerator, 4);
    EXPECT_EQ (sig->denominator, 4);

    EXPECT_EQ (position->getTimeInSamples().orFallback (-1), 0);
    EXPECT_EQ (position->getTimeInSeconds().orFallback (-1.0), 0.0);
    EXPECT_EQ (position->getEditOriginTime().orFallback (-1.0), 0.0);
    EXPECT_EQ (position->getPpqPosition().orFallback (-1.0), 0.0);
    EXPECT_EQ (position->getPpqPositionOfLastBarStart().orFallback (-1.0), 0.0);

    auto loop = position->getLoopPoints();
    ASSERT_TRUE (loop.hasValue());
    EXPECT_EQ (loop->ppqStart, 0.0);
    EXPECT_EQ (loop->ppqEnd, 0.0);

    auto rate = position->getFrameRate();
    ASSERT_TRUE (rate.hasValue());
    // A base rate of 24 with pull-down means 24 * 1000 / 1001, about 23.976 frames per second.
    EXPECT_EQ (rate->getBaseRate(), 24);
    EXPECT_TRUE (rate->isPullDown());
    EXPECT_FALSE (rate->isDrop());

    EXPECT_FALSE (position->getIsPlaying());
    EXPECT_FALSE (position->getIsRecording());
    EXPECT_FALSE (position->getIsLooping());

    EXPECT_FALSE (position->getBarCount().hasValue());
    EXPECT_FALSE (position->getHostTimeNs().hasValue());
}

TEST (CustomPlayHead, SetBpmTakesEffectAtOnceAndIgnoresTemposThatAreNotPositive)
{
    struct Case { const char* name; float tempo; bool accepted; };
    const std::vector<Case> cases {
        { "90",         90.0f,                                    true },
        { "fractional", 100.1f,                                   true },
        { "zero",       0.0f,                                     false },
        { "negative",   -60.0f,                                   false },
        { "NaN",        std::numeric_limits<float>::quiet_NaN(),  false },
        { "infinite",   std::numeric_limits<float>::infinity(),   false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CustomPlayHead playHead;
        // Read rather than assumed: a refused tempo must leave masterBpm as it was, even if that
        // is not the 120 the position reports.
        const auto valueBefore = playHead.masterBpm.getDouble();
        // Widening keeps the float's rounding, so 100.1f is expected back as 100.0999984741211 and
        // not as the double 100.1.
        const auto expected = c.accepted ? (double) c.tempo : 120.0;

        playHead.setBPM (c.tempo);

        EXPECT_EQ (playHead.getPosition()->getBpm().orFallback (-1.0), expected);
        EXPECT_EQ (playHead.masterBpm.getDouble(), c.accepted ? expected : valueBefore);

        // The value object's notification, arriving later, must not bring
        // back an older tempo.
        ASSERT_TRUE (deliverQueuedMessages());
        EXPECT_EQ (playHead.bpm.load(), expected);
    }
}

TEST (CustomPlayHead, TempoValueChangeIsRoundedToFloatWhenItReachesThePlayHead)
{
    CustomPlayHead playHead;
    const auto rounded = (double) 100.1f;   // 100.0999984741211

    playHead.masterBpm.setValue (100.1);
    EXPECT_EQ (playHead.bpm.load(), 120.0) << "the record changes only on the message thread";

    ASSERT_TRUE (runMessageLoopUntil ([&] { return playHead.bpm.load() == rounded; }));
    // Writing the rounded tempo back to masterBpm can queue a further notification. Draining the
    // queue shows that both copies settle on the rounded value.
    ASSERT_TRUE (deliverQueuedMessages());

    EXPECT_EQ (playHead.bpm.load(), rounded);
    EXPECT_EQ (playHead.masterBpm.getDouble(), rounded);
    EXPECT_EQ (playHead.getPosition()->getBpm().orFallback (-1.0), rounded);
}
