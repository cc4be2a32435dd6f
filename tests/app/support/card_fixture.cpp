/*
 * Gives each report card test the same starting data and clears it afterwards. SetUp generates the
 * shared lists, loads the coefficient tables, scores the national exam with them and picks the
 * exams and the student that tests refer to. The other methods read those lists and pointers, so
 * they hold only between SetUp and TearDown.
 */
#include "app/support/card_fixture.h"

#include "scoring/instance_evaluation.h"

namespace zembrik {

void CardData::SetUp()
{
    InstallMarkerTexts();
    data = GenerateReportData(datagen::Preset::ReportCards);
    const CoefficientFilesResult loaded =
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
    ASSERT_TRUE(loaded.failures.empty());
    // The context points at the fixture's own tables, so this must come before the evaluation
    // below, which scores through that context.
    data.context.tables = &tables;
    for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
        if (e->Info.utf8() == datagen::kCardGenericExamInfo) generic = e;
        if (e->Info.utf8() == datagen::kCardYgsExamInfo) ygs = e;
        if (e->Info.utf8() == datagen::kReportExamInfo) twice = e;
    }
    ASSERT_NE(generic, nullptr);
    ASSERT_NE(ygs, nullptr);
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(twice->instances.count, 2);
    for (ExamInstance* i = ygs->instances.head; i != nullptr; i = i->next)
        EvaluateExamInstance(ygs, i, 0, data.context);
    for (const Student* s = Lists().Students.head; s != nullptr; s = s->next) {
        bool sat = false;
        for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            for (const ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
                sat = sat || FindScan(i, s->SID) != nullptr;
        // The search runs on to the end, so with several such students the last one in the list is
        // kept.
        if (!sat) none = s;
    }
    ASSERT_NE(none, nullptr);
}

void CardData::TearDown()
{
    FreeReportData();
    ClearTextTables();
}

std::vector<int> CardData::schoolIds() const
{
    std::vector<int> ids;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
    return ids;
}

ReportInputs CardData::inputs(const Exam* exam, int userType) const
{
    ReportInputs in;
    in.lists = &Lists();
    in.selections.context.userType = userType;
    in.selections.context.currentExam = exam;
    in.selections.exam = exam;
    in.selections.instance = exam->instances.head;
    in.population.lists = &Lists();
    in.population.exam = exam;
    in.population.schoolIds = schoolIds();
    in.schoolSelectIds = in.population.schoolIds;
    in.scoring = &data.context;
    // Options come from the default adjustments, so no saved settings can change what a test sees.
    AdjustmentInfo shipped;
    SetDefaultAdjustments(shipped);
    in.options = ReadReportOptions(shipped);
    return in;
}

// Only sheets with a known student and statistics count towards skip: with skip 1 the first match
// lowers it to 0 and the second is returned. Null when there are too few matches.
const Student* CardData::sitter(const Exam* exam, int skip) const
{
    const ExamInstance* instance = exam->instances.head;
    for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) {
        const Student* st = FindStudent(Lists(), s->SID);
        if (st == nullptr || FindEval(instance, s->SID) == nullptr) continue;
        if (skip-- == 0) return st;
    }
    return nullptr;
}

std::vector<std::string> Classes(const StackedPage& page)
{
    std::vector<std::string> out;
    for (const PageFrame& f : page.frames) out.push_back(f.frame.className);
    return out;
}

} // namespace zembrik
