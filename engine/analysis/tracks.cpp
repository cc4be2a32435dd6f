/*
 * Gathers pixels into connected tracks, measures and filters the tracks, and finds tracks and
 * regions by their attributes. Pixels enter a PlotsDB through addPlot or the column buffer; the
 * grouping calls pop them off and hand them to tracks of a TracksDB, where touching tracks can be
 * merged. computeTrackStats fills the means and boxes that merging, the noise filter and the frame
 * filter read, so it must run before them. With a pool, records come from a RecordPool, whose
 * block is listed in a process-wide registry so that a record released elsewhere still finds its
 * way back. Regions are searched as boxes or as stepped lines.
 */
#include "analysis/tracks.h"

#include "analysis/file_utils.h"
#include "common/statistics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace zembrik::engine {

namespace {

// Equal positions count as touching too. (3,4) and (4,4) touch here, while the diagonal pair (3,4)
// and (4,5) touches only under touches8.
bool touches4(const pix_plot* p, const pix_plot* q)
{
    const int dx = std::abs(p->x - q->x);
    const int dy = std::abs(p->y - q->y);
    return (dx <= 1 && dy == 0) || (dx == 0 && dy <= 1);
}

bool touches8(const pix_plot* p, const pix_plot* q) { return std::abs(p->x - q->x) <= 1 && std::abs(p->y - q->y) <= 1; }

// Positive or negative depending on the side of u on which v lies. Divided by the length of u it
// is the signed distance of v's end from the line along u, which is how computeEdgeDistances uses
// it.
double cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// Cuts toward zero, so 7.9 gives 7 and -7.9 gives -7. NaN, infinities and values at or beyond the
// int limits give 0, because casting a value that does not fit is undefined.
int truncToInt(double v)
{
    if (!std::isfinite(v) || v >= 2147483647.0 || v <= -2147483648.0) return 0;
    return static_cast<int>(v);
}

} // namespace

namespace {
// Enough for the dark pixels and blobs of a work image and then some (a few
// MiB in all).
constexpr int kMostSparePixels = 1 << 16;
// giveTrack deletes a track outright once this many are kept.
constexpr int kMostSpareTracks = 1 << 13;
} // namespace

// A block of pixel records. While its pool lives, `owner` is the pool; once
// the pool is gone, `out` counts the records not yet back.
struct PixelBlock {
    // Array of kBlockPixels records that belongs to the block; dropBlock frees both together.
    pix_plot* records = nullptr;
    // Once the block is registered this changes only under the registry's lock, so whoever holds
    // the lock can use a non-null owner without it being destroyed meanwhile.
    RecordPool* owner = nullptr;
    // Set by the pool's destructor. Before that the live count is the pool's own blockOut_, and
    // this stays 0.
    int out = 0;
};

namespace {

constexpr int kBlockPixels = RecordPool::kBlockPixels;

// Every block, for the frees that do not know the pool of a record. Readers
// of different threads each have their own pool. Built in place once and
// never destroyed: pools die with the handles destroyed at exit, in any order
// after it.
struct BlockRegistry {
    // Guards the list and also the owner and out fields of the listed blocks.
    std::mutex lock;
    std::vector<PixelBlock*> blocks;
};

BlockRegistry& blockRegistry()
{
    // Raw static storage with placement new leaves no destructor to run at exit, so a pool
    // destroyed late can still take the lock. The initialisation of the static pointer below is
    // thread-safe by the language.
    alignas(BlockRegistry) static unsigned char storage[sizeof(BlockRegistry)];
    static BlockRegistry* const registry = new (storage) BlockRegistry;
    return *registry;
}

// The block holding `p`, or null; under the registry's lock.
PixelBlock* blockHolding(const BlockRegistry& registry, const pix_plot* p)
{
    // takeSparePixel makes a block only while its pool has none, so this walk is about as long as
    // the number of pools, not of records.
    for (PixelBlock* b : registry.blocks)
        if (p >= b->records && p < b->records + kBlockPixels) return b;
    return nullptr;
}

// Forgets and frees a block; under the registry's lock.
void dropBlock(BlockRegistry& registry, PixelBlock* block)
{
    // The block must have no record in use any more, since its memory goes away here.
    registry.blocks.erase(std::remove(registry.blocks.begin(), registry.blocks.end(), block), registry.blocks.end());
    delete[] block->records;
    delete block;
}

} // namespace

// Either frees the block at once or leaves it to the records still out. With 5 records handed out,
// 3 given back here and 1 waiting on returned_, the block stays behind with out = 1, and the
// release of that last record drops it.
RecordPool::~RecordPool()
{
    if (entry_) {
        BlockRegistry& registry = blockRegistry();
        const std::lock_guard<std::mutex> guard(registry.lock);
        // Foreign returns are pushed under the lock held here, so after this call blockOut_ is
        // final. Counting before draining would leave out too high and the block would never reach
        // zero.
        takeReturned();
        if (blockOut_ == 0) {
            dropBlock(registry, entry_);
        } else {
            entry_->owner = nullptr;
            entry_->out = blockOut_;
        }
    }
    // Only heap records are kept on the spare list.
    while (pixels_) {
        pix_plot* next = pixels_->next;
        delete pixels_;
        pixels_ = next;
    }
    deleteChain(tracks_);
}

// On failure everything allocated is freed again and entry_ and block_ stay as they were, so
// takeSparePixel can fall back to spare or heap records and try again on a later call.
bool RecordPool::makeBlock()
{
    // Left unfilled: its pages are only taken as records are handed out.
    auto* entry = new (std::nothrow) PixelBlock;
    if (!entry) return false;
    entry->records = new (std::nothrow) pix_plot[kBlockPixels];
    if (!entry->records) {
        delete entry;
        return false;
    }
    entry->owner = this;
    BlockRegistry& registry = blockRegistry();
    {
        const std::lock_guard<std::mutex> guard(registry.lock);
        // The nothrow allocations report failure by null, but a growing vector throws, so that
        // case is turned into the same false result.
        try {
            registry.blocks.push_back(entry);
        } catch (const std::bad_alloc&) {
            delete[] entry->records;
            delete entry;
            return false;
        }
    }
    // Set only after registration succeeded: a record handed out from block_ can therefore be
    // found by blockHolding.
    entry_ = entry;
    block_ = entry->records;
    return true;
}

// Called under the registry's lock, yet the owner empties the list without that lock, hence the
// compare-and-swap. A failed exchange reloads head, so the link is written anew on each try.
// Release order makes p->next visible to the owner's acquire in takeReturned.
void RecordPool::pushReturned(pix_plot* p)
{
    pix_plot* head = returned_.load(std::memory_order_relaxed);
    do {
        p->next = head;
    } while (!returned_.compare_exchange_weak(head, p, std::memory_order_release, std::memory_order_relaxed));
    // Added after the push, so an owner draining in between subtracts first. The count is exact
    // only while no push is under way.
    returnedCount_.fetch_add(1, std::memory_order_relaxed);
}

// Moves the records returned from elsewhere to the pool's own free list. It changes the plain
// counters, so it belongs to the thread using the pool or to the destructor. Three waiting records
// with blockOut_ at 10 leave it at 7 and raise blockSpare_ by 3.
void RecordPool::takeReturned()
{
    // Takes the whole list in one exchange; records are not popped singly, so a concurrent push
    // can only start a new list.
    pix_plot* head = returned_.exchange(nullptr, std::memory_order_acquire);
    if (!head) return;
    // Put in front as they are, as if each had been given back here.
    int n = 1;
    pix_plot* tail = head;
    for (; tail->next; tail = tail->next) ++n;
    tail->next = blockFree_;
    blockFree_ = head;
    blockSpare_ += n;
    blockOut_ -= n;
    returnedCount_.fetch_sub(n, std::memory_order_relaxed);
}

// Tries unused block records first, then freed block records, then spare heap records, then a new
// heap record. Whatever the source, the record comes back with default values; null means the
// final heap allocation failed.
pix_plot* RecordPool::takeSparePixel()
{
    takeReturned();
    pix_plot* p = nullptr;
    // With all block records back, the block is handed out from its start again. The free list
    // must go with it, or a record could be given out twice. Records then leave in address order,
    // which keeps the runs in releasePixels long.
    if (blockOut_ == 0) {
        blockUsed_ = 0;
        blockFree_ = nullptr;
        blockSpare_ = 0;
    }
    // The block is made at the first request, not with the pool. blockUsed_ stays 0 when that
    // fails.
    if (blockUsed_ < kBlockPixels && (block_ || makeBlock())) {
        p = block_ + blockUsed_++;
    } else if (blockFree_) {
        p = blockFree_;
        blockFree_ = p->next;
        --blockSpare_;
    }
    if (p) {
        ++blockOut_;
    } else if (pixels_) {
        p = pixels_;
        pixels_ = p->next;
        --pixelCount_;
    } else {
        return new (std::nothrow) pix_plot();
    }
    *p = pix_plot{};
    return p;
}

// A reused track is reset in full, so no pixel or choice pointer of its earlier use survives.
// Returns null only when the heap allocation fails.
pix_track* RecordPool::takeTrack()
{
    pix_track* t = tracks_;
    if (!t) return new (std::nothrow) pix_track();
    tracks_ = t->next;
    --trackCount_;
    *t = pix_track{};
    return t;
}

void RecordPool::givePixels(pix_plot* first) { releasePixels(this, first); }

// Releases a whole chain, sorting each record by origin: into this pool's free list, onto the
// returned list of another living pool, off the count of an ownerless block, or, for heap records,
// onto the spare list or back to the heap. With a null pool, heap records are always deleted. Call
// it on the thread using the pool, since its lists are changed without a lock.
void releasePixels(RecordPool* pool, pix_plot* first)
{
    BlockRegistry* registry = nullptr;
    // Locked at the first record that is not in this pool's block and then held until the chain
    // ends, so a chain wholly from that block takes no lock.
    std::unique_lock<std::mutex> guard;
    while (first) {
        if (pool && pool->holds(first)) {
            // A search hands its records out in address order, so a chain
            // mostly runs on to the very next record of the block. Such a run
            // is found by comparing each link with the next address, which
            // the processor need not wait for as it must for a link it
            // follows, and then pushed record by record as one at a time.
            pix_plot* last = first;
            // The bound keeps a run from reading past the block's last record.
            const pix_plot* const end = pool->block_ + RecordPool::kBlockPixels;
            while (last + 1 < end && last->next == last + 1) ++last;
            // Read before the loop below overwrites the links of the run.
            pix_plot* const next = last->next;
            pix_plot* free = pool->blockFree_;
            for (pix_plot* p = first;; ++p) {
                p->next = free;
                free = p;
                if (p == last) break;
            }
            // For records 4, 5 and 6 in a row, n is 3 and the free list now starts 6, 5, 4.
            const int n = static_cast<int>(last - first) + 1;
            pool->blockFree_ = free;
            pool->blockSpare_ += n;
            pool->blockOut_ -= n;
            first = next;
            continue;
        }
        // Saved first because each branch below either relinks the record or frees it.
        pix_plot* next = first->next;
        if (!registry) {
            registry = &blockRegistry();
            guard = std::unique_lock<std::mutex>(registry->lock);
        }
        // A living owner may be working on another thread, so its free list is not touched and the
        // record goes through pushReturned. A block without an owner is freed with its last
        // record.
        if (PixelBlock* block = blockHolding(*registry, first)) {
            if (block->owner)
                block->owner->pushReturned(first);
            else if (--block->out == 0)
                dropBlock(*registry, block);
        } else if (pool && pool->blockSpare_ + pool->pixelCount_ < kMostSparePixels) {
            first->next = pool->pixels_;
            pool->pixels_ = first;
            ++pool->pixelCount_;
        } else {
            delete first;
        }
        first = next;
    }
}

// With no pool to keep them, heap records are deleted, while block records still go back to their
// block.
void deleteChain(pix_plot* head) { releasePixels(nullptr, head); }

// Cuts the link first, so that just this record is released and not the chain behind it.
void releaseOwned(pix_plot* record)
{
    if (!record) return;
    record->next = nullptr;
    releasePixels(nullptr, record);
}

// The track's pixels and choices must have been released before, because takeTrack overwrites the
// pointers to them. TracksDB::releaseRecord keeps that order.
void RecordPool::giveTrack(pix_track* track)
{
    if (!track) return;
    if (trackCount_ >= kMostSpareTracks) {
        delete track;
        return;
    }
    track->next = tracks_;
    tracks_ = track;
    ++trackCount_;
}

// A list without a pool, or the record that lent() names, takes the base class path. Otherwise the
// link is cut before the release so that the following plots of the list stay alive.
void PlotsDB::releaseRecord(pix_plot* record)
{
    if (!record) return;
    if (!pool_ || record == lent()) {
        Database::releaseRecord(record);
        return;
    }
    record->next = nullptr;
    releasePixels(pool_.get(), record);
}

// Returns false, with nothing added, when no record can be had.
bool PlotsDB::addPlot(int x, int y, int grey)
{
    pix_plot* p = newPlot(x, y, grey);
    if (!p) return false;
    add(p);
    return true;
}

// Starts a column batch for x from x0 up to but not including x1. It makes one slot per column and
// one more: x0 = 10 and x1 = 13 give four zeros. An offered x outside the range would index past
// the slots in appendColumns.
void PlotsDB::beginColumns(int x0, int x1)
{
    columnsFrom_ = x0;
    columnStart_.assign(static_cast<std::size_t>(std::max(0, x1 - x0)) + 1, 0);
    offered_.clear();
}

void PlotsDB::appendColumns()
{
    // A stable counting sort by column keeps each column's rows in order.
    for (const Offered& p : offered_) ++columnStart_[static_cast<std::size_t>(p.x - columnsFrom_) + 1];
    // Turns counts into start positions. With 2, 0 and 3 pixels in three columns the slots go from
    // 0, 2, 0, 3 to 0, 2, 2, 5, so the third column starts at index 2.
    for (std::size_t c = 1; c < columnStart_.size(); ++c) columnStart_[c] += columnStart_[c - 1];
    byColumn_.resize(offered_.size());
    // Each placement moves its column's start on by one. The starts are used up afterwards, so
    // beginColumns must run before the next batch.
    for (const Offered& p : offered_) byColumn_[columnStart_[static_cast<std::size_t>(p.x - columnsFrom_)]++] = p;
    for (const Offered& p : byColumn_) addPlot(p.x, p.y, p.grey);
    offered_.clear();
}

// Ids ascend in order of creation, and a failed allocation uses none up. mergeTracks relies on
// them to tell which track is older.
pix_track* TracksDB::createRecord()
{
    pix_track* t = pool_ ? pool_->takeTrack() : new (std::nothrow) pix_track();
    if (!t) return nullptr;
    t->id = nextId++;
    t->meanX = t->meanY = -1.0;
    // Not below the -1 limit in isOutsideFrame, so a distance that was never computed does not by
    // itself put a track outside.
    t->distTop = t->distLeft = t->distBottom = t->distRight = -1.0;
    return t;
}

void releaseOwned(pix_track* track)
{
    if (!track) return;
    releasePixels(nullptr, track->firstPixel);
    deleteChain(track->choice);
    delete track;
}

// Pixels and choices go before the track because the track holds the heads of both chains. The
// pool keeps pixels and tracks; choices are deleted.
void TracksDB::releaseRecord(pix_track* record)
{
    if (!record) return;
    if (!pool_ || record == lent()) {
        Database::releaseRecord(record);
        return;
    }
    releasePixels(pool_.get(), record->firstPixel);
    deleteChain(record->choice);
    pool_->giveTrack(record);
}

void TracksDB::clear()
{
    Database::clear();
    statsFresh_ = false;
    cornersFresh_ = false;
}

// Ids may start at 0 again only because the list has just been emptied: mergeTracks takes two
// tracks with equal ids for the same one.
void TracksDB::reset()
{
    clear();
    nextId = 0;
    minMarkSize = 1;
}

// Takes over the other list by its pointers without copying a track, and drops this list's own
// tracks first.
void TracksDB::adopt(TracksDB& from)
{
    // Without this, clear would release the very tracks that are to be taken over.
    if (&from == this) return;
    from.unlinkLent();
    clear();
    first = from.first;
    last = from.last;
    cursor = from.cursor;
    count = from.count;
    // Carried along so that tracks created later get ids above the adopted ones.
    nextId = from.nextId;
    minMarkSize = from.minMarkSize;
    // Emptied by hand, not through clear, since the tracks now belong here.
    from.first = from.last = from.cursor = nullptr;
    from.count = 0;
    from.statsFresh_ = false;
    from.cornersFresh_ = false;
    cornersFresh_ = false;
}

// Appends at the tail. Both links of the pixel are overwritten, so it must already be out of its
// former list. Means and box are not updated; computeTrackStats has to follow before they are
// read.
void TracksDB::addPixel(pix_track* track, pix_plot* pixel)
{
    pixel->next = nullptr;
    pixel->prev = track->lastPixel;
    if (track->lastPixel)
        track->lastPixel->next = pixel;
    else
        track->firstPixel = pixel;
    track->lastPixel = pixel;
    ++track->pixelCount;
}

namespace {

// Returns how many pixels the track has left. The pixel keeps its own links, which the caller must
// cut.
int unlinkPixel(pix_track* track, pix_plot* pixel)
{
    if (pixel->prev)
        pixel->prev->next = pixel->next;
    else
        track->firstPixel = pixel->next;
    if (pixel->next)
        pixel->next->prev = pixel->prev;
    else
        track->lastPixel = pixel->prev;
    return --track->pixelCount;
}

} // namespace

// Returns the number of pixels left. At 0 the empty track stays in the list, and its old
// statistics stay too, because computeTrackStats skips empty tracks.
int TracksDB::releasePixel(pix_track* track, pix_plot* pixel)
{
    const int left = unlinkPixel(track, pixel);
    // Still points to the following pixel of the track; releasePixels follows links, so the rest
    // of the track would be released as well.
    pixel->next = nullptr;
    releasePixels(pool_.get(), pixel);
    statsFresh_ = false;
    cornersFresh_ = false;
    return left;
}

// The pixel joins the first track found to touch it and the search ends there. A pixel bridging
// two tracks therefore joins one of them and leaves both in the list, to be joined by a merge.
template <bool Eight>
bool TracksDB::attachPixel(pix_plot* pixel)
{
    // Newest first: pixels arrive in scan order, so the track of the pixel
    // just above or to the left is usually among the last ones.
    for (pix_track* t = last; t; t = t->prev) {
        for (const pix_plot* q = t->firstPixel; q; q = q->next) {
            if (Eight ? touches8(pixel, q) : touches4(pixel, q)) {
                addPixel(t, pixel);
                return true;
            }
        }
    }
    return false;
}

bool TracksDB::attachPixel4(pix_plot* pixel) { return attachPixel<false>(pixel); }
bool TracksDB::attachPixel8(pix_plot* pixel) { return attachPixel<true>(pixel); }

// Empties the plot list; each popped pixel ends in a track or, when no track can be allocated, is
// released. The result counts all tracks in the list, including those present before the call.
template <bool Eight>
int TracksDB::groupPixels(PlotsDB& plots)
{
    while (pix_plot* p = plots.popFront()) {
        if (attachPixel<Eight>(p)) continue;
        pix_track* t = createRecord();
        if (!t) {
            releasePixels(pool_.get(), p);
            continue;
        }
        addPixel(t, p);
        add(t);
    }
    return count;
}

int TracksDB::groupPixels4(PlotsDB& plots) { return groupPixels<false>(plots); }
int TracksDB::groupPixels8(PlotsDB& plots) { return groupPixels<true>(plots); }

// The track with the lower id survives and takes over the other's pixels behind its own. For ids 3
// and 7, track 3 is returned and 7 is removed, whichever was passed as a. Callers must go on with
// the result, as a itself may be gone.
pix_track* TracksDB::mergeTracks(pix_track* a, pix_track* b)
{
    if (!a || !b || a->id == b->id) return a;
    cornersFresh_ = false;
    pix_track* keep = a->id < b->id ? a : b;
    pix_track* gone = keep == a ? b : a;
    keep->pixelCount += gone->pixelCount;
    if (gone->firstPixel) {
        gone->firstPixel->prev = keep->lastPixel;
        if (keep->lastPixel)
            keep->lastPixel->next = gone->firstPixel;
        else
            keep->firstPixel = gone->firstPixel;
        keep->lastPixel = gone->lastPixel;
    }
    computeTrackStats(keep);
    // Detached before remove, because releasing the track would otherwise release pixels that now
    // belong to the survivor.
    gone->firstPixel = gone->lastPixel = nullptr;
    gone->pixelCount = 0;
    remove(gone);
    return keep;
}

namespace {

// Whether two tracks with fresh statistics hold a 4-neighbour pixel pair.
bool touching(const pix_track* a, const pix_track* b)
{
    // An empty track keeps whatever box it had, so the box test below could not be relied on for
    // it.
    if (a->pixelCount == 0 || b->pixelCount == 0) return false;
    // Boxes more than one pixel apart cannot hold a touching pair.
    const double aMinX = a->centreX - a->width / 2, aMinY = a->centreY - a->height / 2;
    const double bMinX = b->centreX - b->width / 2, bMinY = b->centreY - b->height / 2;
    // Minimum plus width is the first column past the box. A box over columns 3 to 5 gives 6, so
    // one starting at 6 may still touch and one starting at 7 is ruled out. The pixel pairs are
    // compared only after this test, as their number grows with the product of both sizes.
    if (aMinX + a->width < bMinX || bMinX + b->width < aMinX || aMinY + a->height < bMinY || bMinY + b->height < aMinY)
        return false;
    for (const pix_plot* p = a->firstPixel; p; p = p->next)
        for (const pix_plot* q = b->firstPixel; q; q = q->next)
            if (touches4(p, q)) return true;
    return false;
}

} // namespace

// After a true result the track with the higher id no longer exists, so that pointer must not be
// used again.
bool TracksDB::mergeIfTouching(pix_track* a, pix_track* b)
{
    computeTrackStats(a);
    computeTrackStats(b);
    if (!touching(a, b)) return false;
    mergeTracks(a, b);
    return true;
}

int TracksDB::mergeTouchingTracks()
{
    // Every track meets another one in the pass when there are two, and a
    // merge refreshes the survivor: computing the statistics once up front
    // gives what refreshing them for every pair would.
    if (count >= 2)
        for (pix_track* t = first; t; t = t->next) computeTrackStats(t);
    for (pix_track* a = first; a; a = a->next) {
        for (pix_track* b = a->next; b;) {
            // Read before the merge, which may remove b along with its link.
            pix_track* successor = b->next;
            if (touching(a, b)) {
                // Ids ascend along the list, so b is absorbed; should an
                // older track ever sit behind, a itself goes and b holds all.
                const bool aAbsorbed = a->id > b->id;
                mergeTracks(a, b);
                if (aAbsorbed) a = b;
                b = successor;
            } else {
                b = b->next;
            }
        }
    }
    return count;
}

// Null and empty tracks come back unchanged, so nothing is divided by zero. The box starts from
// limits of 10000 and -10000 and is right for coordinates between them.
pix_track* TracksDB::computeTrackStats(pix_track* track)
{
    if (!track || track->pixelCount == 0) return track;
    double grey = 0, sx = 0, sy = 0;
    int minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
    for (const pix_plot* p = track->firstPixel; p; p = p->next) {
        grey += p->grey;
        sx += p->x;
        sy += p->y;
        if (p->x < minX) minX = p->x;
        if (p->x > maxX) maxX = p->x;
        if (p->y < minY) minY = p->y;
        if (p->y > maxY) maxY = p->y;
    }
    const double n = track->pixelCount;
    track->meanGrey = grey / n;
    track->meanX = sx / n;
    track->meanY = sy / n;
    // Both end columns count: pixels in columns 3 to 5 give a width of 3.
    track->width = maxX - minX + 1;
    track->height = maxY - minY + 1;
    track->centreX = minX + track->width / 2;
    track->centreY = minY + track->height / 2;
    return track;
}

int TracksDB::removeNoiseTracks() { return removeNoise(false); }

int TracksDB::groupMergeAndRemoveNoise8(PlotsDB& plots)
{
    groupAndMergePixels8(plots);
    // The flag is read after grouping and merging have run; when it is set, the noise filter uses
    // the statistics the tracks already hold.
    return removeNoise(statsFresh_);
}

// Filters twice: by shape first, then by grey value against the small tracks that remain. Tracks
// dropped for their shape therefore do not shift the mean and deviation used in the second pass.
int TracksDB::removeNoise(bool statsFresh)
{
    std::vector<double> sample;
    for (pix_track* t = first; t;) {
        pix_track* next = t->next;
        if (!statsFresh) computeTrackStats(t);
        // Large tracks are kept and left out of the grey sample; small ones
        // go when they are single pixels or too sparse for their box.
        const bool empty = t->width < 1 || t->height < 1;
        const bool large = !empty && t->pixelCount > 300;
        // Four pixels in a 5 by 5 box fill 0.16 of it and are dropped. The emptiness test comes
        // first, which keeps the division from meeting a zero area.
        const bool drop = empty || (!large && (t->pixelCount < 2 || t->pixelCount / (t->width * t->height) < 0.2));
        if (drop)
            remove(t);
        else if (!large)
            sample.push_back(t->meanGrey);
        t = next;
    }
    // With no sample both stay 0. Only large tracks are left then, and the limits of 8 and 7
    // pixels below spare them.
    double m = 0, s = 0;
    if (!sample.empty()) MeanAndStdDev(sample.data(), static_cast<int>(sample.size()), m, s);
    for (pix_track* t = first; t;) {
        pix_track* next = t->next;
        // With a mean of 100 and a deviation of 10, a track of grey 126 goes if it has at most 8
        // pixels, and one of grey 123 if it has at most 7. Bigger ones stay however high their
        // grey value is.
        if (t->meanGrey > m + 2.5 * s) {
            if (t->pixelCount <= 8) remove(t);
        } else if (t->meanGrey > m + 2 * s) {
            if (t->pixelCount <= 7) remove(t);
        }
        t = next;
    }
    return count;
}

TracksDB::FrameEdges TracksDB::frameEdges(const pix_track* t)
{
    return {std::hypot(t->topLeftX - t->topRightX, t->topLeftY - t->topRightY),
            std::hypot(t->topLeftX - t->bottomLeftX, t->topLeftY - t->bottomLeftY),
            std::hypot(t->bottomLeftX - t->bottomRightX, t->bottomLeftY - t->bottomRightY),
            std::hypot(t->topRightX - t->bottomRightX, t->topRightY - t->bottomRightY)};
}

// Averages opposite sides, so left and right edges of 400 and 404 give a height of 402. On a frame
// the dist fields hold side lengths, not distances: distTop the left side, distBottom the right,
// distLeft the top and distRight the bottom. frameRelativeToPixel depends on this assignment.
void TracksDB::setFrameExtent(pix_track* t, const FrameEdges& e)
{
    t->width = (e.top + e.bottom) / 2;
    t->height = (e.left + e.right) / 2;
    t->distTop = e.left;
    t->distLeft = e.top;
    t->distBottom = e.right;
    t->distRight = e.bottom;
}

// Measures from the track's mean position, so its statistics must be there. With y growing
// downward, distTop and distLeft are signed and positive inside, while distBottom and distRight
// are absolute. In an upright frame 100 wide and 50 high with its corner at (0,0), a mark at
// (30,20) gets 20, 30, 30 and 70 for top, left, bottom and right. A side of zero length leaves its
// distance as it was.
void TracksDB::computeEdgeDistances(const pix_track* f, pix_track* t)
{
    if (!f || !t) return;
    const double px = t->meanX, py = t->meanY;
    const double topX = f->topRightX - f->topLeftX, topY = f->topRightY - f->topLeftY;
    const double leftX = f->topLeftX - f->bottomLeftX, leftY = f->topLeftY - f->bottomLeftY;
    const double bottomX = f->bottomRightX - f->bottomLeftX, bottomY = f->bottomRightY - f->bottomLeftY;
    const double rightX = f->topRightX - f->bottomRightX, rightY = f->topRightY - f->bottomRightY;
    if (const double len = std::hypot(topX, topY); len > 0)
        t->distTop = cross(topX, topY, px - f->topLeftX, py - f->topLeftY) / len;
    if (const double len = std::hypot(leftX, leftY); len > 0)
        t->distLeft = cross(leftX, leftY, px - f->bottomLeftX, py - f->bottomLeftY) / len;
    if (const double len = std::hypot(bottomX, bottomY); len > 0)
        t->distBottom = std::fabs(cross(bottomX, bottomY, px - f->bottomLeftX, py - f->bottomLeftY)) / len;
    if (const double len = std::hypot(rightX, rightY); len > 0)
        t->distRight = std::fabs(cross(rightX, rightY, px - f->bottomRightX, py - f->bottomRightY)) / len;
}

// Needs computeEdgeDistances to have run for the track. The signed top and left distances suffice
// for all four sides, as they are also compared with the frame's height and width, with one pixel
// of slack. Kinds 16 and 2 are never reported as outside.
bool TracksDB::isOutsideFrame(const pix_track* t, const pix_track* f)
{
    if (!f || !t || t->kind == 16 || t->kind == 2) return false;
    return t->distTop < -1 || t->distLeft < -1 || t->distTop > f->height + 1 || t->distLeft > f->width + 1;
}

// Uses the means and sizes already stored in the tracks, so they must have been computed. Without
// a frame nothing is removed, not even tracks below minMarkSize.
int TracksDB::dropTracksOutsideFrame(int, int, const pix_track* frame)
{
    if (!frame) return count;
    for (pix_track* t = first; t;) {
        pix_track* next = t->next;
        computeEdgeDistances(frame, t);
        if (isOutsideFrame(t, frame) || minMarkSize > t->width || minMarkSize > t->height) remove(t);
        t = next;
    }
    return count;
}

// Maps a fraction a across and b down the frame to a pixel; the frame must have been through
// setFrameExtent. For corners at (0,0), (100,0) and (0,50) with sides 100 and 50, a = 0.5 and b =
// 0.2 give the point (50,10), which the final offsets and truncation turn into x = 51 and y = 11.
bool TracksDB::frameRelativeToPixel(const pix_track* f, double a, double b, int& x, int& y, int)
{
    if (!f) return false;
    // The height is interpolated between the left and right sides, the width on the next line
    // between top and bottom, so a frame with unequal sides is followed.
    const double hf = (1 - a) * f->distTop + a * f->distBottom;
    const double wf = (1 - b) * f->distLeft + b * f->distRight;
    const double ux = f->topRightX - f->topLeftX, uy = f->topRightY - f->topLeftY;
    const double vx = f->topLeftX - f->bottomLeftX, vy = f->topLeftY - f->bottomLeftY;
    // cross(u, Q - TL) = b Hf |u| and cross(v, Q - BL) = a Wf |v|, solved for Q.
    const double a1 = -uy, b1 = ux, c1 = b * hf * std::hypot(ux, uy) + ux * f->topLeftY - uy * f->topLeftX;
    const double a2 = -vy, b2 = vx, c2 = a * wf * std::hypot(vx, vy) + vx * f->bottomLeftY - vy * f->bottomLeftX;
    // Solved by Cramer's rule. The determinant is zero when the top and left edges are parallel or
    // one has no length; x and y are then left untouched.
    const double det = a1 * b2 - a2 * b1;
    if (det == 0 || !std::isfinite(det)) return false;
    const double qx = (c1 * b2 - c2 * b1) / det;
    const double qy = (a1 * c2 - a2 * c1) / det;
    x = truncToInt(qx + 1);
    y = truncToInt(qy + 1.25);
    return true;
}

// The strict comparison keeps the earlier track in the list when two places are equal. Tracks in
// skip are passed over, which lets leastMarks ask for the next one.
pix_track* TracksDB::findLeastMark(int type, double answer_key_choice::*place,
                                   const std::vector<pix_track*>& skip) const
{
    pix_track* best = nullptr;
    for (pix_track* t = first; t; t = t->next)
        if (t->choice && t->choice->type == type && (!best || t->choice->*place < best->choice->*place) &&
            std::find(skip.begin(), skip.end(), t) == skip.end())
            best = t;
    return best;
}

// Gives up to `most` marks in ascending order of place, or an empty list when `most` is zero or
// negative.
std::vector<pix_track*> TracksDB::leastMarks(int type, double answer_key_choice::*place, int most) const
{
    std::vector<pix_track*> marks;
    if (most <= 0) return marks;
    bool ordered = true;
    for (pix_track* t = first; t; t = t->next)
        if (t->choice && t->choice->type == type) {
            marks.push_back(t);
            ordered = ordered && !std::isnan(t->choice->*place);
        }
    // NaN would break the strict weak ordering that the sort requires. Stability keeps list order
    // among equal places, the same choice findLeastMark makes, so both ways agree.
    if (ordered) {
        std::stable_sort(marks.begin(), marks.end(), [place](const pix_track* a, const pix_track* b) {
            return a->choice->*place < b->choice->*place;
        });
        if (marks.size() > static_cast<size_t>(most)) marks.resize(static_cast<size_t>(most));
        return marks;
    }
    // A place that is no number orders nothing: taken one by one.
    marks.clear();
    while (static_cast<int>(marks.size()) < most)
        if (pix_track* t = findLeastMark(type, place, marks))
            marks.push_back(t);
        else
            break;
    return marks;
}

pix_track* TracksDB::findLeftmostColumnMark() const
{
    return findLeastMark(CHOICE_TYPE_COLUMN_TIMING, &answer_key_choice::centreX);
}

pix_track* TracksDB::findTopmostRowMark() const
{
    return findLeastMark(CHOICE_TYPE_ROW_TIMING, &answer_key_choice::centreY);
}

// Looks at the first choice of each track, not at the rest of its chain, and returns the first
// match in list order.
pix_track* TracksDB::findChoiceTrack(int type, int itemNumber, int valueCode) const
{
    for (pix_track* t = first; t; t = t->next)
        if (t->choice && t->choice->type == type && t->choice->itemNumber == itemNumber &&
            t->choice->valueCode == valueCode)
            return t;
    return nullptr;
}

pix_track* TracksDB::findRowMarkTrack(int itemNumber, int valueCode) const
{
    return findChoiceTrack(CHOICE_TYPE_ROW_TIMING, itemNumber, valueCode);
}

pix_track* TracksDB::findColumnMarkTrack(int itemNumber, int valueCode) const
{
    return findChoiceTrack(CHOICE_TYPE_COLUMN_TIMING, itemNumber, valueCode);
}

pix_track* TracksDB::findType16Track(int itemNumber, int valueCode) const
{
    return findChoiceTrack(CHOICE_TYPE_PRINTED_16, itemNumber, valueCode);
}

pix_track* TracksDB::findType17Track(int itemNumber, int valueCode) const
{
    return findChoiceTrack(CHOICE_TYPE_MODE_10, itemNumber, valueCode);
}

pix_track* TracksDB::findLetterMarkTrack(int itemNumber, int valueCode) const
{
    for (pix_track* t = first; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (c && c->type == CHOICE_TYPE_LETTER && (c->mode == KEY_MODE_NONE || c->mode == KEY_MODE_LETTERS) &&
            c->itemNumber == itemNumber && c->valueCode == valueCode)
            return t;
    }
    return nullptr;
}

pix_track* TracksDB::findById(int id) const
{
    for (pix_track* t = first; t; t = t->next)
        if (t->id == id) return t;
    return nullptr;
}

// Starts behind the given track, which must be in this list, so the track itself is not returned.
// Calling it again with the result walks on through further duplicates.
pix_track* TracksDB::findSameChoiceTrack(const pix_track* track) const
{
    if (!track || !track->choice) return nullptr;
    const answer_key_choice* c = track->choice;
    for (pix_track* t = track->next; t; t = t->next) {
        const answer_key_choice* o = t->choice;
        if (o && o->itemNumber == c->itemNumber && o->type == c->type && o->mode == c->mode &&
            o->attachedItem == c->attachedItem && o->attachedMode == c->attachedMode && o->valueCode == c->valueCode)
            return t;
    }
    return nullptr;
}

// Grid positions must be equal, while centres may differ by less than 0.001 to allow for rounding.
pix_track* TracksDB::findTrackAtChoice(const answer_key_choice* choice) const
{
    if (!choice) return nullptr;
    for (pix_track* t = first; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (c && c->gridX == choice->gridX && c->gridY == choice->gridY &&
            std::fabs(c->centreX - choice->centreX) < 0.001 && std::fabs(c->centreY - choice->centreY) < 0.001)
            return t;
    }
    return nullptr;
}

// Passing the previous result as `after` resumes behind it. A choice whose own mode is 0 matches
// any requested mode, provided its type is the one belonging to that mode.
pix_track* TracksDB::findTrackForItem(int mode, int attachedMode, int attachedItem, int itemNumber,
                                      const pix_track* after) const
{
    const int type = zembrikChoiceTypeOfMode(mode);
    if (type == CHOICE_TYPE_NONE && mode != KEY_MODE_NONE) return nullptr;
    pix_track* t = first;
    if (after) {
        while (t && t != after) t = t->next;
        // When `after` is not in the list the search ends, so a caller's loop does not start over
        // from the front.
        if (!t) return nullptr;
        t = t->next;
    }
    for (; t; t = t->next) {
        const answer_key_choice* c = t->choice;
        if (c && (c->mode == mode || c->mode == 0) && c->attachedMode == attachedMode &&
            c->attachedItem == attachedItem && c->itemNumber == itemNumber && c->type == type)
            return t;
    }
    return nullptr;
}

// Finds the timing items nearest to the track's choices: rows by centreY, all items of other modes
// as columns by centreX. Returns 1 whenever the track has a choice, so a number still 0 is what
// tells that no item was close enough.
int TracksDB::locateTrackOnTimelines(const pix_track* track, const answer_key*, const answer_key_item* rowItem,
                                     const answer_key_item*, int& columnItemNumber, int& rowItemNumber)
{
    if (!track || !track->choice) return 0;
    int row = 0;
    int column = 0;
    for (const answer_key_choice* c = track->choice; c; c = c->next) {
        // Starting at 10 means an item that far away or farther is not considered.
        double nearestRow = 10;
        double nearestColumn = 10;
        for (const answer_key_item* item = rowItem; item; item = item->next) {
            const answer_key_choice* f = item->firstChoice;
            if (!f) continue;
            if (item->mode == KEY_MODE_ROW_TIMING) {
                const double e = std::fabs(f->centreY - c->centreY);
                if (e < nearestRow) {
                    // For a timing mark 3 high, a distance of 5 is accepted and one of 7 is not.
                    if (e < 2 * f->height) row = item->number;
                    nearestRow = e;
                }
            } else {
                const double e = std::fabs(f->centreX - c->centreX);
                if (e < nearestColumn) {
                    if (e < 2.2 * f->width) column = item->number;
                    nearestColumn = e;
                }
            }
        }
    }
    columnItemNumber = column;
    rowItemNumber = row;
    return 1;
}

// Compares the marks in a narrow middle band with those in a wide band around it at the same edge.
// With 5 narrow and 7 wide the difference is -2 and the result true; with 9 wide it is -4 and
// false. The bottom edge is consulted only when the top band does not hold 2 to 8 marks.
bool TracksDB::edgeMarksCentred()
{
    int top = 0, bottom = 0, topWide = 0, bottomWide = 0;
    for (pix_track* t = first; t; t = t->next) {
        computeTrackStats(t);
        if (t->pixelCount < 1) continue;
        if (t->meanX >= 135 && t->meanX <= 160 && t->meanY <= 10) ++top;
        if (t->meanX >= 130 && t->meanX <= 155 && t->meanY >= 400) ++bottom;
        if (t->meanX >= 60 && t->meanX <= 240 && t->meanY <= 10) ++topWide;
        if (t->meanX >= 60 && t->meanX <= 240 && t->meanY >= 400) ++bottomWide;
    }
    int v;
    if (top >= 2 && top <= 8)
        v = top - topWide;
    else if (bottom >= 2 && bottom <= 8)
        v = bottom - bottomWide;
    else
        return false;
    return std::abs(v) < 4;
}

// The loop runs on after a hit, so all tracks with pixels have fresh statistics afterwards.
bool TracksDB::hasTopBandMark()
{
    bool found = false;
    for (pix_track* t = first; t; t = t->next) {
        computeTrackStats(t);
        if (t->pixelCount >= 5 && t->meanX >= 240 && t->meanX <= 270 && t->meanY >= 3 && t->meanY <= 10) found = true;
    }
    return found;
}

// Borders belong to the region. It needs x1 <= x2 and y1 <= y2, unlike onLine, which orders the
// ends itself; where regions overlap, the first in the list wins.
th_region* RegionsDB::findRegionContaining(int x, int y) const
{
    for (th_region* r = first; r; r = r->next)
        if (r->x1 <= x && x <= r->x2 && r->y1 <= y && y <= r->y2) return r;
    return nullptr;
}

bool RegionsDB::onLine(const th_region* r, int x, int y)
{
    if (x < std::min(r->x1, r->x2) || x > std::max(r->x1, r->x2)) return false;
    if (y < std::min(r->y1, r->y2) || y > std::max(r->y1, r->y2)) return false;
    // Widened before subtracting, so that ends far apart do not overflow int.
    const long long dx = static_cast<long long>(r->x2) - r->x1;
    const long long dy = static_cast<long long>(r->y2) - r->y1;
    if (dy == 0) return y == r->y2;
    if (dx == 0) return x == r->x2;
    if (dy > dx) {
        const long long n = std::llabs(dx) + 1;
        // Length of the run along y for each pixel along x. From (0,0) to (2,6) there are n = 3
        // steps of s = 2: column 0 holds rows 0 to 2, column 1 rows 2 to 4 and column 2 rows 4 to
        // 6. Neighbouring runs share a row.
        const long long s = std::llabs(dy / n);
        for (long long i = 1; i <= n; ++i)
            if (r->y1 + s * (i - 1) <= y && y <= r->y1 + s * i && x - r->x1 == (dx >= 0 ? i - 1 : -(i - 1)))
                return true;
    } else {
        const long long n = std::llabs(dy) + 1;
        const long long s = std::llabs(dx / n);
        for (long long i = 1; i <= n; ++i)
            if (r->x1 + s * (i - 1) <= x && x <= r->x1 + s * i && y - r->y1 == (dy >= 0 ? i - 1 : -(i - 1)))
                return true;
    }
    return false;
}

// Sets the pixels for which onLine would be true, clipped to the raster, without testing each
// pixel of the box. The two must be changed together. The raster is stored row by row with
// `columns` bytes to a row.
void RegionsDB::markLine(const th_region* r, unsigned char* raster, int columns, int rows, unsigned char value)
{
    if (!r || !raster || columns <= 0 || rows <= 0) return;
    const long long minX = std::max<long long>(0, std::min(r->x1, r->x2));
    const long long maxX = std::min<long long>(columns - 1, std::max(r->x1, r->x2));
    const long long minY = std::max<long long>(0, std::min(r->y1, r->y2));
    const long long maxY = std::min<long long>(rows - 1, std::max(r->y1, r->y2));
    if (minX > maxX || minY > maxY) return;
    const auto set = [&](long long x, long long y) { raster[y * columns + x] = value; };
    const long long dx = static_cast<long long>(r->x2) - r->x1;
    const long long dy = static_cast<long long>(r->y2) - r->y1;
    // Inside its box a level or upright line holds every pixel.
    if (dy == 0 || dx == 0) {
        for (long long y = minY; y <= maxY; ++y)
            for (long long x = minX; x <= maxX; ++x) set(x, y);
        return;
    }
    // Otherwise onLine's steps: step k (from 0) moves one pixel along the
    // short axis and covers a run of s + 1 pixels along the long one. Only
    // the steps whose short-axis pixel lies in the box are walked.
    const bool steep = dy > dx;
    // From here a is the short axis and b the long one, so one loop serves both directions.
    const long long a0 = steep ? r->x1 : r->y1, b0 = steep ? r->y1 : r->x1;
    const long long da = steep ? dx : dy, db = steep ? dy : dx;
    const long long aMin = steep ? minX : minY, aMax = steep ? maxX : maxY;
    const long long bMin = steep ? minY : minX, bMax = steep ? maxY : maxX;
    const long long n = std::llabs(da) + 1;
    const long long s = std::llabs(db / n);
    const long long sign = da >= 0 ? 1 : -1;
    // Solves a0 + sign * k for the clipped range. With a0 = 5 running down to 2 and a raster that
    // ends at column 4, kFirst is 1 and kLast is 3.
    long long kFirst = sign > 0 ? aMin - a0 : a0 - aMax;
    long long kLast = sign > 0 ? aMax - a0 : a0 - aMin;
    kFirst = std::max(kFirst, 0LL);
    kLast = std::min(kLast, n - 1);
    for (long long k = kFirst; k <= kLast; ++k) {
        const long long a = a0 + sign * k;
        const long long from = std::max(b0 + s * k, bMin), to = std::min(b0 + s * (k + 1), bMax);
        for (long long b = from; b <= to; ++b) steep ? set(a, b) : set(b, a);
    }
}

// Treats regions of the given type as lines between their two corner points; where lines cross,
// the first in the list is returned.
th_region* RegionsDB::findRegionOnLine(int x, int y, int type) const
{
    for (th_region* r = first; r; r = r->next)
        if (r->type == type && onLine(r, x, y)) return r;
    return nullptr;
}

} // namespace zembrik::engine
