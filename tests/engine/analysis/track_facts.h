/*
 * Copies a track list into values that no longer depend on its records, walking tracks and pixels
 * in link order, and prints a short form of them for failed comparisons.
 */
#pragma once
// What a grouping left on a track list, as plain values two groupings can
// be compared by.

#include "analysis/tracks.h"

#include <ostream>
#include <vector>

namespace zembrik::engine::track_test {

struct Pixel {
    int x, y, grey;
    bool operator==(const Pixel&) const = default;
};

struct TrackFacts {
    int id, pixelCount;
    double meanGrey, meanX, meanY, width, height, centreX, centreY;
    std::vector<Pixel> pixels;
    // Doubles are compared exactly and pixels in list order, so the same pixels linked differently
    // count as a difference.
    bool operator==(const TrackFacts&) const = default;
};

inline std::vector<TrackFacts> trackFacts(const TracksDB& tracks)
{
    std::vector<TrackFacts> out;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        TrackFacts f{t->id,    t->pixelCount, t->meanGrey, t->meanX,   t->meanY,
                     t->width, t->height,     t->centreX,  t->centreY, {}};
        for (const pix_plot* p = t->firstPixel; p; p = p->next) f.pixels.push_back({p->x, p->y, p->grey});
        out.push_back(std::move(f));
    }
    return out;
}

inline void printTracks(std::ostream& out, const std::vector<TrackFacts>& tracks)
{
    // Tracks that differ only in statistics or pixel order print alike here.
    for (const TrackFacts& t : tracks) out << " [" << t.id << ": " << t.pixelCount << " px]";
}

} // namespace zembrik::engine::track_test
