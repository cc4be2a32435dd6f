/*
 * Writes the item analysis of the chosen schools into a bundle, one section per school and
 * answer-key set. AddBundleTextItems walks the schools, and SchoolSection turns each one into
 * frames and hands them out by class name. A title frame opens the section, a block frame opens
 * the band tables, and row frames then fill them. The three steps meet only in the export state
 * (sectionLayout, listBands, studentRow), so the frames have to arrive in that order.
 */
#include "exports/pdf_request/bundle_text_items.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "exports/pdf_request/school_item_pdfs.h"
#include "exports/pdf_screen/item_analysis_tables.h"

#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"

#include "report_model/answer_list_frames.h"
#include "report_model/answer_reports.h"
#include "report_model/frame_rules.h"
#include "report_model/report_frames.h"

#include "model/list_registry.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

// Class, number and name stand before the question columns. The count must match the key widths in
// AddBlock and the cells AddRow fills, as question columns are found by adding to it.
constexpr int kKeyColumns = 3;

void AddBlock(const FrameModel& frame, PdfExportState& state)
{
    const pdf::Font& font = state.fonts.PdfCaptionFont;
    const std::vector<double> keys =
        state.landscape ? std::vector<double>{20, 20, 70} : std::vector<double>{12, 12, 46};
    // Both ends count: questions 11 to 30 make 20 columns.
    const int questions = frame.fields.LastQuestion - frame.fields.FirstQuestion + 1;
    for (const ItemBandTables& band : OpenItemBands(state, keys, questions, MmPadding(0.5, 1, 0.5, 1))) {
        CellAt(*band.caption, 0, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
        CellAt(*band.caption, 1, 0).AddText("No", font, pdf::Align::Center);
        CellAt(*band.caption, 2, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
        CellAt(*band.caption, 3, 0).AddText(Caption(frame, "SectNameText"), font, pdf::Align::Left);
        // Each band takes a layout row of its own, with its caption directly above its question
        // table.
        pdf::RenderCell& cell = state.NextLayoutRow();
        PlaceItem(cell, band.caption);
        PlaceItem(cell, band.questions);
    }
    // Row 0 of every band is kept for the question headings, so students start at 1.
    state.studentRow = 1;
}

// Writes one student across all bands. The same row number is used in each, so a student's key
// cells and marks line up when the questions are split over several bands.
void AddRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr || state.listBands.empty()) throw PdfExportError("An answer row without its block");
    const int r = state.studentRow++;
    pdf::PdfFontSet& f = state.fonts;
    const FrameFields& fields = frame.fields;
    for (const auto& band : state.listBands) {
        pdf::RenderTable& table = *band;
        CellAt(table, 0, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
        CellAt(table, 1, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
        CellAt(table, 2, r)
            .AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left,
                     Joined({"grade_report_", std::to_string(fields.StudentId)}));
        RowAt(table, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
    }
    AddItemMarks(frame, state, kKeyColumns, r);
    const Exam* exam = state.ExamOf(fields.ExamId);
    // The headings in row 0 are written with the block's first student, because the exam, booklet
    // set and question base come from a row frame's fields. Without a known exam they stay blank
    // and the student rows still stand.
    if (r == 1 && exam != nullptr) {
        pdf::Font heading = f.PdfNavyBoldFont;
        heading.size = kReadablePoints;
        for (int n = fields.FirstQuestion; n <= fields.LastQuestion; ++n) {
            // The column counts from the block's first question: with FirstQuestion 11, question
            // 13 is column 2 after the keys.
            pdf::RenderCell& cell = ItemCell(state, kKeyColumns, n - fields.FirstQuestion, 0);
            // Anchor and link use the number running over the whole exam, as the difficulty rows
            // do, while the cell shows the section's own n.
            const std::string running = std::to_string(QuestionOffset(exam, fields.SectionId, n));
            cell.linkName = Joined({"cItems_", running});
            cell.AddText(std::to_string(n), heading, pdf::Align::Center);
            cell.linkTarget = Joined({"qDiff_", running});
            cell.AddText(
                std::string(1, '\r').append(ItemKeyMark(*exam, fields.BookletSet, fields.QuestionBase + n - 1)),
                heading, pdf::Align::Center);
        }
    }
}

int SchoolSection(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                  const std::vector<int>& studentIds, const School& school, int set)
{
    pdf::PdfFontSet& f = state.fonts;
    // These fonts belong to the state, so the size also applies to the title block below and stays
    // set for whatever is laid afterwards.
    for (pdf::Font* font : {&f.PdfNavyFont, &f.PdfNavyBoldFont, &f.PdfTextFont, &f.PdfBoldFont, &f.PdfCaptionFont})
        font->size = kReadablePoints;
    std::vector<FrameModel> frames = SchoolItemFrames(context, exam, instance, school.ScID, studentIds, set);
    if (frames.empty()) {
        // A set without its key: its title block stands alone.
        ReportHeaderInfo info;
        // School 12 in set 3 gives 36; with set 0 the school's id is used alone.
        info.nameNumber = set > 0 ? school.ScID * set : school.ScID;
        info.kind = 16;
        info.examTitle = ReportExamText(exam, set);
        info.schoolClass = SchoolDisplayName(school.Name.view());
        info.teacher.assign(1, u'-');
        info.date = instance->ITS.str();
        frames.push_back(FillReportsHdrFrm(info, 0, 0, {context.env.userType, context.env.exam}));
    }
    // Frames of any other class are passed over. A row that comes before its block makes AddRow
    // throw.
    for (const FrameModel& frame : frames) {
        if (frame.className == frame_class::kReportsHdrFrm)
            AddBundleSectionTitle(frame, state);
        else if (frame.className == frame_class::kSchoolTextFrame)
            AddBlock(frame, state);
        else if (frame.className == frame_class::kSchoolItemsFrame2)
            AddRow(frame, state);
    }
    return state.section;
}

} // namespace

int AddBundleSchoolTextItems(PdfExportState& state, const RequestPdfContext& context, Exam* exam,
                             ExamInstance* instance, const std::vector<int>& studentIds, int schoolId)
{
    // An unknown school adds nothing and leaves the section index as it was.
    const School* school = FindSchool(Lists(), schoolId);
    if (school == nullptr) return state.section;
    if (exam->SUC == 0) return SchoolSection(state, context, exam, instance, studentIds, *school, 0);
    for (int set = 1; set <= exam->answerKeys.count; ++set)
        SchoolSection(state, context, exam, instance, studentIds, *school, set);
    return state.section;
}

// A positive selector names one school, a negative one means the ticked rows, and 0 means all
// schools the selector lists.
std::vector<int> TextItemSchoolIds(const RequestPdfContext& context, const Exam& exam, const ReportRequest& request)
{
    if (exam.answerKeys.head == nullptr) return {};
    if (request.SchoolSel > 0) return {request.SchoolSel};
    return request.SchoolSel < 0 ? context.tickedIds : context.schoolSelectIds;
}

int AddBundleTextItems(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                       const ReportRequest& request)
{
    const std::vector<int> ids = TextItemSchoolIds(context, *exam, request);
    if (ids.empty()) return state.section;
    // One index of the sitting serves every school.
    const RequestPdfContext indexed = IndexedContext(context);
    for (int id : ids) {
        // Counted before the checks, so skipped schools also move the progress on. It stands
        // outside the try, so an exception from it ends the whole walk instead of one school.
        ExportStep();
        if (SchoolIn(indexed.population.index.get(), Lists(), id) == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(indexed.population, id, 0);
        // A school without students is left out of a walk over many, but a school the request
        // names still gets its section.
        if (students.empty() && request.SchoolSel <= 0) continue;
        try {
            AddBundleSchoolTextItems(state, indexed, exam, instance, students, id);
        } catch (const std::exception&) {
            // That school's section ends where it failed; the next follows.
            ShowExportStatus(context.env, GetText("NoForm", "Message", 87));
        }
    }
    return state.section;
}

} // namespace zembrik
