/*
 * Assembles the two full reports by running the builders of the single reports in turn and
 * stacking their frames on one page. page.bottom links the pieces: each append updates it, and the
 * next builder takes it as its top. Both builds put a shared record index into the inputs for
 * their duration, and both replace in.listedIds only after the score, statistics and difficulty
 * pieces are done. BuildStep is called ahead of the main pieces.
 */
#include "report_model/full_reports.h"

#include "report_model/build_steps.h"

#include "report_model/report_cards.h"
#include "report_model/ygs_lists.h"

namespace zembrik {

namespace {

// Moves score frames onto the page. The bottom becomes the lower edge of the last frame in the
// list, so the builder's order matters; an empty list leaves it at `start`.
void Append(StackedPage& page, std::vector<PageFrame> frames, int start)
{
    page.bottom = start;
    page.frames.reserve(page.frames.size() + frames.size());
    for (PageFrame& f : frames) {
        page.bottom = f.frame.y + f.frame.h;
        page.frames.push_back(std::move(f));
    }
}

void Append(StackedPage& page, AnswerReportPage piece)
{
    // The classes' answer lists are a row frame per student and chunk.
    page.frames.reserve(page.frames.size() + piece.frames.size());
    for (FrameModel& f : piece.frames) page.frames.push_back({std::move(f), nullptr});
    // This piece carries its own bottom, so it is taken over and not worked out from the frames.
    page.bottom = piece.bottom;
    page.messages.insert(page.messages.end(), piece.messages.begin(), piece.messages.end());
}

// The difficulty of one group: the school's students, or everyone for 0.
void Difficulty(StackedPage& page, const ReportInputs& in, Exam* exam, ExamInstance* instance,
                const ReportRequest& request, int schoolId)
{
    // The group is set in local inputs and a copied request, so the caller's selection is not
    // changed by this piece. Ticked ids are cleared and a single group is listed, otherwise an
    // earlier selection could decide what is counted.
    AnswerReportInputs a = AnswerInputsOf(in);
    a.tickedIds.clear();
    a.listedIds = {ReportId{schoolId, 1, 0}};
    ReportRequest piece = request;
    piece.SchoolSel = schoolId;
    piece.ClassSel = 0;
    Append(page, BuildQuestionDifficultyReport(a, exam, instance, piece, page.bottom));
}

// The page's look-ups, shared by its pieces for this build only: the
// records they point at change between builds.
class BuildIndex {
public:
    // Both given indexes are saved before either is replaced, since the main inputs and the
    // population inputs may have come with different ones.
    BuildIndex(ReportInputs& in, const ExamInstance* instance)
        : in_(in), given_(in.index), givenToPopulation_(in.population.index)
    {
        in.index = IndexFor(given_, *in.lists, instance);
        in.population.index = in.index;
    }
    // Restoring in the destructor covers every way out of a build, exceptions included. `in` must
    // outlive this object, which holds it by reference.
    ~BuildIndex()
    {
        in_.index = given_;
        in_.population.index = givenToPopulation_;
    }
    BuildIndex(const BuildIndex&) = delete;
    BuildIndex& operator=(const BuildIndex&) = delete;

private:
    ReportInputs& in_;
    RecordIndexPtr given_, givenToPopulation_;
};

} // namespace

bool SchoolTakesGrade(int schoolType, int grade)
{
    // A school whose level was never given (generated and imported rosters
    // leave it 0) cannot be judged by it: it takes every grade.
    if (schoolType <= 0) return true;
    // Types up to 2 take grades up to 6, types 3 and 4 grades up to 10, and types from 5 grades
    // above 10. So for grade 7 a school of type 1 is refused and one of type 4 accepted.
    return (schoolType <= 2 && grade <= 6) || ((schoolType == 3 || schoolType == 4) && grade <= 10) ||
           (schoolType >= 5 && grade > 10);
}

StackedPage BuildSchoolFullReport(ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                  ReportRequest& request)
{
    StackedPage page;
    const ListRegistry& lists = *in.lists;
    // Must come before the inputs derived from `in`, so that they are made while the shared index
    // is in place.
    const BuildIndex index(in, instance);
    const ScoreListInputs scores = ScoreInputsOf(in, exam, instance, own);
    BuildStep();
    if (exam->Evaluation == 2) {
        // Without a positive selector the page is built with no school given.
        const School* school = request.SchoolSel > 0 ? FindSchool(lists, request.SchoolSel) : nullptr;
        Append(page, BuildYgsScoresPage(scores, request, school, nullptr, 0), 0);
    } else {
        Append(page, BuildSchoolScoresPage(scores, request, 0), 0);
    }
    BuildStep();
    Append(page, BuildExamStatsReport(AnswerInputsOf(in), exam, instance, request, page.bottom));
    BuildStep();
    Difficulty(page, in, exam, instance, request, request.SchoolSel > 0 ? request.SchoolSel : 0);
    // Rewritten before the class lists are built, which read the selector; the pieces above have
    // already run.
    if (in.classSelectEntries >= 1 && request.ClassSel < 0) request.ClassSel = 0;
    AnswerReportInputs answers = AnswerInputsOf(in);
    answers.tickedIds.clear();
    BuildStep();
    // Built now but appended later, so that one reserve can cover these frames and the cards.
    // Nothing is appended in between, so the bottom passed here still holds then.
    AnswerReportPage answerLists = BuildClassItemsReport(answers, exam, instance, request, page.bottom);
    BuildStep();

    if (request.StudentSel < 0) request.StudentSel = 0;
    // The old entries are kept because their remaining fields are reused below. The clear is
    // needed since a moved-from vector has no guaranteed content.
    const std::vector<ReportId> before = std::move(in.listedIds);
    in.listedIds.clear();
    for (int id : CollectReportStudentIds(in.population, instance, request.SchoolSel, 0)) {
        // Students without a record or without a scanned sheet get no card.
        if (in.index->student(id) == nullptr || in.index->scan(id) == nullptr) continue;
        // Fields other than the id carry over by position, not by id: the second student listed
        // takes those of the second old entry. Entries beyond the old length start from defaults.
        ReportId entry = in.listedIds.size() < before.size() ? before[in.listedIds.size()] : ReportId{};
        entry.id = id;
        in.listedIds.push_back(entry);
    }
    // The answer lists and the cards (a title, the card and two trees each)
    // take the page's frames in one growth: at 10,000 students the frames
    // are the largest block a page holds.
    page.frames.reserve(page.frames.size() + answerLists.frames.size() + 4 * in.listedIds.size());
    // Has to precede the cards, as it sets the page's bottom to the end of the answer lists.
    Append(page, std::move(answerLists));
    AppendStudentCards(page, in, exam, instance, own, request);
    return page;
}

StackedPage BuildInstitutionFullReport(ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                       ReportRequest& request)
{
    StackedPage page;
    const ListRegistry& lists = *in.lists;
    const BuildIndex index(in, instance);
    const ScoreListInputs scores = ScoreInputsOf(in, exam, instance, own);
    BuildStep();
    if (exam->Evaluation == 2)
        Append(page, BuildYgsScoresPage(scores, request, nullptr, nullptr, 0), 0);
    else
        Append(page, BuildInstitutionScoresPage(scores, request, 0), 0);
    BuildStep();
    Append(page, BuildExamStatsReport(AnswerInputsOf(in), exam, instance, request, page.bottom));
    BuildStep();
    Difficulty(page, in, exam, instance, request, 0);

    const std::vector<ReportId> before = std::move(in.listedIds);
    in.listedIds.clear();
    const std::size_t offered = in.schoolSelectIds.size();
    for (int id : in.schoolSelectIds) {
        if (request.SchoolSel < 0) request.SchoolSel = 0;
        const School* school = FindSchool(lists, id);
        const Exam* current = in.selections.context.currentExam;
        // Without a current exam there is no grade to judge by, so no school is listed.
        if (school == nullptr || current == nullptr) continue;
        // A single offered school is listed whatever its type; the grade test only narrows a
        // choice of several.
        if (offered != 1 && !SchoolTakesGrade(school->Type, current->GradeID)) continue;
        ReportId entry = in.listedIds.size() < before.size() ? before[in.listedIds.size()] : ReportId{};
        entry.id = id;
        in.listedIds.push_back(entry);
    }
    return page;
}

} // namespace zembrik
