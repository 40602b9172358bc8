#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

bool deliverQueuedMessages (int rounds, int timeoutMs)
{
    // The queue is first in, first out: once a marker posted now has arrived,
    // everything posted before it has been delivered. Each further round
    // catches what those deliveries posted.
    for (int round = 0; round < rounds; ++round)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });

        if (! runMessageLoopUntil ([&arrived] { return arrived->load(); }, timeoutMs))
            return false;
    }

    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
