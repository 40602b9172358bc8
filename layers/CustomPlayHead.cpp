#include "layers/CustomPlayHead.h"

#include <cmath>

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
    info.setFrameRate (FrameRate().withBaseRate (24).withPullDown());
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
    if (! std::isfinite (tempo) || tempo <= 0.0f)
        return;

    masterBpm.setValue ((double) tempo);
    bpm = (double) tempo;
}

void CustomPlayHead::valueChanged (juce::Value&)
{
    auto t = (float) masterBpm.getDouble();

    if (! std::isfinite (t) || t <= 0.0f)
        return;

    masterBpm.setValue ((double) t);
    bpm = (double) t;
}
