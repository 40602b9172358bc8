#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

// An in-process stand-in for a hosted instrument: it is silent unless told to
// play constant levels (outputLevels), has one parameter per name given, a
// settable number of programs and a state chunk that carries its current
// program and parameter values. It records what the host side did to it so
// that tests can check a layer's dealings with it.
//
//     auto fake = std::make_unique<FakeInstrument> (juce::StringArray { "Cutoff", "Res" });
//     auto* instrument = fake.get();
//     processor.getLayer (0)->hostedPlugin = std::move (fake);
class FakeInstrument final : public juce::AudioPluginInstance
{
public:
    explicit FakeInstrument (const juce::StringArray& parameterNames,
                             int numberOfPrograms = 1,
                             const juce::String& instrumentName = "Fake Instrument");

    // One settable value with a name; nothing else behind it.
    class Parameter final : public juce::HostedAudioProcessorParameter
    {
    public:
        Parameter (const juce::String& parameterId, const juce::String& parameterName);

        float getValue() const override                        { return value.load(); }
        void setValue (float newValue) override;
        float getDefaultValue() const override                 { return 0.0f; }
        juce::String getName (int maximumStringLength) const override;
        juce::String getLabel() const override                 { return {}; }
        juce::String getText (float v, int maximumStringLength) const override;
        float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }
        juce::String getParameterID() const override           { return id; }

        std::atomic<int> writes { 0 };   // calls of setValue, from any side

        // Set by FakeInstrument::reportEveryWrite.
        std::atomic<bool> reportsWrites { false };
        std::atomic<float> reportDrift { 0.0f };

    private:
        const juce::String id, name;
        std::atomic<float> value { 0.0f };
    };

    // Parameter i, or null outside the list.
    Parameter* parameter (int index) const;
    // Parameter i's value as the instrument holds it (0 outside the list).
    float valueOf (int index) const;
    // Sets parameter i the way the instrument's own panel would: no host is told
    // (unless reportEveryWrite is on).
    void setValueOf (int index, float value);
    // Sets parameter i from the instrument's own panel and reports the change
    // to its listeners, as a VST 2 instrument's automate call does.
    void automate (int index, float value);
    // From now on every write of a parameter, from any side, is reported to the
    // listeners as well (an instrument that answers each setParameter with an
    // automate call). The report carries the value written plus drift: a
    // drift other than 0 makes an instrument that answers with a value of its
    // own, as one that smooths or nudges what it is given might.
    void reportEveryWrite (float drift = 0.0f);

    //==============================================================================
    void fillInPluginDescription (juce::PluginDescription&) const override;
    const juce::String getName() const override                  { return name; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override                             { ++releaseCount; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override                 { return 0.0; }
    bool acceptsMidi() const override                            { return true; }
    bool producesMidi() const override                           { return false; }
    juce::AudioProcessorEditor* createEditor() override          { return nullptr; }
    bool hasEditor() const override                              { return false; }
    int getNumPrograms() override                                { return numPrograms; }
    int getCurrentProgram() override                             { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // What the host side did.
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    int prepareCount = 0, releaseCount = 0, blocksProcessed = 0;
    juce::MidiBuffer receivedMidi;   // every event of every block, block positions kept
    int lastChannelCount = 0;        // channels of the last buffer it was given
    // Blocks it ran while the thread's floating-point mode still let
    // denormal numbers through (flush-to-zero or denormals-are-zero off).
    int blocksWithDenormalsAllowed = 0;

    // What it plays: every sample of channel c is outputLevels[c]; channels past
    // the list are silent. Empty (the default): silence.
    std::vector<float> outputLevels;

    // Run first whenever the instrument is asked for its state, on the asking
    // thread: a test holds a save there to put it at a chosen point of
    // another thread's work. Set before any thread asks.
    std::function<void()> whenStateAsked;

    // When not 0, the state it hands over is this many bytes long: its own
    // content, then zeros (an instrument with a large sample or bank).
    size_t stateSize = 0;

private:
    const juce::String name;
    const int numPrograms;
    int currentProgram = 0;
    juce::StringArray programNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FakeInstrument)
};
