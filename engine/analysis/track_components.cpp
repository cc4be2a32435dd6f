// Grouping dark pixels into tracks and merging the touching ones in one pass
// over a label raster. The tracks, their ids, their order and the order of
// their pixels are those of groupPixels4/8 followed by mergeTouchingTracks;
// only the cost differs: linear in the pixels instead of quadratic.

#include "analysis/tracks.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembrik::engine {

inline void TracksDB::joinGroup(PixelGroup& g, pix_plot* p)
{
    p->next = nullptr;
    p->prev = g.last;
    if (g.last)
        g.last->next = p;
    else
        g.first = p;
    g.last = p;
    g.cornersOf(p, p, g.count == 0);
    ++g.count;
    g.grey += p->grey;
    g.sumX += p->x;
    g.sumY += p->y;
    g.minX = std::min(g.minX, p->x);
    g.maxX = std::max(g.maxX, p->x);
    g.minY = std::min(g.minY, p->y);
    g.maxY = std::max(g.maxY, p->y);
}

void TracksDB::PixelGroup::cornersOf(const pix_plot* from, const pix_plot* to, bool empty)
{
    // Along the pixels both sums grow: the least are at the first, the
    // greatest at the last, and a later pixel of the same sum takes over.
    const int fromSum = from->x + from->y, toSum = to->x + to->y;
    const int fromDifference = from->x - from->y, toDifference = to->x - to->y;
    if (empty || fromSum <= leastSum) corners.leastSum = from, leastSum = fromSum;
    if (empty || toSum >= mostSum) corners.mostSum = to, mostSum = toSum;
    if (empty || fromDifference <= leastDifference) corners.leastDifference = from, leastDifference = fromDifference;
    if (empty || toDifference >= mostDifference) corners.mostDifference = to, mostDifference = toDifference;
}

const TracksDB::ListCorners* TracksDB::groupedCorners(const pix_track* track) const
{
    if (!cornersFresh_ || !track) return nullptr;
    const long long at = static_cast<long long>(track->id) - cornersFirstId_;
    return at >= 0 && at < static_cast<long long>(corners_.size()) ? &corners_[static_cast<size_t>(at)] : nullptr;
}

template <bool Eight>
int TracksDB::groupAndMerge(PlotsDB& plots)
{
    statsFresh_ = false;
    cornersFresh_ = false;
    // Tracks already on the list take part in both steps; only the plain
    // case of an empty list is done here.
    if (count != 0 || plots.isEmpty()) {
        if (Eight)
            groupPixels8(plots);
        else
            groupPixels4(plots);
        return mergeTouchingTracks();
    }
    int minX = plots.first->x, maxX = minX, minY = plots.first->y, maxY = minY;
    for (const pix_plot* p = plots.first; p; p = p->next) {
        minX = std::min(minX, p->x);
        maxX = std::max(maxX, p->x);
        minY = std::min(minY, p->y);
        maxY = std::max(maxY, p->y);
    }
    // A one-pixel border keeps every neighbour look-up inside the raster.
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(maxX) - minX + 3;
    const std::ptrdiff_t height = static_cast<std::ptrdiff_t>(maxY) - minY + 3;
    // Per cell the newest grouping track holding a pixel there, -1 for none.
    // The raster stays from call to call: only the cells this call sets are
    // put back to -1 at its end.
    GroupBuffers& b = buffers_;
    std::vector<int>& label = b.label;
    if (b.labelDirty) std::fill(label.begin(), label.end(), -1);
    b.labelDirty = true;
    if (label.size() < static_cast<size_t>(stride * height)) label.resize(static_cast<size_t>(stride * height), -1);
    auto cell = [&](const pix_plot* p) { return (p->y - minY + 1) * stride + (p->x - minX + 1); };

    // Grouping: a pixel joins the newest track it touches (the one that
    // walking the tracks newest first finds), or starts a new one. Each
    // group sums its pixels' statistics as they come: sums of whole numbers
    // are exact in any order, so they equal computeTrackStats' own.
    std::vector<PixelGroup>& groups = b.groups;
    std::vector<std::pair<int, int>>& touching = b.touching;
    groups.clear();
    touching.clear();
    b.cells.clear();
    const std::ptrdiff_t four[] = {0, -1, 1, -stride, stride};
    const std::ptrdiff_t eight[] = {0, -1, 1, -stride, stride, -stride - 1, -stride + 1, stride - 1, stride + 1};
    while (pix_plot* p = plots.popFront()) {
        const std::ptrdiff_t at = cell(p);
        int newest = -1;
        for (const std::ptrdiff_t d : eight) {
            if (!Eight && (d == -stride - 1 || d == -stride + 1 || d == stride - 1 || d == stride + 1)) continue;
            newest = std::max(newest, label[static_cast<size_t>(at + d)]);
        }
        if (newest < 0) {
            newest = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        joinGroup(groups[static_cast<size_t>(newest)], p);
        int& here = label[static_cast<size_t>(at)];
        if (here < 0) b.cells.push_back(at);
        here = std::max(here, newest);
        // The merge always asks for a 4-neighbour pair.
        for (const std::ptrdiff_t d : four) {
            const int other = label[static_cast<size_t>(at + d)];
            if (other < 0 || other == newest) continue;
            // Neighbouring pixels mostly repeat the last pair; the sort below
            // drops any other repeat.
            const std::pair<int, int> pair(std::min(other, newest), std::max(other, newest));
            if (touching.empty() || touching.back() != pair) touching.push_back(pair);
        }
    }
    for (const std::ptrdiff_t at : b.cells) label[static_cast<size_t>(at)] = -1;
    b.labelDirty = false;

    return mergeGroups();
}

int TracksDB::mergeGroups()
{
    GroupBuffers& b = buffers_;
    std::vector<PixelGroup>& groups = b.groups;
    std::vector<std::pair<int, int>>& touching = b.touching;
    const int n = static_cast<int>(groups.size());
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
    std::vector<int>& start = b.start;
    start.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& [x, y] : touching) {
        ++start[static_cast<size_t>(x) + 1];
        ++start[static_cast<size_t>(y) + 1];
    }
    for (int i = 0; i < n; ++i) start[static_cast<size_t>(i) + 1] += start[static_cast<size_t>(i)];
    std::vector<int>& neighbours = b.neighbours;
    neighbours.resize(static_cast<size_t>(start[static_cast<size_t>(n)]));
    {
        std::vector<int>& fill = b.fill;
        fill.assign(start.begin(), start.end() - 1);
        for (const auto& [x, y] : touching) {
            neighbours[static_cast<size_t>(fill[static_cast<size_t>(x)]++)] = y;
            neighbours[static_cast<size_t>(fill[static_cast<size_t>(y)]++)] = x;
        }
    }

    // The single merging pass: track a, in list order, absorbs each later
    // track b that touches a or a track a absorbed before reaching b. Taking
    // candidates in ascending order gives exactly that; a candidate below the
    // one just absorbed was passed over already and stays.
    std::vector<char>& absorbed = b.absorbed;
    absorbed.assign(static_cast<size_t>(n), 0);
    std::vector<int>& heap = b.candidates;
    heap.clear();
    const auto push = [&](int v) {
        heap.push_back(v);
        std::push_heap(heap.begin(), heap.end(), std::greater<>());
    };
    for (int a = 0; a < n; ++a) {
        if (absorbed[static_cast<size_t>(a)]) continue;
        auto offer = [&](int from, int above) {
            for (int k = start[static_cast<size_t>(from)]; k < start[static_cast<size_t>(from) + 1]; ++k) {
                const int v = neighbours[static_cast<size_t>(k)];
                if (v > above && !absorbed[static_cast<size_t>(v)]) push(v);
            }
        };
        offer(a, a);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), std::greater<>());
            const int v = heap.back();
            heap.pop_back();
            if (absorbed[static_cast<size_t>(v)]) continue;
            absorbed[static_cast<size_t>(v)] = 1;
            PixelGroup& into = groups[static_cast<size_t>(a)];
            PixelGroup& from = groups[static_cast<size_t>(v)];
            if (from.first) {
                from.first->prev = into.last;
                if (into.last)
                    into.last->next = from.first;
                else
                    into.first = from.first;
                into.last = from.last;
                into.count += from.count;
                into.grey += from.grey;
                into.sumX += from.sumX;
                into.sumY += from.sumY;
                into.minX = std::min(into.minX, from.minX);
                into.maxX = std::max(into.maxX, from.maxX);
                into.minY = std::min(into.minY, from.minY);
                into.maxY = std::max(into.maxY, from.maxY);
                // The absorbed chain comes after: its corners take over on a tie.
                if (from.leastSum <= into.leastSum)
                    into.corners.leastSum = from.corners.leastSum, into.leastSum = from.leastSum;
                if (from.mostSum >= into.mostSum)
                    into.corners.mostSum = from.corners.mostSum, into.mostSum = from.mostSum;
                if (from.leastDifference <= into.leastDifference)
                    into.corners.leastDifference = from.corners.leastDifference,
                    into.leastDifference = from.leastDifference;
                if (from.mostDifference >= into.mostDifference)
                    into.corners.mostDifference = from.corners.mostDifference,
                    into.mostDifference = from.mostDifference;
                from = PixelGroup{};
            }
            offer(v, v);
        }
    }

    const int firstId = nextId;
    corners_.resize(static_cast<size_t>(n));
    cornersFirstId_ = firstId;
    for (int a = 0; a < n; ++a) {
        if (absorbed[static_cast<size_t>(a)]) continue;
        PixelGroup& g = groups[static_cast<size_t>(a)];
        corners_[static_cast<size_t>(a)] = g.corners;
        pix_track* t = createRecord();
        if (!t) {
            releasePixels(pool_.get(), g.first);
            continue;
        }
        t->id = firstId + a;
        t->firstPixel = g.first;
        t->lastPixel = g.last;
        t->pixelCount = g.count;
        // The merging pass refreshes every track's statistics once there are
        // two tracks to compare; these are computeTrackStats' figures.
        if (n >= 2) {
            const double count = g.count;
            t->meanGrey = static_cast<double>(g.grey) / count;
            t->meanX = static_cast<double>(g.sumX) / count;
            t->meanY = static_cast<double>(g.sumY) / count;
            t->width = g.maxX - g.minX + 1;
            t->height = g.maxY - g.minY + 1;
            t->centreX = g.minX + t->width / 2;
            t->centreY = g.minY + t->height / 2;
        }
        add(t);
    }
    nextId = firstId + n;
    statsFresh_ = n >= 2;
    cornersFresh_ = true;
    return count;
}

namespace {

// Bit i set where band pixel from + i is dark: not above `lightest` and not
// cut out; sixteen pixels from `from` on.
unsigned darkMask16(const unsigned char* greys, const unsigned char* cut, int from, unsigned char lightest)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(greys + from));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(static_cast<char>(lightest))), v)));
    if (cut && mask) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut + from));
        mask &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128())));
    }
    return mask;
#else
    unsigned mask = 0;
    for (int k = 0; k < 16; ++k)
        if (greys[from + k] <= lightest && !(cut && cut[from + k])) mask |= 1u << k;
    return mask;
#endif
}

// The runs of dark pixels of one band row, as [start, end) pairs of columns.
void darkRuns(const unsigned char* greys, const unsigned char* cut, int w, unsigned char lightest,
              std::vector<std::pair<int, int>>& runs)
{
    runs.clear();
    int start = -1; // of the run still open, or -1
    int i = 0;
    // Most of a band is paper: sixteen greys at a time, and only where dark
    // and light meet is a bit looked at.
    for (; i + 16 <= w; i += 16) {
        const unsigned mask = darkMask16(greys, cut, i, lightest);
        const unsigned open = start >= 0 ? 1u : 0u;
        for (unsigned change = (mask ^ ((mask << 1) | open)) & 0xFFFFu; change; change &= change - 1) {
            const int at = i + __builtin_ctz(change);
            if (start < 0) {
                start = at;
            } else {
                runs.emplace_back(start, at);
                start = -1;
            }
        }
    }
    for (; i < w; ++i) {
        const bool dark = greys[i] <= lightest && !(cut && cut[i]);
        if (dark && start < 0) {
            start = i;
        } else if (!dark && start >= 0) {
            runs.emplace_back(start, i);
            start = -1;
        }
    }
    if (start >= 0) runs.emplace_back(start, w);
}

} // namespace

bool TracksDB::groupBand(const DarkBand& band, PlotsDB& plots, int most)
{
    GroupBuffers& b = buffers_;
    std::vector<PixelGroup>& groups = b.groups;
    std::vector<std::pair<int, int>>& touching = b.touching;
    groups.clear();
    touching.clear();
    const int w = band.x2 - band.x1;
    if (w <= 0 || band.y2 <= band.y1 || band.below <= 0) return true;
    const auto lightest = static_cast<unsigned char>(std::min(band.below, 256) - 1);
    const int x1 = band.x1;
    // Gives back every record taken so far: nothing stays grouped.
    auto giveBack = [&] {
        for (PixelGroup& g : groups)
            for (pix_plot* p = g.first; p;) {
                pix_plot* next = p->next;
                plots.releaseRecord(p);
                p = next;
            }
        groups.clear();
        touching.clear();
        return false;
    };
    // A pixel joins the newest group of the pixel left of it and the one
    // above it, or starts one; in scan order only those two are labelled
    // already. Along a run of dark pixels the label so far only grows, so
    // the rows are kept as spans of one label, and each span of a run under
    // one span of the row above (or under paper) is joined at once.
    std::vector<LabelSpan>* spansAbove = &b.spansAbove;
    std::vector<LabelSpan>* spansHere = &b.spansHere;
    spansAbove->clear();
    std::vector<std::pair<int, int>>& runs = b.runs;
    int made = 0;
    for (int y = band.y1; y < band.y2; ++y) {
        const unsigned char* greys = band.greys + static_cast<size_t>(y - band.y1) * static_cast<size_t>(w);
        const unsigned char* cut =
            band.cut ? band.cut + static_cast<std::ptrdiff_t>(y) * band.cutColumns + x1 : nullptr;
        darkRuns(greys, cut, w, lightest, runs);
        spansHere->clear();
        const LabelSpan* above = spansAbove->data();
        const LabelSpan* aboveEnd = above + spansAbove->size();
        for (const auto& [runStart, runEnd] : runs) {
            // More pixels than `most`: the limit stops the search at the first one past it.
            if (most >= 0 && made + (runEnd - runStart) > most) return giveBack();
            while (above != aboveEnd && above->end <= runStart) ++above;
            int label = -1; // of the pixel left of the next one
            for (int at = runStart; at < runEnd;) {
                int to = runEnd, up = -1;
                if (above != aboveEnd && above->start <= at) {
                    up = above->label;
                    to = std::min(runEnd, above->end);
                } else if (above != aboveEnd) {
                    to = std::min(runEnd, above->start);
                }
                if (label < 0) {
                    if (up < 0) {
                        up = static_cast<int>(groups.size());
                        groups.emplace_back();
                    }
                    label = up;
                } else if (up >= 0 && up != label) {
                    touching.emplace_back(std::min(up, label), std::max(up, label));
                    label = std::max(up, label);
                }
                PixelGroup& g = groups[static_cast<size_t>(label)];
                const int n = to - at;
                if (pix_plot* run = plots.newPlotRun(n)) {
                    long long grey = 0;
                    for (int k = 0; k < n; ++k) {
                        pix_plot& p = run[k];
                        p.grey = greys[at + k];
                        p.x = x1 + at + k;
                        p.y = y;
                        p.next = run + k + 1;
                        p.prev = k > 0 ? run + k - 1 : g.last;
                        grey += p.grey;
                    }
                    run[n - 1].next = nullptr;
                    g.cornersOf(run, run + n - 1, g.count == 0);
                    if (g.last)
                        g.last->next = run;
                    else
                        g.first = run;
                    g.last = run + n - 1;
                    g.grey += grey;
                    g.count += n;
                    g.sumX += static_cast<long long>(n) * (x1 + at) + static_cast<long long>(n) * (n - 1) / 2;
                    g.sumY += static_cast<long long>(n) * y;
                    g.minX = std::min(g.minX, x1 + at);
                    g.maxX = std::max(g.maxX, x1 + to - 1);
                    g.minY = std::min(g.minY, y);
                    g.maxY = std::max(g.maxY, y);
                } else {
                    for (int i = at; i < to; ++i) {
                        pix_plot* p = plots.newPlot(x1 + i, y, greys[i]);
                        // A pixel without a record is left out, as addPlot
                        // leaves it; the pixel list's own grouping does that.
                        if (!p) return giveBack();
                        joinGroup(g, p);
                    }
                }
                if (!spansHere->empty() && spansHere->back().end == at && spansHere->back().label == label)
                    spansHere->back().end = to;
                else
                    spansHere->push_back({at, to, label});
                made += n;
                at = to;
                // A span reaching past the run stays for the next run.
                if (above != aboveEnd && above->end <= at) ++above;
            }
        }
        std::swap(spansAbove, spansHere);
    }
    return true;
}

bool TracksDB::groupAndMergeBand4(const DarkBand& band, PlotsDB& plots, int most)
{
    if (count == 0 && plots.isEmpty()) {
        if (groupBand(band, plots, most)) {
            mergeGroups();
            return true;
        }
    }
    // Tracks or pixels already there, or too many pixels: one by one.
    const int w = band.x2 - band.x1;
    for (int y = band.y1; y < band.y2 && w > 0; ++y) {
        const unsigned char* greys = band.greys + static_cast<size_t>(y - band.y1) * static_cast<size_t>(w);
        const unsigned char* cut =
            band.cut ? band.cut + static_cast<std::ptrdiff_t>(y) * band.cutColumns + band.x1 : nullptr;
        for (int i = 0; i < w; ++i)
            if (greys[i] < band.below && !(cut && cut[i])) {
                if (most >= 0 && plots.count >= most) return false;
                plots.addPlot(band.x1 + i, y, greys[i]);
            }
    }
    groupAndMergePixels4(plots);
    return true;
}

int TracksDB::groupAndMergePixels4(PlotsDB& plots) { return groupAndMerge<false>(plots); }
int TracksDB::groupAndMergePixels8(PlotsDB& plots) { return groupAndMerge<true>(plots); }

int TracksDB::mergeAllTouching4(int columns, int rows)
{
    if (columns <= 0 || rows <= 0 || !first) return 0;
    std::vector<pix_track*> byIndex;
    std::vector<int> label(static_cast<size_t>(columns) * static_cast<size_t>(rows), -1);
    for (pix_track* t = first; t; t = t->next) {
        const int index = static_cast<int>(byIndex.size());
        byIndex.push_back(t);
        for (const pix_plot* p = t->firstPixel; p; p = p->next)
            if (p->x >= 0 && p->x < columns && p->y >= 0 && p->y < rows)
                label[static_cast<size_t>(p->y) * columns + p->x] = index;
    }
    std::vector<int> parent(byIndex.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    auto unite = [&](int a, int b) {
        a = root(a), b = root(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int here = label[static_cast<size_t>(y) * columns + x];
            if (here < 0) continue;
            if (x + 1 < columns)
                if (const int right = label[static_cast<size_t>(y) * columns + x + 1]; right >= 0 && right != here)
                    unite(here, right);
            if (y + 1 < rows)
                if (const int below = label[static_cast<size_t>(y + 1) * columns + x]; below >= 0 && below != here)
                    unite(here, below);
        }
    // Each set into its first track along the list, in list order.
    std::vector<pix_track*> survivor(byIndex.size(), nullptr);
    int merges = 0;
    for (size_t i = 0; i < byIndex.size(); ++i) {
        const int r = root(static_cast<int>(i));
        if (r == static_cast<int>(i)) {
            survivor[i] = byIndex[i];
            continue;
        }
        survivor[r] = mergeTracks(survivor[r], byIndex[i]);
        ++merges;
    }
    return merges;
}

} // namespace zembrik::engine
