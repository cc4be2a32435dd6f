// Pixel records of a pool's block: handed out together, never handed out
// twice, and freed back to their pool whichever way a list lets them go.

#include "analysis/tracks.h"
#include "engine/support/allocation_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zembrik::engine;

namespace {

std::vector<pix_plot*> take(RecordPool& pool, int n)
{
    std::vector<pix_plot*> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(pool.takePixel());
    return out;
}

// Links records into a chain, in the order given.
pix_plot* chain(const std::vector<pix_plot*>& records)
{
    for (size_t i = 0; i < records.size(); ++i) {
        records[i]->prev = i ? records[i - 1] : nullptr;
        records[i]->next = i + 1 < records.size() ? records[i + 1] : nullptr;
    }
    return records.empty() ? nullptr : records.front();
}

TEST(RecordPool, RecordsLieTogetherAndStartAgainOnceAllAreBack)
{
    RecordPool pool;
    const std::vector<pix_plot*> first = take(pool, 200);
    for (size_t i = 1; i < first.size(); ++i) ASSERT_EQ(first[i], first[i - 1] + 1) << i;
    for (const pix_plot* p : first) EXPECT_TRUE(pool.holds(p));
    // Given back in another order, they are handed out from the start again.
    std::vector<pix_plot*> shuffled = first;
    std::reverse(shuffled.begin(), shuffled.begin() + 120);
    pool.givePixels(chain(shuffled));
    EXPECT_EQ(pool.sparePixels(), 200);
    EXPECT_EQ(take(pool, 200), first);
    pool.givePixels(chain(first));
}

TEST(RecordPool, ARecordStillOutIsNeverHandedOutAgain)
{
    RecordPool pool;
    std::vector<pix_plot*> records = take(pool, 50);
    pix_plot* held = records[7];
    held->x = 12345;
    records.erase(records.begin() + 7);
    pool.givePixels(chain(records));
    // More than the block holds, so that the records given back are handed
    // out again, and then heap records.
    const std::vector<pix_plot*> again = take(pool, (1 << 16) + 10);
    EXPECT_EQ(std::count_if(again.begin(), again.end(), [&](const pix_plot* p) { return !pool.holds(p); }), 11);
    EXPECT_EQ(std::count(again.begin(), again.end(), held), 0);
    EXPECT_EQ(held->x, 12345);
    held->next = nullptr;
    pool.givePixels(held);
    pool.givePixels(chain(again));
    // Now every record is back: the block starts again at the first.
    EXPECT_EQ(pool.takePixel(), records.front());
}

// Pixels taken from `pool` through a pooled list, put on a track of a list
// that frees them its own way.
struct FreeWay {
    const char* name;
    std::function<void(RecordPool& pool, PlotsDB& pooled)> run;
};

pix_track* trackOf(TracksDB& tracks, PlotsDB& pooled, int pixels)
{
    pix_track* t = tracks.createRecord();
    for (int i = 0; i < pixels; ++i) TracksDB::addPixel(t, pooled.newPlot(i, 0, 1));
    tracks.add(t);
    return t;
}

const FreeWay kFreeWays[] = {
    {"a track list without a pool",
     [](RecordPool&, PlotsDB& pooled) {
         TracksDB plain;
         trackOf(plain, pooled, 30);
         plain.reset();
     }},
    {"a track list of another pool",
     [](RecordPool&, PlotsDB& pooled) {
         const auto other = std::make_shared<RecordPool>();
         TracksDB tracks;
         tracks.setPool(other);
         trackOf(tracks, pooled, 30);
         tracks.reset();
         EXPECT_EQ(other->sparePixels(), 0);
     }},
    {"removing pixels one by one",
     [](RecordPool&, PlotsDB& pooled) {
         TracksDB plain;
         pix_track* t = trackOf(plain, pooled, 30);
         while (t->firstPixel) plain.releasePixel(t, t->lastPixel);
     }},
    {"a track freed on its own",
     [](RecordPool&, PlotsDB& pooled) {
         TracksDB plain;
         pix_track* t = trackOf(plain, pooled, 30);
         plain.popFront();
         releaseOwned(t);
     }},
    {"a pixel list without a pool",
     [](RecordPool&, PlotsDB& pooled) {
         PlotsDB plain;
         for (int i = 0; i < 30; ++i) plain.add(pooled.newPlot(i, 1, 1));
         plain.remove(plain.first->next);
         plain.clear();
     }},
    {"the grouping",
     [](RecordPool&, PlotsDB& pooled) {
         TracksDB plain;
         for (int i = 0; i < 30; ++i) pooled.addPlot(i % 6, i / 6, 1);
         plain.groupAndMergePixels4(pooled);
         EXPECT_EQ(plain.count, 1);
         plain.reset();
     }},
};

TEST(RecordPool, EveryWayOfFreeingGivesBlockRecordsBackToTheirPool)
{
    {
        // The list of pools with a block is made once a process, with the
        // first block.
        RecordPool first;
        first.givePixels(first.takePixel());
    }
    const zembrik::test::AllocationCount before;
    for (const FreeWay& way : kFreeWays) {
        const auto pool = std::make_shared<RecordPool>();
        PlotsDB pooled;
        pooled.setPool(pool);
        pix_plot* start = pool->takePixel();
        start->next = nullptr;
        pool->givePixels(start);
        way.run(*pool, pooled);
        // All 30 came back, or the block would not start again.
        EXPECT_EQ(pool->sparePixels(), 30) << way.name;
        EXPECT_EQ(pool->takePixel(), start) << way.name;
        pooled.add(start);
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

// Lists that outlive the pool their records came from, whichever of them
// goes last: the records stay readable, and once the last one is back
// nothing of the pool is left allocated.
TEST(RecordPool, RecordsOutliveTheirPool)
{
    {
        RecordPool first;
        first.givePixels(first.takePixel());
    }
    const zembrik::test::AllocationCount before;
    {
        TracksDB plain;
        PlotsDB pooled;
        {
            auto pool = std::make_shared<RecordPool>();
            // A list takes records of a pooled list, then the pool goes.
            PlotsDB source;
            source.setPool(pool);
            for (int i = 0; i < 40; ++i) source.addPlot(i % 8, i / 8, 7);
            plain.groupAndMergePixels4(source);
            ASSERT_EQ(plain.count, 1);
            // A pooled list keeps its pool alive past every other owner.
            pooled.setPool(pool);
            for (int i = 0; i < 5; ++i) pooled.addPlot(i, 9, 3);
        }
        pooled.remove(pooled.first);
        pooled.addPlot(50, 50, 4);
        pooled.clear();
        // The pool is gone now; the records of its block are still valid.
        int sum = 0;
        for (const pix_plot* p = plain.first->firstPixel; p; p = p->next) sum += p->grey;
        EXPECT_EQ(sum, 40 * 7);
        // Given back half on their own, half with the list.
        pix_track* t = plain.first;
        for (int i = 0; i < 20; ++i) plain.releasePixel(t, t->firstPixel);
        plain.clear();
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);

    // The same when the last record goes back with a list of another pool.
    const auto other = std::make_shared<RecordPool>();
    TracksDB tracks;
    tracks.setPool(other);
    {
        const auto pool = std::make_shared<RecordPool>();
        PlotsDB source;
        source.setPool(pool);
        for (int i = 0; i < 12; ++i) source.addPlot(i, 0, 1);
        tracks.groupAndMergePixels4(source);
    }
    ASSERT_EQ(tracks.count, 1);
    EXPECT_EQ(tracks.first->pixelCount, 12);
    tracks.reset();
    EXPECT_EQ(other->sparePixels(), 0);
}

// Records of one pool freed on another thread, while the pool's own thread
// keeps taking and giving back: every record comes back once, and the block
// starts again when all are back. (Run under ThreadSanitizer too.)
TEST(RecordPool, RecordsFreedOnAnotherThreadComeBack)
{
    const auto pool = std::make_shared<RecordPool>();
    pix_plot* const start = pool->takePixel();
    start->next = nullptr;
    pool->givePixels(start);

    std::mutex lock;
    std::condition_variable ready;
    std::vector<pix_plot*> handed;
    bool finished = false;
    std::thread freer([&] {
        for (;;) {
            std::vector<pix_plot*> chains;
            {
                std::unique_lock<std::mutex> guard(lock);
                ready.wait(guard, [&] { return finished || !handed.empty(); });
                if (handed.empty() && finished) return;
                chains.swap(handed);
            }
            // Freed the ways that do not know the pool.
            for (std::size_t i = 0; i < chains.size(); ++i) {
                if (i % 2) {
                    deleteChain(chains[i]);
                } else {
                    TracksDB plain;
                    pix_track* t = plain.createRecord();
                    for (pix_plot* p = chains[i]; p;) {
                        pix_plot* next = p->next;
                        TracksDB::addPixel(t, p);
                        p = next;
                    }
                    plain.add(t);
                }
            }
        }
    });
    PlotsDB pooled;
    pooled.setPool(pool);
    for (int round = 0; round < 400; ++round) {
        for (int i = 0; i < 300; ++i) pooled.addPlot(i, round, i % 200);
        // Every third record goes to the other thread, the rest back here.
        pix_plot* chainStart = nullptr;
        for (pix_plot* p = pooled.first; p;) {
            pix_plot* next = p->next;
            if (p->x % 3 == 0) {
                pooled.popFront();
                p->next = chainStart;
                chainStart = p;
            } else {
                pooled.remove(p);
            }
            p = next;
        }
        {
            const std::lock_guard<std::mutex> guard(lock);
            handed.push_back(chainStart);
        }
        ready.notify_one();
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    ready.notify_one();
    freer.join();
    EXPECT_EQ(pooled.count, 0);
    EXPECT_EQ(pool->takePixel(), start);
    pooled.add(start);
}

} // namespace
