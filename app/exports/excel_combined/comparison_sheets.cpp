/*
 * Writes a result tree to a worksheet of its own. Both writers run in the same order: finish the
 * previous sheet if asked, add the new one, set font and widths, write the heading, let
 * WriteNodeRows fill the nodes, and finish the layout. Columns 1 to 8 hold the indented tree, 9
 * the question count, and 10 onwards the percentages. ctx.sheet and ctx.row carry the position
 * between these steps, so their order matters. The frame's class name decides which grid and texts
 * are used.
 */
#include "exports/excel_combined/frame_writers.h"

#include "report_model/result_trees.h"
#include "report_render/tree_icons.h"

#include "model/ui_text_tables.h"

namespace zembrik::combined_excel {
namespace {

// Every class name without "Topic" in it counts as a subsection frame, for the texts and the grid
// alike.
bool IsTopicFrame(const FrameModel& frame) { return frame.className.find("Topic") != std::string::npos; }

const char* TextForm(const FrameModel& frame)
{
    return IsTopicFrame(frame) ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
}

std::u16string SheetText(const FrameModel& frame)
{
    return GetText("NoForm", "MiscItems", IsTopicFrame(frame) ? 24 : 36);
}

const GridModel& ResultsGrid(const FrameModel& frame)
{
    // Static, so that the reference returned for a frame without its grid stays valid.
    static const GridModel kNoGrid;
    const GridModel* g = frame.grid(IsTopicFrame(frame) ? "TopicResultsGrid" : "SubsectResultsGrid");
    return g != nullptr ? *g : kNoGrid;
}

QImage TreePicture(int index)
{
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    // An index outside the icon list gives a null image instead of reading past its end.
    if (index < 0 || index >= static_cast<int>(icons.size())) return {};
    return icons[static_cast<std::size_t>(index)].toImage();
}

// One row per node the tree shows, in pre-order: the picture and the text
// indented by level, the question count and the grid's percentages. The
// n-th shown node takes grid row n.
void WriteNodeRows(ExcelExportContext& ctx, const FrameModel& frame, const GridModel& grid)
{
    const std::vector<bool> shown = VisibleTreeNodes(frame);
    const int columns = grid.colCount();
    // Grid row 0 is the heading, so nodes start at 1. Only shown nodes advance it: if the second
    // of three is hidden, the third takes grid row 2.
    int g = 1;
    for (std::size_t i = 0; i < frame.tree.size(); ++i) {
        if (!shown[i]) continue;
        const TreeNodeModel& node = frame.tree[i];
        const int r = ctx.row;
        int pictureColumn = 1;
        // Level 0 has its picture in column 1 and its text in 2 to 8; level 6 has them in 7 and 8.
        // From level 7 the text would start in the count's column, so none is written and the
        // picture stays in column 1.
        if (node.level <= 6) {
            ctx.mergedText(r, node.level + 2, r, 8, node.text);
            pictureColumn = node.level + 1;
        }
        if (node.icon >= 0) ctx.PlaceBitmapOnSheet(r, pictureColumn, TreePicture(node.icon), true);
        ctx.cell(r, 9).setHorizontalAlignment(kAlignCentre);
        if (const std::u16string_view count = grid.text(0, g); !count.empty()) ctx.integer(r, 9, LeadingInteger(count));
        for (int c = 1; c < columns; ++c) {
            ctx.cell(r, c + 9).setFontColor(SheetColour(grid.colorOf(c, g))).setHorizontalAlignment(kAlignRight);
            if (const std::u16string_view value = grid.text(c, g); !value.empty())
                ctx.number(r, c + 9, LeadingReal(value));
        }
        ++g;
        ctx.row = r + 1;
    }
}

// Has to run before AddWorksheet, while ctx.sheet is still the earlier sheet; it is null when
// there is none.
void FinishPrevious(ExcelExportContext& ctx, bool finish)
{
    if (finish && ctx.sheet != nullptr) ctx.FinishSheetLayout(*ctx.sheet, kAlignCentre, true);
}

} // namespace

void WriteComparisonFrameSheet(ExcelExportContext& ctx, const FrameModel& frame, bool finish)
{
    FinishPrevious(ctx, finish);
    // True only when the class name starts with this text. Coordinator headings are two rows deep,
    // wrapped and merged; the others take one row.
    const bool coordinator = frame.className.rfind("TShowCoordComp", 0) == 0;
    const GridModel& grid = ResultsGrid(frame);
    const int columns = grid.colCount();
    const std::u16string name = SheetText(frame);
    ctx.AddWorksheet(std::u16string_view(name));
    SetUpSheetFont(*ctx.sheet, 8.0, 14.0);
    for (int c = 1; c <= 7; ++c) ctx.sheet->column(c).setColumnWidth(2.1);
    ctx.sheet->column(8).setColumnWidth(33);
    PageMargins& m = ctx.sheet->margins();
    m.left = 0.45;
    m.top = 0.8;
    m.right = 0.1;

    const int r = ctx.row;
    const char* form = TextForm(frame);
    // The bold reaches column 9 even when the grid has no columns, as the count's heading is
    // written regardless. Four columns take it to 12.
    ctx.block(r, 1, r, std::max(columns, 1) + 8).setBold(true);
    ctx.mergedText(r, 1, coordinator ? r + 1 : r, 8, GetText(form, "ListColumn", 7));
    ctx.cell(r, 9).setHorizontalAlignment(kAlignCentre);
    ctx.text(r, 9, GetText(form, "ListColumn", 0));
    for (int c = 1; c < columns; ++c) {
        if (coordinator) {
            ctx.block(r, c + 9, r + 1, c + 9).setWrapText(true).merge();
            ctx.cell(r, c + 9).setVerticalAlignment(kAlignCentre).setHorizontalAlignment(kAlignCentre);
        } else {
            ctx.cell(r, c + 9).setHorizontalAlignment(kAlignCentre);
        }
        ctx.text(r, c + 9, grid.text(c, 0));
    }
    // Matches the height of the heading, so the first node does not land in its merged second row.
    ctx.row += coordinator ? 2 : 1;
    WriteNodeRows(ctx, frame, grid);
    ctx.FinishSheetLayout(*ctx.sheet, kAlignTop, !coordinator);
}

void WriteClassSchoolFrameSheet(ExcelExportContext& ctx, const FrameModel& frame, bool finish)
{
    FinishPrevious(ctx, finish);
    const GridModel& grid = ResultsGrid(frame);
    const int n = grid.colCount();
    const std::u16string name = ctx.sheetPrefix + SheetText(frame);
    ctx.AddWorksheet(std::u16string_view(name));
    SetUpSheetFont(*ctx.sheet, 8.0, 15.0);
    for (int c = 1; c <= n + 5; ++c) ctx.sheet->column(c).setColumnWidth(2.1);
    // Set after the loop, which with three or more grid columns also covers column 8 and would
    // make it narrow again.
    ctx.sheet->column(8).setColumnWidth(33);

    const char* form = TextForm(frame);
    ctx.block(1, 1, 1, std::max(n, 1) + 8).setBold(true);
    ctx.mergedText(1, 1, 1, 8, GetText(form, "ListColumn", 7));
    // Text numbers of the headings for columns 9 to 12. The fourth is written only when the grid
    // has exactly four columns.
    const int titles[] = {0, 5, 6, 8};
    for (int k = 0; k < 4; ++k) {
        if (k == 3 && n != 4) break;
        ctx.cell(1, 9 + k).setHorizontalAlignment(kAlignCentre);
        ctx.text(1, 9 + k, GetText(form, "ListColumn", titles[k]));
    }
    // The heading is always in row 1 here, so the nodes start in row 2 wherever the cursor stood
    // before.
    ctx.row = 2;
    WriteNodeRows(ctx, frame, grid);
    ctx.FinishSheetLayout(*ctx.sheet, kAlignTop, true);
}

} // namespace zembrik::combined_excel
