// The answer reports' models: counting over every sheet through the order
// maps and per booklet, the item frames, the answer lists' chunks, cells
// and header clicks, the difficulty page, the exam statistics and the
// question detail, each recounted from the generated answer strings.

#include "app/support/answer_fixture.h"
#include "app/support/judged_marks.h"

#include "report_model/answer_list_frames.h"
#include "report_model/difficulty_frames.h"
#include "report_model/item_frames.h"
#include "report_model/item_stats.h"

#include "model/exam_lookups.h"
#include "model/record_copies.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>

namespace zembrik {
namespace {

// Two exams serve the tests: the mapped one is counted as a whole, with each booklet's questions
// traced back to booklet A, and the apart one is reported booklet by booklet. Several tests change
// a sheet in place, which is possible because the data is generated afresh for each of them.
struct AnswerReports : ::testing::Test {
    std::shared_ptr<TextTableSet> texts;
    AnswerData d;

    void SetUp() override
    {
        texts = InstallAnswerTexts();
        d = GenerateAnswerData();
        ASSERT_NE(d.mapped, nullptr);
        ASSERT_NE(d.apart, nullptr);
        ASSERT_EQ(d.apart->SUC, 1);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }
    // The two zeros stand for school and class and leave the selection unnarrowed. The counting
    // tests and the page tests thus start from the same population that the reports take.
    std::vector<int> everyone(const Exam* exam, const ExamInstance* instance)
    {
        return CollectReportStudentIds(InputsFor(exam, instance).population, 0, 0);
    }
};

// The hand-made counterpart of an ItemStats row. For ordinary and open-ended questions count holds
// the marks A to E; for fill-in ones the first place is right and the second wrong.
struct Tally {
    int count[5] = {};
    int empty = 0;
    int invalid = 0;
    int counted = 0;
};

// ---- counting

TEST_F(AnswerReports, CountsEverySheetAtBookletAsQuestionThroughItsOrderMap)
{
    const std::vector<int> ids = everyone(d.mapped, d.mappedInstance);
    ASSERT_GT(ids.size(), 20u);
    ItemStatsTable table;
    // Booklet 0 asks for one table over all sheets, with its rows in booklet A's question order. A
    // number above 0 limits the count to that booklet's sheets.
    ASSERT_TRUE(CountItemStats(d.mapped, d.mappedInstance, 0, ids, table));
    const AnswerKey& a = *d.mapped->answerKeys.head;
    ASSERT_EQ(table.count(), a.Len);
    std::vector<Tally> expected(static_cast<std::size_t>(a.Len));
    int otherBooklets = 0;
    for (int sid : ids) {
        const Scan* sheet = FindScan(d.mappedInstance, sid);
        const auto [set, key] = BookletOfSheet(d.mapped, sheet);
        if (key == nullptr) continue;
        // Sheets of booklet A need no reordering, so the test is only worth something when other
        // booklets take part. The assertion after the loops asks for at least six of them.
        otherBooklets += set > 1 ? 1 : 0;
        for (int j = 0; j < a.Len; ++j) {
            if (a.Answers.buf[j] == u'*') continue;
            Tally& t = expected[static_cast<std::size_t>(j)];
            // The sheet is counted before its mark is looked at. A mark that fits no column
            // therefore still raises counted, and the columns may add up to less than it.
            ++t.counted;
            if (const Fib* fib = FindFibQuestionByNumber(d.mapped, j)) {
                // The judge answers 0 for blank, 1 for right and 2 for wrong, so v - 1 turns a
                // right answer into column 0 and a wrong one into column 1.
                const int v = JudgeFib(sheet, *fib);
                (v == 0 ? t.empty : t.count[v - 1])++;
                continue;
            }
            const char16_t mark = sheet->Answers.buf[MappedPosition(*key, j)];
            // Both '_' and '?' go into the empty column. Any other character outside A to E, such
            // as 'X', goes nowhere.
            if (mark == u'_' || mark == u'?') ++t.empty;
            if (mark >= u'A' && mark <= u'E') ++t.count[mark - u'A'];
        }
    }
    ASSERT_GT(otherBooklets, 5);
    int cancelled = 0;
    for (int j = 0; j < a.Len; ++j) {
        const ItemStats& row = table.rows[static_cast<std::size_t>(j)];
        const Tally& t = expected[static_cast<std::size_t>(j)];
        SCOPED_TRACE(j);
        EXPECT_EQ(row.question, j + 1);
        EXPECT_EQ(row.counted, t.counted);
        EXPECT_EQ(row.empty, t.empty);
        for (int l = 0; l < 5; ++l) EXPECT_EQ(row.count[l], t.count[l]);
        if (a.Answers.buf[j] == u'*') {
            ++cancelled;
            EXPECT_EQ(row.cancelled, 1);
            // A cancelled row carries no key letter, which keeps the item frame from painting any
            // of its columns as the right one.
            EXPECT_EQ(row.key, 0);
        } else if (row.fillIn == 0 && row.openEnded == 0) {
            EXPECT_EQ(row.key, a.Answers.buf[j]);
        }
    }
    EXPECT_EQ(cancelled, 2);
    // Section numbering: question 31 is the second section's first.
    EXPECT_EQ(table.rows[30].numberInSection, 1);
    EXPECT_EQ(table.rows[30].sectionId, 2);
}

TEST_F(AnswerReports, CountsEachKeyedBookletApartAndLeavesOutSheetsWithoutAKey)
{
    const std::vector<int> ids = everyone(d.apart, d.apartInstance);
    int keyless = 0;
    for (int booklet : {1, 2}) {
        ItemStatsTable table;
        ASSERT_TRUE(CountItemStats(d.apart, d.apartInstance, booklet, ids, table));
        const AnswerKey& key = *KeyWithSet(d.apart, booklet);
        std::vector<Tally> expected(static_cast<std::size_t>(key.Len));
        // The same sheets are walked once for each booklet, so the number is reset here; otherwise
        // sheets without a key would be counted twice in the check at the end.
        keyless = 0;
        for (int sid : ids) {
            const Scan* sheet = FindScan(d.apartInstance, sid);
            const int set = BookletOfSheet(d.apart, sheet).set;
            keyless += KeyWithSet(d.apart, set) == nullptr ? 1 : 0;
            if (set != booklet) continue;
            for (int j = 0; j < key.Len; ++j) {
                if (key.Answers.buf[j] == u'*' || FindFibQuestionByNumber(d.apart, j) != nullptr) continue;
                Tally& t = expected[static_cast<std::size_t>(j)];
                ++t.counted;
                // Per booklet the position is the booklet's own, so the mark is read straight at j
                // with no order map in between.
                const char16_t mark = sheet->Answers.buf[j];
                if (mark == u'_' || mark == u'?') ++t.empty;
                if (mark >= u'A' && mark <= u'E') ++t.count[mark - u'A'];
            }
        }
        for (int j = 0; j < key.Len; ++j) {
            if (key.Answers.buf[j] == u'*' || FindFibQuestionByNumber(d.apart, j) != nullptr) continue;
            SCOPED_TRACE(testing::Message() << "booklet " << booklet << " question " << j);
            const ItemStats& row = table.rows[static_cast<std::size_t>(j)];
            EXPECT_EQ(row.counted, expected[static_cast<std::size_t>(j)].counted);
            EXPECT_EQ(row.empty, expected[static_cast<std::size_t>(j)].empty);
            for (int l = 0; l < 5; ++l) EXPECT_EQ(row.count[l], expected[static_cast<std::size_t>(j)].count[l]);
        }
        // The last question nobody answered: every counted sheet left it empty.
        EXPECT_GT(table.rows.back().counted, 0);
        EXPECT_EQ(table.rows.back().empty, table.rows.back().counted);
    }
    EXPECT_GT(keyless, 0);
    ItemStatsTable none;
    // Booklet 3 has no key. The count reports failure and leaves the table without rows, which is
    // how a caller can tell it from a booklet that nobody used.
    EXPECT_FALSE(CountItemStats(d.apart, d.apartInstance, 3, ids, none));
    EXPECT_TRUE(none.rows.empty());
    // Over every sheet, a booklet-C sheet adds to no question.
    ItemStatsTable all;
    ASSERT_TRUE(CountItemStats(d.apart, d.apartInstance, 0, ids, all));
    const int ordinary = 1; // the second question: neither fill-in, open-ended nor (checked) cancelled
    ASSERT_NE(d.apart->answerKeys.head->Answers.buf[ordinary], u'*');
    // In the table over all sheets, those whose booklet has no key drop out. What remains for an
    // ordinary question is the number of students less the keyless sheets found above.
    EXPECT_EQ(all.rows[ordinary].counted, static_cast<int>(ids.size()) - keyless);
}

TEST_F(AnswerReports, ASheetWithoutABookletIsCountedInTheOneItReadsAsAndStaysAsRead)
{
    std::vector<int> ids = everyone(d.mapped, d.mappedInstance);
    Scan* sheet = FindScan(d.mappedInstance, ids.front());
    const int read = sheet->Set;
    // With 0 the sheet names no booklet, so the counting has to detect one from the marks. The
    // read value is kept to be put back once the counts are done.
    sheet->Set = 0;
    const int detected = DetectBookletSet(d.mapped, sheet);
    ItemStatsTable table, ofDetected;
    ASSERT_TRUE(CountItemStats(d.mapped, d.mappedInstance, 0, {ids.front()}, table));
    ASSERT_TRUE(CountItemStats(d.mapped, d.mappedInstance, detected, {ids.front()}, ofDetected));
    // Detection may steer the count but must not be written into the sheet; otherwise building a
    // report would change the student's record.
    EXPECT_EQ(sheet->Set, 0);
    sheet->Set = read;
    // A cancelled question counts nobody, so the check moves to the second question when the first
    // one is cancelled.
    const int ordinary = d.mapped->answerKeys.head->Answers.buf[0] == u'*' ? 1 : 0;
    EXPECT_EQ(table.rows[static_cast<std::size_t>(ordinary)].counted, 1);
    // Its booklet's own list counts it too.
    EXPECT_TRUE(std::any_of(ofDetected.rows.begin(), ofDetected.rows.end(),
                            [](const ItemStats& row) { return row.counted == 1; }));
}

TEST_F(AnswerReports, AStrayMarkCountsTheSheetInNoColumn)
{
    const std::vector<int> ids = everyone(d.apart, d.apartInstance);
    ItemStatsTable table;
    ASSERT_TRUE(CountItemStats(d.apart, d.apartInstance, 1, ids, table));
    int strays = 0;
    for (const ItemStats& row : table.rows) {
        int sum = row.empty;
        for (int c : row.count) sum += c;
        // What is left after the blanks and the five columns are taken away are the stray marks.
        // With 10 sheets counted, 1 blank and 8 in the columns, one stray remains.
        strays += row.counted - sum;
    }
    int expected = 0;
    for (int sid : ids) {
        const Scan* sheet = FindScan(d.apartInstance, sid);
        if (BookletOfSheet(d.apart, sheet).set != 1) continue;
        // The same number is found straight from the sheets by looking for 'X' marks. Cancelled
        // questions are left out because they count nobody, and fill-in ones because they are
        // judged from their own records, not from this string.
        for (int j = 0; j < table.count(); ++j)
            if (sheet->Answers.buf[j] == u'X' && d.apart->answerKeys.head->Answers.buf[j] != u'*' &&
                FindFibQuestionByNumber(d.apart, j) == nullptr)
                ++expected;
    }
    EXPECT_GT(expected, 0);
    EXPECT_EQ(strays, expected);
}

// ---- the item analysis page and its frames

TEST_F(AnswerReports, ItemAnalysisPerBookletStacksTitledBlocksTwoFramesARow)
{
    AnswerReportInputs in = InputsFor(d.apart, d.apartInstance);
    ReportRequest request{};
    const AnswerReportPage page = BuildItemAnalysisReport(in, d.apart, d.apartInstance, request, 0);
    const auto headers = OfClass(page.frames, "TReportsHdrFrm");
    ASSERT_EQ(headers.size(), 2u); // booklet C has no key
    EXPECT_TRUE(headers[0]->item("ExamName")->caption.ends_with(u"(NoForm/MiscItems/16 A)"));
    EXPECT_TRUE(headers[1]->item("ExamName")->caption.ends_with(u"(NoForm/MiscItems/16 B)"));
    // The exam has a section of 60 questions and one of 15. The odd total matters here, since it
    // leaves the last row of a block with a single frame.
    const int questions = 75;
    ASSERT_EQ(OfClass(page.frames, "TItemsFrame").size(), 2u * questions);
    // Block 1: header, then 38 rows (the last with one frame); block 2 starts below it.
    const FrameModel& first = page.frames[1];
    const FrameModel& second = page.frames[2];
    EXPECT_EQ(first.x, 0);
    // The second frame of a row stands 30 pixels to the right of the first and on the same line.
    EXPECT_EQ(second.x, first.w + 30);
    EXPECT_EQ(second.y, first.y);
    // Index 0 holds the title block, so question n of the first block sits at index n, and
    // question 75 is the last frame before the second title.
    const FrameModel& last = page.frames[static_cast<std::size_t>(questions)];
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(headers[1]->y, last.y + last.h);
    EXPECT_EQ(last.objectName, "Q75_1");
    // The second title takes index 76, which puts the first question of the second block at 77.
    // The number after the underscore is the booklet, so the two blocks never share an object
    // name.
    EXPECT_EQ(page.frames[static_cast<std::size_t>(questions + 2)].objectName, "Q1_2");
    for (const FrameModel* f : OfClass(page.frames, "TItemsFrame")) {
        EXPECT_EQ(f->request.Kind, 5);
        // The name without its "Q" reads like "75_1", and stoi stops at the underscore, giving 75.
        // A click thus carries the question's number in Session.
        EXPECT_EQ(f->request.Session, std::stoi(f->objectName.substr(1)));
    }
}

TEST_F(AnswerReports, ItemFramesShowCountsTruncatedPercentagesAndTheKeyInLime)
{
    const std::vector<int> ids = everyone(d.apart, d.apartInstance);
    ItemStatsTable table;
    ASSERT_TRUE(CountItemStats(d.apart, d.apartInstance, 1, ids, table));
    const char* columns[6] = {"A", "B", "C", "D", "E", "Empty"};
    int checked = 0;
    for (const ItemStats& row : table.rows) {
        const FrameModel f = FillItemsFrame(row, 1, ReportRequest{}, 0, 0);
        SCOPED_TRACE(row.question);
        for (int c = 0; c < 6; ++c) {
            // The sixth column shows the sheets left empty; it has a gauge and a percentage like
            // the answer columns.
            const int value = c < 5 ? row.count[c] : row.empty;
            EXPECT_EQ(f.item(std::string("S") + columns[c])->caption, Utf8ToUtf16(std::to_string(value)));
            const std::u16string pct = f.item(std::string("P") + columns[c])->caption;
            if (row.counted == 0) {
                EXPECT_TRUE(pct.empty());
                EXPECT_EQ(f.gauges[static_cast<std::size_t>(c)].progress, 0);
            } else {
                EXPECT_EQ(pct, Utf8ToUtf16(Cat("%", value * 100 / row.counted)));
            }
            // One rule covers the different kinds of question. A cancelled row has key 0 and so no
            // lime column, a fill-in row is keyed 'A' because its first column counts the right
            // answers, and an open-ended row is keyed by its best credit.
            const bool keyColumn = row.key >= u'A' && row.key <= u'E' && c == row.key - u'A';
            EXPECT_EQ(f.gauges[static_cast<std::size_t>(c)].color == colours::kLime, keyColumn);
            EXPECT_EQ(f.item(std::string("T") + columns[c])->color == colours::kLime, keyColumn);
        }
        if (row.cancelled != 0) {
            EXPECT_TRUE(f.item("QNumText")->caption.ends_with(u"[NoForm/MiscItems/8]"));
            EXPECT_FALSE(f.item("QNumText")->enabled);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 75);
    // Fill-in (position 3): right and wrong only, right in lime.
    const FrameModel fib = FillItemsFrame(table.rows[3], 1, ReportRequest{}, 0, 0);
    EXPECT_EQ(fib.item("TA")->caption, u"D");
    EXPECT_EQ(fib.item("TB")->caption, u"Y");
    for (const char* hidden : {"TC", "SD", "PE"}) EXPECT_FALSE(fib.item(hidden)->visible);
    EXPECT_FALSE(fib.gauges[2].visible);
    EXPECT_EQ(fib.gauges[0].color, colours::kLime);
    // Open-ended, best credit E (position 20): credits above the columns.
    const FrameModel essay = FillItemsFrame(table.rows[20], 1, ReportRequest{}, 0, 0);
    // The six headings are joined into one string so that a single comparison shows them all. The
    // final 0 belongs to the empty column, since a blank answer earns nothing.
    std::u16string credits;
    for (const char* t : {"TA", "TB", "TC", "TD", "TE", "TEmpty"}) credits += essay.item(t)->caption + u",";
    EXPECT_EQ(credits, u"0,0,25,50,100,0,");
    EXPECT_EQ(essay.item("StaticText1")->caption, u"AU Puan %");
    EXPECT_EQ(essay.gauges[4].color, colours::kLime);
    // Two of three counted: the percent sign, then 66.
    ItemStats two{};
    two.question = 1;
    two.key = u'A';
    two.count[0] = 2;
    two.empty = 1;
    two.counted = 3;
    EXPECT_EQ(FillItemsFrame(two, 0, ReportRequest{}, 0, 0).item("PA")->caption, u"%66");
}

// ---- answer lists

TEST(AnswerListChunks, SplitsSectionsIntoRunsOfAtMost25)
{
    // Both ends of a run are included and count from 1 within the section. A section of 26 gets a
    // second run of one question, 26 to 26, and a section without questions gets no run at all.
    const std::pair<int, std::vector<std::pair<int, int>>> cases[] = {
        {0, {}}, {1, {{1, 1}}}, {25, {{1, 25}}}, {26, {{1, 25}, {26, 26}}}, {60, {{1, 25}, {26, 50}, {51, 60}}}};
    for (const auto& [n, chunks] : cases) EXPECT_EQ(QuestionChunks(n), chunks) << n;
}

// The expected side of one grid cell. While coloured is false the cell must have no background,
// and the value in background isn't compared.
struct Cell {
    std::u16string text;
    bool coloured = false;
    FrameColor background;
};

// What a row's cell should hold, judged by hand from the sheet: booklet A's
// question j stands at position q of the sheet's booklet; the items are
// booklet A's.
Cell ExpectedCell(const Exam* exam, const Scan* sheet, const AnswerKey& key, int j, int q)
{
    // The letter comes from the sheet's own key at q, while the fill-in and open-ended records are
    // looked up by booklet A's j. Swapping the two positions would go unnoticed on booklet A's
    // sheets and fail on the others.
    const char16_t letter = key.Answers.buf[q];
    if (letter == u'*') return {};
    if (const Fib* fib = FindFibQuestionByNumber(exam, j)) {
        const int v = JudgeFib(sheet, *fib);
        if (v == 1) return {u"DY", true, colours::kLime};
        if (v == 2) return {u"YY", true, colours::kRed};
        return {u"_", true, colours::kWhite};
    }
    if (const Essay* essay = FindEssayQuestionByNumber(exam, j)) {
        const int c = Credit(*essay, sheet->Answers.buf[q]);
        // Both thresholds are exclusive: 91 is lime, 90 and 31 are yellow, and 30 is red.
        const FrameColor back = c > 90 ? colours::kLime : c > 30 ? FrameColor{255, 255, 0} : colours::kRed;
        return {Utf8ToUtf16(std::to_string(c)), true, back};
    }
    const char16_t mark = sheet->Answers.buf[q];
    // Only '_' stands on white in the list. A '?' keeps its character and turns red like any wrong
    // mark, although the item counts treat it as empty.
    return {std::u16string(1, mark), true,
            mark == u'_'     ? colours::kWhite
            : mark == letter ? colours::kLime
                             : colours::kRed};
}

void ExpectRowCells(const FrameModel& row, const Exam* exam, const Scan* sheet)
{
    const GridModel& grid = *row.grid("ScoresGrid");
    const AnswerKey* key = BookletOfSheet(exam, sheet).key;
    const int first = row.fields.FirstQuestion;
    // A keyed grid is cut to the chunk's length: a chunk from 26 to 50 has 25 columns, and one
    // from 51 to 60 has 10.
    ASSERT_EQ(grid.colCount(), row.fields.LastQuestion - first + 1);
    for (int c = 0; c < grid.colCount(); ++c) {
        SCOPED_TRACE(testing::Message() << row.objectName << " column " << c);
        // The lookup takes column, then row, and gives null for a cell that was never written. The
        // checks below therefore accept a missing cell wherever an empty one is expected.
        const FrameCell* cell = grid.find(c, 0);
        if (key == nullptr) {
            EXPECT_TRUE(cell == nullptr || (cell->text.empty() && !cell->hasBackground));
            continue;
        }
        // Turns a column into booklet A's zero-based question. With 60 questions before the
        // section and a chunk starting at 1, column 0 is 60; in the first section's second chunk,
        // starting at 26, it is 25.
        const int j = row.fields.QuestionBase + first + c - 1;
        const Cell want = ExpectedCell(exam, sheet, *key, j, MappedPosition(*key, j));
        EXPECT_EQ(cell != nullptr ? cell->text : u"", want.text);
        EXPECT_EQ(cell != nullptr && cell->hasBackground, want.coloured);
        // A missing cell has already failed the check above. The null test just keeps the colour
        // comparison from reading through a null pointer.
        if (want.coloured && cell != nullptr) {
            EXPECT_EQ(cell->background, want.background);
        }
    }
}

TEST_F(AnswerReports, ClassAnswerListsPerBookletChunkSectionsAndColourEveryMark)
{
    // The class with the most booklet-A sheets, so both lists hold rows.
    std::map<int, int> sheetsOfA;
    for (int sid : everyone(d.apart, d.apartInstance))
        sheetsOfA[FindStudent(Lists(), sid)->CID] += BookletOfSheet(d.apart, FindScan(d.apartInstance, sid)).set == 1;
    const auto most = std::max_element(sheetsOfA.begin(), sheetsOfA.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    // The iterator points at a pair of class id and number of booklet A sheets, so first is the
    // class id.
    const Class* cls = FindClass(Lists(), most->first);
    AnswerReportInputs in = InputsFor(d.apart, d.apartInstance);
    const std::vector<int> students = CollectReportStudentIds(in.population, 0, cls->CID);
    // A sheet without a booklet stands in the list of the booklet it reads as.
    Scan* undetected = FindScan(d.apartInstance, students.front());
    const int read = undetected->Set;
    // This has to come before the page is built and stay in place until the last comparison. The
    // checks below ask for the sheet's booklet again and must detect the same one the page did.
    undetected->Set = 0;
    ReportRequest request{};
    request.ClassSel = cls->CID;
    const AnswerReportPage page = BuildClassItemsReport(in, d.apart, d.apartInstance, request, 0);
    const auto headers = OfClass(page.frames, "TReportsHdrFrm");
    ASSERT_EQ(headers.size(), 2u);
    const auto texts = OfClass(page.frames, "TClassTextFrame");
    // Sections of 60 and 15 questions give four chunks, and the two keyed booklets repeat them.
    // Frame 5, for example, has range index 1 and booklet 2, so it covers questions 26 to 50 of
    // booklet B.
    ASSERT_EQ(texts.size(), 8u);
    const std::pair<int, int> ranges[] = {{1, 25}, {26, 50}, {51, 60}, {1, 15}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i]->fields.FirstQuestion, ranges[i % 4].first);
        EXPECT_EQ(texts[i]->fields.LastQuestion, ranges[i % 4].second);
        EXPECT_EQ(texts[i]->fields.BookletSet, static_cast<int>(i / 4) + 1);
    }
    std::map<int, int> rowsOfBooklet;
    int rowsOfUndetected = 0;
    for (const FrameModel* row : OfClass(page.frames, "TClassItemsFrame2")) {
        const Scan* sheet = FindScan(d.apartInstance, row->fields.SheetStudentId);
        rowsOfUndetected += sheet == undetected;
        EXPECT_EQ(BookletOfSheet(d.apart, sheet).set, row->fields.BookletSet);
        EXPECT_EQ(row->request.Kind, 3);
        EXPECT_EQ(row->request.StudentSel, sheet->SID);
        ++rowsOfBooklet[row->fields.BookletSet];
        ExpectRowCells(*row, d.apart, sheet);
    }
    EXPECT_EQ(rowsOfUndetected, 4) << "one row for each chunk of its booklet";
    // The expected numbers of rows come from the same booklet detection, so the sheet changed
    // above is counted in the booklet it reads as. A sheet has one row in each of its booklet's
    // four chunks.
    int inA = 0, inB = 0;
    for (int sid : students) {
        const int set = BookletOfSheet(d.apart, FindScan(d.apartInstance, sid)).set;
        inA += set == 1;
        inB += set == 2;
    }
    ASSERT_GT(inA, 0);
    ASSERT_GT(inB, 0);
    EXPECT_EQ(rowsOfBooklet[1], 4 * inA);
    EXPECT_EQ(rowsOfBooklet[2], 4 * inB);
    undetected->Set = read;
    // Frames stack without gaps.
    for (std::size_t i = 1; i < page.frames.size(); ++i)
        EXPECT_EQ(page.frames[i].y, page.frames[i - 1].y + page.frames[i - 1].h);
}

TEST_F(AnswerReports, WholeExamRowsFollowBookletAsOrderThroughEachSheetsMap)
{
    AnswerReportInputs in = InputsFor(d.mapped, d.mappedInstance);
    ReportRequest request{};
    request.ClassSel = 0; // every class of the class selector
    const AnswerReportPage page = BuildClassItemsReport(in, d.mapped, d.mappedInstance, request, 0);
    const auto rows = OfClass(page.frames, "TClassItemsFrame2");
    ASSERT_FALSE(rows.empty());
    int mapped = 0;
    for (const FrameModel* row : rows) {
        const Scan* sheet = FindScan(d.mappedInstance, row->fields.SheetStudentId);
        mapped += BookletOfSheet(d.mapped, sheet).set > 1 ? 1 : 0;
        // A list over the whole exam marks its rows with 0, whatever booklet the sheet itself
        // belongs to.
        EXPECT_EQ(row->fields.BookletSet, 0);
        ExpectRowCells(*row, d.mapped, sheet);
    }
    EXPECT_GT(mapped, 0);
    // Classes follow one another 50 pixels apart.
    const auto headers = OfClass(page.frames, "TReportsHdrFrm");
    ASSERT_GE(headers.size(), 2u);
    // Walks the frames up to the second title and remembers the one before it. The pointer can't
    // be null after the loop, because the first title comes earlier in the same list.
    const FrameModel* beforeSecond = nullptr;
    for (const FrameModel& f : page.frames) {
        if (&f == headers[1]) break;
        beforeSecond = &f;
    }
    EXPECT_EQ(headers[1]->y, beforeSecond->y + beforeSecond->h + 50);
}

TEST(AnswerListCells, OpenEndedCreditsColourAtTheirThresholdsAndCancelledCellsStayEmpty)
{
    Exam* exam = NewExam();
    Section* section = NewSection();
    section->SectionID = 1;
    section->NumQS = 3;
    AppendSection(exam, section);
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Len = 3;
    // Three questions of three kinds: the first is made open-ended below and the second is
    // cancelled. The third is an ordinary one with the right answer B, so the C on the sheets is
    // wrong.
    key->Answers.assign(u"A*B");
    AppendAnswerKey(exam, key);
    Essay* essay = NewEssay();
    // An open-ended record is tied to a question by section id and number within the section, not
    // by position. The place is worked out from the exam's sections, so the section has to be
    // appended first.
    const SectionNumber at = ItemPlaceOfQuestion(exam, 0);
    essay->Section = at.sectionId;
    essay->Index = at.number;
    essay->Answer.setUtf8("91,90,31,30,0");
    AppendEssayQuestion(exam, essay);
    Student student{};
    student.SID = 7;
    // The credits sit on both sides of the thresholds, 91 against 90 and 31 against 30. A blank or
    // stray mark earns 0 and is shown as "0" on red; an open-ended question doesn't get the white
    // blank of the ordinary ones.
    const struct {
        char16_t mark;
        const char16_t* text;
        FrameColor colour;
    } cases[] = {{u'A', u"91", colours::kLime},
                 {u'B', u"90", FrameColor{255, 255, 0}},
                 {u'C', u"31", FrameColor{255, 255, 0}},
                 {u'D', u"30", colours::kRed},
                 {u'_', u"0", colours::kRed},
                 {u'X', u"0", colours::kRed}};
    for (const auto& c : cases) {
        Scan sheet{};
        sheet.SID = 7;
        sheet.Set = 1;
        // The 'A' on the second, cancelled question checks that a mark given there is not shown.
        sheet.Answers.assign(std::u16string(1, c.mark) + u"AC");
        const FrameModel row =
            FillClassItemsFrame2(exam, student, &sheet, 1, ReportRequest{}, 0, 0, AnswerChunk{1, 3, 1, 0, 0});
        const GridModel& g = *row.grid("ScoresGrid");
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(1, c.mark)));
        EXPECT_EQ(g.text(0, 0), c.text);
        EXPECT_EQ(g.find(0, 0)->background, c.colour);
        EXPECT_EQ(g.find(0, 0)->font.pixelSize, PointsToPixels(6));
        const FrameCell* cancelled = g.find(1, 0);
        EXPECT_TRUE(cancelled == nullptr || (cancelled->text.empty() && !cancelled->hasBackground));
        EXPECT_EQ(g.text(2, 0), u"C");
        EXPECT_EQ(g.find(2, 0)->background, colours::kRed);
    }
    // Without any key the row keeps its design height and an empty grid.
    RemoveAnswerKey(exam, key);
    Scan sheet{};
    sheet.Set = 1;
    const FrameModel bare =
        FillClassItemsFrame2(exam, student, &sheet, 1, ReportRequest{}, 0, 0, AnswerChunk{1, 3, 1, 0, 0});
    EXPECT_EQ(bare.h, 21);
    // Without a key the grid isn't cut to the chunk, so it still has its 50 design columns instead
    // of 3.
    EXPECT_EQ(bare.grid("ScoresGrid")->colCount(), 50);
    const FrameCell* untouched = bare.grid("ScoresGrid")->find(0, 0);
    EXPECT_TRUE(untouched == nullptr || (untouched->text.empty() && !untouched->hasBackground));
    // The exam was built by hand with no owning pointer around it, so it has to be freed here,
    // after the last frame that reads it.
    FreeExam(exam);
}

// The mark one answer-list cell shows: "DY", "YY" and "_" for a fill-in
// item; otherwise the sheet's character ("_" for none) on lime when right
// and on red when wrong, "_" on white when blank, an open-ended credit on
// its band's colour.
JudgedMark ListMark(const FrameCell* cell, bool fib, char16_t answer)
{
    using Kind = JudgedMark::Kind;
    if (cell == nullptr || (cell->text.empty() && !cell->hasBackground)) return {};
    // Stands for a cell that breaks the list's rules, such as a known text on the wrong colour.
    // The -1 makes it differ from the empty mark returned above, so a wrongly drawn cell isn't
    // taken for one that shows nothing.
    const JudgedMark odd{Kind::None, -1};
    if (!cell->hasBackground) return odd;
    // Tested before the kinds of question part ways, because a blank looks the same in all of
    // them. A "_" on lime is no blank and is handled further down.
    if (cell->text == u"_" && cell->background == colours::kWhite) return {Kind::Blank};
    if (fib) {
        if (cell->text == u"DY" && cell->background == colours::kLime) return {Kind::Right};
        if (cell->text == u"YY" && cell->background == colours::kRed) return {Kind::Wrong};
        return odd;
    }
    const std::string text = Utf16ToUtf8(cell->text);
    int credit = 0;
    // The text is a credit only if the number uses it up to the last character. A letter like "B"
    // stops the conversion at its start and falls through to the ordinary case. An empty text is
    // ruled out first, since its start and end are equal.
    if (!text.empty() &&
        std::from_chars(text.data(), text.data() + text.size(), credit).ptr == text.data() + text.size()) {
        const FrameColor band = credit > 90 ? colours::kLime : credit > 30 ? FrameColor{255, 255, 0} : colours::kRed;
        return cell->background == band ? JudgedMark{Kind::Credit, credit} : odd;
    }
    // A single mark must be the very character on the sheet, or "_" where the sheet has none. The
    // colour alone then tells right from wrong, which allows a blank on lime when a cancelled
    // question counts as right.
    if (cell->text != std::u16string(1, answer == 0 ? u'_' : answer)) return odd;
    if (cell->background == colours::kLime) return {Kind::Right};
    if (cell->background == colours::kRed) return {Kind::Wrong};
    return odd;
}

// The marks of a sheet's rows of the class answer list, chunk by chunk in
// booklet A's question order, by the key position each cell stands for.
DrawnMarks ListMarks(const JudgedSheet& s)
{
    DrawnMarks out;
    const AnswerKey* key = BookletOfSheet(s.exam, s.sheet).key;
    const std::u16string_view answers = s.sheet->Answers.view();
    // Counts the questions of the sections already passed. It grows after all chunks of a section
    // are done, because the chunks number their questions from 1 within the section.
    int base = 0;
    for (const Section* section = s.exam->sections.head; section != nullptr; section = section->next) {
        for (const auto& [first, last] : QuestionChunks(section->NumQS)) {
            const FrameModel row = FillClassItemsFrame2(s.exam, *s.student, s.sheet, s.instance->InstanceID, {}, 0, 0,
                                                        AnswerChunk{first, last, section->SectionID, base, 0}, s.keys);
            const GridModel& grid = *row.grid("ScoresGrid");
            for (int c = 0; c <= last - first; ++c) {
                const int j = base + first + c - 1;
                // The result is listed by position in the sheet's key and not by the order of the
                // columns, so the marks of sheets from different booklets can be compared with the
                // judge's.
                const int q = KeyPositionOf(*key, j);
                // A sheet may hold fewer characters than the key has questions. A position past
                // its end gives 0, which ListMark treats as no answer.
                const char16_t answer = q < static_cast<int>(answers.size()) ? answers[static_cast<std::size_t>(q)] : 0;
                out.emplace_back(q, ListMark(grid.find(c, 0), FindFibQuestionByNumber(s.exam, j) != nullptr, answer));
            }
        }
        base += section->NumQS;
    }
    return out;
}

// The answer list's cells draw each question's mark from the one judge the
// engines, the card and the answer trees use: a fill-in question the key
// cancels shows nothing where it counts for nobody, and a mark past the end
// of a short sheet is blank, not wrong.
TEST(AnswerListCells, EveryCellShowsTheJudgesVerdict)
{
    const auto texts = InstallAnswerTexts();
    // The helper is handed the function that reads the drawn list, and compares what it returns
    // with the judge's marks.
    ExpectMarksOfTheJudge(ListMarks);
    ClearTextTables();
}

// A cancelled question counts as right in the national kinds, a fill-in
// and an open-ended one included, and for nobody elsewhere; past the end of
// a short sheet the answer is blank.
TEST(AnswerListCells, CancelledQuestionsShowWhatTheyCountAs)
{
    // The sheet holds a single B for four questions. The first three are cancelled: kind 0 leaves
    // them empty, and kind 2 shows "B", "DY" and "_" on lime. The fourth lies past the end of the
    // sheet and is a white blank in both.
    const struct {
        int evaluation;
        const char16_t* texts[4];
        FrameColor backgrounds[4];
    } cases[] = {
        {0, {u"", u"", u"", u"_"}, {{}, {}, {}, colours::kWhite}},
        {2, {u"B", u"DY", u"_", u"_"}, {colours::kLime, colours::kLime, colours::kLime, colours::kWhite}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.evaluation);
        const ExamPtr exam = CancelledItemsExam(c.evaluation);
        Student student{};
        student.SID = 7;
        Scan sheet{};
        sheet.SID = 7;
        sheet.Set = 1;
        sheet.Answers.assign(u"B");
        const FrameModel row =
            FillClassItemsFrame2(exam.get(), student, &sheet, 1, ReportRequest{}, 0, 0, AnswerChunk{1, 4, 1, 0, 0});
        const GridModel& g = *row.grid("ScoresGrid");
        for (int col = 0; col < 4; ++col) {
            const FrameCell* cell = g.find(col, 0);
            EXPECT_EQ(g.text(col, 0), c.texts[col]) << col;
            // An empty expected text also means no background, so the placeholder colours in the
            // first case are never compared.
            const bool coloured = *c.texts[col] != 0;
            EXPECT_EQ(cell != nullptr && cell->hasBackground, coloured) << col;
            if (coloured && cell != nullptr) {
                EXPECT_EQ(cell->background, c.backgrounds[col]) << col;
            }
        }
    }
}

TEST(AnswerListNames, CutsAt29CharactersWithAnEllipsis)
{
    // A name of 28 characters is the longest shown as it is. At 29 nothing is lost yet the
    // ellipsis already follows, and at 30 the last character is dropped. The space between the two
    // names counts towards the length.
    const struct {
        const char16_t* first;
        const char16_t* last;
        const char16_t* shown;
    } cases[] = {
        {u"Abdurrahman Ce", u"Karaosmanoğlu", u"Abdurrahman Ce Karaosmanoğlu"},        // 28: whole
        {u"Abdurrahman Cem", u"Karaosmanoğlu", u"Abdurrahman Cem Karaosmanoğlu ..."},  // 29
        {u"Abdurrahman Cemil", u"Karaosmanoğl", u"Abdurrahman Cemil Karaosmanoğ ..."}, // 30
        {u"Ali", u"Kaya", u"Ali Kaya"},
    };
    for (const auto& c : cases) {
        Student s{};
        s.Name.assign(c.first);
        s.Last.assign(c.last);
        EXPECT_EQ(AnswerListName(s), c.shown) << Utf16ToUtf8(c.shown);
    }
}

} // namespace
} // namespace zembrik
