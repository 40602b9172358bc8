#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "params/RelaxedAtomic.h"

#include <array>
#include <memory>

class PluginProcessor;

// One layer: at most one hosted instrument together with the layer's MIDI
// settings, which the processor's parameter setter keeps equal to the layer's
// parameters. The audio thread reads those settings while the message thread
// and the host write them, so each is a lock-free atomic.
class VirtualInstrument : public juce::AudioProcessorListener,
                          public juce::ChangeBroadcaster,
                          public juce::Timer
{
public:
    explicit VirtualInstrument (PluginProcessor& owner);
    ~VirtualInstrument() override;

    // The hosted instrument's parameters, as the parameter model reaches them.
    // Without an instrument: no parameters, reads give 0 and writes do nothing.
    bool hasInstrument() const;
    int getHostedParameterCount() const;
    float getHostedParameter (int index) const;
    void setHostedParameter (int index, float value);
    juce::String getHostedParameterName (int index, int maximumLength) const;

    // AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void timerCallback() override {}

    PluginProcessor& processor;
    std::unique_ptr<juce::AudioPluginInstance> hostedPlugin;

    juce::String pluginName;
    juce::String missingPluginName;
    std::atomic<bool> pluginMissing { false };
    int hostedStateSize = 0;
    std::atomic<bool> loading { false };
    std::atomic<bool> unloading { false };
    std::atomic<bool> refreshUI { false };

    // MIDI settings (written by the parameter setter).
    RelaxedAtomic<int> midiChannel { 0 };
    std::array<RelaxedAtomic<float>, 8> midiFilter {};
    RelaxedAtomic<int> userCC1 { 0 }, userCC2 { 0 };
    RelaxedAtomic<int> keyRangeMin { 0 }, keyRangeMax { 127 };
    RelaxedAtomic<int> velocityRangeMin { 0 }, velocityRangeMax { 127 };
    RelaxedAtomic<int> transpose { 0 };
    RelaxedAtomic<bool> allNotesOffRequest { false };
    std::array<RelaxedAtomic<int>, 40> zoneRanges {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualInstrument)
};
