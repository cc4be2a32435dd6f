/*
 * Runs a PDF export from the file name to the finished file, and holds the table helpers that the
 * conversions share. `ExportReportPdf` starts the work, `WriteReportPdf` opens the file stream,
 * and `BuildReportPdf` sends each frame through the exporter's rules into one document. The
 * conversions pass their progress to each other through a single `PdfExportState`. Problems travel
 * up as exceptions and become the outcome's error text at the top. A caller that uses the pieces
 * itself must keep to begin, convert, end.
 */
#include "exports/pdf_screen/pdf_export_frame.h"

#include "platform/export_worker.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"

#include <cstdio>

namespace zembrik {

std::shared_ptr<pdf::RenderTable> MmTable(std::initializer_list<double> widthsMm)
{
    std::vector<double> points;
    points.reserve(widthsMm.size());
    // Each column is truncated by itself, so a row can come out narrower than its total: 20 and 75
    // mm give 56 + 212 = 268 points, while 95 mm in one piece gives 269. Tables that must line up
    // need the same column widths.
    for (double w : widthsMm) points.push_back(Mm(w));
    return std::make_shared<pdf::RenderTable>(std::move(points));
}

std::shared_ptr<pdf::RenderTable> HeadedTable(const std::vector<double>& widthsMm, pdf::Padding padding)
{
    std::vector<double> points;
    points.reserve(widthsMm.size());
    for (double w : widthsMm) points.push_back(Mm(w));
    auto t = std::make_shared<pdf::RenderTable>(std::move(points));
    t->border = -1;
    t->hasHeader = true;
    t->padding = padding;
    return t;
}

pdf::RenderCell& CellAt(pdf::RenderTable& table, int column, int row)
{
    pdf::CellLookup found = table.Cell(column, row);
    if (!found) {
        char text[80];
        std::snprintf(text, sizeof text, "Cell indexes (%d,%d) out of bounds", column, row);
        throw PdfExportError(text);
    }
    return *found.cell;
}

pdf::RenderRow& RowAt(pdf::RenderTable& table, int row)
{
    pdf::RenderRow* r = table.Row(row);
    if (r == nullptr) throw PdfExportError("Row index out of bounds");
    return *r;
}

void PlaceItem(pdf::RenderCell& cell, pdf::Item item) { cell.AddParagraph().AddItem(0, 0, std::move(item)); }

std::string Caption(const FrameModel& frame, std::string_view item)
{
    const FrameItem* i = frame.item(item);
    return i == nullptr ? std::string() : Utf16ToUtf8(i->caption);
}

std::string Utf8(std::u16string_view text) { return Utf16ToUtf8(text); }

std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (std::string_view p : pieces) out.append(p);
    return out;
}

pdf::Rgb ToRgb(FrameColor colour) { return {colour.r, colour.g, colour.b}; }

pdf::RenderCell& PdfExportState::Section()
{
    pdf::CellLookup found = document->Section(section);
    // The document's own message is preferred, since it can say why the section failed; the
    // section number is only the fallback.
    if (!found)
        throw PdfExportError(found.error.empty() ? Joined({"No section ", std::to_string(section)}) : found.error);
    return *found.cell;
}

pdf::RenderCell& PdfExportState::NextLayoutRow()
{
    if (sectionLayout == nullptr) throw PdfExportError("No title block before the table");
    // The row is counted as it is handed out, so a caller must ask once for each table and keep
    // the reference; a second call gives the next row.
    return CellAt(*sectionLayout, 0, layoutRow++);
}

pdf::RenderCell& PdfExportState::CardItem()
{
    if (bundle) return Section().AddParagraph();
    if (studentTable == nullptr) throw PdfExportError("A card item without its card");
    return CellAt(*studentTable, 0, cardRow++).AddParagraph();
}

const Exam* PdfExportState::ExamOf(int examId) const
{
    // The order decides which exam wins when an id is known in several places: the current one,
    // then the one in the lists, then the user's own.
    if (currentExam != nullptr && currentExam->EID == examId) return currentExam;
    if (const Exam* e = FindExam(Lists(), examId)) return e;
    return FindMyExam(Lists(), examId);
}

int ScoreColumnCount(const Exam* exam)
{
    if (exam == nullptr) return 1;
    int n = 0;
    // A section counts one column for itself and one for each subsection: two sections with 2 and
    // 3 subsections give (1 + 2) + (1 + 3) = 7. An exam without sections gives 0, unlike a missing
    // exam, which gives 1.
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) n += 1 + s->subsections.count;
    return n;
}

BuiltPdf BeginReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                        const PdfExportContext& context, pdf::SectionSink* sink)
{
    BuiltPdf built;
    built.title = GetText("NoForm", "ReportItems", exporter.titleEntry);
    PdfExportState& state = built.state;
    state.kind = exporter.kind;
    state.fonts = pdf::CreatePdfFonts();
    state.scoreColumns = ScoreColumnCount(context.env.exam);
    state.userType = context.env.userType;
    state.currentExam = context.env.exam;
    state.options = context.env.options;
    // This needs `scoreColumns` and `currentExam` from the lines above, as the exporters' tests
    // read them, and must come before the page is set up. The document does not exist yet, so a
    // test cannot use `state.document`.
    state.landscape = exporter.landscape && exporter.landscape(frames, state);
    // Each export starts from an empty A4 document with 5 mm margins; the
    // landscape kinds turn the page for their own file only.
    pdf::PageSetup page;
    if (state.landscape) std::swap(page.widthMm, page.heightMm);
    built.document = std::make_unique<pdf::PdfDocument>(page);
    built.document->StreamTo(sink);
    // The state only borrows the document, which `built` owns on the heap. The pointer therefore
    // stays valid when `built` is returned or moved, but not after `built.document` is gone.
    state.document = built.document.get();
    // No frame has been walked yet, so `begin` gets an empty one and can only work from the state.
    if (exporter.begin != nullptr) exporter.begin(FrameModel{}, state);
    return built;
}

void ConvertReportFrame(const PdfExporter& exporter, const FrameModel& frame, PdfExportState& state)
{
    for (const FrameRule& rule : exporter.rules) {
        if (rule.className != frame.className) continue;
        rule.convert(frame, state);
        return;
    }
}

void EndReportPdf(const PdfExporter& exporter, PdfExportState& state)
{
    if (exporter.end != nullptr) exporter.end(FrameModel{}, state);
}

BuiltPdf BuildReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                        const PdfExportContext& context, pdf::SectionSink* sink)
{
    BuiltPdf built = BeginReportPdf(exporter, frames, context, sink);
    for (const FrameModel* frame : frames) {
        // Null entries are passed over before the step is counted, so they do not move the
        // progress.
        if (frame == nullptr) continue;
        ExportStep();
        ConvertReportFrame(exporter, *frame, built.state);
    }
    EndReportPdf(exporter, built.state);
    return built;
}

double ContentWidthMm(const PdfExportState& state)
{
    if (state.document == nullptr) throw PdfExportError("A table without its document");
    // Read from the document and not from fixed numbers, because landscape swaps the sides: A4
    // with 5 mm margins gives 210 - 10 = 200 mm upright and 297 - 10 = 287 mm turned.
    const pdf::PageSetup& page = state.document->page();
    return page.widthMm - page.marginLeftMm - page.marginRightMm;
}

void PlaceSpacedTable(PdfExportState& state, std::shared_ptr<pdf::RenderTable> table)
{
    pdf::RenderCell& section = state.Section();
    section.AddParagraph().AddText("\r\r", state.fonts.PdfCaptionFont, pdf::Align::Left);
    PlaceItem(section, std::move(table));
}

pdf::RenderTable& OpenListTable(const PdfExportState& state)
{
    if (state.listTable == nullptr) throw PdfExportError("A score row without its heading");
    return *state.listTable;
}

void BeginBundleDocument(PdfExportState& state)
{
    // Conversions look at this flag to choose between a section and a layout row, so it has to be
    // set before the first frame is converted.
    state.bundle = true;
    if (state.landscape) {
        state.section = -1;
        return;
    }
    state.document->hasHeader = false;
    state.document->hasFooter = false;
    // One lower than the landscape start, because without the header row the first block belongs
    // one section earlier.
    state.section = -2;
}

void WriteReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                    const PdfExportContext& context, const std::filesystem::path& path)
{
    // Most of the time goes into laying out and writing the pages, which
    // the stream does as the walk leaves each section: the count of frames
    // walked follows the work, and Cancel between two of them drops the
    // unfinished file.
    ExportTotal(FramesToWalk(frames));
    // The document writes into this stream during the walk, so the stream is made first and, being
    // the earlier local, is destroyed after `built`.
    pdf::PdfFileStream stream(path);
    BuiltPdf built = BuildReportPdf(exporter, frames, context, &stream);
    ExportSubStep();
    const pdf::PdfResult written = stream.Finish(*built.document);
    // `Finish` reports a failure by its result. Raising it here keeps the caller from marking the
    // file as written.
    if (!written) throw PdfExportError(written.error);
}

PdfExportOutcome ExportReportPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                                 const PdfExportContext& context)
{
    const ExportEnv& env = context.env;
    PdfExportOutcome outcome;
    // The path is set before the work starts, so a failed or cancelled outcome carries it too;
    // `written` tells whether the export got to its end.
    outcome.path = ReportFilePath(env.reportFolder, GetText("NoForm", "ReportItems", exporter.titleEntry),
                                  ExportLocalTime(env), ".pdf");
    StartExport(env);
    ExportProgress progress;
    try {
        // The work refers to this function's locals, among them `outcome` and `progress`, so the
        // call must not return while the work is still running.
        RunExportWork(env.dialogParent, toQString(GetText("NoForm", "Message", 51)), progress, [&] {
            WriteReportPdf(exporter, frames, context, outcome.path);
            outcome.written = true;
        });
    } catch (const ExportCancelled&) {
        // Cancel is not treated as a failure: the status bar is cleared, `error` is not filled in,
        // and `FinishExport` is not run.
        if (env.showStatus) env.showStatus({});
        return outcome;
    } catch (const std::exception& e) {
        // The message is kept and the run goes on to `FinishExport`, which therefore sees failed
        // exports as well as good ones.
        outcome.error = e.what();
    }
    FinishExport(env, outcome, kNoPdfViewerText);
    return outcome;
}

} // namespace zembrik
