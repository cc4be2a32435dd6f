#include "report_model/report_population.h"

#include "report_model/build_steps.h"
#include "report_model/record_index.h"

#include "model/record_copies.h"
#include "model/sitting_sheets.h"

#include <algorithm>
#include <unordered_map>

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

std::vector<int> Collect(const PopulationInputs& in, const ExamInstance* sitting, int schoolSel, int classSel,
                         bool forms)
{
    std::vector<int> out;
    const Exam* exam = in.exam != nullptr ? in.exam : in.myExam;
    if (exam == nullptr || exam->instances.head == nullptr) return out;
    const ExamInstance* instance = SittingOf(exam, sitting);
    const ListRegistry& lists = *in.lists;
    const RecordIndex* index = in.index != nullptr && in.index->covers(&lists, instance) ? in.index.get() : nullptr;
    if (in.currentSchool != nullptr && schoolSel > 0) {
        const RecordIndexPtr own = IndexFor(in.index, lists, instance);
        for (int id : in.studentListIds) {
            const Student* s = own->student(id);
            if (s == nullptr || (!forms && own->scan(id) == nullptr)) continue;
            if (classSel > 0 ? s->CID != classSel : s->ScID != schoolSel) continue;
            if (Visible(in, s, forms)) out.push_back(id);
        }
        return out;
    }
    // Each sheet's student is looked up once; the visible ones are grouped
    // by class in sheet order, so a class's stable sort sees the same order.
    // A build's index has them grouped already: a page that lists group by
    // group does not walk every sheet per group.
    std::unordered_map<int, std::vector<std::pair<int, int>>> byClass; // class: number, id
    if (index == nullptr) {
        std::unordered_map<int, const Student*> students;
        students.reserve(static_cast<std::size_t>(lists.Students.count));
        for (const Student* s = lists.Students.head; s != nullptr; s = s->next) students.emplace(s->SID, s);
        const CountedSheets counted(exam, instance);
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
            // A replaced sheet would list its student twice.
            if (!counted.counts(sheet)) continue;
            const auto it = students.find(sheet->SID);
            if (it == students.end()) continue;
            const Student* s = it->second;
            if (Visible(in, s, forms)) byClass[s->CID].emplace_back(s->ZembrikID, s->SID);
        }
    }
    auto rowsOf = [&](int cid) {
        std::vector<std::pair<int, int>> found;
        if (index == nullptr) {
            const auto it = byClass.find(cid);
            if (it != byClass.end()) found = it->second;
        } else {
            for (const Student* s : index->sheetStudentsOf(cid))
                if (Visible(in, s, forms)) found.emplace_back(s->ZembrikID, s->SID);
        }
        return found;
    };
    // One class asked for: its ids as the schools' sorted class lists hold
    // them, without sorting every school's classes per call.
    std::vector<const Class*> asked;
    std::unordered_map<int, int> listed; // school: times beside the selector
    if (classSel > 0) {
        for (const Class* c = lists.Classes.head; c != nullptr; c = c->next)
            if (c->CID == classSel && (exam->GradeID == 0 || c->GradeID == exam->GradeID)) asked.push_back(c);
        for (int id : in.schoolIds) ++listed[id];
    }
    auto classIdsOf = [&](int schoolId) {
        if (classSel <= 0) return CollectSchoolClassIds(in, schoolId, exam->GradeID);
        std::vector<int> cids;
        auto add = [&](int id) {
            for (const Class* c : asked)
                if (c->ScID == id) cids.push_back(c->CID);
        };
        if (schoolId == 0) {
            for (int id : in.schoolIds) add(id);
        } else {
            for (int k = listed[schoolId]; k > 0; --k) add(schoolId);
        }
        return cids;
    };
    for (int schoolId : in.schoolIds) {
        if (schoolSel > 0 && schoolId != schoolSel) continue;
        // A page of every school walks them all before its first frame.
        BuildStep();
        for (int cid : classIdsOf(schoolId)) {
            if (classSel > 0 && cid != classSel) continue;
            std::vector<std::pair<int, int>> found = rowsOf(cid);
            if (found.empty()) continue;
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& f : found) out.push_back(f.second);
        }
    }
    return out;
}

void ClassesOf(const ListRegistry& lists, int schoolId, int grade, std::vector<int>& out)
{
    std::vector<const Class*> found;
    for (const Class* c = lists.Classes.head; c != nullptr; c = c->next)
        if (c->ScID == schoolId && (grade == 0 || c->GradeID == grade)) found.push_back(c);
    std::stable_sort(found.begin(), found.end(),
                     [](const Class* a, const Class* b) { return a->ClassName.view() < b->ClassName.view(); });
    for (const Class* c : found) out.push_back(c->CID);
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

std::vector<int> CollectSchoolClassIds(const PopulationInputs& in, int schoolId, int grade)
{
    std::vector<int> out;
    if (in.schoolIds.empty()) {
        if (in.currentSchool != nullptr) ClassesOf(*in.lists, in.currentSchool->ScID, grade, out);
        return out;
    }
    for (int id : in.schoolIds)
        if (schoolId == 0 || schoolId == id) ClassesOf(*in.lists, id, grade, out);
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
