// The VST3 SDK's own reference count (IMPLEMENT_REFCOUNT, which its memory
// stream and its host classes use), as objects handed between a host's
// threads meet it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "plugin/StandInVst3Host.h"

// Each release answers the count that release itself left, so that among
// releases made on several threads at once every count is answered once, and
// exactly one of them, the last, frees the object.
TEST (Vst3ReferenceCount, ReleasesOnSeveralThreadsAtOnceEachAnswerTheCountTheyLeft)
{
    constexpr int threads = 4;
    constexpr int releasesEach = 2000;
    constexpr int references = threads * releasesEach;

    auto* stream = new Steinberg::MemoryStream();
    for (int i = 0; i < references; ++i)
        stream->addRef();

    std::atomic<int> ready { 0 };
    std::vector<std::vector<Steinberg::uint32>> answers ((size_t) threads);
    std::vector<std::thread> releasers;

    for (int t = 0; t < threads; ++t)
    {
        releasers.emplace_back ([&, t]
        {
            auto& mine = answers[(size_t) t];
            mine.reserve ((size_t) releasesEach);
            ++ready;
            while (ready.load() < threads)
                std::this_thread::yield();

            for (int i = 0; i < releasesEach; ++i)
                mine.push_back (stream->release());
        });
    }

    for (auto& releaser : releasers)
        releaser.join();

    std::vector<Steinberg::uint32> all;
    for (const auto& mine : answers)
        all.insert (all.end(), mine.begin(), mine.end());
    std::sort (all.begin(), all.end());

    std::vector<Steinberg::uint32> expected;
    for (int count = 1; count <= references; ++count)
        expected.push_back ((Steinberg::uint32) count);

    EXPECT_TRUE (all == expected) << "some counts were answered twice and others never";
    EXPECT_EQ (stream->release(), 0u) << "the last reference frees the stream";
}
