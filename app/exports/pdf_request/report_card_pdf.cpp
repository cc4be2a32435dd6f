#include "exports/pdf_request/report_card_pdf.h"
#include "platform/export_worker.h"

#include "exports/pdf_screen/pdf_exports.h"

#include "report_model/report_cards.h"

#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "platform/pdf_writer.h"

namespace zembrik {

std::vector<int> StudentReportIds(const RequestPdfContext& context, const ReportRequest& request)
{
    if (request.StudentSel > 0) return {request.StudentSel};
    return request.StudentSel < 0 ? context.tickedIds : context.listedIds;
}

void ForEachStudentReport(const RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                          const ReportRequest& request, const std::function<void(std::vector<FrameModel>&)>& card,
                          bool ownCount)
{
    ListRegistry& lists = Lists();
    ReportInputs in;
    in.lists = &lists;
    in.selections.context = {context.env.userType, context.env.exam};
    in.population = context.population;
    in.options = context.env.options;
    in.scoring = context.scoring;
    const std::vector<int> ids = StudentReportIds(context, request);
    const Teacher* teacher = FindTeacher(lists, request.TeacherID);
    // One index for the whole run: each card looks its records up, in this
    // and earlier sittings, instead of walking the lists.
    in.index = IndexFor(nullptr, lists, instance);
    const RecordIndex& index = *in.index;
    StudentTreeCache trees;
    KeyReadings keys(exam);
    StackedPage page;
    std::vector<FrameModel> frames;
    if (ownCount) ExportTotal(static_cast<int>(ids.size()));
    for (int id : ids) {
        ExportStep();
        Scan* sheet = index.scan(id);
        const Student* student = index.student(id);
        const Eval* eval = student != nullptr ? index.eval(student->SID) : nullptr;
        // The card's figures are the student's statistics.
        if (sheet == nullptr || eval == nullptr) continue;
        page.bottom +=
            ShowStudentCard(in, exam, instance, own, teacher, index.school(student->ScID), index.cls(student->CID),
                            *student, sheet, eval, 0, page.bottom, page, nullptr, &trees, &keys);
        frames.clear();
        frames.reserve(page.frames.size());
        for (PageFrame& f : page.frames) frames.push_back(std::move(f.frame));
        page.frames.clear();
        card(frames);
    }
}

std::vector<FrameModel> StudentReportFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                            bool own, const ReportRequest& request)
{
    std::vector<FrameModel> all;
    ForEachStudentReport(context, exam, instance, own, request, [&all](std::vector<FrameModel>& card) {
        for (FrameModel& f : card) all.push_back(std::move(f));
    });
    return all;
}

RequestPdfOutcome MakeStudentReportsPDF(const RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                        const ReportRequest& request)
{
    RequestPdfOutcome outcome;
    outcome.path =
        context.env.reportFolder /
        std::filesystem::u8path(RequestPdfFileName(GetText("NoForm", "ReportItems", 8), RequestNow(context)));
    const PdfExporter& exporter = *ReportPdfExporter(3);
    // Each card is converted as it is made and its pages written once the
    // next begins: thousands of cards are never held at once, in frames or
    // in pages.
    bool making = false; // a card's frames, not its pages
    try {
        pdf::PdfFileStream stream(outcome.path);
        BuiltPdf built = BeginReportPdf(exporter, {}, {context.env}, &stream);
        making = true;
        ForEachStudentReport(context, exam, instance, own, request, [&](std::vector<FrameModel>& card) {
            making = false;
            for (const FrameModel& frame : card) ConvertReportFrame(exporter, frame, built.state);
            // The card's frames go when this returns; a header kept for the
            // next card's trees would be left dangling.
            built.state.lastCardHeader = nullptr;
            making = true;
        });
        making = false;
        EndReportPdf(exporter, built.state);
        const pdf::PdfResult written = stream.Finish(*built.document);
        if (!written) throw PdfExportError(written.error);
        outcome.written = true;
    } catch (const std::exception& e) {
        outcome.error = e.what();
        if (making) {
            // A card that cannot be made: the run says so and writes nothing.
            ShowExportStatus(context.env, GetText("NoForm", "Message", 87));
            outcome.failed = true;
            return outcome;
        }
    }
    FinishRequestPdf(context, outcome, {});
    return outcome;
}

} // namespace zembrik
