#include "exports/pdf_combined/combined_pdf_exports.h"

#include "exports/pdf_combined/combined_card_tables.h"
#include "exports/pdf_combined/combined_result_tables.h"
#include "exports/pdf_combined/combined_score_tables.h"
#include "exports/pdf_combined/combined_title_blocks.h"
#include "exports/pdf_combined/exam_summary_tables.h"
#include "exports/pdf_combined/full_report_tables.h"
#include "exports/pdf_combined/topic_detail_tables.h"
#include "exports/pdf_combined/ygs_score_tables.h"

#include "model/current_selections.h"
#include "model/exam_records.h"
#include "platform/qt_text.h"

#include <array>

namespace zembrik {

namespace {

constexpr std::string_view kSchoolComparisons[] = {"TShowSchoolCompTopicResultsFrm",
                                                   "TShowSchoolCompSubsectResultsFrm"};
constexpr std::string_view kCoordComparisons[] = {"TShowCoordCompTopicResultsFrm", "TShowCoordCompSubsectResultsFrm"};

// Whether a frame of one of `classes` has a results grid of at least
// `columns` columns.
bool WideGrid(const std::vector<const FrameModel*>& frames, const std::string_view (&classes)[2], int columns)
{
    for (const FrameModel* f : frames) {
        if (f == nullptr || (f->className != classes[0] && f->className != classes[1])) continue;
        for (const char* name : {"TopicResultsGrid", "SubsectResultsGrid"})
            if (const GridModel* g = f->grid(name); g != nullptr && g->colCount() >= columns) return true;
    }
    return false;
}

bool Always(const std::vector<const FrameModel*>&, const PdfExportState&) { return true; }

void AddResultRules(std::vector<FrameRule>& rules)
{
    rules.push_back({"TShowCSTopicResultsFrm", AddClassSchoolResults});
    rules.push_back({"TShowCSSubsectResultsFrm", AddClassSchoolResults});
    for (std::string_view c : kSchoolComparisons) rules.push_back({c, AddComparisonResults});
    for (std::string_view c : kCoordComparisons) rules.push_back({c, AddComparisonResults});
}

void AddYgsRules(std::vector<FrameRule>& rules)
{
    rules.push_back({"TYGSFooterFrame", combined_pdf::AddYgsAveragesCaption});
    rules.push_back({"TYGSAvrgFrame", combined_pdf::AddYgsAveragesRow});
    rules.push_back({"TYGSHeaderFrame", combined_pdf::AddYgsStudentCaption});
    rules.push_back({"TYGSFrame", combined_pdf::AddYgsStudentRow});
}

PdfExporter Exporter(int kind, int titleEntry, std::vector<FrameRule> rules)
{
    PdfExporter e;
    e.kind = kind;
    e.titleEntry = titleEntry;
    e.rules = std::move(rules);
    return e;
}

std::array<PdfExporter, kExportKinds> MakeExporters()
{
    std::array<PdfExporter, kExportKinds> all{};

    std::vector<FrameRule> full{{"TReportsHdrFrm", AddTitleTableBlock}};
    AddYgsRules(full);
    full.push_back({"TScoresFooterFrame", AddFullScoreAveragesCaption});
    full.push_back({"TScoresAvrgFrame", AddFullScoreAveragesRow});
    full.push_back({"TScoresHeaderFrame", AddFullScoreStudentCaption});
    full.push_back({"TScoresFrame", AddFullScoreStudentRow});
    full.push_back({"TQuestionDifficultyHeaderFrame", AddFullDifficultyCaption});
    full.push_back({"TQuestionDifficultyFrame", AddFullDifficultyRow});
    full.push_back({"TExamStatsFrame", AddFullExamStats});
    AddResultRules(full);
    all[15] = Exporter(15, 28, std::move(full));
    all[15].landscape = Always;

    std::vector<FrameRule> ygsLysRules{{"TCombinedYGSLYSReportsHdrFrm", AddTitleTableBlock},
                                       {"TCombinedYGSLYSFooterFrame", AddCombinedAveragesCaption},
                                       {"TCombinedYGSLYSAvrgFrame", AddCombinedAveragesRow},
                                       {"TCombinedYGSLYSHeaderFrame", AddCombinedStudentCaption},
                                       {"TCombinedYGSLYSFrame", AddCombinedStudentRow},
                                       {"TStReportsHdrFrm", AddCardTitleBlock},
                                       {"TShowResultsSectionedCombinedFrm", AddCombinedCard}};
    AddResultRules(ygsLysRules);
    all[18] = Exporter(18, 30, std::move(ygsLysRules));
    all[18].landscape = Always;

    std::vector<FrameRule> ygs{{"TReportsHdrFrm", AddHeaderTitleBlock}};
    AddYgsRules(ygs);
    AddResultRules(ygs);
    all[19] = Exporter(19, 32, std::move(ygs));
    all[19].landscape = Always;

    all[20] = Exporter(20, 8,
                       {{"TStReportsHdrFrm", AddHeaderTitleBlock},
                        {"TShowResultsSectionedCombinedFrm", AddCombinedCard},
                        {"TShowResultsSectionedCombinedTYTAYTFrm", AddCombinedCard}});

    std::vector<FrameRule> summary{{"TCombinedYGSLYSReportsHdrFrm", AddTitleTableBlock},
                                   {"TCombinedExamSummaryHeaderFrame", AddExamSummaryCaption},
                                   {"TCombinedExamSummaryFrame", AddExamSummaryRow}};
    AddResultRules(summary);
    all[21] = Exporter(21, 34, std::move(summary));
    all[21].landscape = Always;

    std::vector<FrameRule> comparison{{"TReportsHdrFrm", AddHeaderTitleBlock}};
    AddResultRules(comparison);
    all[22] = Exporter(22, 38, std::move(comparison));
    all[22].landscape = [](const auto& frames, const PdfExportState&) {
        return WideGrid(frames, kSchoolComparisons, 8) || WideGrid(frames, kCoordComparisons, 5);
    };

    for (int kind : {23, 24})
        all[static_cast<std::size_t>(kind)] = Exporter(kind, 40,
                                                       {{"TReportsHdrFrm", AddHeaderTitleBlock},
                                                        {"TTextItemFrm", AddDetailTitle},
                                                        {"TTopicItemDetailHeaderFrame", AddDetailGroupCaption},
                                                        {"TTopicItemDetailFrame", AddDetailGroupRow},
                                                        {"TTopicDetailHeaderFrame", AddDetailStudentCaption},
                                                        {"TTopicDetailFrame", AddDetailStudentRow}});

    std::vector<FrameRule> tytAyt{{"TCombinedTYTAYTReportsHdrFrm", AddTitleTableBlock},
                                  {"TCombinedTYTAYTFooterFrame", AddCombinedAveragesCaption},
                                  {"TCombinedTYTAYTAvrgFrame", AddCombinedAveragesRow},
                                  {"TCombinedTYTAYTHeaderFrame", AddCombinedStudentCaption},
                                  {"TCombinedTYTAYTFrame", AddCombinedStudentRow},
                                  {"TStReportsHdrFrm", AddCardTitleBlock},
                                  {"TShowResultsSectionedCombinedTYTAYTFrm", AddCombinedCard}};
    AddResultRules(tytAyt);
    all[26] = Exporter(26, 30, std::move(tytAyt));
    all[26].landscape = [](const auto& frames, const PdfExportState&) {
        return WideGrid(frames, kCoordComparisons, 8);
    };
    return all;
}

const std::array<PdfExporter, kExportKinds>& Exporters()
{
    static const auto all = MakeExporters();
    return all;
}

} // namespace

bool ExportsAsYgsList(const Exam* exam) { return exam != nullptr && exam->Evaluation == 2; }

const PdfExporter* CombinedPdfExporter(int kind)
{
    if (kind == 4 || kind == 11 || kind == 14) kind = 19;
    if (kind < 0 || kind >= kExportKinds) return nullptr;
    const PdfExporter& e = Exporters()[static_cast<std::size_t>(kind)];
    return e.rules.empty() ? nullptr : &e;
}

} // namespace zembrik
