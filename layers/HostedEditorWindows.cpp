/*
 * Holds the one pointer to the installed answerer and forwards the engine's questions to it,
 * taking null as no window open.
 */
#include "layers/HostedEditorWindows.h"

#include <atomic>

namespace
{
    // Constant-initialised, so it is null before any constructor in any unit runs.
    std::atomic<HostedEditorWindows*> installedWindows { nullptr };
}

HostedEditorWindows* HostedEditorWindows::install (HostedEditorWindows* windows) noexcept
{
    return installedWindows.exchange (windows);
}

HostedEditorWindows* HostedEditorWindows::installed() noexcept
{
    return installedWindows.load();
}

bool HostedEditorWindows::anyOpenFor (const juce::AudioProcessor* instance)
{
    // Loaded once, so the null test and the call use the same answerer even if install swaps it
    // meanwhile.
    auto* windows = installedWindows.load();
    return windows != nullptr && windows->isOpenFor (instance);
}

void HostedEditorWindows::close (const juce::AudioProcessor* instance)
{
    if (auto* windows = installedWindows.load())
        windows->closeFor (instance);
}
