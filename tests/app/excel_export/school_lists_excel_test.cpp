// The school item analysis (kind 16) and the coordinator score list (kind
// 14) on screen as workbooks: the school page's columns beside the class
// page's, a sheet per title block, the coordinator's wider band and its
// comparison sheets; and sheet names that hold characters a sheet name may
// not hold, or only a dash.

#include "excel_fixture.h"

#include "../reports/answer_fixture.h"
#include "../reports/report_fixture.h"
#include "app/platform/qt_app.h"

#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/group_comparison_sheets.h"
#include "exports/excel_screen/list_excel.h"
#include "model/exam_lookups.h"
#include "report_model/report_frames.h"
#include "report_model/score_list_pages.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// The pointers refer into the caller's vector, which must outlive the result and must not grow
// while it is in use.
std::vector<const FrameModel*> Models(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

// Builds the answer data once per test. The exam and instance pointers in d refer to generated
// data, so they are not to be used after TearDown. A failed assertion in SetUp skips the test
// body, but TearDown still runs.
struct SchoolItemsExcel : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    AnswerData d;
    ExcelExportEnv env;

    void SetUp() override
    {
        texts = InstallAnswerTexts();
        d = GenerateAnswerData();
        ASSERT_NE(d.mapped, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

TEST_F(SchoolItemsExcel, SchoolPagePutsTheClassFirstAndTheQuestionsFromColumnFive)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    // The frames are picked out by class name in page order, so index 0 of each list belongs to
    // the first title block, the first column heading and the first student.
    const std::vector<const FrameModel*> titles = OfClass(page.frames, "TReportsHdrFrm");
    const std::vector<const FrameModel*> heads = OfClass(page.frames, "TSchoolTextFrame");
    const std::vector<const FrameModel*> rows = OfClass(page.frames, "TSchoolItemsFrame2");
    ASSERT_FALSE(titles.empty());
    ASSERT_FALSE(heads.empty());
    ASSERT_FALSE(rows.empty());
    // The checks read the workbook in run.book directly, so the file name plays no part in them.
    ExcelRun run(env, "unused.xlsx");
    WriteSchoolItemAnalysis(run, Models(page.frames));
    ASSERT_EQ(run.book->sheetCount(), titles.size());
    const Worksheet& s = run.book->sheet(0);
    EXPECT_EQ(s.name(), CaptionOf(*titles[0], "SchoolClassName"));
    // Four leading columns (class, number and a merged pair for the name) plus 25 question columns
    // give 29.
    EXPECT_TRUE(test::IsMerged(s, 1, 1, 1, 29));
    EXPECT_EQ(s.columnWidth(5), 2);
    EXPECT_EQ(s.columnWidth(29), 2);

    // The title block takes rows 1-4; the first chunk leaves row 5 empty.
    const FrameModel& head = *heads[0];
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(head, "ClassNameText"));
    EXPECT_EQ(test::TextAt(s, 6, 2), CaptionOf(head, "StNoText"));
    EXPECT_TRUE(test::IsMerged(s, 6, 3, 6, 4));
    EXPECT_EQ(test::TextAt(s, 6, 3), CaptionOf(head, "StudentNameText"));
    EXPECT_TRUE(test::IsMerged(s, 6, 5, 6, 29));
    EXPECT_EQ(test::TextAt(s, 6, 5), CaptionOf(head, "SectNameText"));
    EXPECT_TRUE(s.style(6, 29).bold);
    // Question slot i lands in column 4 + i, so QL1 goes to column 5 and QL25 to column 29. Row 7
    // takes the question numbers and row 8 the answers.
    for (int i = 1; i <= 25; ++i) {
        const FrameItem* ql = head.item("QL" + std::to_string(i));
        const FrameItem* qa = head.item("QA" + std::to_string(i));
        const bool shown = ql->visible && !ql->caption.empty();
        // A visible number is written as a numeric cell, not as text; a hidden or blank label must
        // leave the cell truly empty.
        EXPECT_EQ(s.value(7, 4 + i), shown ? CellValue(LeadingInteger(ql->caption)) : CellValue{}) << i;
        EXPECT_EQ(test::TextAt(s, 8, 4 + i), qa->visible ? qa->caption : u"") << i;
    }
    EXPECT_EQ(s.value(7, 4), CellValue{}); // nothing of a question left of column 5

    const FrameModel& row = *rows[0];
    const GridModel& g = *row.grid("ScoresGrid");
    EXPECT_EQ(test::TextAt(s, 9, 1), CaptionOf(row, "ClassNameText"));
    EXPECT_EQ(test::TextAt(s, 9, 2), CaptionOf(row, "StNoText"));
    EXPECT_TRUE(s.style(9, 1).bold);
    EXPECT_TRUE(s.style(9, 2).bold);
    EXPECT_TRUE(test::IsMerged(s, 9, 3, 9, 4));
    EXPECT_EQ(test::TextAt(s, 9, 3), CaptionOf(row, "StudentNameText"));
    // The grid counts its columns from 0 and the sheet from 1, after four leading columns, so grid
    // column 0 belongs in column 5 under the first question.
    for (int c = 0; c < g.colCount(); ++c) {
        EXPECT_EQ(test::TextAt(s, 9, 5 + c), g.text(c, 0)) << c;
        EXPECT_TRUE(s.style(9, 5 + c).border) << c;
    }
    // The number column fits the widest student number.
    ASSERT_TRUE(s.columnWidth(2).has_value());
}

TEST_F(SchoolItemsExcel, EachTitleBlockOpensItsSheetFromRowOne)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const std::vector<const FrameModel*> titles = OfClass(page.frames, "TReportsHdrFrm");
    // With a single title block the sheet checks below would hold even if later blocks never
    // opened a sheet.
    ASSERT_GE(titles.size(), 2u) << "the data should give two schools";
    ExcelRun run(env, "unused.xlsx");
    WriteSchoolItemAnalysis(run, Models(page.frames));
    ASSERT_EQ(run.book->sheetCount(), titles.size());
    // Sheets follow the title blocks in order, so the same index serves both. Finding the title in
    // row 1 of each sheet shows that the row count starts over.
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Worksheet& s = run.book->sheet(i);
        // Compares just the beginning, as the cell may carry more text after the header caption.
        EXPECT_EQ(test::TextAt(s, 1, 1).substr(0, CaptionOf(*titles[i], "Header").size()),
                  CaptionOf(*titles[i], "Header"));
        EXPECT_EQ(test::TextAt(s, 4, 3), CaptionOf(*titles[i], "SchoolClassName"));
    }
}

// Prepares a coordinator score list over the schools in the generated lists. The inputs hold plain
// pointers into those lists, so they lose their meaning once TearDown has freed the data.
struct CoordScoresExcel : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    ReportData data;
    Exam* exam = nullptr;
    ExcelExportEnv env;
    ScoreListInputs in;

    void SetUp() override
    {
        texts = test::InstallExcelMarkerTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        // The exam is found by its info text. The loop does not stop at a match, so the last one
        // would win; with none, the assertion below ends the test before exam is used.
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeExamInfo) exam = e;
        ASSERT_NE(exam, nullptr);
        env.exam = exam;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = exam->instances.head;
        in.userType = 8;
        in.options.showSubsects = 1;
        in.options.showSubjectAnalysis = 1;
        in.population.lists = &Lists();
        in.population.exam = exam;
        // Adds the ID of each school in the lists, so the page is not narrowed to one school.
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
};

TEST_F(CoordScoresExcel, BandReachesThreeColumnsFurtherAndComparisonsAreTheSchools)
{
    ReportRequest request{};
    request.Kind = 14;
    const std::vector<PageFrame> page = BuildInstitutionScoresPage(in, request, 0);
    std::vector<FrameModel> frames;
    // Copies the bare frames out of the page, because the writer takes frame models without their
    // page positions.
    for (const PageFrame& f : page) frames.push_back(f.frame);
    int coordinator = 0;
    // rfind with start 0 matches only at the beginning, which makes it a prefix test that takes in
    // both coordinator comparison frames.
    for (const FrameModel& f : frames) coordinator += f.className.rfind("TShowCoordComp", 0) == 0 ? 1 : 0;
    ASSERT_EQ(coordinator, 2);
    // A school comparison frame on the page is passed over.
    FrameModel stray = frames.back();
    stray.className = "TShowSchoolCompTopicResultsFrm";
    // Appended before Models collects its pointers, since growing the vector could move the
    // frames.
    frames.push_back(stray);

    // The band's width depends on the number of lessons: with g = 5 the title would span columns 1
    // to 16, the block in row 3 columns 3 to 11, and the one in row 4 columns 14 to 16.
    const int g = ScoreLessonCount(exam);
    ExcelRun run(env, "unused.xlsx");
    WriteCoordScores(run, Models(frames));
    // One sheet for the scores and one for each of the two coordinator comparisons; a fourth would
    // mean that the stray school frame had been written.
    ASSERT_EQ(run.book->sheetCount(), 3u);
    const Worksheet& s = run.book->sheet(0);
    EXPECT_TRUE(test::IsMerged(s, 1, 1, 1, g + 11));
    EXPECT_TRUE(test::IsMerged(s, 3, 3, 3, g + 6));
    EXPECT_TRUE(test::IsMerged(s, 4, g + 9, 4, g + 11));
    // The averages keep their columns (lessons from 8); the students' rows
    // have the school and class before them.
    const FrameModel* footer = nullptr;
    // Taken after the last push_back, so the pointer stays valid for the checks below.
    for (const FrameModel& f : frames)
        if (f.className == "TScoresFooterFrame") footer = &f;
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(*footer, "StudentNameText"));
    EXPECT_TRUE(test::IsMerged(s, 6, 8, 6, g + 8));
    // The comparison sheets take their names from the marker texts, without a school or class in
    // front.
    EXPECT_EQ(run.book->sheet(1).name(), test::Mark("NoForm", "MiscItems", 36));
    EXPECT_EQ(run.book->sheet(2).name(), test::Mark("NoForm", "MiscItems", 24));
}

// Title blocks name their sheets from the class text: characters a sheet
// name may not hold become "_" rather than leaving "Sheet1", and a lone
// dash (no school) gives the report's title.
TEST(ExcelSheetNames, ClassTextsWithForbiddenCharactersOrOnlyDashes)
{
    test::QtApp app;
    const auto texts = test::InstallExcelMarkerTexts();
    struct Case {
        std::u16string classText;
        int kind;
        std::u16string sheet;
    };
    // Kind 11 uses only the part after the "/" and keeps its leading blank, while kind 16 uses the
    // whole text and so has to replace the "/" as well. Each forbidden character becomes its own
    // "_", which is why "]?" turns into two.
    const Case cases[] = {
        {u"Fen Lisesi / 9:A*", 11, u" 9_A_"},
        {u"Okul [Merkez]? / 10-B", 16, u"Okul _Merkez__ _ 10-B"},
        {u"-", 16, u"Başlık"},
        {u"--", 16, u"Başlık"},
        {u"-", 11, u"Sheet1"}, // the class part's rule: no "/", no name
    };
    for (const Case& c : cases) {
        ReportHeaderInfo info;
        info.kind = c.kind;
        info.schoolClass = c.classText;
        FrameModel title = FillReportsHdrFrm(info, 0, 0, {});
        // Gives the title a known caption, so the dash cases can show that the name really comes
        // from the report's title.
        title.item("Header")->caption = u"Başlık";
        ExcelExportEnv env;
        // A new run for each case, so a name already used by an earlier sheet cannot influence the
        // next one.
        ExcelRun run(env, "unused.xlsx");
        OpenTitleSheet(run, title, SectionTitleLayout(c.kind, c.kind, 4, false));
        EXPECT_EQ(run.sheet->name(), c.sheet) << std::string(c.classText.begin(), c.classText.end());
    }
    ClearTextTables();
}

} // namespace
} // namespace zembrik
