// A page of every class, school or pupil looks its rows up through the
// build's index: the records its look-ups step over stay a few per sheet,
// however many rows the page lists. A walk of a list per row or per group
// makes them grow with the roll, and a page of 100,000 pupils take minutes.

#include "app/support/report_fixture.h"

#include "report_model/answer_reports.h"
#include "report_model/comparison_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/report_card_inputs.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"
#include "report_model/select_pages.h"

#include "model/record_list.h"
#include "model/topic_trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zembrik {
namespace {

struct PageWalks : ::testing::Test {
    ReportData data;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ReportInputs in;

    void SetUp() override
    {
        InstallMarkerTexts();
        // Topic trees outlive the database; another test's trees are walked
        // per group when a tree is shown, and do not grow with the roll.
        ClearTopicTrees(Lists());
        // 10 schools of 5 classes of 20 pupils.
        data = GenerateReportData(datagen::Preset::BenchSmall);
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == "Kapsamlı Deneme") exam = e;
        ASSERT_NE(exam, nullptr);
        instance = exam->instances.head;
        in.lists = &Lists();
        in.selections.context.userType = 8;
        in.selections.context.currentExam = exam;
        in.selections.exam = exam;
        in.selections.instance = instance;
        in.population.lists = &Lists();
        in.population.exam = exam;
        in.population.developerMode = true;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
        in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.scoring = &data.context;
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }

    // The request of the select page's "all" row of `kind`.
    ReportRequest all(int kind) const
    {
        ReportRequest r{};
        r.Kind = r.SubKind = static_cast<std::int8_t>(kind);
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        return r;
    }
    SelectPageInputs selectInputs() const
    {
        SelectPageInputs s;
        s.selections = in.selections;
        s.population = in.population;
        s.scoring = &data.context;
        s.lists = in.lists;
        for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next) s.examRowIds.push_back(e->EID);
        return s;
    }
    // The rows the select page of `kind` lists.
    std::vector<ReportId> listed(int kind) const
    {
        ReportRequest r = all(9);
        r.SubKind = static_cast<std::int8_t>(kind);
        return BuildSelectPage(selectInputs(), exam, instance, r).listed;
    }
};

TEST_F(PageWalks, EveryGroupsPageStepsOverAFewRecordsPerSheet)
{
    struct Case {
        const char* page;
        std::function<std::size_t()> build;
    };
    const std::vector<Case> cases = {
        {"class answer lists",
         [&] { return BuildClassItemsReport(AnswerInputsOf(in), exam, instance, all(2), 0).frames.size(); }},
        {"school answer lists",
         [&] {
             AnswerReportInputs a = AnswerInputsOf(in);
             for (int id : in.schoolSelectIds) a.listedIds.push_back({id, 0, 0});
             return BuildSchoolItemsReport(a, exam, instance, all(16), 0).frames.size();
         }},
        {"class score lists",
         [&] {
             ReportInputs each = in;
             for (int id : in.classSelectIds) each.listedIds.push_back({id, 0, 0});
             return BuildClassScoresPage(ScoreInputsOf(each, exam, instance, false), all(4), 0).size();
         }},
        {"school score lists",
         [&] {
             ReportInputs each = in;
             for (int id : in.schoolSelectIds) each.listedIds.push_back({id, 0, 0});
             return BuildSchoolScoresPage(ScoreInputsOf(each, exam, instance, false), all(11), 0).size();
         }},
        {"question difficulty of every school and class",
         [&] {
             AnswerReportInputs a = AnswerInputsOf(in);
             a.listedIds = listed(10);
             ReportRequest r = all(10);
             return BuildQuestionDifficultyReport(a, exam, instance, r, 0).frames.size();
         }},
        {"student exam summaries",
         [&] {
             ReportInputs each = in;
             for (const Scan* s = instance->scans.head; s != nullptr; s = s->next)
                 each.listedIds.push_back({s->SID, 0, 0});
             return BuildStudentExamSummaryReport(each, all(7)).frames.size();
         }},
        {"combined exam summary",
         [&] {
             MultiExamInputs m;
             m.lists = in.lists;
             m.userType = 8;
             m.population = in.population;
             for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
                 if (e->instances.head != nullptr && e->GradeID == exam->GradeID) m.listedIds.push_back({e->EID, 0, 0});
             return BuildMultiExamSummaryReport(m, exam, instance, nullptr, nullptr, all(21)).frames.size();
         }},
        {"comparison",
         [&] {
             ReportRequest r = all(22);
             return BuildComparisonReport(in, exam, instance, r, 0).frames.size();
         }},
        {"pupil select page", [&] { return listed(3).size(); }},
        {"school select page", [&] { return listed(11).size(); }},
        {"school and class select page", [&] { return listed(10).size(); }},
    };
    const std::uint64_t sheets = static_cast<std::uint64_t>(instance->scans.count);
    ASSERT_GE(sheets, 1000u);
    for (const Case& c : cases) {
        const std::uint64_t before = rollWalkSteps;
        const std::size_t frames = c.build();
        const std::uint64_t steps = rollWalkSteps - before;
        EXPECT_GT(frames, 0u) << c.page;
        // A few look-ups per page; a walk of the 50 classes per class is
        // already more than one step per sheet here, one per row far more.
        EXPECT_LE(steps, sheets / 2) << c.page << ": " << steps << " records stepped over for " << sheets << " sheets";
    }
}

// Schools with no sheet in the sitting stand before those that have one:
// the comparison of every school still finds each listed school without a
// walk of the school list, and heads its columns as before.
TEST_F(PageWalks, TheComparisonOfEverySchoolLooksNoSchoolUpByWalkingTheList)
{
    ReportRequest r = all(22);
    const StackedPage plain = BuildComparisonReport(in, exam, instance, r, 0);
    int next = 0;
    for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) next = std::max(next, s->ScID + 1);
    for (int k = 0; k < 2000; ++k) {
        School* idle = NewSchool();
        idle->ScID = next + k;
        LinkBefore(Lists().Schools, Lists().Schools.head, idle);
    }
    const std::uint64_t sheets = static_cast<std::uint64_t>(instance->scans.count);
    const std::uint64_t before = rollWalkSteps;
    r = all(22);
    const StackedPage page = BuildComparisonReport(in, exam, instance, r, 0);
    const std::uint64_t steps = rollWalkSteps - before;
    EXPECT_LE(steps, sheets / 2) << steps << " records stepped over for " << sheets << " sheets";
    ASSERT_EQ(page.frames.size(), plain.frames.size());
    ASSERT_GT(page.frames.size(), 1u);
    for (std::size_t f = 1; f < page.frames.size(); ++f) {
        const GridModel& shown = page.frames[f].frame.grids.front();
        const GridModel& was = plain.frames[f].frame.grids.front();
        ASSERT_EQ(shown.colCount(), was.colCount());
        for (int c = 0; c < shown.colCount(); ++c) EXPECT_EQ(shown.text(c, 0), was.text(c, 0)) << c;
    }
}

} // namespace
} // namespace zembrik
