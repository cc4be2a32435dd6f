/*
 * Builds the combined exam pages as frames stacked downwards, where the bottom of one frame is the
 * top of the next. The choice page lists exams with the ticks held in the state's choice tables.
 * The report build reads those tables, has the exams scored into a fresh instance kept in
 * CombinedState, and stacks averages, student rows and cards over it. The cards can also be built
 * on their own from that same instance, so a report build has to come first. The state owns the
 * instance, and each report build frees the previous one.
 */
#include "report_model/combined_reports.h"

#include "report_model/build_steps.h"
#include "report_model/frame_parts.h"
#include "report_model/frame_rules.h"
#include "report_model/report_frames.h"

#include "model/download_merges.h"
#include "model/store_status.h"
#include "model/ui_text_tables.h"
#include "scoring/combined_evaluation.h"

#include <algorithm>

namespace zembrik {

namespace {

// Why a combined run gave nobody a score: what a score needs, for YGS+LYS and TYT+AYT.
constexpr UiTextRef kNoCombinedScoreText[] = {{"NoForm", "CombinedReportTexts", 0},
                                              {"NoForm", "CombinedReportTexts", 1}};

// One group of a choice page: its heading entry and the `Evaluation` values listed.
struct ChoiceGroup {
    // Index into the "ListColumn" texts of "SelectItemReport".
    int heading;
    std::vector<int> values;
};

// BuildCombinedReport walks the same values, 2 to 7 or 9 to 11, so a value added here has to be
// added there too. Values 10 and 11 share one heading.
const std::vector<ChoiceGroup>& GroupsOf(bool tytAyt)
{
    static const std::vector<ChoiceGroup> ygs = {{11, {2}}, {12, {3}}, {13, {4}}, {14, {5}}, {15, {6}}, {16, {7}}};
    static const std::vector<ChoiceGroup> tyt = {{23, {9}}, {24, {10, 11}}};
    return tytAyt ? tyt : ygs;
}

// Fills either the own or the catalogue id and leaves the other 0, own first. Exam and instance
// are decided separately: with an own exam but no own instance, ExamID is 0 while InstanceID still
// comes from the catalogue selection.
void SetCurrentExam(const CombinedInputs& in, ReportRequest& r)
{
    r.MyExamID = in.myExam != nullptr ? in.myExam->EID : 0;
    r.ExamID = in.myExam == nullptr && in.exam != nullptr ? in.exam->EID : 0;
    r.MyInstanceID = in.myInstance != nullptr ? in.myInstance->InstanceID : 0;
    r.InstanceID = in.myInstance == nullptr && in.instance != nullptr ? in.instance->InstanceID : 0;
}

std::u16string TeacherText(const Teacher* t) { return t != nullptr ? t->Name.str() + u" " + t->Last.str() : u"-"; }

// Ids by a key, highest first; ties keep their order. Without a key the order stays.
template <class Key>
void OrderByKey(std::vector<int>& ids, bool keyed, Key key)
{
    // Callers pass false when their score index is -1, so the key, which would index an array with
    // it, is never called.
    if (!keyed) return;
    std::vector<std::pair<double, int>> v;
    v.reserve(ids.size());
    // Each key is worked out once here, so the sort compares plain numbers instead of repeating
    // record lookups.
    for (int id : ids) v.emplace_back(key(id), id);
    // Ids 5, 8, 9 with keys 40, 70, 40 come out as 8, 5, 9: the strict comparison and the stable
    // sort keep 5 before 9.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < v.size(); ++i) ids[i] = v[i].second;
}

} // namespace

CombinedState::~CombinedState() { reset(); }

// The title names the exams behind the instance, so both go together. Setting the pointer to null
// lets a later call, or the destructor, find nothing left to free.
void CombinedState::reset()
{
    if (CombinedInstance != nullptr) FreeExamInstance(CombinedInstance);
    CombinedInstance = nullptr;
    CombinedTitle.clear();
}

ReportRequest CombinedRowsRequest(const CombinedInputs& in)
{
    ReportRequest r{};
    SetCurrentExam(in, r);
    return r;
}

CombinedPage BuildCombinedChoiceList(const CombinedInputs& in, bool tytAyt, const Exam* exam,
                                     const ReportRequest& request, const CombinedState& state)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    CombinedPage page;
    // Engaged but empty lists tell the caller to clear its own, unlike unset ones. They are set
    // before the early return, so a selection without students clears them too.
    page.listed.emplace();
    page.ticked.emplace();
    if (CollectReportStudentIds(in.population, request.SchoolSel, request.ClassSel).empty()) return page;
    ReportRequest rows = CombinedRowsRequest(in);
    rows.Kind = request.SubKind;
    rows.ClassSel = in.cls != nullptr ? in.cls->CID : 0;
    rows.SchoolSel = in.school != nullptr ? in.school->ScID : 0;
    rows.TeacherID = in.teacher != nullptr ? in.teacher->TcID : 0;
    // The catalogue exam comes first here, the reverse of SetCurrentExam. It only supplies the
    // grade; with no exam selected the grade is 0 and just exams of grade 0 are listed.
    const Exam* current = in.exam != nullptr ? in.exam : in.myExam;
    const int grade = current != nullptr ? current->GradeID : 0;
    int top = 0;
    // Takes the new top from the frame before moving it into the page; the next call passes that
    // value as its position.
    auto add = [&](FrameModel f) {
        top = f.y + f.h;
        page.frames.push_back(std::move(f));
    };
    add(FillRootReportHeaderFrame(0, 0, 0, GetText("SelectItemReport", "ListColumn", tytAyt ? 22 : 10)));
    // Runs on through all groups and both exam lists, and the closing row takes the next number,
    // while the group headings have their own count.
    int row = 1;
    // For another SubKind the page holds just its heading and the closing row.
    if (request.SubKind == shape.kind) {
        int number = 1;
        for (const ChoiceGroup& group : GroupsOf(tytAyt)) {
            add(FillRootReportHeaderFrame(number++, top, 0, GetText("SelectItemReport", "ListColumn", group.heading)));
            auto list = [&](const RecordList<Exam>& exams, bool own) {
                for (const Exam* e = exams.head; e != nullptr; e = e->next) {
                    if (e->DeletedFromInternet != 0 || e->GradeID != grade) continue;
                    if (std::find(group.values.begin(), group.values.end(), e->Evaluation) == group.values.end())
                        continue;
                    // The row opens the statistics of its own exam and first sitting.
                    ReportRequest r = rows;
                    r.Kind = 6;
                    const int instance = e->instances.head != nullptr ? e->instances.head->InstanceID : 0;
                    // Exactly one of the two id pairs is filled, because an own and a catalogue
                    // exam may share an id. An exam without sittings keeps instance 0.
                    r.MyExamID = own ? e->EID : 0;
                    r.MyInstanceID = own ? instance : 0;
                    r.ExamID = own ? 0 : e->EID;
                    r.InstanceID = own ? 0 : instance;
                    const std::u16string text = e->Info.str() + u" (" + e->ExamName.str() + u")";
                    add(FillCombinedSelectFrame(tytAyt, text, e, r, true, row++, 0, top, state.choices(tytAyt)));
                }
            };
            // Own exams stand above the catalogue exams within each group.
            list(in.lists->MyExams, true);
            list(in.lists->Exams, false);
        }
    }
    // The closing row has no box. It carries the kind of the combined report itself, 18 or 26,
    // with the current selection instead of a listed exam.
    ReportRequest closing = rows;
    SetCurrentExam(in, closing);
    closing.Kind = static_cast<std::int8_t>(shape.kind);
    add(FillCombinedSelectFrame(tytAyt, GetText("SelectItemReport", "ListColumn", 17), exam, closing, false, row++, 0,
                                top, state.choices(tytAyt)));
    page.bottom = top;
    return page;
}

// Needs a combined instance in the state, as it is read without a null test; BuildCombinedReport
// calls this after a successful evaluation. Order on the page: title, score-type selector, overall
// averages, each school followed by its classes, column header, students.
int StackCombinedFrames(const CombinedInputs& in, bool tytAyt, const std::vector<int>& studentIds, int left, int top,
                        int subType, int kind, const CombinedState& state, std::vector<FrameModel>& out)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    const ListRegistry& lists = *in.lists;
    const ExamInstance* combined = state.CombinedInstance;
    // A score type outside the shape gives -1. Schools and classes then stay in record order and
    // students in the order they were passed.
    const int index = CombinedIndexOfType(shape, subType);
    const bool keyed = index >= 0;
    PageSerials serials;
    auto add = [&](FrameModel f) {
        top = f.y + f.h;
        out.push_back(std::move(f));
    };
    ReportHeaderInfo info;
    info.nameNumber = 1;
    info.kind = shape.kind;
    info.examTitle = state.CombinedTitle;
    if (in.school != nullptr)
        info.schoolClass = in.school->Name.str() + (in.cls != nullptr ? u"/" + in.cls->ClassName.str() : u"");
    else
        info.schoolClass = u"-";
    info.teacher = TeacherText(in.teacher);
    info.date = combined->ITS.str();
    add(FillCombinedReportsHdrFrm(tytAyt, info, left, top, 0));
    ReportRequest rows = CombinedRowsRequest(in);
    rows.Kind = 20;
    rows.SubKind = 20;
    add(FillCombinedFooterFrame(tytAyt, colours::kInfoBk, rows, left, top, subType, kind));
    if (ShowsGeneralResults(in.userType))
        add(FillCombinedAvrgFrame(serials, tytAyt, combined, nullptr, nullptr, colours::kBtnFace, left, top,
                                  in.userType));
    const int schoolFilter = in.school != nullptr ? in.school->ScID : 0;
    const int classFilter = in.cls != nullptr ? in.cls->CID : 0;
    // Works for school and class records alike. A missing record or one without combined figures
    // yields a static row of zeros, so callers can index the result without a test, and the
    // reference stays valid after the call.
    auto avr = [&](const auto* r) -> const double(&)[kCombinedScores] {
        static const double none[kCombinedScores] = {};
        return r != nullptr && r->combined ? r->combined->CombAvr : none;
    };
    // The rows' schools, classes and their records, and each school's scored
    // classes in record order.
    const RecordIndex roll(lists, combined);
    // Grouping the classes in one pass saves walking all class records again for every school.
    std::unordered_map<int, std::vector<int>> classesBySchool;
    for (const EvalClass* r = combined->evalClasses.head; r != nullptr; r = r->next) {
        // Only records of section 0 are used, matching the section 0 asked for in the lookups by
        // key below.
        if (r->SectionID != 0 || (classFilter != 0 && r->CID != classFilter)) continue;
        if (!HasCombinedScore(shape, avr(r))) continue;
        if (const Class* c = roll.cls(r->CID)) classesBySchool[c->ScID].push_back(r->CID);
    }
    std::vector<int> schools;
    for (const EvalSchool* r = combined->evalSchools.head; r != nullptr; r = r->next) {
        if (r->SectionID != 0 || !HasCombinedScore(shape, avr(r))) continue;
        // The class filter is not applied here, so the school's own row still stands above its
        // single class.
        if (schoolFilter != 0 && r->ScID != schoolFilter) continue;
        if (roll.school(r->ScID) == nullptr) continue;
        schools.push_back(r->ScID);
    }
    OrderByKey(schools, keyed, [&](int id) { return avr(roll.evalSchool(id, 0))[index]; });
    int k = 0;
    for (int id : schools) {
        const School* school = roll.school(id);
        // The counter moves once per school, and the classes below take their school's colour,
        // which makes each school one band.
        const FrameColor colour = k++ % 2 == 0 ? colours::kWhite : colours::kBtnFace;
        add(FillCombinedAvrgFrame(serials, tytAyt, combined, school, nullptr, colour, left, top, in.userType));
        const auto listed = classesBySchool.find(id);
        std::vector<int> classes = listed != classesBySchool.end() ? listed->second : std::vector<int>{};
        OrderByKey(classes, keyed, [&](int cid) { return avr(roll.evalClass(cid, 0))[index]; });
        for (int cid : classes)
            add(FillCombinedAvrgFrame(serials, tytAyt, combined, nullptr, roll.cls(cid), colour, left, top,
                                      in.userType));
    }
    add(FillCombinedHeaderFrame(tytAyt, colours::kInfoBk, rows, left, top, kind));
    const EvalIndex evals(combined);
    const StudentIndex roster(lists);
    std::vector<int> students;
    // Ids without a result or without a student record drop out here, which is why the row loop
    // can dereference the roster lookup.
    for (int sid : studentIds)
        if (evals.find(sid) != nullptr && roster.find(sid) != nullptr) students.push_back(sid);
    OrderByKey(students, keyed, [&](int sid) {
        const CombinedFigures* c = CombinedOf(evals.find(sid));
        // Students without combined figures sort as 0; the loop below skips them.
        return c != nullptr ? c->CombScore[index] : 0.0;
    });
    // Counts the rows added, not the ids visited, so a skipped student does not break the
    // alternating colours.
    int shown = 0;
    for (int sid : students) {
        const Eval* e = evals.find(sid);
        const CombinedFigures* c = CombinedOf(e);
        if (c == nullptr || !HasCombinedScore(shape, c->CombScore)) continue;
        rows.StudentSel = sid;
        add(FillCombinedRowFrame(tytAyt, lists, *roster.find(sid), e,
                                 shown++ % 2 == 0 ? colours::kWhite : colours::kBtnFace, rows, left, top, in.userType,
                                 &roll));
    }
    return top;
}

CombinedPage BuildCombinedReport(const CombinedInputs& in, bool tytAyt, const Exam* exam, const ReportRequest& request,
                                 int top, CombinedState& state)
{
    const CombinedShape shape = CombinedShapeOf(tytAyt);
    CombinedPage page;
    page.bottom = top;
    // Frees the previous instance and title even if this run then fails, so results of an earlier
    // choice cannot remain behind a new one.
    state.reset();
    state.CombinedInstance = NewExamInstance();
    state.CombinedInstance->ITS.assign(InstanceTimeText(in.now));
    state.CombinedInstance->CTS = in.now;
    const ExamChoiceTable& choices = state.choices(tytAyt);
    std::vector<Exam*> exams;
    // Null entries are kept because position carries meaning: value 9 or 2 lands at index 0, 10
    // and 11 at 1 and 2, and 3 to 7 at 1 to 5.
    for (int v = tytAyt ? 9 : 2; v <= (tytAyt ? 11 : 7); ++v) exams.push_back(choices.exam(*in.lists, v));
    int done = 0;
    // Without a scoring context the count stays 0 and the build ends like a failed run.
    if (in.scoring != nullptr) {
        if (tytAyt)
            done = EvaluateCombinedTytAyt(state.CombinedInstance, exams[0], exams[1], exams[2], *in.scoring);
        else
            done = EvaluateCombinedYgsLys(state.CombinedInstance, exams[0],
                                          {exams[1], exams[2], exams[3], exams[4], exams[5]}, *in.scoring);
    }
    // Both select lists stay unset on this path, so the caller gets no new contents for them. The
    // state keeps the new instance with an empty title.
    if (done == 0) {
        page.status = GetText("NoForm", "ErrorConditions", 0);
        return page;
    }
    // The first exam must be present by now. The others may be null and are left out of the title.
    state.CombinedTitle = exams[0]->Info.str();
    for (std::size_t i = 1; i < exams.size(); ++i)
        if (exams[i] != nullptr) state.CombinedTitle += u", " + exams[i]->Info.str();
    std::vector<int> students;
    const StudentIndex roster(*in.lists);
    // Without an exam that has an answer key the averages and rows are skipped and the list stays
    // empty, yet the score check and the cards below still run.
    if (exam != nullptr && exam->answerKeys.head != nullptr) {
        const int schoolFilter = in.school != nullptr ? in.school->ScID : 0;
        const int classFilter = in.cls != nullptr ? in.cls->CID : 0;
        for (const Eval* e = state.CombinedInstance->evals.head; e != nullptr; e = e->next) {
            const Student* st = roster.find(e->SID);
            if (st == nullptr) continue;
            // The class counts only together with a school: with school 0 and class 7 every
            // student passes.
            if (schoolFilter != 0 && (st->ScID != schoolFilter || (classFilter != 0 && st->CID != classFilter)))
                continue;
            students.push_back(e->SID);
        }
        page.bottom = StackCombinedFrames(in, tytAyt, students, 0, top, request.CombinedScoreType, request.Kind, state,
                                          page.frames);
    }
    // Uses the same score test as the rows, so the list holds the students shown. It follows the
    // order of the instance's records, not the sorted order of the rows, and the cards inherit
    // that.
    std::vector<ReportId> listed;
    const EvalIndex evals(state.CombinedInstance);
    for (int sid : students) {
        const CombinedFigures* c = CombinedOf(evals.find(sid));
        if (c != nullptr && roster.find(sid) != nullptr && HasCombinedScore(shape, c->CombScore))
            listed.push_back({sid, 0, 0});
    }
    // A run that gave nobody a score (the chosen exams feed no score type, or
    // nobody passed the first stage) leaves the list empty: the status bar
    // tells what a score needs.
    bool anyScore = false;
    // Looks at the whole instance, not the filtered students, so a school without scores does not
    // bring up the note while somebody elsewhere has one.
    for (const Eval* e = state.CombinedInstance->evals.head; e != nullptr && !anyScore; e = e->next)
        if (const CombinedFigures* c = CombinedOf(e)) anyScore = HasCombinedScore(shape, c->CombScore);
    if (!anyScore) {
        page.status = GetText(kNoCombinedScoreText[tytAyt ? 1 : 0]);
        // Where the rows would stand, whole: the status bar cuts it.
        TextItem line;
        line.id = 1;
        line.bold = 1;
        line.colour = colours::kMaroon;
        line.text = page.status;
        FrameModel note = FillTextItemFrm(page.bottom + 10, 0, ReportRequest{}, line);
        FrameItem& text = *note.item("FrameText");
        // Automatic sizing is off so that the text wraps inside the fixed box; the frame height of
        // 60 leaves room for its 54.
        text.autoSize = false;
        text.wordWrap = true;
        text.w = 880;
        text.h = 54;
        note.h = 60;
        page.bottom = note.y + note.h;
        page.frames.push_back(std::move(note));
    }
    // The cards read the list before it is moved into the page on the next line.
    page.bottom = BuildCombinedCardReport(in, request, tytAyt, page.bottom, state, listed, in.tickedIds, page.frames);
    page.listed = std::move(listed);
    return page;
}

int BuildCombinedCardReport(const CombinedInputs& in, const ReportRequest& request, bool tytAyt, int top,
                            const CombinedState& state, const std::vector<ReportId>& listed,
                            const std::vector<ReportId>& ticked, std::vector<FrameModel>& out)
{
    const ExamInstance* combined = state.CombinedInstance;
    if (combined == nullptr) return top;
    std::vector<int> ids;
    // Above 0 means that one student, 0 the listed students, below 0 the ticked ones.
    if (request.StudentSel > 0)
        ids.push_back(request.StudentSel);
    else
        for (const ReportId& r : request.StudentSel < 0 ? ticked : listed) ids.push_back(r.id);
    const ListRegistry& lists = *in.lists;
    const Teacher* teacher = FindTeacher(lists, request.TeacherID);
    FrameContext context{in.userType, in.myExam != nullptr ? in.myExam : in.exam};
    const EvalIndex evals(combined);
    const StudentIndex roster(lists);
    // Built without an instance, as only the schools and classes of the lists are looked up here.
    const RecordIndex roll(lists, nullptr);
    // Indexed once for the whole run and lent to each card by pointer, so it has to outlive the
    // loop.
    const ComponentSheets sheets = IndexComponentSheets(tytAyt, lists, state.choices(tytAyt));
    BuildCount count(static_cast<int>(ids.size()));
    for (int sid : ids) {
        // Counted before the lookup, so ids without a student still advance the count to its
        // total.
        count.Step();
        const Student* st = roster.find(sid);
        if (st == nullptr) continue;
        const School* school = roll.school(st->ScID);
        const Class* cls = roll.cls(st->CID);
        ReportTitleInfo info;
        info.id = sid;
        info.kind = 3;
        info.examName = state.CombinedTitle;
        // Without a school the text is "- / -" even when the class is known.
        info.schoolClass = school != nullptr ? SchoolDisplayName(school->Name.view()) + u" / " +
                                                   (cls != nullptr ? cls->ClassName.str() : u"-")
                                             : u"- / -";
        info.teacher = TeacherText(teacher);
        info.date = combined->ITS.str();
        info.studentName = st->Name.str() + u" " + st->Last.str() + u" ";
        info.studentNumber = IntText(st->ZembrikID);
        info.booklet = u'-';
        FrameModel title = FillStReportsHdrFrm(top, 0, info, context);
        top = title.y + title.h;
        out.push_back(std::move(title));
        // The student's result may be null here, for instance for a ticked student who took none
        // of the chosen exams.
        FrameModel card = FillCombinedCard(tytAyt, lists, top, 0, evals.find(sid), *st, combined, state.choices(tytAyt),
                                           {in.userType, in.showStudentOrders}, &sheets);
        top = card.y + card.h;
        out.push_back(std::move(card));
    }
    return top;
}

} // namespace zembrik
