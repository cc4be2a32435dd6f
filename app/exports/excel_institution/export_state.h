#pragma once
// What one export of the institution full report (or of the combined
// YGS+LYS report) keeps while it walks the frames: the workbook and its
// file, the current sheet and row and the section's columns, with what
// the writers read of the window.

#include "report_model/frame_model.h"

#include "model/exam_records.h"
#include "platform/workbook.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <vector>

namespace zembrik {

struct SheetExport {
    Workbook* book = nullptr;
    std::filesystem::path path;
    Worksheet* sheet = nullptr; // none until a frame adds one
    int row = 1;
    int firstCol = 1;
    int lastCol = 16;
    int lessonCols = 1;

    // Of the window: the current own exam, else the catalogue exam.
    const Exam* exam = nullptr;
    int allowPercentageNets = 0;
    // The frame as the screen draws it, at a number of pixels a frame
    // pixel, for pictures of its parts.
    std::function<QImage(const FrameModel&, int scale)> paintFrame;
    // A picture of the tree views' image list; null outside it.
    std::function<QImage(int)> listImage;
};

} // namespace zembrik
