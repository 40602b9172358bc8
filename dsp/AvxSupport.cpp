#include "dsp/AvxSupport.h"

#include <atomic>

namespace
{
std::atomic<bool> avxAllowed { true };

// Asked once when the program loads, never on the audio thread.
const bool cpuHasAvx = []
{
#if KALEON_AVX_BUILD
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
#else
    return false;
#endif
}();
} // namespace

bool AvxSupport::inUse() noexcept
{
    return cpuHasAvx && avxAllowed.load (std::memory_order_relaxed);
}

void AvxSupport::allow (bool allowed) noexcept
{
    avxAllowed.store (allowed, std::memory_order_relaxed);
}
