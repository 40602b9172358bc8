#pragma once

#include <gtest/gtest.h>

#include "layers/VirtualInstrument.h"
#include "processor/PluginProcessor.h"
#include "support/FakeInstrument.h"
#include "support/ScriptedDialogs.h"
#include "support/TempHome.h"
#include "support/TestInstruments.h"

#include <initializer_list>
#include <memory>
#include <vector>

// A processor built in a throw-away home with scripted dialogs, as it stands
// after its start-up (defaults applied).
class ProcessorFixture : public ::testing::Test
{
protected:
    ~ProcessorFixture() override
    {
        for (int L = 0; L < NUM_LAYERS; ++L)
            if (auto* l = processor.getLayer (L))
                l->hostedPlugin.reset();
    }

    VirtualInstrument& layer (int L) { return *processor.getLayer (L); }

    // Stops the processor's and the layers' timers: the test gives every tick itself.
    void stopTimers()
    {
        processor.stopTimer();
        for (int L = 0; L < NUM_LAYERS; ++L)
            layer (L).stopTimer();
    }

    // Puts these test instruments into the instrument folder and scans it;
    // gives the number of instruments found.
    int installAndScan (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            installTestInstrument (name);
        return processor.rescanPlugins (false) ? processor.knownPlugins.getNumTypes() : -1;
    }

    // Puts a fake instrument with these parameter names into layer L.
    FakeInstrument& loadInstrument (int L, const juce::StringArray& names)
    {
        auto fake = std::make_unique<FakeInstrument> (names);
        auto& ref = *fake;
        layer (L).hostedPlugin = std::move (fake);
        return ref;
    }

    // The value as stored, without the getter's clamp.
    float stored (int index) const { return processor.parameterValues[(size_t) index].load(); }

    std::vector<float> storedValues() const
    {
        std::vector<float> values;
        for (auto& v : processor.parameterValues)
            values.push_back (v.load());
        return values;
    }

    // Indices whose stored value differs from the one in an earlier snapshot.
    std::vector<int> changedSince (const std::vector<float>& before) const
    {
        std::vector<int> changed;
        for (int i = 0; i < NUM_PARAMETERS; ++i)
            if (stored (i) != before[(size_t) i])
                changed.push_back (i);
        return changed;
    }

    void clearChangeFlags()
    {
        for (auto& flag : processor.parameterChanged)
            flag = 0;
    }

    juce::AudioProcessorParameter& hostParameter (int index)
    {
        return *processor.getParameters()[index];
    }

    TempHome home;
    ScriptedDialogs dialogs;
    PluginProcessor processor;
};

// What a host hears from a processor's parameters: value changes and gesture
// starts and ends, in order. Listens to every host parameter while it lives.
class HostEventLog final : private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind { value, begin, end };

    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit HostEventLog (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostEventLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int count (Kind kind, int index) const
    {
        int n = 0;
        for (auto& e : events)
            n += (e.kind == kind && e.index == index) ? 1 : 0;
        return n;
    }

    std::vector<Event> events;

private:
    void parameterValueChanged (int index, float value) override { events.push_back ({ Kind::value, index, value }); }

    void parameterGestureChanged (int index, bool starting) override
    {
        events.push_back ({ starting ? Kind::begin : Kind::end, index, 0.0f });
    }

    juce::AudioProcessor& processor;
};
