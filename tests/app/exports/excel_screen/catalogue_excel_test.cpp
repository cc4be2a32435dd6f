// The report catalogue and the select list as workbooks: one sheet from row
// 2, names bold over their explanations, select rows bold italic only when
// the label is exactly so, and the select page's heading left out.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"

#include "exports/excel_screen/catalogue_excel.h"
#include "report_model/report_frames.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// The marker texts are installed by the member initialiser, after the Qt application exists and
// before the environment is built. TearDown clears the tables while this shared pointer still
// holds them.
struct ListExcel : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts = test::InstallExcelMarkerTexts();
    ExcelExportEnv env;
    void TearDown() override { ClearTextTables(); }
};

// The pointers stay valid only while the vector lives and does not grow, so it is called after the
// last frame is added.
std::vector<const FrameModel*> Pointers(const std::vector<FrameModel>& frames)
{
    std::vector<const FrameModel*> out;
    out.reserve(frames.size());
    for (const FrameModel& f : frames) out.push_back(&f);
    return out;
}

TEST_F(ListExcel, CatalogueNamesOverExplanationsFromRowTwo)
{
    std::vector<FrameModel> frames;
    frames.reserve(3);
    for (int i = 0; i < 3; ++i)
        frames.push_back(FillRootReportFrame(std::u16string(u"Rapor ") + std::u16string(1, char16_t(u'1' + i)),
                                             u"açıklama", {}, 0, 0, true, true));
    ExcelRun run(env, "unused.xlsx");
    WriteReportCatalogue(run, Pointers(frames));
    ASSERT_EQ(run.book->sheetCount(), 1u);
    const Worksheet& s = run.book->sheet(0);
    // The area reads first row, first column, last row, last column. Three reports of two rows
    // each, starting at row 2, end at row 7.
    EXPECT_EQ(s.usedArea(), (CellArea{2, 1, 7, 2}));
    for (int i = 0; i < 3; ++i) {
        // Report i has its name on row 2 + 2i in column 1 and its explanation one row lower in
        // column 2. The third report, i = 2, takes rows 6 and 7.
        EXPECT_EQ(test::TextAt(s, 2 + 2 * i, 1), std::u16string(u"Rapor ") + std::u16string(1, char16_t(u'1' + i)));
        EXPECT_TRUE(s.style(2 + 2 * i, 1).bold);
        EXPECT_EQ(test::TextAt(s, 3 + 2 * i, 2), u"açıklama");
        EXPECT_FALSE(s.style(3 + 2 * i, 2).bold);
    }
    EXPECT_EQ(s.columnWidth(1), 3);
    EXPECT_DOUBLE_EQ(s.margins().left, 0.6);
    EXPECT_DOUBLE_EQ(s.margins().top, 0.8);
    EXPECT_EQ(s.style(3, 2).fontName, "Verdana");
}

TEST_F(ListExcel, SelectRowsKeepOnlyTheirOwnBoldItalic)
{
    std::vector<FrameModel> frames;
    frames.push_back(FillRootReportHeaderFrame(1, 0, 0, u"başlık"));
    for (int i = 0; i < 4; ++i)
        frames.push_back(FillSelectItemFrame(0, 1, 0, 0, {}, true, i + 1,
                                             std::u16string(u"Öğrenci ") + std::u16string(1, u'A' + i)));
    // frames[0] is the page heading, so this is the second select row, which is written to sheet
    // row 3.
    frames[2].item("ReportNameText")->font.italic = false; // bold alone
    ExcelRun run(env, "unused.xlsx");
    WriteSelectList(run, Pointers(frames));
    const Worksheet& s = run.book->sheet(0);
    // Four rows from 2 to 5: the heading frame takes no row and does not push the list down.
    EXPECT_EQ(s.usedArea(), (CellArea{2, 1, 5, 1}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(test::TextAt(s, 2 + i, 1), std::u16string(u"Öğrenci ") + std::u16string(1, u'A' + i));
    EXPECT_TRUE(s.style(2, 1).bold);
    EXPECT_TRUE(s.style(2, 1).italic);
    // A label that is bold without italic loses both, because only the exact pair is carried over.
    EXPECT_FALSE(s.style(3, 1).bold);
    EXPECT_FALSE(s.style(3, 1).italic);
    EXPECT_EQ(s.style(2, 1).fontColor, 0u); // the label's navy is not copied
    EXPECT_EQ(s.style(2, 1).fontName, std::string(frames[1].item("ReportNameText")->font.family));
}

} // namespace
} // namespace zembrik
