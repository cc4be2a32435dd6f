#pragma once
// The search for a scanned sheet's corner landmarks on its work image: four
// small marks (layout 2), the two top marks with the timing frame (4), four
// corner squares (1) or the timing frame alone (3). Points come out in
// form-image pixels, top-left, top-right, bottom-left, bottom-right.

#include "analysis/form_geometry.h"
#include "analysis/tracks.h"

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

namespace zembrik::engine {

class CornerSearch final {
public:
    using PointList = std::vector<cv::Point2f>;

    // The windows come from the sheet's geometry; darkFactor is the
    // scanner dark factor of the settings.
    CornerSearch(const FormGeometry& geometry, double darkFactor);
    CornerSearch(const CornerSearch&) = delete;
    CornerSearch& operator=(const CornerSearch&) = delete;

    // Band search, then the frame in the whole work image; the layout code
    // (0 when four corners were not found).
    int findCornerMarks(const cv::Mat& workImage, int imageCols, int imageRows, PointList& points);
    int searchEdgeBands(const cv::Mat& workImage, int imageCols, int imageRows, PointList& points, int& layoutCode);
    int findSmallCornerMarks(const cv::Mat& workImage, int imageCols, int imageRows, PointList& points);
    int findCornerSquares(int workCols, int workRows, int imageCols, int imageRows, PointList& points);
    // The timing frame among the pixels no lighter than `upper` on every channel.
    int findFrameCornersInMask(const cv::Mat& picture, int imageCols, int imageRows, PointList& points, int& layoutCode,
                               double upper = 0);
    int frameCornerPoints(int workCols, int workRows, int imageCols, int imageRows, PointList& points);
    pix_track* findTimingFrame(int workCols, int workRows);
    bool frameSidesMatch(pix_track* track) const;
    bool frameMatches(pix_track* track) const;

    // The corner check of a (straightened) form image: its timing frame must
    // be found square to the picture; always passes when verify is off. A
    // fold's shadow across the frame, as dark as the mask takes, joins the
    // frame's line and moves its corners: the frame is then looked for once
    // more among the darker pixels only, which the shadow on paper is not.
    bool checkCorrectedCorners(const cv::Mat& picture, bool verify);
    // As above with the picture's work image already made (its resize to the
    // work scale), so that it is not made twice.
    bool checkCorrectedCorners(const cv::Mat& picture, const cv::Mat& work, bool verify);
    // The two band tests again on a straightened work image; the band
    // tracks stay. Returns the edge-marks flag.
    bool retestEdgeBands(const cv::Mat& workImage);

    static constexpr double kFrameGrey = 180;
    static constexpr double kPrintGrey = 120;

    bool getEdgeMarksFlag() const { return edgeMarksFlag; }
    bool getTopBandMarkFlag() const { return topBandMarkFlag; }
    double getCornerMarkGrey() const { return cornerMarkGrey; }
    // The last timing frame found lay in the upper half: the sheet is upside
    // down.
    bool getFrameTurned() const { return frameTurned; }
    TracksDB& getTracks() { return tracks; }
    // Takes only print-dark pixels for the corner marks and the frame: a fold's shadow over the
    // paper beside a corner mark joins it at the usual grey.
    void takePrintOnly() { darkGrey = kPrintGrey; }

private:
    // Corner pixels and sides of a blob; false when the sides leave the
    // frame windows (width windows only when both is set).
    bool frameShape(pix_track* track, bool both) const;
    // The edge-marks and top-band flags from the dark pixels of the top and
    // bottom bands.
    void bandFlags(const cv::Mat& workImage, bool keepTracks);
    void collectMask(const cv::Mat& picture, const cv::Scalar& upper, int x0, int x1, int y0, int y1);
    // The grey of the band rows of the last band test, top band first.
    std::vector<unsigned char> bandGrey;
    void buildTracks();

    const FormGeometry& geometry;
    double darkFactor;
    double darkGrey = kFrameGrey;
    double workScale = 290.0 / 1240.0;
    double frameHeightMin, frameHeightMax, frameWidthMin, frameWidthMax;
    // Shared with the lists it serves, which keep it alive.
    std::shared_ptr<RecordPool> pool = std::make_shared<RecordPool>();
    PlotsDB plots;
    TracksDB tracks;
    bool edgeMarksFlag = false;
    bool topBandMarkFlag = false;
    double cornerMarkGrey = 0;
    bool frameTurned = false;
};

// The corners of a layout (1 to 4) on a form image of the given size, where
// a sheet that sits in place has them.
std::vector<cv::Point2f> expectedCorners(int layoutCode, int imageCols, int imageRows);

// The four corners the reading works from, in work-image pixels, for the
// corners found on a form image; outOfPlace tells whether the sheet is
// skewed or shifted enough to be straightened (the expected corners are
// then handed out).
std::vector<cv::Point2f> readingCorners(int layoutCode, const std::vector<cv::Point2f>& found, int imageCols,
                                        int imageRows, bool& outOfPlace);

// Pixels a run of blue-green-red pixels is tested in, so that a run of paper
// is passed over at once.
constexpr int kBrightRunPixels = 16;

// Whether every channel of the kBrightRunPixels pixels at `bgr` is above
// `limit`: none of them is dark by a test that wants all its channels at
// most `limit` (or at most less).
inline bool brightRun(const unsigned char* bgr, unsigned char limit)
{
    unsigned char least = 255;
    for (int i = 0; i < 3 * kBrightRunPixels; ++i) least = bgr[i] < least ? bgr[i] : least;
    return least > limit;
}

} // namespace zembrik::engine
