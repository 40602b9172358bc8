#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
// The preset library takes a bank folder's stamp alone as proof that nothing
// in it changed only once the folder's times are a second older than the
// moment it reads the folder; until then it reads the folder again. One of
// those times is the status-change time, which the kernel sets to now on
// every change, setting the other times included, so a test that needs
// settled folders has to let that second pass.
inline void letFolderTimesSettle()
{
    juce::Thread::sleep (1100);
}
} // namespace testing_support
