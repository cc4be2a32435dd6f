/*
 * Holds the steps shared by the PDFs written straight from a request: naming the file, turning the
 * window state into report inputs or a frame request, placing title blocks, and running the build.
 * WriteRequestPdf goes from frames to a finished file and notes success or the error in an
 * outcome. FinishRequestPdf then ends the run at once, or queues that step when the context has a
 * finishes list.
 */
#include "exports/pdf_request/request_pdf_run.h"

#include "exports/pdf_screen/title_block.h"
#include "platform/export_worker.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/pdf_writer.h"
#include "platform/qt_text.h"

#include "report_model/record_index.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/message_texts.h"
#include "model/ui_text_tables.h"

namespace zembrik {

// Takes the extension off the common report name, adds the numbers and puts it back: id 12 and set
// 3 end the name in _12_3.pdf. A given 0 is still written, as only an absent value is skipped.
std::string RequestPdfFileName(std::u16string_view title, const std::tm& when, std::optional<int> id,
                               std::optional<int> set)
{
    std::string name = ReportFilePath({}, title, when, ".pdf").filename().string();
    const std::string extension = ".pdf";
    // Relies on ReportFilePath ending the name with the same extension it was given.
    name.resize(name.size() - extension.size());
    for (const std::optional<int>& n : {id, set})
        if (n) name.append(1, '_').append(std::to_string(*n));
    return name.append(extension);
}

// Without current selections only the user type and exam are set, and the page's own selections
// keep their defaults. The index is built over the same Lists() that in.lists points to, so
// records found through either are the same objects.
ReportInputs RequestReportInputs(const RequestPdfContext& context, const ExamInstance* instance)
{
    ReportInputs in;
    in.lists = &Lists();
    PageSelections& p = in.selections;
    p.context = {context.env.userType, context.env.exam};
    if (const CurrentSelections* s = context.current) {
        p.exam = s->CurrentExam;
        p.instance = s->CurrentInstance;
        p.myExam = s->CurrentMyExam;
        p.myInstance = s->CurrentMyInstance;
        p.school = s->CurrentSchool;
        p.cls = s->CurrentClass;
        p.teacher = s->CurrentTeacher;
    }
    in.population = context.population;
    in.options = context.env.options;
    in.scoring = context.scoring;
    in.classSelectIds = context.classSelectIds;
    in.schoolSelectIds = context.schoolSelectIds;
    in.classSelectEntries = context.classSelectEntries;
    // Only the id of each row is known here; the rest of the entry keeps its defaults.
    for (int id : context.tickedIds) in.tickedIds.push_back({id});
    for (int id : context.listedIds) in.listedIds.push_back({id});
    in.index = IndexFor(nullptr, Lists(), instance);
    return in;
}

// An id of 0 means nothing is selected. Without current selections only the kinds are filled, and
// even schoolFallback is not used.
ReportRequest RequestFrameTemplate(const RequestPdfContext& context, int kind, int schoolFallback)
{
    ReportRequest r{};
    // The kind is narrowed to eight bits, so it must lie between -128 and 127.
    r.Kind = static_cast<std::int8_t>(kind);
    r.SubKind = static_cast<std::int8_t>(kind);
    if (context.current == nullptr) return r;
    const CurrentSelections& s = *context.current;
    r.ClassSel = s.CurrentClass != nullptr ? s.CurrentClass->CID : 0;
    r.SchoolSel = s.CurrentSchool != nullptr ? s.CurrentSchool->ScID : schoolFallback;
    r.TeacherID = s.CurrentTeacher != nullptr ? s.CurrentTeacher->TcID : 0;
    // Only one pair of ids is filled: with an own exam selected, ExamID and InstanceID stay 0 even
    // if a catalogue exam is current too.
    if (s.CurrentMyExam != nullptr) {
        r.MyExamID = s.CurrentMyExam->EID;
        r.MyInstanceID = s.CurrentMyInstance != nullptr ? s.CurrentMyInstance->InstanceID : 0;
    } else {
        r.ExamID = s.CurrentExam != nullptr ? s.CurrentExam->EID : 0;
        r.InstanceID = s.CurrentInstance != nullptr ? s.CurrentInstance->InstanceID : 0;
    }
    return r;
}

void AddRequestTitleBlock(const FrameModel& frame, PdfExportState& state, std::initializer_list<double> widthsMm,
                          const pdf::Padding& headerPadding)
{
    // The count must start at -1, so that the first block gets section 0.
    ++state.section;
    pdf::RenderCell& header = state.document->Header();
    const pdf::PdfFontSet& f = state.fonts;
    // The header belongs to the whole document and repeats on its pages, so only the first block
    // writes the title; later ones would stack theirs under it. The padding below is set on every
    // call, and the last one given holds.
    if (state.section == 0) {
        header.AddParagraph().AddText(Caption(frame, "Header"), f.PdfTitleFont, pdf::Align::Center);
        if (ItemVisible(frame, "ScoreTypeText"))
            header.AddParagraph().AddText(Caption(frame, "ScoreTypeText"), f.PdfCaptionFont, pdf::Align::Center);
    }
    header.padding = headerPadding;
    // Four widths are needed, for label, value, label, value. Even columns are the labels and take
    // the caption font.
    auto t = MmTable(widthsMm);
    t->border = -1;
    t->padding = MmPadding(0.5, 2, 0.5, 2);
    const char* cells[2][4] = {{"StaticText1", "ExamName", "StaticText3", "ExamDate"},
                               {"StaticText2", "SchoolClassName", "StaticText4", "TeacherName"}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            CellAt(*t, col, row)
                .AddText(Caption(frame, cells[row][col]), col % 2 == 0 ? f.PdfCaptionFont : f.PdfTextFont,
                         pdf::Align::Left);
    PlaceItem(state.Section(), t);
}

std::tm RequestNow(const RequestPdfContext& context) { return ExportLocalTime(context.env); }

void FinishRequestPdf(const RequestPdfContext& context, RequestPdfOutcome& outcome, const std::u16string& failureText)
{
    if (context.finishes == nullptr) {
        FinishExport(context.env, outcome, kNoPdfViewerText, failureText);
        return;
    }
    // Environment, outcome and text are copied into the step because it runs after the caller has
    // returned. Whatever FinishExport changes in the outcome then stays in that copy, while the
    // direct call above works on the caller's own.
    context.finishes->push_back([env = context.env, outcome, failureText]() mutable {
        FinishExport(env, outcome, kNoPdfViewerText, failureText);
    });
}

RequestPdfOutcome WriteRequestPdf(const PdfExporter& exporter, const std::vector<const FrameModel*>& frames,
                                  const RequestPdfContext& context, const std::string& fileName)
{
    RequestPdfOutcome outcome;
    outcome.path = context.env.reportFolder / std::filesystem::u8path(fileName);
    try {
        // Inside the try, so an exception from the step is reported as this file's error like any
        // build failure.
        ExportStep();
        // Declared before the built document, which is given a pointer to it: the document is
        // destroyed first and never outlives its stream. Both are gone before FinishRequestPdf,
        // which may open the file.
        pdf::PdfFileStream stream(outcome.path);
        BuiltPdf built = BuildReportPdf(exporter, frames, {context.env}, &stream);
        const pdf::PdfResult written = stream.Finish(*built.document);
        if (!written) throw PdfExportError(written.error);
        // Set only once Finish has succeeded, so an exception from any earlier step leaves it
        // unset.
        outcome.written = true;
    } catch (const std::exception& e) {
        // The document goes with the failed run: the next report starts empty.
        outcome.error = e.what();
    }
    // Nothing of a request stands on the page: the plain failure text, not
    // the one of a page whose prepared part stays.
    FinishRequestPdf(context, outcome, {});
    return outcome;
}

// Returns a copy and leaves the given context alone. The copy's pointers (current, scoring,
// finishes) still lead to the caller's objects, so those must outlive it, and finish steps queued
// through it land in the same list.
RequestPdfContext IndexedContext(const RequestPdfContext& context)
{
    RequestPdfContext out = context;
    out.population = IndexedPopulation(context.population);
    return out;
}

} // namespace zembrik
