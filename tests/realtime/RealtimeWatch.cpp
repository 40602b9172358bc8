/*
 * Counts heap and lock calls made on a thread while a Scope is open there, and sorts them by the
 * code that made them. A replaced allocator function or lock hook hands its kind and return
 * address to note, which finds the responsible stack frame, may change the kind, raises a counter
 * and keeps the first stack of that kind; the real work then goes to glibc. The watch flag belongs
 * to one thread, but counters and stacks are shared by the process. So reset comes before a Scope
 * opens, and clean, count and describe are read after the watched work has ended.
 */
#include "RealtimeWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <iterator>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <sstream>
#include <time.h>

// glibc's own allocator entry points: the replacements below hand every
// request on to them, so nothing is allocated twice or counted twice.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    // Caps both the stored stacks and the outward search in watchedFrameOf; a frame deeper than
    // this is not seen by either.
    constexpr int maxFrames = 48;

    // Plain thread-locals of the executable: reached without a call, an
    // allocation or a lock, so the hooks may read them at any time.
    thread_local bool watched = false;
    // Above zero while note is at work, so that an allocation or lock made by dladdr or backtrace
    // inside it returns at once instead of recursing or being counted.
    thread_local int hookDepth = 0;

    // These four arrays are indexed by Kind. The thread that first turns a stackTaken flag to true
    // owns the matching stacks and stackSizes entries, which are plain memory and therefore read
    // once the watched thread is done.
    std::atomic<long> counts[RealtimeWatch::numKinds] {};
    std::atomic<bool> stackTaken[RealtimeWatch::numKinds] {};
    void* stacks[RealtimeWatch::numKinds][maxFrames] {};
    int stackSizes[RealtimeWatch::numKinds] {};

    // Decides by the path of the loaded binary that holds the return address. A null or unresolved
    // address gives false, so the call keeps the stricter kind it came with.
    bool isInstrumentCode (const void* caller) noexcept
    {
        Dl_info info {};
        return caller != nullptr && dladdr (caller, &info) != 0 && info.dli_fname != nullptr
               && std::strstr (info.dli_fname, "/.vst/") != nullptr;
    }

    // JUCE's own lock places (see the header), by the mangled names of the
    // functions that take them.
    bool isSite (const void* address, const char* const* names, int count) noexcept
    {
        // dladdr knows just the names in the dynamic symbol table, so a function missing from it
        // cannot match. The match is by substring: "VSTPluginInstance12processAudio" holds the
        // mangled length 12 of processAudio and fits whatever namespace and argument types
        // surround it.
        Dl_info info {};
        if (dladdr (address, &info) == 0 || info.dli_sname == nullptr)
            return false;

        for (int i = 0; i < count; ++i)
            if (std::strstr (info.dli_sname, names[i]) != nullptr)
                return true;

        return false;
    }

    // JUCE's own lock places (see the header), by the mangled names of the
    // functions that take them: the caller of the hook, or the caller of the
    // CriticalSection::enter that called it.
    bool isFrameworkLockSite (const void* caller) noexcept
    {
        static const char* const sites[] = { "VSTPluginInstance12processAudio",
                                             "sendValueChangedMessageToListeners",
                                             "getListenerLocked",
                                             "getNumListenersLocked" };
        static const char* const enter[] = { "_ZNK4juce14CriticalSection5enterEv" };
        constexpr int numSites = (int) std::size (sites);

        // Covers a site that calls the lock function directly, for instance when
        // CriticalSection::enter has been inlined into it.
        if (isSite (caller, sites, numSites))
            return true;

        if (! isSite (caller, enter, 1))
            return false;

        // Here the direct caller is CriticalSection::enter, which says nothing about who wanted
        // the lock, so the next frame outwards decides. Eight frames suffice because this
        // function, note and the hook are the few that lie inside it. If enter is frames[3],
        // frames[4] is tested; the loop bound keeps that index within size.
        void* frames[8];
        const int size = backtrace (frames, 8);

        for (int i = 0; i + 1 < size; ++i)
            if (frames[i] == caller)
                return isSite (frames[i + 1], sites, numSites);

        return false;
    }

    // Set by countOnlyCodeIn: a fragment of the path of the binary whose own
    // calls are counted; everything else is left out.
    std::atomic<const char*> watchedBinary { nullptr };

    // Set by treatAsFramework: code inside the watched binary that belongs to
    // the framework around it rather than to its own work.
    constexpr int maxFrameworkRanges = 64;
    // Entry i of both arrays is valid once numFrameworkRanges exceeds i. A range includes its
    // begin address and excludes its end.
    const void* frameworkBegin[maxFrameworkRanges] {};
    const void* frameworkEnd[maxFrameworkRanges] {};
    std::atomic<int> numFrameworkRanges { 0 };

    // For a call made on behalf of the watched binary, the first frame of
    // that binary on the stack; null when it was made on behalf of another
    // one. The stack is followed outwards from the caller (through the C and
    // C++ runtime, which allocate for whoever calls them) to the first frame
    // that lies in the watched binary or in this program.
    const void* watchedFrameOf (const void* caller) noexcept
    {
        // With no binary chosen there is nothing to filter, so the caller itself is returned and
        // the call is counted.
        const char* part = watchedBinary.load (std::memory_order_acquire);

        Dl_info self {};
        if (part == nullptr || dladdr (reinterpret_cast<const void*> (&watchedFrameOf), &self) == 0)
            return caller;

        // The innermost frames are this function, note and the hook. They lie in this program and
        // would end the search below with null, so it starts at the frame that equals the hook's
        // return address.
        void* frames[maxFrames];
        const int size = backtrace (frames, maxFrames);
        int first = 0;
        while (first < size && frames[first] != caller)
            ++first;
        if (first == size)
            first = 0;

        // Example: the watched binary calls into libstdc++, which calls operator new. The
        // libstdc++ frame matches neither test and is passed over, then the watched binary's frame
        // is returned. If a frame of this program comes first, the call was made on its behalf and
        // null drops it.
        for (int i = first; i < size; ++i)
        {
            Dl_info info {};
            if (dladdr (frames[i], &info) == 0 || info.dli_fname == nullptr)
                continue;
            if (std::strstr (info.dli_fname, part) != nullptr)
                return frames[i];
            if (info.dli_fbase == self.dli_fbase)
                return nullptr;
        }

        return nullptr;
    }

    bool isFrameworkRange (const void* frame) noexcept
    {
        // The acquire pairs with the release store in treatAsFramework, so the bounds below this
        // count are already written when they are read.
        const int count = numFrameworkRanges.load (std::memory_order_acquire);

        for (int i = 0; i < count; ++i)
            if (frame >= frameworkBegin[i] && frame < frameworkEnd[i])
                return true;

        return false;
    }

    [[gnu::noinline]] void note (RealtimeWatch::Kind kind, const void* caller) noexcept
    {
        // Comes before the costly stack work, so threads without an open Scope pay for little more
        // than reading a thread-local flag.
        if (! watched || hookDepth > 0)
            return;

        ++hookDepth;

        // The frame may lie further out than the caller: it tells whether the call counts and
        // whether it falls in a framework range. The instrument and JUCE tests below look at the
        // direct caller instead.
        const auto* frame = watchedFrameOf (caller);

        if (frame == nullptr)
        {
            --hookDepth;
            return;
        }

        // The order sets the precedence: a registered range wins over the instrument path, and
        // both apply to try-locks too, which then count as frameworkLock or instrumentLock. The
        // named JUCE sites excuse blocking locks alone, so an allocation made there keeps its kind
        // and still fails clean.
        if (isFrameworkRange (frame))
            kind = (kind == RealtimeWatch::allocation || kind == RealtimeWatch::deallocation)
                       ? RealtimeWatch::frameworkMemory
                       : RealtimeWatch::frameworkLock;
        else if (isInstrumentCode (caller))
            kind = (kind == RealtimeWatch::allocation || kind == RealtimeWatch::deallocation)
                       ? RealtimeWatch::instrumentMemory
                       : RealtimeWatch::instrumentLock;
        else if (kind == RealtimeWatch::blockingLock && isFrameworkLockSite (caller))
            kind = RealtimeWatch::frameworkLock;

        counts[kind].fetch_add (1);

        // exchange returns the old value, so one call per kind after a reset records its stack,
        // and later ones skip that backtrace.
        if (! stackTaken[kind].exchange (true))
            stackSizes[kind] = backtrace (stacks[kind], maxFrames);

        --hookDepth;
    }

    // The next definition of a libc function, looked up once. dlsym itself
    // neither locks through these hooks nor needs them.
    // The condition waits are asked for by version: libc also keeps an old
    // form of them under the same names.
    template <typename Fn>
    Fn next (std::atomic<Fn>& slot, const char* name) noexcept
    {
        // Threads that meet an empty slot together look up the same name and store the same
        // address, so no lock is needed here.
        auto fn = slot.load (std::memory_order_acquire);

        if (fn == nullptr)
        {
            // 13 is the length of "pthread_cond_". RTLD_NEXT starts the search after this program;
            // an ordinary lookup could find the hook itself and call it without end. Where libc
            // lacks that version, the plain lookup follows.
            void* found = std::strncmp (name, "pthread_cond_", 13) == 0 ? dlvsym (RTLD_NEXT, name, "GLIBC_2.3.2")
                                                                         : nullptr;
            if (found == nullptr)
                found = dlsym (RTLD_NEXT, name);

            fn = reinterpret_cast<Fn> (found);
            slot.store (fn, std::memory_order_release);
        }

        return fn;
    }

    // For the throwing forms of operator new, which may not return null; the nothrow forms pass
    // null on to their caller.
    void* checkedAllocation (void* p)
    {
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }

    void* alignedAllocation (size_t alignment, size_t size) noexcept
    {
        // A size of zero becomes one, because operator new must give a non-null pointer even for
        // an empty request.
        return __libc_memalign (alignment, size == 0 ? 1 : size);
    }

    void release (void* p, const void* caller) noexcept
    {
        // Freeing null does no heap work and is not counted. The caller is passed in because a
        // return address taken here would point into the hook.
        if (p != nullptr)
            note (RealtimeWatch::deallocation, caller);
        __libc_free (p);
    }

    std::string symbolise (void* const* frames, int size)
    {
        std::ostringstream out;
        // Returns one block holding all the strings, released by the single free below, or null on
        // failure, in which case the lines read "?".
        char** lines = backtrace_symbols (frames, size);

        for (int i = 0; i < size; ++i)
        {
            std::string line = lines != nullptr ? lines[i] : "?";
            // "module(mangled+0x12) [0x...]": demangle the name part.
            auto open = line.find ('(');
            auto plus = line.find ('+', open);

            // The last test needs at least one character of name: in "module(+0x12)" open is 6 and
            // plus is 7, so the line stays as it is. A name that cannot be demangled also stays.
            if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
            {
                int status = -1;
                auto mangled = line.substr (open + 1, plus - open - 1);
                if (char* plain = abi::__cxa_demangle (mangled.c_str(), nullptr, nullptr, &status))
                {
                    line = line.substr (0, open + 1) + plain + line.substr (plus);
                    std::free (plain);
                }
            }

            out << "    #" << i << " " << line << "\n";
        }

        std::free (lines);
        return out.str();
    }

    // backtrace() loads its unwinder on first use; do that now, not inside a hook.
    [[maybe_unused]] const int primed = []
    {
        void* frames[4];
        return backtrace (frames, 4);
    }();
}

//==============================================================================
RealtimeWatch::Scope::Scope() noexcept  { watched = true; }
// Clears the flag rather than restoring an earlier value, so an inner Scope that closes also ends
// the watching of an outer one. A Scope must close on the thread that opened it.
RealtimeWatch::Scope::~Scope() noexcept { watched = false; }

void RealtimeWatch::countOnlyCodeIn (const char* binaryPathPart) noexcept
{
    // Stores the pointer, not a copy, so the text must stay alive while hooks may run. Null
    // returns to counting calls from any binary.
    watchedBinary.store (binaryPathPart, std::memory_order_release);
}

bool RealtimeWatch::treatAsFramework (const void* begin, const void* end) noexcept
{
    // The count is read here and stored further down as separate steps, so ranges are to be
    // registered from one thread at a time. They stay for the life of the process, since reset
    // leaves them alone; a full table gives false.
    const int i = numFrameworkRanges.load();

    if (i >= maxFrameworkRanges)
        return false;

    frameworkBegin[i] = begin;
    frameworkEnd[i] = end;
    // Published last, so that a hook on another thread cannot see the new count before the bounds.
    numFrameworkRanges.store (i + 1, std::memory_order_release);
    return true;
}

void RealtimeWatch::reset() noexcept
{
    for (int k = 0; k < numKinds; ++k)
    {
        counts[k] = 0;
        // The old frames remain in stacks, but a size of zero keeps describe from printing them.
        stackSizes[k] = 0;
        stackTaken[k] = false;
    }
}

long RealtimeWatch::count (Kind kind) noexcept
{
    return counts[kind].load();
}

bool RealtimeWatch::clean() noexcept
{
    // Just these three kinds are failures; try-locks and the instrument and framework kinds are
    // tallied for the report.
    return count (allocation) == 0 && count (deallocation) == 0 && count (blockingLock) == 0;
}

const char* RealtimeWatch::nameOf (Kind kind) noexcept
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added.
    switch (kind)
    {
        case allocation:       return "allocations";
        case deallocation:     return "frees";
        case blockingLock:     return "blocking lock calls";
        case tryLock:          return "try-locks";
        case instrumentLock:   return "lock calls inside the instrument";
        case instrumentMemory: return "allocations or frees inside the instrument";
        case frameworkLock:    return "JUCE's own lock calls (VST 2 host MIDI, host notification, plug-in wrapper)";
        case frameworkMemory:  return "allocations or frees of the plug-in wrapper";
        case numKinds:         break;
    }
    return "?";
}

std::string RealtimeWatch::describe()
{
    // Building the text allocates, so call this with no Scope open on the thread, or the report
    // adds to its own counts.
    std::ostringstream out;

    for (int k = 0; k < numKinds; ++k)
        out << nameOf ((Kind) k) << ": " << count ((Kind) k) << "\n";

    for (int k = 0; k < numKinds; ++k)
        if (stackTaken[k] && stackSizes[k] > 0)
            out << "first of the " << nameOf ((Kind) k) << ":\n" << symbolise (stacks[k], stackSizes[k]);

    return out.str();
}

//==============================================================================
// The allocator.
#define KALEON_CALLER __builtin_return_address (0)

// Defined in the executable, these names take precedence over libc's for dynamically linked
// libraries and loaded plug-ins as well, which is how their calls reach note. KALEON_CALLER has to
// be a macro: inside a helper function it would give an address in the hook.
extern "C"
{
    void* malloc (size_t size)
    {
        note (RealtimeWatch::allocation, KALEON_CALLER);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note (RealtimeWatch::allocation, KALEON_CALLER);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        // Counted as one allocation whether the block grows, shrinks or moves; no separate free is
        // noted.
        note (RealtimeWatch::allocation, KALEON_CALLER);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        release (p, KALEON_CALLER);
    }

    void* memalign (size_t alignment, size_t size)
    {
        note (RealtimeWatch::allocation, KALEON_CALLER);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        note (RealtimeWatch::allocation, KALEON_CALLER);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        note (RealtimeWatch::allocation, KALEON_CALLER);

        // The alignment must be a power of two and at least pointer size: 24 & 23 is 16, so 24 is
        // refused. Errors are returned as codes, and *result is written on success alone.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }
}

void* operator new (std::size_t size)
{
    // Goes to glibc's entry point rather than to malloc above, which would count the request twice
    // and name this operator as the caller.
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return checkedAllocation (__libc_malloc (size == 0 ? 1 : size));
}

void* operator new[] (std::size_t size)
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return checkedAllocation (__libc_malloc (size == 0 ? 1 : size));
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return checkedAllocation (alignedAllocation ((size_t) alignment, size));
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return checkedAllocation (alignedAllocation ((size_t) alignment, size));
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return alignedAllocation ((size_t) alignment, size);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    note (RealtimeWatch::allocation, KALEON_CALLER);
    return alignedAllocation ((size_t) alignment, size);
}

// The size and alignment arguments of the forms below are not needed: glibc's free takes blocks
// from malloc and memalign alike.
void operator delete (void* p) noexcept                                          { release (p, KALEON_CALLER); }
void operator delete[] (void* p) noexcept                                        { release (p, KALEON_CALLER); }
void operator delete (void* p, std::size_t) noexcept                             { release (p, KALEON_CALLER); }
void operator delete[] (void* p, std::size_t) noexcept                           { release (p, KALEON_CALLER); }
void operator delete (void* p, const std::nothrow_t&) noexcept                   { release (p, KALEON_CALLER); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                 { release (p, KALEON_CALLER); }
void operator delete (void* p, std::align_val_t) noexcept                        { release (p, KALEON_CALLER); }
void operator delete[] (void* p, std::align_val_t) noexcept                      { release (p, KALEON_CALLER); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept           { release (p, KALEON_CALLER); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept         { release (p, KALEON_CALLER); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, KALEON_CALLER); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p, KALEON_CALLER); }

//==============================================================================
// The locks. Each hook counts the call, then hands it to libc's definition.
#define KALEON_LOCK_HOOK(kind, name, signature, arguments)                                    \
    namespace { std::atomic<int (*) signature> next_##name { nullptr }; }                      \
    extern "C" int name signature                                                             \
    {                                                                                         \
        note (RealtimeWatch::kind, KALEON_CALLER);                                            \
        return next (next_##name, #name) arguments;                                           \
    }

// The kind follows from the function called, not from whether it waits: an uncontended
// pthread_mutex_lock still counts as blocking. Each line makes its own slot, empty until the first
// call fills it through next, and libc's result is returned unchanged.
KALEON_LOCK_HOOK (blockingLock, pthread_mutex_lock, (pthread_mutex_t* m), (m))
KALEON_LOCK_HOOK (blockingLock, pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t))
KALEON_LOCK_HOOK (tryLock, pthread_mutex_trylock, (pthread_mutex_t* m), (m))
KALEON_LOCK_HOOK (blockingLock, pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l))
KALEON_LOCK_HOOK (blockingLock, pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l))
KALEON_LOCK_HOOK (blockingLock, pthread_rwlock_timedrdlock, (pthread_rwlock_t* l, const struct timespec* t), (l, t))
KALEON_LOCK_HOOK (blockingLock, pthread_rwlock_timedwrlock, (pthread_rwlock_t* l, const struct timespec* t), (l, t))
KALEON_LOCK_HOOK (tryLock, pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l))
KALEON_LOCK_HOOK (tryLock, pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l))
KALEON_LOCK_HOOK (blockingLock, pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
KALEON_LOCK_HOOK (blockingLock, pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
KALEON_LOCK_HOOK (blockingLock, pthread_spin_lock, (pthread_spinlock_t* s), (s))
KALEON_LOCK_HOOK (tryLock, pthread_spin_trylock, (pthread_spinlock_t* s), (s))
KALEON_LOCK_HOOK (blockingLock, sem_wait, (sem_t* s), (s))
KALEON_LOCK_HOOK (blockingLock, sem_timedwait, (sem_t* s, const struct timespec* t), (s, t))
KALEON_LOCK_HOOK (tryLock, sem_trywait, (sem_t* s), (s))
