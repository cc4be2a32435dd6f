/*
 * Builds the comparison page: a title block followed by up to two result trees, one by subsection
 * and one by topic. BuildComparisonReport turns the request's selectors or the ticked entries into
 * one or more calls of ShowComparison, which stacks each comparison below the last through the
 * page's bottom position.
 */
#include "report_model/comparison_reports.h"

#include "report_model/frame_rules.h"

namespace zembrik {

// Only the first answer key is consulted; an exam without keys shows neither tree.
ComparedTrees ComparedTreesOf(const Exam& exam)
{
    const AnswerKey* a = exam.answerKeys.head;
    return {a != nullptr && a->SEs != 0, a != nullptr && a->TEs != 0};
}

int ShowComparison(const ReportInputs& in, Exam* exam, const ExamInstance* instance, const ReportRequest& request,
                   StackedPage& page, int top)
{
    const ListRegistry& lists = *in.lists;
    const Class* cls = request.ClassSel > 0 ? FindClass(lists, request.ClassSel) : nullptr;
    const School* school = request.SchoolSel > 0 ? FindSchool(lists, request.SchoolSel) : nullptr;
    const Teacher* teacher = request.TeacherID > 0 ? FindTeacher(lists, request.TeacherID) : nullptr;
    ReportHeaderInfo info;
    // School 4 with class 12 gives 1 + 4 + 12 = 17; with neither it is 1.
    info.nameNumber = 1 + (school != nullptr ? school->ScID : 0) + (cls != nullptr ? cls->CID : 0);
    info.kind = 22;
    info.examTitle = exam->Info.str();
    info.schoolClass = ReportSchoolClassText(school, cls);
    info.teacher = ReportTeacherText(teacher);
    info.date = instance->ITS.str();
    page.bottom = top;
    page.add(FillReportsHdrFrm(info, 0, top, in.selections.context));
    const ComparedTrees trees = ComparedTreesOf(*exam);
    const int depth = in.options.topicTreeShowLevelOthers;
    const TreeFrameOptions options{in.selections.context.userType, in.options.showClassSchoolSuccess};
    auto view = [&](TreeMapKind map) {
        page.bottom += 50;
        // The class is tested first because a class request usually carries its school too, which
        // is then passed along for comparison and may be null.
        if (cls != nullptr)
            page.add(FillClassSchoolResultTree(map, lists, exam, instance, cls, school, request, 0, page.bottom, depth,
                                               options));
        else if (school != nullptr)
            page.add(
                FillSchoolComparisonTree(map, lists, exam, instance, school, request, 0, page.bottom, depth, options));
        else
            page.add(FillCoordinatorResultTree(map, lists, exam, instance, 1, request, 0, page.bottom, depth, options));
    };
    if (trees.subsections) view(TreeMapKind::Subsections);
    if (trees.topics) view(TreeMapKind::Topics);
    return page.bottom;
}

StackedPage BuildComparisonReport(const ReportInputs& in, Exam* exam, const ExamInstance* instance,
                                  ReportRequest& request, int top)
{
    StackedPage page;
    page.bottom = top;
    // Both selectors at 0 mean the whole institution; one above 0 is enough for a single
    // comparison.
    if ((request.SchoolSel == 0 && request.ClassSel == 0) || request.SchoolSel > 0 || request.ClassSel > 0) {
        ShowComparison(in, exam, instance, request, page, top);
        return page;
    }
    if (request.SchoolSel != 0 || request.ClassSel >= 0 || in.tickedIds.empty()) return page;
    for (const ReportId& entry : in.tickedIds) {
        if (entry.type == 1) {
            request.SchoolSel = entry.id;
            // Cleared because ShowComparison prefers a class, and one left from the previous entry
            // would hide this school.
            request.ClassSel = 0;
        } else if (entry.type == 2) {
            request.SchoolSel = 0;
            request.ClassSel = entry.id;
            // The school comes from the class record, so the tree can set the class beside it; an
            // unknown class leaves it at 0.
            if (const Class* cls = FindClass(*in.lists, entry.id)) request.SchoolSel = cls->ScID;
        }
        ShowComparison(in, exam, instance, request, page, page.bottom);
    }
    return page;
}

} // namespace zembrik
