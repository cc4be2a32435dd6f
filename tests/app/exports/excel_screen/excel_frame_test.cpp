// The shared frame of the Excel exports: the file's name and folder, the
// status texts, opening the file or the box when nothing opens it, failures,
// the leading-number reading of captions, and the title-block sheet.

#include "excel_fixture.h"

#include "app/platform/qt_app.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "report_model/report_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include <cmath>

namespace zembrik {
namespace {

// std::tm counts years from 1900 and months from 0, so At(2026, 3, 7, ...) stores 126 and 2.
// Callers can then write dates as they are read.
std::tm At(int y, int mo, int d, int h, int mi, int s)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(ExcelReportPath, TitleDateAndTimeWithLeadingZeros)
{
    const std::filesystem::path folder = "/work/log";
    // The stamp is year, month and day, then hour, minute and second, each padded to full width: 7
    // March 2026, 04:05:09 becomes 20260307_040509.
    EXPECT_EQ(ReportFilePath(folder, u"Sınıf Puan Listesi", At(2026, 3, 7, 4, 5, 9), ".xlsx"),
              folder / "Sınıf Puan Listesi_20260307_040509.xlsx");
    // The same second gives the same name.
    EXPECT_EQ(ReportFilePath(folder, u"A", At(2026, 12, 31, 23, 59, 59), ".xlsx"),
              ReportFilePath(folder, u"A", At(2026, 12, 31, 23, 59, 59), ".xlsx"));
    // A title from the language file stays one name inside the folder.
    const std::filesystem::path odd = ReportFilePath(folder, u"../x/y", At(2026, 1, 1, 0, 0, 0), ".xlsx");
    // The two checks complement each other: the parent shows that the ".." did not climb out of
    // the folder, and the missing slash shows that the title did not add a subfolder.
    EXPECT_EQ(odd.parent_path(), folder);
    EXPECT_EQ(odd.filename().string().find('/'), std::string::npos);
    // A long title is cut so that the name keeps its stamp.
    const std::filesystem::path longName =
        ReportFilePath(folder, std::u16string(200, u'x'), At(2026, 1, 1, 0, 0, 0), ".xlsx");
    EXPECT_TRUE(longName.filename().string().ends_with("_20260101_000000.xlsx"));
    // The stamp and extension take 21 characters, so a limit of 100 leaves at most 79 of the 200
    // title characters.
    EXPECT_LE(longName.filename().string().size(), 100u);
}

TEST(CaptionNumbers, LeadingNumberOrZero)
{
    // One text is read both ways because the results can differ. "1e3" is 1 as an integer, which
    // stops at the letter, but 1000 as a real, which takes the exponent; "2e" has no exponent
    // digits and stays 2. The fraction of "-3.25x" is cut towards zero, giving -3, and
    // "99999999999" is held at the largest 32-bit value.
    struct Case {
        std::u16string_view text;
        std::int32_t integer;
        double real;
    };
    const Case cases[] = {
        {u"12", 12, 12},
        {u"  7.50", 7, 7.5},
        {u"-3.25x", -3, -3.25},
        {u"12.50 [1.00]", 12, 12.5},
        {u"%45", 0, 0},
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"3/4", 3, 3},
        {u"1e3", 1, 1000},
        {u"2e", 2, 2},
        {u".5", 0, 0.5},
        {u"+4", 4, 4},
        {u"99999999999", 2147483647, 99999999999.0},
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to char only serves the failure message, and works here because
        // the case texts are all ASCII.
        EXPECT_EQ(LeadingInteger(c.text), c.integer) << std::string(c.text.begin(), c.text.end());
        EXPECT_DOUBLE_EQ(LeadingReal(c.text), c.real) << std::string(c.text.begin(), c.text.end());
    }
    // Unlike the leading-number readers, this test wants the whole text to be a number: blanks
    // around it and a sign are accepted, while a sign alone, a fraction, a trailing letter or a
    // dash is refused.
    EXPECT_TRUE(IsWholeNumber(u" 12 "));
    EXPECT_TRUE(IsWholeNumber(u"-4"));
    for (std::u16string_view no : {u"", u"-", u"1.5", u"12a", u"—"}) EXPECT_FALSE(IsWholeNumber(no));
}

// Calls the export frame directly, without the controller. `env` carries pointers to the recording
// opener and the scripted dialogs and a callback into `status`, so it is only usable while the
// fixture lives.
struct ExportRun : ::testing::Test {
    test::QtApp app;
    std::shared_ptr<TextTableSet> texts = test::InstallExcelMarkerTexts();
    test::ScratchFolder folder;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    std::vector<QString> status;
    ExcelExportEnv env;

    void SetUp() override
    {
        // Only the parent exists at this point; a successful export has to create the log folder
        // itself.
        env.reportFolder = folder.path / "log";
        // A fixed clock makes the file name predictable: each name in these tests ends in
        // 20260506_070809.
        env.localTime = [] { return At(2026, 5, 6, 7, 8, 9); };
        env.opener = &opener;
        env.dialogs = &dialogs;
        env.showStatus = [this](const QString& s) { status.push_back(s); };
    }
    void TearDown() override { ClearTextTables(); }
};

TEST_F(ExportRun, WritesOpensAndShowsTheBusyText)
{
    const ExcelExportOutcome out =
        RunExcelExport(env, 10, {}, [](ExcelRun& run, const auto&) { run.addSheet().cell(2, 3).setText(u"değer"); });
    ASSERT_TRUE(out.written) << out.error;
    EXPECT_FALSE(out.failed);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(out.path, env.reportFolder / "NoForm.ReportItems.10_20260506_070809.xlsx");
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), out.path.string());
    // Exactly one entry: RunExcelExport shows the busy text and leaves it standing after a
    // success.
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], QStringLiteral("NoForm.Message.51"));
    EXPECT_TRUE(dialogs.shown().empty());
    const SpreadsheetOpenResult read = OpenSpreadsheet(out.path);
    ASSERT_TRUE(read.reader) << read.error;
    EXPECT_EQ(read.reader->cell(0, 2, 3).text, u"değer");
}

TEST_F(ExportRun, NothingToOpenItShowsTheBoxAndKeepsTheFile)
{
    // The recorder now answers that nothing could open the file. Saving comes before opening, so
    // `written` stays true and the file remains on disk.
    opener.answer = false;
    const ExcelExportOutcome out = RunExcelExport(env, 4, {}, [](ExcelRun& run, const auto&) { run.addSheet(); });
    EXPECT_TRUE(out.written);
    EXPECT_FALSE(out.opened);
    EXPECT_TRUE(std::filesystem::exists(out.path));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A written file is no failure: the box informs and gives the path.
    EXPECT_TRUE(dialogs.shown()[0].information);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("NoForm.Message.67")));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromStdString(out.path.string())));
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("NoForm.BoxTitles.0"));
}

TEST_F(ExportRun, AFailureShowsItsTextAndWritesNothing)
{
    const ExcelExportOutcome thrown = RunExcelExport(env, 4, {}, [](ExcelRun& run, const auto&) {
        // Rows start at 1, so asking for row 0 throws inside the callback. RunExcelExport turns
        // the exception into a failed outcome instead of passing it to the caller.
        run.addSheet().cell(0, 1).setText(u"x"); // outside the sheet
    });
    EXPECT_TRUE(thrown.failed);
    EXPECT_FALSE(thrown.written);
    EXPECT_FALSE(std::filesystem::exists(thrown.path));
    EXPECT_EQ(status.back(), QStringLiteral("NoForm.Message.37"));
    EXPECT_TRUE(opener.opened.empty());
    // A folder that cannot be written to.
    std::filesystem::create_directories(folder.path / "blocked");
    // Here the callback succeeds and saving fails: the report folder's path is taken by a plain
    // file, so no workbook can be put below it.
    env.reportFolder = folder.path / "blocked" / "file";
    {
        std::ofstream(env.reportFolder) << "x";
    }
    const ExcelExportOutcome unsaved = RunExcelExport(env, 4, {}, [](ExcelRun& run, const auto&) { run.addSheet(); });
    EXPECT_TRUE(unsaved.failed);
    EXPECT_FALSE(unsaved.error.empty());
    EXPECT_EQ(status.back(), QStringLiteral("NoForm.Message.37"));
    EXPECT_TRUE(opener.opened.empty());
}

FrameModel Title(int kind, std::u16string schoolClass, bool scoreType)
{
    ReportHeaderInfo info;
    info.kind = kind;
    info.examTitle = u"Deneme 1";
    info.schoolClass = std::move(schoolClass);
    info.teacher = u"Ayşe Kaya";
    info.date = u"01.02.2026";
    FrameModel f = FillReportsHdrFrm(info, 0, 0, {});
    // The caption is set even when the item is hidden, so a sheet title without it shows that
    // visibility, not an empty caption, decides.
    f.item("ScoreTypeText")->caption = u"(Puan Türü: X)";
    f.item("ScoreTypeText")->visible = scoreType;
    return f;
}

TEST_F(ExportRun, TitleSheetRowsNamesAndSetUp)
{
    // The run is never saved, so the file name has no effect; the checks read the sheets in
    // memory. Each OpenTitleSheet call adds a sheet to the same workbook and moves run.sheet to
    // it, which is why later names can collide with earlier ones.
    ExcelRun run(env, "unused.xlsx");
    // Kind 4 over 13 columns: blocks 1-2, 3-8, 9-10, 11-13; the counter then at 6.
    OpenTitleSheet(run, Title(4, u"Merkez Okulu / 9-A", false), TitleKindLayout(4, 13));
    Worksheet& s = *run.sheet;
    EXPECT_EQ(s.name(), u"9-A"); // no blank left over from the split
    // The class text is split at the slash and the part keeps its leading blank, while the sheet
    // name above is trimmed.
    EXPECT_EQ(run.sheetNamePart, u" 9-A");
    EXPECT_EQ(run.row, 6);
    EXPECT_TRUE(test::Merged(s, 1, 1, 1, 13));
    EXPECT_EQ(test::TextAt(s, 1, 1), test::Mark("NoForm", "ReportItems", 10)); // no trailing blank
    EXPECT_TRUE(s.style(1, 1).bold);
    EXPECT_EQ(s.style(1, 1).fontSize, 12);
    EXPECT_EQ(s.style(1, 1).horizontal, HorizontalAlignment::Center);
    // Rows 3 and 4 share the same four bands: bold labels in columns 1-2 and 9-10, values in 3-8
    // and 11-13.
    for (const auto& [r, c1, c2] : {std::tuple{3, 1, 2}, {3, 3, 8}, {3, 9, 10}, {3, 11, 13}, {4, 1, 2}, {4, 11, 13}})
        EXPECT_TRUE(test::Merged(s, r, c1, r, c2)) << r << " " << c1;
    EXPECT_EQ(test::TextAt(s, 3, 3), u"Deneme 1");
    EXPECT_EQ(test::TextAt(s, 3, 11), u"01.02.2026");
    EXPECT_EQ(test::TextAt(s, 4, 3), u"Merkez Okulu / 9-A");
    EXPECT_EQ(test::TextAt(s, 4, 11), u"Ayşe Kaya");
    EXPECT_TRUE(s.style(3, 1).bold);
    EXPECT_TRUE(s.style(4, 9).bold);
    EXPECT_EQ(s.style(4, 9).horizontal, HorizontalAlignment::Right);
    EXPECT_FALSE(s.style(3, 3).bold);
    EXPECT_EQ(s.style(3, 3).fontName, "Verdana");
    EXPECT_EQ(s.style(3, 3).fontSize, 10);
    EXPECT_EQ(s.defaultRowHeight(), 15);
    EXPECT_DOUBLE_EQ(s.margins().left, 0.14);
    EXPECT_DOUBLE_EQ(s.margins().top, 0.7);
    EXPECT_DOUBLE_EQ(s.margins().right, 0.1);
    // The layout sets the other three margins; the bottom one keeps the default of PageMargins.
    EXPECT_DOUBLE_EQ(s.margins().bottom, PageMargins{}.bottom);

    // A shown score type follows the header after one blank; no "/" keeps the
    // workbook's name and the name part of the previous block.
    OpenTitleSheet(run, Title(4, u"Merkez Okulu", true), TitleKindLayout(4, 13));
    EXPECT_EQ(run.sheet->name(), u"Sheet1");
    EXPECT_EQ(run.sheetNamePart, u" 9-A");
    EXPECT_EQ(test::TextAt(*run.sheet, 1, 1), test::Mark("NoForm", "ReportItems", 10) + u" (Puan Türü: X)");
    // A name another sheet has is refused; a forbidden character becomes "_".
    OpenTitleSheet(run, Title(4, u"Okul / 9-A", false), TitleKindLayout(4, 13));
    // This is the third sheet, yet it is Sheet2: the first was renamed to 9-A, so the name Sheet1
    // went to the second.
    EXPECT_EQ(run.sheet->name(), u"Sheet2");
    OpenTitleSheet(run, Title(4, u"Okul / 9/B", false), TitleKindLayout(4, 13));
    // The split is at the first slash, so "Okul / 9/B" leaves "9/B", whose own slash is then
    // replaced.
    EXPECT_EQ(run.sheet->name(), u"9_B");

    // Other kinds' names and blocks.
    OpenTitleSheet(run, Title(6, u"Okul / 10-C", false), TitleKindLayout(6));
    // Kind 6 puts the exam title before the class, and its rows start at 5 where kind 4 over 13
    // columns starts at 6.
    EXPECT_EQ(run.sheet->name(), u"Deneme 1 10-C");
    EXPECT_EQ(run.row, 5);
    EXPECT_TRUE(test::Merged(*run.sheet, 3, 8, 3, 10));
    OpenTitleSheet(run, Title(10, u"Okul / 11-D", false), TitleKindLayout(10));
    // The first band of kind 10 is column 1 alone, so there is nothing to merge and the label sits
    // in a single cell.
    EXPECT_FALSE(test::Merged(*run.sheet, 3, 1, 3, 1));
    EXPECT_EQ(test::TextAt(*run.sheet, 3, 1), CaptionOf(Title(10, u"", false), "StaticText1"));
    EXPECT_EQ(run.sheet->columnWidth(9), 16.71);
    // No class after the school's slash (" -"), as a list of every school
    // or of one school shows: the sheet takes the report's title, not "-".
    for (const char16_t* noClass : {u"Tüm Okullar / -", u"Okul / - "}) {
        // Both class texts lead to the same sheet name, so a shared workbook would refuse it the
        // second time; each pass gets its own run.
        ExcelRun fresh(env, "unused.xlsx");
        const FrameModel title = Title(10, noClass, false);
        OpenTitleSheet(fresh, title, TitleKindLayout(10));
        EXPECT_EQ(fresh.sheet->name(), PlainSheetText(CaptionOf(title, "Header")));
    }
}

TEST_F(ExportRun, SectionTitleBlocksByExporterAndHeaderKind)
{
    // With bands {1, 3, 9, 10, 11} and last 13, the bands are columns 1-2, 3-8, 9-10 and 11-13.
    // For exporter 12 the header kind picks the layout, and for header 11 the national flag widens
    // it from 13 to 19 columns.
    struct Case {
        int exporter, header;
        bool national;
        std::u16string classText;
        std::u16string name;
        // Empty for header kinds 2, 6 and 10: the loop passes a visible score type in each case,
        // and these layouts leave it out.
        std::u16string title; // after the header marker
        int last;
        std::vector<int> bands; // first columns of the four bands and the last of the third
        int next;
    };
    const std::u16string score = u"(Puan Türü: X)";
    const Case cases[] = {
        // A score type in its own brackets is not bracketed again.
        {11, 11, false, u"Okul / 9-A", u"9-A", std::u16string(u" ") + score, 13, {1, 3, 9, 10, 11}, 6},
        {14, 11, false, u"Okul / 9-A", u"9-A", std::u16string(u" ") + score, 16, {1, 3, 12, 13, 14}, 6},
        {16, 16, false, u"Merkez", u"Merkez", std::u16string(u" ") + score, 29, {1, 3, 17, 20, 21}, 5},
        {12, 2, false, u"Okul / 9-A", u"9-A", u"", 28, {1, 3, 16, 20, 21}, 5},
        {12, 6, false, u"Okul / 9-A", u"Deneme 1 9-A", u"", 10, {1, 3, 6, 7, 8}, 5},
        {12, 10, false, u"Okul / 9-A", u"Deneme 1", u"", 10, {1, 2, 6, 8, 9}, 5},
        {12, 11, false, u"Merkez", u"Merkez", std::u16string(u" ") + score, 13, {1, 3, 9, 10, 11}, 6},
        {12, 11, true, u"Merkez", u"Merkez", std::u16string(u" ") + score, 19, {1, 3, 15, 16, 17}, 6},
    };
    for (const Case& c : cases) {
        // Exporter 12 with header 11 traces as 1211. The last two cases share that number and
        // differ only in `national`.
        SCOPED_TRACE(c.exporter * 100 + c.header);
        ExcelRun run(env, "unused.xlsx");
        // The title frame is built as kind 4 for each case, so the header marker is the same
        // throughout and the differences come from the layout alone.
        OpenTitleSheet(run, Title(4, c.classText, true), SectionTitleLayout(c.exporter, c.header, 5, c.national));
        const Worksheet& s = *run.sheet;
        EXPECT_EQ(s.name(), c.name);
        EXPECT_EQ(test::TextAt(s, 1, 1), test::Mark("NoForm", "ReportItems", 10) + c.title);
        EXPECT_TRUE(test::Merged(s, 1, 1, 1, c.last));
        EXPECT_EQ(run.row, c.next);
        EXPECT_EQ(test::TextAt(s, 3, c.bands[1]), u"Deneme 1");
        EXPECT_EQ(test::TextAt(s, 4, c.bands[2]), CaptionOf(Title(4, u"", false), "StaticText4"));
        EXPECT_TRUE(s.style(4, c.bands[2]).bold);
        EXPECT_TRUE(test::Merged(s, 3, c.bands[2], 3, c.bands[3]));
        EXPECT_TRUE(test::Merged(s, 4, c.bands[4], 4, c.last));
        EXPECT_TRUE(s.style(3, 1).bold);
        // A second band starting at column 2 leaves the first band one column wide, as in the case
        // with header 10, and a single cell is not merged.
        if (c.bands[1] == 2) {
            EXPECT_FALSE(test::Merged(s, 3, 1, 3, 1));
        } else {
            EXPECT_TRUE(test::Merged(s, 3, 1, 3, 2));
        }
    }
    // The item analysis of a school widens its question columns.
    ExcelRun run(env, "unused.xlsx");
    OpenTitleSheet(run, Title(16, u"Okul", false), SectionTitleLayout(16, 16, 0, false));
    EXPECT_EQ(run.sheet->columnWidth(3), 4.68);
    EXPECT_EQ(run.sheet->columnWidth(29), 2);
    // columnWidth returns an optional, empty for a column without a width of its own. Column 4
    // lies between two widened columns and must keep the default.
    EXPECT_FALSE(run.sheet->columnWidth(4).has_value());
}

} // namespace
} // namespace zembrik
