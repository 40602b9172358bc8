/*
 * Keeps a count of holds and a list of notices behind one lock: tell adds to the list while the
 * count is above zero, and the end() that brings it to zero takes the list and shows it.
 */
#include "platform/StartNotices.h"

#include "platform/Dialogs.h"

#include <mutex>

namespace
{
    struct Held
    {
        std::mutex lock;
        int holds = 0;
        juce::StringArray notices;
    };

    Held& held()
    {
        static Held h;
        return h;
    }
}

void StartNotices::tell (const juce::String& text)
{
    {
        auto& h = held();
        const std::lock_guard<std::mutex> guard (h.lock);

        if (h.holds > 0)
        {
            h.notices.add (text);
            return;
        }
    }

    MessageStringWithoutWaiting (text);
}

StartNotices::Hold::Hold()
{
    auto& h = held();
    const std::lock_guard<std::mutex> guard (h.lock);
    ++h.holds;
}

StartNotices::Hold::~Hold()
{
    end();
}

void StartNotices::Hold::end()
{
    if (ended)
        return;

    // Set first, so that the destructor running after an explicit end() does not lower the count
    // twice.
    ended = true;
    juce::StringArray notices;

    {
        auto& h = held();
        const std::lock_guard<std::mutex> guard (h.lock);

        if (--h.holds == 0)
            std::swap (notices, h.notices);
    }

    for (const auto& text : notices)
        MessageStringWithoutWaiting (text);
}
