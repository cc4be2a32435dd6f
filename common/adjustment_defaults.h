#pragma once
// The one table of the reading adjustments' defaults: the 29 values of the
// engine's settings record in their order, with the file that keeps each and
// the value put in place when that file is missing. The engine and the
// program fill their records from it.

#include <array>
#include <cstddef>

namespace zembrik {

enum class AdjustmentFile { Adjustments, ScannerAdjustments };

template <class Info>
struct AdjustmentDefault {
    int Info::*field;
    const char* key;
    AdjustmentFile file;
    // False for the values a missing file leaves as they are (0 at start).
    bool setWhenMissing;
    int value;
};

// Info is the engine's settings record (ADJUSTMENT_INFO): 29 ints.
template <class Info>
constexpr std::array<AdjustmentDefault<Info>, 29> AdjustmentDefaults()
{
    constexpr auto A = AdjustmentFile::Adjustments;
    constexpr auto S = AdjustmentFile::ScannerAdjustments;
    return {{
        {&Info::BrightRulerPosBase, "BrightRulerPosBase", A, true, 25},
        {&Info::BrightRulerPos, "BrightRulerPos", A, true, 50},
        {&Info::SuccReadCount, "SuccReadCount", A, true, 2},
        {&Info::DupDifference, "DupDifference", A, true, 10},
        {&Info::MinThMultPos, "MinThMultPos", A, true, 90},
        {&Info::ScannerBrightRulerPos, "ScannerBrightRulerPos", S, true, 50},
        {&Info::ScannerBrightRulerPosBase, "ScannerBrightRulerPosBase", S, true, 27},
        {&Info::ScannerDupDifference, "ScannerDupDifference", S, true, 43},
        {&Info::ScannerKValue, "ScannerKValue", S, true, 47},
        {&Info::AllowMaxStudentSent, "AllowMaxStudentSent", A, true, 150},
        {&Info::EmptyStdDevTh, "EmptyStdDevTh", A, true, 80},
        {&Info::MaxInitialPlotCount, "MaxInitialPlotCount", A, true, 12000},
        {&Info::DebugMode, "DebugMode", A, true, 0},
        {&Info::AllowPercentageNets, "AllowPercentageNets", A, true, 0},
        {&Info::UseMySchoolInfo, "UseMySchoolInfo", A, false, 0},
        {&Info::topicTreeShowLevelStudents, "topicTreeShowLevelStudents", A, true, 4},
        {&Info::topicTreeShowLevelOthers, "topicTreeShowLevelOthers", A, true, 7},
        {&Info::subsectTreeShowLevelStudents, "subsectTreeShowLevelStudents", A, true, 1},
        {&Info::subsectTreeShowLevelOthers, "subsectTreeShowLevelOthers", A, true, 1},
        {&Info::showSubsects, "showSubsects", A, true, 1},
        {&Info::showStudentOrders, "showStudentOrders", A, true, 1},
        {&Info::showClassSchoolSuccess, "showClassSchoolSuccess", A, true, 1},
        {&Info::showGraphics, "showGraphics", A, true, 1},
        {&Info::showSubjectAnalysis, "showSubjectAnalysis", A, true, 1},
        {&Info::orderCalcMethod, "orderCalcMethod", A, true, 0},
        {&Info::scannerFileK, "scannerFileK", S, true, 110},
        {&Info::formsEconoXDelta, "formsEconoXDelta", S, false, 0},
        {&Info::formsEconoYDelta, "formsEconoYDelta", S, false, 0},
        {&Info::OpenEndedKVal, "OpenEndedKVal", S, true, 20},
    }};
}

// Puts in place the defaults of the values that `file` keeps, as when that
// file is missing; the values it leaves alone stay as they are.
template <class Info>
void SetAdjustmentDefaults(Info& info, AdjustmentFile file)
{
    static_assert(sizeof(Info) == 29 * sizeof(int), "the table covers every value of the record");
    for (const AdjustmentDefault<Info>& d : AdjustmentDefaults<Info>())
        if (d.file == file && d.setWhenMissing) info.*d.field = d.value;
}

// A record with every default in place and 0 elsewhere.
template <class Info>
Info DefaultAdjustments()
{
    Info info{};
    SetAdjustmentDefaults(info, AdjustmentFile::Adjustments);
    SetAdjustmentDefaults(info, AdjustmentFile::ScannerAdjustments);
    return info;
}

} // namespace zembrik
