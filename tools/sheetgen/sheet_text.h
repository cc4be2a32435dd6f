#pragma once
// Printed texts of the sheets, set in DejaVu Sans through pango and cairo so that Turkish letters
// come out right at print size.

#include <string>

#include <opencv2/core.hpp>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

enum class TextAnchor { TopLeft, Centre, TopCentre };

struct TextStyle {
    double pixelHeight = 30.0; // em size in pixels of the picture
    int grey = 120;            // ink of the letters, 0 black to 255 white
    bool bold = false;
};

// Draws UTF-8 text on an 8-bit grey picture, the ink blended over what is there.
void drawText(cv::Mat& page, const std::string& utf8, PagePoint at, const TextStyle& style, TextAnchor anchor);

// Width and height in pixels of the text's ink box.
cv::Size2d textSize(const std::string& utf8, const TextStyle& style);

} // namespace zembrik::sheetgen
