/*
 * Turns a comparison frame into a sheet of its own, joining two models of the frame: the tree
 * gives the rows and the grid gives the figures beside them. Columns 1 to 8 hold the tree, column
 * 9 the question count and the columns from 10 on one compared group each. The class name of the
 * frame decides which texts and grid are used and whether the captions take one row or two.
 */
#include "exports/excel_screen/group_comparison_sheets.h"

#include "model/text_helpers.h"
#include "model/ui_text_tables.h"
#include "report_model/frame_classes.h"

namespace zembrik {

namespace {

bool IsTopicFrame(std::string_view c)
{
    return c == frame_class::kShowSchoolCompTopicResultsFrm || c == frame_class::kShowCoordCompTopicResultsFrm;
}

bool IsCoordinatorFrame(std::string_view c)
{
    return c == frame_class::kShowCoordCompTopicResultsFrm || c == frame_class::kShowCoordCompSubsectResultsFrm;
}

} // namespace

bool IsGroupComparisonClass(std::string_view c)
{
    return c == frame_class::kShowSchoolCompTopicResultsFrm || c == frame_class::kShowSchoolCompSubsectResultsFrm ||
           c == frame_class::kShowCoordCompTopicResultsFrm || c == frame_class::kShowCoordCompSubsectResultsFrm;
}

void WriteGroupComparisonFrame(ExcelRun& run, const FrameModel& frame)
{
    // Must come before addSheet: a frame without rows then leaves the current sheet and run.row
    // untouched.
    if (!TreeShowsARow(frame)) return;
    const bool topics = IsTopicFrame(frame.className);
    const bool coordinator = IsCoordinatorFrame(frame.className);
    const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
    // Stands in for a missing grid so that g can be a reference; it is static so that the
    // reference stays valid.
    static const GridModel none;
    const GridModel* found = frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
    const GridModel& g = found != nullptr ? *found : none;
    const int n = g.colCount();

    Worksheet& s = run.addSheet();
    NameSheet(s, GetText("NoForm", "MiscItems", topics ? 24 : 36));
    SetUpSheetFont(s, 8, 14);
    // Narrow columns make the tree's indent: a node of level 2 has its icon in column 3 and its
    // text merged from 4 to 8. Column 8 gets its real width after the loop, which also covers it.
    for (int c = 1; c <= 8; ++c) s.column(c).setColumnWidth(2.1);
    s.column(8).setColumnWidth(33);
    SetMargins(s, {0.45, 0.8, 0.1, std::nullopt});

    // Captions: the coordinator's group names stand in two rows.
    const int captionRows = coordinator ? 2 : 1;
    s.range(1, 1, 1, n + 8).setBold(true);
    MergedBlock(s, 1, 1, captionRows, 8);
    s.cell(1, 1).setText(GetText(form, "ListColumn", 7));
    s.cell(1, 9).setHorizontalAlignment(kAlignCentre).setText(GetText(form, "ListColumn", 0));
    // Grid column u goes to sheet column 9 + u, and grid row 0 holds the group captions. With n =
    // 4 the groups fill columns 10 to 12; grid column 0 is the question count, captioned above.
    for (int u = 1; u < n; ++u) {
        if (coordinator) {
            s.range(1, 9 + u, 2, 9 + u).setWrapText(true);
            MergedBlock(s, 1, 9 + u, 2, 9 + u);
            s.cell(1, 9 + u).setVerticalAlignment(kAlignCentre);
        }
        s.cell(1, 9 + u).setHorizontalAlignment(kAlignCentre).setText(g.text(u, 0));
    }
    // The first tree row is sheet row 2, or 3 below the coordinator's two caption rows.
    run.row = 1 + captionRows;

    for (const VisibleNode& v : VisibleNodesOf(frame)) {
        // Sheet row and grid row differ: on a school sheet, a first node with grid row 1 is
        // written to sheet row 2.
        const int r = run.row, k = v.gridRow;
        WriteTreeNodeCells(s, r, *v.node, TreeIconImage);
        Range count = s.cell(r, 9);
        count.setHorizontalAlignment(kAlignCentre);
        // An empty grid text leaves the cell blank instead of turning into a 0; the percentages
        // below follow the same rule.
        if (!g.text(0, k).empty()) count.setInteger(LeadingInteger(g.text(0, k)));
        for (int c = 1; c < n; ++c) {
            Range cell = s.cell(r, 9 + c);
            cell.setFontColor(SheetColour(g.colorOf(c, k))).setHorizontalAlignment(kAlignRight);
            if (!g.text(c, k).empty()) cell.setNumber(LeadingReal(g.text(c, k)));
        }
        ++run.row;
    }
    // Has to follow the loop, since the used range covers only what has been written by then.
    s.usedRange().setVerticalAlignment(kAlignTop);
    if (!coordinator) s.usedRange().autofitColumns();
}

} // namespace zembrik
