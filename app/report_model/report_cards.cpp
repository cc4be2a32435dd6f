/*
 * Stacks report cards down a page, one pupil after another: a title frame, the card itself and up
 * to two result trees. AppendStudentCards resolves the request to ids, looks each pupil's records
 * up and hands them to ShowStudentCard, which places each frame at the bottom of the one before.
 * The tree cache and key readings are shared by the cards of a run, and the index is too while it
 * still covers the sitting. A card that throws marks the page failed, and the run goes on with the
 * next.
 */
#include "report_model/report_cards.h"

#include "report_model/build_steps.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/student_card.h"
#include "report_model/ygs_card.h"

#include "scoring/instance_evaluation.h"
#include "scoring/sheet_scoring.h"

#include <memory>

namespace zembrik {

char16_t CardBookletLetter(const Exam& exam, const Scan& sheet)
{
    static constexpr char16_t kLetters[] = u"-ABCDEF";
    const int set = BookletOfSheet(&exam, &sheet).set;
    // The set number indexes kLetters directly: set 2 gives B, set 6 gives F and set 0 the dash.
    // An exam with fewer than two keys shows the dash whatever set its sheet resolves to, and the
    // range test keeps the index within the seven characters.
    if (exam.answerKeys.count < 2 || set < 0 || set > 6) return u'-';
    return kLetters[set];
}

int ShowStudentCard(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own, const Teacher* teacher,
                    const School* school, const Class* cls, const Student& student, Scan* sheet, const Eval* eval,
                    int left, int top, StackedPage& page, const RecordIndex* lookup, StudentTreeCache* trees,
                    KeyReadings* keys)
{
    // A caller without an index of its own falls back on the build's, which may be null too.
    if (lookup == nullptr) lookup = in.index.get();
    ReportTitleInfo info;
    info.id = student.SID;
    info.kind = 3;
    info.examName = exam->Info.str();
    info.booklet = CardBookletLetter(*exam, *sheet);
    info.schoolClass = ReportSchoolClassText(school, cls);
    info.teacher = ReportTeacherText(teacher);
    info.date = instance->ITS.str();
    info.studentName = StudentDisplayName(student) + u" ";
    info.studentNumber = IntText(student.ZembrikID);
    int at = page.add(FillStReportsHdrFrm(top, left, info, in.selections.context));

    const ReportOptionValues& o = in.options;
    const int userType = in.selections.context.userType;
    CardOptions options;
    options.showStudentOrders = o.showStudentOrders;
    options.showClassSchoolSuccess = o.showClassSchoolSuccess;
    options.AllowPercentageNets = o.AllowPercentageNets;
    options.showGraphics = o.showGraphics;
    options.userType = userType;
    const bool ygs = exam->Evaluation == 2;
    auto results = std::make_unique<StudentExamResults>();
    CardHistory history;
    if (o.showGraphics > 0 && in.scoring != nullptr) {
        // The history holds a raw pointer into results, so results has to outlive the card fill
        // below. Without graphics or a scoring context, the history stays as constructed.
        history.results = results.get();
        history.count = CollectStudentExamResults(&student, *results, ygs ? 0x80 : exam->Evaluation, *in.lists,
                                                  *in.scoring, lookup);
    }
    if (ygs)
        at = page.add(
            FillYgsStudentCard(at, left, eval, sheet, &student, instance, exam, own, options, history, lookup));
    else
        at = page.add(
            FillStudentCard(at, left, eval, sheet, &student, instance, exam, own, options, history, lookup, keys));

    const AnswerKey* a = exam->answerKeys.head;
    const TreeFrameOptions treeOptions{userType, o.showClassSchoolSuccess};
    // The first key alone is asked whether a tree has anything to show; an exam without keys gets
    // neither tree.
    if (a != nullptr && a->SEs != 0 && o.showSubsects > 0)
        at = page.add(FillStudentResultTree(TreeMapKind::Subsections, *in.lists, exam, instance, &student, sheet, left,
                                            at, o.subsectTreeShowLevelStudents, treeOptions, lookup, trees));
    if (o.showSubjectAnalysis > 0 && a != nullptr && a->TEs != 0)
        at = page.add(FillStudentResultTree(TreeMapKind::Topics, *in.lists, exam, instance, &student, sheet, left, at,
                                            o.topicTreeShowLevelStudents, treeOptions, lookup, trees));
    // The height used, not a position: from top 100 with the last frame ending at 940 it is 840,
    // which the caller adds to its own start.
    return at - top;
}

StackedPage BuildStudentCardReport(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                   const ReportRequest& request, int top)
{
    StackedPage page;
    // The append starts its first card at page.bottom, so this has to be set before it.
    page.bottom = top;
    AppendStudentCards(page, in, exam, instance, own, request);
    return page;
}

void AppendStudentCards(StackedPage& page, const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                        const ReportRequest& request)
{
    const ListRegistry& lists = *in.lists;
    const Teacher* teacher = request.TeacherID > 0 ? FindTeacher(lists, request.TeacherID) : nullptr;
    RecordIndexPtr index = IndexFor(in.index, lists, instance);
    StudentTreeCache trees;
    KeyReadings keys(exam);
    const std::vector<int> ids = SelectedIds(request.StudentSel, in);
    page.frames.reserve(page.frames.size() + ids.size() * 4); // a title, the card and two trees each
    BuildCount count(static_cast<int>(ids.size()));
    for (int id : ids) {
        count.Step(); // outside the card's guard: a Cancel ends the page
        // A card that ran a stale sitting's evaluation leaves the index
        // answering that sitting by walks: the next card takes a new one.
        index = IndexFor(index, lists, instance);
        Scan* sheet = index->scan(id);
        const Student* student = index->student(id);
        // An id without a sheet or a pupil record is passed over: it leaves no frame and does not
        // mark the page failed.
        if (sheet == nullptr || student == nullptr) continue;
        const School* school = index->school(student->ScID);
        const Class* cls = index->cls(student->CID);
        const int at = page.bottom;
        try {
            // Each add has already moved page.bottom, so a throw that skips this assignment still
            // leaves it below the last placed frame, where the next card starts.
            page.bottom = at + ShowStudentCard(in, exam, instance, own, teacher, school, cls, *student, sheet,
                                               index->eval(id), 0, at, page, index.get(), &trees, &keys);
        } catch (...) {
            // That card ends; what it placed stays.
            page.fail();
        }
    }
}

} // namespace zembrik
