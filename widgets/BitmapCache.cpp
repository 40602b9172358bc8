#include "widgets/BitmapCache.h"

JUCE_IMPLEMENT_SINGLETON (BitmapCache)

BitmapCache::~BitmapCache()
{
    clearSingletonInstance();
}

juce::Image BitmapCache::get (const juce::String& key, const std::function<juce::Image()>& make)
{
    {
        const juce::ScopedLock sl (lock);
        if (const auto found = images.find (key); found != images.end())
            return found->second;
    }

    // Made outside the lock: two threads asking at once both decode, and the
    // first one's image is kept.
    auto made = make();

    const juce::ScopedLock sl (lock);
    return images.emplace (key, made).first->second;
}

bool BitmapCache::contains (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    return images.find (key) != images.end();
}

void BitmapCache::clear()
{
    const juce::ScopedLock sl (lock);
    images.clear();
}
