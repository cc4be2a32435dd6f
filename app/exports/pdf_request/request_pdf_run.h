#pragma once
// What every PDF written straight from a queued request shares: the window
// state a builder reads, the file's name, the title block, and the run that
// builds one document, writes it into the report folder and opens it.
//
// A builder hands its frames, made off-screen from the records, to the
// export frame's walk with its own rules; nothing is put on the report page.

#include "exports/pdf_screen/pdf_export_frame.h"

#include "report_model/report_card_inputs.h"
#include "report_model/report_options.h"
#include "report_model/report_population.h"
#include "report_model/report_spine.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zembrik {

struct CurrentSelections;
struct ScoringContext;
class ExportProgress;

// The window as the request builders see it.
struct RequestPdfContext {
    // The report folder, the clock, the options, the user type, the current
    // own exam (else the catalogue exam) and the window the finish boxes
    // open over. Behind a progress dialog its status is told from the
    // worker: a text there is the run's failure text.
    ExportEnv env;
    const CurrentSelections* current = nullptr;
    std::vector<int> tickedIds, listedIds; // the last select page's rows
    std::vector<int> schoolSelectIds;      // the school selector's schools
    std::vector<int> classSelectIds;       // the class selector's classes
    int classSelectEntries = 0;
    PopulationInputs population;
    // For the cards' charts over the student's exams; null: no chart points.
    const ScoringContext* scoring = nullptr;
    // Set when the build runs behind a progress dialog: the finish steps
    // (which open the file and may show boxes) are queued here for the UI
    // thread instead of run.
    std::vector<std::function<void()>>* finishes = nullptr;
};

// The context with one index of its sitting (IndexedPopulation), for a file
// that collects and fills its rows school by school.
RequestPdfContext IndexedContext(const RequestPdfContext& context);

// "<title>_YYYYMMDD_HHMMSS.pdf", with "_<id>" (and "_<set>") before the
// extension when given. Characters a file name cannot hold become "_".
std::string RequestPdfFileName(std::u16string_view title, const std::tm& when, std::optional<int> id = {},
                               std::optional<int> set = {});

// The report inputs of a request: the current selections, the select page's
// rows and selectors, and an index of the instance's records.
ReportInputs RequestReportInputs(const RequestPdfContext& context, const ExamInstance* instance);

// The request every frame of a request PDF keeps for its clicks: the
// current selections' ids, and the current exam and instance (own first).
ReportRequest RequestFrameTemplate(const RequestPdfContext& context, int kind, int schoolFallback = 0);

// The title block of a request PDF: the first one's title (and score type,
// when shown) goes into the repeated page header, padded (mm) as given;
// each one's caption table of `widthsMm`, padded 0.5, 2, 0.5, 2 mm, goes
// into the next document section.
void AddRequestTitleBlock(const FrameModel& frame, PdfExportState& state, std::initializer_list<double> widthsMm,
                          const pdf::Padding& headerPadding);

using RequestPdfOutcome = ExportOutcome;

// Builds one document from `frames` with `exporter`, writes it as `fileName`
// into the report folder and ends in FinishExport with the plain failure
// text (nothing of a request stands on the page); a
// failure writes nothing.
RequestPdfOutcome WriteRequestPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                                  const RequestPdfContext& context, const std::string& fileName);

// FinishExport in the context's environment now, or queued on its finishes.
void FinishRequestPdf(const RequestPdfContext& context, RequestPdfOutcome& outcome, const std::u16string& failureText);

// The local time of the context.
std::tm RequestNow(const RequestPdfContext& context);

} // namespace zembrik
