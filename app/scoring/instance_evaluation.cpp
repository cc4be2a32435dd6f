/*
 * Recomputes the statistics of a sitting with the engine that fits the exam's Evaluation, and
 * gathers one student's results over the exams of a grade. CollectStudentExamResults walks the
 * exams and, for each sitting holding a sheet of the student, calls EnsureStudentStatisticsFresh,
 * which runs EvaluateExamInstance when the stored statistics are stale. EvaluateExamInstance then
 * records the inputs it read. MarkInstanceChanged is the other side of this: it stamps a sitting
 * whose sheets have changed.
 */
#include "scoring/instance_evaluation.h"

#include "model/exam_links.h"
#include "model/number_lists.h"
#include "model/number_sorts.h"
#include "scoring/generic_engine.h"
#include "scoring/grade_level_engine.h"
#include "scoring/national_engine.h"
#include "scoring/sheet_scoring.h"

#include <algorithm>

namespace zembrik {

int EvaluateExamInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context)
{
    // A no-op on a loaded exam; an exam made or edited in the session may
    // not be settled yet.
    SettleBookletLinks(exam);

    int result = 0;
    if (IsNationalEvaluation(exam->Evaluation)) {
        result = EvaluateNationalInstance(exam, instance, context);
    } else if (exam->Evaluation == 12) {
        result = EvaluateGradeLevelExam(exam, instance, context);
    } else {
        result = EvaluateGenericInstance(exam, instance, ownExamFlag, context);
    }
    // Stamped after the run: the run itself may give the exam its default
    // section. Statistics made from the same inputs keep their name, so
    // what pages built from them stays.
    const StatisticsInputs read = StatisticsInputsOf(exam, *instance);
    // A revision of 0 means none was given yet, so the first run takes one; later runs take a new
    // one only if the inputs differ. The comparison needs the inputs of the previous run, so it
    // must come before they are overwritten.
    if (instance->EvaluatedRevision == 0 || !(instance->EvaluatedInputs == read))
        instance->EvaluatedRevision = NextRecordRevision();
    instance->EvaluatedInputs = read;
    return result;
}

void MarkInstanceChanged(ExamInstance* instance, const ScoringContext& context)
{
    instance->LastModified = static_cast<std::uint32_t>(context.now());
    MarkSheetsChanged(instance);
}

std::vector<const Class*> StudentRecordLookup::recordedClassesIn(const ExamInstance* instance, int schoolId) const
{
    std::vector<const Class*> out;
    // Records of single sections are passed over before any lookup, and a record whose class is
    // not found is left out.
    for (const EvalClass* r = instance->evalClasses.head; r != nullptr; r = r->next)
        if (const Class* c = r->SectionID == 0 ? classOf(r->CID) : nullptr; c != nullptr && c->ScID == schoolId)
            out.push_back(c);
    return out;
}

int EnsureStudentStatisticsFresh(Exam* exam, ExamInstance* instance, const Student* /*student*/,
                                 const ScoringContext& context)
{
    if (StatisticsCurrent(exam, *instance)) return 0;
    EvaluateExamInstance(exam, instance, exam->MyType != 0 ? 1 : 0, context);
    return 1;
}

int CollectStudentExamResults(const Student* student, StudentExamResults& out, int kindFilter, ListRegistry& lists,
                              const ScoringContext& context, const StudentRecordLookup* lookup)
{
    out = StudentExamResults{};
    const Class* cls = lookup != nullptr ? lookup->classOf(student->CID) : FindClass(lists, student->CID);
    if (cls == nullptr) return 0;
    std::vector<int> keys;
    int n = 0;
    auto collect = [&](RecordList<Exam>& exams, int ownFlag) {
        for (Exam* exam = exams.head; exam != nullptr; exam = exam->next) {
            if (exam->DeletedFromInternet != 0 || exam->GradeID != cls->GradeID) continue;
            for (ExamInstance* instance = exam->instances.head; instance != nullptr; instance = instance->next) {
                const Scan* sheet =
                    lookup != nullptr ? lookup->scanIn(instance, student->SID) : FindScan(instance, student->SID);
                if (sheet == nullptr) continue;
                // Runs before the kind filter, so a stale sitting of a kind that is then refused
                // has been evaluated too.
                EnsureStudentStatisticsFresh(exam, instance, student, context);
                const bool accepted =
                    (kindFilter & 0x80) != 0 || exam->Evaluation == static_cast<std::int8_t>(kindFilter);
                if (!accepted) continue;
                // Read only after the freshness check, since a run makes new records. An entry
                // depends on the sheet alone: the looked-up record is stored unchecked, even for a
                // student the last run left out.
                out.evals.push_back(lookup != nullptr ? lookup->evalIn(instance, student->SID)
                                                      : FindEval(instance, student->SID));
                out.exams.push_back(exam);
                out.instances.push_back(instance);
                out.order.push_back(n);
                out.ownFlags.push_back(ownFlag);
                keys.push_back(static_cast<int>(instance->CTS));
                ++n;
            }
        }
    };
    collect(lists.Exams, 0);
    collect(lists.MyExams, 1);
    // Only order is rearranged; the other vectors stay as collected. With CTS values 300, 100, 200
    // it becomes 1, 2, 0.
    if (n > 0) SortIntsWithInts(keys.data(), n - 1, out.order.data());
    return n;
}

} // namespace zembrik
