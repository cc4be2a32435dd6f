/*
 * Maps report kinds to PDF exporters, each a title entry and a list of rules that tie a frame
 * class to the function drawing it. The table is built once, on the first request, and
 * CombinedPdfExporter hands out pointers into it. A kind with no rules counts as not exported
 * here. Some exporters also carry a landscape test, which may look at the report's frames and grid
 * widths.
 */
#include "exports/pdf_combined/combined_pdf_exports.h"

#include "exports/pdf_combined/combined_card_tables.h"
#include "exports/pdf_combined/combined_result_tables.h"
#include "exports/pdf_combined/combined_score_tables.h"
#include "exports/pdf_combined/combined_title_blocks.h"
#include "exports/pdf_combined/exam_summary_tables.h"
#include "exports/pdf_combined/full_report_tables.h"
#include "exports/pdf_combined/topic_detail_tables.h"
#include "exports/pdf_combined/ygs_score_tables.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "report_model/frame_classes.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "platform/qt_text.h"

#include <array>

namespace zembrik {

namespace {

// Pairs, because WideGrid takes arrays of exactly two classes; a third class would need its
// parameter changed too.
constexpr std::string_view kSchoolComparisons[] = {frame_class::kShowSchoolCompTopicResultsFrm,
                                                   frame_class::kShowSchoolCompSubsectResultsFrm};
constexpr std::string_view kCoordComparisons[] = {frame_class::kShowCoordCompTopicResultsFrm,
                                                  frame_class::kShowCoordCompSubsectResultsFrm};

// Whether a frame of one of `classes` has a results grid of at least
// `columns` columns.
bool WideGrid(const std::vector<const FrameModel*>& frames, const std::string_view (&classes)[2], int columns)
{
    for (const FrameModel* f : frames) {
        // Null entries and frames of other classes are passed over, so a wide grid elsewhere in
        // the report does not count.
        if (f == nullptr || (f->className != classes[0] && f->className != classes[1])) continue;
        for (const char* name : {"TopicResultsGrid", "SubsectResultsGrid"})
            if (const GridModel* g = f->grid(name); g != nullptr && g->colCount() >= columns) return true;
    }
    return false;
}

// Ignores its arguments; it has the signature of a landscape test, for kinds whose page does not
// depend on their content.
bool Always(const std::vector<const FrameModel*>&, const PdfExportState&) { return true; }

// The result frames shared by several reports. Kinds 15, 18, 19, 21, 22 and 26 append these rules
// to their own; 20, 23 and 24 do not.
void AddResultRules(std::vector<FrameRule>& rules)
{
    rules.push_back({frame_class::kShowCSTopicResultsFrm, AddClassSchoolResults});
    rules.push_back({frame_class::kShowCSSubsectResultsFrm, AddClassSchoolResults});
    for (std::string_view c : kSchoolComparisons) rules.push_back({c, AddComparisonResults});
    for (std::string_view c : kCoordComparisons) rules.push_back({c, AddComparisonResults});
}

// Leaves the landscape test at its default, so a kind that needs one sets it after storing the
// result; set earlier, it would be overwritten by the assignment.
PdfExporter Exporter(int kind, int titleEntry, std::vector<FrameRule> rules)
{
    PdfExporter e;
    e.kind = kind;
    e.titleEntry = titleEntry;
    e.rules = std::move(rules);
    return e;
}

// The array index is the report kind and has to equal the kind passed to Exporter. Slots not
// filled here keep empty rules, which the lookup takes as unsupported. Each rule list is moved
// into its exporter, so it must be complete by then.
std::array<PdfExporter, kExportKinds> MakeExporters()
{
    std::array<PdfExporter, kExportKinds> all{};

    // Kind 15 takes the four-test list and the ordinary score list together, along with question
    // difficulty and exam statistics.
    std::vector<FrameRule> full{{frame_class::kReportsHdrFrm, AddTitleTableBlock}};
    AddYgsRules(full);
    full.push_back({frame_class::kScoresFooterFrame, AddScoreAveragesCaption});
    full.push_back({frame_class::kScoresAvrgFrame, AddScoreAveragesRow});
    full.push_back({frame_class::kScoresHeaderFrame, AddScoreStudentCaption});
    full.push_back({frame_class::kScoresFrame, AddScoreStudentRow});
    full.push_back({frame_class::kQuestionDifficultyHeaderFrame, AddFullDifficultyCaption});
    full.push_back({frame_class::kQuestionDifficultyFrame, AddFullDifficultyRow});
    full.push_back({frame_class::kExamStatsFrame, AddFullExamStats});
    AddResultRules(full);
    all[15] = Exporter(15, 28, std::move(full));
    all[15].landscape = Always;

    // Score list, student cards and results in one report, so two title classes are needed: one
    // heads the list, the other each card.
    std::vector<FrameRule> ygsLysRules{{frame_class::kCombinedYGSLYSReportsHdrFrm, AddTitleTableBlock},
                                       {frame_class::kCombinedYGSLYSFooterFrame, AddCombinedAveragesCaption},
                                       {frame_class::kCombinedYGSLYSAvrgFrame, AddCombinedAveragesRow},
                                       {frame_class::kCombinedYGSLYSHeaderFrame, AddCombinedStudentCaption},
                                       {frame_class::kCombinedYGSLYSFrame, AddCombinedStudentRow},
                                       {frame_class::kStReportsHdrFrm, AddCardTitleBlock},
                                       {frame_class::kShowResultsSectionedCombinedFrm, AddCombinedCard}};
    AddResultRules(ygsLysRules);
    all[18] = Exporter(18, 30, std::move(ygsLysRules));
    all[18].landscape = Always;

    // Also serves kinds 4, 11 and 14, which the lookup sends here; the exporter they get still
    // says kind 19.
    std::vector<FrameRule> ygs{{frame_class::kReportsHdrFrm, AddHeaderTitleBlock}};
    AddYgsRules(ygs);
    AddResultRules(ygs);
    all[19] = Exporter(19, 32, std::move(ygs));
    all[19].landscape = Always;

    // Cards on their own, for both combined card classes. The title block is drawn by
    // AddHeaderTitleBlock here, but by AddCardTitleBlock in the reports that mix lists and cards.
    all[20] = Exporter(20, 8,
                       {{frame_class::kStReportsHdrFrm, AddHeaderTitleBlock},
                        {frame_class::kShowResultsSectionedCombinedFrm, AddCombinedCard},
                        {frame_class::kShowResultsSectionedCombinedTYTAYTFrm, AddCombinedCard}});

    std::vector<FrameRule> summary{{frame_class::kCombinedYGSLYSReportsHdrFrm, AddTitleTableBlock},
                                   {frame_class::kCombinedExamSummaryHeaderFrame, AddExamSummaryCaption},
                                   {frame_class::kCombinedExamSummaryFrame, AddExamSummaryRow}};
    AddResultRules(summary);
    all[21] = Exporter(21, 34, std::move(summary));
    all[21].landscape = Always;

    std::vector<FrameRule> comparison{{frame_class::kReportsHdrFrm, AddHeaderTitleBlock}};
    AddResultRules(comparison);
    all[22] = Exporter(22, 38, std::move(comparison));
    // Turns the page for a school comparison of at least 8 columns or a coordinator comparison of
    // at least 5. A school grid of 7 columns alone keeps it upright, while a coordinator grid of 5
    // is enough.
    all[22].landscape = [](const auto& frames, const PdfExportState&) {
        return WideGrid(frames, kSchoolComparisons, 8) || WideGrid(frames, kCoordComparisons, 5);
    };

    // Both kinds draw the same frames under the same title entry and differ only in the kind
    // stored.
    for (int kind : {23, 24})
        all[static_cast<std::size_t>(kind)] =
            Exporter(kind, 40,
                     {{frame_class::kReportsHdrFrm, AddHeaderTitleBlock},
                      {frame_class::kTextItemFrm, AddDetailTitle},
                      {frame_class::kTopicItemDetailHeaderFrame, AddDetailGroupCaption},
                      {frame_class::kTopicItemDetailFrame, AddDetailGroupRow},
                      {frame_class::kTopicDetailHeaderFrame, AddDetailStudentCaption},
                      {frame_class::kTopicDetailFrame, AddDetailStudentRow}});

    // The same writers as kind 18, bound to this exam pair's frame classes; a change to one of
    // those writers shows in both reports.
    std::vector<FrameRule> tytAyt{{frame_class::kCombinedTYTAYTReportsHdrFrm, AddTitleTableBlock},
                                  {frame_class::kCombinedTYTAYTFooterFrame, AddCombinedAveragesCaption},
                                  {frame_class::kCombinedTYTAYTAvrgFrame, AddCombinedAveragesRow},
                                  {frame_class::kCombinedTYTAYTHeaderFrame, AddCombinedStudentCaption},
                                  {frame_class::kCombinedTYTAYTFrame, AddCombinedStudentRow},
                                  {frame_class::kStReportsHdrFrm, AddCardTitleBlock},
                                  {frame_class::kShowResultsSectionedCombinedTYTAYTFrm, AddCombinedCard}};
    AddResultRules(tytAyt);
    all[26] = Exporter(26, 46, std::move(tytAyt));
    // Looks at coordinator comparisons only, and from 8 columns rather than the 5 of kind 22; a
    // wide school comparison has no effect here.
    all[26].landscape = [](const auto& frames, const PdfExportState&) {
        return WideGrid(frames, kCoordComparisons, 8);
    };
    return all;
}

// The function-local static is built on first use, once even if threads race for it, and lasts
// until the program ends. Pointers into it therefore stay valid for callers.
const std::array<PdfExporter, kExportKinds>& Exporters()
{
    static const auto all = MakeExporters();
    return all;
}

} // namespace

// No exam answers false.
bool ExportsAsYgsList(const Exam* exam) { return exam != nullptr && exam->Evaluation == 2; }

const PdfExporter* CombinedPdfExporter(int kind)
{
    // Done before the range check and lookup, so these kinds never reach their own slots.
    if (kind == 4 || kind == 11 || kind == 14) kind = 19;
    // Has to precede the cast: a negative kind would turn into a huge index.
    if (kind < 0 || kind >= kExportKinds) return nullptr;
    const PdfExporter& e = Exporters()[static_cast<std::size_t>(kind)];
    // Kind 11 yields the exporter of 19; kind 16 has an empty slot and yields null, as does -1 by
    // the check above. Callers have to test for null.
    return e.rules.empty() ? nullptr : &e;
}

} // namespace zembrik
