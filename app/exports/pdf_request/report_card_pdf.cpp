#include "exports/pdf_request/report_card_pdf.h"
#include "platform/export_worker.h"

#include "exports/pdf_screen/pdf_exports.h"

#include "report_model/report_cards.h"

#include "model/list_registry.h"
#include "model/ui_text_tables.h"

namespace zembrik {

void ForEachStudentReport(const RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                          const ReportRequest& request, const std::function<void(std::vector<FrameModel>&)>& card)
{
    ListRegistry& lists = Lists();
    ReportInputs in;
    in.lists = &lists;
    in.selections.context = {context.env.userType, context.env.exam};
    in.population = context.population;
    in.options = context.env.options;
    in.scoring = context.scoring;
    std::vector<int> ids;
    if (request.StudentSel > 0)
        ids = {request.StudentSel};
    else
        ids = request.StudentSel < 0 ? context.tickedIds : context.listedIds;
    const Teacher* teacher = FindTeacher(lists, request.TeacherID);
    // One index for the whole run: each card looks its records up, in this
    // and earlier sittings, instead of walking the lists.
    in.index = IndexFor(nullptr, lists, instance);
    const RecordIndex& index = *in.index;
    StudentTreeCache trees;
    KeyReadings keys(exam);
    StackedPage page;
    std::vector<FrameModel> frames;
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
    const std::string name = RequestPdfFileName(GetText("NoForm", "ReportItems", 8), RequestNow(context));
    std::vector<FrameModel> frames;
    try {
        frames = StudentReportFrames(context, exam, instance, own, request);
    } catch (const std::exception& e) {
        ShowExportStatus(context.env, GetText("NoForm", "Message", 87));
        RequestPdfOutcome out;
        out.failed = true;
        out.path = context.env.reportFolder / std::filesystem::u8path(name);
        out.error = e.what();
        return out;
    }
    std::vector<const FrameModel*> walk;
    walk.reserve(frames.size());
    for (const FrameModel& f : frames) walk.push_back(&f);
    return WriteRequestPdf(*ReportPdfExporter(3), walk, context, name);
}

} // namespace zembrik
