#include "exports/pdf_request/bundle_text_items.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "exports/pdf_request/school_item_pdfs.h"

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

std::shared_ptr<pdf::RenderTable> Table(const std::vector<double>& widthsMm, pdf::Padding padding)
{
    return HeadedTable(widthsMm, padding);
}

void AddBlock(const FrameModel& frame, PdfExportState& state)
{
    const bool wide = state.landscape;
    const pdf::Font& font = state.fonts.PdfCaptionFont;
    pdf::RenderCell& cell = state.NextLayoutRow();
    auto heading = Table(wide ? std::vector<double>{20, 20, 70, 150} : std::vector<double>{12, 12, 46, 120},
                         MmPadding(0.5, 1, 0.5, 1));
    CellAt(*heading, 0, 0).AddText(Caption(frame, "ClassNameText"), font, pdf::Align::Center);
    CellAt(*heading, 1, 0).AddText("No", font, pdf::Align::Center);
    CellAt(*heading, 2, 0).AddText(Caption(frame, "StudentNameText"), font, pdf::Align::Left);
    CellAt(*heading, 3, 0).AddText(Caption(frame, "SectNameText"), font, pdf::Align::Left);
    PlaceItem(cell, heading);
    std::vector<double> widths = wide ? std::vector<double>{20, 20, 70} : std::vector<double>{12, 12, 46};
    widths.insert(widths.end(), 25, wide ? 5.2 : 4.8);
    auto answers = Table(widths, MmPadding(1, 1, 1, 1));
    for (int c = 0; c < 3; ++c) CellAt(*answers, c, 0);
    PlaceItem(cell, answers);
    state.listTable = answers;
    state.studentRow = 1;
}

void AddRow(const FrameModel& frame, PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("An answer row without its block");
    pdf::RenderTable& table = *state.listTable;
    const int r = state.studentRow++;
    pdf::PdfFontSet& f = state.fonts;
    const FrameFields& fields = frame.fields;
    CellAt(table, 0, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
    CellAt(table, 1, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
    CellAt(table, 2, r)
        .AddText(Caption(frame, "StudentNameText"), f.PdfNavyFont, pdf::Align::Left,
                 Joined({"grade_report_", std::to_string(fields.StudentId)}));
    if (const GridModel* grid = frame.grid("ScoresGrid")) {
        const FontSizes small({&f.PdfTextFont}, 4);
        for (int c = 0; c < grid->colCount(); ++c) {
            pdf::RenderCell& cell = CellAt(table, c + 3, r);
            cell.AddText(Utf8(grid->text(c, 0)), f.PdfTextFont, pdf::Align::Center);
            const FrameCell* source = grid->find(c, 0);
            const FrameColor back = source != nullptr && source->hasBackground ? source->background : colours::kWhite;
            cell.bgColor = pdf::FromRgb(ToRgb(back));
            cell.borderLeft = cell.borderTop = cell.borderRight = cell.borderBottom = 1;
        }
    }
    const Exam* exam = state.ExamOf(fields.ExamId);
    if (r == 1 && exam != nullptr) {
        pdf::Font heading = f.PdfNavyBoldFont;
        heading.size = 5;
        for (int n = fields.FirstQuestion; n <= fields.LastQuestion; ++n) {
            pdf::RenderCell& cell = CellAt(table, n - fields.FirstQuestion + 3, 0);
            const std::string running = std::to_string(QuestionOffset(exam, fields.SectionId, n));
            cell.linkName = Joined({"cItems_", running});
            cell.AddText(std::to_string(n), heading, pdf::Align::Center);
            cell.linkTarget = Joined({"qDiff_", running});
            cell.AddText(
                std::string(1, '\r').append(ItemKeyMark(*exam, fields.BookletSet, fields.QuestionBase + n - 1)),
                heading, pdf::Align::Center);
        }
    }
    RowAt(table, r).bgColor = r % 2 == 1 ? kShadeGrey : kShadeWhite;
}

int SchoolSection(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                  const std::vector<int>& studentIds, const School& school, int set)
{
    pdf::PdfFontSet& f = state.fonts;
    for (pdf::Font* font : {&f.PdfNavyFont, &f.PdfNavyBoldFont, &f.PdfTextFont, &f.PdfBoldFont, &f.PdfCaptionFont})
        font->size = 5;
    std::vector<FrameModel> frames = SchoolItemFrames(context, exam, instance, school.ScID, studentIds, set);
    if (frames.empty()) {
        // A set without its key: its title block stands alone.
        ReportHeaderInfo info;
        info.nameNumber = set > 0 ? school.ScID * set : school.ScID;
        info.kind = 16;
        info.examTitle = ReportExamText(exam, set);
        info.schoolClass = SchoolDisplayName(school.Name.view());
        info.teacher.assign(1, u'-');
        info.date = instance->ITS.str();
        frames.push_back(FillReportsHdrFrm(info, 0, 0, {context.env.userType, context.env.exam}));
    }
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
    const School* school = FindSchool(Lists(), schoolId);
    if (school == nullptr) return state.section;
    if (exam->SUC == 0) return SchoolSection(state, context, exam, instance, studentIds, *school, 0);
    for (int set = 1; set <= exam->answerKeys.count; ++set)
        SchoolSection(state, context, exam, instance, studentIds, *school, set);
    return state.section;
}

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
        ExportStep();
        if (SchoolIn(indexed.population.index.get(), Lists(), id) == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(indexed.population, id, 0);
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
