#pragma once
// The section header sheet: each report title block of the institution full
// report starts a worksheet shaped by its section kind (14 the scores, 6 the
// exam statistics, 10 the question difficulty) and copies the title block
// into its first rows.

#include "exports/excel_institution/export_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace zembrik {

// The text after the first "/" (blanks kept); none without a "/".
std::optional<std::u16string> ClassPartOf(std::u16string_view text);

void WriteSectionHeaderSheet(SheetExport& x, const FrameModel& frame);

} // namespace zembrik
