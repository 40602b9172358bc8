#pragma once

#include <atomic>

// The audio settings the processor was last prepared with (0 until then).
// The prepare step writes them; the layers read them on the message thread
// and on loader threads when they set up an instrument. Each value is a
// lock-free atomic, so any thread, the audio thread included, may read them
// without waiting. The two are separate atomics: a reader that races a
// prepare step may see the new rate with the old block size, a pair an
// instrument is prepared with until the next prepare step sets both again.
struct SharedDeviceSetup
{
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<int> bufferSize { 0 };

    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the audio thread may read these");
};

extern SharedDeviceSetup deviceSetup;
