/*
 * Posts the function to the message thread, then lets the message and the timed-out caller settle
 * by one atomic exchange on a shared phase whether it runs or is withdrawn.
 */
#include "platform/MessageThreadCall.h"

#include <atomic>
#include <memory>

bool MessageThreadCall::runWithin (int timeoutMs, std::function<void()> function)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
    {
        function();
        return true;
    }

    enum Phase { waiting, running, withdrawn };

    struct Call
    {
        std::function<void()> function;
        std::atomic<int> phase { waiting };
        juce::WaitableEvent finished;
    };

    // Shared with the message, which may outlive this call when withdrawn.
    auto call = std::make_shared<Call>();
    call->function = std::move (function);

    const bool posted = juce::MessageManager::callAsync ([call]
    {
        int expected = waiting;

        if (! call->phase.compare_exchange_strong (expected, running))
            return;

        call->function();
        call->finished.signal();
    });

    if (! posted)
        return false;

    if (call->finished.wait (timeoutMs))
        return true;

    int expected = waiting;

    // This fails when the message moved the phase to running after the timeout. The function may
    // then be using the caller's data, so the wait that follows has no limit.
    if (call->phase.compare_exchange_strong (expected, withdrawn))
        return false;

    call->finished.wait();
    return true;
}
