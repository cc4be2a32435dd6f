/*
 * Turns a result card's grids and chart into tables and appends them to the open card through
 * CardItem, with blank lines between them. The order is fixed: answer key, item breakdown, success
 * order if the options ask for it, then the chart as a picture. Two choices steer widths, fonts
 * and spacing throughout: whether the frame is of the YGS class, and whether the card stands in a
 * bundle. Missing grids leave their tables with headings alone.
 */
#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/report_card_pages.h"
#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

constexpr pdf::Rgb kGray{128, 128, 128};

std::string ListColumn(int n) { return Utf8(GetText("ShowResultsSectionedFrm", "ListColumn", n)); }

// The font comes in by value, so the state's shared fonts keep their size and colour.
pdf::Font Sized(pdf::Font f, double size, std::optional<pdf::Rgb> colour = std::nullopt)
{
    f.size = size;
    if (colour) f.color = *colour;
    return f;
}

pdf::Font FromSpec(const FontSpec& spec, FrameColor colour)
{
    pdf::Font f;
    f.size = 5;
    f.bold = spec.bold;
    f.italic = spec.italic;
    f.color = ToRgb(colour);
    return f;
}

pdf::Font CellFont(const GridModel& g, int c, int r) { return FromSpec(g.fontOf(c, r), g.colorOf(c, r)); }

// A row's own colour counts only when it is flagged as set and both vectors reach that row;
// otherwise the grid's general colour is used.
pdf::Font RowFont(const GridModel& g, int r)
{
    const auto i = static_cast<std::size_t>(r);
    const bool set = r >= 0 && i < g.rowColorSet.size() && g.rowColorSet[i] && i < g.rowColor.size();
    return FromSpec(g.font, set ? g.rowColor[i] : g.color);
}

pdf::PlatformColor Shade(int index) { return index % 2 == 1 ? kShadeWhite : kShadeGrey; }

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, pdf::Padding padding)
{
    return HeadedTable(widthsMm, padding);
}

// Its 26 columns of 6 mm make 156 mm, the width of the answer key's second column, which holds it.
// The callers fill columns 1 to 25 and leave column 0 blank.
std::shared_ptr<pdf::RenderTable> Strip()
{
    std::vector<double> widths(26, 6);
    auto t = Table(widths, MmPadding(1, 1, 1, 1));
    t->hasHeader = false;
    return t;
}

void Spacer(PdfExportState& state) { state.CardItem().AddText("\r", state.fonts.PdfCaptionFont, pdf::Align::Left); }

std::shared_ptr<pdf::RenderTable> AnswerKeyTable(const FrameModel& frame, PdfExportState& state)
{
    auto t = Table({34, 156}, MmPadding(0, 1, 0, 1));
    pdf::Font working = Sized(state.fonts.PdfCaptionFont, 5, kGray);
    CellAt(*t, 0, 0).AddText(ListColumn(11), working, pdf::Align::Left);
    working.color = {};
    auto numbers = Strip();
    for (int c = 1; c <= 25; ++c) CellAt(*numbers, c, 0).AddText(std::to_string(c), working, pdf::Align::Center);
    PlaceItem(CellAt(*t, 1, 0), numbers);
    RowAt(*t, 0).bgColor = kShadeCaption;
    const GridModel* g = frame.grid("StResultGrid");
    if (g == nullptr) return t;
    int line = 1;
    for (int r = 1; r < g->rowCount(); ++r) {
        if (g->text(0, r).empty()) continue;
        pdf::RenderCell& label = CellAt(*t, 0, line);
        label.padding = MmPadding(1, 3.5, 1, 3.5);
        label.AddText(Utf8(g->text(0, r)), CellFont(*g, 0, r), pdf::Align::Left);
        auto strip = Strip();
        // The second bound lets a label on the grid's last row have a strip of one line.
        for (int k = 0; k < 2 && r + k < g->rowCount(); ++k)
            for (int c = 1; c <= 25; ++c)
                CellAt(*strip, c, k).AddText(Utf8(g->text(c, r + k)), CellFont(*g, c, r + k), pdf::Align::Center);
        PlaceItem(CellAt(*t, 1, line), strip);
        RowAt(*t, line).bgColor = Shade(line);
        ++line;
    }
    return t;
}

// Row 0 of the breakdown and order tables: the label heading in grey, the
// sections' names and the total heading.
void SectionHeadings(pdf::RenderTable& t, const FrameModel& frame, PdfExportState& state, int labelEntry,
                     double labelSize)
{
    CellAt(t, 0, 0).AddText(ListColumn(labelEntry), Sized(state.fonts.PdfCaptionFont, labelSize, kGray),
                            pdf::Align::Left);
    const pdf::Font black = Sized(state.fonts.PdfCaptionFont, 5, pdf::Rgb{});
    int j = 1;
    for (const std::u16string& name : frame.fields.ShownSections)
        CellAt(t, j++, 0).AddText(Utf8(name), black, pdf::Align::Center);
    // After the loop j is one past the last section: with three sections the names take columns 1
    // to 3 and the total column 4. The loops below run to v + 1 to fill that total column too.
    CellAt(t, j, 0).AddText(ListColumn(8), black, pdf::Align::Center);
    RowAt(t, 0).bgColor = kShadeCaption;
}

} // namespace

void AddReportCardResults(const FrameModel& frame, PdfExportState& state)
{
    const bool ygs = frame.className == frame_class::kShowResultsSectionedYGSFrm;
    const bool plainAlone = !ygs && !state.bundle;
    const int v = static_cast<int>(frame.fields.ShownSections.size());
    const double labelSize = plainAlone ? 5 : 7;

    Spacer(state);
    PlaceItem(state.CardItem(), AnswerKeyTable(frame, state));
    Spacer(state);

    // Item breakdown.
    std::vector<double> widths;
    // The fixed widths make seven columns, enough for a label, five sections and a total. The
    // other branch gives equal columns in whole millimetres: four sections make six columns of 200
    // / 6 = 33 mm, 198 mm together.
    if (ygs)
        widths = {22, 27, 27, 29, 28, 28, 28};
    else
        widths.assign(static_cast<std::size_t>(v) + 2, static_cast<int>(200 / (v + 2)));
    auto breakdown = Table(widths, MmPadding(1, 1.5, 1, 1.5));
    SectionHeadings(*breakdown, frame, state, 12, labelSize);
    // With percentage nets allowed, the rows in their cells' own fonts begin one row lower.
    const int cellRow = state.options.AllowPercentageNets != 0 ? 7 : 6;
    if (const GridModel* g = frame.grid("ItemBreakDownGrid")) {
        for (int w = 1; w < g->rowCount(); ++w) {
            pdf::Font working = RowFont(*g, w);
            CellAt(*breakdown, 0, w).AddText(Utf8(g->text(0, w)), working, pdf::Align::Left);
            // Says whether a row takes its fonts cell by cell instead of from the row. With
            // cellRow 6, a plain card alone does so from row 6 on and a bundled one in row 6 only;
            // a YGS card does so from row 7 whatever the options say.
            const bool ownFonts = ygs ? w >= 7 : state.bundle ? w == cellRow : w >= cellRow;
            for (int j = 1; j <= v + 1; ++j) {
                if (ownFonts) working = CellFont(*g, j, w);
                CellAt(*breakdown, j, w).AddText(Utf8(g->text(j, w)), working, pdf::Align::Center);
            }
            RowAt(*breakdown, w).bgColor = Shade(w);
        }
    }
    PlaceItem(state.CardItem(), breakdown);
    Spacer(state);

    const bool orders = state.options.showStudentOrders > 0;
    if (orders) {
        if (plainAlone) Spacer(state);
        // These widths are fixed too: the YGS table has room for five sections, the other for six,
        // beside the label and the total.
        auto order = ygs ? Table({28, 27, 27, 27, 27, 27, 27}, MmPadding(1, 1.5, 1, 1.5))
                         : Table({26, 23, 23, 23, 23, 23, 24, 24}, MmPadding(1, 1.5, 1, 1.5));
        SectionHeadings(*order, frame, state, 13, labelSize);
        if (const GridModel* g = frame.grid("SuccessOrderGrid")) {
            for (int b = 1; b < g->rowCount(); ++b) {
                const pdf::Font working = RowFont(*g, b);
                CellAt(*order, 0, b).AddText(Utf8(g->text(0, b)), working, pdf::Align::Left);
                for (int j = 1; j <= v + 1; ++j)
                    CellAt(*order, j, b).AddText(Utf8(g->text(j, b)), working, pdf::Align::Center);
                RowAt(*order, b).bgColor = Shade(b);
            }
        }
        PlaceItem(state.CardItem(), order);
    }
    if (!plainAlone) Spacer(state);

    const ChartModel* chart = frame.chart("Chart1");
    // Tested before the caption is written, so a card without a visible chart does not end in a
    // lone heading.
    if (chart == nullptr || !chart->visible) return;
    state.CardItem().AddText(ListColumn(14), Sized(state.fonts.PdfCaptionFont, 7, kGray), pdf::Align::Left);
    auto table = Table({190}, plainAlone ? MmPadding(1, 1, 1, 1) : MmPadding(1, 1.5, 1, 1.5));
    // The picture is cut from the frame at the chart's own rectangle and scaled to 190 mm, the
    // width of the table's only column.
    CellAt(*table, 0, 0).AddItem(0, 0, FramePicture(frame, chart->x, chart->y, chart->w, chart->h, Mm(190)));
    PlaceItem(state.CardItem(), table);
}

} // namespace zembrik
