#include "exports/pdf_combined/ygs_score_tables.h"

#include "report_model/frame_classes.h"

#include "model/exam_records.h"

#include <algorithm>

namespace zembrik {

namespace {

// The grid columns a kind-15 row takes its cells from: the score types,
// the four tests and the total. The row lists each test followed by its
// subsections, so the tests' columns follow from the current exam's
// subsection counts (the first eleven without an exam).
std::vector<int> TestColumns(const PdfExportState& state)
{
    std::vector<int> columns(11);
    for (int c = 0; c < 11; ++c) columns[static_cast<std::size_t>(c)] = c;
    if (state.currentExam == nullptr) return columns;
    int col = 6, tests = 0;
    for (const Section* s = state.currentExam->sections.head; s != nullptr && tests < 4; s = s->next, ++tests) {
        columns[6 + static_cast<std::size_t>(tests)] = std::min(col, 19);
        col += 1 + s->subsections.count;
    }
    if (tests == 4) columns[10] = std::min(col, 19);
    return columns;
}

} // namespace

YgsTableLayout CombinedYgsLayout(const PdfExportState& state)
{
    if (state.kind != 15) return AllTwentyYgsLayout();
    YgsTableLayout l = ElevenColumnYgsLayout();
    l.headingSizesKept = l.rowSizesKept = false;
    l.rowColumns = TestColumns(state);
    return l;
}

void AddYgsRules(std::vector<FrameRule>& rules)
{
    rules.push_back({frame_class::kYGSFooterFrame, [](const FrameModel& frame, PdfExportState& state) {
                         AddYgsAveragesCaption(frame, state, CombinedYgsLayout(state));
                     }});
    rules.push_back({frame_class::kYGSAvrgFrame, [](const FrameModel& frame, PdfExportState& state) {
                         AddYgsAveragesRow(frame, state, CombinedYgsLayout(state));
                     }});
    rules.push_back({frame_class::kYGSHeaderFrame, [](const FrameModel& frame, PdfExportState& state) {
                         AddYgsStudentCaption(frame, state, CombinedYgsLayout(state));
                     }});
    rules.push_back({frame_class::kYGSFrame, [](const FrameModel& frame, PdfExportState& state) {
                         AddYgsStudentRow(frame, state, CombinedYgsLayout(state));
                     }});
}

} // namespace zembrik
