/*
 * Builds the item analysis blocks, where students are rows and questions are narrow columns.
 * AddItemBlockCaption cuts a block into page-wide bands, each a caption table above a question
 * table, and keeps the question tables in the shared state. AddItemStudentRow then writes the same
 * row number into each band and spreads the marks over them. The question numbers and key letters
 * wait for the first student row, whose frame supplies the exam, booklet and question range, so a
 * block without students keeps its header cells unfilled.
 */
#include "exports/pdf_screen/item_analysis_tables.h"

#include "exports/pdf_screen/column_bands.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/answer_list_frames.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/utf.h"

namespace zembrik {

// Both ends of a link take their name from these two functions, given the question's running
// number, so a change here reaches link and target together.
std::string ItemColumnAnchor(int number) { return Joined({"cItems_", std::to_string(number)}); }
std::string DifficultyRowAnchor(int number) { return Joined({"qDiff_", std::to_string(number)}); }

namespace {

bool SchoolVariant(const FrameModel& frame) { return frame.className.starts_with("TSchool"); }

// A question column: its number (up to three figures) over its key letter,
// and a pupil's marks ("D-Y"), at the readable size inside its padding.
constexpr double kQuestionMm = 7;

// The student columns: class (on the school's form), number and name.
std::vector<double> StudentColumnsMm(bool school, const PdfExportState& state)
{
    if (state.bundle && state.landscape) return {20, 80};
    // Both forms give the student columns 70 mm, so a block breaks at the same questions on
    // either.
    if (school) return {12, 12, 46};
    return {12, 58};
}

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, double padMm)
{
    return HeadedTable(widthsMm, MmPadding(padMm, padMm, padMm, padMm));
}

// A booklet below 1 means the first key in the list. A booklet that matches no key gives null,
// which KeyMark accepts.
const AnswerKey* KeyFor(const Exam* exam, int booklet)
{
    if (exam == nullptr) return nullptr;
    if (booklet < 1) return exam->answerKeys.head;
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == booklet) return k;
    return nullptr;
}

// The question's kind is looked up before the key, so fill-in and essay questions get their fixed
// marks even when there is no key.
std::string KeyMark(const Exam* exam, const AnswerKey* key, int position)
{
    if (exam == nullptr) return {};
    if (FindFibQuestionByNumber(exam, position) != nullptr) return "BD";
    if (FindEssayQuestionByNumber(exam, position) != nullptr) return "AU";
    if (key == nullptr) return {};
    const std::u16string_view answers = key->Answers.view();
    // Positions count from 0; one past the end of a short key gives an empty mark.
    if (position < 0 || position >= static_cast<int>(answers.size())) return {};
    return Utf8(answers.substr(static_cast<std::size_t>(position), 1));
}

void WriteHeaderRow(const FrameModel& frame, PdfExportState& state, int keyColumns)
{
    pdf::Font font = state.bundle ? state.fonts.PdfNavyBoldFont : state.fonts.PdfCaptionFont;
    font.size = kReadablePoints;
    const FrameFields& f = frame.fields;
    const Exam* exam = state.ExamOf(f.ExamId);
    const AnswerKey* key = KeyFor(exam, f.BookletSet);
    // The range includes both ends: questions 21 to 40 give 20 columns. With a QuestionBase of 0
    // the first of them has position 0 + 21 - 1 + 0 = 20.
    for (int i = 0; i <= f.LastQuestion - f.FirstQuestion; ++i) {
        const int position = f.QuestionBase + f.FirstQuestion - 1 + i;
        pdf::RenderCell& cell = ItemCell(state, keyColumns, i, 0);
        // The printed number counts within the section, while the running number is used for
        // links. Without an exam it is the base plus the printed number: base 40 and question 3
        // give 43.
        const int running = exam != nullptr ? QuestionOffset(exam, f.SectionId, f.FirstQuestion + i)
                                            : f.QuestionBase + f.FirstQuestion + i;
        if (state.bundle) cell.linkName = ItemColumnAnchor(running);
        cell.AddText(std::to_string(f.FirstQuestion + i), font, pdf::Align::Center);
        if (state.bundle) cell.linkTarget = DifficultyRowAnchor(running);
        cell.AddText(Joined({" ", KeyMark(exam, key, position)}), font, pdf::Align::Center);
    }
}

} // namespace

// Each band repeats the student columns and takes as many questions as still fit. With 70 mm of
// student columns and 190 mm of room, 17 questions fit (70 + 17 * 7 = 189), so a block of 20
// becomes bands of 17 and 3.
std::vector<ItemBandTables> OpenItemBands(PdfExportState& state, const std::vector<double>& keysMm, int questions,
                                          pdf::Padding captionPadding)
{
    double keys = 0;
    for (double k : keysMm) keys += k;
    // At least one question column is made, even when the range is empty.
    const std::vector<double> columns(static_cast<std::size_t>(std::max(questions, 1)), kQuestionMm);
    std::vector<ItemBandTables> out;
    std::vector<std::shared_ptr<pdf::RenderTable>> tables;
    for (const std::vector<int>& band : PdfColumnBands(keys, columns, ContentWidthMm(state))) {
        std::vector<double> captionWidths = keysMm;
        // The caption has a single cell over all the band's questions: 17 of them make it 119 mm
        // wide.
        captionWidths.push_back(kQuestionMm * static_cast<double>(band.size()));
        auto caption = Table(captionWidths, 0);
        caption->padding = captionPadding;
        std::vector<double> widths = keysMm;
        widths.insert(widths.end(), band.size(), kQuestionMm);
        auto questionTable = Table(widths, 1);
        // The student columns' header cells hold an empty text.
        for (std::size_t c = 0; c < keysMm.size(); ++c) CellAt(*questionTable, static_cast<int>(c), 0);
        out.push_back({caption, questionTable});
        tables.push_back(questionTable);
    }
    // The first table has to be taken before the vector is moved. ItemCell later compares it with
    // the first band to tell whether the block is still the current one.
    state.listTable = tables.front();
    state.listBands = std::move(tables);
    return out;
}

int ItemColumns(const PdfExportState& state, int keyColumns)
{
    int count = 0;
    for (const auto& band : state.listBands) count += static_cast<int>(band->widths().size()) - keyColumns;
    return count;
}

// Finds the cell of a question counted from 0 across the whole block, whichever band it fell into.
pdf::RenderCell& ItemCell(const PdfExportState& state, int keyColumns, int index, int row)
{
    // Other tables, such as the difficulty table, replace listTable but leave listBands alone, so
    // a mismatch means the bands belong to an earlier block.
    if (state.listBands.empty() || state.listBands.front() != state.listTable)
        throw PdfExportError("An answer row without its block");
    int first = 0;
    for (const auto& band : state.listBands) {
        const int count = static_cast<int>(band->widths().size()) - keyColumns;
        // With bands of 17 and 3, index 18 passes over the first 17 and lands in the second band's
        // second question column.
        if (index < first + count) return CellAt(*band, keyColumns + index - first, row);
        first += count;
    }
    throw PdfExportError("An answer beyond its block's questions");
}

void AddItemMarks(const FrameModel& frame, PdfExportState& state, int keyColumns, int row)
{
    const GridModel* grid = frame.grid("ScoresGrid");
    if (grid == nullptr) return;
    pdf::PdfFontSet& f = state.fonts;
    const FontSizes sizes({&f.PdfTextFont}, kReadablePoints);
    const int questions = ItemColumns(state, keyColumns);
    for (int c = 0; c < grid->colCount(); ++c) {
        // A grid wider than its block (no key) has nothing past its questions.
        if (c >= questions && grid->text(c, 0).empty()) continue;
        pdf::RenderCell& cell = ItemCell(state, keyColumns, c, row);
        cell.AddText(Utf8(grid->text(c, 0)), f.PdfTextFont, pdf::Align::Center);
        const FrameCell* source = grid->find(c, 0);
        // A mark without a background of its own is set to white explicitly instead of being left
        // to the row's stripe.
        const FrameColor back = source != nullptr && source->hasBackground ? source->background : colours::kWhite;
        cell.bgColor = pdf::FromRgb(ToRgb(back));
        cell.borderLeft = cell.borderTop = cell.borderRight = cell.borderBottom = 1;
    }
}

void AddItemBlockCaption(const FrameModel& frame, PdfExportState& state)
{
    const bool school = SchoolVariant(frame);
    const pdf::Font& font = state.fonts.PdfCaptionFont;
    const int questions = frame.fields.LastQuestion - frame.fields.FirstQuestion + 1;
    if (!state.bundle) state.Section().AddParagraph().AddText("\r\r", font, pdf::Align::Left);
    for (const ItemBandTables& band :
         OpenItemBands(state, StudentColumnsMm(school, state), questions, MmPadding(0.5, 1, 0.5, 1))) {
        int col = 0;
        if (school) CellAt(*band.caption, col++, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
        CellAt(*band.caption, col++, 0).AddText("No", font, pdf::Align::Center);
        CellAt(*band.caption, col++, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
        CellAt(*band.caption, col++, 0).AddText(Caption(frame, "SectNameText"), font, pdf::Align::Left);
        // In the bundle each band gets a layout row of its own, holding the caption with its
        // questions right below.
        pdf::RenderCell& cell = state.bundle ? state.NextLayoutRow() : state.Section();
        PlaceItem(cell, band.caption);
        PlaceItem(cell, band.questions);
    }
    state.studentRow = 1;
}

void AddItemStudentRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr || state.listBands.empty()) throw PdfExportError("An answer row without its block");
    const bool school = SchoolVariant(frame);
    const int r = state.studentRow;
    pdf::PdfFontSet& f = state.fonts;
    const int keys = school ? 3 : 2;
    // The student's details go into each band, so that a band on a later page can be read by
    // itself.
    for (const auto& band : state.listBands) {
        pdf::RenderTable& table = *band;
        int col = 0;
        if (school) CellAt(table, col++, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
        CellAt(table, col++, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
        pdf::RenderCell& name = CellAt(table, col++, r);
        if (state.bundle)
            name.AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left,
                         ReportCardAnchor(frame.fields.StudentId));
        else
            name.AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
        RowAt(table, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
    }
    // Marks are written once, after the loop, because ItemCell itself picks the band for each
    // question.
    AddItemMarks(frame, state, keys, r);
    if (r == 1) WriteHeaderRow(frame, state, keys);
    ++state.studentRow;
}

} // namespace zembrik
