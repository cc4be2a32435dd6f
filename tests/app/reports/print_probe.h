#pragma once
// Prints a report page to a PDF file at 300 dpi through the Print button's
// path and reads the words back with their places (pdftotext -bbox).

#include "reports/report_page.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct PdfWord {
    std::string text;
    double xMin = 0, xMax = 0;
    double yMin = 0, yMax = 0;
    int page = 0;
    double height = 0; // of the word's box, in points
};

struct PrintedPdf {
    int message = -1; // what the print run returned (0: printed)
    double pageWidth = 0, pageHeight = 0;
    int pages = 0;
    bool landscape = false;
    std::vector<PdfWord> words;
    std::size_t bytes = 0;
    // Every word of `caption` stands on the paper (within its width).
    bool shows(const std::u16string& caption) const;
    // The widest right edge of any word.
    double rightmost() const;
};

// The words of a PDF file with their places (message 0 when it exists).
PrintedPdf ReadPrintedPdf(const std::filesystem::path& file);

// The pictures a PDF file holds (pdfimages -list).
int PdfImageCount(const std::filesystem::path& file);

// Prints with the kind's routine for an exam of `evaluation`; `landscape` as
// the Print button would choose it, on A4 or on the paper `paper` names.
PrintedPdf PrintToPdf(const ReportPage& page, int kind, int evaluation = 0, int paper = -1);

// The heading of the frame's rightmost column: row 0's last written cell of
// the visible grid that reaches furthest right.
std::u16string RightmostCaption(const FrameModel& frame);

} // namespace zembrik
