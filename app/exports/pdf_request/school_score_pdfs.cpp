/*
 * Writes a school's score list as one PDF. MakeSchoolScoresPDFs picks the schools and collects
 * their students, SchoolScoresFrames lays the content out as frames in document order, and the
 * exporter's rules draw each frame by its class. The title, legend and average rows come first,
 * then the student rows, then the comparison tables. The page turns to landscape when the score
 * columns need the width, and the title block follows that choice.
 */
#include "exports/pdf_request/school_score_pdfs.h"

#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "report_model/frame_classes.h"

#include "report_model/frame_rules.h"
#include "report_model/record_index.h"
#include "report_model/report_frames.h"
#include "report_model/result_trees.h"
#include "report_model/score_list_pages.h"
#include "report_model/score_lists.h"

#include "model/current_selections.h"
#include "model/list_registry.h"
#include "model/sitting_sheets.h"
#include "model/ui_text_tables.h"

namespace zembrik {

namespace {

void AddTitle(const FrameModel& frame, PdfExportState& state)
{
    const pdf::Padding header = MmPadding(0.5, 12.5, 0.5, 3);
    // The title block must match the page direction, so landscape has to be settled in the state
    // before this frame is drawn. The four numbers add up to 290 in landscape and 200 in portrait.
    if (state.landscape)
        AddRequestTitleBlock(frame, state, {30, 140, 30, 90}, header);
    else
        AddRequestTitleBlock(frame, state, {30, 90, 30, 50}, header);
}

PdfExporter MakeExporter()
{
    PdfExporter e;
    e.kind = 11;
    e.titleEntry = 12;
    // A frame's class alone selects its drawing function. A new frame class added to
    // SchoolScoresFrames needs an entry here too.
    e.rules = {{frame_class::kReportsHdrFrm, AddTitle},
               {frame_class::kScoresFooterFrame, AddScoreAveragesCaption},
               {frame_class::kScoresAvrgFrame, AddScoreAveragesRow},
               {frame_class::kScoresHeaderFrame, AddScoreStudentCaption},
               {frame_class::kScoresFrame, AddScoreStudentRow},
               {frame_class::kShowSchoolCompSubsectResultsFrm, AddComparisonTable},
               {frame_class::kShowSchoolCompTopicResultsFrm, AddComparisonTable}};
    // Five score columns still go on a portrait page; the sixth turns it to landscape.
    e.landscape = [](const auto&, const PdfExportState& s) { return s.scoreColumns > 5; };
    return e;
}

// A positive selector is itself the school's id. Otherwise its sign chooses between the ticked and
// the listed ids.
std::vector<int> SelectorIds(int selector, const RequestPdfContext& context)
{
    if (selector > 0) return {selector};
    return selector < 0 ? context.tickedIds : context.listedIds;
}

} // namespace

const PdfExporter& SchoolScoresExporter()
{
    static const PdfExporter exporter = MakeExporter();
    return exporter;
}

std::vector<FrameModel> SchoolScoresFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                           int schoolId, const std::vector<int>& studentIds,
                                           const ReportRequest& request)
{
    std::vector<FrameModel> out;
    const ListRegistry& lists = *context.population.lists;
    const School* school = FindSchool(lists, schoolId);
    if (school == nullptr) return out;
    ReportRequest templ = RequestFrameTemplate(context, 3);
    // The template is built from the context, not from the request, so the score type has to be
    // carried over by hand for the frames filled from it.
    templ.ScoreType = request.ScoreType;
    ReportHeaderInfo info;
    info.nameNumber = school->ScID;
    info.kind = 11;
    info.examTitle = exam->Info.str();
    info.schoolClass = SchoolDisplayName(school->Name.view()) + u" ";
    info.teacher.assign(1, u'-');
    info.date = instance->ITS.str();
    out.push_back(FillReportsHdrFrm(info, 0, 0, {context.env.userType, context.env.exam}));
    // This is the legend. In spite of its class name it stands directly below the title, ahead of
    // the averages it explains.
    out.push_back(FillScoresFooterFrame(11, 0, 0, templ, colours::kInfoBk, nullptr, school, exam));
    const ScoreListOptions lo{context.env.userType, context.env.options.AllowPercentageNets};
    PageSerials serials;
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next) {
        // Only statistics with SectionID 0 give a row, so those kept for a particular section do
        // not add further rows for the class.
        if (r->SectionID != 0) continue;
        const Class* cls = FindClass(lists, r->CID);
        // The sitting's statistics cover classes of other schools as well, and may name a class
        // that is no longer found. Both kinds are passed over.
        if (cls == nullptr || cls->ScID != school->ScID) continue;
        out.push_back(FillScoresAvrgFrame(serials, 0, 0, templ, colours::kWhite, cls, nullptr, instance, exam, lo));
    }
    // The class and school arguments decide what a row averages: a class, then the school when the
    // class is null, and the overall result when both are null. The overall row is left out for
    // user types that may not see general results.
    out.push_back(FillScoresAvrgFrame(serials, 0, 0, templ, colours::kWhite, nullptr, school, instance, exam, lo));
    if (ShowsGeneralResults(context.env.userType))
        out.push_back(FillScoresAvrgFrame(serials, 0, 0, templ, colours::kWhite, nullptr, nullptr, instance, exam, lo));
    out.push_back(FillScoresHeaderFrame(request.Kind, 0, 0, templ, colours::kInfoBk, nullptr, school, exam));
    const bool noSchool = context.current == nullptr || context.current->CurrentSchool == nullptr;
    // A negative score type turns sorting off, but only while a current school is selected.
    // Without one the students are sorted whatever the type.
    const bool sort = request.ScoreType >= 0 || noSchool;
    // Counts the rows shown, not the students visited. The colour is chosen after the skip below,
    // so the stripes still alternate when a student is left out.
    int shown = 0;
    const std::shared_ptr<const CountedSheets> counted = SittingSheetIndex(exam, instance);
    // One look-up per pupil: a walk of the sitting's statistics per pupil grows with the square of an institution.
    const RecordIndexPtr index = IndexFor(context.population.index, lists, instance);
    for (int sid : OrderStudentsByScore(lists, instance, studentIds, request.ScoreType, sort)) {
        Scan* sheet = counted->sheetOf(sid);
        const Student* student = index->student(sid);
        const Eval* eval = index->evalIn(instance, sid);
        // The row shows the student's statistics: without them there is no row.
        if (sheet == nullptr || student == nullptr || eval == nullptr) continue;
        // The template is shared by all rows, so it must name the current student before the frame
        // is filled.
        templ.StudentSel = sid;
        const FrameColor colour = shown++ % 2 == 0 ? colours::kBtnFace : colours::kWhite;
        out.push_back(FillScoresFrame(lists, kScopeOneSchool, 0, 0, templ, colour, eval, sheet, student, exam, lo));
    }
    // The first key alone decides whether the comparisons appear. Each one needs both a nonzero
    // count in that key and its own option above 0, so either can be present without the other.
    const AnswerKey* key = exam->answerKeys.head;
    const TreeFrameOptions to{context.env.userType, context.env.options.showClassSchoolSuccess};
    if (key != nullptr && key->SEs != 0 && context.env.options.showSubsects > 0)
        out.push_back(FillSchoolComparisonTree(TreeMapKind::Subsections, lists, exam, instance, school, request, 0, 0,
                                               context.env.options.subsectTreeShowLevelOthers, to)
                          .frame);
    if (key != nullptr && key->TEs != 0 && context.env.options.showSubjectAnalysis > 0)
        out.push_back(
            FillSchoolComparisonTree(TreeMapKind::Topics, lists, exam, instance, school, templ, 0, 0, 7, to).frame);
    return out;
}

std::vector<RequestPdfOutcome> MakeSchoolScoresPDFs(const RequestPdfContext& context, Exam* exam,
                                                    ExamInstance* instance, const ReportRequest& request)
{
    std::vector<RequestPdfOutcome> files;
    if (exam->answerKeys.head == nullptr) return files;
    const ListRegistry& lists = *context.population.lists;
    const std::u16string title = GetText("NoForm", "ReportItems", 12);
    // One index of the sitting serves every school.
    const PopulationInputs population = IndexedPopulation(context.population);
    for (int id : SelectorIds(request.SchoolSel, context)) {
        if (FindSchool(lists, id) == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(population, id, 0);
        // An empty school is dropped only when it came from a list. One picked by its id still
        // gets a file with its averages.
        if (students.empty() && request.SchoolSel <= 0) continue;
        const std::vector<FrameModel> frames = SchoolScoresFrames(context, exam, instance, id, students, request);
        // Holds pointers into frames, which must not be changed or released before the file is
        // written.
        std::vector<const FrameModel*> walk;
        walk.reserve(frames.size());
        for (const FrameModel& f : frames) walk.push_back(&f);
        files.push_back(
            WriteRequestPdf(SchoolScoresExporter(), walk, context, RequestPdfFileName(title, RequestNow(context), id)));
    }
    return files;
}

} // namespace zembrik
