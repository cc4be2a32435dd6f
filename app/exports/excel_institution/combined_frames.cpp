/*
 * Lays out the sheets of the combined report, one function per kind of frame. The title function
 * adds the sheet and points x.sheet at it, so it has to run before the others, which use that
 * pointer unchecked. Each function starts from x.row and leaves it at the row where the next frame
 * continues. Captions, averages and student scores all run through the twelve score types in the
 * order of kTypes, which keeps a value under its caption.
 */
#include "exports/excel_institution/combined_frames.h"

#include "exports/common/ygs_sheet_rows.h"
#include "exports/excel_institution/cell_steps.h"

#include <array>
#include <string>

namespace zembrik {

namespace {

// The score types' label stems, in column order.
constexpr std::array<const char*, 12> kTypes = {"MF_1", "MF_2", "MF_3", "MF_4",  "TM_1",  "TM_2",
                                                "TM_3", "TS_1", "TS_2", "DIL_1", "DIL_2", "DIL_3"};

// Builds a frame item's name from a stem: Field(4, "_Order") gives "TM_1_Order". The array is
// indexed unchecked, so i has to lie in 0 to 11.
std::string Field(int i, const char* suffix) { return std::string(kTypes[static_cast<std::size_t>(i)]) + suffix; }

// The first column is a parameter because the averages block starts its scores at column 6 and the
// student block at column 9.
void Captions(Worksheet& s, int row, int firstCol, const FrameModel& frame)
{
    for (int i = 0; i < 12; ++i) {
        ApplyLook(s, row, firstCol + i, Centred(true, false));
        LabelCell(s, row, firstCol + i, ShownText(frame, Field(i, "_Text")), CellAs::Text);
    }
}

} // namespace

void WriteCombinedTitle(SheetExport& x, const FrameModel& frame)
{
    x.row = 1;
    Worksheet& s = x.book->addWorksheet();
    x.sheet = &s;
    NameSheetAfter(s, {ShownText(frame, "SchoolClassName"), ShownText(frame, "Header")});
    SetUpSheetFont(s, 10, 15);
    SetMargins(s, {0.6, 0.8, 0.1, std::nullopt});
    s.range(1, x.firstCol, 1, x.lastCol).setBold(true).merge().setFontSize(12).setHorizontalAlignment(kAlignCentre);
    LabelCell(s, 1, 1, ShownText(frame, "Header"), CellAs::Text);
    x.row = 3;
    CellLook bold;
    bold.bold = true;
    CellLook boldRight = bold;
    boldRight.horizontal = kAlignRight;
    MergedLabelBlock(s, 3, 1, 3, 2, ShownText(frame, "ExamNameLbl"), CellAs::Text, bold);
    MergedLabelBlock(s, 3, 3, 3, 11, ShownText(frame, "ExamName"), CellAs::Text);
    MergedLabelBlock(s, 3, 12, 3, 13, ShownText(frame, "StaticText3"), CellAs::Text, boldRight);
    MergedLabelBlock(s, 3, 14, 3, 16, ShownText(frame, "ExamDate"), CellAs::Text);
    MergedLabelBlock(s, 4, 1, 4, 2, ShownText(frame, "StaticText2"), CellAs::Text, bold);
    MergedLabelBlock(s, 4, 3, 4, 11, ShownText(frame, "SchoolClassName"), CellAs::Text);
    MergedLabelBlock(s, 4, 12, 4, 13, ShownText(frame, "StaticText4"), CellAs::Text, boldRight);
    MergedLabelBlock(s, 4, 14, 4, x.lastCol, ShownText(frame, "TeacherName"), CellAs::Text);
    // The labels end in row 4, so row 5 stays blank above the next frame.
    x.row = 6;
}

void WriteCombinedAveragesHeading(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r + 1, 4, ShownText(frame, "StudentNameText"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r, 5, r + 1, 5, ShownText(frame, "Participants"), CellAs::Text, Centred(true, true));
    // With the three texts A, B and C the heading reads "A [B : C ]".
    const std::u16string heading = ShownText(frame, "ScoreTypeHeaderText") + u" [" +
                                   ShownText(frame, "SelectScoreTypeLbl") + u" : " + ShownText(frame, "LYSScoreType") +
                                   u" ]";
    MergedLabelBlock(s, r, 6, r, x.lastCol, heading, CellAs::Text, Centred(true, false));
    Captions(s, r + 1, 6, frame);
    x.row = r + 2;
}

void WriteCombinedAverages(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, true, true);
    MergedLabelBlock(s, r, 1, r + 1, 4, ShownText(frame, "ItemNameTxt"), CellAs::Text, Centred(false, true));
    MergedLabelBlock(s, r, 5, r + 1, 5, ShownText(frame, "Participants"), CellAs::Integer, Centred(true, true));
    // The "_Text" item supplies both the value and its colour, the "_Order" item the text that
    // goes with it. Column 6 + i is the one Captions used for the same type.
    for (int i = 0; i < 12; ++i)
        WriteValueOverText(s, r, 6 + i, true, ItemSheetColour(frame, Field(i, "_Text")),
                           ShownText(frame, Field(i, "_Text")), ShownText(frame, Field(i, "_Order")));
    x.row = r + 2;
}

// Skips one row first: with x.row at 10 the header fills rows 11 and 12 and leaves x.row at 13.
void WriteCombinedHeader(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row + 1;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, true, true);
    StudentLabelBlocks(s, r, r + 1, frame);
    MergedLabelBlock(s, r, 9, r, x.lastCol, ShownText(frame, "ScoreTypeHeaderText"), CellAs::Text, Centred(true, true));
    Captions(s, r + 1, 9, frame);
    // These are the two header rows and the eight columns StudentLabelBlocks fills; a change to
    // either layout has to be made here too.
    MarkPrintTitles(s, {r, r + 1}, {1, 8});
    x.row = r + 2;
}

void WriteCombinedRow(SheetExport& x, const FrameModel& frame)
{
    Worksheet& s = *x.sheet;
    const int r = x.row;
    BlockStyle(s, r, r + 1, x.firstCol, x.lastCol, false, true);
    StudentLabelBlocks(s, r, r + 1, frame);
    // An empty grid stands in when the frame has no "ScoresGrid", so the label blocks are still
    // written and the reference below always has an object.
    static const GridModel kNone;
    const GridModel* found = frame.grid("ScoresGrid");
    const GridModel& grid = found != nullptr ? *found : kNone;
    // Grid column i belongs to score type i, with row 0 as the value and row 1 as its text. They
    // land in columns 9 to 20, which is why this report needs a last column of 20.
    for (int i = 0; i < 12; ++i)
        WriteValueOverText(s, r, 9 + i, true, SheetColour(grid.colorOf(i, 0)), grid.text(i, 0), grid.text(i, 1));
    x.row = r + 2;
}

} // namespace zembrik
