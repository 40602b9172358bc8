#pragma once

#include <juce_data_structures/juce_data_structures.h>

// An observable double (the play head's tempo). A new value is stored at once;
// listeners hear of a change later, on the message thread, and a burst of
// changes may reach them as one call that sees the last value. Storing the
// value already held notifies nobody.
//
// The value lives in an atomic, so reading it on one thread while another
// stores it is safe. (JUCE's Value cannot be derived from, so this wraps one.)
class MidiLinkedValueObject
{
public:
    MidiLinkedValueObject();

    // Converts the argument to a double (an integer 120 becomes 120.0) and stores it.
    void setValue (const juce::var& newValue);

    juce::var getValue() const;
    double getDouble() const;

    void addListener (juce::Value::Listener* listener);
    void removeListener (juce::Value::Listener* listener);

    // The underlying value, for controls that bind to it.
    juce::Value& getValueObject() noexcept { return value; }

private:
    class DoubleSource;
    juce::Value value;
};
