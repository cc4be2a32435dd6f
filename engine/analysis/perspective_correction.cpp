#include "analysis/file_utils.h"
#include "analysis/form_geometry.h"
#include "analysis/perspective_warp.h"

#include <opencv2/imgproc.hpp>

namespace zembrik::engine {

cv::Mat FormGeometry::correctPerspective(const cv::Mat& input, const PointList& source, const PointList& target)
{
    const cv::Size size(input.cols, input.rows);
    // Without the file there is nothing to keep, and no folder to make.
    if (saveOriginals && pathExists(imagePath)) {
        std::string name, extension;
        std::string folder = splitPath(imagePath, name, extension);
        if (folder.empty()) folder.assign(1, '.'); // a bare file name lies in the working directory
        if (const std::string originals = sideFolder(folder, "originals", true); !originals.empty())
            copyFileIfExists(imagePath, originals + name + extension);
    }
    const cv::Mat matrix = cv::getPerspectiveTransform(source, target, cv::DECOMP_LU);
    return warpPerspectiveOnWhite(input, matrix, size);
}

} // namespace zembrik::engine
