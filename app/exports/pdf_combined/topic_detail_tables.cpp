/*
 * Turns the painted frames of a detail report into PDF tables. A caption function opens a table,
 * places it in the current section and leaves it in state.listTable with state.studentRow at 1; a
 * row function then fills the row that studentRow names and advances it. A caption must therefore
 * come before its rows. The group list and the student list share these two fields, so opening one
 * ends the writing to the other.
 */
#include "exports/pdf_combined/topic_detail_tables.h"

#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/title_block.h"

namespace zembrik {

namespace {

std::shared_ptr<pdf::RenderTable> DetailTable(const std::vector<double>& widthsMm, double sideMm, double topMm)
{
    return HeadedTable(widthsMm, MmPadding(sideMm, topMm, sideMm, topMm));
}

void AppendAfterEmptyLine(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, std::move(table));
}

pdf::RenderTable& OpenList(PdfExportState& state)
{
    // A row can only go into a table that a caption has opened, so a row frame arriving first ends
    // in an exception instead of a null dereference.
    if (state.listTable == nullptr) throw PdfExportError("A detail row without its heading");
    return *state.listTable;
}

// The school and class columns the frame shows: 2 both, 1 the class, 0 none.
int Scope(const FrameModel& frame)
{
    // The class is tested first: with it hidden the result is 0 even if the school is visible, so
    // the school never gets a column without the class.
    if (!ItemVisible(frame, "ClassNameText")) return 0;
    return ItemVisible(frame, "SchoolNameText") ? 2 : 1;
}

std::vector<std::string_view> StudentColumns(int scope)
{
    std::vector<std::string_view> names;
    if (scope == 2) names.push_back("SchoolNameText");
    if (scope >= 1) names.push_back("ClassNameText");
    for (std::string_view n : {"StNoText", "StudentNameText", "NCorr", "NIncorr", "NEmpty", "TSuccess", "TDiffTxt"})
        names.push_back(n);
    return names;
}

std::vector<double> StudentWidths(int scope)
{
    // The widths pair by position with the names from StudentColumns, nine, eight or seven of
    // them, so both must change together. Each set adds up to 190 mm, as in 20 + 60 + 3 x 18 + 38
    // + 18.
    if (scope == 2) return {30, 12, 10, 28, 18, 18, 18, 38, 18};
    if (scope == 1) return {15, 15, 50, 18, 18, 18, 38, 18};
    return {20, 60, 18, 18, 18, 38, 18};
}

bool LeftAligned(std::string_view name)
{
    return name == "SchoolNameText" || name == "ClassNameText" || name == "StNoText" || name == "StudentNameText" ||
           name == "ItemNameText";
}

// The gauge as the row shows it, cut from the painted frame at its size.
void PlaceGauge(pdf::RenderCell& cell, const FrameModel& frame, const PdfExportState& state)
{
    // This empty text is all the cell gets when the frame has no TSuccess gauge or the gauge has
    // no width or height.
    cell.AddText("", state.fonts.PdfTextFont, pdf::Align::Center);
    for (const GaugeModel& g : frame.gauges) {
        if (g.name != "TSuccess") continue;
        if (g.w > 0 && g.h > 0) PlaceItem(cell, FramePicture(frame, g.x, g.y, g.w, g.h));
        return;
    }
}

// The success percentage in its own font colour.
void PlaceSuccess(pdf::RenderCell& cell, const FrameModel& frame, const PdfExportState& state)
{
    // A copy of the font, so that this row's colour does not carry over to other cells written in
    // PdfTextFont.
    pdf::Font f = state.fonts.PdfTextFont;
    if (const FrameItem* diff = frame.item("TDiffTxt")) f.color = ToRgb(diff->color);
    cell.AddText(Caption(frame, "TDiffTxt"), f, pdf::Align::Center);
}

void FillRow(pdf::RenderTable& t, int r, const FrameModel& frame, const std::vector<std::string_view>& columns,
             const PdfExportState& state)
{
    for (std::size_t c = 0; c < columns.size(); ++c) {
        pdf::RenderCell& cell = CellAt(t, static_cast<int>(c), r);
        const std::string_view name = columns[c];
        if (name == "TSuccess")
            PlaceGauge(cell, frame, state);
        else if (name == "TDiffTxt")
            PlaceSuccess(cell, frame, state);
        else
            cell.AddText(Caption(frame, name), state.fonts.PdfTextFont,
                         LeftAligned(name) ? pdf::Align::Left : pdf::Align::Center);
    }
}

void FillCaptions(pdf::RenderTable& t, const FrameModel& frame, const std::vector<std::string_view>& columns,
                  const PdfExportState& state)
{
    // The gauge column gets ordinary caption text here. Alignment uses the same test as FillRow,
    // so a heading lines up with the cells under it.
    for (std::size_t c = 0; c < columns.size(); ++c)
        CellAt(t, static_cast<int>(c), 0)
            .AddText(Caption(frame, columns[c]), state.fonts.PdfCaptionFont,
                     LeftAligned(columns[c]) ? pdf::Align::Left : pdf::Align::Center);
    RowAt(t, 0).bgColor = kShadeCaption;
}

const std::vector<std::string_view> kGroupColumns{"ItemNameText", "NCorr", "NIncorr", "NEmpty", "TSuccess", "TDiffTxt"};

} // namespace

void AddDetailTitle(const FrameModel& frame, PdfExportState& state)
{
    auto t = DetailTable({190}, 0.5, 1);
    // Kept for the rest of the export, the empty lines included.
    state.fonts.PdfCaptionFont.size = 8;
    CellAt(*t, 0, 0).AddText(Caption(frame, "FrameText"), state.fonts.PdfCaptionFont, pdf::Align::Left);
    AppendAfterEmptyLine(state, t);
}

void AddDetailGroupCaption(const FrameModel& frame, PdfExportState& state)
{
    auto t = DetailTable({80, 18, 18, 18, 38, 18}, 1, 1.5);
    FillCaptions(*t, frame, kGroupColumns, state);
    // The table is placed while it holds only its heading; t is passed as a copy of the shared
    // pointer, so the same table can be kept below for the rows still to come.
    AppendAfterEmptyLine(state, t);
    state.listTable = t;
    // Row 0 is the heading, so the first data row is 1.
    state.studentRow = 1;
}

void AddDetailGroupRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::RenderTable& t = OpenList(state);
    const int r = state.studentRow;
    FillRow(t, r, frame, kGroupColumns, state);
    RowAt(t, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddDetailStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    const int scope = Scope(frame);
    auto t = DetailTable(StudentWidths(scope), 1, 1.5);
    FillCaptions(*t, frame, StudentColumns(scope), state);
    AppendAfterEmptyLine(state, t);
    state.listTable = t;
    state.studentRow = 1;
}

void AddDetailStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::RenderTable& t = OpenList(state);
    const int r = state.studentRow;
    // The columns follow this row's own frame, not the heading's. If the heading showed neither
    // school nor class (7 columns) and the row shows both (9), the check below throws before a
    // cell is filled.
    const std::vector<std::string_view> columns = StudentColumns(Scope(frame));
    if (static_cast<int>(columns.size()) > static_cast<int>(t.widths().size()))
        throw PdfExportError("A student row wider than its heading");
    FillRow(t, r, frame, columns, state);
    // The students start grey, the groups white.
    RowAt(t, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
    ++state.studentRow;
}

} // namespace zembrik
