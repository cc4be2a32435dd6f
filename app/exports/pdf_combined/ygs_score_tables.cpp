#include "exports/pdf_combined/ygs_score_tables.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "model/exam_records.h"

#include <algorithm>
#include <optional>

namespace zembrik {

namespace {

struct Variant {
    bool allTwenty = true;
    double size = 3;
    std::vector<double> listMm, listCaptionMm, averagesMm, averagesCaptionMm;
    double typeListMm = 0, restListMm = 0, typeAveragesMm = 0, restAveragesMm = 0;
};

const Variant& VariantOf(const PdfExportState& state)
{
    static const Variant twenty{
        true, 3, {40, 5, 5, 20, 60, 160}, {60, 160}, {25, 10, 60, 195}, {60, 195}, 10, 160.0 / 14, 10, 195.0 / 14};
    static const Variant eleven{
        false, 5, {50, 10, 10, 30, 100, 90}, {100, 90}, {50, 10, 120, 110}, {120, 110}, 100.0 / 6, 18, 20, 22};
    return state.kind == 15 ? eleven : twenty;
}

int RestColumns(const Variant& v) { return v.allTwenty ? 14 : 5; }

std::shared_ptr<pdf::RenderTable> Dressed(std::vector<double> widthsMm)
{
    std::vector<double> points;
    for (double w : widthsMm) points.push_back(Mm(w));
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    return t;
}

std::vector<double> ScoreColumnsMm(double typeMm, double restMm, int rest, bool types = true, bool others = true)
{
    std::vector<double> w;
    if (types) w.insert(w.end(), 6, typeMm);
    if (others) w.insert(w.end(), static_cast<std::size_t>(rest), restMm);
    return w;
}

// The kind-15 blocks give the sizes back; the list's own keep them.
class Sizes {
public:
    Sizes(PdfExportState& state, std::initializer_list<pdf::Font*> fonts)
    {
        const Variant& v = VariantOf(state);
        if (v.allTwenty) {
            for (pdf::Font* f : fonts) f->size = v.size;
        } else {
            kept_.emplace(fonts, v.size);
        }
    }

private:
    std::optional<FontSizes> kept_;
};

// Score type and lessons over their explanations.
std::shared_ptr<pdf::RenderTable> GroupCaption(const FrameModel& frame, const std::vector<double>& widthsMm,
                                               const pdf::Font& font)
{
    auto t = Dressed(widthsMm);
    CellAt(*t, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
    CellAt(*t, 1, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
    CellAt(*t, 0, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
    CellAt(*t, 1, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
    return t;
}

// One caption a column of `stems` from `first` on, in one row.
std::shared_ptr<pdf::RenderTable> ColumnCaptions(const FrameModel& frame, const std::vector<std::string>& stems,
                                                 std::size_t first, std::vector<double> widthsMm, const pdf::Font& font)
{
    auto t = Dressed(widthsMm);
    for (std::size_t c = 0; c < widthsMm.size() && first + c < stems.size(); ++c)
        CellAt(*t, static_cast<int>(c), 0)
            .AddText(Caption(frame, stems[first + c] + "_Text"), font, pdf::Align::Center);
    return t;
}

void AppendSpaced(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, std::move(table));
}

pdf::RenderTable& OpenTable(PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A score row without its heading");
    return *state.listTable;
}

// Black and the system colours the builders give some averages rows read
// as grey; every other colour as white.
bool GreyRow(FrameColor colour) { return colour == colours::kBlack || colour == colours::kBtnFace; }

// The grid columns a list row takes its cells from: all twenty, or the
// score types, the four tests and the total. The row lists each test
// followed by its subsections, so the tests' columns follow from the
// current exam's subsection counts (the first eleven without an exam).
std::vector<int> RowColumns(const Variant& v, const PdfExportState& state)
{
    std::vector<int> columns;
    const int shown = v.allTwenty ? 20 : 11;
    for (int c = 0; c < shown; ++c) columns.push_back(c);
    if (v.allTwenty || state.currentExam == nullptr) return columns;
    int col = 6, tests = 0;
    for (const Section* s = state.currentExam->sections.head; s != nullptr && tests < 4; s = s->next, ++tests) {
        columns[static_cast<std::size_t>(6 + tests)] = std::min(col, 19);
        col += 1 + s->subsections.count;
    }
    if (tests == 4) columns[10] = std::min(col, 19);
    return columns;
}

} // namespace

std::vector<std::string> YgsColumnStems(bool allTwenty)
{
    std::vector<std::string> stems;
    for (int k = 1; k <= 6; ++k) stems.push_back("YGS_" + std::to_string(k));
    if (!allTwenty) {
        for (int s = 1; s <= 4; ++s) stems.push_back("Sect_" + std::to_string(s));
        stems.push_back("Sect_0");
        return stems;
    }
    const int subsections[] = {0, 4, 2, 3};
    for (int s = 1; s <= 4; ++s) {
        stems.push_back("Sect_" + std::to_string(s));
        for (int k = 1; k <= subsections[s - 1]; ++k)
            stems.push_back("Sect_" + std::to_string(s) + "_Sub_" + std::to_string(k));
    }
    stems.push_back("Sect_0");
    return stems;
}

namespace combined_pdf {

void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    const Variant& v = VariantOf(state);
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont});
    auto list = Dressed(v.listMm);
    list->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    CellAt(*list, 0, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*list, 1, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*list, 2, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*list, 3, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    auto caption = GroupCaption(frame, v.listCaptionMm, f.PdfCaptionFont);
    PlaceItem(CellAt(*caption, 0, 2),
              ColumnCaptions(frame, YgsColumnStems(v.allTwenty), 0,
                             ScoreColumnsMm(v.typeListMm, v.restListMm, RestColumns(v)), f.PdfCaptionFont));
    PlaceItem(CellAt(*list, 4, 0), caption);
    RowAt(*list, 0).bgColor = kShadeCaption;
    AppendSpaced(state, list);
    state.listTable = list;
    state.studentRow = 1;
}

void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state)
{
    const Variant& v = VariantOf(state);
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(state, {&f.PdfBoldFont});
    pdf::RenderTable& list = OpenTable(state);
    const int r = state.studentRow;
    CellAt(list, 0, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(list, 1, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
    CellAt(list, 2, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    CellAt(list, 3, r).AddText(Caption(frame, "StudentNameText"), f.PdfBoldFont, pdf::Align::Left);
    auto scores = Dressed(ScoreColumnsMm(v.typeListMm, v.restListMm, RestColumns(v)));
    const GridModel* g = frame.grid("ScoresGrid");
    const std::vector<int> columns = RowColumns(v, state);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int col = columns[c];
        pdf::Font top = f.PdfBoldFont;
        if (g != nullptr) top.color = ToRgb(g->colorOf(col, 0));
        const int cell = static_cast<int>(c);
        CellAt(*scores, cell, 0).AddText(g != nullptr ? Utf8(g->text(col, 0)) : std::string(), top, pdf::Align::Center);
        CellAt(*scores, cell, 1)
            .AddText(g != nullptr ? Utf8(g->text(col, 1)) : std::string(), f.PdfBoldFont, pdf::Align::Center);
    }
    PlaceItem(CellAt(list, 4, r), scores);
    RowAt(list, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    const Variant& v = VariantOf(state);
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont});
    auto table = Dressed(v.averagesMm);
    table->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    const FrameItem* chooser = frame.item("YGSScoreType");
    std::u16string chosen;
    if (chooser != nullptr) {
        chosen = chooser->caption;
        const auto index = static_cast<std::size_t>(chooser->itemIndex);
        if (chosen.empty() && chooser->itemIndex >= 0 && index < chooser->items.size()) chosen = chooser->items[index];
    }
    CellAt(*table, 0, 0)
        .AddText(Joined({Caption(frame, "SelectScoreTypeLbl"), " : ", Utf8(chosen), " \n",
                         Caption(frame, "StudentNameText")}),
                 f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Left);
    auto caption = GroupCaption(frame, v.averagesCaptionMm, f.PdfCaptionFont);
    const std::vector<std::string> stems = YgsColumnStems(v.allTwenty);
    if (v.allTwenty) {
        PlaceItem(
            CellAt(*caption, 0, 2),
            ColumnCaptions(frame, stems, 0, ScoreColumnsMm(v.typeAveragesMm, 0, 0, true, false), f.PdfCaptionFont));
        PlaceItem(CellAt(*caption, 1, 2),
                  ColumnCaptions(frame, stems, 6, ScoreColumnsMm(0, v.restAveragesMm, RestColumns(v), false, true),
                                 f.PdfCaptionFont));
    } else {
        PlaceItem(CellAt(*caption, 0, 2),
                  ColumnCaptions(frame, stems, 0, ScoreColumnsMm(v.typeAveragesMm, v.restAveragesMm, RestColumns(v)),
                                 f.PdfCaptionFont));
    }
    PlaceItem(CellAt(*table, 2, 0), caption);
    RowAt(*table, 0).bgColor = kShadeCaption;
    AppendSpaced(state, table);
    state.listTable = table;
    state.averagesRow = 1;
}

void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    const Variant& v = VariantOf(state);
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(state, {&f.PdfBoldFont});
    pdf::RenderTable& table = OpenTable(state);
    const int r = state.averagesRow;
    CellAt(table, 0, r).AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    auto scores = Dressed(ScoreColumnsMm(v.typeAveragesMm, v.restAveragesMm, RestColumns(v)));
    const std::vector<std::string> stems = YgsColumnStems(v.allTwenty);
    for (std::size_t c = 0; c < stems.size(); ++c) {
        pdf::Font value = f.PdfBoldFont;
        const FrameItem* item = frame.item(stems[c] + "_Text");
        // The total is never coloured.
        if (item != nullptr && stems[c] != "Sect_0") value.color = ToRgb(item->color);
        CellAt(*scores, static_cast<int>(c), 0).AddText(Caption(frame, stems[c] + "_Text"), value, pdf::Align::Center);
    }
    pdf::Font order = f.PdfBoldFont;
    if (v.allTwenty) order.size = 2;
    for (std::size_t c = 0; c < stems.size(); ++c)
        CellAt(*scores, static_cast<int>(c), 1).AddText(Caption(frame, stems[c] + "_Order"), order, pdf::Align::Center);
    PlaceItem(CellAt(table, 2, r), scores);
    const FrameItem* name = frame.item("ItemNameTxt");
    RowAt(table, r).bgColor = name == nullptr || GreyRow(name->background) ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

} // namespace combined_pdf

} // namespace zembrik
