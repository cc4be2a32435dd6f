// The combined reports of the generated national exams, exported and read
// back: the TYT/AYT statistics and student list, the report cards over
// combined exams with their banded tables, and the multi-exam summary with
// a worksheet per exam section and a chart picture per student.

#include "export_readback.h"

#include "app/support/combined_fixture.h"

#include "exports/excel_combined/combined_excel_exports.h"

#include "report_model/multi_exam_summary.h"

#include "model/exam_lookups.h"
#include "model/utf.h"

#include <cmath>

namespace zembrik::combined_excel {
namespace {

// Fixture for the exports of combined pages: the base supplies the lists, inputs and state, and
// the harness supplies the host handed to the exporters. Each test builds a page, exports it, then
// holds the workbook in memory (r.book) and the file read back from disk against the page's own
// frames, so most expected values come from the screen model. Styles, merges and pictures are
// checked on r.book, texts and numbers mainly through Readback.
struct CombinedExports : CombinedFixture {
    ExportHarness harness;
    void SetUp() override
    {
        CombinedFixture::SetUp();
        InstallExportMarkers();
    }
    // The flag picks both the request's Kind (26 or 18) and the builder's own argument, so the two
    // can't disagree. The status check is an EXPECT because googletest's ASSERT macros need a
    // function returning void.
    CombinedPage report(bool tytAyt)
    {
        chooseAll();
        ReportRequest r{};
        r.Kind = tytAyt ? 26 : 18;
        CombinedPage page = BuildCombinedReport(inputs(), tytAyt, ygs, r, 0, state);
        EXPECT_TRUE(page.status.empty());
        return page;
    }
};

// A caption without a leading number, such as "-" or an empty one, reads as 0, which is why the
// tests below can use "> 0" to mean "there is a score".
double Num(std::u16string_view t) { return LeadingReal(t); }

// Walks the frames in page order while row tracks where each one must have landed. Every branch
// moves row on by its frame's height and other frame classes leave it alone, so one missing or
// extra row in the export makes the checks after it fail too.
TEST_F(CombinedExports, TytAytStatisticsAndStudentListFollowTheScreen)
{
    const CombinedPage page = report(true);
    const CombinedExcelResult r = ExportCombinedTYTAYTToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    ASSERT_EQ(file.sheets(), 1); // the cards after the list are not this export's
    const Worksheet& sheet = r.book->sheet(0);
    // The arguments of Merged run first row, first column, last row, last column: here row 4,
    // columns 14 to 16.
    EXPECT_TRUE(Merged(sheet, 4, 14, 4, 16)); // the teacher as wide as the date
    // These prefixes build the control names ("SAY_Text", "SAY_Order"), and their order is the
    // column order: index k belongs to sheet column 6 + k.
    const char* types[] = {"SAY", "SOZ", "EA", "DIL"};
    int row = 6, students = 0, averages = 0;
    for (const FrameModel& f : page.frames) {
        SCOPED_TRACE(f.className + " at row " + std::to_string(row));
        if (f.className == "TCombinedTYTAYTFooterFrame") {
            EXPECT_EQ(file.text(0, row, 1), f.item("StudentNameText")->caption);
            const FrameItem& combo = *f.item("AYTScoreType");
            // The expected heading is joined from three controls as "header [label : choice ]".
            // at() makes a combo with nothing chosen fail the test: an itemIndex of -1 turns into
            // a huge index and throws.
            EXPECT_EQ(file.text(0, row, 6), f.item("ScoreTypeHeaderText")->caption + u" [" +
                                                f.item("SelectScoreTypeLbl")->caption + u" : " +
                                                combo.items.at(static_cast<std::size_t>(combo.itemIndex)) + u" ]");
            EXPECT_TRUE(Merged(sheet, row, 6, row, 12));
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(file.text(0, row + 1, 6 + k), f.item(std::string(types[k]) + "_Text")->caption);
            row += 2;
        } else if (f.className == "TCombinedTYTAYTAvrgFrame") {
            EXPECT_EQ(file.text(0, row, 1), f.item("ItemNameTxt")->caption);
            EXPECT_EQ(file.number(0, row, 5), LeadingInteger(f.item("Participants")->caption));
            for (int k = 0; k < 4; ++k) {
                const FrameItem& score = *f.item(std::string(types[k]) + "_Text");
                // A positive score is written as a number with its order text in the row below.
                // Otherwise both cells must be empty rather than hold 0, though the font colour is
                // still expected on the score cell.
                if (Num(score.caption) > 0) {
                    EXPECT_NEAR(file.number(0, row, 6 + k), Num(score.caption), 1e-9);
                    EXPECT_EQ(file.text(0, row + 1, 6 + k), f.item(std::string(types[k]) + "_Order")->caption);
                } else {
                    EXPECT_TRUE(file.empty(0, row, 6 + k));
                    EXPECT_TRUE(file.empty(0, row + 1, 6 + k));
                }
                EXPECT_EQ(sheet.style(row, 6 + k).fontColor, SheetColour(score.color));
            }
            // Column 12 lies past the last score column, 9, so this shows the bold running on
            // beyond the filled cells.
            EXPECT_TRUE(sheet.style(row, 12).bold);
            ++averages;
            row += 2;
        } else if (f.className == "TCombinedTYTAYTHeaderFrame") {
            // One blank row separates the student list from the averages, so row moves before the
            // header is checked.
            ++row;
            EXPECT_EQ(file.text(0, row, 7), f.item("StudentNameText")->caption);
            EXPECT_TRUE(Merged(sheet, row, 7, row + 1, 8));
            // Column 12 is 9 + 3, the place of the fourth score in the student rows below.
            EXPECT_EQ(file.text(0, row + 1, 12), f.item("DIL_Text")->caption);
            row += 2;
        } else if (f.className == "TCombinedTYTAYTFrame") {
            EXPECT_EQ(file.text(0, row, 6), f.item("StNoText")->caption);
            EXPECT_FALSE(sheet.style(row, 1).bold);
            const GridModel& g = *f.grid("ScoresGrid");
            for (int i = 0; i < 4; ++i) {
                // Grids are addressed column first and the sheet row first: g.text(i, 0) is score
                // i and g.text(i, 1) the text under it, landing in column 9 + i of two successive
                // sheet rows.
                if (Num(g.text(i, 0)) > 0) {
                    EXPECT_NEAR(file.number(0, row, 9 + i), Num(g.text(i, 0)), 1e-9);
                    EXPECT_EQ(file.text(0, row + 1, 9 + i), g.text(i, 1));
                    EXPECT_EQ(sheet.style(row + 1, 9 + i).fontSize, 8.0);
                } else {
                    EXPECT_TRUE(file.empty(0, row, 9 + i));
                    EXPECT_TRUE(file.empty(0, row + 1, 9 + i));
                }
            }
            ++students;
            row += 2;
        }
    }
    // Without these counts a page lacking the expected frames would pass, since the loop would
    // check nothing.
    EXPECT_GT(averages, 1);
    EXPECT_GT(students, 3);
    // After the loop row is the next free row, so the last used one is row - 1.
    EXPECT_EQ(file.extent(0).rows, row - 1);
}

// Pairs the card frames with the worksheets by position: card s must fill sheet s. The whole page
// goes to the exporter, and the sheet count must equal the number of cards.
TEST_F(CombinedExports, ReportCardsGetASheetEachWithThreeBandedTables)
{
    const CombinedPage page = report(false);
    std::vector<const FrameModel*> cards;
    for (const FrameModel& f : page.frames)
        if (f.className == "TShowResultsSectionedCombinedFrm") cards.push_back(&f);
    ASSERT_GT(cards.size(), 2U);
    const CombinedExcelResult r = ExportCombinedStudentResultsToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    ASSERT_EQ(file.sheets(), static_cast<int>(cards.size()));
    for (std::size_t s = 0; s < cards.size(); ++s) {
        SCOPED_TRACE(s);
        const FrameModel& card = *cards[s];
        const Worksheet& sheet = r.book->sheet(s);
        const int sheetIndex = static_cast<int>(s);
        int row = 8;
        // Grid and title label of each table in their order down the sheet; the label numbers
        // don't follow that order.
        const std::pair<const char*, const char*> tables[] = {
            {"ItemBreakDownGrid", "Label2"}, {"SuccessOrderGrid", "Label3"}, {"ExamHistoryGrid", "Label1"}};
        for (int t = 0; t < 3; ++t) {
            const GridModel& g = *card.grid(tables[t].first);
            EXPECT_EQ(file.text(sheetIndex, row, 1), card.item(tables[t].second)->caption);
            // Column 39 is the far end of the band, so the heading's fill and bold must reach
            // across the sheet, not just over the filled cells.
            EXPECT_EQ(sheet.style(row, 39).fill, 0xFFFFD2U);
            EXPECT_TRUE(sheet.style(row, 39).bold);
            for (int i = 0; i < g.rowCount(); ++i) {
                if (i > 0) {
                    // Below the heading, odd grid rows are white and even ones grey: row 1 white,
                    // row 2 grey, row 3 white.
                    EXPECT_EQ(sheet.style(row + i, 39).fill, i % 2 == 1 ? 0xFFFFFFU : 0xC0C0C0U);
                    if (!g.text(0, i).empty()) {
                        EXPECT_EQ(file.text(sheetIndex, row + i, 1), g.text(0, i));
                    }
                }
                // Grid column j lands in sheet column j + 2, so the first value column is 3, while
                // the row's name sits in column 1.
                for (int j = 1; j < g.colCount(); ++j) {
                    const std::u16string_view text = g.text(j, i);
                    if (i == 0) {
                        if (!text.empty()) {
                            EXPECT_EQ(file.text(sheetIndex, row, j + 2), text);
                        }
                        continue;
                    }
                    const double v = Num(text);
                    // The first two tables leave zero and negative values empty. The third, the
                    // exam history, blanks only empty text, so "0.00" there must be written as the
                    // number 0.
                    if (text.empty() || (t < 2 && v <= 0))
                        EXPECT_TRUE(file.empty(sheetIndex, row + i, j + 2)) << Utf16ToUtf8(text);
                    else
                        EXPECT_NEAR(file.number(sheetIndex, row + i, j + 2), v, 1e-9);
                    if (!text.empty()) {
                        EXPECT_EQ(sheet.style(row + i, j + 2).fontColor, SheetColour(g.colorOf(j, i)));
                    }
                }
            }
            // The heading is grid row 0, so the row count covers the whole table, and two blank
            // rows follow the first two tables. A ten-row table starting at row 8 puts the next
            // heading at 8 + 10 + 2 = 20.
            row += g.rowCount() + (t < 2 ? 2 : 0);
        }
        EXPECT_EQ(file.extent(sheetIndex).rows, row - 1);
        EXPECT_EQ(sheet.style(9, 3).vertical, VerticalAlignment::Center);
    }
}

// Adds the three dated exams, as pointers into the lists that this fixture doesn't own. They are
// gathered in the order of kDatedExamInfo, not of the linked list, so dated[0] is the first name
// there; the host and the report inputs both use that exam.
struct SummaryExports : CombinedExports {
    std::vector<Exam*> dated;
    void SetUp() override
    {
        CombinedExports::SetUp();
        for (std::string_view info : datagen::kDatedExamInfo)
            for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
                if (e->Info.utf8() == info) dated.push_back(e);
        ASSERT_EQ(dated.size(), 3U);
        harness.exam = dated[0];
    }
};

TEST_F(SummaryExports, BlocksSectionSheetsAndAChartPerStudent)
{
    MultiExamInputs m;
    m.lists = &Lists();
    m.population = inputs().population;
    m.population.exam = dated[0];
    for (const Exam* e : dated) m.listedIds.push_back({e->EID, 0, 0});
    ReportRequest request{};
    request.Kind = 21;
    const MultiExamPage page =
        BuildMultiExamSummaryReport(m, dated[0], dated[0]->instances.head, nullptr, nullptr, request);
    ASSERT_FALSE(page.failed);
    ASSERT_GT(page.frames.size(), 3U);
    const CombinedExcelResult r = ExportCombinedExamSummaryToExcel(Pointers(page.frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    // The first frame carries the width of the whole band, so its ColumnCount is also the last
    // sheet column.
    const int last = page.frames[0].fields.ColumnCount;
    ASSERT_GT(last, 0);
    // The title spans the band, or the first printed page of a band wider
    // than one page.
    const Worksheet& first = r.book->sheet(0);
    if (first.pageSetup().fitPagesWide <= 1) {
        EXPECT_TRUE(Merged(first, 1, 1, 1, last));
    } else {
        const auto title = std::find_if(first.merges().begin(), first.merges().end(), [](const CellArea& m) {
            return m.firstRow == 1 && m.lastRow == 1 && m.firstCol == 1;
        });
        ASSERT_NE(title, first.merges().end());
        EXPECT_LT(title->lastCol, last);
    }

    // Wider than a page: the heading rows and the columns up to the name
    // print on each page, down and across.
    const PageSetup& setup = first.pageSetup();
    ASSERT_GT(setup.fitPagesWide, 1);
    ASSERT_TRUE(setup.titleRows.has_value() && setup.titleColumns.has_value());
    // The first header falls on row 7, one blank row after the start value 6 used below, and is
    // two rows high.
    EXPECT_EQ(*setup.titleRows, (LineSpan{7, 8}));
    EXPECT_EQ(setup.titleColumns->first, 1);
    const auto header = std::find_if(page.frames.begin(), page.frames.end(), [](const FrameModel& f) {
        return f.className == "TCombinedExamSummaryHeaderFrame";
    });
    ASSERT_NE(header, page.frames.end());
    // The name band is two columns wide with its text in the left one. With the number in column 5
    // and the trend in column 8, the name starts at 6 and the repeated columns end at 7.
    EXPECT_EQ(file.text(0, 7, setup.titleColumns->last - 1), header->item("StudentNameText")->caption);

    int sheetIndex = 0, row = 6, charts = 0, headers = 0;
    // One counter per sheet; the last entry belongs to the sheet being walked, which is why back()
    // is enough below.
    std::vector<int> chartsPerSheet(1, 0);
    for (const FrameModel& f : page.frames) {
        if (f.className == "TCombinedExamSummaryHeaderFrame") {
            ++headers;
            ++row;
            // A header with a section starts a new worksheet at row 1, with no title block above
            // it. A header without one stays on the current sheet, after a blank row.
            if (f.fields.SectionId > 0) {
                ++sheetIndex;
                chartsPerSheet.push_back(0);
                row = 1;
                EXPECT_EQ(file.name(sheetIndex), FindSectionById(dated[0], f.fields.SectionId)->Name.str());
            }
            // Every column band shown: school, class, number, name, trend, then the exams.
            EXPECT_EQ(file.text(sheetIndex, row, 1), f.item("SchoolNameText")->caption);
            EXPECT_EQ(file.text(sheetIndex, row, 8), f.item("TrendGraphs")->caption);
            EXPECT_EQ(file.text(sheetIndex, row, 14), f.grid("ScoresGrid")->text(0, 0));
            // An exam takes three columns, 14 to 16 for the first, and the subheading grid fills
            // them one by one in the next row.
            EXPECT_TRUE(Merged(r.book->sheet(static_cast<std::size_t>(sheetIndex)), row, 14, row, 16));
            EXPECT_EQ(file.text(sheetIndex, row + 1, 16), f.grid("SubHeaderGrid")->text(2, 0));
            row += 2;
        } else if (f.className == "TCombinedExamSummaryFrame") {
            const GridModel& g = *f.grid("ScoresGrid");
            EXPECT_EQ(file.text(sheetIndex, row, 5), f.item("StNoText")->caption);
            for (int i = 0; i < g.rowCount(); ++i)
                for (int j = 0; j < g.colCount(); ++j) {
                    const std::u16string_view t = g.text(j, i);
                    // Row 1 is compared as text, since reading a number from something like "3-1"
                    // would keep only the 3. The other rows test for "not zero" instead of
                    // "positive", so negative values must be written as well.
                    if (i == 1)
                        EXPECT_EQ(file.text(sheetIndex, row + i, 14 + j), t);
                    else if (Num(t) != 0)
                        EXPECT_NEAR(file.number(sheetIndex, row + i, 14 + j), Num(t), 1e-9);
                    else
                        EXPECT_TRUE(file.empty(sheetIndex, row + i, 14 + j));
                }
            if (f.chart("Chart1")->visible) {
                ++charts;
                ++chartsPerSheet.back();
            }
            row += g.rowCount();
        }
    }
    EXPECT_GT(headers, 1);
    EXPECT_EQ(file.sheets(), sheetIndex + 1);
    int placed = 0;
    for (int s = 0; s < file.sheets(); ++s) {
        const Worksheet& sheet = r.book->sheet(static_cast<std::size_t>(s));
        EXPECT_EQ(static_cast<int>(sheet.pictures().size()), chartsPerSheet[static_cast<std::size_t>(s)]);
        for (const SheetPicture& p : sheet.pictures()) {
            EXPECT_EQ(p.col, 8);
            // The drawn size counts, not the pixels alone: width times scale times 0.75 must come
            // within 0.5 of 283.46. A picture rendered with twice the pixels therefore needs half
            // the scale.
            EXPECT_NEAR(p.pixelWidth * p.scale * 0.75, 100.0 / 0.35277777777777775, 0.5);
        }
        placed += static_cast<int>(sheet.pictures().size());
    }
    // The total ties the pictures to the visible charts, and the last check keeps a page without
    // charts from passing as 0 equal to 0.
    EXPECT_EQ(placed, charts);
    EXPECT_GT(charts, 0);
}

} // namespace
} // namespace zembrik::combined_excel
