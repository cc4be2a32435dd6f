/*
 * Puts a student's result tree into the PDF as one table, joining the nodes the tree shows to the
 * grid rows beside them. AddTreeResults builds the table first and then chooses its place: a new
 * section in a bundle, or a fresh card under the last student header. The join relies on the grid
 * having its rows in the order of the shown nodes, after one heading row. A frame without nodes
 * adds nothing, while one with nodes but no grid is an error.
 */
#include "exports/pdf_screen/result_tree_tables.h"

#include "exports/pdf_screen/report_card_pages.h"
#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include "report_render/tree_icons.h"

#include "report_model/result_trees.h"

#include "model/ui_text_tables.h"

#include <QImage>

#include <QPixmap>
#include <algorithm>

namespace zembrik {

namespace {

// Gives null for an index outside 1 to 7, beyond the loaded icons or with an empty picture; the
// node's cell then has text alone.
std::shared_ptr<const pdf::RenderImage> Icon(int index)
{
    const std::vector<QPixmap>& icons = ResultTreeIcons();
    if (index < 1 || index > 7 || index >= static_cast<int>(icons.size())) return nullptr;
    // This format holds each pixel in one 32-bit value, which the cast of the scan lines below
    // relies on.
    const QImage image = icons[static_cast<std::size_t>(index)].toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    const int w = image.width(), h = image.height();
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
        std::copy(line, line + w, argb.begin() + static_cast<std::ptrdiff_t>(row) * w);
    }
    return pdf::RenderImage::FromPixels(w, h, std::move(argb), 8);
}

} // namespace

pdf::Font GridCellFont(const GridModel& g, int c, int r)
{
    const FontSpec spec = g.fontOf(c, r);
    pdf::Font f;
    f.size = 5;
    f.bold = spec.bold;
    f.italic = spec.italic;
    f.color = ToRgb(g.colorOf(c, r));
    return f;
}

// Looks for the topic grid first and falls back to the subsection grid; null when the frame has
// neither.
const GridModel* ResultGrid(const FrameModel& frame)
{
    for (const char* name : {"TopicResultsGrid", "SubsectResultsGrid"})
        if (const GridModel* g = frame.grid(name)) return g;
    return nullptr;
}

void WriteTreeNodeCell(pdf::RenderCell& cell, const TreeNodeModel& node, const pdf::Font& font)
{
    if (auto icon = Icon(node.icon)) cell.AddItem(-10, 0, icon);
    // Deeper rows than the sixth level keep the sixth level's indent.
    const int level = std::clamp(node.level, 0, 6);
    // The left padding is 1 mm plus 4 mm a level: level 2 gives 9 mm, and level 8, held at 6,
    // gives 25 mm. A negative level counts as 0.
    cell.padding = pdf::Padding{static_cast<double>(Mm(1 + 4.0 * level)), static_cast<double>(Mm(0.5)),
                                static_cast<double>(Mm(1)), static_cast<double>(Mm(0.5))};
    cell.AddText(Utf8(node.text), font, pdf::Align::Left);
}

std::vector<int> ShownNodes(const FrameModel& frame)
{
    std::vector<int> shown;
    const std::vector<bool> visible = VisibleTreeNodes(frame);
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i]) shown.push_back(static_cast<int>(i));
    return shown;
}

std::shared_ptr<pdf::RenderTable> BuildTreeResultsTable(const FrameModel& frame, std::string_view formName,
                                                        const PdfExportState& state)
{
    const GridModel* grid = ResultGrid(frame);
    if (grid == nullptr) throw PdfExportError("A result tree without its grid");
    const int columns = grid->colCount();
    // The table has one column more than the grid, for the tree: ten widths for a grid of nine
    // columns, otherwise nine widths, which suit a grid of eight.
    auto t = columns == 9 ? MmTable({85, 12, 12, 12, 12, 12, 14, 14, 14, 14})
                          : MmTable({90, 14, 14, 14, 14, 15, 15, 15, 15});
    t->border = -1;
    t->hasHeader = true;
    t->padding = MmPadding(1, 0.5, 1, 0.5);
    pdf::Font title = state.fonts.PdfCaptionFont;
    title.size = 5;
    title.color = {128, 128, 128};
    auto heading = [&](int col, int n, pdf::Align align) {
        CellAt(*t, col, 0).AddText(Utf8(GetText(formName, "ListColumn", n)), title, align);
    };
    heading(0, 7, pdf::Align::Left);
    // Text entries for table columns 1 to 5; they are not consecutive, as the fifth column takes
    // entry 9.
    const int counts[] = {0, 1, 2, 3, 9};
    for (int c = 0; c < 5; ++c) heading(c + 1, counts[c], pdf::Align::Center);
    heading(6, 4, pdf::Align::Right);
    if (state.options.showClassSchoolSuccess == 1) {
        heading(7, 5, pdf::Align::Right);
        heading(8, 6, pdf::Align::Right);
        if (columns == 9) heading(9, 8, pdf::Align::Right);
    }
    pdf::Font name;
    name.size = 5;
    // Serves as both table row and grid row, and moves only for shown nodes. If nodes 0, 1 and 4
    // are shown, they take rows 1, 2 and 3, so using the node's index here would read the wrong
    // figures.
    int k = 1;
    for (int index : ShownNodes(frame)) {
        const TreeNodeModel& node = frame.tree[static_cast<std::size_t>(index)];
        WriteTreeNodeCell(CellAt(*t, 0, k), node, name);
        for (int c = 0; c < columns; ++c)
            CellAt(*t, c + 1, k)
                .AddText(Utf8(grid->text(c, k)), GridCellFont(*grid, c, k),
                         c < 5 ? pdf::Align::Center : pdf::Align::Right);
        ++k;
    }
    return t;
}

void AddTreeResults(const FrameModel& frame, PdfExportState& state)
{
    // An exam without that map shows an empty frame; it has nothing to give.
    if (frame.tree.empty()) return;
    const std::string_view form =
        frame.className == frame_class::kShowTopicResultsFrm ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
    // Built before the section advances, so the error for a missing grid is thrown with the state
    // still unchanged.
    auto table = BuildTreeResultsTable(frame, form, state);
    if (state.bundle) {
        ++state.section;
        pdf::RenderCell& section = state.Section();
        section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
        PlaceItem(section, table);
        return;
    }
    // A tree without its card header goes after the open card.
    if (state.lastCardHeader != nullptr) {
        // The order matters: the open card goes into its own section, then the counter moves, then
        // a table with the same student's header opens to receive the tree. That table stays open
        // for the next header or the end of the walk to place.
        FinishReportCard(frame, state);
        ++state.section;
        OpenCardTable(*state.lastCardHeader, state);
    }
    state.CardItem().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(state.CardItem(), table);
}

} // namespace zembrik
