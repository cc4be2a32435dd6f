#include "exports/pdf_screen/sms_list_table.h"

#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include <numeric>

namespace zembrik {

namespace {

// The usable width of an A4 landscape page between 5 mm margins.
constexpr double kPageWidthMm = 287;
// Readable on paper: never smaller.
constexpr double kTypePoints = 7;

} // namespace

void AddSMSListTable(const FrameModel& frame, PdfExportState& state)
{
    const GridModel* grid = frame.grid("SMSListGrid");
    if (grid == nullptr || grid->colCount() == 0) return;
    // The screen's column widths, scaled to the page.
    const double pixels = std::accumulate(grid->colWidths.begin(), grid->colWidths.end(), 0.0);
    std::vector<double> widths;
    for (int w : grid->colWidths) widths.push_back(kPageWidthMm * w / pixels);
    auto table = HeadedTable(widths, MmPadding(0.4, 0.8, 0.4, 0.8));
    table->border = 0;
    pdf::Font text = state.fonts.PdfTextFont;
    text.size = kTypePoints;
    pdf::Font bold = state.fonts.PdfBoldFont;
    bold.size = kTypePoints;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->colCount(); ++c) {
            const pdf::Align align =
                r > 0 && grid->alignOf(c) == FrameAlign::Right ? pdf::Align::Right : pdf::Align::Left;
            CellAt(*table, c, r).AddText(Utf8(grid->text(c, r)), r == 0 ? bold : text, align);
        }
        RowAt(*table, r).bgColor = r == 0 ? kShadeCaption : r % 2 == 0 ? kShadeGrey : kShadeWhite;
    }
    pdf::RenderCell& section = state.Section();
    pdf::Font caption = state.fonts.PdfCaptionFont;
    section.AddParagraph().AddText(Caption(frame, "Header"), caption, pdf::Align::Left);
    PlaceSpacedTable(state, table);
}

const PdfExporter& SMSListPdfExporter()
{
    static const PdfExporter exporter = [] {
        PdfExporter e;
        e.kind = 25;
        e.titleEntry = 44;
        e.rules = {{frame_class::kSMSListFrame, AddSMSListTable}};
        e.landscape = [](const auto&, const PdfExportState&) { return true; };
        e.begin = [](const FrameModel&, PdfExportState& state) { state.section = 0; };
        return e;
    }();
    return exporter;
}

bool SMSListHasRows(const std::vector<const FrameModel*>& frames)
{
    for (const FrameModel* f : frames) {
        if (f == nullptr || f->className != frame_class::kSMSListFrame) continue;
        if (const GridModel* g = f->grid("SMSListGrid"); g != nullptr && g->rowCount() > 1) return true;
    }
    return false;
}

} // namespace zembrik
