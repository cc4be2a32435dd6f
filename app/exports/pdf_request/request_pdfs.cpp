/*
 * Connects queued report requests to the builders that write PDF files. RegisterRequestPdfs stores
 * a closure in the controller's kind table for each kind it serves. When a request runs, the
 * closure reads the window's state afresh into a RequestPdfContext, adds the scoring data and a
 * status callback, and hands the result to the builder. The closures hold the controller by
 * reference and the host by value, so the controller must outlive its own table entries.
 */
#include "exports/pdf_request/request_pdfs.h"

#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_request/school_item_pdfs.h"
#include "exports/pdf_request/school_score_pdfs.h"
#include "exports/pdf_request/ygs_score_pdf.h"

#include "reports/reports_tab.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "platform/qt_text.h"

namespace zembrik {

namespace {

std::vector<int> IdsOf(const std::vector<ReportId>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const ReportId& r : rows) ids.push_back(r.id);
    return ids;
}

// The busy text while the files are made; a failure's text stays after.
void RunWithStatus(const ReportsHost& host, const std::function<void(RequestPdfContext&)>& run,
                   RequestPdfContext context)
{
    // Any text that comes through context.status counts as a failure and stops the final clearing.
    // A builder must therefore not use this callback for progress messages. The callback refers to
    // this local flag, which is why the context is taken by value: the caller's copy never holds
    // it.
    bool failed = false;
    context.status = [&host, &failed](const std::u16string& text) {
        failed = true;
        if (host.showStatus) host.showStatus(toQString(text));
    };
    if (host.showStatus) host.showStatus(toQString(GetText("NoForm", "Message", 51)));
    run(context);
    if (!failed && host.showStatus) host.showStatus({});
}

} // namespace

RequestPdfContext RequestPdfContextOf(const ReportsController& controller, const ReportsHost& host)
{
    RequestPdfContext c;
    c.reportFolder = host.dbFolder.parent_path() / "log";
    c.current = host.current;
    if (host.adjustments != nullptr) c.options = ReadReportOptions(*host.adjustments);
    // Host callbacks may be unset. The user type then falls back to 0, and the id lists stay
    // empty.
    c.userType = host.userType ? host.userType() : 0;
    c.tickedIds = IdsOf(controller.spine.tickedIds);
    c.listedIds = IdsOf(controller.spine.listedIds);
    if (host.schoolIds) c.schoolSelectIds = host.schoolIds();
    c.population.lists = &Lists();
    if (host.current != nullptr) {
        c.population.exam = host.current->CurrentExam;
        c.population.myExam = host.current->CurrentMyExam;
        c.population.currentSchool = host.current->CurrentSchool;
    }
    if (host.studentListIds) c.population.studentListIds = host.studentListIds();
    // Copies the ids read above, so it has to come after schoolSelectIds is filled.
    c.population.schoolIds = c.schoolSelectIds;
    c.population.developerMode = host.developerMode && host.developerMode();
    return c;
}

void RegisterRequestPdfs(ReportsController& controller, const ReportsHost& host)
{
    using Builder = void (*)(RequestPdfContext&, const ReportTarget&, const ReportRequest&);
    auto entry = [&controller, host](Builder build) {
        return [&controller, host, build](BuildCall& call) {
            // The context keeps only a pointer to this local, so scoring is valid for this one
            // call and a builder must not store it.
            const ScoringContext scoring = controller.scoringContext();
            RequestPdfContext context = RequestPdfContextOf(controller, host);
            context.scoring = &scoring;
            RunWithStatus(
                host, [&](RequestPdfContext& c) { build(c, call.target, *call.request); }, context);
        };
    };
    controller.kinds[11].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, const ReportRequest& r) {
        // The exam is examined when the request runs, not at registration, so one kind serves both
        // score list formats.
        if (t.exam->Evaluation == 2)
            MakeYGSScoresPDFs(c, t.exam, t.instance, r);
        else
            MakeSchoolScoresPDFs(c, t.exam, t.instance, r);
    });
    controller.kinds[16].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, const ReportRequest& r) {
        MakeSchoolItemAnalysisPDFs(c, t.exam, t.instance, r);
    });
    controller.kinds[3].buildPdf = entry([](RequestPdfContext& c, const ReportTarget& t, const ReportRequest& r) {
        MakeStudentReportsPDF(c, t.exam, t.instance, t.own, r);
    });
}

} // namespace zembrik
