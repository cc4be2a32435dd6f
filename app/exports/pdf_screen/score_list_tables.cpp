/*
 * Builds the score lists of groups and of pupils, splitting a list too wide for the page into
 * bands, which are separate tables that repeat the key columns. A caption function makes and
 * places the bands, records them in the state and sets the row counter to 1. Each row function
 * then works out the same bands again, checks them against the open ones and writes one row into
 * each at the same index. Since the tables are already placed, rows reach the document through the
 * shared pointers. A caption must therefore come before its rows, and the column count must not
 * change between them.
 */
#include "exports/pdf_screen/score_list_tables.h"

#include "exports/pdf_screen/column_bands.h"
#include "exports/pdf_screen/title_block.h"

#include "model/ui_text_tables.h"

#include <optional>

namespace zembrik {

// Changes the fonts in place and remembers their addresses, so the fonts must outlive this object
// and whatever runs in its scope sees the new size.
FontSizes::FontSizes(std::initializer_list<pdf::Font*> fonts, double size)
{
    for (pdf::Font* f : fonts) {
        kept_.emplace_back(f, f->size);
        f->size = size;
    }
}

FontSizes::~FontSizes()
{
    // Undone in reverse so that a font listed twice ends at its first size: one at 8 set to 5
    // twice is kept as 8, then 5, and going backwards writes 5 and finally 8.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) it->first->size = it->second;
}

// A link and its destination must carry the same text, so both ends are made by these functions
// from the student's id. In a bundle the list's row is named by the first and leads to the second;
// the card is named by the second and leads back to the first.
std::string StudentRowAnchor(int studentId) { return Joined({"school_report_", std::to_string(studentId)}); }
std::string ReportCardAnchor(int studentId) { return Joined({"grade_report_", std::to_string(studentId)}); }
std::string SchoolItemsLink(std::u16string_view schoolName)
{
    return Joined({Utf8(GetText("NoForm", "ReportItems", 26)), Utf8(schoolName)});
}

namespace {

// Kind 4 keeps its sizes for the rest of the export; the others set their
// own and give them back.
struct ScopedSizes {
    // The fonts passed must be those the calling function writes with, because a font left out
    // keeps whatever size it had.
    ScopedSizes(PdfExportState& state, std::initializer_list<pdf::Font*> fonts)
    {
        if (state.kind == 4) {
            for (pdf::Font* f : fonts) f->size = kReadablePoints;
            return;
        }
        sizes.emplace(fonts, kReadablePoints);
    }
    // Stays empty for kind 4, so nothing is restored there; otherwise its destructor gives the
    // sizes back when the caller returns.
    std::optional<FontSizes> sizes;
};

// Widths at the readable floor in DejaVu Sans Bold, in millimetres: the
// score over its ranks ("067.123", "12-345-1234"); a group's right, wrong
// and blank shares ("33.3-33.3-33.3"); a pupil's net over its counts
// ("12.00 [0.25]" on one line, "100-20-40").
constexpr double kScoreMm = 19;
constexpr double kAverageLessonMm = 23;
constexpr double kStudentLessonMm = 17;
// The key columns each band repeats: a group's name and participants; a
// pupil's school, class, number and name.
constexpr double kGroupNameMm = 32, kParticipantsMm = 14;
constexpr double kSchoolMm = 30, kClassMm = 11, kNumberMm = 12, kNameMm = 36;
// The outer tables' cells, left and right.
constexpr double kCellPaddingMm = 0.5;

void Dress(pdf::RenderTable& t)
{
    t.border = -1;
    t.hasHeader = true;
}

std::shared_ptr<pdf::RenderTable> Nested(const std::vector<double>& widthsMm)
{
    // Figures side by side keep a point apart.
    auto t = HeadedTable(widthsMm, MmPadding(0.5, 0, 0.5, 0));
    Dress(*t);
    return t;
}

// A frame without the grid yields empty text, so its row still takes its place in the list with
// blank figures.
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

// The value columns of a list: the score (0), then the lessons (1 to n + 1),
// each band holding some of them beside the key columns.
struct ListBands {
    // Widths of the columns that every band repeats, left to right; the values come in one further
    // column after them.
    std::vector<double> keysMm;
    std::vector<std::vector<int>> columns;
    double lessonMm = 0;
    double WidthMm(int column) const { return column == 0 ? kScoreMm : lessonMm; }
    std::vector<double> WidthsMm(const std::vector<int>& band) const
    {
        std::vector<double> w;
        w.reserve(band.size());
        for (int c : band) w.push_back(WidthMm(c));
        return w;
    }
    double SumMm(const std::vector<int>& band) const
    {
        double sum = 0;
        for (int c : band) sum += WidthMm(c);
        return sum;
    }
    // The band's table: the key columns, then one holding its values.
    std::shared_ptr<pdf::RenderTable> Table(const std::vector<int>& band) const
    {
        std::vector<double> widths = keysMm;
        // The nested table of values needs its full width inside the cell's side paddings, so both
        // are added. A pupil band with the score and three lessons takes 19 + 3 * 17 = 70 mm, and
        // its column 71 mm.
        widths.push_back(SumMm(band) + 2 * kCellPaddingMm);
        return HeadedTable(widths, MmPadding(kCellPaddingMm, 1.5, kCellPaddingMm, 1.5));
    }
};

ListBands BandsOf(std::vector<double> keysMm, double lessonMm, const PdfExportState& state)
{
    ListBands b;
    b.keysMm = std::move(keysMm);
    b.lessonMm = lessonMm;
    std::vector<double> widths;
    // There are scoreColumns + 2 value columns: with scoreColumns at 5 they run from 0, the score,
    // to 6, the last lesson.
    for (int c = 0; c <= state.scoreColumns + 1; ++c) widths.push_back(b.WidthMm(c));
    double keys = 0;
    for (double k : b.keysMm) keys += k;
    // The page width is reduced by the same two paddings that Table adds to the value column;
    // otherwise a full band would come out 1 mm too wide.
    b.columns = PdfColumnBands(keys, widths, ContentWidthMm(state) - 2 * kCellPaddingMm);
    return b;
}

ListBands AverageBands(const PdfExportState& state)
{
    return BandsOf({kGroupNameMm, kParticipantsMm}, kAverageLessonMm, state);
}

struct StudentKeys {
    bool school = false, klass = false;
};

// Read from each frame by itself, for the heading as for the rows. Both must show the same items,
// or a row's cells would fall under other headings.
StudentKeys StudentKeysOf(const FrameModel& frame)
{
    return {ItemVisible(frame, "SchoolNameText"), ItemVisible(frame, "ClassNameText")};
}

// The keys shown decide how much room the values get: all four take 30 + 11 + 12 + 36 = 89 mm,
// number and name alone 48 mm. Hiding a key can therefore also change the number of bands.
ListBands StudentBands(const StudentKeys& keys, const PdfExportState& state)
{
    std::vector<double> widths;
    if (keys.school) widths.push_back(kSchoolMm);
    if (keys.klass) widths.push_back(kClassMm);
    widths.push_back(kNumberMm);
    widths.push_back(kNameMm);
    return BandsOf(std::move(widths), kStudentLessonMm, state);
}

// The band's caption: the score type and the lessons, each over its
// explanation and its columns' captions, as far as the band holds them.
std::shared_ptr<pdf::RenderTable> BandCaption(const FrameModel& frame, const ListBands& bands,
                                              const std::vector<int>& band, const pdf::Font& font)
{
    std::vector<int> lessons;
    for (int c : band)
        if (c > 0) lessons.push_back(c);
    // The score is value column 0 and comes first when a band has it. A later band has lessons
    // only, so its lesson part moves to the caption's first column.
    const bool score = !band.empty() && band.front() == 0;
    std::vector<double> parts;
    if (score) parts.push_back(kScoreMm);
    if (!lessons.empty()) parts.push_back(bands.SumMm(lessons));
    auto t = Nested(parts);
    int col = 0;
    if (score) {
        CellAt(*t, col, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), font, pdf::Align::Center);
        CellAt(*t, col, 1).AddText(Caption(frame, "ScoreTypeExp"), font, pdf::Align::Center);
        CellAt(*t, col, 2).AddText(Caption(frame, "Score_Text"), font, pdf::Align::Center);
        ++col;
    }
    if (!lessons.empty()) {
        CellAt(*t, col, 0).AddText(Caption(frame, "BasicLessonsText"), font, pdf::Align::Center);
        CellAt(*t, col, 1).AddText(Caption(frame, "BasicLessonsExp"), font, pdf::Align::Center);
        // The heading's grid has no score column, so it runs one behind the grids of the rows:
        // lesson column 3 finds its caption in column 2 here but its figures in column 3 there.
        auto captions = Nested(bands.WidthsMm(lessons));
        // The heading's grid holds the lessons' captions from its first column.
        for (std::size_t k = 0; k < lessons.size(); ++k)
            CellAt(*captions, static_cast<int>(k), 0)
                .AddText(GridText(frame, lessons[k] - 1, 0), font, pdf::Align::Center);
        PlaceItem(CellAt(*t, col, 2), captions);
    }
    return t;
}

// Row `row` of the band's values: the score in the bold font coloured as the
// screen shows it, the rest in `rest`.
void ValueRow(pdf::RenderTable& t, const FrameModel& frame, int row, const std::vector<int>& band, pdf::Font bold,
              const pdf::Font& rest, bool colourScore)
{
    // The colour comes from the grid's first cell whichever row is written. The font is a copy, so
    // the state's bold font keeps its own colour.
    if (colourScore) bold.color = ToRgb(GridColour(frame, 0, 0));
    for (std::size_t i = 0; i < band.size(); ++i) {
        const int c = band[i];
        // The place in the table is the position within the band, while the grid is read by the
        // value column itself: in a band of columns 4, 5 and 6, grid column 4 goes to table column
        // 0.
        CellAt(t, static_cast<int>(i), row).AddText(GridText(frame, c, row), c == 0 ? bold : rest, pdf::Align::Center);
    }
}

// The bands a heading opened, as many as this row's; a row without one is an error.
const std::vector<std::shared_ptr<pdf::RenderTable>>& OpenBands(const PdfExportState& state, const ListBands& bands)
{
    const auto& tables = OpenListBands(state);
    // Equal counts let the row functions use one index for both the open tables and the bands'
    // columns. Only the number is compared, not which columns each band holds.
    if (tables.size() != bands.columns.size()) throw PdfExportError("A score row of other bands than its heading");
    return tables;
}

} // namespace

void PlaceListBands(PdfExportState& state, std::vector<std::shared_ptr<pdf::RenderTable>> tables)
{
    // Needs at least one table, since front is read below.
    for (const auto& t : tables) PlaceSpacedTable(state, t);
    // Must be read before the move, which leaves the vector without its tables.
    state.listTable = tables.front();
    state.listBands = std::move(tables);
}

const std::vector<std::shared_ptr<pdf::RenderTable>>& OpenListBands(const PdfExportState& state)
{
    OpenListTable(state);
    // The bands are current only while the first of them is also the open list table. Once
    // something else has become the list table, a late row is stopped here instead of being added
    // to the old list.
    if (state.listBands.empty() || state.listBands.front() != state.listTable)
        throw PdfExportError("A score row without its heading");
    return state.listBands;
}

void AddScoreAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont});
    const ListBands bands = AverageBands(state);
    std::vector<std::shared_ptr<pdf::RenderTable>> tables;
    for (const std::vector<int>& band : bands.columns) {
        auto table = bands.Table(band);
        CellAt(*table, 0, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
        CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Center);
        PlaceItem(CellAt(*table, 2, 0), BandCaption(frame, bands, band, f.PdfCaptionFont));
        RowAt(*table, 0).bgColor = kShadeCaption;
        tables.push_back(std::move(table));
    }
    PlaceListBands(state, std::move(tables));
    // Row 0 is the heading, so the first group goes to row 1.
    state.averagesRow = 1;
}

// Writes one group into each open band, at the same row index so that its parts line up across the
// bands. Name and participants are repeated, and the values come from the grid's first two rows.
void AddScoreAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfBoldFont, &f.PdfTextFont, &f.PdfCaptionFont, &f.PdfNavyFont, &f.PdfNavyBoldFont});
    const ListBands bands = AverageBands(state);
    const auto& tables = OpenBands(state, bands);
    const int r = state.averagesRow;
    const std::string name = Caption(frame, "ItemNameTxt");
    const FrameItem* item = frame.item("ItemNameTxt");
    // Links are made from the item's own caption, not from the text converted for display; a
    // missing item gives an empty name.
    const std::u16string itemName = item != nullptr ? item->caption : u"";
    // The screen shades a row with the button face, a system colour.
    const bool system = item == nullptr || item->background == colours::kBtnFace;
    for (std::size_t b = 0; b < tables.size(); ++b) {
        pdf::RenderTable& table = *tables[b];
        // Level 0 is a class's row, 1 a school's; the institution's bundle
        // leads from a school to its text items, the school's from a class.
        if (state.bundle && state.kind == 15 && frame.fields.ItemType == 1)
            CellAt(table, 0, r).AddText(name, f.PdfNavyBoldFont, pdf::Align::Left, SchoolItemsLink(itemName));
        else if (state.bundle && state.kind != 15 && frame.fields.ItemType == 0)
            CellAt(table, 0, r).AddText(name, f.PdfNavyBoldFont, pdf::Align::Left, ClassAnalysisLink(itemName));
        else
            CellAt(table, 0, r).AddText(name, f.PdfBoldFont, pdf::Align::Left);
        CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
        const std::vector<int>& band = bands.columns[b];
        auto cells = Nested(bands.WidthsMm(band));
        // The upper line has the score in its screen colour and the lessons in the text font; the
        // lower is bold throughout and takes no colour from the grid.
        ValueRow(*cells, frame, 0, band, f.PdfBoldFont, f.PdfTextFont, true);
        ValueRow(*cells, frame, 1, band, f.PdfBoldFont, f.PdfBoldFont, false);
        PlaceItem(CellAt(table, 2, r), cells);
        RowAt(table, r).bgColor = system ? kShadeGrey : kShadeWhite;
    }
    // Advanced once after all the bands, because they share the counter; moving it inside the loop
    // would set each band a row lower than the one before.
    ++state.averagesRow;
}

void AddScoreStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfCaptionFont, &f.PdfTextFont});
    // The keys come from the heading's own frame and fix both the columns written here and the
    // widths behind the bands.
    const StudentKeys keys = StudentKeysOf(frame);
    const ListBands bands = StudentBands(keys, state);
    std::vector<std::shared_ptr<pdf::RenderTable>> tables;
    for (const std::vector<int>& band : bands.columns) {
        auto table = bands.Table(band);
        int col = 0;
        if (keys.school)
            CellAt(*table, col++, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
        if (keys.klass)
            CellAt(*table, col++, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
        CellAt(*table, col++, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
        CellAt(*table, col++, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
        // By now col equals the number of keys shown, which is the index of the value column: 4
        // with school and class, 2 with neither.
        PlaceItem(CellAt(*table, col, 0), BandCaption(frame, bands, band, f.PdfCaptionFont));
        RowAt(*table, 0).bgColor = kShadeCaption;
        tables.push_back(std::move(table));
    }
    PlaceListBands(state, std::move(tables));
    // Starts the pupils below the new heading; without it a second list would continue at the
    // first one's row.
    state.studentRow = 1;
}

// Follows the heading's column order, skipping the same hidden keys, and writes the pupil into
// each band. In a bundle the name leads to the pupil's card, and the school or class, depending on
// the kind, to its own pages; elsewhere they are plain text.
void AddScoreStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    ScopedSizes sizes(state, {&f.PdfBoldFont, &f.PdfCaptionFont, &f.PdfTextFont, &f.PdfNavyFont});
    const StudentKeys keys = StudentKeysOf(frame);
    const ListBands bands = StudentBands(keys, state);
    const auto& tables = OpenBands(state, bands);
    const int r = state.studentRow;
    // Both the link to the card and the row's own destination are made from this id, so it must be
    // the id that the card's header carries.
    const int id = frame.fields.StudentId;
    const FrameItem* schoolItem = frame.item("SchoolNameText");
    const FrameItem* classItem = frame.item("ClassNameText");
    for (std::size_t b = 0; b < tables.size(); ++b) {
        pdf::RenderTable& table = *tables[b];
        int col = 0;
        if (keys.school) {
            pdf::RenderCell& cell = CellAt(table, col++, r);
            if (state.bundle && state.kind == 15)
                cell.AddText(Caption(frame, "SchoolNameText"), f.PdfNavyFont, pdf::Align::Left,
                             SchoolItemsLink(schoolItem != nullptr ? schoolItem->caption : u""));
            else
                cell.AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
        }
        if (keys.klass) {
            pdf::RenderCell& cell = CellAt(table, col++, r);
            if (state.bundle && state.kind != 15)
                cell.AddText(Caption(frame, "ClassNameText"), f.PdfNavyFont, pdf::Align::Center,
                             ClassAnalysisLink(classItem != nullptr ? classItem->caption : u""));
            else
                cell.AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
        }
        CellAt(table, col++, r).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
        pdf::RenderCell& name = CellAt(table, col++, r);
        if (state.bundle) {
            name.AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left, ReportCardAnchor(id));
            // The row's destination is its first band.
            if (b == 0) name.linkName = StudentRowAnchor(id);
        } else {
            name.AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
        }
        const std::vector<int>& band = bands.columns[b];
        // The values sit in a table of their own inside one cell, so a pupil's two or three lines
        // share a single row, shade and set of key cells.
        auto cells = Nested(bands.WidthsMm(band));
        ValueRow(*cells, frame, 0, band, f.PdfBoldFont, f.PdfTextFont, true);
        ValueRow(*cells, frame, 1, band, f.PdfBoldFont, f.PdfTextFont, false);
        // A third grid row holds the percentages the options ask for.
        if (GridRows(frame) >= 3) ValueRow(*cells, frame, 2, band, f.PdfBoldFont, f.PdfTextFont, false);
        PlaceItem(CellAt(table, col, r), cells);
        // The shade follows the row number, so a pupil has the same shade in every band: row 1 is
        // white, row 2 grey.
        RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    }
    ++state.studentRow;
}

} // namespace zembrik
