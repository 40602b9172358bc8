#pragma once

#include "processor/PresetTagCache.h"
#include "support/FileEdits.h"

#include <algorithm>

namespace testing_support
{
// The preset library takes a file's or a folder's stamp alone as proof that
// nothing in it changed only once its times are PresetTagCache::settleNanoseconds
// older than the moment it looks. One of those times is the status-change
// time, which the kernel sets to now on every change (setting the other times
// included), so a test cannot age a folder. It sets the library's clock
// instead: until that long has really passed, the library reads the time as
// that long after this call. Whatever changed before the call has then
// settled, and whatever the test changes after it is still recent, as after a
// wait of that long. The kernel stamps files from
// a clock that runs up to a tick (a few milliseconds) behind the real time, so
// the call lets two ticks pass before it returns: a file the test changes next
// is never stamped before the moment the clock was set from.
inline void letFolderTimesSettle (PresetTagCache& cache)
{
    const auto settledAt = nanosecondsFromNow ((double) PresetTagCache::settleNanoseconds / 1.0e9);
    cache.setClock ([settledAt] { return std::max (settledAt, nanosecondsFromNow (0.0)); });
    juce::Thread::sleep (25);
}
} // namespace testing_support
