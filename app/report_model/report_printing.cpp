#include "report_model/report_printing.h"

#include <algorithm>
#include <cmath>

namespace zembrik {

namespace {

using R = PrintRule;

std::vector<PrintRoutine> MakeRoutines()
{
    const std::vector<PrintClassRule> scores = {
        {"TReportsHdrFrm", R::SectionStart},    {"TScoresHeaderFrame", R::Stacked},
        {"TScoresAvrgFrame", R::Stacked},       {"TScoresFooterFrame", R::Stacked},
        {"TScoresFrame", R::Flowing},           {"TShowCSTopicResultsFrm", R::Banded},
        {"TShowCSSubsectResultsFrm", R::Banded}};
    auto with = [&](std::vector<PrintClassRule> extra) {
        std::vector<PrintClassRule> v = scores;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    return {
        {1, {{"TReportsHdrFrm", R::Stacked}, {"TItemsFrame", R::FlowingPairs}}},
        {2, {{"TReportsHdrFrm", R::SectionStart}, {"TClassTextFrame", R::Stacked}, {"TClassItemsFrame2", R::Flowing}}},
        {3,
         {{"TStReportsHdrFrm", R::SectionStart},
          {"TShowResultsSectionedFrm", R::Stacked},
          {"TShowSubsectResultsFrm", R::Banded},
          {"TShowTopicResultsFrm", R::Banded}}},
        {4, scores},
        {5, {{"TReportsHdrFrm", R::SectionStart}, {"TTextItemFrm", R::Flowing}}},
        {6, {{"TReportsHdrFrm", R::Stacked}, {"TExamStatsFrame", R::Stacked}}},
        {7,
         {{"TStExamSummaryHdrFrm", R::SectionStart},
          {"TStudentExamSummaryHeaderFrame", R::Stacked},
          {"TStudentExamSummaryFrame", R::Flowing}},
         190},
        {8, {{"TRootReportFrame", R::Stacked}}},
        {9, {{"TSelectItemFrame", R::RowLimited}}},
        {10,
         {{"TReportsHdrFrm", R::Stacked},
          {"TQuestionDifficultyHeaderFrame", R::Stacked},
          {"TQuestionDifficultyFrame", R::Flowing}}},
        {11, with({{"TShowSchoolCompTopicResultsFrm", R::Banded}, {"TShowSchoolCompSubsectResultsFrm", R::Banded}})},
        {14, with({{"TShowCoordCompTopicResultsFrm", R::Banded}, {"TShowCoordCompSubsectResultsFrm", R::Banded}})},
        {16,
         {{"TReportsHdrFrm", R::SectionStart}, {"TSchoolTextFrame", R::Stacked}, {"TSchoolItemsFrame2", R::Flowing}}},
        {17, {{"TCombinedYGSLYSSelectFrame", R::RowLimited}}},
        // Both combined cards, so a TYT+AYT page prints more than its titles.
        {20,
         {{"TStReportsHdrFrm", R::SectionStart},
          {"TShowResultsSectionedCombinedFrm", R::Stacked},
          {"TShowResultsSectionedCombinedTYTAYTFrm", R::Stacked}}},
        // The summary's own title block and section headers print with its rows.
        {21,
         {{"TStExamSummaryHdrFrm", R::SectionStart},
          {"TCombinedYGSLYSReportsHdrFrm", R::SectionStart},
          {"TCombinedExamSummaryHeaderFrame", R::Stacked},
          {"TCombinedExamSummaryFrame", R::Flowing}},
         190},
        {27, {{"TCombinedTYTAYTSelectFrame", R::RowLimited}}},
    };
}

} // namespace

const PrintClassRule* PrintRoutine::find(std::string_view className) const
{
    for (const PrintClassRule& c : classes)
        if (c.className == className) return &c;
    return nullptr;
}

const PrintRoutine* PrintRoutineOf(int kind, int evaluation)
{
    static const PrintRoutine fourTestLists{4,
                                            {{"TReportsHdrFrm", R::SectionStart},
                                             {"TYGSHeaderFrame", R::Stacked},
                                             {"TYGSAvrgFrame", R::Stacked},
                                             {"TYGSFooterFrame", R::Stacked},
                                             {"TYGSFrame", R::Flowing}}};
    if (evaluation == 2 && (kind == 4 || kind == 11 || kind == 14)) return &fourTestLists;
    return PrintRoutineOf(kind);
}

const PrintRoutine* PrintRoutineOf(int kind)
{
    static const std::vector<PrintRoutine> routines = MakeRoutines();
    for (const PrintRoutine& r : routines)
        if (r.kind == kind) return &r;
    return nullptr;
}

int PrintResolutionFactor(bool qualityKnown, int quality)
{
    if (!qualityKnown) return 1;
    // Below 300 dots per inch, and the negative codes of quality levels, give 0.
    return quality > 0 ? quality / 300 : 0;
}

double PrintScale(const PrintRoutine& routine, const std::vector<PrintFrame>& frames, int f, int pageWidth)
{
    const double full = 3.0 * f;
    int right = 0;
    for (const PrintFrame& frame : frames)
        if (routine.find(frame.className) != nullptr) right = std::max(right, frame.left + frame.width);
    // The margin stays on both sides; a page too narrow for even that keeps the scale.
    const int room = pageWidth - 2 * routine.margin * f;
    if (right <= 0 || room <= 0 || full * right <= room) return full;
    return static_cast<double>(room) / right;
}

void PlaceReportPrint(const PrintRoutine& routine, const std::vector<PrintFrame>& frames, int f, int pageHeight,
                      int pageWidth, int copies, PrintTarget& target)
{
    const double s = PrintScale(routine, frames, f, pageWidth);
    const auto px = [s](int screen) { return static_cast<int>(std::lround(s * screen)); };
    const int m = routine.margin * f;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0) target.newPage();
        int used = 0, origin = 0, sections = 0, pairs = 0, rows = 0;
        auto flowingTest = [&](const PrintFrame& frame) {
            if (pageHeight - (frame.height + 400) * f < s * used) {
                target.newPage();
                origin = frame.top;
                used = 0;
            }
        };
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const PrintFrame& frame = frames[i];
            const PrintClassRule* rule = routine.find(frame.className);
            if (rule == nullptr) continue;
            const int h = frame.height;
            switch (rule->rule) {
            case PrintRule::Stacked:
                used += h;
                break;
            case PrintRule::Flowing:
                used += h;
                flowingTest(frame);
                break;
            case PrintRule::FlowingPairs:
                if (pairs % 2 == 0) used += h;
                ++pairs;
                flowingTest(frame);
                break;
            case PrintRule::SectionStart:
                used = h;
                if (sections > 0) {
                    target.newPage();
                    origin = frame.top;
                }
                break;
            case PrintRule::RowLimited:
                if (rows > 30) {
                    target.newPage();
                    origin = frame.top;
                    rows = 0;
                }
                break;
            case PrintRule::Banded:
                target.newPage();
                origin = frame.top;
                break;
            }
            if (rule->rule == PrintRule::SectionStart) ++sections;
            if (rule->rule == PrintRule::RowLimited) ++rows;
            if (rule->rule != PrintRule::Banded) {
                target.drawFrame(i, 0, h, {m + px(frame.left), m + px(frame.top - origin), px(frame.width), px(h)});
                continue;
            }
            const int left = 100 * f + px(frame.left);
            const int total = px(h);
            const int room = pageHeight - 420 * f;
            int y = 200 * f + px(frame.top - origin);
            if (total <= room || room <= 0) {
                target.drawFrame(i, 0, h, {left, y, px(frame.width), total});
                continue;
            }
            int remaining = total, rest = h, band = 0;
            while (remaining > 0) {
                if (band > 0) {
                    target.newPage();
                    y = 200 * f;
                }
                const int printed = std::min(remaining, room);
                const int q = std::min(static_cast<int>(printed / s), h);
                rest = std::max(rest - q, 0);
                const int sourceTop = std::max(h - rest - q, 0);
                target.drawFrame(i, sourceTop, q, {left, y, px(frame.width), printed});
                y += printed;
                remaining -= room;
                ++band;
            }
        }
    }
}

} // namespace zembrik
