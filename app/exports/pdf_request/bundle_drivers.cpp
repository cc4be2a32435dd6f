#include "exports/pdf_request/bundle_drivers.h"

#include "exports/pdf_request/bundle_report_cards.h"
#include "exports/pdf_request/bundle_text_items.h"
#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "platform/export_worker.h"
#include "report_model/frame_classes.h"

#include "report_model/answer_reports.h"
#include "report_model/record_index.h"
#include "report_model/report_card_inputs.h"
#include "report_model/score_list_pages.h"
#include "report_model/ygs_lists.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/pdf_writer.h"
#include "scoring/instance_evaluation.h"

namespace zembrik {

namespace {

// The frames the class full report's export converts, plus the
// institution's comparisons; title blocks are the bundle's own.
const std::vector<FrameRule>& BundleRules()
{
    static const std::vector<FrameRule> rules = [] {
        std::vector<FrameRule> r = ReportPdfExporter(12)->rules;
        r.push_back({frame_class::kShowCoordCompTopicResultsFrm, AddComparisonTable});
        r.push_back({frame_class::kShowCoordCompSubsectResultsFrm, AddComparisonTable});
        return r;
    }();
    return rules;
}

void Convert(const FrameModel& frame, PdfExportState& state, bool institutionTitles)
{
    if (institutionTitles && frame.className == frame_class::kReportsHdrFrm) {
        AddBundleSectionTitle(frame, state);
        return;
    }
    for (const FrameRule& rule : BundleRules())
        if (rule.className == frame.className) {
            rule.convert(frame, state);
            return;
        }
}

void Walk(const std::vector<PageFrame>& frames, PdfExportState& state, bool institutionTitles)
{
    for (const PageFrame& f : frames) {
        ExportStep();
        Convert(f.frame, state, institutionTitles);
    }
}

void Walk(const std::vector<FrameModel>& frames, PdfExportState& state)
{
    for (const FrameModel& f : frames) {
        ExportStep();
        Convert(f, state, false);
    }
}

// A section that fails leaves what it placed and says so; the bundle goes
// on with the next.
template <typename Section>
void Guarded(const RequestPdfContext& context, Section section)
{
    try {
        section();
    } catch (const std::exception&) {
        ShowExportStatus(context.env, GetText("NoForm", "Message", 87));
    }
}

// A bundle reads the sitting's statistics: a sitting not scored since it
// last changed is scored first, as the Reports tab does on show. False when
// it needs scoring and the context has no means to.
bool ScoreSittingFirst(const RequestPdfContext& context, Exam* exam, ExamInstance* instance)
{
    if (instance->scans.count == 0 || StatisticsCurrent(exam, *instance)) return true;
    if (context.scoring == nullptr) return false;
    EnsureStudentStatisticsFresh(exam, instance, nullptr, *context.scoring);
    return true;
}

void RequireScoredSitting(const RequestPdfContext& context, Exam* exam, ExamInstance* instance)
{
    if (!ScoreSittingFirst(context, exam, instance)) throw PdfExportError(Utf16ToUtf8(GetText(kSittingNotScoredText)));
}

std::u16string BundleTitle(bool school) { return GetText("NoForm", "ReportItems", school ? 18 : 28); }

BuiltBundle Begin(const RequestPdfContext& context, const Exam& exam, const ExamInstance& instance, bool school,
                  pdf::SectionSink* sink)
{
    BuiltBundle b;
    b.title = BundleTitle(school);
    PdfExportState& s = b.state;
    s.kind = school ? 12 : 15;
    s.fonts = pdf::CreatePdfFonts();
    s.scoreColumns = ScoreColumnCount(context.env.exam);
    s.userType = context.env.userType;
    s.currentExam = context.env.exam;
    s.options = context.env.options;
    s.landscape = BundleLandscape(context, exam, instance, school);
    pdf::PageSetup page;
    if (s.landscape) std::swap(page.widthMm, page.heightMm);
    b.document = std::make_unique<pdf::PdfDocument>(page);
    b.document->StreamTo(sink);
    s.document = b.document.get();
    BeginBundleDocument(s);
    return b;
}

// The students whose cards follow: those of the request's school with a
// record and an answer sheet, in the population's order.
std::vector<int> CardStudents(const RequestPdfContext& context, ExamInstance* instance, int schoolSel)
{
    std::vector<int> ids;
    const RecordIndex index(Lists(), instance);
    for (int id : CollectReportStudentIds(context.population, schoolSel, 0))
        if (index.student(id) != nullptr && index.scan(id) != nullptr) ids.push_back(id);
    return ids;
}

// The cards that close a bundle, picked before its first section so that
// its one count holds them: their students and how many cards they give,
// as ForEachStudentReport takes them in Cards below.
struct CardPick {
    std::vector<int> students;
    int count = 0;
};

CardPick PickCards(const RequestPdfContext& context, ExamInstance* instance, ReportRequest request)
{
    if (request.StudentSel < 0) request.StudentSel = 0;
    RequestPdfContext cards = context;
    cards.listedIds = CardStudents(context, instance, request.SchoolSel);
    const int count = static_cast<int>(StudentReportIds(cards, request).size());
    return {std::move(cards.listedIds), count};
}

void Cards(BuiltBundle& b, RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
           ReportRequest& request, CardPick& pick)
{
    if (request.StudentSel < 0) request.StudentSel = 0;
    b.listedIds = std::move(pick.students);
    context.listedIds = b.listedIds;
    Guarded(context, [&] { AddBundleReportCards(b.state, context, exam, instance, own, request); });
}

// A bundle's one count runs over all its sections. A section that fails
// part-way leaves its remaining steps, taken here so the count still reaches
// the total: `done` is where the count stands after the section.
void StepUpTo(int done)
{
    for (int now = ExportDone(); now < done; ++now) ExportStep();
}

// The file is named when the build starts; its pages are written as the
// build lets go of its sections.
template <typename Build>
RequestPdfOutcome Make(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool school, Build build)
{
    RequestPdfOutcome outcome;
    outcome.path = context.env.reportFolder /
                   std::filesystem::u8path(RequestPdfFileName(BundleTitle(school), RequestNow(context)));
    if (!ScoreSittingFirst(context, exam, instance)) {
        outcome.refusal = GetText(kSittingNotScoredText);
        FinishRequestPdf(context, outcome, {});
        return outcome;
    }
    try {
        pdf::PdfFileStream stream(outcome.path);
        BuiltBundle built = build(&stream);
        ExportStep();
        const pdf::PdfResult written = stream.Finish(*built.document);
        if (!written) throw PdfExportError(written.error);
        outcome.written = true;
    } catch (const std::exception& e) {
        // Nothing is written when the bundle cannot be built or written.
        outcome.error = e.what();
    }
    FinishRequestPdf(context, outcome, GetText("NoForm", "Message", 37));
    return outcome;
}

template <typename Build>
int CountPages(Build build)
{
    try {
        pdf::PdfPageCounter counter;
        BuiltBundle built = build(&counter);
        return counter.Finish(*built.document).pages;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

bool BundleLandscape(const RequestPdfContext& context, const Exam& exam, const ExamInstance& instance, bool school)
{
    const ListRegistry& lists = Lists();
    int groups = 0;
    if (school) {
        for (const EvalClass* c = instance.evalClasses.head; c != nullptr; c = c->next)
            if (c->SectionID == 0 && FindClass(lists, c->CID) != nullptr) ++groups;
    } else {
        for (const EvalSchool* s = instance.evalSchools.head; s != nullptr; s = s->next)
            if (s->SectionID == 0 && FindSchool(lists, s->ScID) != nullptr) ++groups;
    }
    const AnswerKey* key = exam.answerKeys.head;
    const bool analyses = key != nullptr && ((key->TEs != 0 && context.env.options.showSubjectAnalysis > 0) ||
                                             (key->SEs != 0 && context.env.options.showSubsects > 0));
    if (groups > 5 && analyses) return true;
    const Exam* current = context.env.exam;
    if (current != nullptr && current->Evaluation == 2) return true;
    // The score lists need the wide page from seven columns on.
    return exam.Evaluation != 2 && ScoreColumnCount(current) >= 7;
}

BuiltBundle BuildCoordBundle(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                             ReportRequest& request, pdf::SectionSink* sink)
{
    RequireScoredSitting(context, exam, instance);
    BuiltBundle b = Begin(context, *exam, *instance, false, sink);
    PdfExportState& s = b.state;
    ReportInputs in = RequestReportInputs(context, instance);
    std::vector<PageFrame> scores;
    if (exam->answerKeys.head != nullptr)
        Guarded(context, [&] {
            const ScoreListInputs inputs = ScoreInputsOf(in, exam, instance, own);
            scores = exam->Evaluation == 2 ? BuildYgsScoresPage(inputs, request, nullptr, nullptr, 0)
                                           : BuildInstitutionScoresPage(inputs, request, 0);
        });
    // The score list's frames, the statistics, the difficulties, the text
    // items (a step and one a school), the cards and the file's end.
    const int textSteps = 1 + static_cast<int>(TextItemSchoolIds(context, *exam, request).size());
    CardPick cards = PickCards(context, instance, request);
    int done = static_cast<int>(scores.size());
    ExportTotal(done + 2 + textSteps + cards.count + 1);
    Guarded(context, [&] { Walk(scores, s, true); });
    scores = {};
    StepUpTo(done);
    ExportStep();
    Guarded(context, [&] { AddBundleExamStats(s, context, exam, instance, request); });
    ExportStep();
    Guarded(context, [&] { AddBundleQuestionDifficulty(s, context, exam, instance, request); });
    if (!context.classSelectIds.empty() && request.ClassSel < 0) request.ClassSel = 0;
    done += 2 + textSteps;
    ExportStep();
    AddBundleTextItems(s, context, exam, instance, request);
    StepUpTo(done);
    Cards(b, context, exam, instance, own, request, cards);
    StepUpTo(done + cards.count);
    return b;
}

BuiltBundle BuildSchoolBundle(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                              ReportRequest& request, pdf::SectionSink* sink)
{
    RequireScoredSitting(context, exam, instance);
    BuiltBundle b = Begin(context, *exam, *instance, true, sink);
    PdfExportState& s = b.state;
    ReportInputs in = RequestReportInputs(context, instance);
    std::vector<PageFrame> scores;
    if (exam->answerKeys.head != nullptr)
        Guarded(context, [&] {
            const ScoreListInputs inputs = ScoreInputsOf(in, exam, instance, own);
            const School* school = request.SchoolSel > 0 ? FindSchool(Lists(), request.SchoolSel) : nullptr;
            scores = exam->Evaluation == 2 ? BuildYgsScoresPage(inputs, request, school, nullptr, 0)
                                           : BuildSchoolScoresPage(inputs, request, 0);
        });
    // The class item analysis, built now for its count, as it is asked for
    // after the statistics and difficulties.
    ReportRequest itemsRequest = request;
    if (in.classSelectEntries >= 1 && itemsRequest.ClassSel < 0) itemsRequest.ClassSel = 0;
    std::vector<FrameModel> items;
    Guarded(context, [&] {
        AnswerReportInputs answers = AnswerInputsOf(in);
        answers.tickedIds.clear();
        items = BuildClassItemsReport(answers, exam, instance, itemsRequest, 0).frames;
    });
    // The score list's frames, the statistics, the difficulties, the item
    // analysis (a step and its frames), the cards and the file's end.
    CardPick cards = PickCards(context, instance, request);
    int done = static_cast<int>(scores.size());
    ExportTotal(done + 3 + static_cast<int>(items.size()) + cards.count + 1);
    Guarded(context, [&] { Walk(scores, s, false); });
    scores = {};
    StepUpTo(done);
    ExportStep();
    Guarded(context, [&] { AddBundleExamStats(s, context, exam, instance, request); });
    ExportStep();
    Guarded(context, [&] { AddBundleQuestionDifficulty(s, context, exam, instance, request); });
    request.ClassSel = itemsRequest.ClassSel;
    done += 3 + static_cast<int>(items.size());
    ExportStep();
    Guarded(context, [&] { Walk(items, s); });
    items = {};
    StepUpTo(done);
    Cards(b, context, exam, instance, own, request, cards);
    StepUpTo(done + cards.count);
    return b;
}

RequestPdfOutcome MakeCoordBundlePDF(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                     ReportRequest& request)
{
    return Make(context, exam, instance, false,
                [&](pdf::SectionSink* sink) { return BuildCoordBundle(context, exam, instance, own, request, sink); });
}

int CountCoordBundlePages(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                          ReportRequest request)
{
    return CountPages(
        [&](pdf::SectionSink* sink) { return BuildCoordBundle(context, exam, instance, own, request, sink); });
}

int CountSchoolBundlePages(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                           ReportRequest request)
{
    return CountPages(
        [&](pdf::SectionSink* sink) { return BuildSchoolBundle(context, exam, instance, own, request, sink); });
}

RequestPdfOutcome MakeSchoolBundlePDF(RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                      ReportRequest& request)
{
    return Make(context, exam, instance, true,
                [&](pdf::SectionSink* sink) { return BuildSchoolBundle(context, exam, instance, own, request, sink); });
}

} // namespace zembrik
