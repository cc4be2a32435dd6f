// The analysis and list pages as workbooks: item analysis halves and
// gauge pictures, exam statistics, question difficulty rows, class answer
// lists with their answer colours (the school's with the class first and a
// sheet per title block), and the question detail's text lines.
// Pages come from the generated answer-report data.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"
#include "app/support/answer_fixture.h"

#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "model/exam_lookups.h"
#include "report_model/report_frames.h"

#include <gtest/gtest.h>

#include <set>

namespace zembrik {
namespace {

// Each test builds a report page, hands its frames to one workbook writer and reads the cells back
// from the workbook in memory. SetUp installs the texts before it generates the data, and TearDown
// frees the data before it clears the texts. Sheets are indexed from 0, while rows and columns
// start at 1.
struct AnalysisExcel : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    AnswerData d;
    ExcelExportEnv env;

    void SetUp() override
    {
        texts = InstallAnswerTexts();
        d = GenerateAnswerData();
        // A fatal failure here makes gtest skip the test body, so the tests can use the exam and
        // its instance without checking them. TearDown still runs.
        ASSERT_NE(d.mapped, nullptr);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
    // Returns pointers to the page's own frames in page order. The page has to outlive the result,
    // and adding or removing frames afterwards would leave the pointers dangling; changing
    // captions in place is fine.
    std::vector<const FrameModel*> models(const AnswerReportPage& page)
    {
        std::vector<const FrameModel*> out;
        for (const FrameModel& f : page.frames) out.push_back(&f);
        return out;
    }
};

// Expected texts for the first and third item come from the untouched page, those for the second
// item from an edited copy.
TEST_F(AnalysisExcel, ItemAnalysisFillsHalvesInPairsWithGaugePictures)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildItemAnalysisReport(in, d.mapped, d.mappedInstance, request, 0);
    const std::vector<const FrameModel*> items = OfClass(page.frames, "TItemsFrame");
    ASSERT_GE(items.size(), 3u);
    // A two-choice item of the first pair.
    std::vector<FrameModel> frames = page.frames;
    // The page is const, so the edits go into this copy. The search skips the copy's first frame
    // and takes the first item frame whose number differs from that of items[0], which is the
    // right half of the first pair.
    FrameModel* second = nullptr;
    for (FrameModel& f : frames)
        if (f.className == "TItemsFrame" && second == nullptr && &f != &frames[0] && f.item("QNumText") != nullptr &&
            f.item("QNumText")->caption != items[0]->item("QNumText")->caption)
            second = &f;
    ASSERT_NE(second, nullptr);
    // Hides the labels of C, D and E in all three label rows, so their cells must stay empty. In
    // the right half these are columns 11 to 13.
    for (const char* n : {"TC", "TD", "TE", "SC", "SD", "SE", "PC", "PD", "PE"}) second->item(n)->visible = false;
    // The percent sign stands before one number and after the other. Both must arrive as plain
    // integers, 37 and 42.
    second->item("PA")->caption = u"%37";
    second->item("PB")->caption = u"42%";
    // This colour has to reach the count's cell as its font colour, which is checked at row 10,
    // column 9.
    second->item("SA")->color = colours::kMaroon;
    ExcelRun run(env, "unused.xlsx");
    // The pointers are collected only after the copy is complete and edited, because they refer to
    // its elements.
    std::vector<const FrameModel*> ms;
    ms.reserve(frames.size());
    for (const FrameModel& f : frames) ms.push_back(&f);
    WriteItemAnalysis(run, ms);
    // An item takes seven rows with its gap: number on 6, gauge on 8, letters on 9, counts on 10,
    // percentages on 11, and the next pair from 6 + 7 = 13. The left half starts at column 1 and
    // the right half at column 8, so A is in column 2 or 9.
    const Worksheet& s = run.book->sheet(0);
    // First item left on rows 6-11, second right on the same rows, third left from row 13.
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(*items[0], "QNumText"));
    EXPECT_TRUE(s.style(6, 1).bold);
    EXPECT_TRUE(test::Merged(s, 6, 1, 6, 7));
    EXPECT_EQ(test::TextAt(s, 6, 8), CaptionOf(*second, "QNumText"));
    EXPECT_EQ(test::TextAt(s, 13, 1), CaptionOf(*items[2], "QNumText"));
    EXPECT_EQ(s.rowHeight(8), 69);
    EXPECT_EQ(test::TextAt(s, 9, 1), CaptionOf(*items[0], "StaticText1"));
    EXPECT_EQ(test::TextAt(s, 9, 2), CaptionOf(*items[0], "TA"));
    // The expected value is an integer cell. The same digits stored as text would not compare
    // equal.
    EXPECT_EQ(s.value(10, 2), CellValue(LeadingInteger(CaptionOf(*items[0], "SA"))));
    EXPECT_EQ(s.value(10, 9), CellValue(std::int32_t{LeadingInteger(CaptionOf(*second, "SA"))}));
    EXPECT_EQ(s.style(10, 9).fontColor, SheetColour(colours::kMaroon));
    EXPECT_EQ(s.value(11, 9), CellValue(std::int32_t{37}));
    EXPECT_EQ(s.value(11, 10), CellValue(std::int32_t{42}));
    // A hidden label gives an empty cell, not a 0.
    for (int c = 11; c <= 13; ++c)
        for (int r = 9; r <= 11; ++r) EXPECT_EQ(s.value(r, c), CellValue{}) << r << "," << c;
    EXPECT_EQ(s.style(9, 4).horizontal, HorizontalAlignment::Center);
    // A picture of the gauges per item, 256 x 89, at the second column of its half.
    ASSERT_EQ(s.pictures().size(), items.size());
    EXPECT_EQ(s.pictures()[0].row, 8);
    EXPECT_EQ(s.pictures()[0].col, 2);
    EXPECT_EQ(s.pictures()[1].col, 9);
    EXPECT_EQ(s.pictures()[0].pixelWidth, 256);
    EXPECT_EQ(s.pictures()[0].pixelHeight, 89);
}

// Labels are expected in column 1, values in column 3 from row 9, and the distribution picture
// from column 6.
TEST_F(AnalysisExcel, ExamStatisticsAsNumbersBesideTheDistribution)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildExamStatsReport(in, d.mapped, d.mappedInstance, request, 0);
    // at(0) throws when the page has no statistics frame, so the test fails there instead of
    // reading past an empty list. The reference points into the page.
    const FrameModel& stats = *OfClass(page.frames, "TExamStatsFrame").at(0);
    // The name only serves to construct the run; the checks read run.book directly.
    ExcelRun run(env, "unused.xlsx");
    WriteExamStats(run, models(page));
    const Worksheet& s = run.book->sheet(0);
    EXPECT_EQ(test::TextAt(s, 6, 6), CaptionOf(stats, "StaticText1"));
    EXPECT_TRUE(test::Merged(s, 6, 6, 6, 9));
    EXPECT_EQ(test::TextAt(s, 8, 1), CaptionOf(stats, "StatsLabel"));
    EXPECT_EQ(test::TextAt(s, 8, 3), CaptionOf(stats, "ValueLabel"));
    EXPECT_EQ(s.value(9, 3), CellValue(LeadingInteger(CaptionOf(stats, "NumScan"))));
    // Guards the line above, which would also hold if the caption and the cell both came out as 0.
    EXPECT_GT(std::get<std::int32_t>(s.value(9, 3)), 0);
    EXPECT_DOUBLE_EQ(test::NumberAt(s, 10, 3), LeadingReal(CaptionOf(stats, "AverageScore")));
    EXPECT_DOUBLE_EQ(test::NumberAt(s, 13, 3), LeadingReal(CaptionOf(stats, "MaxScore")));
    EXPECT_EQ(test::TextAt(s, 13, 1), CaptionOf(stats, "HighestLbl"));
    ASSERT_EQ(s.pictures().size(), 1u);
    EXPECT_EQ(s.pictures()[0].row, 8);
    EXPECT_EQ(s.pictures()[0].col, 6);
    // Shown at the frame's 284 pixels, with 300 ppi or more for printing.
    EXPECT_DOUBLE_EQ(s.pictures()[0].pixelWidth * s.pictures()[0].scale, 284);
    // The scale is relative to 96 pixels per inch. 300 ppi needs a scale of 96 / 300 = 0.32 or
    // less, so a picture shown 284 pixels wide must have at least 888 real ones.
    EXPECT_GE(96 / s.pictures()[0].scale, 300);
    // The cursor stays on the highest score's row and does not move to the row after it.
    EXPECT_EQ(run.row, 13);
}

// A sitting where nobody has a score shows "-" for its extremes: the
// workbook says there is no score, as the lists do, and stores no 0.
TEST_F(AnalysisExcel, ExamStatisticsWithoutAnyScoreSayThereIsNone)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    AnswerReportPage page = BuildExamStatsReport(in, d.mapped, d.mappedInstance, request, 0);
    // Puts the dash into both extremes by hand, so the test does not need an exam without scores.
    for (FrameModel& f : page.frames)
        if (f.className == "TExamStatsFrame")
            for (const char* extreme : {"MinScore", "MaxScore"}) f.item(extreme)->caption = u"-";
    ExcelRun run(env, "unused.xlsx");
    WriteExamStats(run, models(page));
    const Worksheet& s = run.book->sheet(0);
    // Rows 12 and 13 hold the two extremes. The expected string names an entry of the text tables,
    // which shows that the caption's dash is replaced by a text and not copied.
    for (const int row : {12, 13}) EXPECT_EQ(test::TextAt(s, row, 3), u"NoForm/SittingScoreTexts/0") << row;
}

// The second question is edited by hand to cover the special cases; the first keeps its generated
// values. Both go through the same loop of checks.
TEST_F(AnalysisExcel, DifficultyRowsCountsBoldAnswerAndGauge)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    // Starts from the first student of the report's population and takes that student's class, so
    // the requested class has at least one student in the exam.
    const Class* cls =
        FindClass(Lists(), FindStudent(Lists(), CollectReportStudentIds(in.population, 0, 0).front())->CID);
    ReportRequest request{};
    request.ClassSel = cls->CID;
    request.SchoolSel = cls->ScID;
    request.OrderOption = 2; // by number
    AnswerReportPage page = BuildQuestionDifficultyReport(in, d.mapped, d.mappedInstance, request, 0);
    // These point into page.frames, so the edits below change the page that is written. The page
    // must not gain or lose frames from here on.
    std::vector<FrameModel*> rows;
    for (FrameModel& f : page.frames)
        if (f.className == "TQuestionDifficultyFrame") rows.push_back(&f);
    ASSERT_GE(rows.size(), 2u);
    // A caption without digits counts as 0, which row 8, column 3 has to show as a number.
    rows[1]->item("NEmpty")->caption = u"*";
    for (const char* n : {"NC", "ND", "NE"}) rows[1]->item(n)->visible = false;
    // Bold together with italic must not become bold in the workbook; only bold alone does.
    rows[1]->item("NA")->font.bold = true;
    rows[1]->item("NA")->font.italic = true;
    const FrameModel& header = *OfClass(page.frames, "TQuestionDifficultyHeaderFrame").at(0);
    ExcelRun run(env, "unused.xlsx");
    WriteQuestionDifficulty(run, models(page));
    const Worksheet& s = run.book->sheet(0);
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(header, "OuestionsText"));
    EXPECT_EQ(test::TextAt(s, 6, 8), CaptionOf(header, "NumE"));
    // The header's font colour comes from the label's own colour. Column 7 beside it keeps the
    // default 0.
    EXPECT_EQ(s.style(6, 8).fontColor, SheetColour(header.item("NumE")->color));
    EXPECT_EQ(s.style(6, 7).fontColor, 0u);
    // Question i is on row 7 + i and option k in column 4 + k, so A is in column 4 and E in column
    // 8. Column 9 is left to the gauge and column 10 takes the difficulty text.
    for (int i = 0; i < 2; ++i) {
        const FrameModel& f = *rows[static_cast<std::size_t>(i)];
        const int r = 7 + i;
        EXPECT_EQ(test::TextAt(s, r, 1), CaptionOf(f, "QNumText"));
        EXPECT_EQ(s.value(r, 3), CellValue(LeadingInteger(CaptionOf(f, "NEmpty"))));
        const char* names[] = {"NA", "NB", "NC", "ND", "NE"};
        for (int k = 0; k < 5; ++k) {
            const FrameItem& label = *f.item(names[k]);
            EXPECT_EQ(s.style(r, 4 + k).bold, label.font.bold && !label.font.italic);
            // An option that is hidden or has no caption leaves its cell empty; any other becomes
            // a number.
            if (label.caption.empty() || !label.visible) {
                EXPECT_EQ(s.value(r, 4 + k), CellValue{});
            } else {
                EXPECT_EQ(s.value(r, 4 + k), CellValue(LeadingInteger(label.caption)));
            }
        }
        EXPECT_EQ(test::TextAt(s, r, 10), CaptionOf(f, "QDiffTxt"));
    }
    // States the results for the edited question as fixed values, since the loop above derives its
    // expectations from the same labels the writer reads.
    EXPECT_EQ(s.value(8, 3), CellValue(std::int32_t{0}));
    EXPECT_FALSE(s.style(8, 4).bold);
    // A gauge picture per question over column 9.
    ASSERT_EQ(s.pictures().size(), rows.size());
    EXPECT_EQ(s.pictures()[1].row, 8);
    EXPECT_EQ(s.pictures()[1].col, 9);
}

// Questions take columns 4 to 28. The captions come from the heading frame, the answers and their
// colours from the student's grid.
TEST_F(AnalysisExcel, ClassAnswerListsKeepTheAnswerColoursWithBorders)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    request.ClassSel = Lists().Classes.head->CID;
    const AnswerReportPage page = BuildClassItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const std::vector<const FrameModel*> heads = OfClass(page.frames, "TClassTextFrame");
    const std::vector<const FrameModel*> rows = OfClass(page.frames, "TClassItemsFrame2");
    ASSERT_FALSE(heads.empty());
    ASSERT_FALSE(rows.empty());
    ExcelRun run(env, "unused.xlsx");
    WriteClassItemAnalysis(run, models(page));
    const Worksheet& s = run.book->sheet(0);
    const FrameModel& head = *heads[0];
    EXPECT_EQ(test::TextAt(s, 6, 4), CaptionOf(head, "SectNameText"));
    EXPECT_TRUE(test::Merged(s, 6, 4, 6, 28));
    // Label i belongs in column 3 + i, so the 25 questions end at column 28, where the merged
    // section title above them ends too.
    for (int i = 1; i <= 25; ++i) {
        const FrameItem* ql = head.item("QL" + std::to_string(i));
        const FrameItem* qa = head.item("QA" + std::to_string(i));
        if (ql->visible && !ql->caption.empty()) {
            EXPECT_EQ(s.value(7, 3 + i), CellValue(LeadingInteger(ql->caption)));
        } else {
            EXPECT_EQ(s.value(7, 3 + i), CellValue{});
        }
        // A hidden QA label must read back as empty text even if it still has a caption.
        EXPECT_EQ(test::TextAt(s, 8, 3 + i), qa->visible ? qa->caption : u"");
    }
    EXPECT_TRUE(s.style(7, 10).shrinkToFit);
    // The first student's answers from row 9.
    const FrameModel& row = *rows[0];
    const GridModel& g = *row.grid("ScoresGrid");
    EXPECT_EQ(test::TextAt(s, 9, 1), CaptionOf(row, "StNoText"));
    EXPECT_EQ(test::TextAt(s, 9, 2), CaptionOf(row, "StudentNameText"));
    // Collects the distinct fill colours of the first student's row for the check after the loop.
    std::set<std::uint32_t> fills;
    for (int c = 0; c < g.colCount(); ++c) {
        const CellStyle st = s.style(9, c + 4);
        EXPECT_TRUE(st.border);
        ASSERT_TRUE(st.fill.has_value());
        // A grid position may have no stored cell. It is then expected to be white, like a stored
        // cell without a background of its own.
        const FrameCell* cell = g.find(c, 0);
        EXPECT_EQ(*st.fill, SheetColour(cell != nullptr && cell->hasBackground ? cell->background : colours::kWhite));
        fills.insert(*st.fill);
        EXPECT_EQ(test::TextAt(s, 9, c + 4), g.text(c, 0));
    }
    // Without this the loop would also pass on a row that is white throughout.
    EXPECT_GE(fills.size(), 2u); // right and wrong answers at least
}

// The class column comes first and the name spans columns 3 and 4, so the questions start one
// column further right than on the class page.
TEST_F(AnalysisExcel, SchoolPagePutsTheClassFirstAndTheQuestionsFromColumnFive)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const std::vector<const FrameModel*> titles = OfClass(page.frames, "TReportsHdrFrm");
    const std::vector<const FrameModel*> heads = OfClass(page.frames, "TSchoolTextFrame");
    const std::vector<const FrameModel*> rows = OfClass(page.frames, "TSchoolItemsFrame2");
    ASSERT_FALSE(titles.empty());
    ASSERT_FALSE(heads.empty());
    ASSERT_FALSE(rows.empty());
    ExcelRun run(env, "unused.xlsx");
    WriteSchoolItemAnalysis(run, models(page));
    // The writer opens one sheet per title block. The rest of the test looks at the first sheet
    // only.
    ASSERT_EQ(run.book->sheetCount(), titles.size());
    const Worksheet& s = run.book->sheet(0);
    EXPECT_EQ(s.name(), CaptionOf(*titles[0], "SchoolClassName"));
    // Four leading columns and 25 question columns give 29, the width of the merged title.
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, 29));
    // The first and the last question column are checked as the two ends of the narrow range.
    EXPECT_EQ(s.columnWidth(5), 2);
    EXPECT_EQ(s.columnWidth(29), 2);

    // The title block takes rows 1-4; the first chunk leaves row 5 empty.
    const FrameModel& head = *heads[0];
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(head, "ClassNameText"));
    EXPECT_EQ(test::TextAt(s, 6, 2), CaptionOf(head, "StNoText"));
    EXPECT_TRUE(test::Merged(s, 6, 3, 6, 4));
    EXPECT_EQ(test::TextAt(s, 6, 3), CaptionOf(head, "StudentNameText"));
    EXPECT_TRUE(test::Merged(s, 6, 5, 6, 29));
    EXPECT_EQ(test::TextAt(s, 6, 5), CaptionOf(head, "SectNameText"));
    EXPECT_TRUE(s.style(6, 29).bold);
    // Question i is in column 4 + i, from 5 to 29. A number that is hidden or empty leaves its
    // cell empty.
    for (int i = 1; i <= 25; ++i) {
        const FrameItem* ql = head.item("QL" + std::to_string(i));
        const FrameItem* qa = head.item("QA" + std::to_string(i));
        const bool shown = ql->visible && !ql->caption.empty();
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
    EXPECT_TRUE(test::Merged(s, 9, 3, 9, 4));
    EXPECT_EQ(test::TextAt(s, 9, 3), CaptionOf(row, "StudentNameText"));
    // Grid column c goes to sheet column 5 + c, under the question of the same position, and the
    // cell has a border.
    for (int c = 0; c < g.colCount(); ++c) {
        EXPECT_EQ(test::TextAt(s, 9, 5 + c), g.text(c, 0)) << c;
        EXPECT_TRUE(s.style(9, 5 + c).border) << c;
    }
    // The number column fits the widest student number.
    ASSERT_TRUE(s.columnWidth(2).has_value());
}

// Checks that the row count starts again for each school, so that its title is at the top of its
// own sheet.
TEST_F(AnalysisExcel, EachTitleBlockOpensItsSheetFromRowOne)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildSchoolItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const std::vector<const FrameModel*> titles = OfClass(page.frames, "TReportsHdrFrm");
    // With a single title block the test could not tell a restart from a continued sheet, so fewer
    // than two stops it.
    ASSERT_GE(titles.size(), 2u) << "the data should give two schools";
    ExcelRun run(env, "unused.xlsx");
    WriteSchoolItemAnalysis(run, models(page));
    ASSERT_EQ(run.book->sheetCount(), titles.size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const Worksheet& s = run.book->sheet(i);
        // Compares only as many characters as the title has, because the cell may continue after
        // it. A cell shorter than the title still fails.
        EXPECT_EQ(test::TextAt(s, 1, 1).substr(0, CaptionOf(*titles[i], "Header").size()),
                  CaptionOf(*titles[i], "Header"));
        EXPECT_EQ(test::TextAt(s, 4, 3), CaptionOf(*titles[i], "SchoolClassName"));
    }
}

// Builds the frames by hand: a title block, three lines, a second title block and one more line.
// The second block must open no sheet and take no row.
TEST_F(AnalysisExcel, QuestionDetailLinesOnOneSheet)
{
    std::vector<FrameModel> frames;
    ReportHeaderInfo info;
    info.kind = 5;
    info.examTitle = u"Deneme";
    info.schoolClass = u"Okul / 9-A";
    frames.push_back(FillReportsHdrFrm(info, 0, 0, {}));
    // Appends a text line to frames. The vector may move its elements as it grows, so pointers to
    // them are taken only after the last call.
    const auto line = [&](std::u16string text, int size, int bold, int link) {
        TextItem t;
        t.text = std::move(text);
        t.size = size;
        t.bold = bold;
        t.link = link;
        frames.push_back(FillTextItemFrm(0, 0, {}, t));
    };
    line(u"Başlık", 12, 1, 0);
    line(u"düz", 10, 0, 0);
    line(u"bağlantı", 10, 0, 1);
    // Reuses the same header data with another class, so the two title blocks differ only in that
    // text.
    info.schoolClass = u"Okul / 9-B";
    frames.push_back(FillReportsHdrFrm(info, 0, 0, {}));
    line(u"kalın", 11, 1, 0);
    std::vector<const FrameModel*> ms;
    ms.reserve(frames.size());
    for (const FrameModel& f : frames) ms.push_back(&f);
    ExcelRun run(env, "unused.xlsx");
    WriteQuestionDetail(run, ms);
    ASSERT_EQ(run.book->sheetCount(), 1u);
    const Worksheet& s = run.book->sheet(0);
    // The name joins the exam title with the class part after the slash of the first title block:
    // "Deneme" and "9-A". The later "9-B" does not change it.
    EXPECT_EQ(s.name(), u"Deneme 9-A");
    EXPECT_EQ(test::TextAt(s, 4, 3), u"Okul / 9-A");
    EXPECT_EQ(s.value(6, 1), CellValue{});
    // The first line is on row 7, below the title block and the empty row 6, and its font size is
    // carried over.
    EXPECT_EQ(test::TextAt(s, 7, 1), u"Başlık");
    EXPECT_EQ(s.style(7, 1).fontSize, 12);
    EXPECT_TRUE(s.style(7, 1).bold);
    EXPECT_TRUE(test::Merged(s, 7, 1, 7, 10));
    EXPECT_EQ(test::TextAt(s, 8, 1), u"düz");
    EXPECT_FALSE(s.style(8, 1).bold);
    EXPECT_EQ(test::TextAt(s, 9, 1), u"bağlantı");
    EXPECT_FALSE(s.style(9, 1).bold); // bold italic on screen
    // The links end on row 9 and this line follows on row 10, although a title block lies between
    // them in the frame list.
    EXPECT_EQ(test::TextAt(s, 10, 1), u"kalın");
    EXPECT_TRUE(s.style(10, 1).bold);
    EXPECT_EQ(s.style(10, 1).fontSize, 11);
}

} // namespace
} // namespace zembrik
