#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// A name that the message thread replaces while a host may copy it on a
// thread of its own (a host saving its state on a worker thread reads the
// preset and bank names into the chunk). Every read and write goes through a
// short lock, so a copy is never torn; the old text is released outside it.
class SharedName
{
public:
    SharedName() = default;
    SharedName (const SharedName&) = delete;
    SharedName& operator= (const SharedName& other) { return *this = other.get(); }

    SharedName& operator= (const juce::String& newName)
    {
        juce::String previous (newName);
        {
            const juce::SpinLock::ScopedLockType guard (lock);
            value.swapWith (previous);
        }
        return *this;
    }

    juce::String get() const
    {
        const juce::SpinLock::ScopedLockType guard (lock);
        return value;
    }

    operator juce::String() const { return get(); }

    bool isEmpty() const { return get().isEmpty(); }
    bool isNotEmpty() const { return get().isNotEmpty(); }

    friend bool operator== (const SharedName& a, const juce::String& b) { return a.get() == b; }
    friend bool operator== (const SharedName& a, const char* b) { return a.get() == b; }
    friend bool operator!= (const SharedName& a, const juce::String& b) { return a.get() != b; }
    friend bool operator!= (const SharedName& a, const char* b) { return a.get() != b; }
    template <typename Other>
    friend juce::String operator+ (const SharedName& a, const Other& b) { return a.get() + b; }
    template <typename Other>
    friend juce::String operator+ (const Other& a, const SharedName& b) { return a + b.get(); }
    friend std::ostream& operator<< (std::ostream& out, const SharedName& name) { return out << name.get(); }

private:
    mutable juce::SpinLock lock;
    juce::String value;
};
