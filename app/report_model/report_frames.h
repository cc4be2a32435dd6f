#pragma once
// Fill functions of the small report frames: catalogue rows, select-page
// headers and rows, text lines and the two title blocks. Each writes a
// frame model from plain inputs and the current language texts.

#include "report_model/frame_model.h"

#include "model/exam_records.h"

#include <string>

namespace zembrik {

// What every frame may read of the window.
struct FrameContext {
    int userType = 0;
    // The current own exam, else the current catalogue exam; null when none.
    const Exam* currentExam = nullptr;
};

// A catalogue row: title link, explanation and the two export buttons.
FrameModel FillRootReportFrame(const std::u16string& title, const std::u16string& explanation,
                               const ReportRequest& templ, int left, int top, bool pdfVisible, bool excelVisible);

// The heading line of a select page.
FrameModel FillRootReportHeaderFrame(int number, int top, int left, const std::u16string& text);

// A select-page row; its id, item type and third value are kept as fields.
inline constexpr int kSelectItemFrameHeight = 20;
FrameModel FillSelectItemFrame(int itemExtra, int itemType, int top, int left, const ReportRequest& request,
                               bool checkBoxVisible, int itemId, const std::u16string& text);

// One text line of a report.
struct TextItem {
    int id = 0;
    int bold = 0;
    FrameColor colour = colours::kBlack;
    int size = 10; // points
    int link = 0;
    int value = 0;
    std::u16string text;
};
FrameModel FillTextItemFrm(int top, int left, const ReportRequest& request, const TextItem& line);

// The entry of ("NoForm","MiscItems",n) that names an exam's score type.
int ScoreTypeEntry(int evaluation);

// The title block of a screen report.
struct ReportHeaderInfo {
    int nameNumber = 0;
    int kind = 0;
    std::u16string examTitle, schoolClass, teacher, date;
};
FrameModel FillReportsHdrFrm(const ReportHeaderInfo& info, int left, int top, const FrameContext& context);

// The title block of a student report card.
struct ReportTitleInfo {
    int id = 0;
    int kind = 3;
    std::u16string examName, schoolClass, teacher, date, studentName, studentNumber;
    char16_t booklet = u'-';
};
FrameModel FillStReportsHdrFrm(int top, int left, const ReportTitleInfo& info, const FrameContext& context);

// Frame fonts: the frames' Verdana, Tahoma and MS Sans Serif, in pixels.
FontSpec FrameFont(int pixels, bool bold = false, bool italic = false);
// Points to pixels at the screen's 96 dots per inch.
int PointsToPixels(int points);

} // namespace zembrik
