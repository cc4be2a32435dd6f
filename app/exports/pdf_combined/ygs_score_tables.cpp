/*
 * Chooses the column layout of the four-test score tables from the export's kind and binds four
 * frame classes to the functions that draw them. Kind 15 gets eleven columns, the other kinds all
 * twenty.
 */
#include "exports/pdf_combined/ygs_score_tables.h"

#include "report_model/frame_classes.h"

namespace zembrik {

YgsTableLayout CombinedYgsLayout(const PdfExportState& state)
{
    if (state.kind != 15) return AllTwentyYgsLayout();
    YgsTableLayout l = ElevenColumnYgsLayout();
    l.headingSizesKept = l.rowSizesKept = false;
    return l;
}

void AddYgsRules(std::vector<FrameRule>& rules)
{
    // The layout is worked out inside each rule, when a frame is converted, because no export
    // state exists yet at registration and the kind is read from it.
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
