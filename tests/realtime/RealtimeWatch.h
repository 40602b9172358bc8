#pragma once

#include <cstddef>
#include <string>

// Watches one thread for what a real-time audio callback must never do:
// allocate or free memory, or wait on a lock.
//
// The test binary replaces operator new and delete (every form), malloc,
// calloc, realloc, free and the aligned allocators, and interposes the POSIX
// lock calls (mutexes, read-write locks, condition waits, spin locks and
// semaphores). While a Scope is open on a thread, every such call made on that
// thread is counted; other threads and the same thread outside a Scope are
// not watched. Lock-free atomics are not calls and are not seen.
//
// A try-lock never waits, so it is counted apart from the blocking calls.
// Calls whose caller lies in a hosted instrument's own binary (loaded from a
// ".vst" folder) are counted apart as well: how an instrument guards its own
// state is its maker's business, not the host's.
//
// Blocking locks that JUCE itself takes where the host cannot avoid them are
// counted apart too (frameworkLock): the lock of JUCE's VST 2 host around the
// MIDI an instrument sends back (taken at the end of every block the
// instrument runs) and the listener locks of a parameter change sent to the
// host (setValueNotifyingHost). Both are held for a few instructions and only
// contended while another thread delivers MIDI from the instrument or adds or
// removes a listener.
//
// The first call of each kind records its stack; describe() symbolises it.
// The hooks themselves never allocate or lock.
//
//     RealtimeWatch::reset();
//     {
//         const RealtimeWatch::Scope watch;
//         processor.processBlock (buffer, midi);
//     }
//     EXPECT_TRUE (RealtimeWatch::clean()) << RealtimeWatch::describe();
class RealtimeWatch
{
public:
    enum Kind
    {
        allocation,         // operator new, malloc, calloc, realloc, aligned allocators
        deallocation,       // operator delete, free (of a non-null pointer)
        blockingLock,       // mutex / rwlock / spin lock / semaphore wait, condition wait
        tryLock,            // the non-blocking forms
        instrumentLock,     // any lock call made from inside a hosted instrument's binary
        instrumentMemory,   // any allocation or free made from inside one
        frameworkLock,      // a blocking lock taken inside one of JUCE's own places below
        frameworkMemory,    // an allocation or free of code marked by treatAsFramework
        numKinds
    };

    // Marks the calling thread as the audio thread for its lifetime.
    struct Scope
    {
        Scope() noexcept;
        ~Scope() noexcept;
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    // Counts only the calls that a binary whose path contains this text
    // makes on its own behalf (directly or through the C and C++ runtime),
    // for a host that watches a plug-in and not its own hosting code; null
    // counts every call again. The text must outlive the watch.
    static void countOnlyCodeIn (const char* binaryPathPart) noexcept;

    // Marks code inside the watched binary (countOnlyCodeIn) as the
    // framework's, when that binary's first frame on the stack lies in it: a
    // plug-in wrapper's own per-block work, which the plug-in cannot change.
    // Its locks count as frameworkLock and its memory calls as
    // frameworkMemory. Up to 64 ranges (false when full); they stay for the
    // process.
    static bool treatAsFramework (const void* begin, const void* end) noexcept;

    // Zeroes the counts and forgets the recorded stacks.
    static void reset() noexcept;

    static long count (Kind kind) noexcept;

    // No allocation, free or blocking lock of the host's own code (try-locks,
    // an instrument's own calls and JUCE's places above are allowed).
    static bool clean() noexcept;

    // The counts, then the first stack of each kind that occurred, symbolised.
    static std::string describe();

    static const char* nameOf (Kind kind) noexcept;
};
