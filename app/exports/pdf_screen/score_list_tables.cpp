#include "exports/pdf_screen/score_list_tables.h"

#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

#include <optional>

namespace zembrik {

FontSizes::FontSizes(std::initializer_list<pdf::Font*> fonts, double size)
{
    for (pdf::Font* f : fonts) {
        kept_.emplace_back(f, f->size);
        f->size = size;
    }
}

FontSizes::~FontSizes()
{
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) it->first->size = it->second;
}

std::string StudentRowAnchor(int studentId) { return Joined({"school_report_", std::to_string(studentId)}); }
std::string ReportCardAnchor(int studentId) { return Joined({"grade_report_", std::to_string(studentId)}); }
std::string SchoolItemsLink(std::u16string_view schoolName)
{
    return Joined({Utf8(GetText("NoForm", "ReportItems", 26)), Utf8(schoolName)});
}

namespace {

// Kind 4 keeps the small sizes for the rest of the export; the others set
// their own and give them back.
double SizeFor(const PdfExportState& state, double portrait) { return state.landscape ? 3 : portrait; }

struct ScopedSizes {
    ScopedSizes(PdfExportState& state, std::initializer_list<pdf::Font*> fonts, double portrait)
    {
        if (state.kind == 4) {
            pdf::SetSmallPdfFontSizes(state.fonts);
            return;
        }
        sizes.emplace(fonts, SizeFor(state, portrait));
    }
    std::optional<FontSizes> sizes;
};

void Dress(pdf::RenderTable& t)
{
    t.border = -1;
    t.hasHeader = true;
}

std::shared_ptr<pdf::RenderTable> Nested(std::vector<double> points)
{
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    Dress(*t);
    return t;
}

// b points, then `shares` equal shares of `c` points, each truncated.
std::vector<double> Shares(double b, double c, int shares)
{
    std::vector<double> w{b};
    for (int i = 0; i < shares; ++i) w.push_back(static_cast<int>(c / shares));
    return w;
}

std::string GridText(const FrameModel& frame, int col, int row)
{
    const GridModel* g = frame.grid("ScoresGrid");
    return g == nullptr ? std::string() : Utf8(g->text(col, row));
}

FrameColor GridColour(const FrameModel& frame, int col, int row)
{
    const GridModel* g = frame.grid("ScoresGrid");
    return g == nullptr ? colours::kBlack : g->colorOf(col, row);
}

int GridRows(const FrameModel& frame)
{
    const GridModel* g = frame.grid("ScoresGrid");
    return g == nullptr ? 0 : g->rowCount();
}

// The group caption: score type and lessons over their explanations.
std::shared_ptr<pdf::RenderTable> GroupCaption(const FrameModel& frame, const pdf::Font& font, double b, double c)
{
    auto t = Nested({b, c});
    CellAt(*t, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
    CellAt(*t, 1, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
    CellAt(*t, 0, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
    CellAt(*t, 1, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
    return t;
}

// Row `row` of a value table: cell 0 in the bold font coloured as the
// screen shows it, the rest in `rest`.
void ValueRow(pdf::RenderTable& t, const FrameModel& frame, int row, int n, pdf::Font bold, const pdf::Font& rest,
              bool colourFirst)
{
    if (colourFirst) bold.color = ToRgb(GridColour(frame, 0, 0));
    CellAt(t, 0, row).AddText(GridText(frame, 0, row), bold, pdf::Align::Center);
    for (int c = 1; c <= n + 1; ++c) CellAt(t, c, row).AddText(GridText(frame, c, row), rest, pdf::Align::Center);
}

struct StudentColumns {
    bool school = false, klass = false;
    std::vector<double> widthsMm;
    double b = 0, c = 0; // millimetres
};

StudentColumns StudentColumnsOf(const FrameModel& frame, bool landscape)
{
    StudentColumns s;
    s.school = ItemVisible(frame, "SchoolNameText");
    s.klass = ItemVisible(frame, "ClassNameText");
    if (s.school && s.klass) {
        s.widthsMm = landscape ? std::vector<double>{30, 20, 20, 20, 200} : std::vector<double>{30, 10, 10, 25, 125};
        s.b = landscape ? 30 : 25;
        s.c = landscape ? 170 : 100;
    } else if (s.klass || s.school) {
        s.widthsMm = landscape ? std::vector<double>{20, 20, 20, 230} : std::vector<double>{15, 15, 30, 140};
        s.b = 30;
        s.c = landscape ? 200 : 110;
    } else {
        s.widthsMm = landscape ? std::vector<double>{20, 20, 250} : std::vector<double>{20, 30, 150};
        s.b = 30;
        s.c = landscape ? 220 : 120;
    }
    return s;
}

std::shared_ptr<pdf::RenderTable> OuterTable(const std::vector<double>& widthsMm)
{
    return HeadedTable(widthsMm, MmPadding(0.5, 1.5, 0.5, 1.5));
}

} // namespace

void AddScoreAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont}, 5);
    const int n = state.scoreColumns;
    const double values = state.landscape ? 210 : 110;
    auto table = state.landscape ? OuterTable({30, 20, 240}) : OuterTable({50, 10, 140});
    CellAt(*table, 0, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Center);
    auto group = GroupCaption(frame, f.PdfCaptionFont, Mm(30), Mm(values));
    std::vector<double> shares{static_cast<double>(Mm(30))};
    for (int i = 0; i <= n; ++i) shares.push_back(Mm(values / (n + 1)));
    auto columns = Nested(shares);
    CellAt(*columns, 0, 0).AddText(Caption(frame, "Score_Text"), f.PdfCaptionFont, pdf::Align::Center);
    for (int c = 0; c <= n; ++c)
        CellAt(*columns, c + 1, 0).AddText(GridText(frame, c, 0), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*group, 0, 2), columns);
    PlaceItem(CellAt(*table, 2, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, table);
    state.listTable = table;
    state.averagesRow = 1;
}

void AddScoreAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfBoldFont, &f.PdfTextFont, &f.PdfCaptionFont, &f.PdfNavyFont, &f.PdfNavyBoldFont},
                      5);
    pdf::RenderTable& table = OpenListTable(state);
    const int r = state.averagesRow;
    const int n = state.scoreColumns;
    const double values = state.landscape ? 210 : 110;
    const std::string name = Caption(frame, "ItemNameTxt");
    // Level 0 is a class's row, 1 a school's; the institution's bundle
    // leads from a school to its text items, the school's from a class.
    if (state.bundle && state.kind == 15 && frame.fields.ItemType == 1) {
        const FrameItem* item = frame.item("ItemNameTxt");
        CellAt(table, 0, r)
            .AddText(name, f.PdfNavyBoldFont, pdf::Align::Left, SchoolItemsLink(item != nullptr ? item->caption : u""));
    } else if (state.bundle && state.kind != 15 && frame.fields.ItemType == 0) {
        const FrameItem* item = frame.item("ItemNameTxt");
        CellAt(table, 0, r)
            .AddText(name, f.PdfNavyBoldFont, pdf::Align::Left,
                     ClassAnalysisLink(item != nullptr ? item->caption : u""));
    } else {
        CellAt(table, 0, r).AddText(name, f.PdfBoldFont, pdf::Align::Left);
    }
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    std::vector<double> shares{static_cast<double>(Mm(30))};
    for (int i = 0; i <= n; ++i) shares.push_back(Mm(values / (n + 1)));
    auto cells = Nested(shares);
    ValueRow(*cells, frame, 0, n, f.PdfBoldFont, f.PdfTextFont, true);
    ValueRow(*cells, frame, 1, n, f.PdfBoldFont, f.PdfBoldFont, false);
    PlaceItem(CellAt(table, 2, r), cells);
    // The screen shades a row with the button face, a system colour.
    const FrameItem* label = frame.item("ItemNameTxt");
    const bool system = label == nullptr || label->background == colours::kBtnFace;
    RowAt(table, r).bgColor = system ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

void AddScoreStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont}, 4);
    const int n = state.scoreColumns;
    const StudentColumns cols = StudentColumnsOf(frame, state.landscape);
    auto table = OuterTable(cols.widthsMm);
    int col = 0;
    if (cols.school)
        CellAt(*table, col++, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    if (cols.klass)
        CellAt(*table, col++, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, col++, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, col++, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    const double b = Mm(cols.b), c = Mm(cols.c);
    auto group = GroupCaption(frame, f.PdfCaptionFont, b, c);
    CellAt(*group, 0, 2).AddText(Caption(frame, "Score_Text"), f.PdfCaptionFont, pdf::Align::Center);
    std::vector<double> shares = Shares(0, c, n + 1);
    shares.erase(shares.begin());
    auto columns = Nested(shares);
    for (int k = 0; k <= n; ++k)
        CellAt(*columns, k, 0).AddText(GridText(frame, k, 0), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*group, 1, 2), columns);
    PlaceItem(CellAt(*table, col, 0), group);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, table);
    state.listTable = table;
    state.studentRow = 1;
}

void AddScoreStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfBoldFont, &f.PdfCaptionFont, &f.PdfTextFont, &f.PdfNavyFont}, 5);
    pdf::RenderTable& table = OpenListTable(state);
    const int r = state.studentRow;
    const int n = state.scoreColumns;
    const StudentColumns cols = StudentColumnsOf(frame, state.landscape);
    const int id = frame.fields.StudentId;
    int col = 0;
    if (cols.school) {
        pdf::RenderCell& cell = CellAt(table, col++, r);
        if (state.bundle && state.kind == 15) {
            const FrameItem* item = frame.item("SchoolNameText");
            cell.AddText(Caption(frame, "SchoolNameText"), f.PdfNavyFont, pdf::Align::Left,
                         SchoolItemsLink(item != nullptr ? item->caption : u""));
        } else {
            cell.AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
        }
    }
    if (cols.klass) {
        if (state.bundle && state.kind != 15) {
            const FrameItem* item = frame.item("ClassNameText");
            CellAt(table, col++, r)
                .AddText(Caption(frame, "ClassNameText"), f.PdfNavyFont, pdf::Align::Center,
                         ClassAnalysisLink(item != nullptr ? item->caption : u""));
        } else {
            CellAt(table, col++, r).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
        }
    }
    CellAt(table, col++, r).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    pdf::RenderCell& name = CellAt(table, col++, r);
    if (state.bundle) {
        name.AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left, ReportCardAnchor(id));
        name.linkName = StudentRowAnchor(id);
    } else {
        name.AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
    }
    const double b = Mm(cols.b), c = Mm(cols.c);
    auto cells = Nested(Shares(b, c, n + 1));
    ValueRow(*cells, frame, 0, n, f.PdfBoldFont, f.PdfTextFont, true);
    ValueRow(*cells, frame, 1, n, f.PdfBoldFont, f.PdfTextFont, false);
    // A third grid row holds the percentages the options ask for.
    if (GridRows(frame) >= 3) {
        pdf::Font bold = f.PdfBoldFont, text = f.PdfTextFont;
        bold.size = text.size = 3;
        ValueRow(*cells, frame, 2, n, bold, text, false);
    }
    PlaceItem(CellAt(table, col, r), cells);
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

} // namespace zembrik
