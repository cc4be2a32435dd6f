/*
 * Extends the Reports tab fixture with requests that carry the PDF or Excel flag and with ways to
 * examine the documents they produce. BuildPdf and Request fill in a request and leave queueing
 * and the timer to PdfTab::Build; the school finders look up students in the population that
 * Context gives. BundleDocumentTab skips the request and begins a document itself, whose sections
 * Outer then reads.
 */
#include "app/support/request_pdf_fixture.h"

#include "model/list_registry.h"

#include <utility>

namespace zembrik::test {

void YgsRequestTab::SetUp()
{
    RequestPdfTab::SetUp();
    // Generating again frees the lists the base set up, so data, exam and current must all be
    // replaced; the host was given the address of current, so the new selection reaches the
    // controller.
    data = GenerateReportData(datagen::Preset::ReportTrees);
    exam = ScoreTreeYgsExam(data, tables);
    ASSERT_NE(exam, nullptr);
    instance = exam->instances.head;
    current.CurrentExam = exam;
    current.CurrentInstance = instance;
}

void YgsRequestTab::Request(int kind, int schoolSel, bool pdf)
{
    Build([&](ReportRequest& r) {
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        r.MyExamID = r.MyInstanceID = r.TeacherID = 0;
        r.ScoreType = 0;
        r.SchoolSel = schoolSel;
        r.PdfFlag = pdf ? 1 : 0;
        r.ExcelFlag = pdf ? 0 : 1;
    });
}

void RequestPdfTab::BuildPdf(int kind, const std::function<void(ReportRequest&)>& fill)
{
    Build([&](ReportRequest& r) {
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = data.reportExam->EID;
        r.InstanceID = data.instance->InstanceID;
        r.MyExamID = 0;
        r.MyInstanceID = 0;
        r.TeacherID = 0;
        r.ScoreType = 0;
        r.PdfFlag = 1;
        // The caller's changes come last and so win over the defaults above.
        fill(r);
    });
}

RequestPdfContext RequestPdfTab::Context() const
{
    ReportsHost host;
    host.current = const_cast<CurrentSelections*>(&current);
    host.adjustments = const_cast<AdjustmentInfo*>(&adjustments);
    host.dbFolder = work / "db";
    // The type is copied, so a context already made doesn't follow a later change of userType.
    const int type = userType;
    host.userType = [type] { return type; };
    host.schoolIds = [] {
        std::vector<int> ids;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
        return ids;
    };
    return RequestPdfContextOf(*reports, host);
}

std::vector<std::string> RequestPdfTab::WrittenTexts() const
{
    std::vector<std::string> texts;
    for (const auto& f : Written()) texts.push_back(PdfText(f));
    return texts;
}

const School* RequestPdfTab::SchoolWithStudents() const
{
    const RequestPdfContext c = Context();
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (!CollectReportStudentIds(c.population, s->ScID, 0).empty()) return s;
    return nullptr;
}

const School* RequestPdfTab::SchoolWithoutStudents() const
{
    const RequestPdfContext c = Context();
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
        if (CollectReportStudentIds(c.population, s->ScID, 0).empty()) return s;
    return nullptr;
}

void BundleDocumentTab::Start(bool landscape)
{
    pdf::PageSetup page;
    // The default page is portrait, so landscape is the swap of its two sides.
    if (landscape) std::swap(page.widthMm, page.heightMm);
    doc = std::make_unique<pdf::PdfDocument>(page);
    state = PdfExportState{};
    // The state only borrows the document; doc owns it and must live as long as the state is used.
    state.document = doc.get();
    state.fonts = pdf::CreatePdfFonts();
    state.landscape = landscape;
    BeginBundleDocument(state);
}

std::shared_ptr<pdf::RenderTable> BundleDocumentTab::Outer(int index)
{
    const pdf::CellLookup cell = doc->Section(index);
    if (!cell) return nullptr;
    const auto tables = Tables(*cell.cell);
    return tables.empty() ? nullptr : tables.front();
}

} // namespace zembrik::test
