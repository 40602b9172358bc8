#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <map>

// The embedded images, decoded and scaled once per process. Opening the editor
// decodes four full-window backgrounds and a few tall filmstrips; kept here,
// every later editor (a host opening and closing its window, a second plug-in
// instance) shares their pixels instead of decoding them again. The widgets
// only draw from these images, never into them.
//
// The cache goes with JUCE's own shutdown, before any static is destroyed.
class BitmapCache : private juce::DeletedAtShutdown
{
public:
    ~BitmapCache() override;

    // The image made for this key, or makes it with `make` and keeps it.
    juce::Image get (const juce::String& key, const std::function<juce::Image()>& make);

    bool contains (const juce::String& key);

    // Drops every image (for tests and benchmarks that measure a cold start).
    void clear();

    JUCE_DECLARE_SINGLETON (BitmapCache, false)

private:
    BitmapCache() = default;

    juce::CriticalSection lock;
    std::map<juce::String, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE (BitmapCache)
};
