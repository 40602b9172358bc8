#include "widgets/BitmapCache.h"

#include "platform/ParallelWork.h"

#include <algorithm>
#include <set>

JUCE_IMPLEMENT_SINGLETON (BitmapCache)

BitmapCache::~BitmapCache()
{
    clearSingletonInstance();
}

juce::Image BitmapCache::get (const juce::String& key, const std::function<juce::Image()>& make)
{
    std::promise<juce::Image> promise;
    {
        const juce::ScopedLock sl (lock);
        if (const auto found = images.find (key); found != images.end())
            return found->second;

        if (const auto making = beingMade.find (key); making != beingMade.end())
        {
            const auto pending = making->second;
            const juce::ScopedUnlock unlocked (lock);
            return pending.get();
        }

        beingMade.emplace (key, promise.get_future().share());
    }

    // Made outside the lock, so that other keys are made meanwhile.
    juce::Image made;
    try
    {
        made = make();
    }
    catch (...)
    {
        {
            const juce::ScopedLock sl (lock);
            beingMade.erase (key);
        }
        promise.set_exception (std::current_exception());
        throw;
    }

    {
        const juce::ScopedLock sl (lock);
        images[key] = made;
        beingMade.erase (key);
    }
    promise.set_value (made);
    return made;
}

void BitmapCache::prefetch (const std::vector<Job>& jobs)
{
    std::vector<const Job*> missing;
    {
        const juce::ScopedLock sl (lock);
        std::set<juce::String> listed;
        for (const auto& job : jobs)
            if (images.count (job.key) == 0 && listed.insert (job.key).second)
                missing.push_back (&job);
    }

    if (missing.empty())
        return;

    // The costliest first: the wait is at least as long as the longest job,
    // and starting it last would add to that whatever came before it.
    std::stable_sort (missing.begin(), missing.end(), [] (const Job* a, const Job* b) { return a->cost > b->cost; });

    // The calling thread and up to four more; a process pinned to one core
    // gains nothing from more threads.
    const int threads = juce::jmin (5, ParallelWork::usableCores());

    ParallelWork::forEach (missing.size(), threads, [&] (size_t i)
    {
        // An image that cannot be made now is left to whoever asks for it,
        // where the failure is met as it always was.
        try
        {
            get (missing[i]->key, missing[i]->make);
        }
        catch (...)
        {
        }
    });
}

bool BitmapCache::contains (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    return images.find (key) != images.end();
}

size_t BitmapCache::size()
{
    const juce::ScopedLock sl (lock);
    return images.size();
}

void BitmapCache::clear()
{
    const juce::ScopedLock sl (lock);
    images.clear();
}
