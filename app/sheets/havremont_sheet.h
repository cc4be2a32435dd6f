#pragma once
// The maker's models as a row of the pre-filled sheet run: the dialog's
// presets, page, batch size and font sizes of that row, and its drawing of
// one student, which places the digits over their bubble columns wherever
// the layout puts them and turns the bubbles when the last template chosen
// was a landscape one. No change lists apply to the maker's models.

#include "sheets/pdf_options.h"
#include "sheets/sheet_run.h"

#include <filesystem>

namespace zembrik {

// Only the 'D' sheet is locked to one page, one session and full scale.
bool IsHavremontCodedKind(int code);
void ApplyHavremontPresets(PdfOptState& state, int code, const Exam* exam);
SheetPageFormat HavremontPageFor(int code, bool doublePP);
int HavremontPagesPerFile(int code);
SheetFontSizes HavremontFontSizes(int code);

SheetNumberTexts DrawHavremontSheet(SheetCanvas& canvas, const SheetContext& context, const SheetRecords& records,
                                    bool landscape);

// The run of the chosen code on the maker's picture; the pictures are
// 300-dpi ones whatever the dialog says, so they draw at full scale.
SheetRunInputs HavremontRunInputs(const SheetChoice& choice, const PdfFormOptions& options,
                                  const std::filesystem::path& picture);

} // namespace zembrik
