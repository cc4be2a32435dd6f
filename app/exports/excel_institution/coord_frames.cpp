/*
 * Turns a comparison tree and its grid into one new sheet. The frame's class decides between
 * topics and subsections, which differ only in the grid read and the texts of sheet name and
 * headings. The tree gives the left part, columns 1 to 8, and the grid gives the figures from
 * column 9 on; the two are walked in step, one sheet row for each visible node.
 */
#include "exports/excel_institution/coord_frames.h"

#include "exports/excel_institution/cell_steps.h"
#include "report_model/frame_classes.h"

#include "report_model/result_trees.h"

#include "model/text_helpers.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

constexpr UiTextRef kTopicSheet{"NoForm", "MiscItems", 24};
constexpr UiTextRef kSubsectSheet{"NoForm", "MiscItems", 36};
constexpr UiTextRef kTopicTitle{"ShowTopicResultsFrm", "ListColumn", 7};
constexpr UiTextRef kTopicCount{"ShowTopicResultsFrm", "ListColumn", 0};
constexpr UiTextRef kSubsectTitle{"ShowSubsectResultsFrm", "ListColumn", 7};
constexpr UiTextRef kSubsectCount{"ShowSubsectResultsFrm", "ListColumn", 0};

} // namespace

void WriteCoordComparison(SheetExport& x, const FrameModel& frame)
{
    // Leaving before addWorksheet keeps an empty comparison from adding a sheet, and x.sheet and
    // x.row stay as they were.
    if (!TreeShowsARow(frame)) return;
    const bool topics = frame.className == frame_class::kShowCoordCompTopicResultsFrm;
    static const GridModel kNone;
    const GridModel* found = frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
    const GridModel& grid = found != nullptr ? *found : kNone;
    const int cols = grid.colCount();

    Worksheet& s = x.book->addWorksheet();
    x.sheet = &s;
    NameSheetAfter(s, {GetText(topics ? kTopicSheet : kSubsectSheet)});
    int r = 1;
    SetUpSheetFont(s, 8.0, 14);
    // The narrow columns serve as indent steps; column 8 is widened afterwards because it takes
    // most of a node's text.
    for (int c = 1; c <= 8; ++c) s.column(c).setColumnWidth(2.1);
    s.column(8).setColumnWidth(33);
    SetMargins(s, {0.45, 0.8, 0.1, std::nullopt});

    s.range(r, 1, r, cols + 8).setBold(true);
    MergedLabelBlock(s, r, 1, r + 1, 8, GetText(topics ? kTopicTitle : kSubsectTitle), CellAs::Text);
    CellLook centre;
    centre.horizontal = kAlignCentre;
    ApplyLook(s, r, 9, centre);
    LabelCell(s, r, 9, GetText(topics ? kTopicCount : kSubsectCount), CellAs::Text);
    // Grid column 0 is the question count, already headed in column 9, so grid column 1 goes to
    // column 10.
    for (int c = 1; c < cols; ++c) {
        s.range(r, 9 + c, r + 1, 9 + c).setWrapText(true).merge();
        CellLook both = centre;
        both.vertical = kAlignCentre;
        ApplyLook(s, r, 9 + c, both);
        LabelCell(s, r, 9 + c, grid.text(c, 0), CellAs::Text);
    }
    r += 2;

    const std::vector<bool> visible = VisibleTreeNodes(frame);
    // Grid row 0 holds the headings. The counter moves on for visible nodes only: if nodes 0 and 2
    // are shown, they read grid rows 1 and 2.
    int g = 1;
    for (std::size_t i = 0; i < frame.tree.size(); ++i) {
        if (!visible[i]) continue;
        const TreeNodeModel& node = frame.tree[i];
        int level = 0;
        // At level 6 the text starts in column 8, the last one of the tree part. A deeper or
        // negative level gets no text, and its picture goes to column 1.
        if (node.level >= 0 && node.level <= 6) {
            level = node.level;
            MergedLabelBlock(s, r, level + 2, r, 8, node.text, CellAs::Text);
        }
        if (node.icon >= 0) {
            CellLook both = centre;
            both.vertical = kAlignCentre;
            ApplyLook(s, r, level + 1, both);
            PictureAt(s, r, level + 1, x.listImage ? x.listImage(node.icon) : QImage());
        }
        ApplyLook(s, r, 9, centre);
        if (!grid.text(0, g).empty()) LabelCell(s, r, 9, grid.text(0, g), CellAs::Integer);
        CellLook right;
        right.horizontal = kAlignRight;
        for (int c = 1; c < cols; ++c) {
            ApplyLook(s, r, 9 + c, right);
            StyledGridCell(s, r, 9 + c, grid, c, g, CellAs::Real, true);
        }
        ++g;
        ++r;
    }
    s.usedRange().setVerticalAlignment(kAlignTop);
    x.row = r;
}

} // namespace zembrik
