#include "exports/pdf_combined/full_report_tables.h"

#include "exports/pdf_combined/combined_result_tables.h"

#include "exports/pdf_screen/exam_stats_table.h"
#include "exports/pdf_screen/frame_pictures.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include <optional>

namespace zembrik {

namespace {

constexpr const char* kChoices[] = {"A", "B", "C", "D", "E"};

std::shared_ptr<pdf::RenderTable> Table(std::vector<double> widthsMm)
{
    std::vector<double> points;
    for (double w : widthsMm) points.push_back(Mm(w));
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    return t;
}

// A choice label in its own font and colour at the plain font's size.
void WriteChoice(pdf::RenderTable& t, int col, int row, const FrameModel& frame, const std::string& name, double size)
{
    if (const FrameItem* item = frame.item(name))
        CellAt(t, col, row).AddText(Utf8(item->caption), LabelFont(*item, size), pdf::Align::Center);
}

pdf::RenderTable& OpenTable(PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A row without its heading");
    return *state.listTable;
}

std::string ComboText(const FrameModel& frame, std::string_view name)
{
    const FrameItem* combo = frame.item(name);
    if (combo == nullptr) return {};
    if (!combo->caption.empty()) return Utf8(combo->caption);
    const auto index = static_cast<std::size_t>(combo->itemIndex);
    return combo->itemIndex >= 0 && index < combo->items.size() ? Utf8(combo->items[index]) : std::string();
}

// The score list's columns: school and class when the frame shows them.
struct ScoreLayout {
    bool school = false, klass = false;
    std::vector<double> listMm;
    double areaMm = 0;
    int areaColumn = 0;
};

ScoreLayout ScoreLayoutOf(const FrameModel& frame)
{
    ScoreLayout l;
    l.school = ItemVisible(frame, "SchoolNameText");
    l.klass = ItemVisible(frame, "ClassNameText");
    if (l.school) {
        l.listMm = {30, 20, 20, 20, 200};
        l.areaMm = 170;
        l.areaColumn = 4;
    } else if (l.klass) {
        l.listMm = {20, 20, 20, 230};
        l.areaMm = 200;
        l.areaColumn = 3;
    } else {
        l.listMm = {20, 20, 250};
        l.areaMm = 220;
        l.areaColumn = 2;
    }
    return l;
}

std::string GridText(const FrameModel& frame, int col, int row)
{
    const GridModel* g = frame.grid("ScoresGrid");
    return g == nullptr ? std::string() : Utf8(g->text(col, row));
}

pdf::Rgb GridColour(const FrameModel& frame, int col, int row)
{
    const GridModel* g = frame.grid("ScoresGrid");
    return ToRgb(g == nullptr ? colours::kBlack : g->colorOf(col, row));
}

// Points: `first` millimetres, then `shares` columns each the area's points
// divided evenly, truncated.
std::shared_ptr<pdf::RenderTable> PointShares(std::optional<double> firstMm, double areaMm, int shares)
{
    std::vector<double> points;
    if (firstMm) points.push_back(Mm(*firstMm));
    const int each = Mm(areaMm) / shares;
    points.insert(points.end(), static_cast<std::size_t>(shares), each);
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    return t;
}

std::shared_ptr<pdf::RenderTable> GroupCaption(const FrameModel& frame, std::vector<double> widthsMm,
                                               const pdf::Font& font)
{
    auto t = Table(std::move(widthsMm));
    CellAt(*t, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
    CellAt(*t, 1, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
    CellAt(*t, 0, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
    CellAt(*t, 1, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
    return t;
}

void AppendSpaced(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, std::move(table));
}

// Row `row` of a score table: the first value in bold, coloured as the
// screen shows it when `colourFirst`; the rest in `rest`.
void ScoreRow(pdf::RenderTable& t, const FrameModel& frame, int row, int n, const pdf::Font& bold,
              const pdf::Font& rest, bool colourFirst)
{
    pdf::Font first = bold;
    if (colourFirst) first.color = GridColour(frame, 0, 0);
    CellAt(t, 0, row).AddText(GridText(frame, 0, row), first, pdf::Align::Center);
    for (int c = 1; c <= n + 1; ++c) CellAt(t, c, row).AddText(GridText(frame, c, row), rest, pdf::Align::Center);
}

} // namespace

void AddFullDifficultyCaption(const FrameModel& frame, PdfExportState& state)
{
    const pdf::PdfFontSet& f = state.fonts;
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
    for (const GaugeModel& g : frame.gauges)
        if (SameNameIgnoringCase(g.name, "QDiff") && g.w > 0 && g.h > 0)
            gauge.AddItem(0, 0, FramePicture(frame, g.x, g.y, g.w, g.h));
    CellAt(t, 8, r).AddText(Caption(frame, "QDiffTxt"), f.PdfTextFont, pdf::Align::Center);
    RowAt(t, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddFullExamStats(const FrameModel& frame, PdfExportState& state)
{
    auto table = BuildExamStatsTable(frame, state.fonts);
    PlaceItem(state.NextLayoutRow(), table);
    state.listTable = table;
}

void AddFullScoreStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    FontSizes sizes({&f.PdfCaptionFont, &f.PdfTextFont}, 3);
    const ScoreLayout l = ScoreLayoutOf(frame);
    const int n = state.scoreColumns;
    auto list = Table(l.listMm);
    list->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    int col = 0;
    if (l.school) CellAt(*list, col++, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    if (l.klass) CellAt(*list, col++, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*list, col++, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*list, col, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    auto caption = GroupCaption(frame, {30, l.areaMm}, f.PdfCaptionFont);
    CellAt(*caption, 0, 2).AddText(Caption(frame, "Score_Text"), f.PdfCaptionFont, pdf::Align::Center);
    auto lessons = PointShares(std::nullopt, l.areaMm, n + 1);
    for (int c = 0; c <= n; ++c)
        CellAt(*lessons, c, 0).AddText(GridText(frame, c, 0), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*caption, 1, 2), lessons);
    PlaceItem(CellAt(*list, l.areaColumn, 0), caption);
    RowAt(*list, 0).bgColor = kShadeCaption;
    AppendSpaced(state, list);
    state.listTable = list;
    state.studentRow = 1;
}

void AddFullScoreStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    FontSizes sizes({&f.PdfBoldFont, &f.PdfTextFont, &f.PdfCaptionFont}, 3);
    pdf::RenderTable& list = OpenTable(state);
    const int r = state.studentRow;
    const ScoreLayout l = ScoreLayoutOf(frame);
    const int n = state.scoreColumns;
    int col = 0;
    if (l.school) CellAt(list, col++, r).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    if (l.klass) CellAt(list, col++, r).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(list, col++, r).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(list, col, r).AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
    auto scores = PointShares(30, l.areaMm, n + 1);
    ScoreRow(*scores, frame, 0, n, f.PdfBoldFont, f.PdfTextFont, true);
    ScoreRow(*scores, frame, 1, n, f.PdfBoldFont, f.PdfTextFont, false);
    if (state.options.AllowPercentageNets != 0) ScoreRow(*scores, frame, 2, n, f.PdfBoldFont, f.PdfTextFont, false);
    PlaceItem(CellAt(list, l.areaColumn, r), scores);
    RowAt(list, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

void AddFullScoreAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    FontSizes sizes({&f.PdfCaptionFont, &f.PdfTextFont}, 3);
    const int n = state.scoreColumns;
    auto table = Table({30, 20, 240});
    table->padding = MmPadding(0.5, 1.5, 0.5, 1.5);
    CellAt(*table, 0, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Center);
    auto caption = GroupCaption(frame, {30, 210}, f.PdfCaptionFont);
    std::vector<double> lessonMm{30};
    lessonMm.insert(lessonMm.end(), static_cast<std::size_t>(n + 1), 210.0 / (n + 1));
    auto lessons = Table(lessonMm);
    CellAt(*lessons, 0, 0).AddText(Caption(frame, "Score_Text"), f.PdfCaptionFont, pdf::Align::Center);
    for (int c = 0; c <= n; ++c)
        CellAt(*lessons, c + 1, 0).AddText(GridText(frame, c, 0), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*caption, 0, 2), lessons);
    PlaceItem(CellAt(*table, 2, 0), caption);
    RowAt(*table, 0).bgColor = kShadeCaption;
    AppendSpaced(state, table);
    state.listTable = table;
    state.averagesRow = 1;
}

void AddFullScoreAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    FontSizes sizes({&f.PdfBoldFont, &f.PdfTextFont}, 3);
    pdf::RenderTable& table = OpenTable(state);
    const int r = state.averagesRow;
    const int n = state.scoreColumns;
    CellAt(table, 0, r).AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    std::vector<double> widthsMm{30};
    widthsMm.insert(widthsMm.end(), static_cast<std::size_t>(n + 1), 210.0 / (n + 1));
    auto scores = Table(widthsMm);
    ScoreRow(*scores, frame, 0, n, f.PdfBoldFont, f.PdfTextFont, true);
    ScoreRow(*scores, frame, 1, n, f.PdfBoldFont, f.PdfBoldFont, false);
    PlaceItem(CellAt(table, 2, r), scores);
    const FrameItem* name = frame.item("ItemNameTxt");
    const bool grey = name == nullptr || name->background == colours::kBlack || name->background == colours::kBtnFace;
    RowAt(table, r).bgColor = grey ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

} // namespace zembrik
