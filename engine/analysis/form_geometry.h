#pragma once
// One sheet's reference geometry for the corner-marker search and the
// perspective correction; lives within one evaluation.

#include "analysis/adjustment_settings.h"
#include "analysis/tracks.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace zembrik::engine {

class FormGeometry final {
public:
    using PointList = std::vector<cv::Point2f>;

    FormGeometry();
    // Loads the scanned file, upright and 1240 x 1754, writing every change
    // back over the file (whole or not at all).
    FormGeometry(const AdjustmentSettings& settings, const std::string& path);
    // As above from a picture already loaded from `path`. `grey`, when
    // given, is the picture's one channel for a picture whose three channels
    // are equal: the work images and the straightening are then made from it,
    // at a third of the cost and with the same pixels. With `grey` alone the
    // colour picture is only made when it is handed out or written.
    FormGeometry(const AdjustmentSettings& settings, const std::string& path, const cv::Mat& loaded,
                 const cv::Mat& grey = cv::Mat());
    FormGeometry(const FormGeometry&) = delete;
    FormGeometry& operator=(const FormGeometry&) = delete;

    double getCornerMarkGrey() const { return cornerMarkGrey; }
    bool getPerspectiveCorrected() const { return perspectiveCorrected; }
    bool getEdgeMarksFlag() const { return edgeMarksFlag; }
    bool getTopBandMarkFlag() const { return topBandMarkFlag; }
    bool getCornersVerified() const { return cornersVerified; }
    // Whether the page's four corner marks (or squares, or the frame alone) were found, verified or
    // not: a page whose corners were found but whose timing frame failed the check is a sheet.
    bool getCornersFound() const { return cornersFound; }
    void setSaveOriginals(bool on) { saveOriginals = on; }
    void setVerifyCorners(bool on) { verifyCorners = on; }
    void setImagePath(const std::string& path) { imagePath = path; }

    // The corner layout (1 to 4) when the sheet's corners were found and
    // verified, else 0. The corners come out in work-image pixels; the two
    // images are the (possibly straightened) picture and its work image.
    // With `greyOut` a grey page comes out as its grey plane, `imageOut`
    // empty unless its colour copy was made.
    int recoverMissingMarkers(PointList& corners, cv::Mat& imageOut, cv::Mat& workImageOut, cv::Mat* greyOut = nullptr);
    // With `printOnly`, the corners are looked for among print-dark pixels only.
    int locateCornerMarkers(PointList& corners, cv::Mat& imageOut, cv::Mat& workImageOut, cv::Mat* greyOut = nullptr,
                            bool printOnly = false);
    // A change of the picture could not be written over the file.
    bool getWriteFailed() const { return writeFailed; }
    // The corner check found the timing frame in the upper half.
    bool getFrameTurned() const { return frameTurned; }
    const cv::Mat& getImage() const { return colourImage(); }
    const cv::Mat& getWorkImage() const { return workImage; }

    // Maps the four source points onto the four target points; the result
    // has the input's size, white where nothing maps. With originals saved
    // the image file is first copied into an "originals" folder beside it.
    cv::Mat correctPerspective(const cv::Mat& image, const PointList& source, const PointList& target);

    // The reference geometry on the work image.
    double getFrameWidthWork() const { return frameWidthWork; }
    double getFrameHeightWork() const { return frameHeightWork; }
    double getFrameWidthMax() const { return frameWidthMax; }
    double getCornerWork(int corner, int axis) const { return cornerWork[corner][axis]; }
    double getCornerDistXWork() const { return cornerDistXWork; }
    double getCornerDistYWork() const { return cornerDistYWork; }
    // Minimum (even index) and maximum (odd) of each corner coordinate, then
    // of the two corner distances.
    double getCornerWindow(int index) const { return cornerWindows[index]; }
    const PointList& getCornerSet1() const { return cornerSet1; }

private:
    std::string imagePath;
    // The colour picture; made from greyImage the first time it is wanted
    // when the sheet came as grey alone.
    mutable cv::Mat image;
    cv::Mat greyImage; // empty unless every channel of image equals it
    cv::Mat workImage;
    PlotsDB plots;
    TracksDB tracks;
    RegionsDB regions;
    // Corner layouts 2, 1, 3 and 4: four corners each, and the size of the
    // reference sheet they are measured on.
    PointList cornerSet2, cornerSize2, cornerSet1, cornerSize1, cornerSet3, cornerSize3, cornerSet4, cornerSize4;
    int workHeight = 410;
    int workWidth = 290;
    int frameHeight300 = 1236;
    int frameWidth300 = 2150;
    int refHeight300 = 3509;
    int refWidth300 = 2481;
    double frameWidthWork;
    double frameHeightWork;
    double frameHeightMin, frameHeightMax, frameWidthMin, frameWidthMax;
    PointList timingFrameCorners, cornerMarkPositions, cornerShifts;
    int cornerRef300[4][2] = {{439, 122}, {2081, 122}, {439, 3402}, {2081, 3402}};
    double cornerWork[4][2];
    int cornerDistX300 = 1642;
    int cornerDistY300 = 3280;
    double cornerDistXWork;
    double cornerDistYWork;
    // Per coordinate of cornerWork (x then y, point by point) a minimum and a
    // maximum, then the windows of the two corner distances.
    double cornerWindows[20];
    bool edgeMarksFlag = false;
    bool topBandMarkFlag = false;
    double cornerMarkGrey = 0;
    bool saveOriginals = false;
    bool perspectiveCorrected = false;
    bool verifyCorners = false;
    bool cornersVerified = false;
    bool cornersFound = false;
    bool writeFailed = false;
    bool frameTurned = false;
    double darkFactor = 0;

    void normalise(const AdjustmentSettings& settings);
    const cv::Mat& colourImage() const;
    cv::Size pictureSize() const { return image.empty() ? greyImage.size() : image.size(); }
    bool saveOver(const cv::Mat& picture);
    bool saveGreyOver(const cv::Mat& grey);
};

} // namespace zembrik::engine
