#include "report_model/report_population.h"

#include "report_model/build_steps.h"
#include "report_model/record_index.h"

#include "model/record_copies.h"
#include "model/sitting_sheets.h"

#include <algorithm>
#include <optional>
#include <span>

namespace zembrik {

namespace {

// Sheets are made for whom the roster names; results list whoever has a
// sheet, so a list's rows agree with the counts and ranks scoring made.
bool Visible(const PopulationInputs& in, const Student* s, bool forms)
{
    if (!forms) return true;
    if (in.exam != nullptr) return in.developerMode || StudentTakesExam(s, in.exam->EID);
    if (in.myExam != nullptr) return s->MyENA == 0 || in.developerMode;
    return true;
}

// The classes of each of `schools` of a grade (0: every grade), sorted by
// name: through the build's index when there is one (a page of every school
// asks per school), else one walk of the classes. Flat, a school's ids found
// by a search: a roll of a thousand schools makes no node per school.
class ClassesBySchool {
public:
    ClassesBySchool(const ListRegistry& lists, const RecordIndex* index, std::vector<int> schools, int grade)
    {
        std::sort(schools.begin(), schools.end());
        schools.erase(std::unique(schools.begin(), schools.end()), schools.end());
        // Each class with its school's place in `schools`, in list order.
        std::vector<std::pair<std::size_t, const Class*>> found;
        auto take = [&](const Class* c) {
            if (grade != 0 && c->GradeID != grade) return;
            const auto at = std::lower_bound(schools.begin(), schools.end(), c->ScID);
            if (at != schools.end() && *at == c->ScID)
                found.emplace_back(static_cast<std::size_t>(at - schools.begin()), c);
        };
        if (index != nullptr && index->lists() == &lists) {
            for (int school : schools)
                for (const Class* c : index->classesOf(school)) take(c);
        } else {
            for (const Class* c = lists.Classes.head; c != nullptr; c = c->next) take(c);
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        ranges_.reserve(schools.size());
        ids_.reserve(found.size());
        std::vector<const Class*> classes;
        for (std::size_t k = 0, place = 0; place < schools.size(); ++place) {
            classes.clear();
            for (; k < found.size() && found[k].first == place; ++k) classes.push_back(found[k].second);
            std::stable_sort(classes.begin(), classes.end(),
                             [](const Class* a, const Class* b) { return a->ClassName.view() < b->ClassName.view(); });
            const std::size_t begin = ids_.size();
            for (const Class* c : classes) ids_.push_back(c->CID);
            ranges_.push_back({schools[place], begin, ids_.size()});
        }
    }

    // Empty for a school not asked about.
    std::span<const int> of(int school) const
    {
        const auto at = std::lower_bound(ranges_.begin(), ranges_.end(), school,
                                         [](const Range& r, int id) { return r.school < id; });
        if (at == ranges_.end() || at->school != school) return {};
        return {ids_.data() + at->begin, at->end - at->begin};
    }

private:
    struct Range {
        int school = 0;
        std::size_t begin = 0, end = 0;
    };
    std::vector<Range> ranges_; // by school id
    std::vector<int> ids_;
};

// The schools whose classes CollectSchoolClassIds lists, in order.
std::vector<int> SchoolsOf(const PopulationInputs& in, int schoolId)
{
    if (in.schoolIds.empty()) {
        if (in.currentSchool != nullptr) return {in.currentSchool->ScID};
        return {};
    }
    std::vector<int> out;
    for (int id : in.schoolIds)
        if (schoolId == 0 || schoolId == id) out.push_back(id);
    return out;
}

const Exam* PopulationExam(const PopulationInputs& in) { return in.exam != nullptr ? in.exam : in.myExam; }

std::vector<int> Collect(const PopulationInputs& in, const ExamInstance* sitting, int schoolSel, int classSel,
                         bool forms)
{
    std::vector<int> out;
    const Exam* exam = PopulationExam(in);
    if (exam == nullptr || exam->instances.head == nullptr) return out;
    const ExamInstance* instance = SittingOf(exam, sitting);
    const ListRegistry& lists = *in.lists;
    // The build's index serves every group of a page, even after a sitting's
    // evaluation ran during the build (it answers changed records itself);
    // only a page without one makes its own.
    const RecordIndexPtr index = in.index != nullptr && in.index->lists() == &lists && in.index->of(instance)
                                     ? in.index
                                     : IndexFor(in.index, lists, instance);
    if (in.currentSchool != nullptr && schoolSel > 0) {
        for (int id : in.studentListIds) {
            const Student* s = index->student(id);
            if (s == nullptr || (!forms && index->scan(id) == nullptr)) continue;
            if (classSel > 0 ? s->CID != classSel : s->ScID != schoolSel) continue;
            if (Visible(in, s, forms)) out.push_back(id);
        }
        return out;
    }
    // The index has each class's students grouped in sheet order, so a
    // class's stable sort sees that order and a page that lists group by
    // group does not walk every sheet per group.
    std::vector<RecordIndex::SheetPupil> spare;
    // One buffer for every class: a page of every class asks thousands of times.
    std::vector<std::pair<int, int>> found; // number, id
    auto rowsOf = [&](int cid) -> std::vector<std::pair<int, int>>& {
        found.clear();
        const std::span<const RecordIndex::SheetPupil> pupils = index->sheetPupilsOf(cid, spare);
        found.reserve(pupils.size());
        for (std::size_t k = 0; k < pupils.size(); ++k) {
            // Only the sheets' roll reads the pupils' own records.
            if (forms && k + kFetchAhead < pupils.size()) FetchStudent(pupils[k + kFetchAhead].student, false);
            if (Visible(in, pupils[k].student, forms)) found.emplace_back(pupils[k].number, pupils[k].id);
        }
        return found;
    };
    // One class asked for: the classes of its id, in list order. A page of
    // every class asks per class, so nothing here walks every school's
    // classes.
    std::vector<const Class*> asked;
    if (classSel > 0)
        for (const Class* c : index->classesWithId(classSel))
            if (exam->GradeID == 0 || c->GradeID == exam->GradeID) asked.push_back(c);
    auto holdsAsked = [&](int schoolId) {
        return std::any_of(asked.begin(), asked.end(), [&](const Class* c) { return c->ScID == schoolId; });
    };
    // The times a school stands beside the selector: a school listed twice
    // lists its classes twice.
    std::vector<int> listed; // sorted
    auto times = [&](int schoolId) {
        if (schoolSel > 0 || classSel > 0)
            return static_cast<int>(std::count(in.schoolIds.begin(), in.schoolIds.end(), schoolId));
        if (listed.empty()) {
            listed = in.schoolIds;
            std::sort(listed.begin(), listed.end());
        }
        const auto [from, to] = std::equal_range(listed.begin(), listed.end(), schoolId);
        return static_cast<int>(to - from);
    };
    std::optional<ClassesBySchool> bySchool;
    if (classSel <= 0)
        bySchool.emplace(lists, index.get(), SchoolsOf(in, schoolSel > 0 ? schoolSel : 0), exam->GradeID);
    auto classIdsOf = [&](int schoolId) {
        std::vector<int> cids;
        if (classSel <= 0) {
            const std::span<const int> ids = bySchool->of(schoolId);
            for (int k = times(schoolId); k > 0; --k) cids.insert(cids.end(), ids.begin(), ids.end());
            return cids;
        }
        auto add = [&](int id) {
            for (const Class* c : asked)
                if (c->ScID == id) cids.push_back(c->CID);
        };
        if (schoolId == 0) {
            for (int id : in.schoolIds) add(id);
        } else {
            for (int k = times(schoolId); k > 0; --k) add(schoolId);
        }
        return cids;
    };
    // A page of every school walks them all before its first frame.
    BuildCount count(schoolSel > 0 ? 1 : static_cast<int>(in.schoolIds.size()));
    for (int schoolId : in.schoolIds) {
        if (schoolSel > 0 && schoolId != schoolSel) continue;
        count.Step();
        if (classSel > 0 && schoolId != 0 && !holdsAsked(schoolId)) continue;
        for (int cid : classIdsOf(schoolId)) {
            if (classSel > 0 && cid != classSel) continue;
            std::vector<std::pair<int, int>>& rows = rowsOf(cid);
            if (rows.empty()) continue;
            // A class's sheets often come in number order already.
            const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
            if (!std::is_sorted(rows.begin(), rows.end(), byNumber))
                std::stable_sort(rows.begin(), rows.end(), byNumber);
            for (const auto& f : rows) out.push_back(f.second);
        }
    }
    return out;
}

} // namespace

std::vector<int> CollectReportStudentIds(const PopulationInputs& in, int schoolSel, int classSel)
{
    return Collect(in, in.instance, schoolSel, classSel, false);
}

std::vector<int> CollectReportStudentIds(const PopulationInputs& in, const ExamInstance* sitting, int schoolSel,
                                         int classSel)
{
    return Collect(in, sitting, schoolSel, classSel, false);
}

std::vector<int> CollectFormStudentIds(const PopulationInputs& in, int schoolSel, int classSel)
{
    return Collect(in, in.instance, schoolSel, classSel, true);
}

PopulationInputs IndexedPopulation(const PopulationInputs& in)
{
    PopulationInputs out = in;
    const Exam* exam = PopulationExam(in);
    if (in.lists != nullptr && exam != nullptr && exam->instances.head != nullptr)
        out.index = IndexFor(in.index, *in.lists, SittingOf(exam, in.instance));
    return out;
}

std::vector<int> CollectSchoolClassIds(const PopulationInputs& in, int schoolId, int grade)
{
    const std::vector<int> schools = SchoolsOf(in, schoolId);
    const ClassesBySchool bySchool(*in.lists, in.index.get(), schools, grade);
    std::vector<int> out;
    for (int id : schools) {
        const std::span<const int> ids = bySchool.of(id);
        out.insert(out.end(), ids.begin(), ids.end());
    }
    return out;
}

QuestionSection FindSectionOfQuestion(const PopulationInputs& in, int n)
{
    QuestionSection q;
    const Exam* exam = in.myExam != nullptr ? in.myExam : in.exam;
    if (exam == nullptr || n < 1) return q;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) {
        if (s->NumQS >= n) {
            q = {true, s->Name.str(), s->SectionID, n};
            return q;
        }
        n -= s->NumQS;
    }
    return q;
}

} // namespace zembrik
