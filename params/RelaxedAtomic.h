#pragma once

#include <atomic>

// A value that several threads read and write without a lock (the audio
// thread, the message thread and the host's threads all touch parameters,
// gains and flags). It reads and writes like the plain value it replaces, with
// relaxed atomics underneath so that no access is a data race. Nothing orders
// one such value against another; where that matters, use std::atomic.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic (T initial = T()) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}
    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept { store (other.load()); return *this; }

    RelaxedAtomic& operator= (T newValue) noexcept { store (newValue); return *this; }
    operator T() const noexcept                    { return load(); }

    T load() const noexcept         { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    T exchange (T newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free, "must be safe on the audio thread");
};
