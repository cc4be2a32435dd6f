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

constexpr std::string_view kSchoolComparisons[] = {"TShowSchoolCompTopicResultsFrm",
                                                   "TShowSchoolCompSubsectResultsFrm"};
constexpr std::string_view kCoordComparisons[] = {"TShowCoordCompTopicResultsFrm", "TShowCoordCompSubsectResultsFrm"};

// The bundle prints its first row once and repeats nothing on its pages;
// a landscape bundle keeps the empty repeated rows and starts below them.
void BeginBundle(const FrameModel&, PdfExportState& state)
{
    state.bundle = true;
    if (state.landscape) {
        state.section = -1;
        return;
    }
    state.document->hasHeader = false;
    state.document->hasFooter = false;
    state.section = -2;
}

std::vector<FrameRule> ScoreListRules(std::initializer_list<std::string_view> comparisons)
{
    std::vector<FrameRule> rules = {{"TReportsHdrFrm", AddReportTitleBlock},
                                    {"TScoresFooterFrame", AddScoreAveragesCaption},
                                    {"TScoresAvrgFrame", AddScoreAveragesRow},
                                    {"TScoresHeaderFrame", AddScoreStudentCaption},
                                    {"TScoresFrame", AddScoreStudentRow}};
    for (std::string_view c : comparisons) rules.push_back({c, AddComparisonTable});
    return rules;
}

constexpr std::string_view kClassSchool[] = {"TShowCSTopicResultsFrm", "TShowCSSubsectResultsFrm"};

std::array<PdfExporter, kExportKinds> MakeExporters()
{
    std::array<PdfExporter, kExportKinds> all{};
    auto& classScores = all[4];
    classScores = {4, 10, ScoreListRules({kClassSchool[0], kClassSchool[1]}), nullptr, nullptr, nullptr};
    classScores.landscape = [](const auto&, const PdfExportState& s) { return s.scoreColumns > 5; };

    auto& schoolScores = all[11];
    schoolScores = {11,
                    12,
                    ScoreListRules({kClassSchool[0], kClassSchool[1], kSchoolComparisons[0], kSchoolComparisons[1]}),
                    nullptr,
                    nullptr,
                    nullptr};
    schoolScores.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 5 || WideComparison(frames, {kSchoolComparisons[0], kSchoolComparisons[1]}, 7);
    };

    auto& coordScores = all[14];
    coordScores = {14, 24, ScoreListRules({kCoordComparisons[0], kCoordComparisons[1]}), nullptr, nullptr, nullptr};
    coordScores.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 6 || WideComparison(frames, {kCoordComparisons[0], kCoordComparisons[1]}, 4);
    };

    all[2] = {2,
              2,
              {{"TReportsHdrFrm", AddReportTitleBlock},
               {"TClassTextFrame", AddItemBlockCaption},
               {"TClassItemsFrame2", AddItemStudentRow}},
              nullptr,
              nullptr,
              nullptr};
    all[16] = {16,
               26,
               {{"TReportsHdrFrm", AddReportTitleBlock},
                {"TSchoolTextFrame", AddItemBlockCaption},
                {"TSchoolItemsFrame2", AddItemStudentRow}},
               nullptr,
               nullptr,
               nullptr};
    all[6] = {6,       4,       {{"TReportsHdrFrm", AddReportTitleBlock}, {"TExamStatsFrame", AddExamStats}},
              nullptr, nullptr, nullptr};
    all[10] = {10,
               16,
               {{"TReportsHdrFrm", AddReportTitleBlock},
                {"TQuestionDifficultyHeaderFrame", AddDifficultyCaption},
                {"TQuestionDifficultyFrame", AddDifficultyRow}},
               nullptr,
               nullptr,
               nullptr};
    all[1] = {1,       0,       {{"TReportsHdrFrm", AddReportTitleBlock}, {"TItemsFrame", AddItemPairColumn}},
              nullptr, nullptr, nullptr};
    all[5] = {5,       14,      {{"TReportsHdrFrm", AddDetailTitleBlock}, {"TTextItemFrm", AddQuestionDetailLine}},
              nullptr, nullptr, nullptr};
    all[8] = {8,
              20,
              {{"TRootReportHeaderFrame", SkipFrame}, {"TRootReportFrame", AddCatalogueRow}},
              nullptr,
              BeginCatalogue,
              nullptr};
    all[9] = {9, 22, {{"TSelectItemFrame", AddSelectRow}}, nullptr, BeginSelectList, nullptr};
    all[7] = {7,
              6,
              {{"TStExamSummaryHdrFrm", AddStudentSummaryTitle},
               {"TStudentExamSummaryHeaderFrame", AddStudentSummaryCaption},
               {"TStudentExamSummaryFrame", AddStudentSummaryRow}},
              nullptr,
              nullptr,
              nullptr};
    all[3] = {3,
              8,
              {{"TStReportsHdrFrm", AddReportCardHeader},
               {"TShowResultsSectionedFrm", AddReportCardResults},
               {"TShowResultsSectionedYGSFrm", AddReportCardResults},
               {"TShowTopicResultsFrm", AddTreeResults},
               {"TShowSubsectResultsFrm", AddTreeResults}},
              nullptr,
              nullptr,
              FinishReportCard};

    auto& bundle = all[12];
    bundle = {12,
              18,
              {{"TReportsHdrFrm", AddReportTitleBlock},
               {"TScoresFooterFrame", AddScoreAveragesCaption},
               {"TScoresAvrgFrame", AddScoreAveragesRow},
               {"TScoresHeaderFrame", AddScoreStudentCaption},
               {"TScoresFrame", AddScoreStudentRow},
               {"TYGSFooterFrame", AddYgsAveragesCaption},
               {"TYGSAvrgFrame", AddYgsAveragesRow},
               {"TYGSHeaderFrame", AddYgsStudentCaption},
               {"TYGSFrame", AddYgsStudentRow},
               {"TClassTextFrame", AddItemBlockCaption},
               {"TClassItemsFrame2", AddItemStudentRow},
               {"TQuestionDifficultyHeaderFrame", AddDifficultyCaption},
               {"TQuestionDifficultyFrame", AddDifficultyRow},
               {"TItemsFrame", AddItemPairColumn},
               {"TExamStatsFrame", AddExamStats},
               {"TStReportsHdrFrm", AddReportCardHeader},
               {"TShowResultsSectionedFrm", AddReportCardResults},
               {"TShowResultsSectionedYGSFrm", AddReportCardResults},
               {"TShowTopicResultsFrm", AddTreeResults},
               {"TShowSubsectResultsFrm", AddTreeResults},
               {kClassSchool[0], AddComparisonTable},
               {kClassSchool[1], AddComparisonTable},
               {kSchoolComparisons[0], AddComparisonTable},
               {kSchoolComparisons[1], AddComparisonTable}},
              nullptr,
              BeginBundle,
              nullptr};
    bundle.landscape = [](const auto& frames, const PdfExportState& s) {
        return s.scoreColumns > 6 || WideComparison(frames, {kSchoolComparisons[0], kSchoolComparisons[1]}, 7) ||
               (s.currentExam != nullptr && s.currentExam->Evaluation == 2);
    };
    return all;
}

const std::array<PdfExporter, kExportKinds>& Exporters()
{
    static const auto all = MakeExporters();
    return all;
}

} // namespace

const PdfExporter* ReportPdfExporter(int kind)
{
    if (kind < 0 || kind >= kExportKinds) return nullptr;
    const PdfExporter& e = Exporters()[static_cast<std::size_t>(kind)];
    return e.rules.empty() ? nullptr : &e;
}

} // namespace zembrik
