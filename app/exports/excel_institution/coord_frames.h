#pragma once
// A coordinator comparison (by topic or by subsection) on a sheet of its
// own: a two-row title, then one row per node shown in the tree, with the
// node's picture and text indented by its level and the question count and
// each school's success beside it.

#include "exports/excel_institution/export_state.h"

namespace zembrik {

// Writes the comparison frame of either class on a sheet of its own; none
// for a tree that shows no row.
void WriteCoordComparison(SheetExport& x, const FrameModel& frame);

} // namespace zembrik
