#include "analysis/image_file.h"

#include "common/atomic_file.h"

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <string_view>
#include <vector>

namespace zembrik::engine {

FileResult saveImageOver(const std::string& path, const cv::Mat& picture)
{
    FileResult result{true, path, 0, {}};
    std::vector<uchar> bytes;
    try {
        const std::string extension = std::filesystem::path(path).extension().string();
        if (picture.empty() || !cv::imencode(extension.empty() ? ".png" : extension, picture, bytes))
            result = FileResult::failure(path, 0, "the picture could not be encoded");
    } catch (const cv::Exception& e) {
        result = FileResult::failure(path, 0, std::string("the picture could not be encoded: ") + e.what());
    }
    if (result) {
        const FileWriteResult written =
            WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!written) result = FileResult::failure(path, 0, "the picture was not written: " + written.error);
    }
    logResult(result);
    return result;
}

} // namespace zembrik::engine
