/*
 * Builds a scored set of national exams in the shared lists and hands out inputs and choices for
 * the combined reports. SetUp installs texts, generates exams, loads coefficients and scores every
 * instance, in that order; examOfKind then finds exams by evaluation kind for the fixture's own
 * pointers, for chooseAll and for tests. The lists and texts are global, so TearDown empties them
 * for the next test.
 */
#include "app/support/combined_fixture.h"

#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

namespace zembrik {

void InstallCombinedMarkerTexts()
{
    const std::string xml = MarkerLanguageXml({{"NoForm", "ReportItems", 48},
                                               {"NoForm", "MiscItems", 45},
                                               {"NoForm", "Message", 90},
                                               {"NoForm", "ErrorConditions", 4},
                                               {"NoForm", "CombinedReportTexts", 3},
                                               {"NoForm", "SelectPageNotes", 2},
                                               {"SelectItemReport", "ListColumn", 30},
                                               {"ShowResultsSectionedCombinedFrm", "ListColumn", 26},
                                               {"ShowResultsSectionedCombinedTYTAYTFrm", "ListColumn", 15},
                                               {"TCombinedExamSummaryHeaderFrame", "ListColumn", 6}});
    InstallTextTables(TextsFromXml(xml));
}

void CombinedFixture::SetUp()
{
    InstallCombinedMarkerTexts();
    // The lists are shared between tests, so what an earlier one left is freed before new exams
    // are generated into them.
    FreeReportData();
    datagen::Options options;
    options.preset = datagen::Preset::CombinedReports;
    options.seed = 28;
    datagen::Generate(Lists(), options);
    const CoefficientFilesResult loaded =
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    ASSERT_TRUE(loaded.failures.empty());
    context.lists = &Lists();
    context.tables = &tables;
    // A fixed time in place of the real clock, the same value inputs() gives as now; change the
    // two together.
    context.clock = [] { return std::int64_t{1'800'000'000}; };
    // Scoring reads the lists and tables through the context, so all its fields are set before
    // this loop.
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
    ygs = examOfKind(2);
    tyt = examOfKind(9);
    ASSERT_NE(ygs, nullptr);
    ASSERT_NE(tyt, nullptr);
}

void CombinedFixture::TearDown()
{
    state.reset();
    FreeReportData();
    ClearTextTables();
}

// Returns the first exam of the kind and grade that isn't marked deleted and has at least one
// instance, so callers may use instances.head unchecked. Null when none fits.
Exam* CombinedFixture::examOfKind(int evaluation, int grade) const
{
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
        if (e->Evaluation == evaluation && e->GradeID == grade && e->DeletedFromInternet == 0 &&
            e->instances.head != nullptr)
            return e;
    return nullptr;
}

std::vector<int> CombinedFixture::schoolIds() const
{
    std::vector<int> ids;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
    return ids;
}

CombinedInputs CombinedFixture::inputs() const
{
    CombinedInputs in;
    in.lists = &Lists();
    in.exam = ygs;
    in.instance = ygs->instances.head;
    in.population.lists = &Lists();
    in.population.exam = ygs;
    in.population.schoolIds = schoolIds();
    in.scoring = &context;
    in.now = 1'800'000'000u;
    return in;
}

void CombinedFixture::chooseAll()
{
    // Choices are stored under the evaluation number with the exam's EID as value: 2 to 7 in one
    // table, 9 to 11 in the other, 8 in neither. A kind without an exam stays unset.
    for (int v = 2; v <= 7; ++v)
        if (const Exam* e = examOfKind(v)) state.LysExamChoice.set(v, e->EID);
    for (int v = 9; v <= 11; ++v)
        if (const Exam* e = examOfKind(v)) state.AytExamChoice.set(v, e->EID);
}

} // namespace zembrik
