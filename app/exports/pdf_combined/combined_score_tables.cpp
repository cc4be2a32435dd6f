/*
 * Builds two lists, class or school averages and students, each from a caption call followed by
 * one call per row. The caption creates the table, keeps it in the export state and sets the row
 * counter to 1; each row call writes at that counter and advances it. The score area is a nested
 * table with one column per score stem, so captions and rows take their stems and widths from the
 * same helpers to stay aligned.
 */
#include "exports/pdf_combined/combined_score_tables.h"

#include "exports/pdf_combined/combined_title_blocks.h"

#include "exports/pdf_screen/title_block.h"

namespace zembrik {

namespace {

// The score columns' item stems of the two lists.
const std::vector<std::string>& Stems(const PdfExportState& state)
{
    // The order is the column order, and a student's grid is read by position in it: stem 4,
    // "TM_1", takes its value from grid column 4. The stems also form item names such as
    // "TM_1_Text" and "TM_1_Order".
    static const std::vector<std::string> twelve{"MF_1", "MF_2", "MF_3", "MF_4",  "TM_1",  "TM_2",
                                                 "TM_3", "TS_1", "TS_2", "DIL_1", "DIL_2", "DIL_3"};
    static const std::vector<std::string> four{"SAY", "SOZ", "EA", "DIL"};
    return state.kind == 18 ? twelve : four;
}

// The score area's width: the newer exams' list is narrower on a portrait page.
bool Wide(const PdfExportState& state) { return state.kind == 18 || state.landscape; }

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, bool padded)
{
    return HeadedTable(widthsMm, padded ? MmPadding(0.5, 1.5, 0.5, 1.5) : pdf::Padding{});
}

// Equal columns over the area; n must not be zero, which holds as the stem lists have 12 or 4
// entries. Four stems in 130 mm give 32.5 mm each.
std::vector<double> Shares(double totalMm, std::size_t n) { return std::vector<double>(n, totalMm / n); }

// Together with the fixed columns the two areas give both lists the same total width: 60 + 230 and
// 110 + 180 make 290 mm, 60 + 130 and 110 + 80 make 190 mm.
double AveragesAreaMm(const PdfExportState& state) { return Wide(state) ? 230 : 130; }
double StudentAreaMm(const PdfExportState& state) { return Wide(state) ? 180 : 80; }

std::shared_ptr<pdf::RenderTable> ScoreTitles(const FrameModel& frame, const PdfExportState& state, double areaMm)
{
    const std::vector<std::string>& stems = Stems(state);
    auto t = Table(Shares(areaMm, stems.size()), false);
    for (std::size_t c = 0; c < stems.size(); ++c)
        CellAt(*t, static_cast<int>(c), 0)
            .AddText(Caption(frame, stems[c] + "_Text"), state.fonts.PdfCaptionFont, pdf::Align::Center);
    return t;
}

// The box's own caption wins; otherwise the selected entry is taken from its list. A missing box,
// an index of -1 or one past the end gives an empty text, so the caption then shows nothing after
// the colon.
std::u16string ChosenType(const FrameModel& frame, std::string_view combo)
{
    const FrameItem* box = frame.item(combo);
    if (box == nullptr) return {};
    if (!box->caption.empty()) return box->caption;
    const auto index = static_cast<std::size_t>(box->itemIndex);
    return box->itemIndex >= 0 && index < box->items.size() ? box->items[index] : std::u16string();
}

} // namespace

void AddCombinedAveragesCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    // These are the shared fonts, and this block does not put the old sizes back.
    f.PdfCaptionFont.size = 5;
    f.PdfTextFont.size = 5;
    const double area = AveragesAreaMm(state);
    auto table = Table({50, 10, area}, true);
    CellAt(*table, 0, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "Participants"), f.PdfCaptionFont, pdf::Align::Center);
    // The heading's last cell nests two levels: the score type line in row 0 and the titles of the
    // single scores in row 1, both over the full area width.
    auto type = Table({area}, false);
    const std::string_view combo = state.kind == 18 ? "LYSScoreType" : "AYTScoreType";
    CellAt(*type, 0, 0)
        .AddText(Joined({Caption(frame, "ScoreTypeHeaderText"), " [", Caption(frame, "SelectScoreTypeLbl"), " : ",
                         Utf8(ChosenType(frame, combo)), " ]"}),
                 f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*type, 0, 1), ScoreTitles(frame, state, area));
    PlaceItem(CellAt(*table, 2, 0), type);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, table);
    state.listTable = table;
    // Row 0 is the caption, so the averages start at 1.
    state.averagesRow = 1;
}

void AddCombinedAveragesRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfBoldFont.size = 5;
    pdf::RenderTable& table = OpenListTable(state);
    const int r = state.averagesRow;
    CellAt(table, 0, r).AddText(Caption(frame, "ItemNameTxt"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "Participants"), f.PdfBoldFont, pdf::Align::Center);
    const std::vector<std::string>& stems = Stems(state);
    // Two lines per score: the value in row 0 and the order in row 1, under the column titles the
    // caption laid out with the same shares.
    auto scores = Table(Shares(AveragesAreaMm(state), stems.size()), false);
    for (std::size_t c = 0; c < stems.size(); ++c) {
        // The font is copied for each score, so one label's colour does not carry over to the next
        // column or to the order line.
        pdf::Font value = f.PdfBoldFont;
        if (const FrameItem* label = frame.item(stems[c] + "_Text")) value.color = ToRgb(label->color);
        CellAt(*scores, static_cast<int>(c), 0).AddText(Caption(frame, stems[c] + "_Text"), value, pdf::Align::Center);
        CellAt(*scores, static_cast<int>(c), 1)
            .AddText(Caption(frame, stems[c] + "_Order"), f.PdfBoldFont, pdf::Align::Center);
    }
    // Later blocks that use it without sizing it first find it at 8.
    f.PdfBoldFont.size = 8;
    PlaceItem(CellAt(table, 2, r), scores);
    const FrameItem* name = frame.item("ItemNameTxt");
    // The row's shade follows the name label's background. Black, the button face colour and a
    // missing label all give grey; other colours give white.
    const bool grey = name == nullptr || name->background == colours::kBlack || name->background == colours::kBtnFace;
    RowAt(table, r).bgColor = grey ? kShadeGrey : kShadeWhite;
    ++state.averagesRow;
}

void AddCombinedStudentCaption(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfCaptionFont.size = 5;
    f.PdfTextFont.size = 5;
    const double area = StudentAreaMm(state);
    auto table = Table({50, 10, 10, 40, area}, true);
    CellAt(*table, 0, 0).AddText(Caption(frame, "SchoolNameText"), f.PdfCaptionFont, pdf::Align::Left);
    CellAt(*table, 1, 0).AddText(Caption(frame, "ClassNameText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 2, 0).AddText(Caption(frame, "StNoText"), f.PdfCaptionFont, pdf::Align::Center);
    CellAt(*table, 3, 0).AddText(Caption(frame, "StudentNameText"), f.PdfCaptionFont, pdf::Align::Center);
    auto type = Table({area}, false);
    CellAt(*type, 0, 0).AddText(Caption(frame, "ScoreTypeHeaderText"), f.PdfCaptionFont, pdf::Align::Center);
    PlaceItem(CellAt(*type, 0, 1), ScoreTitles(frame, state, area));
    PlaceItem(CellAt(*table, 4, 0), type);
    RowAt(*table, 0).bgColor = kShadeCaption;
    PlaceSpacedTable(state, table);
    state.listTable = table;
    // The students have their own counter, apart from averagesRow, though both captions put their
    // table in the same listTable. The rows of one list must therefore follow its own caption
    // before the other list's caption replaces the table.
    state.studentRow = 1;
}

// Adds one student with a nested table of values and orders. Column positions match the caption's
// five widths, and the counter moves on at the end.
void AddCombinedStudentRow(const FrameModel& frame, PdfExportState& state)
{
    pdf::PdfFontSet& f = state.fonts;
    f.PdfBoldFont.size = 5;
    // A copy, so the shared navy font keeps its own size.
    pdf::Font navy = f.PdfNavyFont;
    navy.size = 5;
    pdf::RenderTable& table = OpenListTable(state);
    const int r = state.studentRow;
    // The row's own student; the request's selector when the row lacks it.
    const int student = frame.fields.StudentId != 0 ? frame.fields.StudentId : frame.request.StudentSel;
    CellAt(table, 0, r).AddText(Caption(frame, "SchoolNameText"), f.PdfBoldFont, pdf::Align::Left);
    CellAt(table, 1, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
    CellAt(table, 2, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    pdf::RenderCell& name = CellAt(table, 3, r);
    // The name both leads to the report card and is the place the card leads back to. Both anchors
    // use the same student number, which must equal the one AddCardTitleBlock finds for that
    // student, or the links do not meet.
    name.AddText(Caption(frame, "StudentNameText"), navy, pdf::Align::Left, CardAnchor(student));
    name.linkName = ListRowAnchor(student);
    const std::vector<std::string>& stems = Stems(state);
    auto scores = Table(Shares(StudentAreaMm(state), stems.size()), false);
    // Without this grid the row is still written in full, with empty texts in the score cells.
    // Grid row 0 supplies the values with their colours and row 1 the second line, which keeps the
    // plain bold font.
    const GridModel* g = frame.grid("ScoresGrid");
    for (std::size_t c = 0; c < stems.size(); ++c) {
        const int col = static_cast<int>(c);
        pdf::Font value = f.PdfBoldFont;
        if (g != nullptr) value.color = ToRgb(g->colorOf(col, 0));
        CellAt(*scores, col, 0)
            .AddText(g != nullptr ? Utf8(g->text(col, 0)) : std::string(), value, pdf::Align::Center);
        CellAt(*scores, col, 1)
            .AddText(g != nullptr ? Utf8(g->text(col, 1)) : std::string(), f.PdfBoldFont, pdf::Align::Center);
    }
    PlaceItem(CellAt(table, 4, r), scores);
    // Odd rows are white and even rows grey, so the first student, at row 1, is white below the
    // shaded caption.
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeWhite : kShadeGrey;
    ++state.studentRow;
}

} // namespace zembrik
