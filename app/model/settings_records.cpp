#include "model/settings_records.h"

namespace zembrik {

AdjustmentInfo Adjustments{};
UserSettingsRecord UserSettings{};

void SetDefaultAdjustments(AdjustmentInfo& a)
{
    a.BrightRulerPosBase = 25;
    a.BrightRulerPos = 50;
    a.SuccReadCount = 2;
    a.DupDifference = 10;
    a.MinThMultPos = 90;
    a.AllowMaxStudentSent = 150;
    a.EmptyStdDevTh = 80;
    a.MaxInitialPlotCount = 12000;
    a.DebugMode = 0;
    a.AllowPercentageNets = 0;
    a.topicTreeShowLevelStudents = 4;
    a.topicTreeShowLevelOthers = 7;
    a.subsectTreeShowLevelStudents = 1;
    a.subsectTreeShowLevelOthers = 1;
    a.showSubsects = 1;
    a.showStudentOrders = 1;
    a.showClassSchoolSuccess = 1;
    a.showGraphics = 1;
    a.showSubjectAnalysis = 1;
    a.orderCalcMethod = 0;
}

void SetDefaultScannerAdjustments(AdjustmentInfo& a)
{
    a.ScannerBrightRulerPos = 50;
    a.ScannerBrightRulerPosBase = 27;
    a.ScannerDupDifference = 43;
    a.ScannerKValue = 47;
    a.scannerFileK = 110;
    a.OpenEndedKVal = 20;
}

} // namespace zembrik
