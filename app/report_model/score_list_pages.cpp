/*
 * Builds the class, school and institution score pages as one flat vector of frames, each placed
 * below the one before. A builder first copies its inputs and gives them one shared record index,
 * then returns an empty page if the exam has no answer key. Otherwise it resolves the groups to
 * show and stacks their frames through a PageStack, whose running top becomes the next frame's y.
 * The class and school functions return the top where they ended, which is how several groups
 * follow one another on a page. The Fill functions make the frames; this code settles their order,
 * place, colours and click request.
 */
#include "report_model/score_list_pages.h"

#include "report_model/frame_rules.h"
#include "report_model/report_frames.h"
#include "report_model/score_lists.h"

#include "model/utf.h"

#include <algorithm>

namespace zembrik {

namespace {

// Appends frames to the caller's vector and keeps the y at which the next one starts. It holds
// only a reference, so the vector must outlive it. Stacks used one after another may share a
// vector, as when a page shows several classes.
class PageStack {
public:
    PageStack(std::vector<PageFrame>& out, int top) : out_(out), top_(top) {}

    int top() const { return top_; }
    // Leaves a blank gap. It must be called before top() is read for the next frame, as the frame
    // gets its y when it is filled, not when it is added.
    void skip(int pixels) { top_ += pixels; }
    // Room for `more` rows and the few frames that close the list (its
    // result trees): a list of every school's students grown by its own
    // doubling moved them all at each growth, with no build step between.
    void reserve(std::size_t more)
    {
        // Many small groups each reserving just their own rows would move the frames once per
        // group, so a growth at least doubles the capacity. With 100 frames held, a capacity of
        // 128 and 40 rows to come, needed is 148 and the vector grows to 256.
        const std::size_t needed = out_.size() + more + 8;
        if (out_.capacity() < needed) out_.reserve(std::max(needed, 2 * out_.capacity()));
    }
    void add(FrameModel f)
    {
        // The next top comes from the frame's own y and height, read before the frame is moved
        // away. A row that grew taller for its percentages thus pushes the rest down without
        // further help.
        top_ = f.y + f.h;
        out_.push_back({std::move(f), nullptr});
    }
    void add(ResultTreeFrame f)
    {
        top_ = f.frame.y + f.frame.h;
        out_.push_back({std::move(f.frame), std::move(f.tree)});
    }

    PageSerials& serials() { return serials_; }

private:
    std::vector<PageFrame>& out_;
    int top_;
    PageSerials serials_;
};

FrameColor Alternate(int index) { return index % 2 == 0 ? colours::kWhite : colours::kBtnFace; }

// The request every frame of a list carries: a student click opens the card.
ReportRequest Template(const ScoreListInputs& in, const ReportRequest& request, int classId, int schoolId,
                       int teacherId)
{
    // Kind 3 is also what ScoreRowDrillDown sets for a click on a student.
    ReportRequest r{};
    r.Kind = 3;
    r.SubKind = 3;
    r.ClassSel = classId;
    r.SchoolSel = schoolId;
    r.TeacherID = teacherId;
    const int instanceId = in.instance != nullptr ? in.instance->InstanceID : 0;
    // An own exam's ids go into the My fields only and another exam's into the plain ones only.
    // KeepClickSelection copies all four, so the difference survives a click.
    if (in.ownExam) {
        r.MyExamID = in.exam->EID;
        r.MyInstanceID = instanceId;
    } else {
        r.ExamID = in.exam->EID;
        r.InstanceID = instanceId;
    }
    r.ScoreType = request.ScoreType;
    return r;
}

FrameContext ContextOf(const ScoreListInputs& in) { return {in.userType, in.exam}; }

ScoreListOptions ListOptions(const ScoreListInputs& in) { return {in.userType, in.options.AllowPercentageNets}; }

TreeFrameOptions TreeOptions(const ScoreListInputs& in) { return {in.userType, in.options.showClassSchoolSuccess}; }

// Judged by the first answer key alone; an exam without keys has no links.
bool HasSubsectionLinks(const Exam* e) { return e->answerKeys.head != nullptr && e->answerKeys.head->SEs != 0; }
bool HasTopicLinks(const Exam* e) { return e->answerKeys.head != nullptr && e->answerKeys.head->TEs != 0; }

// The students' rows by score; one index serves the ordering and the rows.
void StudentRows(PageStack& page, const ScoreListInputs& in, ReportRequest templ, const std::vector<int>& students,
                 int scoreType, bool sort, int scope)
{
    // The local pointer keeps the index alive while the rows below are filled through its raw
    // pointer.
    const RecordIndexPtr index = IndexFor(in.index, *in.lists, in.instance);
    // Counts the rows shown, not the students visited, so a skipped student does not put two rows
    // of one colour together.
    int shown = 0;
    page.reserve(students.size());
    const std::vector<int> ordered = OrderStudentsByScore(*index, students, scoreType, sort);
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        // A row reads its pupil's names and the booklet of his sheet.
        if (k + kFetchAhead < ordered.size()) {
            // The look-ahead only warms the cache and changes no result; the bound above keeps it
            // inside the list for the last rows.
            const int ahead = ordered[k + kFetchAhead];
            FetchStudent(index->student(ahead), true);
            if (const Scan* sheet = index->scan(ahead)) __builtin_prefetch(&sheet->Set);
        }
        const int sid = ordered[k];
        Scan* sheet = index->scan(sid);
        const Student* student = index->student(sid);
        // Ordering moves such students to the end but does not drop them, and an unsorted list has
        // them anywhere, so they are left out here. A missing record is no reason to skip:
        // FillScoresFrame then returns a row with the names only.
        if (sheet == nullptr || student == nullptr) continue;
        // The template was taken by value, so each row gets its own student without touching the
        // caller's request. A click reads the id back from the request kept in the frame.
        templ.StudentSel = sid;
        page.add(FillScoresFrame(*in.lists, scope, page.top(), 0, templ, Alternate(shown++), index->eval(sid), sheet,
                                 student, in.exam, ListOptions(in), index.get()));
    }
}

// The inputs with the build's look-ups, made once for all its groups.
ScoreListInputs Indexed(const ScoreListInputs& given)
{
    // The caller's inputs stay as they were; the copy carries the index. A population that already
    // brings an index keeps its own.
    ScoreListInputs in = given;
    in.index = IndexFor(given.index, *given.lists, given.instance);
    if (in.population.index == nullptr) in.population.index = in.index;
    return in;
}

std::vector<int> IdsOf(int selector, const ScoreListInputs& in)
{
    // A positive selector names one group, a negative one means the ticked ids and zero the listed
    // ones: 12 gives {12}, -1 the ticked ids.
    if (selector > 0) return {selector};
    return selector < 0 ? in.tickedIds : in.listedIds;
}

int ShowClassScores(std::vector<PageFrame>& out, const ScoreListInputs& in, const ReportRequest& request,
                    const Class* cls, const std::vector<int>& students, int top)
{
    PageStack page(out, top);
    // Either look-up may find nothing; the title block then shows dashes in its place.
    const School* school = in.index->school(cls->ScID);
    const Teacher* teacher = in.index->teacher(cls->TcID);
    const ReportRequest templ = Template(in, request, cls->CID, in.currentSchoolId, in.currentTeacherId);
    ReportHeaderInfo info;
    info.nameNumber = cls->CID;
    info.kind = 4;
    info.examTitle = in.exam->Info.str();
    if (school != nullptr)
        info.schoolClass = SchoolDisplayName(school->Name.view()) + u" / " + cls->ClassName.str();
    else
        info.schoolClass = u"- / -";
    info.teacher = teacher != nullptr ? teacher->Name.str() + u" " + teacher->Last.str() : u"-";
    info.date = in.instance->ITS.str();
    page.add(FillReportsHdrFrm(info, 0, page.top(), ContextOf(in)));
    // In spite of its name the footer frame stands above the averages rows, as their heading.
    page.add(FillScoresFooterFrame(4, page.top(), 0, templ, colours::kInfoBk, cls, nullptr, in.exam));
    const ScoreListOptions lo = ListOptions(in);
    // The pointer that is set picks the figures of an averages row: a class gives the class
    // record, a school alone the school's, and neither the whole exam's.
    page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colours::kWhite, cls, nullptr, in.instance,
                                 in.exam, lo, in.index.get()));
    page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colours::kBtnFace, nullptr, school, in.instance,
                                 in.exam, lo, in.index.get()));
    if (ShowsGeneralResults(in.userType))
        page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colours::kWhite, nullptr, nullptr,
                                     in.instance, in.exam, lo, in.index.get()));
    page.skip(10);
    page.add(FillScoresHeaderFrame(3, page.top(), 0, templ, colours::kInfoBk, cls, nullptr, in.exam));
    // A negative score type keeps the list order either way: with a current school because nothing
    // is sorted, without one because OrderStudentsByScore then puts all the students among its
    // unsorted rest.
    const bool sort = request.ScoreType >= 0 || in.currentSchoolId == 0;
    StudentRows(page, in, templ, students, request.ScoreType, sort, kScopeOneClass);
    const TreeFrameOptions to = TreeOptions(in);
    // A tree needs both the links in the answer key and the option; the topics tree below follows
    // the same rule.
    if (HasSubsectionLinks(in.exam) && in.options.showSubsects > 0) {
        page.skip(50);
        page.add(FillClassSchoolResultTree(TreeMapKind::Subsections, *in.lists, in.exam, in.instance, cls, school,
                                           templ, 0, page.top(), in.options.subsectTreeShowLevelOthers, to,
                                           in.index.get()));
    }
    if (in.options.showSubjectAnalysis > 0 && HasTopicLinks(in.exam)) {
        page.skip(50);
        page.add(FillClassSchoolResultTree(TreeMapKind::Topics, *in.lists, in.exam, in.instance, cls, school, templ, 0,
                                           page.top(), in.options.topicTreeShowLevelOthers, to, in.index.get()));
    }
    // The lower edge of the last frame, from which the caller places the next class.
    return page.top();
}

int ShowSchoolScores(std::vector<PageFrame>& out, const ScoreListInputs& in, const ReportRequest& request,
                     const School* school, const std::vector<int>& students, int top)
{
    PageStack page(out, top);
    const ReportRequest templ = Template(in, request, in.currentClassId, in.currentSchoolId, in.currentTeacherId);
    ReportHeaderInfo info;
    info.nameNumber = school->ScID;
    info.kind = 11;
    info.examTitle = in.exam->Info.str();
    info.schoolClass = SchoolDisplayName(school->Name.view()) + u" ";
    info.teacher = u"-";
    info.date = in.instance->ITS.str();
    page.add(FillReportsHdrFrm(info, 0, page.top(), ContextOf(in)));
    page.add(FillScoresFooterFrame(11, page.top(), 0, templ, colours::kInfoBk, nullptr, school, in.exam));
    const ScoreListOptions lo = ListOptions(in);
    // One counter runs through the classes, the school and the overall row, so the shading
    // alternates across all of them. With three classes the school's row has index 3 and is
    // shaded, and the overall row is white again.
    int row = 0;
    for (const Class* cls : in.index->recordedClassesOf(school->ScID))
        page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, Alternate(row++), cls, nullptr, in.instance,
                                     in.exam, lo, in.index.get()));
    page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, Alternate(row++), nullptr, school, in.instance,
                                 in.exam, lo, in.index.get()));
    if (ShowsGeneralResults(in.userType))
        page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, Alternate(row++), nullptr, nullptr,
                                     in.instance, in.exam, lo, in.index.get()));
    page.skip(20);
    // The heading keeps the request's own kind here, while the class page passes a fixed 3.
    page.add(FillScoresHeaderFrame(request.Kind, page.top(), 0, templ, colours::kInfoBk, nullptr, school, in.exam));
    const bool sort = request.ScoreType >= 0 || in.currentSchoolId == 0;
    StudentRows(page, in, templ, students, request.ScoreType, sort, kScopeOneSchool);
    const TreeFrameOptions to = TreeOptions(in);
    if (HasSubsectionLinks(in.exam) && in.options.showSubsects > 0) {
        page.skip(50);
        page.add(FillSchoolComparisonTree(TreeMapKind::Subsections, *in.lists, in.exam, in.instance, school, templ, 0,
                                          page.top(), in.options.subsectTreeShowLevelOthers, to, in.index.get()));
    }
    if (HasTopicLinks(in.exam) && in.options.showSubjectAnalysis > 0) {
        page.skip(50);
        page.add(FillSchoolComparisonTree(TreeMapKind::Topics, *in.lists, in.exam, in.instance, school, templ, 0,
                                          page.top(), in.options.topicTreeShowLevelOthers, to, in.index.get()));
    }
    return page.top();
}

} // namespace

std::vector<int> OrderStudentsByScore(const ListRegistry& lists, const ExamInstance* instance,
                                      const std::vector<int>& ids, int scoreType, bool sortByScore)
{
    // Returning first saves building an index that only the sort would need.
    if (!sortByScore) return ids;
    // The temporary index lives until the call has returned, and the result holds plain ids, so
    // nothing refers to it afterwards.
    return OrderStudentsByScore(RecordIndex(lists, instance), ids, scoreType, true);
}

// Splits the ids into those with a usable score and the rest, sorts the first part and appends the
// second. Ids 7, 3, 9, 5 with scores 410, none, 455.5 and 410 come out as 9, 7, 5, 3. Each id
// lands in exactly one part, so the result is as long as the input and repeated ids stay repeated.
std::vector<int> OrderStudentsByScore(const RecordIndex& index, const std::vector<int>& ids, int scoreType,
                                      bool sortByScore)
{
    if (!sortByScore) return ids;
    struct Keyed {
        double value;
        int id;
    };
    std::vector<Keyed> valued;
    valued.reserve(ids.size());
    std::vector<int> rest;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // The record is fetched twice as far ahead as its first section, because the section is
        // reached through the record.
        if (k + 2 * kFetchAhead < ids.size()) FetchEval(index.eval(ids[k + 2 * kFetchAhead]));
        if (k + kFetchAhead < ids.size()) FetchFirstSection(index.eval(ids[k + kFetchAhead]));
        const int id = ids[k];
        const Eval* eval = index.eval(id);
        // The first section record is taken as the whole exam's, so it must stay at the head of
        // the list.
        const EvalSect* whole = eval != nullptr ? eval->sections.head : nullptr;
        // The range test comes first and guards the Score array read below.
        if (scoreType < 0 || scoreType >= kScoreTypes || whole == nullptr || index.scan(id) == nullptr ||
            index.student(id) == nullptr) {
            rest.push_back(id);
            continue;
        }
        valued.push_back({whole->Score[scoreType], id});
    }
    // A stable sort is what keeps equal scores in list order; a plain sort could shuffle them
    // between builds.
    std::stable_sort(valued.begin(), valued.end(), [](const Keyed& a, const Keyed& b) { return a.value > b.value; });
    std::vector<int> out;
    out.reserve(ids.size());
    for (const Keyed& k : valued) out.push_back(k.id);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<PageFrame> BuildClassScoresPage(const ScoreListInputs& given, const ReportRequest& request, int top)
{
    const ScoreListInputs in = Indexed(given);
    std::vector<PageFrame> out;
    if (in.exam->answerKeys.head == nullptr) return out;
    // A single chosen class is shown even with no students, whereas the loop below drops empty
    // classes. An unknown id gives an empty page.
    if (request.ClassSel > 0) {
        if (const Class* cls = in.index->cls(request.ClassSel))
            ShowClassScores(out, in, request, cls,
                            CollectReportStudentIds(in.population, in.instance, request.SchoolSel, request.ClassSel),
                            top);
        return out;
    }
    bool first = true;
    for (int id : IdsOf(request.ClassSel, in)) {
        const Class* cls = in.index->cls(id);
        if (cls == nullptr) continue;
        const std::vector<int> students = CollectReportStudentIds(in.population, in.instance, request.SchoolSel, id);
        if (students.empty()) continue;
        // The gap of 50 is added only once a class has been shown, so skipped ones leave no hole.
        // If the first ends at 900, the next starts at 950.
        top = ShowClassScores(out, in, request, cls, students, first ? top : top + 50);
        first = false;
    }
    return out;
}

std::vector<PageFrame> BuildSchoolScoresPage(const ScoreListInputs& given, const ReportRequest& request, int top)
{
    const ScoreListInputs in = Indexed(given);
    std::vector<PageFrame> out;
    if (in.exam->answerKeys.head == nullptr) return out;
    if (request.SchoolSel > 0) {
        if (const School* school = in.index->school(request.SchoolSel))
            ShowSchoolScores(out, in, request, school,
                             CollectReportStudentIds(in.population, in.instance, request.SchoolSel, 0), top);
        return out;
    }
    bool first = true;
    for (int id : IdsOf(request.SchoolSel, in)) {
        const School* school = in.index->school(id);
        if (school == nullptr) continue;
        // The group's own id is passed as the school, since the request's selector is zero or
        // negative here and names no single school.
        const std::vector<int> students = CollectReportStudentIds(in.population, in.instance, id, 0);
        if (students.empty()) continue;
        top = ShowSchoolScores(out, in, request, school, students, first ? top : top + 50);
        first = false;
    }
    return out;
}

std::vector<PageFrame> BuildInstitutionScoresPage(const ScoreListInputs& given, const ReportRequest& request, int top)
{
    const ScoreListInputs in = Indexed(given);
    std::vector<PageFrame> out;
    if (in.exam->answerKeys.head == nullptr) return out;
    PageStack page(out, top);
    const ReportRequest templ = Template(in, request, 0, 0, 0);
    ReportHeaderInfo info;
    info.nameNumber = 1;
    info.kind = 14;
    info.examTitle = in.exam->Info.str();
    info.schoolClass = u"-";
    info.teacher = u"-";
    info.date = in.instance->ITS.str();
    page.add(FillReportsHdrFrm(info, 0, page.top(), ContextOf(in)));
    page.add(FillScoresFooterFrame(14, page.top(), 0, templ, colours::kInfoBk, nullptr, nullptr, in.exam));
    const ScoreListOptions lo = ListOptions(in);
    page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colours::kBtnFace, nullptr, nullptr, in.instance,
                                 in.exam, lo, in.index.get()));
    int group = 0;
    // The list holds records of single sections too; taking only section 0 gives a school its rows
    // once.
    for (const EvalSchool* s = in.instance->evalSchools.head; s != nullptr; s = s->next) {
        if (s->SectionID != 0) continue;
        const School* school = in.index->school(s->ScID);
        if (school == nullptr) continue;
        // The colour changes per school, not per row: a school and its classes share one shade,
        // and the next school takes the other.
        const FrameColor colour = Alternate(group++);
        page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colour, nullptr, school, in.instance,
                                     in.exam, lo, in.index.get()));
        for (const Class* cls : in.index->recordedClassesOf(school->ScID))
            page.add(FillScoresAvrgFrame(page.serials(), page.top(), 0, templ, colour, cls, nullptr, in.instance,
                                         in.exam, lo, in.index.get()));
    }
    page.add(FillScoresHeaderFrame(request.Kind, page.top(), 0, templ, colours::kInfoBk, nullptr, nullptr, in.exam));
    const std::vector<int> students = CollectReportStudentIds(in.population, in.instance, 0, 0);
    // Sorting is always asked for here, yet a negative score type still leaves the collected
    // order.
    StudentRows(page, in, templ, students, request.ScoreType, true, kScopeManySchools);
    const TreeFrameOptions to = TreeOptions(in);
    if (HasSubsectionLinks(in.exam) && in.options.showSubsects > 0) {
        page.skip(50);
        page.add(FillCoordinatorResultTree(TreeMapKind::Subsections, *in.lists, in.exam, in.instance, 1, templ, 0,
                                           page.top(), in.options.subsectTreeShowLevelOthers, to, in.index.get()));
    }
    if (in.options.showSubjectAnalysis > 0 && HasTopicLinks(in.exam)) {
        page.skip(50);
        page.add(FillCoordinatorResultTree(TreeMapKind::Topics, *in.lists, in.exam, in.instance, 1, templ, 0,
                                           page.top(), in.options.topicTreeShowLevelOthers, to, in.index.get()));
    }
    return out;
}

} // namespace zembrik
