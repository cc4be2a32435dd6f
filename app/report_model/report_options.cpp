/*
 * Moves the report options between the stored adjustments, a plain value struct and the state of
 * the dialog's controls. ReadReportOptions and WriteReportOptions are the two ends;
 * ControlsFromValues turns values into what the controls can show, and ControlsDiffer, SavedValues
 * and ApplyOk compare or carry the controls back. Levels need care on the way back, because a
 * combo may show a nearest item instead of the stored level, so they go through StoreLevels and
 * are not copied directly. The functions work on their arguments alone.
 */
#include "report_model/report_options.h"

namespace zembrik {

ReportOptionValues ReadReportOptions(const AdjustmentInfo& a)
{
    // The values are matched by position, so this order must be the order of the fields in
    // ReportOptionValues. The fields are all int, so two swapped lines would compile and exchange
    // two options.
    return {a.subsectTreeShowLevelStudents,
            a.topicTreeShowLevelStudents,
            a.subsectTreeShowLevelOthers,
            a.topicTreeShowLevelOthers,
            a.showSubsects,
            a.showSubjectAnalysis,
            a.showStudentOrders,
            a.showClassSchoolSuccess,
            a.showGraphics,
            a.orderCalcMethod,
            a.AllowPercentageNets};
}

void WriteReportOptions(const ReportOptionValues& v, AdjustmentInfo& a)
{
    a.subsectTreeShowLevelStudents = v.subsectTreeShowLevelStudents;
    a.topicTreeShowLevelStudents = v.topicTreeShowLevelStudents;
    a.subsectTreeShowLevelOthers = v.subsectTreeShowLevelOthers;
    a.topicTreeShowLevelOthers = v.topicTreeShowLevelOthers;
    a.showSubsects = v.showSubsects;
    a.showSubjectAnalysis = v.showSubjectAnalysis;
    a.showStudentOrders = v.showStudentOrders;
    a.showClassSchoolSuccess = v.showClassSchoolSuccess;
    a.showGraphics = v.showGraphics;
    a.orderCalcMethod = v.orderCalcMethod;
    a.AllowPercentageNets = v.AllowPercentageNets;
}

namespace {
// Anything but 1 counts as no, so a stored 2 shows as 0.
int YesNo(int v) { return v == 1 ? 1 : 0; }

// The level combos hold the items "1" to "6". A stored level outside them
// (the topic default 7) shows as the nearest item and is kept unless the
// user picks another one.
int ShownLevel(int v) { return v < 0 ? 0 : v > 5 ? 5 : v; }
// An unchanged combo gives back the stored level: with 7 stored the combo shows 5, and 5 keeps 7
// while 3 stores 3. Picking the shown item again therefore also keeps 7.
int KeptLevel(int control, int value) { return control == ShownLevel(value) ? value : control; }
} // namespace

ReportOptionValues ControlsFromValues(const ReportOptionValues& v)
{
    ReportOptionValues c = v;
    c.subsectTreeShowLevelStudents = ShownLevel(v.subsectTreeShowLevelStudents);
    c.topicTreeShowLevelStudents = ShownLevel(v.topicTreeShowLevelStudents);
    c.subsectTreeShowLevelOthers = ShownLevel(v.subsectTreeShowLevelOthers);
    c.topicTreeShowLevelOthers = ShownLevel(v.topicTreeShowLevelOthers);
    c.showSubsects = YesNo(v.showSubsects);
    c.showSubjectAnalysis = YesNo(v.showSubjectAnalysis);
    c.showStudentOrders = YesNo(v.showStudentOrders);
    c.showClassSchoolSuccess = YesNo(v.showClassSchoolSuccess);
    // The one choice with three states; a value other than 1 or 2 shows as 0.
    c.showGraphics = v.showGraphics == 1 || v.showGraphics == 2 ? v.showGraphics : 0;
    c.orderCalcMethod = YesNo(v.orderCalcMethod);
    c.AllowPercentageNets = YesNo(v.AllowPercentageNets);
    return c;
}

void StoreLevels(const ReportOptionValues& c, ReportOptionValues& v)
{
    v.subsectTreeShowLevelStudents = KeptLevel(c.subsectTreeShowLevelStudents, v.subsectTreeShowLevelStudents);
    v.topicTreeShowLevelStudents = KeptLevel(c.topicTreeShowLevelStudents, v.topicTreeShowLevelStudents);
    v.subsectTreeShowLevelOthers = KeptLevel(c.subsectTreeShowLevelOthers, v.subsectTreeShowLevelOthers);
    v.topicTreeShowLevelOthers = KeptLevel(c.topicTreeShowLevelOthers, v.topicTreeShowLevelOthers);
}

ReportOptionValues SavedValues(const ReportOptionValues& controls, const ReportOptionValues& values)
{
    // StoreLevels writes into its second argument, so it works on a copy and the caller's values
    // stay as they are.
    ReportOptionValues levels = values;
    StoreLevels(controls, levels);
    ReportOptionValues saved = controls;
    saved.subsectTreeShowLevelStudents = levels.subsectTreeShowLevelStudents;
    saved.topicTreeShowLevelStudents = levels.topicTreeShowLevelStudents;
    saved.subsectTreeShowLevelOthers = levels.subsectTreeShowLevelOthers;
    saved.topicTreeShowLevelOthers = levels.topicTreeShowLevelOthers;
    return saved;
}

bool ControlsDiffer(const ReportOptionValues& c, const ReportOptionValues& v)
{
    // Levels are compared as shown, so a stored 7 beside a combo at 5 is no difference.
    if (c.subsectTreeShowLevelStudents != ShownLevel(v.subsectTreeShowLevelStudents) ||
        c.topicTreeShowLevelStudents != ShownLevel(v.topicTreeShowLevelStudents) ||
        c.subsectTreeShowLevelOthers != ShownLevel(v.subsectTreeShowLevelOthers) ||
        c.topicTreeShowLevelOthers != ShownLevel(v.topicTreeShowLevelOthers))
        return true;
    // Compares the yes sides alone: a stored 2 and a control at 0 are both no and count as equal.
    auto pair = [](int control, int value) { return (control == 1) != (value == 1); };
    if (pair(c.showSubsects, v.showSubsects) || pair(c.showSubjectAnalysis, v.showSubjectAnalysis) ||
        pair(c.showStudentOrders, v.showStudentOrders) || pair(c.showClassSchoolSuccess, v.showClassSchoolSuccess) ||
        pair(c.AllowPercentageNets, v.AllowPercentageNets))
        return true;
    if ((c.orderCalcMethod == 0) != (v.orderCalcMethod == 0)) return true;
    if (c.showGraphics == 1 && v.showGraphics != 1) return true;
    if (c.showGraphics == 0 && v.showGraphics != 0) return true;
    if (c.showGraphics == 2 && v.showGraphics != 2) return true;
    return false;
}

OkOutcome ApplyOk(const ReportOptionValues& c, ReportOptionValues& v)
{
    // Levels are stored outside the flags, so a change of level alone returns both as false.
    StoreLevels(c, v);
    OkOutcome out;
    auto store = [&out](int& value, int control) {
        if (value != control) out.anyChanged = true;
        value = control;
    };
    store(v.showSubsects, c.showSubsects);
    store(v.showSubjectAnalysis, c.showSubjectAnalysis);
    store(v.showStudentOrders, c.showStudentOrders);
    store(v.showClassSchoolSuccess, c.showClassSchoolSuccess);
    store(v.showGraphics, c.showGraphics);
    // Must be read before the next line overwrites the old method. A new method sets both flags,
    // since store then sees the same difference.
    out.orderChanged = v.orderCalcMethod != c.orderCalcMethod;
    store(v.orderCalcMethod, c.orderCalcMethod);
    store(v.AllowPercentageNets, c.AllowPercentageNets);
    return out;
}

} // namespace zembrik
