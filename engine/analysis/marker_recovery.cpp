/*
 * Brings a scanned form to a standard upright size, then finds its four corner marks and
 * straightens the page when they lie out of place. Construction takes or reads the picture and
 * normalises it, replacing the file whenever the pixels change; recoverMissingMarkers then runs
 * the search up to twice. The picture is held as colour, grey or both, and a small work image
 * scaled from it serves the mark search. Whatever replaces the picture must replace all three
 * together, and a failed write stays noted in writeFailed.
 */
#include "analysis/corner_search.h"
#include "analysis/file_utils.h"
#include "analysis/form_geometry.h"
#include "analysis/image_file.h"
#include "analysis/lanczos_resize.h"
#include "analysis/picture_size.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace zembrik::engine {

namespace {

constexpr int kFormCols = 1240;
constexpr int kFormRows = 1754;
// A normalised 1240 x 1754 page gives a work image of 290 x 410.
constexpr double kWorkScale = 290.0 / 1240.0;
constexpr double kA4Ratio = 0.7070707070707071;

// The work image of a form image; from its grey channel when it has one.
cv::Mat workOf(const cv::Mat& picture, const cv::Mat& grey)
{
    // Both ways end in the form the search takes: a grey page is resized as one channel and only
    // then spread to three, which costs less than resizing three.
    if (grey.empty()) return resizeLanczos(picture, kWorkScale, kWorkScale);
    cv::Mat work;
    cv::cvtColor(resizeLanczos(grey, kWorkScale, kWorkScale), work, cv::COLOR_GRAY2BGR);
    return work;
}

} // namespace

FormGeometry::FormGeometry(const AdjustmentSettings& settings, const std::string& path)
    : FormGeometry(settings, path, cv::Mat())
{}

FormGeometry::FormGeometry(const AdjustmentSettings& settings, const std::string& path, const cv::Mat& loaded,
                           const cv::Mat& grey)
    : FormGeometry()
{
    imagePath = path;
    // An empty Mat also reports type CV_8UC1, hence the separate test for emptiness. With grey
    // alone, `image` stays empty until colourImage is asked for it.
    if (loaded.empty() && grey.type() == CV_8UC1 && !grey.empty())
        greyImage = grey;
    else
        image = loaded.empty() ? readScanPicture(path, cv::IMREAD_COLOR) : loaded;
    // Grey beside a colour picture is kept only when it matches in size, since later steps use
    // either one in place of the other.
    if (!loaded.empty() && grey.type() == CV_8UC1 && grey.size() == loaded.size() && loaded.type() == CV_8UC3)
        greyImage = grey;
    normalise(settings);
}

// The colour copy is made from grey on the first call and kept, so `image` must be emptied or
// replaced whenever greyImage changes.
const cv::Mat& FormGeometry::colourImage() const
{
    if (image.empty() && !greyImage.empty()) cv::cvtColor(greyImage, image, cv::COLOR_GRAY2BGR);
    return image;
}

bool FormGeometry::saveOver(const cv::Mat& picture)
{
    if (saveImageOver(imagePath, picture)) return true;
    writeFailed = true;
    return false;
}

bool FormGeometry::saveGreyOver(const cv::Mat& grey)
{
    if (saveGreyAsColourOver(imagePath, grey)) return true;
    writeFailed = true;
    return false;
}

void FormGeometry::normalise(const AdjustmentSettings& settings)
{
    // A landscape page gets a quarter turn counter-clockwise: transposing and then flipping top to
    // bottom brings the top right corner to the top left.
    if (!pictureSize().empty() && pictureSize().height < pictureSize().width) {
        cv::Mat upright;
        cv::transpose(colourImage(), upright);
        cv::flip(upright, upright, 0);
        image = upright;
        greyImage.release();
        saveOver(image);
    }
    if (!pictureSize().empty()) {
        // The colour picture is taken before grey is released, as it may have to be built from it;
        // the old grey would no longer match the new size.
        const auto resizeAndSave = [&]() {
            cv::Mat sized;
            cv::resize(colourImage(), sized, cv::Size(kFormCols, kFormRows), 0, 0, cv::INTER_LINEAR);
            image = sized;
            greyImage.release();
            saveOver(image);
        };
        // One resize satisfies the tests after it, so the file is written at most once here:
        // 1240/1754 is 0.7070, well within 0.01 of the ratio. A 620 x 877 scan passes the first
        // two tests and is caught by the third.
        if (pictureSize().height > kFormRows) resizeAndSave();
        const cv::Size size = pictureSize();
        if (std::fabs(static_cast<double>(size.width) / size.height - kA4Ratio) > 0.01) resizeAndSave();
        if (std::abs(pictureSize().width - kFormCols) > 1 || std::abs(pictureSize().height - kFormRows) > 1)
            resizeAndSave();
        workImage = workOf(image, greyImage);
        darkFactor = settings.scannerK();
    }
    // saveOriginals and verifyCorners are cleared too, so a caller that wants them must set them
    // after construction.
    edgeMarksFlag = topBandMarkFlag = false;
    cornerMarkGrey = 0.0;
    saveOriginals = perspectiveCorrected = verifyCorners = cornersVerified = cornersFound = false;
}

// Returns the mark code only for verified corners, else 0. A first pass that verifies without
// finding four marks also gives 0 and is not repeated. After a failed write the second pass is
// skipped, as another search would not mend the file.
int FormGeometry::recoverMissingMarkers(PointList& corners, cv::Mat& imageOut, cv::Mat& workImageOut, cv::Mat* greyOut)
{
    int code = locateCornerMarkers(corners, imageOut, workImageOut, greyOut);
    // A fold's shadow across a corner mark or the frame hides them at the usual grey; their
    // print is darker than any shadow on the paper.
    if (!cornersVerified && !writeFailed) code = locateCornerMarkers(corners, imageOut, workImageOut, greyOut, true);
    return cornersVerified ? code : 0;
}

// One search pass. An empty picture returns 0 with the outputs and flags untouched; otherwise the
// pictures are handed out on every path, while `corners` is set only when four marks were found,
// even if they then fail the check.
int FormGeometry::locateCornerMarkers(PointList& corners, cv::Mat& imageOut, cv::Mat& workImageOut, cv::Mat* greyOut,
                                      bool printOnly)
{
    const cv::Size size = pictureSize();
    if (size.empty()) return 0;
    // The corner checks want only the picture's size: the grey picture, when
    // there is one, spares making the colour one.
    const cv::Mat& sized = greyImage.empty() ? image : greyImage;
    CornerSearch search(*this, darkFactor);
    if (printOnly) search.takePrintOnly();
    PointList found;
    const int code = search.findCornerMarks(workImage, size.width, size.height, found);
    edgeMarksFlag = search.getEdgeMarksFlag();
    topBandMarkFlag = search.getTopBandMarkFlag();
    cornerMarkGrey = search.getCornerMarkGrey();
    perspectiveCorrected = cornersVerified = false;
    cornersFound = found.size() == 4;
    // Reads the members when called, so it must come after any replacement of the picture. A
    // caller that takes grey may receive an empty colour image; one that does not gets the colour
    // copy made for it.
    const auto handOut = [&]() {
        if (greyOut && !greyImage.empty()) {
            imageOut = image;
            *greyOut = greyImage;
        } else {
            imageOut = colourImage();
        }
        workImageOut = workImage;
    };
    // The grey measured by the search stands unless the check measured one of its own, 0 meaning
    // none.
    const auto check = [&](const cv::Mat& picture, const cv::Mat& work) {
        const bool ok = search.checkCorrectedCorners(picture, work, verifyCorners);
        frameTurned = ok && verifyCorners && search.getFrameTurned();
        if (search.getCornerMarkGrey() != 0) cornerMarkGrey = search.getCornerMarkGrey();
        return ok;
    };
    if (found.size() != 4) {
        cornersVerified = check(sized, workImage);
        handOut();
        return 0;
    }

    bool outOfPlace = false;
    corners = readingCorners(code, found, size.width, size.height, outOfPlace);
    perspectiveCorrected = outOfPlace;
    if (!perspectiveCorrected) {
        cornersVerified = check(sized, workImage);
        handOut();
        return code;
    }

    // The copy is taken before the straightened picture overwrites the file.
    if (code == 3 || code == 4) {
        std::string name, extension;
        std::string folder = splitPath(imagePath, name, extension);
        // A bare file name lies in the working directory; if no such file exists, no side folder
        // is made.
        if (folder.empty() && pathExists(imagePath)) folder.assign(1, '.');
        if (!folder.empty()) {
            const std::string keep = sideFolder(folder, code == 3 ? "missing_all_markers" : "missing_markers", true);
            if (!keep.empty()) copyFileIfExists(imagePath, keep + name + extension);
        }
    }
    const std::vector<cv::Point2f> target = expectedCorners(code, size.width, size.height);
    cv::Mat straightened, straightenedGrey;
    if (greyImage.empty())
        straightened = correctPerspective(image, found, target);
    else
        straightenedGrey = correctPerspective(greyImage, found, target);
    const cv::Mat& straightenedSized = straightenedGrey.empty() ? straightened : straightenedGrey;
    // The straightened work image serves the check and, once the picture is
    // kept, the reading.
    cv::Mat straightenedWork;
    if (!straightenedSized.empty()) straightenedWork = workOf(straightened, straightenedGrey);
    // The check runs on the straightened candidate while the members still hold the old picture,
    // so a failed check leaves both file and members as they were.
    cornersVerified = check(straightenedSized, straightenedWork);
    if (cornersVerified && !straightenedSized.empty()) {
        // The file is replaced whole or not at all; a sheet whose straightened
        // picture could not be kept is not read. A grey page is written as
        // its colour copy without making the copy.
        const bool saved = straightenedGrey.empty() ? saveOver(straightened) : saveGreyOver(straightenedGrey);
        if (!saved) {
            cornersVerified = false;
        } else {
            // On a grey page `straightened` is empty, which drops the old colour copy and lets
            // colourImage build a new one from the new grey.
            image = straightened;
            greyImage = straightenedGrey;
            workImage = straightenedWork;
            // The edge flags taken earlier describe the page before straightening, so they are
            // measured again.
            search.retestEdgeBands(workImage);
            edgeMarksFlag = search.getEdgeMarksFlag();
            topBandMarkFlag = search.getTopBandMarkFlag();
        }
    }
    handOut();
    return code;
}

} // namespace zembrik::engine
