#pragma once
// A result tree frame (a student's results by topic or by subsection) in a
// PDF: one table whose first column copies the nodes the tree shows, with
// their icons and indentation, beside the grid's columns in the grid's own
// fonts. Alone (kind 3) each table starts a page under the student's header
// again; in the class full report each starts a section of its own.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// The nodes the tree shows (every ancestor expanded), as indexes in
// pre-order; grid row k + 1 holds the k-th of them.
std::vector<int> ShownNodes(const FrameModel& frame);

// The tree column's cell of a node: its icon 10 points left of the text,
// the indent of its level and its text in `font`.
void WriteTreeNodeCell(pdf::RenderCell& cell, const TreeNodeModel& node, const pdf::Font& font);
// A grid cell's font at 5 points, with its colour and style.
pdf::Font GridCellFont(const GridModel& grid, int col, int row);
// The grid of a result tree frame.
const GridModel* ResultGrid(const FrameModel& frame);

std::shared_ptr<pdf::RenderTable> BuildTreeResultsTable(const FrameModel& frame, std::string_view formName,
                                                        const PdfExportState& state);
void AddTreeResults(const FrameModel& frame, PdfExportState& state); // TShowTopicResultsFrm, TShowSubsectResultsFrm

} // namespace zembrik
