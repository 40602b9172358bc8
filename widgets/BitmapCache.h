#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <future>
#include <map>
#include <vector>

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

    // The image made for this key, or makes it with `make` and keeps it. A key
    // another thread is making is waited for rather than made a second time.
    juce::Image get (const juce::String& key, const std::function<juce::Image()>& make);

    // An image to have ready: its key, how to make it, and a rough measure of
    // what making it costs (any unit, the same for all jobs of a prefetch).
    struct Job
    {
        juce::String key;
        std::function<juce::Image()> make;
        double cost = 0.0;
    };

    // Makes the images of these jobs that are not kept yet side by side, on
    // the calling thread and up to four more, costliest first, and returns
    // once every one of them is kept. The makers must only touch images of
    // their own (software images need no message thread).
    void prefetch (const std::vector<Job>& jobs);

    bool contains (const juce::String& key);

    // How many images are kept.
    size_t size();

    // Drops every image (for tests and benchmarks that measure a cold start).
    void clear();

    JUCE_DECLARE_SINGLETON (BitmapCache, false)

private:
    BitmapCache() = default;

    juce::CriticalSection lock;
    std::map<juce::String, juce::Image> images;
    std::map<juce::String, std::shared_future<juce::Image>> beingMade;

    JUCE_DECLARE_NON_COPYABLE (BitmapCache)
};
