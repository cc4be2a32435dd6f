#pragma once
// The reader's view of a scan for tests that emulate its first steps: the 290 x 410 work image and
// the 8-connected dark blobs on it.

#include <algorithm>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace zembrik::sheetgen::readerview {

// The reader's picture of a scan: 1240 x 1754, then its 290 x 410 work image.
inline cv::Mat workImageOf(const cv::Mat& scan)
{
    cv::Mat sheet = scan;
    if (scan.size() != cv::Size(1240, 1754)) cv::resize(scan, sheet, cv::Size(1240, 1754), 0, 0, cv::INTER_LINEAR);
    cv::Mat work;
    cv::resize(sheet, work, cv::Size(), 290.0 / 1240.0, 290.0 / 1240.0, cv::INTER_LANCZOS4);
    return work;
}

struct Blob {
    int pixels = 0;
    double meanX = 0, meanY = 0;
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

// 8-connected blobs of dark pixels (grey <= 180) among the pixels `take` accepts.
template <typename Take>
inline std::vector<Blob> darkBlobs(const cv::Mat& work, Take take, cv::Mat* labelsOut = nullptr)
{
    cv::Mat mask(work.size(), CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < work.rows; ++y)
        for (int x = 0; x < work.cols; ++x)
            if (take(x, y) && work.at<uchar>(y, x) <= 180) mask.at<uchar>(y, x) = 255;
    cv::Mat labels;
    const int n = cv::connectedComponents(mask, labels, 8, CV_32S);
    std::vector<Blob> blobs(static_cast<std::size_t>(n));
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x) {
            const int id = labels.at<int>(y, x);
            if (id == 0) continue;
            Blob& b = blobs[std::size_t(id)];
            ++b.pixels;
            b.meanX += x;
            b.meanY += y;
            b.minX = std::min(b.minX, x);
            b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y);
            b.maxY = std::max(b.maxY, y);
        }
    for (Blob& b : blobs)
        if (b.pixels > 0) {
            b.meanX /= b.pixels;
            b.meanY /= b.pixels;
        }
    blobs.erase(blobs.begin());
    if (labelsOut != nullptr) *labelsOut = labels;
    return blobs;
}

} // namespace zembrik::sheetgen::readerview
