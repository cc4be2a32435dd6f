#include "exports/pdf_screen/ygs_score_tables.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include <cstdio>

namespace zembrik {

namespace {

std::string Numbered(const char* format, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The eleven caption labels: YGS_1_Text ... YGS_6_Text, Sect_1_Text ...
// Sect_4_Text, Sect_0_Text (or their _Order twins).
std::vector<std::string> ScoreLabels(const char* suffix)
{
    std::vector<std::string> names;
    for (int k = 1; k <= 6; ++k) names.push_back(Joined({Numbered("YGS_%d_", k), suffix}));
    for (int s : {1, 2, 3, 4, 0}) names.push_back(Joined({Numbered("Sect_%d_", s), suffix}));
    return names;
}

std::shared_ptr<pdf::RenderTable> Nested(std::vector<double> widthsMm)
{
    std::vector<double> points;
    for (double w : widthsMm) points.push_back(Mm(w));
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    return t;
}

std::shared_ptr<pdf::RenderTable> ScoreColumns(double typeMm, double sectionMm)
{
    std::vector<double> widths(6, typeMm);
    widths.insert(widths.end(), 5, sectionMm);
    return Nested(widths);
}

std::shared_ptr<pdf::RenderTable> Outer(std::vector<double> widthsMm)
{
    auto t = Nested(std::move(widthsMm));
    t->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    return t;
}

std::shared_ptr<pdf::RenderTable> GroupCaption(const FrameModel& frame, const pdf::Font& font, double a, double b)
{
    auto t = Nested({a, b});
    CellAt(*t, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
    CellAt(*t, 1, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
    CellAt(*t, 0, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
    CellAt(*t, 1, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
    return t;
}

void PlaceSpaced(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, table);
    state.listTable = std::move(table);
}

pdf::RenderTable& ListTable(PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A score row without its heading");
    return *state.listTable;
}

} // namespace

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = f.PdfTextFont.size = 5;
    auto table = Outer({50, 10, 120, 110});
    std::string type;
    if (const FrameItem* combo = frame.item("YGSScoreType"))
        if (combo->itemIndex >= 0 && combo->itemIndex < static_cast<int>(combo->items.size()))
            type = Utf8(combo->items[static_cast<std::size_t>(combo->itemIndex)]);
    CellAt(*table, 0, 0)
        .AddText(Joined({Caption(frame, "SelectScoreTypeLbl"), " : ", type, " \n", Caption(frame, "StudentNameText")}),
                 f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Left);
    auto group = GroupCaption(frame, f.PdfCaptionFont, 120, 110);
    auto columns = ScoreColumns(20, 22);
    const auto labels = ScoreLabels("Text");
    for (int c = 0; c < 11; ++c)
        CellAt(*columns, c, 0)
            .AddText(Caption(frame, labels[static_cast<std::size_t>(c)]), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*group, 0, 2), columns);
    PlaceItem(CellAt(*table, 2, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpaced(state, table);
    state.averagesRow = 1;
}

void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfBoldFont.size = 5;
    pdf::RenderTable& table = ListTable(state);
    const int r = state.averagesRow;
    const FrameItem* name = frame.item("ItemNameTxt");
    CellAt(table, 0, r)
        .AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left,
                 ClassAnalysisLink(name != nullptr ? name->caption : u""));
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    auto values = ScoreColumns(20, 22);
    const auto texts = ScoreLabels("Text");
    const auto orders = ScoreLabels("Order");
    for (int c = 0; c < 11; ++c) {
        pdf::Font font = f.PdfBoldFont;
        // The total keeps the font's own colour.
        const FrameItem* label = frame.item(texts[static_cast<std::size_t>(c)]);
        if (c < 10 && label != nullptr) font.color = ToRgb(label->color);
        CellAt(*values, c, 0).AddText(Caption(frame, texts[static_cast<std::size_t>(c)]), font, pdf::Align::Center);
        CellAt(*values, c, 1)
            .AddText(Caption(frame, orders[static_cast<std::size_t>(c)]), f.PdfBoldFont, pdf::Align::Center);
    }
    PlaceItem(CellAt(table, 2, r), values);
    // The screen shades a row with the button face, a system colour.
    const bool system = name == nullptr || name->background == colours::kBtnFace || name->background == colours::kBlack;
    RowAt(table, r).bgColor = system ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = f.PdfTextFont.size = 5;
    auto table = Outer({50, 10, 10, 30, 100, 90});
    CellAt(*table, 0, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 2, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 3, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    auto group = GroupCaption(frame, f.PdfCaptionFont, 100, 90);
    auto columns = ScoreColumns(100.0 / 6, 18);
    const auto labels = ScoreLabels("Text");
    for (int c = 0; c < 11; ++c)
        CellAt(*columns, c, 0)
            .AddText(Caption(frame, labels[static_cast<std::size_t>(c)]), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*group, 0, 2), columns);
    PlaceItem(CellAt(*table, 4, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpaced(state, table);
    state.studentRow = 1;
}

void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfBoldFont.size = f.PdfNavyFont.size = 5;
    pdf::RenderTable& table = ListTable(state);
    const int r = state.studentRow;
    const int id = frame.fields.StudentId;
    const FrameItem* cls = frame.item("ClassNameText");
    CellAt(table, 0, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(table, 1, r)
        .AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center,
                 ClassAnalysisLink(cls != nullptr ? cls->caption : u""));
    pdf::RenderCell& number = CellAt(table, 2, r);
    number.AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    number.linkName = StudentRowAnchor(id);
    CellAt(table, 3, r)
        .AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left, ReportCardAnchor(id));
    auto scores = ScoreColumns(100.0 / 6, 18);
    if (const GridModel* g = frame.grid("ScoresGrid")) {
        for (int c = 0; c < 11; ++c) {
            const int source = kYgsRowColumns[c];
            pdf::Font first = f.PdfBoldFont;
            first.color = ToRgb(g->colorOf(source, 0));
            CellAt(*scores, c, 0).AddText(Utf8(g->text(source, 0)), first, pdf::Align::Center);
            CellAt(*scores, c, 1).AddText(Utf8(g->text(source, 1)), f.PdfBoldFont, pdf::Align::Center);
        }
    }
    PlaceItem(CellAt(table, 4, r), scores);
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

} // namespace zembrik
