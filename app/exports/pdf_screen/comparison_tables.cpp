/*
 * Turns one comparison frame into a table in a section of its own, with the tree's names on the
 * left and the grid's values on the right. The frame's class name picks the column layout, the
 * form the heading texts come from and whether question rows become links. Tree and grid are
 * matched by position alone: the first shown node stands beside grid row 1, because row 0 is the
 * heading.
 */
#include "exports/pdf_screen/comparison_tables.h"

#include "exports/pdf_screen/item_analysis_tables.h"
#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

namespace zembrik {

void AddComparisonTable(const FrameModel& frame, PdfExportState& state)
{
    // An exam without that map shows an empty frame; it has nothing to give.
    if (frame.tree.empty()) return;
    const GridModel* grid = ResultGrid(frame);
    if (grid == nullptr) throw PdfExportError("A comparison without its grid");
    const bool classSchool = frame.className.starts_with("TShowCS");
    const bool schoolComparison = frame.className.starts_with("TShowSchoolComp");
    const std::string_view form =
        frame.className.find("Topic") != std::string::npos ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
    const int n = grid->colCount();

    ++state.section;
    pdf::RenderCell& section = state.Section();
    for (int i = 0; i < (classSchool ? 1 : 2); ++i)
        section.AddParagraph().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left);

    std::vector<double> points;
    if (classSchool) {
        // Both sets of widths add up to 190 mm; a fourth value column is paid for by the names and
        // the other values.
        const std::vector<double> mm =
            n == 4 ? std::vector<double>{90, 25, 25, 25, 25} : std::vector<double>{100, 30, 30, 30};
        for (double w : mm) points.push_back(Mm(w));
    } else {
        points.push_back(Mm(100));
        // Whole millimetres only: three columns in portrait get 100 / 3 = 33 mm each. The test
        // keeps a grid without columns from dividing by zero.
        const int share = n > 0 ? (state.landscape ? 190 : 100) / n : 0;
        for (int c = 0; c < n; ++c) points.push_back(Mm(share));
    }
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    t->padding = MmPadding(1, 0.5, 1, 0.5);

    pdf::Font heading = state.fonts.PdfCaptionFont;
    heading.size = 7;
    heading.color = {128, 128, 128};
    // This n is the text's number and hides the column count outside the lambda.
    auto text = [&](int n) { return Utf8(GetText(form, "ListColumn", n)); };
    CellAt(*t, 0, 0).AddText(text(7), heading, pdf::Align::Left);
    if (classSchool) {
        CellAt(*t, 1, 0).AddText(text(0), heading, pdf::Align::Center);
        if (state.kind == 4) CellAt(*t, 2, 0).AddText(text(5), heading, pdf::Align::Right);
        CellAt(*t, 3, 0).AddText(text(6), heading, pdf::Align::Right);
        if (n == 4) CellAt(*t, 4, 0).AddText(text(8), heading, pdf::Align::Right);
    } else {
        // Here the headings come from the grid's own row 0, moved one column right to leave room
        // for the names.
        for (int c = 0; c < n; ++c)
            CellAt(*t, c + 1, 0)
                .AddText(Utf8(grid->text(c, 0)), heading, c == 0 ? pdf::Align::Center : pdf::Align::Right);
    }

    pdf::Font name;
    name.size = 5;
    const bool linked = state.bundle && schoolComparison;
    // Counts shown nodes, not tree indexes, so hidden nodes leave no gap and the grid rows stay in
    // step.
    int r = 1;
    for (int index : ShownNodes(frame)) {
        const TreeNodeModel& node = frame.tree[static_cast<std::size_t>(index)];
        pdf::RenderCell& cell = CellAt(*t, 0, r);
        // A question row: its number is the node's own.
        if (linked && !node.questionNumbers.empty()) {
            pdf::Font navy = name;
            navy.color = {0, 0, 128};
            WriteTreeNodeCell(cell, node, navy);
            // AddDifficultyRow names its cells through the same function, so both must use the
            // same question number for the link to land.
            cell.linkTarget = DifficultyRowAnchor(node.questionNumbers.front());
        } else {
            WriteTreeNodeCell(cell, node, name);
        }
        for (int c = 0; c < n; ++c)
            CellAt(*t, c + 1, r)
                .AddText(Utf8(grid->text(c, r)), GridCellFont(*grid, c, r),
                         c == 0 ? pdf::Align::Center : pdf::Align::Right);
        ++r;
    }
    PlaceItem(section, t);
}

} // namespace zembrik
