/*
 * Holds the state a reading starts from: settings and templates loaded once, the current picture
 * with its reduced work image, and the track lists. A picture comes in as colour or with a grey
 * plane, and turning it replaces both the picture and the work image. The reset empties the
 * results of the last reading but leaves pictures and form type alone. The touching test at the
 * end compares tracks pixel by pixel and depends on column and row marks filled in since that
 * reset.
 */
#include "evaluate/eval_image_processing.h"

#include "analysis/image_file.h"
#include "common/atomic_file.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zembrik::engine {

namespace {

// The code is used directly as an index into formAspectRatios and formGroups, so a new entry must
// stay within the size of both arrays.
struct FormEntry {
    int code;
    double ratio;
    int group;
};

// Expected frame width/height ratio and group per form-type code.
const FormEntry kFormTable[] = {
    {10, 1.425, 25},  {15, 1.494, 55},  {16, 1.494, 44},  {17, 1.526, 22},   {19, 2.067, 22},  {21, 1.578, 27},
    {22, 1.133, 34},  {23, 1.526, 20},  {24, 1.763, 24},  {26, 2.351, 29},   {27, 1.133, 32},  {29, 2.176, 22},
    {30, 2.176, 20},  {31, 1.494, 53},  {32, 1.493, 60},  {33, 1.468, 61},   {34, 1.641, 54},  {35, 1.3935, 64},
    {36, 1.204, 39},  {37, 1.7405, 48}, {38, 2.2308, 31}, {39, 1.7405, 33},  {40, 1.7405, 31}, {41, 1.7405, 33},
    {42, 1.7405, 36}, {43, 1.7405, 48}, {44, 1.763, 26},  {45, 1.763, 24},   {46, 1.7405, 34}, {47, 1.133, 30},
    {48, 1.7405, 48}, {50, 1.3935, 64}, {52, 1.3935, 64}, {54, 3.52773, 39}, {59, 1.7405, 54}, {65, 1.7405, 54},
    {66, 1.51, 18},   {67, 1.7405, 54},
};

} // namespace

EvalImageProcessing::EvalImageProcessing(unsigned char engineMode) : mode(engineMode)
{
    plots.setPool(recordPool);
    tracks.setPool(recordPool);
    trialPlots.setPool(recordPool);
    trialTracks.setPool(recordPool);
    settings.readFiles("db");
    // The -1 fill has to come before the table is copied in; it marks codes without an entry, such
    // as 18.
    std::fill(std::begin(formAspectRatios), std::end(formAspectRatios), -1.0);
    std::fill(std::begin(formGroups), std::end(formGroups), -1);
    for (const FormEntry& e : kFormTable) {
        formAspectRatios[e.code] = e.ratio;
        formGroups[e.code] = e.group;
    }
    layouts.loadTemplateFile("templates");
    layouts.loadGenericTemplates("db/GenericTemplatesData.xml");
    masks.load("db/MasksData.xml");
    changes.load("db/ChangesData.xml");
    takeSettingValues();
}

EvalImageProcessing::~EvalImageProcessing()
{
    plots.clear();
    // The timing data is cleared through the track list, so this comes before the list is reset.
    // The frame track is held outside that list and has to be released on its own.
    timing.clear(tracks);
    tracks.reset();
    regions.clear();
    tracks.releaseRecord(frameTrack);
    frameTrack = nullptr;
}

// Runs at construction and again at each reset, so changed settings take effect with the next
// reading. An OpenEndedKVal of 25 gives a factor of 0.75.
void EvalImageProcessing::takeSettingValues()
{
    const ADJUSTMENT_INFO& info = settings.info();
    scannerK = settings.scannerK();
    openEndedFactor = 1 - info.OpenEndedKVal / 100.0;
    minBandDeviation = info.EmptyStdDevTh / 10.0;
    maxBandPixels = info.MaxInitialPlotCount;
}

void EvalImageProcessing::setReadingDefaults()
{
    timelineShiftX = timelineShiftY = 0;
    gridFitOffset = gridFitSlope = 0;
    markMeanGrey = 0;
    checkTimeLinesState = 0;
    timelineBorderX = 0;
    squeezeRatioY = squeezeRatioX = 0;
    timelineShiftWeight = 0.4;
}

// A code without a case keeps the row count already set: 64 followed by 10 leaves 61. The timing
// object gets its copy on each call, so the two counts agree.
void EvalImageProcessing::setFormType(int code)
{
    formType = code;
    switch (code) {
    case 68:
        // The sheet's rows reach the twentieth question of each block.
        rowMarkCount = 58;
        break;
    case 64:
        rowMarkCount = 61;
        break;
    case 58:
        rowMarkCount = 56;
        break;
    case 60:
        rowMarkCount = 58;
        break;
    case 70:
        rowMarkCount = 63;
        break;
    default:
        break;
    }
    timing.rowMarkCount = rowMarkCount;
}

void EvalImageProcessing::setCandidateFormTypes(const int* codes, int count)
{
    if (!codes || count <= 0) return;
    // Beyond the table's room the first codes are kept.
    count = std::min(count, kMaxCandidates);
    std::copy(codes, codes + count, candidateFormTypes);
    candidateFormTypeCount = count;
}

void EvalImageProcessing::setImage(const cv::Mat& picture)
{
    image = picture;
    // A grey plane left from the previous picture would make turnImage180 turn that old page
    // instead of this one.
    greyImage.release();
    if (image.empty()) {
        workImage = cv::Mat();
        return;
    }
    if (mode == kCameraMode)
        fitWorkImage(workSize());
    else
        cv::resize(image, workImage, workSize(), 0, 0, cv::INTER_LINEAR);
}

cv::Size EvalImageProcessing::workSize() const
{
    return mode == kCameraMode ? cv::Size(320 * workScale, 240 * workScale) : cv::Size(290, 410);
}

void EvalImageProcessing::setImages(const cv::Mat& picture, const cv::Mat& work, const cv::Mat& grey)
{
    image = picture;
    // Any other pixel type is dropped, which sends later calls down the colour path.
    greyImage = grey.type() == CV_8UC1 ? grey : cv::Mat();
    workImage = work;
}

const cv::Mat& EvalImageProcessing::colourPicture() const
{
    // The colour copy is built on first use and kept, even though the method is const.
    if (image.empty() && !greyImage.empty()) cv::cvtColor(greyImage, image, cv::COLOR_GRAY2BGR);
    return image;
}

// Turns the picture in memory and, for a scanner page with a path, rewrites its file. Tracks and
// marks are not turned with it, so positions found earlier no longer fit the picture.
FileResult EvalImageProcessing::turnImage180()
{
    if (image.empty() && greyImage.empty()) return {};
    cv::Mat turned;
    if (greyImage.empty()) {
        cv::flip(image, turned, -1);
        setImage(turned);
    } else {
        // A grey page turns as its grey plane; each channel of the colour
        // copy and of its work image would be this one.
        cv::flip(greyImage, turned, -1);
        cv::Mat small;
        cv::resize(turned, small, workSize(), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(small, workImage, cv::COLOR_GRAY2BGR);
        // Dropping the unturned colour copy makes colourPicture rebuild it from the turned grey
        // plane.
        image.release();
        greyImage = turned;
    }
    if (mode != kScannerMode || imagePath.empty()) return {};

    // The scan is the only copy: it is replaced whole or not at all. The
    // image in memory is turned either way.
    FileResult result{true, imagePath, 0, {}};
    std::vector<uchar> bytes;
    try {
        const std::string extension = std::filesystem::path(imagePath).extension().string();
        // The file extension selects the encoder. An unknown one makes OpenCV throw, which becomes
        // a failure result, and the file is then left untouched.
        const bool encoded = greyImage.empty() ? cv::imencode(extension.empty() ? ".png" : extension, image, bytes)
                                               : encodeGreyAsColour(extension, greyImage, bytes);
        if (!encoded) result = FileResult::failure(imagePath, 0, "the turned image could not be encoded");
    } catch (const cv::Exception& e) {
        result = FileResult::failure(imagePath, 0, std::string("the turned image could not be encoded: ") + e.what());
    }
    if (result) {
        const FileWriteResult written =
            WriteWholeFile(imagePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written) result = FileResult::failure(imagePath, 0, "the turned image was not written: " + written.error);
    }
    logResult(result);
    return result;
}

void EvalImageProcessing::resetForReading()
{
    takeSettingValues();
    plots.clear();
    timing.clear(tracks);
    tracks.reset();
    regions.clear();
    gridLineRaster.clear();
    std::fill(std::begin(columnMarkX), std::end(columnMarkX), 0.0);
    std::fill(std::begin(rowMarkY), std::end(rowMarkY), 0.0);
    tracks.releaseRecord(frameTrack);
    frameTrack = nullptr;
    resetMarkArrays(nullptr);
    setReadingDefaults();
}

} // namespace zembrik::engine

namespace zembrik::engine {

// Returns the first track in list order, not the nearest, that lies close to t and shares enough
// neighbouring pixels with it. With a column spacing of 4 and columns 2, the means must be less
// than 24 apart in x. While the marks are still zero after a reset, the window is empty and the
// result is null.
pix_track* EvalImageProcessing::findTouchingTrack(const pix_track* t, int columns, int rows) const
{
    if (!t) return nullptr;
    const double sx = (columnMarkX[1] - columnMarkX[0]) * columns;
    const double sy = (rowMarkY[1] - rowMarkY[0]) * rows;
    for (pix_track* p = tracks.first; p; p = p->next) {
        if (p->id == t->id || !(std::abs(t->meanX - p->meanX) < 3 * sx) || !(std::abs(t->meanY - p->meanY) < 3 * sy))
            continue;
        int n = 0;
        for (const pix_plot* pp = p->firstPixel; pp; pp = pp->next)
            for (const pix_plot* tp = t->firstPixel; tp; tp = tp->next) {
                const int dx = pp->x - tp->x;
                const int dy = pp->y - tp->y;
                // Counts pixel pairs, not pixels, and a gap of one pixel still counts. On one row,
                // t at x 4 and 5 against p at 6 and 7 gives three pairs: 4-6, 5-6 and 5-7.
                if ((std::abs(dx) <= 2 && dy == 0) || (dx == 0 && std::abs(dy) <= 2)) ++n;
            }
        if (n <= 0) continue;
        const int ts = t->pixelCount;
        const int ps = p->pixelCount;
        bool touching;
        // The smaller the tracks, the fewer pairs are needed. A t of 6 pixels joins a larger track
        // on one pair, 7 against 7 needs three, and 12 against 12 needs five. Above 16 pixels t
        // can only touch a track of at most 10, so two large tracks never match.
        if (ts <= 8)
            touching = n > 3 || (n > 2 && ts < ps && ts <= 7) || (n > 2 && ts >= ps && ps <= 7) ||
                       (n > 1 && ts < ps && ts <= 7) || (n > 0 && ts < ps && ts <= 6);
        else
            touching = (n > 4 && ts <= 16) || (n > 3 && ts < ps && ts <= 10) || (n > 3 && ts >= ps && ps <= 10) ||
                       (n > 2 && ts < ps && ts <= 9) || (n > 2 && ts >= ps && ps <= 9);
        if (touching) return p;
    }
    return nullptr;
}

} // namespace zembrik::engine
