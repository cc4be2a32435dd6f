/*
 * Turns a result frame's visible tree nodes and the grid beside them into a PDF table. Both entry
 * points leave an empty tree unwritten, pick the section, write a grey heading row and then walk
 * the shown nodes. Table row r pairs the r-th shown node with grid row r, counting from 1, and
 * grid column c goes to table column c + 1 because column 0 holds the node.
 */
#include "exports/pdf_combined/combined_result_tables.h"

#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// A class name containing "Topic" selects the topic form's column titles; every other name falls
// back to the subsection form's.
std::string_view FormOf(const FrameModel& frame)
{
    return frame.className.find("Topic") != std::string::npos ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
}

// An exam without the frame's map shows an empty frame: nothing to write.
bool Empty(const FrameModel& frame) { return frame.tree.empty(); }

// Callers test Empty first, so a missing grid here means a frame with nodes but no values, which
// stops the export instead of giving a table without figures.
const GridModel& GridOf(const FrameModel& frame)
{
    const GridModel* grid = ResultGrid(frame);
    if (grid == nullptr) throw PdfExportError("A result frame without its grid");
    return *grid;
}

// Kind 22 keeps the current section number, so its title block must have opened the section before
// a result frame arrives.
pdf::RenderCell& OpenSection(PdfExportState& state)
{
    // The comparison report writes under the title above the frame.
    if (state.kind != 22) ++state.section;
    return state.Section();
}

std::shared_ptr<pdf::RenderTable> ResultTable(const std::vector<double>& widthsMm)
{
    return HeadedTable(widthsMm, MmPadding(1, 0.5, 1, 0.5));
}

pdf::Font HeadingFont(const PdfExportState& state)
{
    // A copy, so the grey colour and the size of 7 do not reach the shared caption font.
    pdf::Font f = state.fonts.PdfCaptionFont;
    f.size = 7;
    f.color = {128, 128, 128};
    return f;
}

pdf::Font TreeFont()
{
    pdf::Font f;
    f.size = 5;
    return f;
}

// One row number serves both grid and table, which holds because both keep row 0 for headings.
void WriteValue(pdf::RenderTable& t, const GridModel& grid, int col, int row, int tableCol)
{
    CellAt(t, tableCol, row)
        .AddText(Utf8(grid.text(col, row)), GridCellFont(grid, col, row),
                 col == 0 ? pdf::Align::Center : pdf::Align::Right);
}

} // namespace

std::string QuestionRowAnchor(int number) { return Joined({"qDiff_", std::to_string(number)}); }

void AddClassSchoolResults(const FrameModel& frame, PdfExportState& state)
{
    if (Empty(frame)) return;
    const GridModel& grid = GridOf(frame);
    const int n = grid.colCount();
    // Four grid columns mean one more value column than the class-and-school pair, so the table
    // gets a fifth column and title 8.
    const bool general = n == 4;
    // Only the class-and-school lists and the comparison report show the
    // class's own column; the others keep it blank.
    const bool classColumn = state.kind == 19 || state.kind == 22;
    pdf::RenderCell& section = OpenSection(state);
    section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    auto t = general ? ResultTable({90, 25, 25, 25, 25}) : ResultTable({100, 30, 30, 30});

    const std::string_view form = FormOf(frame);
    const pdf::Font heading = HeadingFont(state);
    auto title = [&](int entry) { return Utf8(GetText(form, "ListColumn", entry)); };
    CellAt(*t, 0, 0).AddText(title(7), heading, pdf::Align::Left);
    CellAt(*t, 1, 0).AddText(title(0), heading, pdf::Align::Center);
    if (classColumn) CellAt(*t, 2, 0).AddText(title(5), heading, pdf::Align::Right);
    CellAt(*t, 3, 0).AddText(title(6), heading, pdf::Align::Right);
    if (general) CellAt(*t, 4, 0).AddText(title(8), heading, pdf::Align::Right);

    const int lastColumn = general ? 3 : 2;
    int r = 1;
    for (int index : ShownNodes(frame)) {
        WriteTreeNodeCell(CellAt(*t, 0, r), frame.tree[static_cast<std::size_t>(index)], TreeFont());
        WriteValue(*t, grid, 0, r, 1);
        // Starting at 2 skips grid column 1 and leaves table column 2 blank. The upper bound keeps
        // c + 1 inside the widths chosen above: a grid of five columns is not general, so c stops
        // at 2 and table column 3, the last of the four.
        for (int c = classColumn ? 1 : 2; c <= std::min(n - 1, lastColumn); ++c) WriteValue(*t, grid, c, r, c + 1);
        ++r;
    }
    PlaceItem(section, t);
}

void AddComparisonResults(const FrameModel& frame, PdfExportState& state)
{
    if (Empty(frame)) return;
    const GridModel& grid = GridOf(frame);
    const int n = grid.colCount();
    pdf::RenderCell& section = OpenSection(state);
    for (int i = 0; i < 2; ++i) section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);

    std::vector<double> widths{100};
    // Whole-number division: three columns on a portrait page get 33 mm each, 99 of the 100 mm.
    // The test on n avoids dividing by zero for a grid without columns.
    const int share = n > 0 ? (state.landscape ? 190 : 100) / n : 0;
    widths.insert(widths.end(), static_cast<std::size_t>(n), share);
    auto t = ResultTable(widths);

    const pdf::Font heading = HeadingFont(state);
    CellAt(*t, 0, 0).AddText(Utf8(GetText(FormOf(frame), "ListColumn", 7)), heading, pdf::Align::Left);
    for (int c = 0; c < n; ++c)
        CellAt(*t, c + 1, 0).AddText(Utf8(grid.text(c, 0)), heading, c == 0 ? pdf::Align::Center : pdf::Align::Right);

    // The full report's question rows lead to their difficulty rows.
    const bool linked = state.kind == 15;
    int r = 1;
    for (int index : ShownNodes(frame)) {
        const TreeNodeModel& node = frame.tree[static_cast<std::size_t>(index)];
        pdf::RenderCell& cell = CellAt(*t, 0, r);
        if (linked && !node.questionNumbers.empty()) {
            pdf::Font navy = TreeFont();
            navy.color = {0, 0, 128};
            WriteTreeNodeCell(cell, node, navy);
            // A node with several question numbers leads to the first one's row.
            // AddFullDifficultyRow sets the matching destination through the same
            // QuestionRowAnchor.
            cell.linkTarget = QuestionRowAnchor(node.questionNumbers.front());
        } else {
            WriteTreeNodeCell(cell, node, TreeFont());
        }
        for (int c = 0; c < n; ++c) WriteValue(*t, grid, c, r, c + 1);
        ++r;
    }
    PlaceItem(section, t);
}

} // namespace zembrik
