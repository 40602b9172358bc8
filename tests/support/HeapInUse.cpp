#include "support/HeapInUse.h"

#include <malloc.h>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define KALEON_TEST_HEAP_FROM_SANITIZER 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__)
 #define KALEON_TEST_HEAP_FROM_SANITIZER 1
#endif

#if KALEON_TEST_HEAP_FROM_SANITIZER
 #include <sanitizer/allocator_interface.h>
#endif

namespace testing_support
{
    juce::int64 heapBytesInUse()
    {
       #if KALEON_TEST_HEAP_FROM_SANITIZER
        return (juce::int64) __sanitizer_get_current_allocated_bytes();
       #else
        // Blocks in use in every arena, and the large ones mapped on their own.
        const auto info = ::mallinfo2();
        return (juce::int64) info.uordblks + (juce::int64) info.hblkhd;
       #endif
    }
} // namespace testing_support
