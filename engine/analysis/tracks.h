#pragma once
// Dark pixels, the blobs (tracks) they form, and the grid lines a reading
// draws. The lists own their records; a track owns its pixels and its choice.

#include "analysis/database.h"
#include "analysis/engine_records.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zembrik::engine {

// A block of pixel records and its entry among all blocks (tracks.cpp).
struct PixelBlock;

// Spare pixel and track records of one reader. Each search frees the
// tracks of the last one as it makes about as many again, so their records
// are handed on instead of going back to the heap. Pixel records come first
// from a block the pool owns, in address order: a search walks its pixels in
// the order it made them, and records scattered over the heap made that walk
// the dearest part of a reading. Whenever every block record is back, the
// block is handed out from its start again. Block records must never be
// deleted: every pixel record is freed through releasePixels, which knows the
// blocks. Track records, and pixel records beyond the block, are heap records.
//
// A pool and the lists that take from it belong to one thread at a time.
// Block records may be freed anywhere else, on any thread: they come back to
// the pool through a list of their own, which the pool takes over when it
// next needs records. A pool destroyed while records of its block are out
// leaves the block behind, and the last record to come back frees it.
class RecordPool final {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool();

    // A zero-filled record, spare or new; null when memory is exhausted.
    pix_plot* takePixel()
    {
        // Mostly the next one of the block, while a search takes its pixels.
        if (blockOut_ > 0 && blockUsed_ < kBlockPixels && !returned_.load(std::memory_order_relaxed)) {
            pix_plot* p = block_ + blockUsed_++;
            ++blockOut_;
            *p = pix_plot{};
            return p;
        }
        return takeSparePixel();
    }
    // `n` records in a row of the block, as takePixel would hand them out
    // one by one but not zero-filled: the caller sets every field. Null when
    // the block cannot give that many in a row now.
    pix_plot* takeBlockPixels(int n)
    {
        if (blockOut_ > 0 && n <= kBlockPixels - blockUsed_ && !returned_.load(std::memory_order_relaxed)) {
            pix_plot* p = block_ + blockUsed_;
            blockUsed_ += n;
            blockOut_ += n;
            return p;
        }
        return nullptr;
    }
    pix_track* takeTrack();
    // Keeps the pixels from `first` (linked by next), or the track (without
    // pixels or choice), for later, as far as the spares stay within
    // bounds; the rest is freed.
    void givePixels(pix_plot* first);
    void giveTrack(pix_track* track);
    int sparePixels() const { return blockSpare_ + returnedCount_.load(std::memory_order_relaxed) + pixelCount_; }
    int spareTracks() const { return trackCount_; }
    static constexpr int kBlockPixels = 1 << 16;
    // Whether the record is one of the pool's block.
    bool holds(const pix_plot* p) const { return block_ && p >= block_ && p < block_ + kBlockPixels; }

private:
    friend void releasePixels(RecordPool* pool, pix_plot* first);
    bool makeBlock();
    pix_plot* takeSparePixel();
    // Block records freed elsewhere: pushed by releasePixels, taken over
    // here onto the block's own spare list.
    void pushReturned(pix_plot* p);
    void takeReturned();

    pix_plot* block_ = nullptr;
    // The block's entry among all blocks; it outlives the pool while records
    // of the block are out.
    PixelBlock* entry_ = nullptr;
    int blockUsed_ = 0;  // handed out since the block last started again
    int blockOut_ = 0;   // handed out and not given back
    int blockSpare_ = 0; // given back, on blockFree_
    pix_plot* blockFree_ = nullptr;
    // Given back elsewhere and not yet on blockFree_ (still counted out).
    std::atomic<pix_plot*> returned_{nullptr};
    std::atomic<int> returnedCount_{0};
    pix_plot* pixels_ = nullptr;
    pix_track* tracks_ = nullptr;
    int pixelCount_ = 0;
    int trackCount_ = 0;
};

// Frees the pixel records from `first` on (linked by next): a pool's block
// records go back to their pool, heap records to `pool` (when given) within
// its bounds or to the heap. `pool` must be the caller's own.
void releasePixels(RecordPool* pool, pix_plot* first);

class PlotsDB final : public Database<pix_plot> {
public:
    PlotsDB() = default;
    // Cleared here, where its records still go back to the pool.
    ~PlotsDB() override { clear(); }
    // Appends a dark pixel; false when memory is exhausted.
    bool addPlot(int x, int y, int grey);
    // A pixel record as addPlot makes it, not on the list; null when memory
    // is exhausted.
    pix_plot* newPlot(int x, int y, int grey)
    {
        pix_plot* p = pool_ ? pool_->takePixel() : createRecord();
        if (!p) return nullptr;
        p->x = x;
        p->y = y;
        p->grey = grey;
        return p;
    }
    // `n` pixel records in a row, fields unset, not on the list; null when
    // the pool cannot give them so (newPlot gives them one by one then).
    pix_plot* newPlotRun(int n) { return pool_ ? pool_->takeBlockPixels(n) : nullptr; }
    // Records come from and go back to `pool`, which the list keeps alive,
    // or the heap when it is null.
    void setPool(std::shared_ptr<RecordPool> pool) { pool_ = std::move(pool); }
    void releaseRecord(pix_plot* record) override;

    // Dark pixels found row after row (the picture's order in memory) but
    // appended column after column, each column top to bottom: the order
    // the grouping's track ids and pixel lists follow. beginColumns takes
    // columns x0..x1-1; offerInRows takes the pixels in row order;
    // appendColumns appends them as addPlot would, one by one.
    void beginColumns(int x0, int x1);
    void offerInRows(int x, int y, int grey) { offered_.push_back({x, y, grey}); }
    void appendColumns();

private:
    std::shared_ptr<RecordPool> pool_;
    struct Offered {
        int x, y, grey;
    };
    int columnsFrom_ = 0;
    std::vector<Offered> offered_, byColumn_;
    std::vector<std::size_t> columnStart_;
};

class RegionsDB final : public Database<th_region> {
public:
    th_region* findRegionContaining(int x, int y) const;
    th_region* findRegionOnLine(int x, int y, int type) const;
    // Whether (x, y) lies on the region's line, whatever its type.
    static bool onLine(const th_region* region, int x, int y);
    // Sets to `value` every pixel of a `columns` x `rows` raster (one byte
    // each, row after row) for which onLine holds, without testing the others.
    static void markLine(const th_region* region, unsigned char* raster, int columns, int rows,
                         unsigned char value = 1);
};

// The dark pixels of a band of a grey raster: those under `below` that are
// not set in `cut`.
struct DarkBand {
    // The band's greys, row after row, (x2 - x1) a row.
    const unsigned char* greys = nullptr;
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int below = 0;
    // Null, or a raster of the whole image (`cutColumns` a row) whose set
    // bytes are left out.
    const unsigned char* cut = nullptr;
    int cutColumns = 0;
};

class TracksDB final : public Database<pix_track> {
public:
    static constexpr int kFrameTrackId = 999999;

    TracksDB() = default;
    // Cleared here, where its pixels still go back to the pool.
    ~TracksDB() override { clear(); }

    pix_track* createRecord() override;
    // The track and its pixels go back to the pool, when there is one.
    void releaseRecord(pix_track* record) override;
    // As PlotsDB::setPool.
    void setPool(std::shared_ptr<RecordPool> pool) { pool_ = std::move(pool); }
    // Empties the list; statistics count as stale until the next grouping.
    void clear();
    void reset();
    // Takes over the tracks of `from`, with its ids to come, in place of its
    // own; `from` is left empty (a record lent to it is given back).
    void adopt(TracksDB& from);

    static void addPixel(pix_track* track, pix_plot* pixel);
    // Takes the pixel off the track and frees its record, to the pool when
    // there is one; returns the pixels left on the track.
    int releasePixel(pix_track* track, pix_plot* pixel);
    // Keeps the pixels of `track` for which keep(x, y) holds, in their
    // order, and frees the others as releasePixel would one by one, in one
    // go; returns the pixels left.
    template <typename Keep>
    int keepPixels(pix_track* track, Keep keep);
    bool attachPixel4(pix_plot* pixel);
    bool attachPixel8(pix_plot* pixel);
    int groupPixels4(PlotsDB& plots);
    int groupPixels8(PlotsDB& plots);
    // groupPixels4/8 followed by mergeTouchingTracks, with the same tracks,
    // ids and pixel order, in time linear in the pixels.
    int groupAndMergePixels4(PlotsDB& plots);
    int groupAndMergePixels8(PlotsDB& plots);
    // groupAndMergePixels4 of the band's dark pixels appended row by row to
    // `plots`, each row left to right, with records from the pool `plots`
    // takes them from. With `most` >= 0, more dark pixels than `most` in the
    // list stop it: false, `plots` holding the first pixels up to `most` and
    // nothing grouped, as appending them one by one with that check would.
    bool groupAndMergeBand4(const DarkBand& band, PlotsDB& plots, int most = -1);
    // Whether the last groupAndMerge left every track's statistics as
    // computeTrackStats gives them; true only until pixels change.
    bool statsFresh() const { return statsFresh_; }
    // The pixels of least and greatest x + y and x - y of a track, each the
    // last such along its pixel list, as a walk of the list finds them.
    struct ListCorners {
        const pix_plot *leastSum, *mostSum, *leastDifference, *mostDifference;
    };
    // A track's corners as the last band grouping found them, while no track
    // has changed since; otherwise null.
    const ListCorners* groupedCorners(const pix_track* track) const;
    // groupAndMergePixels8 followed by removeNoiseTracks.
    int groupMergeAndRemoveNoise8(PlotsDB& plots);

    // Merges the track with the larger id into the other; returns the one
    // that remains.
    pix_track* mergeTracks(pix_track* a, pix_track* b);
    bool mergeIfTouching(pix_track* a, pix_track* b);
    int mergeTouchingTracks();
    static pix_track* computeTrackStats(pix_track* track);
    int removeNoiseTracks();
    // Merges every pair of tracks that holds a 4-neighbour pixel pair, however
    // the one merging pass left them (track_components.cpp); pixels lie inside
    // a `columns` x `rows` image. Returns the number of merges.
    int mergeAllTouching4(int columns, int rows);

    static void computeEdgeDistances(const pix_track* frame, pix_track* track);
    // A frame's four edge lengths, from its corners.
    struct FrameEdges {
        double top, left, bottom, right;
    };
    static FrameEdges frameEdges(const pix_track* frame);
    // Sets a frame's size (the mean of opposite edges) and its edge
    // distances from its edge lengths.
    static void setFrameExtent(pix_track* frame, const FrameEdges& edges);
    static bool isOutsideFrame(const pix_track* track, const pix_track* frame);
    int dropTracksOutsideFrame(int imageWidth, int imageHeight, const pix_track* frame);
    // Maps fractions (a across, b down) of the frame to a work-image pixel.
    // False, with x and y untouched, when the frame's edges are parallel.
    static bool frameRelativeToPixel(const pix_track* frame, double a, double b, int& x, int& y, int imageHeight);

    // The first track, in list order, of the least `place` among those of
    // choice `type`, other than those in `skip`.
    pix_track* findLeastMark(int type, double answer_key_choice::*place,
                             const std::vector<pix_track*>& skip = {}) const;
    // The tracks of choice `type` in the order findLeastMark takes them,
    // each one skipped once taken: by least `place`, ties in list order; at
    // most `most` of them.
    std::vector<pix_track*> leastMarks(int type, double answer_key_choice::*place, int most) const;
    pix_track* findLeftmostColumnMark() const;
    pix_track* findTopmostRowMark() const;
    pix_track* findRowMarkTrack(int itemNumber, int valueCode) const;
    pix_track* findColumnMarkTrack(int itemNumber, int valueCode) const;
    pix_track* findSameChoiceTrack(const pix_track* track) const;
    pix_track* findTrackAtChoice(const answer_key_choice* choice) const;
    pix_track* findTrackForItem(int mode, int attachedMode, int attachedItem, int itemNumber,
                                const pix_track* after) const;
    static int locateTrackOnTimelines(const pix_track* track, const answer_key* key, const answer_key_item* rowItem,
                                      const answer_key_item* columnItem, int& columnItemNumber, int& rowItemNumber);
    bool edgeMarksCentred();
    bool hasTopBandMark();
    pix_track* findById(int id) const;
    pix_track* findLetterMarkTrack(int itemNumber, int valueCode) const;
    pix_track* findType16Track(int itemNumber, int valueCode) const;
    pix_track* findType17Track(int itemNumber, int valueCode) const;

    int nextId = 0;
    int minMarkSize = 1;

private:
    // Band columns [start, end) of one row whose pixels joined one group.
    struct LabelSpan {
        int start, end, label;
    };
    // A chain of pixels with the sums and extremes of their statistics.
    struct PixelGroup {
        pix_plot* first = nullptr;
        pix_plot* last = nullptr;
        int count = 0;
        long long grey = 0, sumX = 0, sumY = 0;
        int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
        // ListCorners of the chain so far, and their x + y and x - y.
        ListCorners corners{};
        int leastSum = 0, mostSum = 0, leastDifference = 0, mostDifference = 0;
        // Takes in pixels `from` to `to`, later along the chain than those
        // before; along them x + y and x - y grow (one pixel, or a run of a row).
        void cornersOf(const pix_plot* from, const pix_plot* to, bool empty);
    };
    // The working lists of groupAndMerge, kept from one call to the next;
    // `label` holds -1 everywhere between calls unless `labelDirty`.
    struct GroupBuffers {
        std::vector<int> label;
        bool labelDirty = false;
        // A band row's dark runs, and the spans of one label of two rows.
        std::vector<std::pair<int, int>> runs;
        std::vector<LabelSpan> spansAbove, spansHere;
        std::vector<std::ptrdiff_t> cells;
        std::vector<PixelGroup> groups;
        std::vector<std::pair<int, int>> touching;
        std::vector<int> start, neighbours, fill, candidates;
        std::vector<char> absorbed;
    };

    std::shared_ptr<RecordPool> pool_;
    GroupBuffers buffers_;
    // Whether the last groupAndMerge left every track's statistics fresh.
    bool statsFresh_ = false;
    // The corners of the tracks of the last grouping, by id from
    // cornersFirstId_; valid while cornersFresh_, which any change to a
    // track's pixels clears.
    std::vector<ListCorners> corners_;
    int cornersFirstId_ = 0;
    bool cornersFresh_ = false;
    int removeNoise(bool statsFresh);
    template <bool Eight>
    bool attachPixel(pix_plot* pixel);
    template <bool Eight>
    int groupPixels(PlotsDB& plots);
    template <bool Eight>
    int groupAndMerge(PlotsDB& plots);
    // Appends one pixel record to a group and sums it in.
    static void joinGroup(PixelGroup& group, pix_plot* pixel);
    // Groups the dark pixels of a band straight from its raster, for an
    // empty list; false when there are more than `most` (most >= 0) or memory
    // ran out, with nothing left grouped.
    bool groupBand(const DarkBand& band, PlotsDB& plots, int most);
    // Merges buffers_.groups by buffers_.touching and lists the tracks.
    int mergeGroups();
    pix_track* findChoiceTrack(int type, int itemNumber, int valueCode) const;
};

template <typename Keep>
int TracksDB::keepPixels(pix_track* track, Keep keep)
{
    pix_plot* kept = nullptr;
    pix_plot* freed = nullptr;
    pix_plot** freedEnd = &freed;
    int count = 0;
    for (pix_plot* p = track->firstPixel; p; p = p->next) {
        if (keep(p->x, p->y)) {
            p->prev = kept;
            if (kept)
                kept->next = p;
            else
                track->firstPixel = p;
            kept = p;
            ++count;
        } else {
            *freedEnd = p;
            freedEnd = &p->next;
        }
    }
    if (!freed) return track->pixelCount;
    if (kept)
        kept->next = nullptr;
    else
        track->firstPixel = nullptr;
    track->lastPixel = kept;
    track->pixelCount = count;
    *freedEnd = nullptr;
    releasePixels(pool_.get(), freed);
    statsFresh_ = false;
    cornersFresh_ = false;
    return count;
}

} // namespace zembrik::engine
