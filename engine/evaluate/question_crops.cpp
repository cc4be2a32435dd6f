// Question areas of a generic layout cut out of a read sheet, each saved as
// blank or not into the sheet folder's crops.

#include "analysis/file_utils.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/job_filing.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zembrik::engine {

namespace {

constexpr int kIgnoredTopRows = 20;

// int(v * scale + 0.5), kept inside 0..limit.
int scaledClamped(int v, double scale, int limit)
{
    const double s = std::trunc(v * scale + 0.5);
    // Clamped while still a double, so a value beyond the range of int is never cast. The limit
    // itself is allowed, since a cv::Range excludes its end.
    return static_cast<int>(std::clamp(s, 0.0, static_cast<double>(limit)));
}

} // namespace

bool EvaluateScannerTrack::isBlankCrop(const cv::Mat& crop)
{
    // The top rows hold the printed question number; a crop that has no
    // rows below them holds nothing to judge.
    if (crop.empty() || crop.rows <= kIgnoredTopRows) return true;
    const cv::Mat region = crop.rowRange(kIgnoredTopRows, crop.rows);
    cv::Mat mask, masked;
    // Selects pixels with every channel at 225 or less; lighter ones become 0 in masked and so add
    // nothing to the mean.
    cv::inRange(region, cv::Scalar(0, 0, 0), cv::Scalar(225, 225, 225), mask);
    cv::bitwise_and(region, region, masked, mask);
    cv::Scalar mean, deviation;
    cv::meanStdDev(masked, mean, deviation);
    const double m = (mean[0] + mean[1] + mean[2]) / 3;
    const double s = (deviation[0] + deviation[1] + deviation[2]) / 3;
    // Among 10000 pixels, five of grey 100 give a mean of 0.05 and a deviation near 2.2, still
    // blank; a hundred of them give a mean of 1 and count as filled.
    return m < 0.1 && s < 5.0;
}

bool EvaluateScannerTrack::saveQuestionCrop(const cv::Mat& picture, const crop_info& crop, bool verbose,
                                            std::string& logLine, const std::string& prefix)
{
    const answer_key* key = getAnswerKeys().findKey(formType);
    if (!key || !frameTrack || picture.empty() || workImage.empty()) return false;
    const int columns = std::min(key->columnCount, kTableSize);
    const int rows = std::min(key->rowCount, kTableSize);
    // The pitch below is taken from the first two marks, so each direction needs at least two.
    if (columns < 2 || rows < 2) return false;
    // Each corner names a timing mark that this sheet's reading found.
    const auto inRange = [](double v, int count) { return v >= 1 && std::trunc(v) <= count; };
    if (!inRange(crop.x1, columns) || !inRange(crop.x2, columns) || !inRange(crop.y1, rows) || !inRange(crop.y2, rows))
        return false;
    const auto whole = [](double v) { return static_cast<int>(std::trunc(v)); };
    const auto fraction = [](double v) { return v - std::trunc(v); };
    const double dx = std::fabs(columnMarkX[1] - columnMarkX[0]);
    const double dy = std::fabs(rowMarkY[1] - rowMarkY[0]);
    // The whole part of a corner names a mark and the fraction moves on by that share of the
    // pitch. For 3.25, with the third mark at 0.20 and a pitch of 0.05, the result is 0.20 +
    // 0.0125 = 0.2125.
    const double X1 = columnMarkX[whole(crop.x1) - 1] + fraction(crop.x1) * dx;
    const double X2 = columnMarkX[whole(crop.x2) - 1] + fraction(crop.x2) * dx;
    const double Y1 = rowMarkY[whole(crop.y1) - 1] + fraction(crop.y1) * dy;
    const double Y2 = rowMarkY[whole(crop.y2) - 1] + fraction(crop.y2) * dy;
    int px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    if (!TracksDB::frameRelativeToPixel(frameTrack, X1, Y1, px1, py1, workImage.rows) ||
        !TracksDB::frameRelativeToPixel(frameTrack, X2, Y2, px2, py2, workImage.rows))
        return false;
    // Corners are found in work image pixels, while the crop is cut from picture, which may be
    // larger. At 3000 against 1000 columns, pixel 150 becomes 450.
    const double sx = static_cast<double>(picture.cols) / workImage.cols;
    const double sy = static_cast<double>(picture.rows) / workImage.rows;
    const cv::Range rowSpan(scaledClamped(py1, sy, picture.rows), scaledClamped(py2, sy, picture.rows));
    const cv::Range columnSpan(scaledClamped(px1, sx, picture.cols), scaledClamped(px2, sx, picture.cols));
    // Corners in reverse order, or clamped to the same edge, leave no area and end here before the
    // crops folder is asked for.
    if (rowSpan.size() <= 0 || columnSpan.size() <= 0) return false;

    const std::string crops = sideFolder(dirName, "crops", true);
    if (crops.empty()) return false;
    const cv::Mat area = picture(rowSpan, columnSpan);
    const std::string name = "/crops/" + prefix + codeString + "-" + std::to_string(crop.qid) +
                             (isBlankCrop(area) ? "-b" : "-d") + extension;
    if (verbose) logLine += "|CROP|" + name;
    std::vector<unsigned char> encoded;
    // Encoded in memory first, so a failed encoding writes no file.
    if (!cv::imencode(extension, area, encoded)) return false;
    // The seven characters of /crops/ are for the log line; the file path takes only what follows
    // them.
    writeFileOver(crops + name.substr(7), std::string(encoded.begin(), encoded.end()));
    return true;
}

} // namespace zembrik::engine
