/*
 * Keeps a position record of atomics that getPosition assembles into the answer instruments get.
 * The record has two sources: tempo edits, through setBPM or a change of masterBpm, and
 * followHost, which overwrites it from the host's play head. As followHost runs on the audio
 * thread, it leaves a playing host's tempo in hostTempo, and publishHostTempo later moves it into
 * masterBpm on the message thread.
 */
#include "layers/CustomPlayHead.h"

#include <cmath>

namespace
{
    bool isUsableTempo (double tempo) noexcept
    {
        // Infinity passes the comparison with zero, so the finiteness test is what stops it; NaN
        // fails both.
        return std::isfinite (tempo) && tempo > 0.0;
    }
}

CustomPlayHead::CustomPlayHead()
{
    masterBpm.setValue (120.0);
    masterBpm.addListener (this);
}

CustomPlayHead::~CustomPlayHead()
{
    masterBpm.removeListener (this);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> CustomPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm.load());
    info.setTimeSignature (TimeSignature { timeSigNumerator.load(), timeSigDenominator.load() });
    info.setLoopPoints (LoopPoints { ppqLoopStart.load(), ppqLoopEnd.load() });
    info.setFrameRate (FrameRate().withBaseRate (frameBaseRate.load())
                                  .withDrop (frameDrop.load())
                                  .withPullDown (framePullDown.load()));
    info.setTimeInSeconds (timeInSeconds.load());
    info.setPpqPositionOfLastBarStart (ppqPositionOfLastBarStart.load());
    info.setPpqPosition (ppqPosition.load());
    info.setEditOriginTime (editOriginTime.load());
    info.setTimeInSamples (timeInSamples.load());
    info.setIsPlaying (isPlaying.load());
    info.setIsRecording (isRecording.load());
    info.setIsLooping (isLooping.load());
    return info;
}

void CustomPlayHead::setBPM (float tempo)
{
    if (! isUsableTempo (tempo))
        return;

    masterBpm.setValue ((double) tempo);
    bpm = (double) tempo;
}

void CustomPlayHead::valueChanged (juce::Value&)
{
    // Narrowed to float first and written back below, so that masterBpm and bpm get the same
    // number; an unusable value leaves bpm at the last good tempo.
    auto t = (float) masterBpm.getDouble();

    if (! isUsableTempo (t))
        return;

    masterBpm.setValue ((double) t);
    bpm = (double) t;
}

void CustomPlayHead::resetRecord()
{
    // Touches the record alone, not masterBpm, because followHost calls this on the audio thread.
    bpm = 120.0;
    timeSigNumerator = 4;
    timeSigDenominator = 4;
    timeInSamples = 0;
    timeInSeconds = 0.0;
    editOriginTime = 0.0;
    ppqPosition = 0.0;
    ppqPositionOfLastBarStart = 0.0;
    ppqLoopStart = 0.0;
    ppqLoopEnd = 0.0;
    frameBaseRate = 24;
    frameDrop = false;
    framePullDown = true;
    isPlaying = false;
    isRecording = false;
    isLooping = false;
}

void CustomPlayHead::followHost()
{
    auto* host = hostPlayHead.load();

    if (host == nullptr)
        return;

    auto position = host->getPosition();

    if (! position.hasValue())
    {
        resetRecord();
        return;
    }

    // A tempo the host reports as 0 or below (or not a number) would stall
    // every tempo-synced instrument and effect, and a bar of no beats would
    // divide the bar arithmetic by zero: such values count as not given.
    auto tempo = position->getBpm().orFallback (120.0);
    bpm = isUsableTempo (tempo) ? tempo : 120.0;

    auto signature = position->getTimeSignature().orFallback (TimeSignature {});
    // One bad half discards both: 0/8 becomes 4/4, not 4/8.
    if (signature.numerator < 1 || signature.denominator < 1)
        signature = TimeSignature {};
    timeSigNumerator = signature.numerator;
    timeSigDenominator = signature.denominator;

    auto loop = position->getLoopPoints().orFallback (LoopPoints {});
    ppqLoopStart = loop.ppqStart;
    ppqLoopEnd = loop.ppqEnd;

    auto frames = position->getFrameRate().orFallback (FrameRate().withBaseRate (24).withPullDown());
    frameBaseRate = frames.getBaseRate();
    frameDrop = frames.isDrop();
    framePullDown = frames.isPullDown();

    timeInSeconds = position->getTimeInSeconds().orFallback (0.0);
    ppqPositionOfLastBarStart = position->getPpqPositionOfLastBarStart().orFallback (0.0);
    ppqPosition = position->getPpqPosition().orFallback (0.0);
    editOriginTime = position->getEditOriginTime().orFallback (0.0);
    timeInSamples = position->getTimeInSamples().orFallback (0);
    isPlaying = position->getIsPlaying();
    isRecording = position->getIsRecording();
    isLooping = position->getIsLooping();

    // A stopped host still sets bpm but leaves masterBpm alone. The tempo is stored before the
    // flag, so whoever sees the flag set finds a tempo at least that new.
    if (isPlaying)
    {
        hostTempo.store (bpm.load());
        hostTempoPending.store (true);
    }
}

void CustomPlayHead::publishHostTempo()
{
    // Reading and clearing the flag in one step loses no update: a tempo stored after the exchange
    // sets the flag again and goes out on the next call.
    if (hostTempoPending.exchange (false))
        masterBpm.setValue (hostTempo.load());
}
