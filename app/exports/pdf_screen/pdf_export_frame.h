#pragma once
// The frame every PDF export of a report shares: the export state that the
// frame conversions read and fill, the helpers they build their tables
// with, and the run that names the file, walks the report's frames, writes
// the document and opens it.
//
// A conversion is a plain function of (frame, state). An exporter is a list
// of (class name, conversion) rules: for each frame of the page, in page
// order, the first rule whose class matches converts it; other frames are
// passed over. Conversions raise PdfExportError for what ends an export
// (a cell outside its table, say); the run catches it and writes nothing.
//
// Each export starts from a new, empty document on A4 portrait with 5 mm
// margins (landscape when the exporter's `landscape` says so) and a fresh
// font set, so nothing of one export, failed or not, reaches the next.
//
// Lengths: conversions think in millimetres and hand the document whole
// points, truncated (Mm(2) is 5, not 6).
//
// Other PDF writers of reports (files for queued requests, bundles, the
// combined kinds) make a PdfExporter of their own rules and call
// BuildReportPdf to get the document, or ExportReportPdf for the whole run
// with its file name, failure message and opening.

#include "exports/common/export_env.h"

#include "report_model/frame_model.h"
#include "report_model/report_options.h"

#include "platform/pdf_document.h"
#include "platform/pdf_font_set.h"

#include "common/readable_type.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

struct Exam;

struct PdfExportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Millimetres to whole points, truncated.
inline int Mm(double mm) { return pdf::MmToPoints(mm); }
// A table of column widths in millimetres (each truncated to points).
std::shared_ptr<pdf::RenderTable> MmTable(std::initializer_list<double> widthsMm);
// A table of widths in millimetres without rules, its first row repeated
// on new pages.
std::shared_ptr<pdf::RenderTable> HeadedTable(const std::vector<double>& widthsMm, pdf::Padding padding = {});
// The cell, or PdfExportError "Cell indexes (c,r) out of bounds".
pdf::RenderCell& CellAt(pdf::RenderTable& table, int column, int row);
pdf::RenderRow& RowAt(pdf::RenderTable& table, int row);
// A new paragraph of `cell` holding `item` at offset 0, 0.
void PlaceItem(pdf::RenderCell& cell, pdf::Item item);
// A frame item's caption (empty when the frame lacks it) and visibility.
std::string Caption(const FrameModel& frame, std::string_view item);
std::string Utf8(std::u16string_view text);
// The pieces one after another.
std::string Joined(std::initializer_list<std::string_view> pieces);
pdf::Rgb ToRgb(FrameColor colour);

// The row shades of the table conversions (platform colour values).
inline constexpr pdf::PlatformColor kShadeGrey = 0xE6E6E6;
inline constexpr pdf::PlatformColor kShadeWhite = 0xFFFFFF;
inline constexpr pdf::PlatformColor kShadeCaption = 0xD2FFFF;

// What one export keeps while it walks the page. Every field lives for one
// export only.
struct PdfExportState {
    int kind = 0;
    pdf::PdfDocument* document = nullptr;
    pdf::PdfFontSet fonts;
    // The section the current title block and its tables go into; -1 is the
    // document's header row, which single-kind exports repeat on every page.
    int section = -1;
    bool landscape = false;
    // The class full report: links and anchors join its parts.
    bool bundle = false;
    // The current exam's sections plus subsections; 1 without an exam.
    int scoreColumns = 1;
    int userType = 0;
    const Exam* currentExam = nullptr;
    ReportOptionValues options;

    // Score lists (and the bundle's answer tables): the table the latest
    // caption frame started and the rows the next frames fill.
    std::shared_ptr<pdf::RenderTable> listTable;
    // A list cut into column bands: one table a band, the first of them
    // `listTable`; each row goes into every band.
    std::vector<std::shared_ptr<pdf::RenderTable>> listBands;
    int averagesRow = 1, studentRow = 1;
    // The questions placed in the current pair table's page group.
    int itemCount = 0;

    // The bundle: the current title block's section layout table and its
    // next free row.
    std::shared_ptr<pdf::RenderTable> sectionLayout;
    int layoutRow = 0;

    // Report cards one by one (kind 3): the open student table, its next
    // row, and the latest card header, which the result trees repeat.
    std::shared_ptr<pdf::RenderTable> studentTable;
    int cardRow = 0;
    const FrameModel* lastCardHeader = nullptr;

    // The current section's cell; PdfExportError when it cannot be had.
    pdf::RenderCell& Section();
    // The next free row of the section layout table, which it then counts.
    pdf::RenderCell& NextLayoutRow();
    // A new paragraph for the next item of the open report card: a row of
    // the student table, or the card's section in the bundle.
    pdf::RenderCell& CardItem();
    // A frame's exam by id: the current exam when it is that one, else the
    // catalogue's or the user's own; null when none has the id.
    const Exam* ExamOf(int examId) const;
};

using FrameConversion = void (*)(const FrameModel& frame, PdfExportState& state);

struct FrameRule {
    std::string_view className;
    FrameConversion convert = nullptr;
};

// One exporter of the report on screen.
struct PdfExporter {
    int kind = 0;
    int titleEntry = 0; // ("NoForm", "ReportItems", n)
    std::vector<FrameRule> rules;
    // Decides the orientation before the walk (null: A4 portrait).
    std::function<bool(const std::vector<const FrameModel*>& frames, const PdfExportState& state)> landscape;
    // Runs once the state is set up, before the walk.
    FrameConversion begin = nullptr;
    // Runs after the walk, before the file is written.
    FrameConversion end = nullptr;
};

// The current exam's sections plus the subsections of each; 1 without one.
int ScoreColumnCount(const Exam* exam);

// The build reads the exam, the user type and the options; the run the
// rest: the folder, the clock, the status bar, and the window over which
// its progress dialog and finish box open.
struct PdfExportContext {
    ExportEnv env;
};

// What an export built, before anything is written: the document and the
// state as the walk left it. Throws PdfExportError.
struct BuiltPdf {
    std::unique_ptr<pdf::PdfDocument> document;
    PdfExportState state;
    std::u16string title;
};
// With a sink, the document hands each section to it once the walk has
// gone past it (PdfDocument::StreamTo), so that a long page is laid out and
// written as it is walked instead of held.
BuiltPdf BuildReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                        const PdfExportContext& context, pdf::SectionSink* sink = nullptr);

// The same walk in pieces, for a writer that makes its frames as it goes
// (a card at a time): the document set up and the exporter's `begin` run
// (the orientation decided from `frames`, which may be empty), then each
// frame converted by the first rule of its class, then the exporter's `end`.
BuiltPdf BeginReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                        const PdfExportContext& context, pdf::SectionSink* sink = nullptr);
void ConvertReportFrame(const PdfExporter& exporter, const FrameModel& frame, PdfExportState& state);
void EndReportPdf(const PdfExporter& exporter, PdfExportState& state);

using PdfExportOutcome = ExportOutcome;

// The page's width between its margins.
double ContentWidthMm(const PdfExportState& state);

// Two empty lines in the current section, then the table.
void PlaceSpacedTable(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table);
// The list table a heading opened; a row without one is an error.
pdf::RenderTable& OpenListTable(const PdfExportState& state);

// A fresh bundle: no repeated header and footer rows, so the first block
// fills the first row; a landscape page keeps its empty rows and the first
// block goes below them.
void BeginBundleDocument(PdfExportState& state);

// The walk and the writing of the export within the run on this thread:
// its dialog counts the frames, and the pages go to `path` as the walk
// leaves each section; the file appears whole at the end or not at all.
// Throws PdfExportError, and ExportCancelled on Cancel.
void WriteReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                    const PdfExportContext& context, const std::filesystem::path& path);

// The whole export: names the file by the title and the time, builds and
// writes into the report folder on a worker behind a progress dialog that
// counts the page's frames, the pages written as the walk goes, and ends in
// FinishExport; a failure or Cancel writes nothing.
PdfExportOutcome ExportReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                                 const PdfExportContext& context);

} // namespace zembrik
