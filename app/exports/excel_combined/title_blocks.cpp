/*
 * Opens a worksheet and writes the title block at its top, in one of six layouts. WriteTitleBlock
 * settles the width, names the sheet through SheetName and formats it, then writes the title in
 * row 1 and the label and value pairs from row 3, with BlocksOf giving their columns. What it
 * leaves in the context matters later: lastCol is the width for the writers that follow,
 * sheetPrefix keeps the class, and row is where the next frame starts.
 */
#include "exports/excel_combined/frame_writers.h"

#include <array>

namespace zembrik::combined_excel {
namespace {

// Sheet columns, first and last inclusive, of two label and value pairs on one row. BlocksOf fills
// it by position, so the field order matters.
struct ColumnBlocks {
    int label1First, label1Last, value1First, value1Last, label2First, label2Last, value2First, value2Last;
};

// The text after the first "/", or nothing when there is none.
std::optional<std::u16string> AfterSlash(const std::u16string& text)
{
    const std::size_t slash = text.find(u'/');
    if (slash == std::u16string::npos) return std::nullopt;
    return text.substr(slash + 1);
}

// No value leaves the sheet its default name. For cards, "School/12A" and "Student/7" give
// "Student 12A". Score lists and comparisons also store the class in ctx.sheetPrefix.
std::optional<std::u16string> SheetName(ExcelExportContext& ctx, const FrameModel& frame, TitleVariant v)
{
    const std::u16string schoolClass = CaptionOf(frame, "SchoolClassName");
    switch (v) {
    case TitleVariant::YgsScores:
    case TitleVariant::Comparison: {
        std::optional<std::u16string> cls = AfterSlash(schoolClass);
        if (cls) {
            // "-", no class, names none of the sheets that follow either.
            if (NamesSomething(*cls)) ctx.sheetPrefix = *cls;
            return cls;
        }
        if (v == TitleVariant::YgsScores) return schoolClass;
        return std::nullopt;
    }
    case TitleVariant::CombinedCards: {
        std::optional<std::u16string> cls = AfterSlash(schoolClass);
        if (!cls) return std::nullopt;
        const std::u16string student = CaptionOf(frame, "StudentName");
        const std::size_t slash = student.find(u'/');
        const std::u16string name = slash == std::u16string::npos ? std::u16string() : student.substr(0, slash);
        return name + u" " + *cls;
    }
    case TitleVariant::ExamSummary:
    case TitleVariant::TytAyt:
        return schoolClass;
    case TitleVariant::TopicDetail:
        return CaptionOf(frame, "ExamName");
    }
    return std::nullopt;
}

ColumnBlocks BlocksOf(TitleVariant v, int last, int row)
{
    switch (v) {
    case TitleVariant::YgsScores:
        // Row 3 holds the exam date, which ends at column 16; the teacher in row 4 runs to the
        // last column.
        return {1, 2, 3, 11, 12, 13, 14, row == 3 ? 16 : last};
    case TitleVariant::CombinedCards:
        return {1, 2, 3, 9, 10, 11, 12, last};
    case TitleVariant::ExamSummary:
        // Counted from the right edge: with last at 27, the first value runs from 3 to 20, the
        // second label from 21 to 22 and its value from 23 to 27. Below 10 columns the first value
        // would end before it starts.
        return {1, 2, 3, last - 7, last - 6, last - 5, last - 4, last};
    case TitleVariant::Comparison:
        return {1, 2, 3, last - 5, last - 4, last - 3, last - 2, last};
    case TitleVariant::TopicDetail:
        return {1, 2, 3, 6, 7, 9, 10, last};
    case TitleVariant::TytAyt:
        // The teacher keeps the date's width: the span ends left of column 14.
        return {1, 2, 3, 11, 12, 13, 14, 16};
    }
    return {};
}

} // namespace

void WriteTitleBlock(ExcelExportContext& ctx, const FrameModel& frame, TitleVariant v)
{
    // Set before anything is written, because the title merge, the column blocks and the later
    // summary rows all read lastCol.
    if (v == TitleVariant::ExamSummary && frame.fields.ColumnCount > 0) ctx.lastCol = frame.fields.ColumnCount;
    ctx.AddWorksheet(std::nullopt);
    if (v == TitleVariant::CombinedCards) ctx.lastCol = 39;
    // A school or class text that names none ("-") gives the report's title.
    if (const std::optional<std::u16string> name = SheetName(ctx, frame, v))
        ctx.sheet->setPlainName(NamesSomething(*name) ? *name : CaptionOf(frame, "Header"));
    SetUpSheetFont(*ctx.sheet, 10.0, 15.0);
    if (v != TitleVariant::TopicDetail) {
        PageMargins& m = ctx.sheet->margins();
        m.left = v == TitleVariant::Comparison ? 0.14 : 0.6;
        m.top = v == TitleVariant::Comparison ? 0.7 : 0.8;
        m.right = 0.1;
    }
    if (v == TitleVariant::CombinedCards)
        for (int c = 4; c <= 39; ++c) ctx.sheet->column(c).setColumnWidth(2);
    // The column next to last takes the gauge pictures of the topic rows.
    if (v == TitleVariant::TopicDetail) ctx.sheet->column(ctx.lastCol - 1).setColumnWidth(16.71);

    const int last = ctx.lastCol;
    ctx.block(1, 1, 1, last).setBold(true).merge().setFontSize(12.0).setHorizontalAlignment(kAlignCentre);
    std::u16string title = CaptionOf(frame, "Header");
    const bool withScoreType = v != TitleVariant::ExamSummary && v != TitleVariant::TytAyt;
    if (withScoreType && ItemVisible(frame, "ScoreTypeText")) title += u" " + CaptionOf(frame, "ScoreTypeText");
    ctx.text(1, 1, title);
    // Row 2 stays blank; the pairs start in row 3, which BlocksOf relies on.
    ctx.row += 2;

    const bool combined = v == TitleVariant::ExamSummary || v == TitleVariant::TytAyt;
    std::vector<std::array<const char*, 4>> rows = {
        {combined ? "ExamNameLbl" : "StaticText1", "ExamName", "StaticText3", "ExamDate"},
        {"StaticText2", "SchoolClassName", "StaticText4", "TeacherName"}};
    if (v == TitleVariant::CombinedCards) rows.push_back({"StaticText9", "StudentName", "StudentSetLbl", "StudentSet"});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = ctx.row;
        const ColumnBlocks b = BlocksOf(v, last, r);
        const auto& f = rows[i];
        ctx.cell(r, 1).setBold(true);
        ctx.mergedText(r, b.label1First, r, b.label1Last, CaptionOf(frame, f[0]));
        ctx.mergedText(r, b.value1First, r, b.value1Last, CaptionOf(frame, f[1]));
        ctx.block(r, b.label2First, r, b.label2Last).merge();
        ctx.cell(r, b.label2First).setBold(true).setHorizontalAlignment(kAlignRight);
        ctx.text(r, b.label2First, CaptionOf(frame, f[2]));
        ctx.mergedText(r, b.value2First, r, b.value2Last, CaptionOf(frame, f[3]));
        if (i + 1 < rows.size()) ctx.row = r + 1;
    }
    // Topic pages go from row 4 to 5, as their heading and text frames add a blank row themselves;
    // the others skip one here, for example from 4 to 6.
    ctx.row += v == TitleVariant::TopicDetail ? 1 : 2;
}

} // namespace zembrik::combined_excel
