/*
 * Defines, for each export kind, which frame classes are converted by which functions, which title
 * it uses and when its page turns to landscape. `MakeExporters` fills an array indexed by kind,
 * built once on first use, and `ReportPdfExporter` hands out pointers into it. The conversions
 * named in one entry depend on each other through `PdfExportState`: a caption conversion opens the
 * table that the row conversions after it fill. Both must therefore be listed for a kind, and the
 * frames must arrive with the caption first.
 */
#include "exports/pdf_screen/pdf_exports.h"

#include "exports/pdf_screen/catalogue_lists.h"
#include "exports/pdf_screen/comparison_tables.h"
#include "exports/pdf_screen/difficulty_tables.h"
#include "exports/pdf_screen/exam_stats_table.h"
#include "exports/pdf_screen/exam_summary_tables.h"
#include "exports/pdf_screen/item_analysis_tables.h"
#include "exports/pdf_screen/item_pair_tables.h"
#include "exports/pdf_screen/report_card_pages.h"
#include "exports/pdf_screen/result_tree_tables.h"
#include "exports/pdf_screen/score_list_tables.h"
#include "exports/pdf_screen/title_block.h"
#include "exports/pdf_screen/ygs_score_tables.h"
#include "report_model/frame_classes.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "platform/qt_text.h"

#include <array>

namespace zembrik {

namespace {

// Whether a comparison frame of one of `classes` has a grid of more than
// `columns` columns.
bool WideComparison(const std::vector<const FrameModel*>& frames, std::initializer_list<std::string_view> classes,
                    int columns)
{
    // One grid over the limit is enough, since the orientation is chosen once for the document.
    // The limit itself still fits: with 7, a grid of 7 columns stays upright and one of 8 turns
    // the page.
    for (const FrameModel* f : frames) {
        if (f == nullptr) continue;
        bool match = false;
        for (std::string_view c : classes) match = match || c == f->className;
        if (!match) continue;
        for (const GridModel& g : f->grids)
            if (g.colCount() > columns) return true;
    }
    return false;
}

// These names serve both the rules and the landscape tests below, so a class added here must also
// be added at each place that picks entries by index.
constexpr std::string_view kSchoolComparisons[] = {frame_class::kShowSchoolCompTopicResultsFrm,
                                                   frame_class::kShowSchoolCompSubsectResultsFrm};
constexpr std::string_view kCoordComparisons[] = {frame_class::kShowCoordCompTopicResultsFrm,
                                                  frame_class::kShowCoordCompSubsectResultsFrm};

// Gives `BeginBundleDocument` the signature of a `FrameConversion`, so that it can serve as the
// `begin` hook.
void BeginBundle(const FrameModel&, PdfExportState& state) { BeginBundleDocument(state); }

std::vector<FrameRule> ScoreListRules(std::initializer_list<std::string_view> comparisons)
{
    std::vector<FrameRule> rules = {{frame_class::kReportsHdrFrm, AddReportTitleBlock},
                                    {frame_class::kScoresFooterFrame, AddScoreAveragesCaption},
                                    {frame_class::kScoresAvrgFrame, AddScoreAveragesRow},
                                    {frame_class::kScoresHeaderFrame, AddScoreStudentCaption},
                                    {frame_class::kScoresFrame, AddScoreStudentRow}};
    // A rule keeps only a view of the class name, so the names passed in must live as long as the
    // exporters do, as the constants here do.
    for (std::string_view c : comparisons) rules.push_back({c, AddComparisonTable});
    return rules;
}

constexpr std::string_view kClassSchool[] = {frame_class::kShowCSTopicResultsFrm,
                                             frame_class::kShowCSSubsectResultsFrm};

std::array<PdfExporter, kExportKinds> MakeExporters()
{
    // Entries are filled by position: kind, title entry, rules, landscape, begin, end. A member
    // added to `PdfExporter` between these would shift the values. A slot that is not assigned
    // keeps empty rules, which `ReportPdfExporter` reports as no exporter.
    std::array<PdfExporter, kExportKinds> all{};
    auto& classScores = all[4];
    classScores = {4, 10, ScoreListRules({kClassSchool[0], kClassSchool[1]}), nullptr, nullptr, nullptr};
    // Set after the assignment above, which replaces the whole entry and would clear it. Five
    // score columns stay upright; two sections with two subsections each make 2 x (1 + 2) = 6 and
    // turn the page.
    classScores.landscape = [](const auto&, const PdfExportState& s) { return s.scoreColumns > 5; };

    auto& schoolScores = all[11];
    schoolScores = {11,
                    12,
                    ScoreListRules({kClassSchool[0], kClassSchool[1], kSchoolComparisons[0], kSchoolComparisons[1]}),
                    nullptr,
                    nullptr,
                    nullptr};
    // Class comparisons are converted in this kind too, but only the school comparisons count for
    // the width test.
    schoolScores.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 5 || WideComparison(frames, {kSchoolComparisons[0], kSchoolComparisons[1]}, 7);
    };

    auto& coordScores = all[14];
    coordScores = {14, 24, ScoreListRules({kCoordComparisons[0], kCoordComparisons[1]}), nullptr, nullptr, nullptr};
    // The limits differ from the school list's: 6 score columns still stay upright here, while a
    // comparison grid of 5 columns already turns the page.
    coordScores.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 6 || WideComparison(frames, {kCoordComparisons[0], kCoordComparisons[1]}, 4);
    };

    all[2] = {2,
              2,
              {{frame_class::kReportsHdrFrm, AddReportTitleBlock},
               {frame_class::kClassTextFrame, AddItemBlockCaption},
               {frame_class::kClassItemsFrame2, AddItemStudentRow}},
              nullptr,
              nullptr,
              nullptr};
    // The same conversions as kind 2, reached through the school's frame classes, so a change to
    // them affects both kinds. The title entry is a number of its own and does not follow the
    // kind: 16 uses entry 26.
    all[16] = {16,
               26,
               {{frame_class::kReportsHdrFrm, AddReportTitleBlock},
                {frame_class::kSchoolTextFrame, AddItemBlockCaption},
                {frame_class::kSchoolItemsFrame2, AddItemStudentRow}},
               nullptr,
               nullptr,
               nullptr};
    all[6] = {6,
              4,
              {{frame_class::kReportsHdrFrm, AddReportTitleBlock}, {frame_class::kExamStatsFrame, AddExamStats}},
              nullptr,
              nullptr,
              nullptr};
    all[10] = {10,
               16,
               {{frame_class::kReportsHdrFrm, AddReportTitleBlock},
                {frame_class::kQuestionDifficultyHeaderFrame, AddDifficultyCaption},
                {frame_class::kQuestionDifficultyFrame, AddDifficultyRow}},
               nullptr,
               nullptr,
               nullptr};
    // Without a landscape test the page stays upright, where the pair table's 2 x 95 = 190 mm fit
    // into the 200 mm between the margins.
    all[1] = {1,
              0,
              {{frame_class::kReportsHdrFrm, AddReportTitleBlock}, {frame_class::kItemsFrame, AddItemPairColumn}},
              nullptr,
              nullptr,
              nullptr};
    // This kind needs `AddDetailTitleBlock` and not the plain title block: it clears `listTable`
    // and sets `studentRow` back to 1. Otherwise the lines after a new title block would go on
    // filling the table before it.
    all[5] = {5,
              14,
              {{frame_class::kReportsHdrFrm, AddDetailTitleBlock}, {frame_class::kTextItemFrm, AddQuestionDetailLine}},
              nullptr,
              nullptr,
              nullptr};
    // `BeginCatalogue` runs once before the first frame and receives an empty one, so it can take
    // nothing from the header frame, which is matched by a rule of its own.
    all[8] = {8,
              20,
              {{frame_class::kRootReportHeaderFrame, SkipFrame}, {frame_class::kRootReportFrame, AddCatalogueRow}},
              nullptr,
              BeginCatalogue,
              nullptr};
    all[9] = {9, 22, {{frame_class::kSelectItemFrame, AddSelectRow}}, nullptr, BeginSelectList, nullptr};
    all[7] = {7,
              6,
              {{frame_class::kStExamSummaryHdrFrm, AddStudentSummaryTitle},
               {frame_class::kStudentExamSummaryHeaderFrame, AddStudentSummaryCaption},
               {frame_class::kStudentExamSummaryFrame, AddStudentSummaryRow}},
              nullptr,
              nullptr,
              nullptr};
    // `FinishReportCard` runs once after the last frame and before the file is finished. The
    // bundle below uses the same five rules without this hook; there, card items go straight into
    // sections instead of a student table.
    all[3] = {3,
              8,
              {{frame_class::kStReportsHdrFrm, AddReportCardHeader},
               {frame_class::kShowResultsSectionedFrm, AddReportCardResults},
               {frame_class::kShowResultsSectionedYGSFrm, AddReportCardResults},
               {frame_class::kShowTopicResultsFrm, AddTreeResults},
               {frame_class::kShowSubsectResultsFrm, AddTreeResults}},
              nullptr,
              nullptr,
              FinishReportCard};

    auto& bundle = all[12];
    // Brings together rules of the other kinds. No class is listed twice, so the order of the
    // rules does not affect which one is chosen. `BeginBundle` sets `state.bundle` before the
    // walk, and shared conversions such as `AddItemPairColumn` then place their tables in layout
    // rows.
    bundle = {12,
              18,
              {{frame_class::kReportsHdrFrm, AddReportTitleBlock},
               {frame_class::kScoresFooterFrame, AddScoreAveragesCaption},
               {frame_class::kScoresAvrgFrame, AddScoreAveragesRow},
               {frame_class::kScoresHeaderFrame, AddScoreStudentCaption},
               {frame_class::kScoresFrame, AddScoreStudentRow},
               {frame_class::kYGSFooterFrame, AddYgsAveragesCaption},
               {frame_class::kYGSAvrgFrame, AddYgsAveragesRow},
               {frame_class::kYGSHeaderFrame, AddYgsStudentCaption},
               {frame_class::kYGSFrame, AddYgsStudentRow},
               {frame_class::kClassTextFrame, AddItemBlockCaption},
               {frame_class::kClassItemsFrame2, AddItemStudentRow},
               {frame_class::kQuestionDifficultyHeaderFrame, AddDifficultyCaption},
               {frame_class::kQuestionDifficultyFrame, AddDifficultyRow},
               {frame_class::kItemsFrame, AddItemPairColumn},
               {frame_class::kExamStatsFrame, AddExamStats},
               {frame_class::kStReportsHdrFrm, AddReportCardHeader},
               {frame_class::kShowResultsSectionedFrm, AddReportCardResults},
               {frame_class::kShowResultsSectionedYGSFrm, AddReportCardResults},
               {frame_class::kShowTopicResultsFrm, AddTreeResults},
               {frame_class::kShowSubsectResultsFrm, AddTreeResults},
               {kClassSchool[0], AddComparisonTable},
               {kClassSchool[1], AddComparisonTable},
               {kSchoolComparisons[0], AddComparisonTable},
               {kSchoolComparisons[1], AddComparisonTable}},
              nullptr,
              BeginBundle,
              nullptr};
    // Evaluated before `BeginBundle` runs, which reads the result to choose its starting section.
    // The null test comes first because an export can run without a current exam.
    bundle.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 6 || WideComparison(frames, {kSchoolComparisons[0], kSchoolComparisons[1]}, 7) ||
               (s.currentExam != nullptr && s.currentExam->Evaluation == 2);
    };
    return all;
}

const std::array<PdfExporter, kExportKinds>& Exporters()
{
    // Built on the first call and only once, even if several threads ask together. The array never
    // moves, so pointers into it stay valid while the program runs.
    static const auto all = MakeExporters();
    return all;
}

} // namespace

const PdfExporter* ReportPdfExporter(int kind)
{
    // The range is checked before the cast below, which would turn a negative kind into a huge
    // index.
    if (kind < 0 || kind >= kExportKinds) return nullptr;
    const PdfExporter& e = Exporters()[static_cast<std::size_t>(kind)];
    // Empty rules mark a kind that `MakeExporters` does not fill, such as 0, 13 or 15, so callers
    // have to be ready for null even when the number is in range.
    return e.rules.empty() ? nullptr : &e;
}

} // namespace zembrik
