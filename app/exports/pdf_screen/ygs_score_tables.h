#pragma once
// The four-test national score list in a PDF: the averages heading and its
// rows make one table, the students' heading and its rows another. Every
// family writes these tables through the functions below; what differs
// between them (all twenty score columns or eleven, type sizes, links) is
// their layout.
//
// The type is never smaller than the readable floor: where the score
// columns do not fit beside the key columns (name, participants; school,
// class, number, name), each table is cut into column bands that follow
// one another, each led by the key columns, as a printed list is.

#include "exports/pdf_screen/pdf_export_frame.h"
#include "report_model/ygs_lists.h"

namespace zembrik {

struct YgsTableLayout {
    // All twenty score columns, or the six score types, the four tests and
    // the total.
    bool allTwenty = true;
    double size = kReadablePoints;
    // Whether the sizes a heading or a row sets stay in force for what
    // follows, or are given back after the frame.
    bool headingSizesKept = true;
    bool rowSizesKept = true;
    // The class full report's links: class names to the class analyses,
    // student rows as anchors and student names to the report cards.
    bool linked = false;
};

// The two layouts the families start from: twenty score columns, and eleven.
YgsTableLayout AllTwentyYgsLayout();
YgsTableLayout ElevenColumnYgsLayout();

// The score columns of each band (places in `YgsColumnStems` order) of the
// averages (`students` false) or the students' table, on a page of
// `contentMm` between its margins.
std::vector<std::vector<int>> YgsColumnBands(const YgsTableLayout& layout, bool students, double contentMm);

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& layout);
void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& layout);
void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& layout);
void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& layout);

// The class full report's tables: eleven columns, linked.
void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state); // TYGSFooterFrame
void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state);     // TYGSAvrgFrame
void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state);  // TYGSHeaderFrame
void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state);      // TYGSFrame

} // namespace zembrik
