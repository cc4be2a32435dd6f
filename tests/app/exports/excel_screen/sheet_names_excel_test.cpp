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

} // namespace
} // namespace zembrik
