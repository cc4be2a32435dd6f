/*
 * Opens a worksheet for a section's title block and leaves the shared SheetExport pointing at it.
 * WriteSectionHeaderSheet takes the section kind from the frame, fixes the column span, names and
 * formats the sheet, then writes the title and two label rows. The sheet, row and column bounds it
 * stores in the export state are what later frame writers continue from, so it has to run before
 * them.
 */
#include "exports/excel_institution/section_sheets.h"

#include "exports/excel_institution/cell_steps.h"

#include "model/text_helpers.h"
#include "model/utf.h"

namespace zembrik {

std::optional<std::u16string> ClassPartOf(std::u16string_view text)
{
    const std::size_t slash = text.find(u'/');
    if (slash == std::u16string_view::npos) return std::nullopt;
    return std::u16string(text.substr(slash + 1));
}

namespace {

struct LabelBlocks {
    int a, b, c, d, e, f, g, h;
};

// Writes four texts into the column blocks a-b, c-d, e-f and g-h of one row; the first and third
// are bold labels, the second and fourth plain values. With firstAlone the first label goes into
// the single cell k.a, without a merge and without the keepTextWhole request the other blocks get.
void LabelRow(Worksheet& sheet, int row, const LabelBlocks& k, bool firstAlone, const std::u16string& t1,
              const std::u16string& t2, const std::u16string& t3, const std::u16string& t4)
{
    CellLook bold;
    bold.bold = true;
    if (firstAlone) {
        ApplyLook(sheet, row, k.a, bold);
        LabelCell(sheet, row, k.a, t1, CellAs::Text);
    } else {
        MergedLabelBlock(sheet, row, k.a, row, k.b, t1, CellAs::Text, bold);
    }
    MergedLabelBlock(sheet, row, k.c, row, k.d, t2, CellAs::Text);
    CellLook right = bold;
    right.horizontal = kAlignRight;
    MergedLabelBlock(sheet, row, k.e, row, k.f, t3, CellAs::Text, right);
    MergedLabelBlock(sheet, row, k.g, row, k.h, t4, CellAs::Text);
    // The columns below fit the list's figures, not these texts: a date cut
    // to "22:13:2" tells nothing.
    for (const auto& [first, last] : {std::pair{k.c, k.d}, {k.e, k.f}, {k.g, k.h}})
        sheet.keepTextWhole({row, first, row, last});
    if (!firstAlone) sheet.keepTextWhole({row, k.a, row, k.b});
}

// Counts one column per section plus one per direct subsection: four sections, two of them with
// three subsections, give 4 + 6 = 10.
int LessonColumnsOf(const Exam& exam)
{
    int n = exam.sections.count;
    for (const Section* s = exam.sections.head; s != nullptr; s = s->next) n += s->subsections.count;
    return n;
}

} // namespace

void WriteSectionHeaderSheet(SheetExport& x, const FrameModel& frame)
{
    const int kind = frame.fields.Kind;
    x.row = 1;
    x.firstCol = 1;
    // Only the scores sheet has a variable width: ten lesson columns give a last column of 21,
    // while Evaluation 2 fixes it at 19 whatever the count. Without an exam the lessonCols already
    // in the export state is used, so it must hold a usable value by then.
    if (kind == 14) {
        if (x.exam != nullptr) {
            x.lessonCols = LessonColumnsOf(*x.exam);
            x.lastCol = x.exam->Evaluation == 2 ? 19 : x.lessonCols + 11;
        } else {
            x.lastCol = x.lessonCols + 11;
        }
    } else {
        x.lastCol = 10;
    }
    Worksheet& sheet = x.book->addWorksheet();
    x.sheet = &sheet;
    const std::u16string examName = ShownText(frame, "ExamName");
    const std::u16string schoolClass = ShownText(frame, "SchoolClassName");
    // Named after the school or class it holds; the institution's own (no
    // school: "-") after its title.
    const std::u16string header = ShownText(frame, "Header");
    if (kind == 14) {
        NameSheetAfter(sheet, {schoolClass, header});
    } else if (kind == 6) {
        // An exam "Trial 2" and a class text "North/ 9-A" give the name "Trial 2 9-A". Without a
        // usable class part the first candidate is empty, which leaves the header text as the
        // name.
        const auto part = ClassPartOf(schoolClass);
        NameSheetAfter(sheet, {part && NamesSomething(*part) ? examName + u" " + Trimmed(*part) : u"", header});
    } else {
        NameSheetAfter(sheet, {examName, header});
    }
    SetUpSheetFont(sheet, 10, 15);
    if (kind == 14) {
        SetMargins(sheet, {0.6, 0.8, 0.1, std::nullopt});
    } else if (kind == 6) {
        SetMargins(sheet, {0.4, 0.8, 0.14, std::nullopt});
    } else {
        sheet.column(1).setColumnWidth(12.3);
        sheet.column(2).setColumnWidth(18);
        for (int c = 3; c <= 8; ++c) sheet.column(c).setColumnWidth(5);
        sheet.column(9).setColumnWidth(16.71);
        sheet.column(10).setColumnWidth(6.72);
    }
    Range title = sheet.range(x.row, x.firstCol, x.row, x.lastCol);
    title.setBold(true).merge().setFontSize(12).setHorizontalAlignment(kAlignCentre);
    LabelCell(sheet, x.row, x.firstCol, header, CellAs::Text);
    x.row += 2;
    // Each set holds the first and last columns of the four blocks. For kind 14 they are 1-2,
    // 3-11, 12-13 and 14-16; in the last set the first block is column 1 alone, which matches
    // firstAlone.
    const LabelBlocks blocks = kind == 14  ? LabelBlocks{1, 2, 3, 11, 12, 13, 14, 16}
                               : kind == 6 ? LabelBlocks{1, 2, 3, 5, 6, 7, 8, 10}
                                           : LabelBlocks{1, 1, 2, 5, 6, 8, 9, 10};
    const bool firstAlone = kind != 14 && kind != 6;
    LabelRow(sheet, x.row, blocks, firstAlone, ShownText(frame, "StaticText1"), examName,
             ShownText(frame, "StaticText3"), ShownText(frame, "ExamDate"));
    x.row += 1;
    LabelRow(sheet, x.row, blocks, firstAlone, ShownText(frame, "StaticText2"), schoolClass,
             ShownText(frame, "StaticText4"), ShownText(frame, "TeacherName"));
    // The title is on row 1 and the labels on rows 3 and 4, so the next writer starts at row 6 for
    // kind 14 and at row 5 otherwise.
    x.row += kind == 14 ? 2 : 1;
}

} // namespace zembrik
