#pragma once
// What the Excel export tests share: marker texts (form.object.n, which a
// sheet name may hold) for every
// text the exports read, a scratch report folder, and reading a written
// workbook back.

#include "app/support/sheet_readback.h"

#include "exports/excel_screen/excel_export_frame.h"

#include "model/ui_text_tables.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zembrik::test {

// Installs the marker set and returns it.
std::shared_ptr<TextTableSet> InstallExcelMarkerTexts();

// A fresh folder under the temp folder, removed with the holder.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    std::filesystem::path path;
};

// The models of page frames, in order.
template <typename Frames>
std::vector<const FrameModel*> ModelsOf(const Frames& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const auto& f : frames) out.push_back(&f.frame);
    return out;
}

} // namespace zembrik::test
