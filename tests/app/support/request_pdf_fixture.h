#pragma once
// The Reports tab over the generated data, queueing requests that carry the
// PDF flag, with the builders' context for reading documents back.

#include "app/support/pdf_probe.h"
#include "app/support/pdf_tab_fixture.h"

#include "exports/pdf_request/request_pdf_run.h"
#include "exports/pdf_screen/pdf_export_frame.h"
#include "exports/register.h"
#include "scoring/coefficient_files.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zembrik::test {

struct RequestPdfTab : PdfTab {
    // Queues a PDF request on the report exam and runs the timer once.
    void BuildPdf(int kind, const std::function<void(ReportRequest&)>& fill);
    // The builders' context as the timer would make it now.
    RequestPdfContext Context() const;
    // The texts of the written files, in name order.
    std::vector<std::string> WrittenTexts() const;
    // A school with students in the instance, and one without.
    const School* SchoolWithStudents() const;
    const School* SchoolWithoutStudents() const;
};

// The report data's exam of the four-test national format (YGS), scored
// with the shipped coefficients and current.
struct YgsRequestTab : RequestPdfTab {
    CoefficientTables tables;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;

    void SetUp() override;
    // Queues a request of `kind` on that exam for the school selector, with
    // the PDF or else the Excel flag, and builds it.
    void Request(int kind, int schoolSel, bool pdf);
};

// A bundle document begun in place, for the tests of its sections.
struct BundleDocumentTab : RequestPdfTab {
    std::unique_ptr<pdf::PdfDocument> doc;
    PdfExportState state;

    void Start(bool landscape);
    // The outer table the section `index` holds.
    std::shared_ptr<pdf::RenderTable> Outer(int index);
};

} // namespace zembrik::test
