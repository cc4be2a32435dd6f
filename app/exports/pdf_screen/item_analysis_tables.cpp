#include "exports/pdf_screen/item_analysis_tables.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/answer_list_frames.h"

#include "model/exam_lookups.h"
#include "model/exam_records.h"
#include "model/utf.h"

namespace zembrik {

std::string ItemColumnAnchor(int number) { return Joined({"cItems_", std::to_string(number)}); }
std::string DifficultyRowAnchor(int number) { return Joined({"qDiff_", std::to_string(number)}); }

namespace {

bool SchoolVariant(const FrameModel& frame) { return frame.className.starts_with("TSchool"); }

struct BlockWidths {
    std::vector<double> caption, students;
    double question = 4.8;
};

BlockWidths WidthsOf(bool school, const PdfExportState& state)
{
    if (state.bundle && state.landscape) return {{20, 80, 160}, {20, 80}, 6.4};
    if (school) return {{12, 12, 46, 120}, {12, 12, 46}, 4.8};
    return {{12, 58, 120}, {12, 58}, 4.8};
}

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, double padMm)
{
    return HeadedTable(widthsMm, MmPadding(padMm, padMm, padMm, padMm));
}

const AnswerKey* KeyFor(const Exam* exam, int booklet)
{
    if (exam == nullptr) return nullptr;
    if (booklet < 1) return exam->answerKeys.head;
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == booklet) return k;
    return nullptr;
}

std::string KeyMark(const Exam* exam, const AnswerKey* key, int position)
{
    if (exam == nullptr) return {};
    if (FindFibQuestionByNumber(exam, position) != nullptr) return "BD";
    if (FindEssayQuestionByNumber(exam, position) != nullptr) return "AU";
    if (key == nullptr) return {};
    const std::u16string_view answers = key->Answers.view();
    if (position < 0 || position >= static_cast<int>(answers.size())) return {};
    return Utf8(answers.substr(static_cast<std::size_t>(position), 1));
}

void WriteHeaderRow(const FrameModel& frame, PdfExportState& state, pdf::RenderTable& table, int first)
{
    pdf::Font font = state.bundle ? state.fonts.PdfNavyBoldFont : state.fonts.PdfCaptionFont;
    font.size = 5;
    const FrameFields& f = frame.fields;
    const Exam* exam = state.ExamOf(f.ExamId);
    const AnswerKey* key = KeyFor(exam, f.BookletSet);
    for (int i = 0; i <= f.LastQuestion - f.FirstQuestion; ++i) {
        const int position = f.QuestionBase + f.FirstQuestion - 1 + i;
        pdf::RenderCell& cell = CellAt(table, first + i, 0);
        const int running = exam != nullptr ? QuestionOffset(exam, f.SectionId, f.FirstQuestion + i)
                                            : f.QuestionBase + f.FirstQuestion + i;
        if (state.bundle) cell.linkName = ItemColumnAnchor(running);
        cell.AddText(std::to_string(f.FirstQuestion + i), font, pdf::Align::Center);
        if (state.bundle) cell.linkTarget = DifficultyRowAnchor(running);
        cell.AddText(Joined({" ", KeyMark(exam, key, position)}), font, pdf::Align::Center);
    }
}

} // namespace

void AddItemBlockCaption(const FrameModel& frame, PdfExportState& state)
{
    const bool school = SchoolVariant(frame);
    const BlockWidths w = WidthsOf(school, state);
    const pdf::Font& font = state.fonts.PdfCaptionFont;
    auto caption = Table(w.caption, 0);
    caption->padding = MmPadding(0.5, 1, 0.5, 1);
    int col = 0;
    if (school) CellAt(*caption, col++, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
    CellAt(*caption, col++, 0).AddText("No", font, pdf::Align::Center);
    CellAt(*caption, col++, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
    CellAt(*caption, col++, 0).AddText(Caption(frame, "SectNameText"), font, pdf::Align::Left);

    std::vector<double> widths = w.students;
    for (int i = 0; i < 25; ++i) widths.push_back(w.question);
    auto questions = Table(widths, 1);
    // The student columns' header cells hold an empty text.
    for (std::size_t c = 0; c < w.students.size(); ++c) CellAt(*questions, static_cast<int>(c), 0);
    if (state.bundle) {
        pdf::RenderCell& cell = state.NextLayoutRow();
        PlaceItem(cell, caption);
        PlaceItem(cell, questions);
    } else {
        pdf::RenderCell& section = state.Section();
        section.AddParagraph().AddText("\r\r", font, pdf::Align::Left);
        PlaceItem(section, caption);
        PlaceItem(section, questions);
    }
    state.listTable = questions;
    state.studentRow = 1;
}

void AddItemStudentRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("An answer row without its block");
    pdf::RenderTable& table = *state.listTable;
    const bool school = SchoolVariant(frame);
    const int r = state.studentRow;
    pdf::PdfFontSet& f = state.fonts;
    int col = 0;
    if (school) CellAt(table, col++, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
    CellAt(table, col++, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    pdf::RenderCell& name = CellAt(table, col++, r);
    if (state.bundle)
        name.AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left,
                     ReportCardAnchor(frame.fields.StudentId));
    else
        name.AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
    if (const GridModel* grid = frame.grid("ScoresGrid")) {
        FontSizes small({&f.PdfTextFont}, 4);
        for (int c = 0; c < grid->colCount(); ++c) {
            pdf::RenderCell& cell = CellAt(table, col + c, r);
            cell.AddText(Utf8(grid->text(c, 0)), f.PdfTextFont, pdf::Align::Center);
            const FrameCell* source = grid->find(c, 0);
            const FrameColor back = source != nullptr && source->hasBackground ? source->background : colours::kWhite;
            cell.bgColor = pdf::FromRgb(ToRgb(back));
            cell.borderLeft = cell.borderRight = cell.borderTop = cell.borderBottom = 1;
        }
    }
    if (r == 1) WriteHeaderRow(frame, state, table, col);
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
    ++state.studentRow;
}

} // namespace zembrik
