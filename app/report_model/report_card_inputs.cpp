/*
 * Turns one page build's inputs into those of the answer and score list builders, resolves a
 * selector to ids, and maps a caught exception to a failure reason and its status text.
 */
#include "report_model/report_card_inputs.h"

#include <new>

namespace zembrik {

PageFailure CurrentPageFailure()
{
    try {
        // Rethrows the exception being handled so that its type can be tested; with none in
        // flight, a bare throw ends the program through std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return PageFailure::OutOfMemory;
    } catch (...) {
        return PageFailure::Error;
    }
}

UiTextRef IncompletePageText(PageFailure why)
{
    return {"NoForm", "IncompletePages", why == PageFailure::OutOfMemory ? 0 : 1};
}

AnswerReportInputs AnswerInputsOf(const ReportInputs& in)
{
    AnswerReportInputs a;
    a.lists = in.lists;
    a.selections = in.selections;
    a.population = in.population;
    a.classSelectIds = in.classSelectIds;
    a.schoolSelectIds = in.schoolSelectIds;
    a.classSelectEntries = in.classSelectEntries;
    a.tickedIds = in.tickedIds;
    a.listedIds = in.listedIds;
    a.index = in.index;
    return a;
}

ScoreListInputs ScoreInputsOf(const ReportInputs& in, Exam* exam, ExamInstance* instance, bool own)
{
    ScoreListInputs s;
    s.lists = in.lists;
    s.exam = exam;
    s.instance = instance;
    s.ownExam = own;
    s.userType = in.selections.context.userType;
    s.options = in.options;
    const PageSelections& p = in.selections;
    // 0 stands for no current record, so a null selection is not dereferenced.
    s.currentSchoolId = p.school != nullptr ? p.school->ScID : 0;
    s.currentClassId = p.cls != nullptr ? p.cls->CID : 0;
    s.currentTeacherId = p.teacher != nullptr ? p.teacher->TcID : 0;
    s.population = in.population;
    for (const ReportId& r : in.tickedIds) s.tickedIds.push_back(r.id);
    for (const ReportId& r : in.listedIds) s.listedIds.push_back(r.id);
    s.index = in.index;
    return s;
}

std::vector<int> SelectedIds(int selector, const ReportInputs& in)
{
    // A positive selector such as 17 gives {17} without a look-up, so the id may have no record
    // and the caller has to check.
    if (selector > 0) return {selector};
    std::vector<int> ids;
    for (const ReportId& r : selector < 0 ? in.tickedIds : in.listedIds) ids.push_back(r.id);
    return ids;
}

} // namespace zembrik
