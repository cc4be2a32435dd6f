#pragma once
// The one place that puts the exporters on the Reports tab: the Excel and
// PDF buttons' slots of the report kind table and the request PDFs' builders.
//
// Score lists (kinds 4, 11 and 14) have one exporter for a four-test
// national exam and another for every other exam: an export slot lists
// both and one dispatcher picks by the current exam, so the order in which
// families give their slots changes nothing.

#include "exports/pdf_request/request_pdf_run.h"
#include "reports/report_kinds.h"

#include <functional>
#include <vector>

namespace zembrik {

struct Exam;
class ReportsController;
struct ReportsHost;

enum class ExportButton { Excel, Pdf };
// The exams a slot's exporter serves.
enum class ExamFormat { Any, Plain, National };

struct ExportSlot {
    int kind = 0;
    ExportButton button = ExportButton::Excel;
    ExamFormat format = ExamFormat::Any;
    std::function<void()> run;
};

// Fills the kinds' export slots. A kind with exporters by format runs
// none without a current exam. Throws std::logic_error when two slots
// claim the same kind, button and exams.
void FillExportSlots(ReportKindTable& kinds, const std::vector<ExportSlot>& slots,
                     const std::function<const Exam*()>& currentExam);

// The export slots of every exporter of the program, for `controller`'s
// report page and window.
std::vector<ExportSlot> ReportExportSlots(ReportsController& controller);

// Every exporter of the program on `controller`'s kind table, and the
// request PDFs' builders. Called once, after the controller is made.
void RegisterReportExports(ReportsController& controller);

// The request PDF builders' view of the window now.
RequestPdfContext RequestPdfContextOf(const ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
