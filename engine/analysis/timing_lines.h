#pragma once
// The row timing line of a scanned sheet: the check that finds it among the
// strip-pass tracks, the synthetic evenly spaced row marks that replace it,
// the frame built from them, and the timing marks laid out from four known
// corner points.

#include "analysis/tracks.h"

#include <opencv2/core.hpp>

#include <vector>

namespace zembrik::engine {

// The mark tables of one reading. Row marks of the check are owned here
// (never in the track list); those laid out from corner points are also
// appended to the track list, which then owns them.
struct TimingMarks {
    static constexpr int kTableSize = 100;
    static constexpr int kColumnMarkCount = 43;

    int rowMarkCount = 0;
    pix_track* rowMarkTracks[kTableSize] = {};
    pix_track* columnMarkTracks[kTableSize] = {};
    pix_track* stripCandidates[kTableSize] = {};
    int stripCandidateCount = 0;
    // The row and column marks were appended to the track list, which owns
    // them; else the row marks are owned here.
    bool marksInTrackList = false;

    // Forgets the marks, releasing those owned here.
    void clear(TracksDB& tracks);
};

// Removes from the candidate table and returns the one with the least
// meanY; candidates within half a pixel keep their table order.
pix_track* pickTopmostCandidate(TimingMarks& marks);

// Check state 0 (no line), 1 (line found) or 2 (more central marks than
// rows). On success rowMarkTracks holds rowMarkCount synthetic marks and the
// line marks are gone from the list. The squeezed check wants a start mark
// of 7 pixels and keeps a mean gap below 5.83.
int checkTimeLines(TracksDB& tracks, TimingMarks& marks, int width, int height, int& timelineBorderX,
                   bool squeezed = false);

// The frame track laid through the row marks; replaces frameTrack.
pix_track* frameFromRowMarks(TracksDB& tracks, const TimingMarks& marks, pix_track*& frameTrack, int width, int height);
pix_track* frameFromRowMarksSqueezed(TracksDB& tracks, const TimingMarks& marks, pix_track*& frameTrack, int width,
                                     int height, double& squeezeRatioY, double squeezeRatioX);

// Lays the row and column timing marks and the frame out from the four
// corners (top-left, top-right, bottom-left, bottom-right); null, with
// nothing changed, unless they form a large enough near-rectangle.
pix_track* marksFromCornerPoints(TracksDB& tracks, TimingMarks& marks, pix_track*& frameTrack, int width, int height,
                                 const std::vector<cv::Point2f>& corners);

} // namespace zembrik::engine
