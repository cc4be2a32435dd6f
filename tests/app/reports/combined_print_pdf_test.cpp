// Printing the combined card to a PDF file: its last column (the third
// language test) reaches the paper, as text.

#include "app/support/combined_fixture.h"
#include "print_probe.h"

#include "app/platform/qt_app.h"

#include "model/language_file.h"
#include "model/utf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zembrik {
namespace {

TEST_F(CombinedFixture, APrintedCombinedCardShowsEveryColumn)
{
    test::QtApp app;
    // The shipped texts: the page as a school prints it.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_en.xml"));
    chooseAll();
    ReportRequest list{};
    list.Kind = 18;
    const CombinedPage built = BuildCombinedReport(inputs(), false, ygs, list, 0, state);
    ASSERT_TRUE(built.listed.has_value());
    ASSERT_FALSE(built.listed->empty());
    ReportRequest card{};
    card.Kind = 20;
    card.StudentSel = built.listed->front().id;
    std::vector<FrameModel> frames;
    BuildCombinedCardReport(inputs(), card, false, 0, state, *built.listed, {}, frames);
    ReportPage page;
    const FrameModel* shown = nullptr;
    for (FrameModel& f : frames) {
        ReportFrame* w = page.addFrame(std::move(f));
        if (w->model().className == "TShowResultsSectionedCombinedFrm") shown = &w->model();
    }
    ASSERT_NE(shown, nullptr);
    const std::u16string last = RightmostCaption(*shown);
    ASSERT_FALSE(last.empty());
    const PrintedPdf pdf = PrintToPdf(page, 20);
    ASSERT_EQ(pdf.message, 0);
    EXPECT_TRUE(pdf.shows(last)) << Utf16ToUtf8(last);
    EXPECT_LE(pdf.rightmost(), pdf.pageWidth);
}

} // namespace
} // namespace zembrik
