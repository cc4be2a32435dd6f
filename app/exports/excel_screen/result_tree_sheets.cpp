/*
 * Turns one result tree into a sheet: the visible nodes go down the rows in tree order, and the
 * matching grid row supplies the counts and percentages from column 9 on. Topic and subsection
 * frames share the path and differ in grid, captions and number of count columns. The new sheet
 * becomes the run's current one, and run.row ends below the last node.
 */
#include "exports/excel_screen/result_tree_sheets.h"

#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "report_model/frame_classes.h"

namespace zembrik {

// Passed to WriteTreeNodeCells as its icon source; an index outside 1 to 7 gives a null image.
QImage StudentTreeIcon(int index) { return index >= 1 && index <= 7 ? TreeIconImage(index) : QImage(); }

void WriteResultTreeSheet(ExcelRun& run, const FrameModel& frame, std::u16string_view studentPart)
{
    // Tested before the sheet is added, so a tree with nothing to show leaves the workbook and
    // current sheet as they were.
    if (!TreeShowsARow(frame)) return;
    const bool topics = frame.className == frame_class::kShowTopicResultsFrm;
    const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
    static const GridModel none;
    const GridModel* found = frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
    const GridModel& g = found != nullptr ? *found : none;
    const int cols = g.colCount();
    // Topics carry one more count column than subsections.
    const int narrowLast = topics ? 9 : 8;
    // The last grid column holding a count. Topics put counts 0 to 4 in sheet columns 9 to 13,
    // subsections 0 to 3 in 9 to 12; percentages follow.
    const int lastCount = topics ? 4 : 3;

    Worksheet& s = run.addSheet();
    NameSheet(s, std::u16string(studentPart) + GetText("NoForm", "MiscItems", topics ? 24 : 36));
    s.allCells().setFontName(u"Verdana").setFontSize(8).setFontColor(0).setRowHeight(14);
    for (int c = 1; c <= narrowLast; ++c) s.column(c).setColumnWidth(2.1);
    // Has to come after the loop, which gives this column the narrow width as well.
    s.column(narrowLast).setColumnWidth(cols == narrowLast ? 28 : 33);
    SetMargins(s, {0.14, 0.7, 0.14, 0.7});

    s.range(1, 1, 1, cols + 8).setBold(true);
    WriteMergedText(s, 1, 1, 8, GetText(form, "ListColumn", 7));
    const bool classSchool = run.env.options.showClassSchoolSuccess == 1;
    const std::pair<int, int> captions[] = {{9, 0},  {10, 1}, {11, 2}, {12, 3}, {13, 9},
                                            {14, 4}, {15, 5}, {16, 6}, {17, 8}};
    // Pairs of sheet column and text entry. Columns from 15 need the class and school option; 17
    // also needs a ninth grid column, since grid column 8 lands on 8 + 9.
    for (const auto& [col, entry] : captions) {
        if (col >= 15 && !classSchool) continue;
        if (col == 17 && cols != 9) continue;
        s.cell(1, col).setText(GetText(form, "ListColumn", entry)).setHorizontalAlignment(kAlignCentre);
    }

    run.row = 2;
    for (const VisibleNode& v : VisibleNodesOf(frame)) {
        // The sheet row runs on without gaps, while the grid row comes from the node, so hidden
        // nodes do not shift the values.
        const int r = run.row, u = v.gridRow;
        WriteTreeNodeCells(s, r, *v.node, StudentTreeIcon);
        for (int k = 0; k <= lastCount; ++k) {
            Range cell = s.cell(r, k + 9);
            cell.setHorizontalAlignment(kAlignCentre);
            const std::u16string_view text = g.text(k, u);
            if (text.empty()) continue;
            const FontSpec font = g.fontOf(k, u);
            cell.setFontName(Utf8ToUtf16(font.family)).setFontColor(SheetColour(g.colorOf(k, u)));
            // Whole numbers become numeric cells; other text is kept as it reads.
            if (IsWholeNumber(text))
                cell.setInteger(LeadingInteger(text));
            else
                cell.setText(text);
        }
        for (int k = lastCount + 1; k < cols; ++k) {
            Range cell = s.cell(r, k + 9);
            cell.setFontColor(SheetColour(g.colorOf(k, u))).setHorizontalAlignment(kAlignRight);
            // An empty percentage stays a blank cell instead of becoming 0.
            if (!g.text(k, u).empty()) cell.setNumber(LeadingReal(g.text(k, u)));
        }
        ++run.row;
    }
    s.usedRange().setVerticalAlignment(kAlignTop);
    s.allCells().autofitColumns();
}

} // namespace zembrik
