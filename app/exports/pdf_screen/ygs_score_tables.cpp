/*
 * Lays out score lists that may be too wide for the page, as one table for each band of columns. A
 * caption call works out the bands, places a table for each and sets the row counter to 1; each
 * row call works out the bands again, writes the same row number into every table and then raises
 * the counter. Heading and rows must therefore be given the same layout and content width.
 * Averages and students keep separate counters in the state but share the band and caption
 * helpers. The overloads without a layout are for the linked class report and pass one fixed
 * layout.
 */
#include "exports/pdf_screen/ygs_score_tables.h"

#include "exports/pdf_screen/column_bands.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include <iterator>
#include <numeric>
#include <optional>

namespace zembrik {

namespace {

// The key columns each band repeats: the averages' name and participants,
// the students' school, class, number and name.
constexpr double kAverageKeysMm[] = {32, 14};
// These add up to 87 mm and the averages' keys to 46 mm, taken again in every band, so widening a
// key leaves less for scores in all of them.
constexpr double kStudentKeysMm[] = {30, 11, 10, 36};
// Wide enough at the readable floor in DejaVu Sans Bold for the widest
// figure a column shows: a score over its ranks ("067.123", "12-345-1234"),
// a group's ranks ("3/12-45/130") over its right-wrong-blank shares
// ("33.3-33.3-33.3"), a pupil's counts ("100-20-40").
constexpr double kTypeMm = 17;
// Widths of the columns that are not score types; those take kTypeMm in both lists.
constexpr double kAverageRestMm = 22;
constexpr double kStudentRestMm = 15;
// The outer tables' cells, left and right.
constexpr double kCellPaddingMm = 0.5;

// Padding of the inner score tables. Captions and values both use it, so that their columns line
// up.
pdf::Padding ScorePadding() { return MmPadding(0.3, 0, 0.3, 0); }

double Sum(const std::vector<double>& mm) { return std::accumulate(mm.begin(), mm.end(), 0.0); }

double KeysMm(bool students)
{
    return students ? std::accumulate(std::begin(kStudentKeysMm), std::end(kStudentKeysMm), 0.0)
                    : std::accumulate(std::begin(kAverageKeysMm), std::end(kAverageKeysMm), 0.0);
}

// Each shown score column's width, in `YgsColumnStems` order.
std::vector<double> ColumnsMm(const YgsTableLayout& l, bool students)
{
    // A negative section in kYgsColumns marks a score type. The result is indexed by place among
    // the shown columns, not by column number.
    std::vector<double> w;
    for (int c : YgsShownColumns(l.allTwenty))
        w.push_back(kYgsColumns[c].section < 0 ? kTypeMm : students ? kStudentRestMm : kAverageRestMm);
    return w;
}

// One band's score columns: the score types among them, then the others.
struct Band {
    // Holds places, meaning positions in the list of shown columns. The widths run parallel to
    // them, so both must be filled together.
    std::vector<int> types, others;
    std::vector<double> typesMm, othersMm;
    double mm() const { return Sum(typesMm) + Sum(othersMm); }
    std::vector<int> places() const
    {
        // Types first, then the others, the order in which BandCaption sets its two parts.
        // placesMm joins the widths in the same order; changing one alone would put values under
        // the wrong caption.
        std::vector<int> all = types;
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }
    std::vector<double> placesMm() const
    {
        std::vector<double> all = typesMm;
        all.insert(all.end(), othersMm.begin(), othersMm.end());
        return all;
    }
};

// Splits each band that YgsColumnBands returns into its score types and the rest, keeping the
// order within each group. Heading and row calls both come through here, which is what makes their
// bands agree.
std::vector<Band> Bands(const YgsTableLayout& l, bool students, const PdfExportState& state)
{
    const std::vector<int> shown = YgsShownColumns(l.allTwenty);
    const std::vector<double> widths = ColumnsMm(l, students);
    std::vector<Band> out;
    for (const std::vector<int>& places : YgsColumnBands(l, students, ContentWidthMm(state))) {
        Band b;
        for (int p : places) {
            // Two lookups: the place gives the column number, and that gives the section.
            const bool type = kYgsColumns[shown[static_cast<std::size_t>(p)]].section < 0;
            (type ? b.types : b.others).push_back(p);
            (type ? b.typesMm : b.othersMm).push_back(widths[static_cast<std::size_t>(p)]);
        }
        out.push_back(std::move(b));
    }
    return out;
}

// Sets the fonts to the layout's size, for good or for this frame only.
class Sizes {
public:
    // With `kept` the new sizes stay in the state's fonts after this object is gone, so later
    // frames see them too. Otherwise the FontSizes member puts the old ones back at the end of the
    // scope.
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

// One caption a place of `places`, in one row.
std::shared_ptr<pdf::RenderTable> ColumnCaptions(const FrameModel& frame, const std::vector<std::string>& stems,
                                                 const std::vector<int>& places, const std::vector<double>& widthsMm,
                                                 const pdf::Font& font)
{
    // The captions are looked up by stem, so `stems` must come from the same layout as `places`.
    auto t = HeadedTable(widthsMm, ScorePadding());
    for (std::size_t c = 0; c < places.size(); ++c)
        CellAt(*t, static_cast<int>(c), 0)
            .AddText(Caption(frame, stems[static_cast<std::size_t>(places[c])] + "_Text"), font, pdf::Align::Center);
    return t;
}

// Score types and lessons, each over its explanation and its columns'
// captions, as far as the band holds them.
std::shared_ptr<pdf::RenderTable> BandCaption(const FrameModel& frame, const Band& band,
                                              const std::vector<std::string>& stems, const pdf::Font& font)
{
    // A band may hold only types or only others; the empty group then gets no column, since a part
    // of zero width would still take a cell.
    std::vector<double> parts;
    if (!band.types.empty()) parts.push_back(Sum(band.typesMm));
    if (!band.others.empty()) parts.push_back(Sum(band.othersMm));
    auto t = HeadedTable(parts);
    int col = 0;
    auto part = [&](const char* heading, const char* explanation, const std::vector<int>& places,
                    const std::vector<double>& widths) {
        // Returning before `col` is raised keeps the columns in step with `parts`: in a band
        // without types the lessons go into column 0.
        if (places.empty()) return;
        CellAt(*t, col, 0).AddText(Caption(frame, heading), font, pdf::Align::Center);
        CellAt(*t, col, 1).AddText(Caption(frame, explanation), font, pdf::Align::Center);
        PlaceItem(CellAt(*t, col, 2), ColumnCaptions(frame, stems, places, widths, font));
        ++col;
    };
    part("ScoreTypeHeaderText", "ScoreTypeExp", band.types, band.typesMm);
    part("BasicLessonsText", "BasicLessonsExp", band.others, band.othersMm);
    return t;
}

// The chosen score type: the combo's text, else its chosen item.
std::string ChosenScoreType(const FrameModel& frame)
{
    const FrameItem* chooser = frame.item("YGSScoreType");
    if (chooser == nullptr) return {};
    // A caption, when there is one, wins over the item list. An index of -1 or one past the end
    // gives an empty text.
    if (!chooser->caption.empty()) return Utf8(chooser->caption);
    const auto index = static_cast<std::size_t>(chooser->itemIndex);
    return chooser->itemIndex >= 0 && index < chooser->items.size() ? Utf8(chooser->items[index]) : std::string();
}

// The screen shades a row with the button face, a system colour, or black.
bool GreyRow(const FrameItem* name)
{
    // A missing name item counts as grey too, so a caller may pass null.
    return name == nullptr || name->background == colours::kBtnFace || name->background == colours::kBlack;
}

// A band's table: the key columns, then one holding the band's columns.
std::shared_ptr<pdf::RenderTable> BandTable(bool students, const Band& band)
{
    std::vector<double> widths;
    if (students)
        widths.assign(std::begin(kStudentKeysMm), std::end(kStudentKeysMm));
    else
        widths.assign(std::begin(kAverageKeysMm), std::end(kAverageKeysMm));
    // The last column is wider than the scores by the cell's own padding. For students, two types
    // and three others take 2 * 17 + 3 * 15 = 79 mm, so the column is 80 mm.
    widths.push_back(band.mm() + 2 * kCellPaddingMm);
    auto t = HeadedTable(widths);
    t->padding = MmPadding(kCellPaddingMm, 1.5, kCellPaddingMm, 1.5);
    return t;
}

// Fills the first four columns of the heading row; column 4 is left to the caller for the band's
// captions.
void StudentColumns(const FrameModel& frame, pdf::RenderTable& list, const pdf::Font& font)
{
    CellAt(list, 0, 0).AddText(Caption(frame, "SchoolNameText"), font, pdf::Align::Left);
    CellAt(list, 1, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
    CellAt(list, 2, 0).AddText(Caption(frame, "StNoText"), font, pdf::Align::Center);
    CellAt(list, 3, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
}

// The one layout behind the overloads without a layout argument. `linked` turns on the link texts
// and the row anchors.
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
    return l;
}

YgsTableLayout ElevenColumnYgsLayout()
{
    YgsTableLayout l;
    l.allTwenty = false;
    return l;
}

// The padding of the scores' cell is taken off first, because BandTable adds it back to each band.
// With 195 mm of content, 194 is passed on, next to 87 of keys for students.
std::vector<std::vector<int>> YgsColumnBands(const YgsTableLayout& layout, bool students, double contentMm)
{
    return PdfColumnBands(KeysMm(students), ColumnsMm(layout, students), contentMm - 2 * kCellPaddingMm);
}

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    // Must come before the first text is added. PdfTextFont is not drawn with here, so its size
    // matters only when the sizes are kept for later frames.
    Sizes sizes(l, l.headingSizesKept, {&f.PdfCaptionFont, &f.PdfTextFont});
    const std::vector<std::string> stems = YgsColumnStems(l.allTwenty);
    std::vector<std::shared_ptr<pdf::RenderTable>> bands;
    for (const Band& band : Bands(l, false, state)) {
        auto table = BandTable(false, band);
        // Column 0 carries two lines: the chosen score type and, after the line break, the caption
        // of the names below.
        CellAt(*table, 0, 0)
            .AddText(Joined({Caption(frame, "SelectScoreTypeLbl"), " : ", ChosenScoreType(frame), " \n",
                             Caption(frame, "StudentNameText")}),
                     f.PdfCaptionFont, pdf::Align::Left);
        CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Left);
        PlaceItem(CellAt(*table, 2, 0), BandCaption(frame, band, stems, f.PdfCaptionFont));
        RowAt(*table, 0).bgColor = kShadeCaption;
        bands.push_back(std::move(table));
    }
    PlaceListBands(state, std::move(bands));
    // The heading fills row 0 of every band, so the first averages row is 1.
    state.averagesRow = 1;
}

void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.rowSizesKept, {&f.PdfBoldFont});
    // Throws when no heading has placed the tables yet, so a row cannot come first.
    const auto& tables = OpenListBands(state);
    const std::vector<Band> bands = Bands(l, false, state);
    // Tables and bands are paired by index below; with fewer tables than bands the loop would read
    // past the end.
    if (bands.size() != tables.size()) throw PdfExportError("A score row of other bands than its heading");
    const int r = state.averagesRow;
    const FrameItem* name = frame.item("ItemNameTxt");
    const std::u16string nameText = name != nullptr ? name->caption : u"";
    // As the other formats' lists: the institution's leads from a school to
    // its item section, a school's from a class to its analysis; the overall
    // row and the rest name no section of the bundle.
    std::string link;
    if (l.linked && state.kind == 15 && frame.fields.ItemType == 1)
        link = SchoolItemsLink(nameText);
    else if (l.linked && state.kind != 15 && frame.fields.ItemType == 0)
        link = ClassAnalysisLink(nameText);
    const std::vector<std::string> stems = YgsColumnStems(l.allTwenty);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        pdf::RenderTable& table = *tables[b];
        CellAt(table, 0, r).AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left, link);
        CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
        const std::vector<int> places = bands[b].places();
        // A small table for each row and band: the score in its first row, the order in its
        // second. Its widths are those of the captions above.
        auto scores = HeadedTable(bands[b].placesMm(), ScorePadding());
        for (std::size_t c = 0; c < places.size(); ++c) {
            const auto place = static_cast<std::size_t>(places[c]);
            // A copy, so that the colour set for one score does not carry over to the next or to
            // the shared bold font.
            pdf::Font value = f.PdfBoldFont;
            const FrameItem* item = frame.item(stems[place] + "_Text");
            // The total keeps the font's own colour.
            if (item != nullptr && place + 1 < stems.size()) value.color = ToRgb(item->color);
            const int cell = static_cast<int>(c);
            CellAt(*scores, cell, 0).AddText(Caption(frame, stems[place] + "_Text"), value, pdf::Align::Center);
            CellAt(*scores, cell, 1)
                .AddText(Caption(frame, stems[place] + "_Order"), f.PdfBoldFont, pdf::Align::Center);
        }
        PlaceItem(CellAt(table, 2, r), scores);
        // The shade follows the screen row's background here, not the row number as in the student
        // list.
        RowAt(table, r).bgColor = GreyRow(name) ? kShadeGrey : kShadeWhite;
    }
    // Raised once, after all bands, so that a row has the same number in each of them.
    ++state.averagesRow;
}

void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.headingSizesKept, {&f.PdfCaptionFont, &f.PdfTextFont});
    const std::vector<std::string> stems = YgsColumnStems(l.allTwenty);
    std::vector<std::shared_ptr<pdf::RenderTable>> bands;
    // Student bands are worked out apart from the averages' ones: the keys are wider and the other
    // columns narrower, so the cuts can fall elsewhere.
    for (const Band& band : Bands(l, true, state)) {
        auto list = BandTable(true, band);
        StudentColumns(frame, *list, f.PdfCaptionFont);
        PlaceItem(CellAt(*list, 4, 0), BandCaption(frame, band, stems, f.PdfCaptionFont));
        RowAt(*list, 0).bgColor = kShadeCaption;
        bands.push_back(std::move(list));
    }
    PlaceListBands(state, std::move(bands));
    // Counted apart from averagesRow, as the students' tables have their own heading in row 0.
    state.studentRow = 1;
}

void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state, const YgsTableLayout& l)
{
    pdf::PdfFontSet& f = state.fonts;
    Sizes sizes(l, l.rowSizesKept, {&f.PdfBoldFont});
    std::optional<Sizes> navy;
    // The navy font is used only for linked names, so it is resized only then. emplace builds the
    // object in place, since it cannot be copied, and needs the list's type spelled out because a
    // bare braced list is not deduced.
    if (l.linked) navy.emplace(l, l.rowSizesKept, std::initializer_list<pdf::Font*>{&f.PdfNavyFont});
    const auto& tables = OpenListBands(state);
    const std::vector<Band> bands = Bands(l, true, state);
    if (bands.size() != tables.size()) throw PdfExportError("A score row of other bands than its heading");
    // Fixed before the loop, so that a student cut over several bands can be read across at the
    // same row.
    const int r = state.studentRow;
    const int id = frame.fields.StudentId;
    const FrameItem* school = frame.item("SchoolNameText");
    const FrameItem* cls = frame.item("ClassNameText");
    // The institution's bundle has a section per school, a school's one
    // per class.
    const std::string schoolLink =
        l.linked && state.kind == 15 ? SchoolItemsLink(school != nullptr ? school->caption : u"") : std::string();
    const std::string classLink =
        l.linked && state.kind != 15 ? ClassAnalysisLink(cls != nullptr ? cls->caption : u"") : std::string();
    const GridModel* g = frame.grid("ScoresGrid");
    const std::vector<int> shown = YgsShownColumns(l.allTwenty);
    for (std::size_t b = 0; b < bands.size(); ++b) {
        pdf::RenderTable& list = *tables[b];
        CellAt(list, 0, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left, schoolLink);
        CellAt(list, 1, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center, classLink);
        pdf::RenderCell& number = CellAt(list, 2, r);
        number.AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
        if (l.linked) {
            // One destination a pupil: the row of the first band.
            if (b == 0) number.linkName = StudentRowAnchor(id);
            // The name leads to the report card in every band, while the row's own anchor is set
            // once.
            CellAt(list, 3, r)
                .AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left, ReportCardAnchor(id));
        } else {
            CellAt(list, 3, r).AddText(Caption(frame, "StudentNameText"), f.PdfBoldFont, pdf::Align::Left);
        }
        const std::vector<int> places = bands[b].places();
        // Without a grid this table is still placed, with no texts, and the key columns and shade
        // are written as usual.
        auto scores = HeadedTable(bands[b].placesMm(), ScorePadding());
        if (g != nullptr)
            for (std::size_t c = 0; c < places.size(); ++c) {
                // The grid is addressed by column number, not by place. If the shown columns were
                // 0, 2 and 5, place 1 would read grid column 2.
                const int col = shown[static_cast<std::size_t>(places[c])];
                pdf::Font top = f.PdfBoldFont;
                // Only the upper figure takes the grid's colour; the lower one stays in the plain
                // bold font.
                top.color = ToRgb(g->colorOf(col, 0));
                const int cell = static_cast<int>(c);
                CellAt(*scores, cell, 0).AddText(Utf8(g->text(col, 0)), top, pdf::Align::Center);
                CellAt(*scores, cell, 1).AddText(Utf8(g->text(col, 1)), f.PdfBoldFont, pdf::Align::Center);
            }
        PlaceItem(CellAt(list, 4, r), scores);
        // Shades alternate by row number: row 1 is white, row 2 grey. Every band shades a given
        // row alike.
        RowAt(list, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    }
    ++state.studentRow;
}

// This and the next three overloads have to share one layout: a row under another layout could
// meet a different number of bands and throw, or put figures under the wrong captions.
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
