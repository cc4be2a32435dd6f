/*
 * Writes a school's answer analysis, one file per school and answer-key set.
 * MakeSchoolItemAnalysisPDFs picks the schools and sets, SchoolItemFrames turns each pair into a
 * flat sequence of frames, and the exporter's rules draw each frame according to its class. Order
 * matters in that sequence: a block's caption frame comes before its student rows, because the
 * rows write into the table and bands held in the shared PdfExportState.
 */
#include "exports/pdf_request/school_item_pdfs.h"

#include "exports/pdf_screen/item_analysis_tables.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include "report_model/answer_list_frames.h"
#include "report_model/answer_reports.h"
#include "report_model/frame_rules.h"
#include "report_model/report_frames.h"

#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "model/record_copies.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

void AddTitle(const FrameModel& frame, PdfExportState& state)
{
    AddRequestTitleBlock(frame, state, {30, 80, 30, 50}, MmPadding(0.5, 12.5, 0.5, 3));
}

// Class, student number and name fill columns 0 to 2, so the question columns start at 3. AddRow,
// AddItemMarks and WriteHeadingRow must agree on this.
constexpr int kKeyColumns = 3;

// The numbers and key letters over the block's questions.
void WriteHeadingRow(const FrameModel& row, PdfExportState& state)
{
    // n counts from 1 within the section, while ItemKeyMark wants a 0-based index over the whole
    // exam. With QuestionBase 40 and a block that starts at 26, question 26 goes into the first
    // question column and asks for the key at 40 + 26 - 1 = 65.
    const FrameFields& f = row.fields;
    const Exam* exam = state.ExamOf(f.ExamId);
    pdf::Font small = state.fonts.PdfCaptionFont;
    small.size = kReadablePoints;
    for (int n = f.FirstQuestion; n <= f.LastQuestion; ++n) {
        pdf::RenderCell& cell = ItemCell(state, kKeyColumns, n - f.FirstQuestion, 0);
        cell.AddText(std::to_string(n), small, pdf::Align::Center);
        // Without the exam there is no key to read, so the heading shows the numbers alone.
        if (exam != nullptr)
            cell.AddText(std::string(1, '\r').append(ItemKeyMark(*exam, f.BookletSet, f.QuestionBase + n - 1)), small,
                         pdf::Align::Center);
    }
}

void AddRow(const FrameModel& frame, PdfExportState& state)
{
    // The rows depend on the table left in the state by the block before them. A row frame that
    // arrives first is an error in the frame order, not an empty case.
    if (state.listTable == nullptr || state.listBands.empty()) throw PdfExportError("An answer row without its block");
    const int r = state.studentRow;
    pdf::PdfFontSet& f = state.fonts;
    const FrameItem* name = frame.item("StudentNameText");
    // Each band is a table of its own, so the class, number and name are repeated in all of them
    // to keep every part of a wide block readable.
    for (const auto& band : state.listBands) {
        pdf::RenderTable& table = *band;
        CellAt(table, 0, r).AddText(Caption(frame, "ClassNameText"), f.PdfBoldFont, pdf::Align::Center);
        CellAt(table, 1, r).AddText(Caption(frame, "StNoText"), f.PdfBoldFont, pdf::Align::Right);
        CellAt(table, 2, r).AddText(Caption(frame, "StudentNameText"), f.PdfTextFont, pdf::Align::Left);
        RowAt(table, r).bgColor = pdf::FromRgb(ToRgb(name != nullptr ? name->background : colours::kWhite));
    }
    AddItemMarks(frame, state, kKeyColumns, r);
    // Row 0 is filled along with the first student row, since that frame's fields carry the
    // question range, set and base it needs. Later rows of the block skip this.
    if (r == 1) WriteHeadingRow(frame, state);
    ++state.studentRow;
}

PdfExporter MakeExporter()
{
    PdfExporter e;
    e.kind = 16;
    e.titleEntry = 26;
    e.rules = {{frame_class::kReportsHdrFrm, AddTitle},
               {frame_class::kSchoolTextFrame, AddItemBlockCaption},
               {frame_class::kSchoolItemsFrame2, AddRow}};
    return e;
}

// Set 0 means the first key, whatever its own Set number. Other sets are matched by that number
// rather than by position in the list, and a null result means the set has no key.
const AnswerKey* KeyOfSet(const Exam& exam, int set)
{
    if (set == 0) return exam.answerKeys.head;
    for (const AnswerKey* k = exam.answerKeys.head; k != nullptr; k = k->next)
        if (k->Set == set) return k;
    return nullptr;
}

// A selector of 0 takes the school selector's ids here, whereas the score lists take listedIds.
std::vector<int> SchoolIds(int selector, const RequestPdfContext& context)
{
    if (selector > 0) return {selector};
    return selector < 0 ? context.tickedIds : context.schoolSelectIds;
}

} // namespace

const PdfExporter& SchoolItemsExporter()
{
    static const PdfExporter exporter = MakeExporter();
    return exporter;
}

std::string ItemKeyMark(const Exam& exam, int set, int i)
{
    // Fill-in and essay questions are recognised before the key is looked up, so they get their
    // mark even when the set has no key.
    if (FindFibQuestionByNumber(&exam, i) != nullptr) return "BD";
    if (FindEssayQuestionByNumber(&exam, i) != nullptr) return "AU";
    const AnswerKey* key = KeyOfSet(exam, set);
    if (key == nullptr) return {};
    int p = i;
    // Order[b] names the exam question printed at booklet position b, so the search runs backwards
    // from question to position. With Order 2, 0, 1 and answers CAB, question 0 is found at
    // position 1 and gives A. If no position matches, i itself is used.
    if (set > 0 && key->OEs != 0)
        for (int b = 0; b < key->Len && b < kMaxKeyQuestions; ++b)
            if (key->Order[b] == i) {
                p = b;
                break;
            }
    const std::u16string_view answers = key->Answers.view();
    // An answer string shorter than the position gives an empty mark rather than a read past its
    // end.
    if (p < 0 || p >= static_cast<int>(answers.size())) return {};
    return Utf8(answers.substr(static_cast<std::size_t>(p), 1));
}

std::vector<FrameModel> SchoolItemFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                         int schoolId, const std::vector<int>& studentIds, int set)
{
    std::vector<FrameModel> out;
    const ListRegistry& lists = *context.population.lists;
    const RecordIndex* index = context.population.index.get();
    const School* school = SchoolIn(index, lists, schoolId);
    // The empty result tells the caller to write no file for this set.
    if (school == nullptr || KeyOfSet(*exam, set) == nullptr) return out;
    ReportHeaderInfo info;
    info.nameNumber = set > 0 ? school->ScID * set : school->ScID;
    info.kind = 16;
    info.examTitle = ReportExamText(exam, set);
    info.schoolClass = SchoolDisplayName(school->Name.view());
    info.teacher.assign(1, u'-');
    info.date = instance->ITS.str();
    out.push_back(FillReportsHdrFrm(info, 0, 0, {context.env.userType, context.env.exam}));
    const ReportRequest heading = RequestFrameTemplate(context, 5, school->ScID);
    // Not const, unlike the heading request, because StudentSel is overwritten for each student
    // row.
    ReportRequest row = RequestFrameTemplate(context, 3, school->ScID);
    int offset = 0;
    const std::shared_ptr<const CountedSheets> counted = SittingSheetIndex(exam, instance);
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        for (const auto& [first, last] : QuestionChunks(s->NumQS)) {
            const AnswerChunk chunk{first, last, s->SectionID, offset, set};
            // Pushed before the rows of its chunk, as AddRow needs the block's table. It is added
            // even when no student's sheet qualifies.
            out.push_back(
                FillSchoolTextFrame(exam, school->ScID, heading, 0, 0, chunk, s->Name.str(), context.env.userType));
            for (int sid : studentIds) {
                Scan* sheet = counted->sheetOf(sid);
                const Student* student = StudentIn(index, lists, sid);
                // With separate sets, a student appears only in the file of the booklet they sat.
                // Set 0 does not look at the booklet and takes each student who has a sheet and a
                // record.
                if (sheet == nullptr || student == nullptr || (set > 0 && BookletOfSheet(exam, sheet).set != set))
                    continue;
                row.StudentSel = sid;
                out.push_back(FillSchoolItemsFrame2(ClassIn(index, lists, student->CID), exam, *student, sheet,
                                                    instance->InstanceID, row, 0, 0, chunk));
            }
        }
        // Counts the questions of the sections already passed, so it may grow only after all
        // chunks of this section are done. After sections of 40 and 30 questions, a third one
        // starts at 70.
        offset += s->NumQS;
    }
    return out;
}

std::vector<RequestPdfOutcome> MakeSchoolItemAnalysisPDFs(const RequestPdfContext& context, Exam* exam,
                                                          ExamInstance* instance, const ReportRequest& request)
{
    std::vector<RequestPdfOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const ListRegistry& lists = *context.population.lists;
    const std::u16string title = GetText("NoForm", "ReportItems", 26);
    const std::u16string failure = GetText("NoForm", "Message", 87);
    // One index of the sitting serves every school.
    const RequestPdfContext indexed = IndexedContext(context);
    for (int id : SchoolIds(request.SchoolSel, context)) {
        if (SchoolIn(indexed.population.index.get(), lists, id) == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(indexed.population, id, 0);
        if (students.empty() && request.SchoolSel <= 0) continue;
        const int sets = exam->SUC != 0 ? exam->answerKeys.count : 0;
        // Without separate question sets the loop runs once, with set 0. With three keys it runs
        // for 1, 2 and 3, never 0.
        for (int set = sets == 0 ? 0 : 1; set <= sets; ++set) {
            std::vector<FrameModel> frames;
            // An exception while the frames are built costs only this set: the failure text is
            // shown and the loop goes on with the next one.
            try {
                frames = SchoolItemFrames(indexed, exam, instance, id, students, set);
            } catch (const std::exception&) {
                ShowExportStatus(context.env, failure);
                continue;
            }
            // A set without its key gives no file.
            if (frames.empty()) continue;
            // The walk points into frames, so that vector must stay alive and unchanged until
            // WriteRequestPdf returns.
            std::vector<const FrameModel*> walk;
            walk.reserve(frames.size());
            for (const FrameModel& f : frames) walk.push_back(&f);
            // Each set's file keeps its own name.
            const std::optional<int> setPart = set > 0 ? std::optional<int>(set) : std::nullopt;
            files.push_back(WriteRequestPdf(SchoolItemsExporter(), walk, context,
                                            RequestPdfFileName(title, RequestNow(context), id, setPart)));
        }
    }
    return files;
}

} // namespace zembrik
