#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "layers/MidiLinkedValueObject.h"
#include "params/RelaxedAtomic.h"

#include <atomic>

// The play head every hosted instrument sees. It answers from a position record
// of its own: in the application that record follows Kaleon's own tempo and the
// transport stays stopped; in a plug-in the block road copies the host's
// position into it every block (followHost).
//
// The record is read by the instruments on the audio thread and written on the
// message thread, so each field is a lock-free atomic; a reader may still see a
// tempo change between two fields, which is harmless. The tempo value object
// lives on the message thread: the audio thread never touches it, but leaves a
// new host tempo in an atomic that publishHostTempo hands over.
class CustomPlayHead : public juce::AudioPlayHead,
                       public juce::Value::Listener
{
public:
    CustomPlayHead();
    ~CustomPlayHead() override;

    juce::Optional<PositionInfo> getPosition() const override;

    // Sets the tempo from the editor's or the application's tempo controls.
    // A tempo of 0 or below, or not finite, is ignored.
    void setBPM (float tempo);

    void valueChanged (juce::Value&) override;

    // Audio thread: copies the host play head's position into the record.
    void followHost();

    // Message thread: while the host plays, the value object follows its tempo.
    void publishHostTempo();

    // Back to 120 BPM, 4/4, position 0, 24 fps with pull-down, stopped.
    void resetRecord();

    MidiLinkedValueObject masterBpm;

    RelaxedAtomic<double> bpm { 120.0 };
    RelaxedAtomic<int> timeSigNumerator { 4 }, timeSigDenominator { 4 };
    RelaxedAtomic<juce::int64> timeInSamples { 0 };
    RelaxedAtomic<double> timeInSeconds { 0.0 }, editOriginTime { 0.0 }, ppqPosition { 0.0 },
                          ppqPositionOfLastBarStart { 0.0 }, ppqLoopStart { 0.0 }, ppqLoopEnd { 0.0 };
    RelaxedAtomic<int> frameBaseRate { 24 };
    RelaxedAtomic<bool> frameDrop { false }, framePullDown { true };
    RelaxedAtomic<bool> isPlaying { false }, isRecording { false }, isLooping { false };

    RelaxedAtomic<juce::AudioPlayHead*> hostPlayHead { nullptr };

private:
    std::atomic<double> hostTempo { 120.0 };
    std::atomic<bool> hostTempoPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomPlayHead)
};
