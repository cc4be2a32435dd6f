// The class score list on screen as a workbook: the sheet per class with its
// title, statistics and student rows on their column plans, the number and
// text forms of the values, the percentage rows, and the class-against-school
// tree sheets. Pages come from the generated tree exam.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"
#include "app/support/report_fixture.h"

#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/group_comparison_sheets.h"
#include "model/utf.h"
#include "platform/file_opener.h"
#include "platform/text_measurer.h"
#include "report_model/score_list_pages.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// The fixture selects the generated tree exam and keeps the page builder's inputs in one member. A
// test changes those inputs first, then builds its frames, and then writes them. SetUp installs
// marker texts, so the expected headings and sheet names can be built with test::Mark from form,
// list and entry number.
struct ClassScoresExcel : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    ReportData data;
    Exam* exam = nullptr;
    test::ScratchFolder folder;
    ExcelExportEnv env;
    ScoreListInputs in;

    void SetUp() override
    {
        texts = test::InstallExcelMarkerTexts();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        // Looks the tree exam up by its info text. If the data has no such exam the pointer stays
        // null and the assertion below stops the test before its body.
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeExamInfo) exam = e;
        ASSERT_NE(exam, nullptr);
        env.exam = exam;
        env.reportFolder = folder.path;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = exam->instances.head;
        in.userType = 3;
        // Both tree sheets are switched on. The subsection tree may open one level, while the
        // topic tree stays at depth 0 and so shows only its roots.
        in.options.showSubsects = 1;
        in.options.showSubjectAnalysis = 1;
        in.options.showClassSchoolSuccess = 1;
        in.options.subsectTreeShowLevelOthers = 1;
        in.options.topicTreeShowLevelOthers = 0;
        in.population.lists = &Lists();
        in.population.exam = exam;
        // Every school goes into the population, so the averages are not limited to the class or
        // school a test asks for.
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }

    // Builds the score page of one class. It copies options and user type from the inputs to the
    // export environment, so page and workbook follow the same settings; a test must change them
    // before this call.
    std::vector<PageFrame> page(const Class* cls)
    {
        ReportRequest request{};
        request.Kind = 4;
        request.ClassSel = cls->CID;
        env.options = in.options;
        env.userType = in.userType;
        return BuildClassScoresPage(in, request, 0);
    }
    // The workbook belongs to the run, so the returned reference is good only as long as the run
    // lives.
    Workbook& write(ExcelRun& run, const std::vector<PageFrame>& frames)
    {
        WriteClassScores(run, test::ModelsOf(frames));
        return *run.book;
    }
};

// Returns the frame of the given class after passing over skip matches, or null when there are too
// few. skip goes down only on a match, because the class name is tested first: with skip 1, the
// second match is returned. The pointer refers into the given frames.
const FrameModel* First(const std::vector<PageFrame>& frames, std::string_view cls, int skip = 0)
{
    for (const PageFrame& f : frames)
        if (f.frame.className == cls && skip-- == 0) return &f.frame;
    return nullptr;
}

TEST_F(ClassScoresExcel, LessonCountIsSectionsAndSubsections)
{
    int expected = 0;
    // A section counts itself plus its subsections, so one with three subsections adds 4.
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) expected += 1 + s->subsections.count;
    EXPECT_EQ(ScoreLessonCount(exam), expected);
    // Makes sure the subsections matter here; without them counting the sections alone would give
    // the same number.
    EXPECT_GT(expected, exam->sections.count); // the tree exam has subsections
    // A missing exam counts as no lessons and is not an error.
    EXPECT_EQ(ScoreLessonCount(nullptr), 0);
}

// Follows the first sheet from top to bottom: title block, averages with their captions, an empty
// row, student captions, students. The averages and the student rows use different column plans,
// so the same grid column lands in different sheet columns.
TEST_F(ClassScoresExcel, StatisticsAndStudentRowsOnTheirColumnPlans)
{
    const Class* cls = Lists().Classes.head;
    const std::vector<PageFrame> frames = page(cls);
    // The averages block has g + 1 value columns starting at column 8, so the last column is g +
    // 8. The title block is merged to the same width.
    const int g = ScoreLessonCount(exam), n = g + 8;
    ExcelRun run(env, "unused.xlsx");
    Workbook& book = write(run, frames);
    // The class sheet is followed by the sheets of the two trees.
    ASSERT_GE(book.sheetCount(), 3u);
    const Worksheet& s = book.sheet(0);
    EXPECT_EQ(s.name(), cls->ClassName.str());
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, n));
    EXPECT_TRUE(test::Merged(s, 4, n - 2, 4, n));

    // Statistics captions: rows 6-8.
    const FrameModel& footer = *First(frames, "TScoresFooterFrame");
    EXPECT_TRUE(test::Merged(s, 6, 1, 8, 4));
    EXPECT_TRUE(test::Merged(s, 6, 5, 8, 5));
    EXPECT_TRUE(test::Merged(s, 6, 8, 6, n));
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(footer, "StudentNameText"));
    EXPECT_EQ(test::TextAt(s, 6, 5), CaptionOf(footer, "Participants")); // as text here
    EXPECT_EQ(test::TextAt(s, 7, 8), CaptionOf(footer, "BasicLessonsExp"));
    const GridModel& captions = *footer.grid("ScoresGrid");
    // The grid's only caption row goes to sheet row 8, with grid column k in sheet column 8 + k.
    for (int k = 0; k < captions.colCount(); ++k) EXPECT_EQ(test::TextAt(s, 8, 8 + k), captions.text(k, 0));
    // The cell is inside the merged block of rows 6 to 8, not at its top left corner, so the style
    // has to be set on covered cells as well.
    EXPECT_TRUE(s.style(7, 3).bold);
    EXPECT_TRUE(s.style(7, 3).wrap);

    // The averages rows from row 9, two rows each.
    int r = 9;
    int averages = 0;
    for (const PageFrame& f : frames) {
        if (f.frame.className != "TScoresAvrgFrame") continue;
        const GridModel& grid = *f.frame.grid("ScoresGrid");
        EXPECT_EQ(test::TextAt(s, r, 1), CaptionOf(f.frame, "ItemNameTxt"));
        EXPECT_EQ(s.value(r, 5), CellValue(LeadingInteger(CaptionOf(f.frame, "Participants"))));
        // Grid column 0 goes to column 6, and the columns after it to 7 + k, so k = 1 is in column
        // 8 and column 7 is passed over.
        EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 6), LeadingReal(grid.text(0, 0)));
        EXPECT_EQ(test::TextAt(s, r + 1, 6), grid.text(0, 1));
        for (int k = 1; k <= g + 1; ++k) {
            EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 7 + k), LeadingReal(grid.text(k, 0)));
            // The font colour comes from the grid's colour for that cell and is checked on the row
            // of figures only.
            EXPECT_EQ(s.style(r, 7 + k).fontColor, SheetColour(grid.colorOf(k, 0)));
            EXPECT_EQ(test::TextAt(s, r + 1, 7 + k), grid.text(k, 1));
            EXPECT_EQ(s.style(r + 1, 7 + k).fontSize, 8);
        }
        r += 2;
        ++averages;
    }
    // Two averages of two rows take rows 9 to 12, which leaves r at 13, the empty row.
    EXPECT_EQ(averages, 2);

    // An empty row, then the student captions with the school and class hidden.
    const FrameModel& header = *First(frames, "TScoresHeaderFrame");
    // The captions start after the empty row and take three rows, 14 to 16.
    const int h = r + 1;
    EXPECT_EQ(test::TextAt(s, h, 1), CaptionOf(header, "StNoText"));
    // With school and class hidden, the student's number is in column 1 and the name spans columns
    // 2 and 3.
    EXPECT_TRUE(test::Merged(s, h, 2, h + 2, 3));
    EXPECT_TRUE(test::Merged(s, h, 6, h, 6 + g));
    EXPECT_EQ(test::TextAt(s, h + 2, 4), CaptionOf(header, "Score_Text"));
    EXPECT_EQ(test::TextAt(s, h + 2, 6), header.grid("ScoresGrid")->text(0, 0));

    // Students: number, name, score and the lessons from column 6.
    r = h + 3;
    // Students also take two rows each. bracketed counts the nets that have an open-ended part, so
    // that the test can show that this branch was reached.
    int students = 0, bracketed = 0;
    for (const PageFrame& f : frames) {
        if (f.frame.className != "TScoresFrame") continue;
        const GridModel& grid = *f.frame.grid("ScoresGrid");
        EXPECT_EQ(s.value(r, 1), CellValue(LeadingInteger(CaptionOf(f.frame, "StNoText"))));
        EXPECT_EQ(s.style(r, 1).horizontal, HorizontalAlignment::Right);
        EXPECT_EQ(test::TextAt(s, r, 2), CaptionOf(f.frame, "StudentNameText"));
        // Grid column 0, the score, goes to column 4, and lesson k to column 5 + k, two columns to
        // the left of the averages plan.
        EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 4), LeadingReal(grid.text(0, 0)));
        EXPECT_EQ(test::TextAt(s, r + 1, 4), grid.text(0, 1));
        for (int k = 1; k <= g + 1; ++k) {
            // A net with an open-ended part in brackets is the net, a
            // number, showing the list's text.
            if (grid.text(k, 0).find(u'[') != std::u16string_view::npos) {
                // The cell must satisfy two conditions: its value is the net before the bracket,
                // and that value shown through the cell's number format gives the list's text
                // again, apart from leading spaces.
                const std::u16string_view shown = grid.text(k, 0);
                EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 5 + k), LeadingReal(shown));
                EXPECT_EQ(Utf8ToUtf16(ShownNumber(test::NumberAt(s, r, 5 + k), s.style(r, 5 + k).numberFormat)),
                          shown.substr(shown.find_first_not_of(u' ')));
                ++bracketed;
            } else {
                EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 5 + k), LeadingReal(grid.text(k, 0)));
            }
            EXPECT_EQ(test::TextAt(s, r + 1, 5 + k), grid.text(k, 1));
        }
        EXPECT_FALSE(s.style(r, 2).bold);
        r += 2;
        ++students;
    }
    // More than one student is needed to prove the step of two rows.
    EXPECT_GT(students, 1);
    EXPECT_GT(bracketed, 0); // the tree exam has open-ended items
    // r is one past the last student's second row, so nothing may be written below the list.
    EXPECT_EQ(s.usedArea().lastRow, r - 1);
}

// The percentages add a third line to the student's grid, and with it a third sheet row per
// student.
TEST_F(ClassScoresExcel, BracketedNetsAreNumbersAndPercentagesTakeAThirdRow)
{
    // Must be set before page(), which builds the grids from these options.
    in.options.AllowPercentageNets = 1;
    std::vector<PageFrame> frames = page(Lists().Classes.head);
    std::vector<FrameModel*> students;
    for (PageFrame& f : frames)
        if (f.frame.className == "TScoresFrame") students.push_back(&f.frame);
    ASSERT_GE(students.size(), 2u);
    GridModel& grid = *students[0]->grid("ScoresGrid");
    // Confirms that the option reached the page; the rows checked below depend on it.
    ASSERT_EQ(grid.rowCount(), 3);
    // Sets one net with open-ended points and one without, so that both cells hold 12.5 and differ
    // only in their format.
    grid.cell(1, 0).text = u"12.50 [1.00]";
    grid.cell(2, 0).text = u"12.50";
    ExcelRun run(env, "unused.xlsx");
    // The first student's row is 17: the statistics captions start at 6 and take 3 rows, two
    // averages take 4, then come 1 empty row and 3 caption rows.
    const Worksheet& s = write(run, frames).sheet(0);
    // The first student's row: below the captions that follow the averages.
    int r = 6 + 3 + 2 * 2 + 1 + 3;
    // The net with its open-ended points is the net, the points in its look.
    EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 6), 12.5);
    // The bracket part is a quoted literal inside the number format. The cell shows "12.50 [1.00]"
    // but still calculates as 12.5.
    EXPECT_EQ(s.style(r, 6).numberFormat, "0.00\" [1.00]\"");
    EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 7), 12.5);
    EXPECT_TRUE(test::Merged(s, r, 1, r + 2, 1));
    // The score has no percentage, so its two columns are merged on the third row and left empty.
    EXPECT_TRUE(test::Merged(s, r + 2, 4, r + 2, 5));
    EXPECT_EQ(s.value(r + 2, 4), CellValue{});
    // Starts at 1 because grid column 0 is the score. Lesson k has its percentage in column 5 + k,
    // below its other two lines.
    for (int k = 1; k < grid.colCount(); ++k) EXPECT_EQ(test::TextAt(s, r + 2, 5 + k), grid.text(k, 2));
    // The next student three rows lower.
    EXPECT_EQ(s.value(r + 3, 1), CellValue(LeadingInteger(CaptionOf(*students[1], "StNoText"))));
}

// The score column holds the number the list shows, whatever its sign, and
// the words of a score that was not computed as text; a row without figures
// leaves it empty. Never a 0 the list does not show.
TEST_F(ClassScoresExcel, ScoresOfEverySignAreNumbersAndNoScoreStaysWords)
{
    // The edited texts cover a negative score, a score in words and an empty one. Students take
    // two rows each here, since the percentages are not switched on.
    std::vector<PageFrame> frames = page(Lists().Classes.head);
    std::vector<FrameModel*> students;
    for (PageFrame& f : frames)
        if (f.frame.className == "TScoresFrame") students.push_back(&f.frame);
    ASSERT_GE(students.size(), 3u);
    students[0]->grid("ScoresGrid")->cell(0, 0).text = u"-5.822";
    students[1]->grid("ScoresGrid")->cell(0, 0).text = u"Puan yok";
    students[2]->grid("ScoresGrid")->cell(0, 0).text.clear();
    ExcelRun run(env, "unused.xlsx");
    const Worksheet& s = write(run, frames).sheet(0);
    // The first student's row: below the captions that follow the averages.
    const int r = 6 + 3 + 2 * 2 + 1 + 3;
    EXPECT_EQ(s.value(r, 1), CellValue(LeadingInteger(CaptionOf(*students[0], "StNoText"))));
    // The minus sign is part of the number and the value has to be exact.
    EXPECT_EQ(test::RealAt(s, r, 4), -5.822);
    // Words are kept as text. Read as a number they could turn into a score that the list does not
    // show.
    EXPECT_EQ(test::TextAt(s, r + 2, 4), u"Puan yok");
    // An empty score leaves the cell empty, while the student's number beside it is still written.
    EXPECT_TRUE(test::IsEmpty(s, r + 4, 4));
    EXPECT_EQ(s.value(r + 4, 1), CellValue(LeadingInteger(CaptionOf(*students[2], "StNoText"))));
}

// A tree that shows no row (its exam's topic tree is not at hand) gets no
// sheet of headings alone; the other tree keeps its sheet.
TEST_F(ClassScoresExcel, ATreeThatShowsNoRowGetsNoSheet)
{
    const Class* cls = Lists().Classes.head;
    std::vector<PageFrame> frames = page(cls);
    // Empties only the topic tree and leaves its frame on the page, so it is the missing rows, not
    // a missing frame, that must prevent the sheet.
    for (PageFrame& f : frames)
        if (f.frame.className == "TShowCSTopicResultsFrm") f.frame.tree.clear();
    ExcelRun run(env, "unused.xlsx");
    Workbook& book = write(run, frames);
    const std::u16string part = cls->ClassName.str();
    // SheetIndex gives a negative value for a name that is not in the workbook. Entry 24 names the
    // topic sheet and entry 36 the subsection sheet, each after the class name.
    EXPECT_LT(test::SheetIndex(book, part + test::Mark("NoForm", "MiscItems", 24)), 0);
    EXPECT_GE(test::SheetIndex(book, part + test::Mark("NoForm", "MiscItems", 36)), 1);
    // The class sheet and the one remaining tree.
    EXPECT_EQ(book.sheetCount(), 2u);
}

// Compares each tree sheet with the nodes the frame shows. The text is placed by the node's level,
// the figures come from the grid row the node refers to.
TEST_F(ClassScoresExcel, TreeSheetsShowTheVisibleNodesBesideTheirFigures)
{
    // The user type decides how many columns the results grid has: 4 for type 8 and 3 for type 3.
    // Both are written through the same sheet code.
    for (int userType : {3, 8}) {
        in.userType = userType;
        const Class* cls = Lists().Classes.head;
        const std::vector<PageFrame> frames = page(cls);
        ExcelRun run(env, "unused.xlsx");
        Workbook& book = write(run, frames);
        const std::u16string part = cls->ClassName.str();
        for (const char* kind : {"TShowCSSubsectResultsFrm", "TShowCSTopicResultsFrm"}) {
            const bool topics = std::string_view(kind) == "TShowCSTopicResultsFrm";
            SCOPED_TRACE(kind);
            const FrameModel* frame = First(frames, kind);
            ASSERT_NE(frame, nullptr);
            const int index = test::SheetIndex(book, part + test::Mark("NoForm", "MiscItems", topics ? 24 : 36));
            // Index 0 is the class sheet itself, so a tree sheet has to come after it.
            ASSERT_GE(index, 1);
            const Worksheet& s = book.sheet(static_cast<std::size_t>(index));
            const GridModel& grid = *frame->grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
            const int w = grid.colCount();
            EXPECT_EQ(w, userType == 8 ? 4 : 3);
            const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
            EXPECT_EQ(test::TextAt(s, 1, 1), test::Mark(form, "ListColumn", 7));
            EXPECT_EQ(test::TextAt(s, 1, 11), test::Mark(form, "ListColumn", 6));
            // The heading of the fourth grid column appears only when the grid has one; otherwise
            // column 12 stays empty.
            EXPECT_EQ(test::TextAt(s, 1, 12), w == 4 ? test::Mark(form, "ListColumn", 8) : u"");
            EXPECT_EQ(s.style(5, 5).fontSize, 8);
            EXPECT_EQ(s.defaultRowHeight(), 15);
            const std::vector<VisibleNode> nodes = VisibleNodesOf(*frame);
            ASSERT_FALSE(nodes.empty());
            std::size_t pictures = 0;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                // The sheet row is the node's place among the visible nodes, after one heading
                // row, while u is its row in the grid. The two need not agree, so figures must be
                // read with u and written to r.
                const int r = static_cast<int>(i) + 2, u = nodes[i].gridRow;
                const TreeNodeModel& node = *nodes[i].node;
                // Deeper nodes start further right and always end at column 8: level 0 is merged
                // over columns 2 to 8, level 1 over 3 to 8.
                EXPECT_EQ(test::TextAt(s, r, node.level + 2), node.text);
                EXPECT_TRUE(test::Merged(s, r, node.level + 2, r, 8));
                // A negative icon number means the node has no picture, so the total is counted
                // from the nodes and not taken as their number.
                if (node.icon >= 0) ++pictures;
                if (grid.text(0, u).empty()) {
                    EXPECT_EQ(s.value(r, 9), CellValue{});
                } else {
                    EXPECT_EQ(s.value(r, 9), CellValue(LeadingInteger(grid.text(0, u))));
                }
                for (int k = 1; k < w; ++k) {
                    // The colour is expected on an empty cell too; only the value depends on the
                    // grid having text.
                    EXPECT_EQ(s.style(r, 9 + k).fontColor, SheetColour(grid.colorOf(k, u)));
                    if (!grid.text(k, u).empty()) {
                        EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 9 + k), LeadingReal(grid.text(k, u)));
                    }
                }
            }
            EXPECT_EQ(s.pictures().size(), pictures);
            // One heading row plus one row per visible node.
            EXPECT_EQ(s.usedArea().lastRow, static_cast<int>(nodes.size()) + 1);
            EXPECT_EQ(s.style(2, 9).vertical, VerticalAlignment::Top);
        }
        // The topic tree at depth 0 shows its roots only.
        const FrameModel* topic = First(frames, "TShowCSTopicResultsFrm");
        // Follows from the depth 0 that SetUp gives the topic tree. The subsection tree is not
        // held to this.
        for (const VisibleNode& v : VisibleNodesOf(*topic)) EXPECT_EQ(v.node->level, 0);
    }
}

// Goes the whole way through a saved file: two classes are exported to the scratch folder, and the
// workbook is opened again and read.
TEST_F(ClassScoresExcel, EachClassHasItsSheetsAndTheFileReadsBack)
{
    const Class* a = Lists().Classes.head;
    const Class* b = a->next;
    ASSERT_NE(b, nullptr);
    std::vector<PageFrame> frames = page(a);
    // The second class's frames are moved behind the first's, so one page holds two title blocks.
    // page(b) is a temporary that lives until the loop ends.
    for (PageFrame& f : page(b)) frames.push_back(std::move(f));
    // A class text without "/" keeps the workbook's names, its tree sheets the previous part.
    int titles = 0;
    // titles counts the title blocks met so far, so only the second one, at count 1, gets the text
    // without a slash.
    for (PageFrame& f : frames)
        if (f.frame.className == "TReportsHdrFrm" && titles++ == 1)
            f.frame.item("SchoolClassName")->caption = u"Okulsuz";
    // Keeps a list of what the export opens, so the test can count it. It must outlive the export,
    // because the environment holds only its address.
    RecordingFileOpener opener;
    env.opener = &opener;
    const ExcelExportOutcome out = ExportClassScoresToExcel(env, test::ModelsOf(frames));
    ASSERT_TRUE(out.written) << out.error;
    const SpreadsheetOpenResult read = OpenSpreadsheet(out.path);
    ASSERT_TRUE(read.reader) << read.error;
    SpreadsheetReader& r = *read.reader;
    // Three sheets for each of the two classes: the scores and the two trees.
    ASSERT_EQ(r.sheetCount(), 6);
    const std::u16string part = a->ClassName.str();
    EXPECT_EQ(r.sheetName(0), part);
    EXPECT_EQ(r.sheetName(1), part + test::Mark("NoForm", "MiscItems", 36));
    // There is no slash to take a class name from, so this sheet keeps the workbook's default
    // name.
    EXPECT_EQ(r.sheetName(3), u"Sheet1");
    // The second class's trees are still named after the first class. That name is already taken
    // by sheet 1, so the sheet stays "Sheet2".
    EXPECT_EQ(r.sheetName(4), u"Sheet2"); // the same name as sheet 1
    EXPECT_TRUE(r.cell(0, 1, 1).text.starts_with(test::Mark("NoForm", "ReportItems", 10)));
    EXPECT_EQ(r.cell(3, 4, 3).text, u"Okulsuz");
    // The participants of the first averages row come back from the file as a number and not as
    // text.
    EXPECT_EQ(r.cell(0, 9, 5).kind, ReadCell::Kind::Number);
    // The finished workbook is opened exactly once, although it holds two classes.
    ASSERT_EQ(opener.opened.size(), 1u);
}

// Calls the frame writers one by one on a bare sheet, without a title block. Each continues at
// run.row and leaves it on the next free row, so their order decides the layout.
TEST_F(ClassScoresExcel, WritersFollowTheShownNameColumnsAndTheBandWidth)
{
    // The school list shows the class column: the student rows' lessons start
    // at column 7, the averages block's at 8; a band three columns wider than
    // the lessons (the coordinator list's) is bold past the last value.
    ReportRequest request{};
    request.Kind = 11;
    request.SchoolSel = Lists().Classes.head->ScID;
    env.options = in.options;
    const std::vector<PageFrame> frames = BuildSchoolScoresPage(in, request, 0);
    const FrameModel& header = *First(frames, "TScoresHeaderFrame");
    const FrameModel& student = *First(frames, "TScoresFrame");
    // The column numbers below hold only for this combination: one extra column for the class and
    // none for the school.
    ASSERT_TRUE(ItemVisible(header, "ClassNameText"));
    ASSERT_FALSE(ItemVisible(header, "SchoolNameText"));
    const int g = ScoreLessonCount(exam);
    ExcelRun run(env, "unused.xlsx");
    Worksheet& s = run.addSheet();
    // Has to be set before the footer is written, because the bold band runs to this column while
    // the merged lesson caption ends at g + 8.
    run.lastColumn = g + 11;
    WriteScoresFooterFrame(run, *First(frames, "TScoresFooterFrame"), g);
    EXPECT_TRUE(test::Merged(s, 1, 8, 1, g + 8));
    EXPECT_TRUE(s.style(2, g + 11).bold);
    // The statistics captions take rows 1 to 3.
    EXPECT_EQ(run.row, 4);
    WriteScoresAvrgFrame(run, *First(frames, "TScoresAvrgFrame"), g);
    EXPECT_EQ(run.row, 6);
    WriteScoresHeaderFrame(run, header, g);
    // The averages end on row 5. Row 6 stays empty and the captions take rows 7 to 9, so the first
    // student starts on row 10.
    EXPECT_EQ(run.row, 10);
    EXPECT_EQ(test::TextAt(s, 7, 1), CaptionOf(header, "ClassNameText"));
    EXPECT_EQ(test::TextAt(s, 7, 2), CaptionOf(header, "StNoText"));
    EXPECT_TRUE(test::Merged(s, 7, 7, 7, 7 + g));
    WriteScoresFrame(run, student, g);
    EXPECT_EQ(test::TextAt(s, 10, 1), CaptionOf(student, "ClassNameText"));
    EXPECT_EQ(s.value(10, 2), CellValue(LeadingInteger(CaptionOf(student, "StNoText"))));
    // The class column moves the score from column 4 to 5 and the first lesson from 6 to 7. Row 11
    // is the second line of the student's pair of rows.
    EXPECT_EQ(test::TextAt(s, 11, 5), student.grid("ScoresGrid")->text(0, 1));
    EXPECT_EQ(test::TextAt(s, 11, 7), student.grid("ScoresGrid")->text(1, 1));
    EXPECT_EQ(run.row, 12);
}

// A school's page is split into sheets by its frames: each title block opens one, and each
// comparison frame another.
TEST_F(ClassScoresExcel, SchoolListSheetPerSchoolWithItsBlocks)
{
    ReportRequest request{};
    request.Kind = 11;
    request.SchoolSel = Lists().Classes.head->ScID;
    env.options = in.options;
    const std::vector<PageFrame> frames = BuildSchoolScoresPage(in, request, 0);
    const int g = ScoreLessonCount(exam);
    ExcelRun run(env, "unused.xlsx");
    WriteSchoolScores(run, test::ModelsOf(frames));
    int titles = 0;
    for (const PageFrame& f : frames) titles += f.frame.className == "TReportsHdrFrm" ? 1 : 0;
    int comparisons = 0;
    for (const PageFrame& f : frames) comparisons += IsGroupComparisonClass(f.frame.className) ? 1 : 0;
    ASSERT_GE(titles, 1);
    // At least one comparison by subsections and one by topics, since both trees are switched on.
    ASSERT_GE(comparisons, 2);
    // Counted from the frames and not fixed, so the test holds for any number of title blocks on
    // the page.
    ASSERT_EQ(run.book->sheetCount(), static_cast<std::size_t>(titles + comparisons));
    const Worksheet& s = run.book->sheet(0);
    const FrameModel& title = *First(frames, "TReportsHdrFrm");
    std::u16string header = CaptionOf(title, "Header");
    // The score type is added in square brackets after the title, but only when the frame shows
    // it.
    if (ItemVisible(title, "ScoreTypeText")) header += std::u16string(u" [") + CaptionOf(title, "ScoreTypeText") + u"]";
    EXPECT_EQ(test::TextAt(s, 1, 1), header);
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, g + 8));
    // Row 4 of the title block keeps its last three columns merged, and these follow the sheet's
    // width of g + 8.
    EXPECT_TRUE(test::Merged(s, 4, g + 6, 4, g + 8));
    // The averages block right below the title block, from row 6.
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(*First(frames, "TScoresFooterFrame"), "StudentNameText"));
    EXPECT_TRUE(test::Merged(s, 6, 8, 6, g + 8));
}

// Here each comparison frame is written alone into its own run, once as the comparison of classes
// and once under the class name used for schools.
TEST_F(ClassScoresExcel, ComparisonSheetsOfClassesAndOfSchools)
{
    in.userType = 8;
    ReportRequest request{};
    request.Kind = 11;
    request.SchoolSel = Lists().Classes.head->ScID;
    const std::vector<PageFrame> frames = BuildSchoolScoresPage(in, request, 0);
    for (const char* kind : {"TShowSchoolCompSubsectResultsFrm", "TShowSchoolCompTopicResultsFrm"}) {
        SCOPED_TRACE(kind);
        const bool topics = std::string_view(kind) == "TShowSchoolCompTopicResultsFrm";
        // A copy, because the second pass changes its class name and the page's frames are const.
        FrameModel frame = *First(frames, kind);
        const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
        // The order matters: the new class name stays on the copy, so the pass for classes has to
        // come first.
        for (bool coordinator : {false, true}) {
            // The schools' comparison has the same shape under its own class.
            if (coordinator)
                frame.className = topics ? "TShowCoordCompTopicResultsFrm" : "TShowCoordCompSubsectResultsFrm";
            ExcelRun run(env, "unused.xlsx");
            WriteGroupComparisonFrame(run, frame);
            // run.sheet is the sheet the writer opened last, here the only one.
            const Worksheet& s = *run.sheet;
            const GridModel& grid = *frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
            const int n = grid.colCount();
            ASSERT_GE(n, 3); // classes, the school, the general average
            EXPECT_EQ(s.name(), test::Mark("NoForm", "MiscItems", topics ? 24 : 36));
            EXPECT_EQ(s.defaultRowHeight(), 14);
            EXPECT_DOUBLE_EQ(s.margins().left, 0.45);
            EXPECT_EQ(test::TextAt(s, 1, 1), test::Mark(form, "ListColumn", 7));
            EXPECT_EQ(test::TextAt(s, 1, 9), test::Mark(form, "ListColumn", 0));
            EXPECT_TRUE(s.style(1, n + 8).bold);
            // Row 0 of the grid holds the group names. Grid column u goes to sheet column 9 + u,
            // and column 9 has its own heading from the texts.
            for (int u = 1; u < n; ++u) EXPECT_EQ(test::TextAt(s, 1, 9 + u), grid.text(u, 0));
            // The schools' comparison has two heading rows, so its nodes start on row 3 instead of
            // row 2.
            const int first = coordinator ? 3 : 2;
            // Merged has to be false for the classes and true for the schools, which is why it is
            // compared with the flag.
            EXPECT_EQ(test::Merged(s, 1, 10, 2, 10), coordinator);
            EXPECT_TRUE(test::Merged(s, 1, 1, coordinator ? 2 : 1, 8));
            const std::vector<VisibleNode> nodes = VisibleNodesOf(frame);
            ASSERT_FALSE(nodes.empty());
            std::size_t pictures = 0;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                // r is the sheet row by place among the visible nodes, and k the node's row in the
                // grid, from which the figures and colours are read.
                const int r = first + static_cast<int>(i), k = nodes[i].gridRow;
                EXPECT_EQ(test::TextAt(s, r, nodes[i].node->level + 2), nodes[i].node->text);
                pictures += nodes[i].node->icon >= 0 ? 1 : 0;
                if (!grid.text(0, k).empty()) {
                    EXPECT_EQ(s.value(r, 9), CellValue(LeadingInteger(grid.text(0, k))));
                }
                for (int c = 1; c < n; ++c) {
                    EXPECT_EQ(s.style(r, 9 + c).fontColor, SheetColour(grid.colorOf(c, k)));
                    EXPECT_EQ(s.style(r, 9 + c).horizontal, HorizontalAlignment::Right);
                    if (grid.text(c, k).empty()) {
                        EXPECT_EQ(s.value(r, 9 + c), CellValue{});
                    } else {
                        EXPECT_DOUBLE_EQ(test::NumberAt(s, r, 9 + c), LeadingReal(grid.text(c, k)));
                    }
                }
            }
            EXPECT_EQ(s.pictures().size(), pictures);
            // The cursor ends on the first free row: with 5 nodes and one heading row it is 7.
            EXPECT_EQ(run.row, first + static_cast<int>(nodes.size()));
            // Only the schools' comparison keeps the default widths past column 8.
            EXPECT_EQ(s.columnWidth(10).has_value(), !coordinator);
        }
    }
}

// The coordinator's sheet is three columns wider than the lessons need, and only the schools'
// comparison frames may add sheets to it.
TEST_F(ClassScoresExcel, BandReachesThreeColumnsFurtherAndComparisonsAreTheSchools)
{
    in.userType = 8;
    ReportRequest request{};
    request.Kind = 14;
    const std::vector<PageFrame> page = BuildInstitutionScoresPage(in, request, 0);
    std::vector<FrameModel> frames;
    frames.reserve(page.size() + 1);
    for (const PageFrame& f : page) frames.push_back(f.frame);
    int coordinator = 0;
    // rfind with position 0 looks only at the start of the name, so this is a test for the prefix.
    for (const FrameModel& f : frames) coordinator += f.className.rfind("TShowCoordComp", 0) == 0 ? 1 : 0;
    ASSERT_EQ(coordinator, 2);
    // A school comparison frame on the page is passed over.
    FrameModel stray = frames.back();
    // A copy of the last frame under the class name of the other comparison. If it were written,
    // the workbook would have a fourth sheet.
    stray.className = "TShowSchoolCompTopicResultsFrm";
    frames.push_back(stray);

    const int g = ScoreLessonCount(exam);
    ExcelRun run(env, "unused.xlsx");
    // Taken after the stray frame is added, since growing the vector could move the frames.
    std::vector<const FrameModel*> models;
    models.reserve(frames.size());
    for (const FrameModel& f : frames) models.push_back(&f);
    WriteCoordScores(run, models);
    ASSERT_EQ(run.book->sheetCount(), 3u);
    const Worksheet& s = run.book->sheet(0);
    // The title block follows the wide band, so the merged title and the last three columns of row
    // 4 end at g + 11 instead of g + 8.
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, g + 11));
    EXPECT_TRUE(test::Merged(s, 3, 3, 3, g + 6));
    EXPECT_TRUE(test::Merged(s, 4, g + 9, 4, g + 11));
    // The averages keep their columns (lessons from 8); the students' rows
    // have the school and class before them.
    const FrameModel* footer = nullptr;
    for (const FrameModel& f : frames)
        if (f.className == "TScoresFooterFrame") footer = &f;
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(test::TextAt(s, 6, 1), CaptionOf(*footer, "StudentNameText"));
    // The averages' lesson caption still ends at g + 8; the wider band does not stretch it.
    EXPECT_TRUE(test::Merged(s, 6, 8, 6, g + 8));
    // The subsection comparison comes before the topic comparison, and both names have no class
    // part in front.
    EXPECT_EQ(run.book->sheet(1).name(), test::Mark("NoForm", "MiscItems", 36));
    EXPECT_EQ(run.book->sheet(2).name(), test::Mark("NoForm", "MiscItems", 24));
}

} // namespace
} // namespace zembrik
