#include "exports/pdf_screen/ygs_score_tables.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include <optional>

namespace zembrik {

namespace {

std::shared_ptr<pdf::RenderTable> Dressed(const std::vector<double>& widthsMm) { return HeadedTable(widthsMm); }

int RestColumns(const YgsTableLayout& l) { return l.allTwenty ? 14 : 5; }

std::vector<double> ScoreColumnsMm(double typeMm, double restMm, int rest, bool types = true, bool others = true)
{
    std::vector<double> w;
    if (types) w.insert(w.end(), 6, typeMm);
    if (others) w.insert(w.end(), static_cast<std::size_t>(rest), restMm);
    return w;
}

// Sets the fonts to the layout's size, for good or for this frame only.
class Sizes {
public:
    Sizes(const YgsTableLayout& l, bool kept, std::initializer_list<pdf::Font*> fonts)
    {
        if (kept) {
            for (pdf::Font* f : fonts) f->size = l.size;
        } else {
            kept_.emplace(fonts, l.size);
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
                                                 std::size_t first, const std::vector<double>& widthsMm,
                                                 const pdf::Font& font)
{
    auto t = Dressed(widthsMm);
    for (std::size_t c = 0; c < widthsMm.size() && first + c < stems.size(); ++c)
        CellAt(*t, static_cast<int>(c), 0)
            .AddText(Caption(frame, stems[first + c] + "_Text"), font, pdf::Align::Center);
    return t;
}

// The chosen score type: the combo's text, else its chosen item.
std::string ChosenScoreType(const FrameModel& frame)
{
    const FrameItem* chooser = frame.item("YGSScoreType");
    if (chooser == nullptr) return {};
    if (!chooser->caption.empty()) return Utf8(chooser->caption);
    const auto index = static_cast<std::size_t>(chooser->itemIndex);
    return chooser->itemIndex >= 0 && index < chooser->items.size() ? Utf8(chooser->items[index]) : std::string();
}

// The screen shades a row with the button face, a system colour, or black.
bool GreyRow(const FrameItem* name)
{
    return name == nullptr || name->background == colours::kBtnFace || name->background == colours::kBlack;
}

void StudentColumns(const FrameModel& frame, pdf::RenderTable& list, const pdf::Font& font)
{
    CellAt(list, 0, 0).AddText(Caption(frame, "SchoolNameText"), font, pdf::Align::Left);
    CellAt(list, 1, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
    CellAt(list, 2, 0).AddText(Caption(frame, "StNoText"), font, pdf::Align::Center);
    CellAt(list, 3, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
}

YgsTableLayout ClassReportLayout()
{
    YgsTableLayout l = ElevenColumnYgsLayout();
    l.linked = true;
    return l;
}

} // namespace

YgsTableLayout AllTwentyYgsLayout()
{
    YgsTableLayout l;
    l.allTwenty = true;
    l.size = 3;
    l.listMm = {40, 5, 5, 20, 60, 160};
    l.listCaptionMm = {60, 160};
    l.averagesMm = {25, 10, 60, 195};
    l.averagesCaptionMm = {60, 195};
    l.typeListMm = 10;
    l.restListMm = 160.0 / 14;
    l.typeAveragesMm = 10;
    l.restAveragesMm = 195.0 / 14;
    return l;
}

YgsTableLayout ElevenColumnYgsLayout()
{
    YgsTableLayout l;
    l.allTwenty = false;
    l.size = 5;
    l.listMm = {50, 10, 10, 30, 100, 90};
    l.listCaptionMm = {100, 90};
    l.averagesMm = {50, 10, 120, 110};
    l.averagesCaptionMm = {120, 110};
    l.typeListMm = 100.0 / 6;
    l.restListMm = 18;
    l.typeAveragesMm = 20;
    l.restAveragesMm = 22;
    return l;
}

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.headingSizesKept, {&f.PdfCaptionFont, &f.PdfTextFont});
    auto table = Dressed(l.averagesMm);
    table->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    CellAt(*table, 0, 0)
        .AddText(Joined({Caption(frame, "SelectScoreTypeLbl"), " : ", ChosenScoreType(frame), " \n",
                         Caption(frame, "StudentNameText")}),
                 f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Left);
    auto caption = GroupCaption(frame, l.averagesCaptionMm, f.PdfCaptionFont);
    const std::vector<std::string> stems = YgsColumnStems(l.allTwenty);
    if (l.allTwenty) {
        // The score types and the lessons each under their own half.
        PlaceItem(
            CellAt(*caption, 0, 2),
            ColumnCaptions(frame, stems, 0, ScoreColumnsMm(l.typeAveragesMm, 0, 0, true, false), f.PdfCaptionFont));
        PlaceItem(CellAt(*caption, 1, 2),
                  ColumnCaptions(frame, stems, 6, ScoreColumnsMm(0, l.restAveragesMm, RestColumns(l), false, true),
                                 f.PdfCaptionFont));
    } else {
        PlaceItem(CellAt(*caption, 0, 2),
                  ColumnCaptions(frame, stems, 0, ScoreColumnsMm(l.typeAveragesMm, l.restAveragesMm, RestColumns(l)),
                                 f.PdfCaptionFont));
    }
    PlaceItem(CellAt(*table, 2, 0), caption);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, table);
    state.listTable = table;
    state.averagesRow = 1;
}

void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.rowSizesKept, {&f.PdfBoldFont});
    pdf::RenderTable& table = OpenListTable(state);
    const int r = state.averagesRow;
    const FrameItem* name = frame.item("ItemNameTxt");
    CellAt(table, 0, r)
        .AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left,
                 l.linked ? ClassAnalysisLink(name != nullptr ? name->caption : u"") : std::string());
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    auto scores = Dressed(ScoreColumnsMm(l.typeAveragesMm, l.restAveragesMm, RestColumns(l)));
    const std::vector<std::string> stems = YgsColumnStems(l.allTwenty);
    for (std::size_t c = 0; c < stems.size(); ++c) {
        pdf::Font value = f.PdfBoldFont;
        const FrameItem* item = frame.item(stems[c] + "_Text");
        // The total keeps the font's own colour.
        if (item != nullptr && c + 1 < stems.size()) value.color = ToRgb(item->color);
        CellAt(*scores, static_cast<int>(c), 0).AddText(Caption(frame, stems[c] + "_Text"), value, pdf::Align::Center);
    }
    pdf::Font order = f.PdfBoldFont;
    if (l.allTwenty) order.size = 2;
    for (std::size_t c = 0; c < stems.size(); ++c)
        CellAt(*scores, static_cast<int>(c), 1).AddText(Caption(frame, stems[c] + "_Order"), order, pdf::Align::Center);
    PlaceItem(CellAt(table, 2, r), scores);
    RowAt(table, r).bgColor = GreyRow(name) ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.headingSizesKept, {&f.PdfCaptionFont, &f.PdfTextFont});
    auto list = Dressed(l.listMm);
    list->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    StudentColumns(frame, *list, f.PdfCaptionFont);
    auto caption = GroupCaption(frame, l.listCaptionMm, f.PdfCaptionFont);
    PlaceItem(CellAt(*caption, 0, 2),
              ColumnCaptions(frame, YgsColumnStems(l.allTwenty), 0,
                             ScoreColumnsMm(l.typeListMm, l.restListMm, RestColumns(l)), f.PdfCaptionFont));
    PlaceItem(CellAt(*list, 4, 0), caption);
    RowAt(*list, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, list);
    state.listTable = list;
    state.studentRow = 1;
}

void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.rowSizesKept, {&f.PdfBoldFont});
    std::optional<Sizes> navy;
    if (l.linked) navy.emplace(l, l.rowSizesKept, std::initializer_list<pdf::Font*>{&f.PdfNavyFont});
    pdf::RenderTable& list = OpenListTable(state);
    const int r = state.studentRow;
    const int id = frame.fields.StudentId;
    CellAt(list, 0, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left);
    const FrameItem* cls = frame.item("ClassNameText");
    CellAt(list, 1, r)
        .AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center,
                 l.linked ? ClassAnalysisLink(cls != nullptr ? cls->caption : u"") : std::string());
    pdf::RenderCell& number = CellAt(list, 2, r);
    number.AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    if (l.linked) {
        number.linkName = StudentRowAnchor(id);
        CellAt(list, 3, r)
            .AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left, ReportCardAnchor(id));
    } else {
        CellAt(list, 3, r).AddText(Caption(frame, "StudentNameText"), f.PdfBoldFont, pdf::Align::Left);
    }
    auto scores = Dressed(ScoreColumnsMm(l.typeListMm, l.restListMm, RestColumns(l)));
    if (const GridModel* g = frame.grid("ScoresGrid")) {
        const std::vector<int> shown = YgsShownColumns(l.allTwenty);
        for (std::size_t c = 0; c < shown.size(); ++c) {
            const int col = shown[c];
            pdf::Font top = f.PdfBoldFont;
            top.color = ToRgb(g->colorOf(col, 0));
            const int cell = static_cast<int>(c);
            CellAt(*scores, cell, 0).AddText(Utf8(g->text(col, 0)), top, pdf::Align::Center);
            CellAt(*scores, cell, 1).AddText(Utf8(g->text(col, 1)), f.PdfBoldFont, pdf::Align::Center);
        }
    }
    PlaceItem(CellAt(list, 4, r), scores);
    RowAt(list, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    AddYgsAveragesCaption(frame, state, ClassReportLayout());
}

void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    AddYgsAveragesRow(frame, state, ClassReportLayout());
}

void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    AddYgsStudentCaption(frame, state, ClassReportLayout());
}

void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state)
{
    AddYgsStudentRow(frame, state, ClassReportLayout());
}

} // namespace zembrik
