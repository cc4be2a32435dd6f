// Pixel records of a pool's block: handed out together, never handed out
// twice, and freed back to their pool whichever way a list lets them go.

#include "analysis/tracks.h"
#include "engine/support/allocation_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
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
         RecordPool other;
         TracksDB tracks;
         tracks.setPool(&other);
         trackOf(tracks, pooled, 30);
         tracks.reset();
         EXPECT_EQ(other.sparePixels(), 0);
     }},
    {"removing pixels one by one",
     [](RecordPool&, PlotsDB& pooled) {
         TracksDB plain;
         pix_track* t = trackOf(plain, pooled, 30);
         while (t->firstPixel) TracksDB::removePixel(t, t->lastPixel);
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
        RecordPool pool;
        PlotsDB pooled;
        pooled.setPool(&pool);
        pix_plot* start = pool.takePixel();
        start->next = nullptr;
        pool.givePixels(start);
        way.run(pool, pooled);
        // All 30 came back, or the block would not start again.
        EXPECT_EQ(pool.sparePixels(), 30) << way.name;
        EXPECT_EQ(pool.takePixel(), start) << way.name;
        pooled.add(start);
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

} // namespace
