#pragma once
// The last barcode result of the scanner engine.

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace zembrik::engine {

struct barcode_info {
    std::string sourcePath;
    std::string text;
    std::vector<cv::Point2f> positions;
    bool upsideDown = false;
    int imageWidth = 0;
    int imageHeight = 0;

    bool isUpsideDown() const { return upsideDown; }
};

} // namespace zembrik::engine
