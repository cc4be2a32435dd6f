/*
 * Writes three analysis reports into worksheets: item analysis, exam statistics and question
 * difficulty. Each public writer walks the frames in order; a title frame opens a new sheet, and
 * the frames after it fill that sheet from run.row, which every frame writer moves on. Frames that
 * come before the first title have no sheet and are passed over. The three export functions hand
 * these writers to RunExcelExport as the body.
 */
#include "exports/excel_screen/analysis_excel.h"

#include "exports/excel_institution/cell_steps.h"

#include "report_model/frame_classes.h"
#include "report_render/frame_painter.h"

namespace zembrik {

namespace {

const FrameItem* Item(const FrameModel& f, std::string_view name) { return f.item(name); }

// The percentage label's number, on whichever side of it the language puts the sign.
std::int32_t PercentValue(std::u16string_view caption)
{
    // Both "%45" and "45%" give 45: a sign in front is cut off, and one behind the digits is left
    // for LeadingInteger to stop at.
    return LeadingInteger(caption.starts_with(u'%') ? caption.substr(1) : caption);
}

// One question frame of the item analysis, in the half chosen by `items`.
void WriteItemsFrame(ExcelRun& run, const FrameModel& f, int& items)
{
    Worksheet& s = *run.sheet;
    const int b = run.row;
    const int c = items % 2 == 0 ? 0 : 7;
    MergedBlock(s, b + 1, c + 1, b + 1, c + 7);
    s.cell(b + 1, c + 1).setText(CaptionOf(f, "QNumText")).setBold(true);
    s.cell(b + 3, c + 2).setRowHeight(69);
    // The six gauges' area of the frame.
    PictureAt(s, b + 3, c + 2, FramePart(f, QRect(69, 27, 256, 89)));
    enum class Form { Text, Count, Percent };
    // Each row's prefix joins the choice suffixes to form label names, so 'S' with "A" reads "SA"
    // and 'P' with "Empty" reads "PEmpty". The form decides whether the cell gets text or a number
    // that a spreadsheet can calculate with.
    const struct {
        const char* label;
        char prefix;
        Form form;
    } rows[] = {
        {"StaticText1", 'T', Form::Text}, {"StaticText3", 'S', Form::Count}, {"StaticText2", 'P', Form::Percent}};
    const char* suffixes[] = {"A", "B", "C", "D", "E", "Empty"};
    int r = b + 4;
    for (const auto& row : rows) {
        s.range(r, c + 2, r, c + 7).setHorizontalAlignment(kAlignCentre);
        s.cell(r, c + 1).setText(CaptionOf(f, row.label));
        for (int i = 0; i < 6; ++i) {
            const FrameItem* label = Item(f, std::string(1, row.prefix) + suffixes[i]);
            // The C, D and E columns are hidden for a two-choice item.
            if (label == nullptr || (i >= 2 && i <= 4 && !label->visible)) continue;
            Range cell = s.cell(r, c + 2 + i);
            cell.setFontColor(SheetColour(label->color));
            if (row.form == Form::Text)
                cell.setText(label->caption);
            else if (row.form == Form::Count)
                cell.setInteger(LeadingInteger(label->caption));
            else
                cell.setInteger(PercentValue(label->caption));
        }
        ++r;
    }
    // With b = 4 the left question fills rows 5 to 10 and the row goes back to 4, so the right one
    // starts level with it. After the right one the row stays at 11, and the next pair's heading
    // on row 12 leaves one blank row between.
    run.row = b + 7;
    ++items;
    if (items % 2 == 1) run.row = b;
}

void WriteStatsFrame(ExcelRun& run, const FrameModel& f)
{
    Worksheet& s = *run.sheet;
    const int b = run.row;
    MergedBlock(s, b + 1, 6, b + 1, 9);
    s.cell(b + 1, 6).setHorizontalAlignment(kAlignCentre).setBold(true).setText(CaptionOf(f, "StaticText1"));
    MergedBlock(s, b + 3, 1, b + 3, 2);
    s.cell(b + 3, 1).setHorizontalAlignment(kAlignLeft).setBold(true).setText(CaptionOf(f, "StatsLabel"));
    s.cell(b + 3, 3).setBold(true).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "ValueLabel"));
    // The band counts, gauges and limits of the distribution.
    PictureAt(s, b + 3, 6, FramePart(f, QRect(426, 35, 284, 175), kPaperPictureScale), kPaperPictureScale);
    const struct {
        const char *label, *value;
        // True writes the caption's leading whole number; the other figures go through
        // StatisticCell, as their captions need not be whole.
        bool integer;
    } rows[] = {{"NumScanLbl", "NumScan", true},
                {"AvrScoreLbl", "AverageScore", false},
                {"StdDevLbl", "StdDev", false},
                {"LeastLbl", "MinScore", false},
                {"HighestLbl", "MaxScore", false}};
    int r = b + 4;
    for (const auto& row : rows) {
        MergedBlock(s, r, 1, r, 2);
        s.cell(r, 1).setHorizontalAlignment(kAlignLeft).setText(CaptionOf(f, row.label));
        Range value = s.cell(r, 3);
        value.setBold(true).setHorizontalAlignment(kAlignCentre);
        if (row.integer)
            value.setInteger(LeadingInteger(CaptionOf(f, row.value)));
        else
            StatisticCell(s, r, 3, CaptionOf(f, row.value));
        ++r;
    }
    // This is the last row written, not the next free one: the five figures fill b + 4 to b + 8. A
    // following statistics frame adds its own offset of one to it.
    run.row = b + 8;
}

void WriteDifficultyHeader(ExcelRun& run, const FrameModel& f)
{
    Worksheet& s = *run.sheet;
    // The increment before writing leaves one blank row above the heading: from row 5 the heading
    // goes to row 6 and the first question to row 7.
    const int r = ++run.row;
    s.range(r, 1, r, 10).setBold(true);
    WriteMergedText(s, r, 1, 2, CaptionOf(f, "OuestionsText"));
    const char* names[] = {"NumEmpty", "NumA", "NumB", "NumC", "NumD", "NumE", "QDiff", "QDiffText"};
    // The eight captions fill columns 3 to 10, which puts "NumE" in column 8, the cell coloured
    // below. The question rows use the same columns.
    int col = 3;
    for (const char* name : names) s.cell(r, col++).setText(CaptionOf(f, name)).setHorizontalAlignment(kAlignCentre);
    // The E caption can be greyed for exams of fewer choices.
    if (const FrameItem* e = f.item("NumE")) s.cell(r, 8).setFontColor(SheetColour(e->color));
    ++run.row;
}

void WriteDifficultyRow(ExcelRun& run, const FrameModel& f)
{
    Worksheet& s = *run.sheet;
    const int r = run.row;
    WriteMergedText(s, r, 1, 2, CaptionOf(f, "QNumText"));
    s.cell(r, 3).setHorizontalAlignment(kAlignCentre).setInteger(LeadingInteger(CaptionOf(f, "NEmpty")));
    const char* names[] = {"NA", "NB", "NC", "ND", "NE"};
    for (int i = 0; i < 5; ++i) {
        const FrameItem* label = f.item(names[i]);
        Range cell = s.cell(r, 4 + i);
        cell.setHorizontalAlignment(kAlignCentre);
        if (label == nullptr) continue;
        // Bold is applied before the blank checks, so a cell left without a number can still carry
        // the label's weight.
        if (BoldAlone(label->font)) cell.setBold(true);
        // Only the third to fifth choices are dropped for being hidden; the first two are written
        // whenever they have a caption.
        if (label->caption.empty() || (i >= 2 && !label->visible)) continue;
        cell.setInteger(LeadingInteger(label->caption));
    }
    s.cell(r, 9).setHorizontalAlignment(kAlignCentre).clearValue();
    s.cell(r, 10).setHorizontalAlignment(kAlignCentre).setText(CaptionOf(f, "QDiffTxt"));
    // Column 9 shows the difficulty as a picture cut from the frame at the gauge's own rectangle.
    // Only the first gauge named "QDiff" is used, and without one the cleared cell stays empty.
    for (const GaugeModel& g : f.gauges) {
        if (g.name != "QDiff") continue;
        s.cell(r, 9).setVerticalAlignment(kAlignCentre);
        PictureAt(s, r, 9, FramePart(f, QRect(g.x, g.y, g.w, g.h)));
        break;
    }
    ++run.row;
}

} // namespace

void WriteItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const ExcelKindLayout layout = TitleKindLayout(1);
    int items = 0; // runs over the whole export: its parity picks the half
    for (const FrameModel* f : frames) {
        // The step comes before the class test, so frames that write nothing still count towards
        // the progress.
        run.frameStep();
        if (f->className == frame_class::kReportsHdrFrm)
            OpenTitleSheet(run, *f, layout);
        else if (f->className == frame_class::kItemsFrame && run.sheet != nullptr)
            WriteItemsFrame(run, *f, items);
    }
}

void WriteExamStats(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    const ExcelKindLayout layout = TitleKindLayout(6);
    for (const FrameModel* f : frames) {
        run.frameStep();
        if (f->className == frame_class::kReportsHdrFrm)
            OpenTitleSheet(run, *f, layout);
        else if (f->className == frame_class::kExamStatsFrame && run.sheet != nullptr)
            WriteStatsFrame(run, *f);
    }
}

void WriteQuestionDifficulty(ExcelRun& run, const std::vector<const FrameModel*>& frames)
{
    // The layout is chosen once for the whole export, so all sheets opened by its title frames
    // share it.
    const ExcelKindLayout layout = TitleKindLayout(10);
    for (const FrameModel* f : frames) {
        run.frameStep();
        // Titles are tested first because they are what sets run.sheet; testing for a missing
        // sheet earlier would skip the very frame that opens it.
        if (f->className == frame_class::kReportsHdrFrm)
            OpenTitleSheet(run, *f, layout);
        else if (run.sheet == nullptr)
            continue;
        else if (f->className == frame_class::kQuestionDifficultyHeaderFrame)
            WriteDifficultyHeader(run, *f);
        else if (f->className == frame_class::kQuestionDifficultyFrame)
            WriteDifficultyRow(run, *f);
    }
}

ExcelExportOutcome ExportItemAnalysisToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 0, frames, WriteItemAnalysis);
}

ExcelExportOutcome ExportExamStatsToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 4, frames, WriteExamStats);
}

ExcelExportOutcome ExportQuestionDifficultyToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames)
{
    return RunExcelExport(env, 16, frames, WriteQuestionDifficulty);
}

} // namespace zembrik
