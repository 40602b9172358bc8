/*
 * Wraps a juce::Value around a source that holds an atomic double, so that every store, read and
 * listener call goes through that one source.
 */
#include "layers/MidiLinkedValueObject.h"

#include <atomic>

class MidiLinkedValueObject::DoubleSource final : public juce::Value::ValueSource
{
public:
    juce::var getValue() const override { return current.load(); }

    void setValue (const juce::var& newValue) override
    {
        auto d = (double) newValue;

        // Storing and fetching the old value are one step: if two threads both store 120 over 100,
        // only one sees 100 and notifies. NaN differs from itself, so it notifies each time.
        if (current.exchange (d) != d)
            sendChangeMessage (false);
    }

private:
    std::atomic<double> current { 0.0 };
};

MidiLinkedValueObject::MidiLinkedValueObject()
    : value (new DoubleSource())
{
}

void MidiLinkedValueObject::setValue (const juce::var& newValue)
{
    value.setValue ((double) newValue);
}

juce::var MidiLinkedValueObject::getValue() const
{
    return value.getValue();
}

double MidiLinkedValueObject::getDouble() const
{
    return (double) value.getValue();
}

void MidiLinkedValueObject::addListener (juce::Value::Listener* listener)
{
    value.addListener (listener);
}

void MidiLinkedValueObject::removeListener (juce::Value::Listener* listener)
{
    value.removeListener (listener);
}
