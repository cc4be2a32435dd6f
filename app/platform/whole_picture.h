#pragma once
// Pictures that are printed or kept as form pictures are taken only whole:
// a decoder hands back a partial image of a cut or damaged file with no
// more than a warning, and that image would print without its lower part.

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

namespace zembrik {

struct WholePicture {
    QImage image;
    std::string bytes; // the file as read, for formats carried as they stand
};

// The decoded picture, or none when the data cannot be read, the decoder
// warns while reading it, or the image is smaller than the size its header
// gives.
std::optional<QImage> DecodeWholePicture(const std::string& bytes);
std::optional<WholePicture> ReadWholePicture(const std::filesystem::path& path);

} // namespace zembrik
