#pragma once
// What one export of the institution full report (or of the combined
// YGS+LYS report) keeps while it walks the frames: the workbook and its
// file, the current sheet and row, the section's columns and the save
// cadence, with what the writers read of the window.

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
    int sheetCounter = 0;
    bool savedOnce = false;
    // The number of sheets at each save the cadence made, in order.
    std::vector<std::size_t> cadenceSaves;

    // Of the window: the current own exam, else the catalogue exam.
    const Exam* exam = nullptr;
    int allowPercentageNets = 0;
    // The frame as the screen draws it, for pictures of its parts.
    std::function<QImage(const FrameModel&)> paintFrame;
    // A picture of the tree views' image list; null outside it.
    std::function<QImage(int)> listImage;
};

// The save cadence that opens every title block: the first save when the
// second block begins, a save again when the 11th, 21st ... begins. The
// workbook in memory stays the one the later sheets are added to.
void RunSaveCadence(SheetExport& x);

} // namespace zembrik
