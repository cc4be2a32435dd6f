// The student report cards on screen as a workbook: the card sheet's title
// rows, banded key and mark blocks, item breakdown and success order, the
// chart picture, the four-test national card's differences, the subsection
// and topic sheets, and the file written while the export runs.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"
#include "app/platform/workbook_test_support.h"
#include "app/support/card_fixture.h"

#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "exports/excel_screen/result_tree_sheets.h"
#include "platform/file_opener.h"
#include "report_model/exam_summary.h"
#include "report_model/frame_texts.h"
#include "report_model/report_cards.h"
#include "report_model/report_frames.h"
#include "report_model/score_lists.h"

#include "model/number_text.h"
#include "model/utf.h"
#include "scoring/statistics_formulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace zembrik {
namespace {

// Builds report pages from the generated card data, writes them into workbooks and compares the
// cells with the frame models they came from. Most tests call cards() to get a page, run a writer
// on an ExcelRun and inspect the book in memory; others save a file and read it back or print it.
// Expected headings come from the marker texts installed in SetUp, so a heading is recognised by
// its form, list and entry instead of its wording. The page has to outlive the writer and the
// checks, because both work through pointers into its frames.
struct CardsExcel : CardData {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts;
    test::ScratchFolder folder;
    ExcelExportEnv env;

    void SetUp() override
    {
        CardData::SetUp();
        texts = test::InstallExcelMarkerTexts();
        env.reportFolder = folder.path;
    }

    // Lists the given students and selects one by id when there is exactly one; for several,
    // StudentSel stays 0. It also copies the report options into env, so the workbook is written
    // with the options the page was built with. Call it before making the ExcelRun.
    StackedPage cards(Exam* exam, const ReportInputs& in, std::vector<const Student*> students)
    {
        ReportInputs with = in;
        for (const Student* s : students) with.listedIds.push_back({s->SID, 0, 0});
        ReportRequest request{};
        request.StudentSel = students.size() == 1 ? students[0]->SID : 0;
        env.options = with.options;
        return BuildStudentCardReport(with, exam, exam->instances.head, false, request, 0);
    }
};

// Returns a pointer into the page, so the page must outlive it, or null when no frame has that
// class. The callers dereference the result at once and so rely on the frame being there.
const FrameModel* First(const StackedPage& page, std::string_view cls)
{
    for (const PageFrame& f : page.frames)
        if (f.frame.className == cls) return &f.frame;
    return nullptr;
}

// The item breakdown's heading row of a card sheet; 0 without one.
int ItemBreakdownRow(const Worksheet& s)
{
    const std::u16string heading = test::Mark("ShowResultsSectionedFrm", "ListColumn", 12);
    // Sheet rows count from 1, which leaves 0 free to mean not found. The search ends at row 199.
    for (int r = 1; r < 200; ++r)
        if (test::TextAt(s, r, 1) == heading) return r;
    return 0;
}

// The written rows of a card's value grid, as (first column text, values in blocks).
int WrittenRows(const GridModel& g)
{
    int n = 0;
    // Row 0 holds the headings and is left out. A row counts when its first column has text: with
    // A, nothing, B and C in rows 1 to 4 the result is 3.
    for (int w = 1; w < g.rowCount(); ++w) n += g.text(0, w).empty() ? 0 : 1;
    return n;
}

// Walks down the card sheet with one running row number, r, in the order the blocks must stand:
// title, question numbers, key and marks, item breakdown, success order, chart. Each block's start
// follows from the length of the one before, so a block that is a row too long or too short also
// fails the checks below it.
TEST_F(CardsExcel, CardSheetFromTitleToChart)
{
    ReportInputs in = inputs(twice);
    in.options.showSubsects = 1;
    in.options.showSubjectAnalysis = 1;
    in.options.showStudentOrders = 1;
    in.options.showGraphics = 1;
    const Student* st = sitter(twice);
    const StackedPage page = cards(twice, in, {st});
    const FrameModel& title = *First(page, "TStReportsHdrFrm");
    const FrameModel& card = *First(page, "TShowResultsSectionedFrm");
    ExcelRun run(env, folder.path / "cards.xlsx");
    WriteStudentReports(run, test::ModelsOf(page.frames));
    const Workbook& book = *run.book;
    // The card sheet, then one sheet for subsections and one for topics, as both options are on.
    ASSERT_EQ(book.sheetCount(), 3u);
    const Worksheet& s = book.sheet(0);

    const std::u16string studentPart = BeforeFirstSlash(CaptionOf(title, "StudentName"));
    // The name joins what stands before the first slash of the student caption with what follows
    // the first slash of the school and class caption, then goes through the sheet name tidying.
    EXPECT_EQ(s.name(), TidySheetName(studentPart + std::u16string(u" ") +
                                      *AfterFirstSlash(CaptionOf(title, "SchoolClassName"))));
    EXPECT_EQ(test::TextAt(s, 1, 1),
              CaptionOf(title, "Header") + std::u16string(u" ") + CaptionOf(title, "ScoreTypeText"));
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, 39));
    EXPECT_TRUE(test::Merged(s, 5, 3, 5, 17));
    EXPECT_TRUE(test::Merged(s, 5, 22, 5, 39));
    EXPECT_EQ(test::TextAt(s, 5, 1), CaptionOf(title, "StaticText9"));
    EXPECT_EQ(test::TextAt(s, 5, 18), CaptionOf(title, "StudentSetLbl"));
    EXPECT_EQ(test::TextAt(s, 5, 22), CaptionOf(title, "StudentSet"));
    EXPECT_EQ(s.style(4, 18).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(s.columnWidth(2), 5);
    EXPECT_EQ(s.columnWidth(39), 2);
    // No width of its own: this column keeps the sheet's default.
    EXPECT_FALSE(s.columnWidth(3).has_value());
    EXPECT_DOUBLE_EQ(s.margins().top, 0.35);

    // Question numbers on row 7 in the heading band.
    EXPECT_EQ(test::TextAt(s, 7, 1), test::Mark("ShowResultsSectionedFrm", "ListColumn", 11));
    // Question q stands in column q + 3, behind the three columns merged for the label, so 1 is in
    // column 4 and 25 in column 28.
    for (int q = 1; q <= 25; ++q) EXPECT_EQ(s.value(7, q + 3), CellValue(std::int32_t{q}));
    // Column 39 lies well past the last question, which shows that the band runs to the sheet's
    // right edge and not just under the numbers.
    EXPECT_EQ(s.style(7, 39).fill, kCardHeadingBand);

    // Key over marks, two rows a block, bands alternating from white.
    const GridModel& answers = *card.grid("StResultGrid");
    int r = 8, blocks = 0;
    for (int u = 1; u < answers.rowCount(); ++u) {
        // Only a labelled grid row opens a block; its marks are in the grid row below, read as u +
        // 1. Skipped rows take no space on the sheet: labels in grid rows 1 and 4 give sheet rows
        // 8 and 10.
        if (answers.text(0, u).empty()) continue;
        ++blocks;
        EXPECT_TRUE(test::Merged(s, r, 1, r + 1, 3));
        EXPECT_EQ(test::TextAt(s, r, 1), answers.text(0, u));
        EXPECT_EQ(s.style(r + 1, 35).fill, blocks % 2 == 1 ? kCardOddBand : kCardEvenBand);
        for (int k = 1; k <= 25; ++k)
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(test::TextAt(s, r + i, k + 3), answers.text(k, u + i));
                // Each character keeps the colour it has on the card, on the key row as well as on
                // the marks row.
                EXPECT_EQ(s.style(r + i, k + 3).fontColor, SheetColour(answers.colorOf(k, u + i)));
            }
        r += 2;
    }
    EXPECT_GE(blocks, 2);
    // One empty row separates the last block from the item breakdown.
    r += 1;

    // The item breakdown: sections in blocks of four, then the whole exam.
    EXPECT_EQ(s.rowHeight(r), 24.5);
    EXPECT_EQ(test::TextAt(s, r, 1), test::Mark("ShowResultsSectionedFrm", "ListColumn", 12));
    // Blocks are four columns wide from column 4. With three sections they start at 4, 8 and 12,
    // and the whole exam's block at 16.
    int c = 4;
    for (const std::u16string& name : card.fields.ShownSections) {
        EXPECT_TRUE(test::Merged(s, r, c, r, c + 3));
        EXPECT_EQ(test::TextAt(s, r, c), name);
        c += 4;
    }
    EXPECT_EQ(test::TextAt(s, r, c), test::Mark("ShowResultsSectionedFrm", "ListColumn", 8));
    ++r;
    const GridModel& items = *card.grid("ItemBreakDownGrid");
    int written = 0;
    // Grid row and sheet row advance together even for an unlabelled row, which leaves an empty
    // sheet row. Such a row does not count for the banding, so the colours keep alternating over
    // the written rows.
    for (int w = 1; w < items.rowCount(); ++w, ++r) {
        if (items.text(0, w).empty()) {
            EXPECT_EQ(s.value(r, 1), CellValue{});
            continue;
        }
        ++written;
        EXPECT_EQ(test::TextAt(s, r, 1), items.text(0, w));
        EXPECT_EQ(s.style(r, 20).fill, written % 2 == 1 ? kCardOddBand : kCardEvenBand);
        int col = 4;
        for (int k = 1; k < items.colCount(); ++k) {
            // An empty grid cell uses up no block, so the values close up to the left. With text
            // in grid columns 1 and 3 and none in 2, they land in sheet columns 4 and 8.
            if (items.text(k, w).empty()) continue;
            double figure = 0;
            // Text that is entirely a number must arrive as a numeric cell; anything else must
            // arrive unchanged as text.
            if (ParseDoubleStrict(Utf16ToUtf8(items.text(k, w)), figure)) {
                EXPECT_DOUBLE_EQ(test::NumberAt(s, r, col), figure);
            } else {
                EXPECT_EQ(test::TextAt(s, r, col), items.text(k, w));
            }
            // Rows 1 to 5 take one colour for the whole row: the row's own when it is set,
            // otherwise the grid's. From row 6 on the colour belongs to the single cell. The size
            // check guards rows that rowColorSet does not reach.
            const FrameColor want =
                w < 6 ? (w < static_cast<int>(items.rowColorSet.size()) && items.rowColorSet[w] ? items.rowColor[w]
                                                                                                : items.color)
                      : items.colorOf(k, w);
            EXPECT_EQ(s.style(r, col).fontColor, SheetColour(want));
            col += 4;
        }
    }
    EXPECT_EQ(written, WrittenRows(items));

    // Success order after one empty row: values as numbers.
    ++r;
    EXPECT_EQ(test::TextAt(s, r, 1), test::Mark("ShowResultsSectionedFrm", "ListColumn", 13));
    ++r;
    const GridModel& orders = *card.grid("SuccessOrderGrid");
    // As in the item breakdown, an unlabelled row still takes its sheet row, so r advances on
    // every turn.
    for (int w = 1; w < orders.rowCount(); ++w, ++r) {
        if (orders.text(0, w).empty()) continue;
        int col = 4;
        for (int k = 1; k < orders.colCount(); ++k) {
            if (orders.text(k, w).empty()) continue;
            EXPECT_DOUBLE_EQ(test::NumberAt(s, r, col), LeadingReal(orders.text(k, w)));
            col += 4;
        }
    }
    ++r;

    // The chart 411.02 points wide under its heading.
    EXPECT_EQ(test::TextAt(s, r, 1), test::Mark("ShowResultsSectionedFrm", "ListColumn", 14));
    EXPECT_TRUE(test::Merged(s, r, 1, r, 39));
    ASSERT_EQ(s.pictures().size(), 1u);
    const SheetPicture& chart = s.pictures()[0];
    EXPECT_EQ(chart.row, r + 1);
    EXPECT_EQ(chart.col, 1);
    // Turns pixels into points at 96 pixels and 72 points to the inch, or 0.75 points a pixel. The
    // scaled picture is therefore about 548.03 pixels wide: 548.03 * 0.75 = 411.02.
    EXPECT_NEAR(chart.pixelWidth * chart.scale * 72.0 / 96.0, 411.02, 0.01);
    EXPECT_EQ(s.style(r, 1).vertical, VerticalAlignment::Center);

    // The result sheets carry the student part and the suffixes.
    // (A name past 31 characters is refused and the sheet keeps its own.)
    const auto named = [&](int entry, const char16_t* own) {
        const std::u16string name = studentPart + test::Mark("NoForm", "MiscItems", entry);
        return name.size() <= 31 ? name : std::u16string(own);
    };
    EXPECT_EQ(book.sheet(1).name(), named(36, u"Sheet1"));
    EXPECT_EQ(book.sheet(2).name(), named(24, u"Sheet2"));
}

// A card's chart that would run over a page's end begins the next page
// with its heading band, as LibreOffice prints the workbook; a chart that
// fits where it stands stays there.
TEST_F(CardsExcel, AChartPrintsWholeOnOnePageWithItsHeading)
{
    // The two cases lie on either side of the page end: after 20 rows the chart still fits on page
    // 1, after 44 it has to move to page 2.
    for (const int rowsAbove : {20, 44}) {
        SCOPED_TRACE(rowsAbove);
        Workbook book;
        Worksheet& s = book.addWorksheet();
        SetUpSheetFont(s, 10, 15);
        for (int r = 1; r <= rowsAbove; ++r) s.cell(r, 1).setText(u"satır " + Utf8ToUtf16(std::to_string(r)));
        const int heading = rowsAbove + 1;
        MergedBlock(s, heading, 1, heading, 6).setBold(true);
        s.cell(heading, 1).setText(u"Grafik başlığı");
        QImage chart(300, 260, QImage::Format_RGB32);
        // A new QImage starts with uninitialised pixels, so it is filled before the block is
        // drawn. The white margin of 20 pixels is part of the picture.
        chart.fill(Qt::white);
        for (int y = 20; y < 240; ++y)
            for (int x = 20; x < 280; ++x) chart.setPixel(x, y, qRgb(40, 90, 200));
        ASSERT_TRUE(PictureAt(s, heading + 1, 1, chart));
        SetUpPrinting(s);
        const std::filesystem::path file = folder.path / ("chart" + std::to_string(rowsAbove) + ".xlsx");
        ASSERT_TRUE(book.save(file).ok);

        const std::filesystem::path printed = test::PrintedByLibreOffice(file, folder.path / "pdf");
        ASSERT_FALSE(printed.empty());
        const std::string pdf = printed.string();
        // `pdfimages -list`: the page of each image drawn, after two heading lines.
        std::istringstream list(test::RunCommand("pdfimages -list '" + pdf + "' | tail -n +3").output);
        // A set, because several images on one page should count once. A chart cut by a page break
        // is listed on two pages and gives two entries, and a chart that was not printed gives
        // none; the size check catches both.
        std::set<int> chartPages;
        for (std::string line; std::getline(list, line);) {
            int pageNo = 0;
            // A line that does not begin with a number is passed over.
            if (std::istringstream(line) >> pageNo) chartPages.insert(pageNo);
        }
        ASSERT_EQ(chartPages.size(), 1u) << "the chart split over pages";
        const int chartPage = *chartPages.begin();
        EXPECT_EQ(chartPage, rowsAbove < 30 ? 1 : 2);
        // Text is taken from the chart's page alone, so a heading left behind at the foot of the
        // page before does not satisfy the check.
        const std::string text = test::RunCommand("pdftotext -f " + std::to_string(chartPage) + " -l " +
                                                  std::to_string(chartPage) + " '" + pdf + "' -")
                                     .output;
        EXPECT_NE(text.find("Grafik başlığı"), std::string::npos) << "the heading on page " << chartPage;
    }
}

// With all four options off the workbook is the card sheet alone. The headings of the left-out
// blocks are looked for in every used row, so they are also found if they move.
TEST_F(CardsExcel, NoOrdersAndNoChartLeaveTheirRowsOut)
{
    ReportInputs in = inputs(twice);
    in.options.showSubsects = 0;
    in.options.showSubjectAnalysis = 0;
    in.options.showStudentOrders = 0;
    in.options.showGraphics = 0;
    const StackedPage page = cards(twice, in, {sitter(twice)});
    ExcelRun run(env, folder.path / "cards.xlsx");
    WriteStudentReports(run, test::ModelsOf(page.frames));
    const Worksheet& s = run.book->sheet(0);
    ASSERT_EQ(run.book->sheetCount(), 1u);
    EXPECT_TRUE(s.pictures().empty());
    const std::u16string orders = test::Mark("ShowResultsSectionedFrm", "ListColumn", 13);
    const std::u16string chart = test::Mark("ShowResultsSectionedFrm", "ListColumn", 14);
    for (int r = 1; r <= s.usedArea().lastRow; ++r) {
        EXPECT_NE(test::TextAt(s, r, 1), orders);
        EXPECT_NE(test::TextAt(s, r, 1), chart);
    }
    // The last row written is the last item breakdown row.
    const GridModel& items = *First(page, "TShowResultsSectionedFrm")->grid("ItemBreakDownGrid");
    // The last labelled grid row must be the last used sheet row. Blank rows kept for the missing
    // order or chart blocks would extend the used area and fail this.
    int last = 0;
    for (int w = 1; w < items.rowCount(); ++w)
        if (!items.text(0, w).empty()) last = w;
    EXPECT_EQ(test::TextAt(s, s.usedArea().lastRow, 1), items.text(0, last));
}

// Section blocks keep four columns on this card, while the closing block for the whole exam takes
// six.
TEST_F(CardsExcel, NationalCardWritesNumbersInWiderClosingBlocks)
{
    ReportInputs in = inputs(ygs);
    in.options.showSubsects = 0;
    in.options.showSubjectAnalysis = 0;
    in.options.showStudentOrders = 1;
    const StackedPage page = cards(ygs, in, {sitter(ygs)});
    const FrameModel& card = *First(page, "TShowResultsSectionedYGSFrm");
    ExcelRun run(env, folder.path / "cards.xlsx");
    WriteStudentReports(run, test::ModelsOf(page.frames));
    const Worksheet& s = run.book->sheet(0);
    EXPECT_TRUE(s.style(7, 29).bold);
    EXPECT_FALSE(s.style(7, 30).bold);
    const int r = ItemBreakdownRow(s);
    ASSERT_GT(r, 0);
    EXPECT_EQ(s.rowHeight(r), 27.75);
    // With four shown sections the closing block starts at 4 + 4 * 4 = 20 and is merged from
    // column 20 to 25.
    const int closing = 4 + 4 * static_cast<int>(card.fields.ShownSections.size());
    EXPECT_TRUE(test::Merged(s, r, closing, r, closing + 5));
    const GridModel& items = *card.grid("ItemBreakDownGrid");
    int w = 1;
    while (w < items.rowCount() && items.text(0, w).empty()) ++w;
    ASSERT_LT(w, items.rowCount());
    // The sheet follows the grid row by row below the heading row r, unlabelled rows included, so
    // grid row w is sheet row r + w.
    const int row = r + w;
    int col = 4;
    for (int k = 1; k < items.colCount(); ++k) {
        if (items.text(k, w).empty()) continue;
        EXPECT_DOUBLE_EQ(test::NumberAt(s, row, col), LeadingReal(items.text(k, w)));
        // The last value still starts on the four-column step; just its merged width differs, so
        // col needs no special case.
        if (k == items.colCount() - 1) {
            EXPECT_TRUE(test::Merged(s, row, col, row, col + 5));
        }
        col += 4;
    }
    EXPECT_EQ(s.style(row, 5).fontSize, 10);
}

// A score the sheet did not earn goes into the workbook in the card's words
// and a test of no questions as its dash, never as a 0.
TEST_F(CardsExcel, NationalCardWritesANoScoreInWords)
{
    ReportInputs in = inputs(ygs);
    in.options.showSubsects = 0;
    in.options.showSubjectAnalysis = 0;
    in.options.showClassSchoolSuccess = 1;
    const Student* st = sitter(ygs);
    EvalSect& figures = *FindEval(ygs->instances.head, st->SID)->sections.head;
    const double kept = figures.Score[0];
    // Marks the student's score as not earned before the page is built, since the card's texts are
    // made at that point.
    figures.Score[0] = kNoScore;
    const StackedPage page = cards(ygs, in, {st});
    // Restored as soon as the page exists. The page already holds its texts, so the workbook has
    // to get the words from the frame and not from the evaluation.
    figures.Score[0] = kept;
    const FrameModel& card = *First(page, "TShowResultsSectionedYGSFrm");
    ExcelRun run(env, folder.path / "cards.xlsx");
    WriteStudentReports(run, test::ModelsOf(page.frames));
    const Worksheet& s = run.book->sheet(0);
    const int r = ItemBreakdownRow(s);
    ASSERT_GT(r, 0);
    const GridModel& items = *card.grid("ItemBreakDownGrid");
    // The whole exam's grid column comes right after the sections. With four sections whole is 5,
    // and its sheet column is 4 + 4 * 4 = 20.
    const int whole = static_cast<int>(card.fields.ShownSections.size()) + 1;
    const int closing = 4 + 4 * (whole - 1);
    // The first score type's row: the student's score.
    const int scoreRow = 7;
    // Makes sure that the card itself shows the words, so that the comparison with the sheet below
    // tests the intended case.
    ASSERT_EQ(items.text(whole, scoreRow), ListScoreText(*ygs, kNoScore));
    EXPECT_EQ(test::TextAt(s, r + scoreRow, closing), items.text(whole, scoreRow));
    // Every other cell of the block holds what the card shows: its number or its words.
    for (int w = 1; w < items.rowCount(); ++w) {
        if (items.text(0, w).empty() || items.text(whole, w).empty()) continue;
        const std::u16string shown(items.text(whole, w));
        double number = 0;
        if (ParseDoubleStrict(Utf16ToUtf8(shown), number)) {
            EXPECT_DOUBLE_EQ(test::NumberAt(s, r + w, closing), number) << w;
        } else {
            EXPECT_EQ(test::TextAt(s, r + w, closing), shown) << w;
        }
    }
}

// The plain card and the TYT card write every count, net, score and
// average of the item breakdown as a number, a score not earned in words.
TEST_F(CardsExcel, PlainAndTytCardsWriteTheirFiguresAsNumbers)
{
    const Student* st = sitter(twice);
    EvalSect& figures = *FindEval(twice->instances.head, st->SID)->sections.head;
    const double kept = figures.Score[0];
    const int evaluation = twice->Evaluation;
    for (const bool tyt : {false, true}) {
        SCOPED_TRACE(tyt ? "TYT" : "plain");
        // The same exam serves both rounds: changing Evaluation makes it build as the TYT card,
        // and that round also takes the score away. Both values are put back right after the page
        // is built, so the second round and the checks see the exam as it was.
        twice->Evaluation = tyt ? 9 : evaluation;
        figures.Score[0] = tyt ? kNoScore : kept;
        ReportInputs in = inputs(twice);
        in.options.showSubsects = 0;
        in.options.showSubjectAnalysis = 0;
        const StackedPage page = cards(twice, in, {st});
        twice->Evaluation = evaluation;
        figures.Score[0] = kept;
        const FrameModel& card = *First(page, "TShowResultsSectionedFrm");
        ExcelRun run(env, folder.path / "cards.xlsx");
        WriteStudentReports(run, test::ModelsOf(page.frames));
        const Worksheet& s = run.book->sheet(0);
        const int r = ItemBreakdownRow(s);
        ASSERT_GT(r, 0);
        const GridModel& items = *card.grid("ItemBreakDownGrid");
        int numbers = 0, words = 0;
        for (int w = 1; w < items.rowCount(); ++w) {
            if (items.text(0, w).empty()) continue;
            int col = 4;
            for (int k = 1; k < items.colCount(); ++k) {
                const std::u16string shown(items.text(k, w));
                if (shown.empty()) continue;
                double number = 0;
                if (ParseDoubleStrict(Utf16ToUtf8(shown), number)) {
                    EXPECT_DOUBLE_EQ(test::NumberAt(s, r + w, col), number) << w << "," << k;
                    ++numbers;
                } else {
                    EXPECT_EQ(test::TextAt(s, r + w, col), shown) << w << "," << k;
                    // Other texts are compared as well, but just the no-score words are counted.
                    words += shown == GetText(kNoScoreText) ? 1 : 0;
                }
                col += 4;
            }
        }
        // Keeps the test from passing on a nearly empty card, where the loop above would find
        // little to compare.
        EXPECT_GT(numbers, 10);
        // The no-score words must appear in the TYT round, where the score was removed, and must
        // not appear in the plain one.
        EXPECT_EQ(words > 0, tyt);
    }
}

// The student exam summary's workbook holds each row's figures as the row
// shows them: numbers as numbers, a national score the sheet did not earn in
// its words and the ranks it does not take empty, never a 0.
TEST_F(CardsExcel, ExamSummaryWritesWhatEachRowShows)
{
    const Student* st = sitter(ygs);
    EvalSect& figures = *FindEval(ygs->instances.head, st->SID)->sections.head;
    const double kept = figures.Score[0];
    // Unlike in the card tests, the changed score stays in place for both user types, since each
    // round builds its own page, and it is restored after the loop.
    figures.Score[0] = kNoScore;
    // In the order of the sheet's columns, so that entry k belongs to column 4 + k: NumCorr in 4,
    // GeneralOrder in 11.
    const char* const columns[] = {"NumCorr", "NumWrong",   "NumEmpty",    "Net",
                                   "Score",   "ClassOrder", "SchoolOrder", "GeneralOrder"};
    for (int userType : {0, 8}) {
        SCOPED_TRACE(userType);
        ReportRequest request{};
        request.StudentSel = st->SID;
        const StackedPage page = BuildStudentExamSummaryReport(inputs(ygs, userType), request);
        std::vector<const FrameModel*> rows;
        for (const PageFrame& f : page.frames)
            if (f.frame.className == "TStudentExamSummaryFrame") rows.push_back(&f.frame);
        ASSERT_GE(rows.size(), 2u);
        env.userType = userType;
        ExcelRun run(env, folder.path / "summary.xlsx");
        WriteStudentExamSummary(run, test::ModelsOf(page.frames));
        const Worksheet& s = run.book->sheet(0);
        int unscored = 0;
        // The rows follow the title block and the column captions.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const FrameModel& row = *rows[i];
            // The first exam row is sheet row 8, and the rows follow in page order without gaps.
            const int r = 8 + static_cast<int>(i);
            SCOPED_TRACE(Utf16ToUtf8(CaptionOf(row, "ExamNameText")));
            EXPECT_EQ(test::TextAt(s, r, 1), CaptionOf(row, "ExamNameText"));
            if (row.fields.ExamId == ygs->EID) {
                ++unscored;
                EXPECT_EQ(CaptionOf(row, "Score"), ListScoreText(*ygs, kNoScore));
            }
            // GeneralOrder, the eighth column, is checked for user type 8; for user type 0 the
            // check ends with SchoolOrder in column 10.
            for (int k = 0; k < (userType == 8 ? 8 : 7); ++k) {
                const std::u16string shown = CaptionOf(row, columns[k]);
                const int c = 4 + k;
                double number = 0;
                // An empty caption must leave the cell truly empty; a written 0 would look like a
                // real rank or score.
                if (shown.empty())
                    EXPECT_TRUE(test::IsEmpty(s, r, c)) << columns[k];
                else if (ParseDoubleStrict(Utf16ToUtf8(shown), number))
                    EXPECT_DOUBLE_EQ(test::NumberAt(s, r, c), number) << columns[k];
                else
                    EXPECT_EQ(test::TextAt(s, r, c), shown) << columns[k];
            }
        }
        // Exactly one row may belong to the national exam. Without this the test could pass with
        // no unscored row at all.
        EXPECT_EQ(unscored, 1);
    }
    figures.Score[0] = kept;
}

// Makes a card's title frame with no card behind it, which is enough for the writer to start a
// sheet. Tests of sheet names and file handling can so do without exam data.
FrameModel CardTitle(int id, std::u16string student, std::u16string schoolClass)
{
    ReportTitleInfo info;
    info.id = id;
    info.studentName = std::move(student);
    info.studentNumber = u"1";
    info.schoolClass = std::move(schoolClass);
    return FillStReportsHdrFrm(0, 0, info, {});
}

TEST_F(CardsExcel, ManyCardsGoToOneFileWrittenAtTheEnd)
{
    std::vector<FrameModel> titles;
    titles.reserve(12);
    for (int i = 0; i < 12; ++i)
        titles.push_back(
            CardTitle(i, std::u16string(u"Öğrenci ") + std::u16string(1, char16_t(u'A' + i)), u"Okul / 9-A"));
    std::vector<const FrameModel*> frames;
    frames.reserve(titles.size());
    // Pointers are taken once the titles are complete, because growing the vector could move its
    // elements and leave earlier pointers dangling.
    for (const FrameModel& t : titles) frames.push_back(&t);
    env.opener = nullptr;
    RecordingFileOpener opener;
    env.opener = &opener;
    const ExcelExportOutcome out = ExportStudentReportToExcel(env, frames);
    ASSERT_TRUE(out.written) << out.error;
    const SpreadsheetOpenResult read = OpenSpreadsheet(out.path);
    ASSERT_TRUE(read.reader) << read.error;
    ASSERT_EQ(read.reader->sheetCount(), 12);
    EXPECT_EQ(read.reader->sheetName(0), u"Öğrenci A 9-A"); // the blanks around both "/" make one
    // The twelfth title, i = 11, carries the letter A + 11 = L, so the sheets keep the order of
    // the frames.
    EXPECT_EQ(read.reader->sheetName(11), u"Öğrenci L 9-A");
    // Nothing is left behind on the way: one file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), std::filesystem::directory_iterator{}),
              1);
}

// A name is given to a sheet just once. The second Ali 9-A is a duplicate and the third title has
// no slash and so no class part; both sheets keep the name the workbook gave them, which counts
// from Sheet1 for the second sheet.
TEST_F(CardsExcel, SameStudentNamesKeepTheWorkbooksNames)
{
    const FrameModel a = CardTitle(1, u"Ali", u"Okul / 9-A");
    const FrameModel b = CardTitle(2, u"Ali", u"Okul / 9-A");
    const FrameModel none = CardTitle(3, u"Veli", u"Okulsuz");
    ExcelRun run(env, folder.path / "x.xlsx");
    WriteStudentReports(run, {&a, &b, &none});
    EXPECT_EQ(run.book->sheet(0).name(), u"Ali 9-A");
    EXPECT_EQ(run.book->sheet(1).name(), u"Sheet1");
    EXPECT_EQ(run.book->sheet(2).name(), u"Sheet2");
}

TEST_F(CardsExcel, ResultTreeSheetCountsPercentagesAndIcons)
{
    ReportInputs in = inputs(twice, 8);
    in.options.showSubsects = 1;
    in.options.showSubjectAnalysis = 1;
    in.options.subsectTreeShowLevelStudents = 2;
    const StackedPage page = cards(twice, in, {sitter(twice)});
    for (const char* kind : {"TShowSubsectResultsFrm", "TShowTopicResultsFrm"}) {
        SCOPED_TRACE(kind);
        const bool topics = std::string_view(kind) == "TShowTopicResultsFrm";
        // A copy, so that the cells and the icon below can be changed to cases the generated data
        // may not contain.
        FrameModel frame = *First(page, kind);
        GridModel& grid = *frame.grid(topics ? "TopicResultsGrid" : "SubsectResultsGrid");
        ASSERT_EQ(grid.colCount(), 9);
        // A dash in a count column with a colour of its own: it must be written as text and keep
        // its teal.
        grid.cell(1, 1).text = u"-";
        grid.cell(1, 1).hasColor = true;
        grid.cell(1, 1).color = colours::kTeal;
        // An emptied cell to the right of the counts, which must stay empty on the sheet and not
        // turn into 0.
        grid.cell(6, 1).text.clear();
        // Icon 0 centres its cell but brings no picture, which the picture count at the end has to
        // respect.
        frame.tree.edit(0, [](TreeNodeModel& node) { node.icon = 0; });
        // The topic grid has one more count column than the subsection grid: counts are columns 0
        // to 4 there and 0 to 3 here, and the percentages follow.
        const int countsLast = topics ? 4 : 3;
        for (int showClassSchool : {1, 0}) {
            env.options.showClassSchoolSuccess = showClassSchool;
            ExcelRun run(env, "unused.xlsx");
            WriteResultTreeSheet(run, frame, u"Ali ");
            const Worksheet& s = *run.sheet;
            const char* form = topics ? "ShowTopicResultsFrm" : "ShowSubsectResultsFrm";
            EXPECT_EQ(s.name(), std::u16string(u"Ali ") + test::Mark("NoForm", "MiscItems", topics ? 24 : 36));
            EXPECT_EQ(s.defaultRowHeight(), 14);
            EXPECT_DOUBLE_EQ(s.margins().bottom, 0.7);
            EXPECT_EQ(test::TextAt(s, 1, 13), test::Mark(form, "ListColumn", 9));
            EXPECT_EQ(test::TextAt(s, 1, 14), test::Mark(form, "ListColumn", 4));
            // Without class and school success the heading over the last grid column, sheet column
            // 8 + 9 = 17, stays empty.
            EXPECT_EQ(test::TextAt(s, 1, 17), showClassSchool ? test::Mark(form, "ListColumn", 8) : u"");
            const std::vector<VisibleNode> nodes = VisibleNodesOf(frame);
            std::size_t pictures = 0;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                // Sheet row 1 holds the headings, so visible node i is written in row i + 2. Its
                // figures come from the node's own gridRow, which need not follow i.
                const int r = static_cast<int>(i) + 2, u = nodes[i].gridRow;
                const TreeNodeModel& node = *nodes[i].node;
                if (node.icon >= 1 && node.icon <= 7) ++pictures;
                if (node.icon >= 0) {
                    // The icon stands in the column of its level, so level 3 uses column 4. Levels
                    // deeper than 6 fall back to column 1, because column 9 on belongs to the
                    // figures.
                    const int col = node.level <= 6 ? node.level + 1 : 1;
                    EXPECT_EQ(s.style(r, col).horizontal, HorizontalAlignment::Center);
                }
                for (int k = 0; k < grid.colCount(); ++k) {
                    const std::u16string_view text = grid.text(k, u);
                    if (text.empty()) {
                        EXPECT_EQ(s.value(r, k + 9), CellValue{});
                    } else if (k <= countsLast) {
                        // Counts become integer cells; a count column holding anything else, such
                        // as the dash set above, keeps its text.
                        if (IsWholeNumber(text)) {
                            EXPECT_EQ(s.value(r, k + 9), CellValue(LeadingInteger(text)));
                        } else {
                            EXPECT_EQ(test::TextAt(s, r, k + 9), text);
                        }
                    } else {
                        EXPECT_DOUBLE_EQ(test::NumberAt(s, r, k + 9), LeadingReal(text));
                        EXPECT_EQ(s.style(r, k + 9).horizontal, HorizontalAlignment::Right);
                    }
                    // An empty count cell is not checked for colour, while an empty percentage
                    // cell must still carry the colour of its grid cell.
                    if (!text.empty() || k > countsLast) {
                        EXPECT_EQ(s.style(r, k + 9).fontColor, SheetColour(grid.colorOf(k, u)));
                    }
                }
            }
            EXPECT_EQ(test::TextAt(s, 2, 10), u"-");
            EXPECT_EQ(s.style(2, 10).fontColor, SheetColour(colours::kTeal));
            EXPECT_EQ(s.pictures().size(), pictures);
            // At least two visible nodes, so the row loop has covered more than the edited first
            // row.
            EXPECT_GT(nodes.size(), 1u);
        }
    }
}

} // namespace
} // namespace zembrik
