/*
 * Writes the full report's question difficulty list and its exam statistics into the layout rows
 * below the section's title. The title block must have run first, and the difficulty caption must
 * come before its rows, because it creates the table they extend and resets their counter. Each
 * difficulty row is also the destination that the question nodes of the result tables lead to.
 */
#include "exports/pdf_combined/full_report_tables.h"

#include "exports/pdf_combined/combined_result_tables.h"

#include "exports/pdf_screen/exam_stats_table.h"
#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include <optional>

namespace zembrik {

namespace {

// The letters complete item names, "NumA" in the caption and "NA" in a row, and their order gives
// table columns 2 to 6. Another letter would also need both loops and the widths changed.
constexpr const char* kChoices[] = {"A", "B", "C", "D", "E"};

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm) { return HeadedTable(widthsMm); }

// A choice label in its own font and colour at the plain font's size.
void WriteChoice(pdf::RenderTable& t, int col, int row, const FrameModel& frame, const std::string& name, double size)
{
    // A frame without the label leaves the cell unwritten.
    if (const FrameItem* item = frame.item(name))
        CellAt(t, col, row).AddText(Utf8(item->caption), LabelFont(*item, size), pdf::Align::Center);
}

pdf::RenderTable& OpenTable(PdfExportState& state)
{
    // Rows have no table of their own, so one arriving before a caption stops the export.
    if (state.listTable == nullptr) throw PdfExportError("A row without its heading");
    return *state.listTable;
}

std::string ComboText(const FrameModel& frame, std::string_view name)
{
    const FrameItem* combo = frame.item(name);
    if (combo == nullptr) return {};
    // The box's own caption wins; otherwise the entry at itemIndex is used. An index of -1 or one
    // past the list gives an empty text.
    if (!combo->caption.empty()) return Utf8(combo->caption);
    const auto index = static_cast<std::size_t>(combo->itemIndex);
    return combo->itemIndex >= 0 && index < combo->items.size() ? Utf8(combo->items[index]) : std::string();
}

} // namespace

void AddFullDifficultyCaption(const FrameModel& frame, PdfExportState& state)
{
    const pdf::PdfFontSet& f = state.fonts;
    // Question, empty answers, five choices, gauge and difficulty text; AddFullDifficultyRow
    // writes to the same nine positions.
    auto table = Table({100, 15, 15, 15, 15, 15, 15, 40, 20});
    table->padding = MmPadding(1, 1.5, 1, 1.5);
    CellAt(*table, 0, 0)
        .AddText(Joined({Caption(frame, "OuestionsText"), "(", ComboText(frame, "OrderDiff"), ")"}), f.PdfCaptionFont,
                 pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "NumEmpty"), f.PdfCaptionFont, pdf::Align::Center);
    for (int c = 0; c < 5; ++c)
        WriteChoice(*table, c + 2, 0, frame, std::string("Num") + kChoices[c], f.PdfTextFont.size);
    CellAt(*table, 7, 0).AddText(Caption(frame, "QDiff"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 8, 0).AddText(Caption(frame, "QDiffText"), f.PdfCaptionFont, pdf::Align::Center);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceItem(state.NextLayoutRow(), table);
    state.listTable = table;
    // Row 0 is the heading, so questions start at 1.
    state.studentRow = 1;
}

void AddFullDifficultyRow(const FrameModel& frame, PdfExportState& state)
{
    const pdf::PdfFontSet& f = state.fonts;
    pdf::RenderTable& t = OpenTable(state);
    const int r = state.studentRow;
    pdf::RenderCell& label = CellAt(t, 0, r);
    label.AddText(Caption(frame, "QNumText"), f.PdfTextFont, pdf::Align::Left);
    // The question's running number, which the frame's request keeps.
    label.linkName = QuestionRowAnchor(frame.request.Session);
    CellAt(t, 1, r).AddText(Caption(frame, "NEmpty"), f.PdfTextFont, pdf::Align::Center);
    for (int c = 0; c < 5; ++c) WriteChoice(t, c + 2, r, frame, std::string("N") + kChoices[c], f.PdfTextFont.size);
    pdf::RenderCell& gauge = CellAt(t, 7, r);
    gauge.AddText("", f.PdfTextFont, pdf::Align::Center);
    // Takes gauges by name whatever the case of the letters, and passes over those without an
    // area. If none fits, the cell keeps just its empty text.
    for (const GaugeModel& g : frame.gauges)
        if (SameNameIgnoringCase(g.name, "QDiff") && g.w > 0 && g.h > 0)
            gauge.AddItem(0, 0, FramePicture(frame, g.x, g.y, g.w, g.h));
    CellAt(t, 8, r).AddText(Caption(frame, "QDiffTxt"), f.PdfTextFont, pdf::Align::Center);
    // Odd rows are white and even rows grey, starting with white under the shaded heading.
    RowAt(t, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddFullExamStats(const FrameModel& frame, PdfExportState& state)
{
    auto table = BuildExamStatsTable(frame, state.fonts);
    PlaceItem(state.NextLayoutRow(), table);
    // Replaces the open table, so a difficulty list after the statistics needs its own caption
    // before its rows.
    state.listTable = table;
}

} // namespace zembrik
