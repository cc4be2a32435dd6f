#pragma once
// The eleven report options the frames read, kept with the reading
// adjustments, and what the options dialog decides from its controls.

#include "model/settings_records.h"

namespace zembrik {

struct ReportOptionValues {
    int subsectTreeShowLevelStudents = 0;
    int topicTreeShowLevelStudents = 0;
    int subsectTreeShowLevelOthers = 0;
    int topicTreeShowLevelOthers = 0;
    int showSubsects = 0;
    int showSubjectAnalysis = 0;
    int showStudentOrders = 0;
    int showClassSchoolSuccess = 0;
    int showGraphics = 0; // 1 yes, 2 student only, 0 no
    int orderCalcMethod = 0;
    int AllowPercentageNets = 0;
    friend bool operator==(const ReportOptionValues&, const ReportOptionValues&) = default;
};

ReportOptionValues ReadReportOptions(const AdjustmentInfo& a);
void WriteReportOptions(const ReportOptionValues& v, AdjustmentInfo& a);

// What the controls show, as the dialog loads them from the values: each
// radio pair's yes side, the graphics box's choice and the combos' items.
ReportOptionValues ControlsFromValues(const ReportOptionValues& v);

// The four levels from the combos; a level the combos cannot show stays
// unless another item was picked.
void StoreLevels(const ReportOptionValues& controls, ReportOptionValues& values);

// Save: all eleven values from the controls (levels as StoreLevels keeps them).
ReportOptionValues SavedValues(const ReportOptionValues& controls, const ReportOptionValues& values);

// Whether the controls differ from the values (the OK and Save buttons).
bool ControlsDiffer(const ReportOptionValues& controls, const ReportOptionValues& values);

struct OkOutcome {
    bool anyChanged = false;   // one of the seven choices: the report is rebuilt
    bool orderChanged = false; // the rank method: the instance is evaluated again
};
// OK: the four levels and the seven choices go into the values.
OkOutcome ApplyOk(const ReportOptionValues& controls, ReportOptionValues& values);

} // namespace zembrik
