// Title blocks name their sheets from the class text: characters a sheet
// name may not hold become "_" rather than leaving "Sheet1", and a lone
// dash (no school) gives the report's title.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"
#include "app/support/report_fixture.h"

#include "report_model/report_frames.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(ExcelSheetNames, ClassTextsWithForbiddenCharactersOrOnlyDashes)
{
    test::QtApp app;
    const auto texts = test::InstallExcelMarkerTexts();
    struct Case {
        std::u16string classText;
        int kind;
        std::u16string sheet;
    };
    const Case cases[] = {
        {u"Fen Lisesi / 9:A*", 11, u"9_A_"}, // no blank left over from the split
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
        title.item("Header")->caption = u"Başlık";
        ExcelExportEnv env;
        ExcelRun run(env, "unused.xlsx");
        OpenTitleSheet(run, title, SectionTitleLayout(c.kind, c.kind, 4, false));
        EXPECT_EQ(run.sheet->name(), c.sheet) << std::string(c.classText.begin(), c.classText.end());
    }
    ClearTextTables();
}

// A sheet is named without the frames' padding: no run of blanks, none at
// either end.
TEST(ExcelSheetNames, ThePaddingOfTheFramesTextsGoes)
{
    test::QtApp app;
    const auto texts = test::InstallExcelMarkerTexts();
    struct Case {
        std::u16string given, sheet;
    };
    const Case cases[] = {
        {u"Karma Deneme  -", u"Karma Deneme -"},
        {u"Uğur Erdoğan    8-A", u"Uğur Erdoğan 8-A"},
        {u"  Ali Veli -\t 8-A ", u"Ali Veli - 8-A"},
    };
    ExcelExportEnv env;
    ExcelRun run(env, "unused.xlsx");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given.begin(), c.given.end()));
        Worksheet& named = run.addSheet();
        NameSheet(named, c.given);
        EXPECT_EQ(named.name(), c.sheet);
        Worksheet& after = run.addSheet();
        ASSERT_TRUE(NameSheetAfter(after, {c.given}));
        EXPECT_EQ(after.name(), c.sheet + u" (2)");
    }
    // The exam and class rule, for a title of no class.
    ReportHeaderInfo info;
    info.kind = 6;
    info.examTitle = u"Karma Deneme";
    info.schoolClass = u"Yunus Emre Ortaokulu / -";
    const FrameModel title = FillReportsHdrFrm(info, 0, 0, {});
    ExcelRun titled(env, "unused.xlsx");
    OpenTitleSheet(titled, title, SectionTitleLayout(12, 6, 4, false));
    EXPECT_EQ(titled.sheet->name(), u"Karma Deneme -");
    ClearTextTables();
}

} // namespace
} // namespace zembrik
