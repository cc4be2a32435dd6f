#pragma once
// The score lists in a PDF: the statistics heading and its averages rows
// make the averages table, the column heading and its student rows the
// student list table. Both copy what the frames show onto fixed widths in
// millimetres; nothing is recomputed. In the class full report the class
// names lead to the class analyses and the student names to the cards.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddScoreAveragesCaption(const FrameModel& frame, PdfExportState& state); // TScoresFooterFrame
void AddScoreAveragesRow(const FrameModel& frame, PdfExportState& state);     // TScoresAvrgFrame
void AddScoreStudentCaption(const FrameModel& frame, PdfExportState& state);  // TScoresHeaderFrame
void AddScoreStudentRow(const FrameModel& frame, PdfExportState& state);      // TScoresFrame

// A list cut into column bands: its heading places one table a band, one
// after another, the first of them the list table; each row then goes into
// every band. OpenListBands gives the bands, or PdfExportError for a row
// without its heading.
void PlaceListBands(PdfExportState& state, std::vector<std::shared_ptr<pdf::RenderTable>> tables);
const std::vector<std::shared_ptr<pdf::RenderTable>>& OpenListBands(const PdfExportState& state);

// The anchor of a student's row in the bundle's score list, and of the
// student's report card.
std::string StudentRowAnchor(int studentId);
std::string ReportCardAnchor(int studentId);
// The institution bundle's link from a school's name to its text items.
std::string SchoolItemsLink(std::u16string_view schoolName);

// Sets the given fonts to `size` and gives each its size back when it goes.
class FontSizes {
public:
    FontSizes(std::initializer_list<pdf::Font*> fonts, double size);
    ~FontSizes();
    FontSizes(const FontSizes&) = delete;
    FontSizes& operator=(const FontSizes&) = delete;

private:
    std::vector<std::pair<pdf::Font*, double>> kept_;
};

} // namespace zembrik
