// The frame shared by the combined exports: reading numbers from captions,
// the file name, saving and opening, the failure path, the early saves of
// the long reports, and the title blocks' worksheets, names and fields.

#include "export_readback.h"

#include "app/support/lists_fixture.h"
#include "app/support/report_fixture.h"

#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/excel_combined/frame_writers.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <utility>

namespace zembrik::combined_excel {
namespace {

// Builds a frame by hand so that a test can export a page without any report behind it. Each pair
// becomes one item with a name and a caption, and the other properties keep their defaults. The
// names matter: the tests and the code they run look items up by them, and a test that needs
// visibility, fonts, grids or charts sets those on the returned frame.
FrameModel Frame(std::string cls, std::initializer_list<std::pair<const char*, std::u16string>> captions)
{
    FrameModel f;
    f.className = std::move(cls);
    for (const auto& [name, caption] : captions) {
        FrameItem i;
        i.name = name;
        i.caption = caption;
        f.add(std::move(i));
    }
    return f;
}

// The title frame most tests start their page with. The school and class text is a parameter
// because the sheet name is derived from it; the score type is optional.
FrameModel ReportTitle(std::u16string schoolClass, std::u16string scoreType = {})
{
    FrameModel f = Frame("TReportsHdrFrm", {{"Header", u"Karşılaştırma"},
                                            {"ScoreTypeText", scoreType},
                                            {"StaticText1", u"Sınav"},
                                            {"ExamName", u"Deneme 1"},
                                            {"StaticText3", u"Tarih"},
                                            {"ExamDate", u"01.03.2026"},
                                            {"StaticText2", u"Okul/Şube"},
                                            {"SchoolClassName", std::move(schoolClass)},
                                            {"StaticText4", u"Öğretmen"},
                                            {"TeacherName", u"Ayşe Kaya"}});
    // The score type item exists in either case and is only hidden when its text is empty, so an
    // exporter has to look at visible and not at whether the item is there.
    f.item("ScoreTypeText")->visible = !scoreType.empty();
    return f;
}

// Turns the report title into a report card's title: the same items under another class name, plus
// the student and booklet fields that fill row 5 of the sheet.
FrameModel CardTitle(std::u16string student, std::u16string schoolClass)
{
    FrameModel f = ReportTitle(std::move(schoolClass));
    f.className = "TStReportsHdrFrm";
    // The elements of this list must share one type, a pair of literal pointers. The student's
    // name is a string passed in, so it is added separately after the loop.
    for (auto [name, caption] : {std::pair{"StaticText9", u"Öğrenci / No"}, std::pair{"StudentSetLbl", u"Kitapçık"},
                                 std::pair{"StudentSet", u"B"}}) {
        FrameItem i;
        i.name = name;
        i.caption = caption;
        f.add(std::move(i));
    }
    FrameItem name;
    name.name = "StudentName";
    name.caption = std::move(student);
    f.add(std::move(name));
    return f;
}

// Installs the marker texts that Mark() stands for in the expectations and clears the text tables
// afterwards. googletest runs TearDown even when an ASSERT has ended the test body, so the markers
// don't reach later tests.
struct ExcelFrame : ::testing::Test {
    ExportHarness harness;
    void SetUp() override { InstallExportMarkers(); }
    void TearDown() override { ClearTextTables(); }
};

// Both readers skip leading blanks, take the longest number at the start and ignore the rest,
// giving 0 when there is none. "3 / 12" is 3, "012.345" is 12.345 and "1e2x" is 100, as the
// exponent counts. The decimal sign is the point only, so "12,5" stops at 12, and "inf" is 0
// instead of infinity.
TEST(CaptionNumbers, LeadingNumbersAndIntegers)
{
    const std::pair<std::u16string, double> numbers[] = {
        {u"012.345", 12.345}, {u"17", 17},    {u"-", 0},      {u"  -1.50", -1.5}, {u" 7.25", 7.25},
        {u"45.250", 45.25},   {u"1e2x", 100}, {u"3 / 12", 3}, {u"abc", 0},        {u"", 0},
        {u"inf", 0},          {u"-.5", -0.5}, {u"+2.5", 2.5}, {u"12,5", 12.0},    {u"١٢", 0}};
    for (const auto& [text, want] : numbers) EXPECT_DOUBLE_EQ(LeadingReal(text), want) << Utf16ToUtf8(text);
    // The integer reader cuts at the point without rounding, so "12.9" is 12, and holds a value
    // too large for an int at the maximum: "99999999999" becomes 2147483647.
    const std::pair<std::u16string, int> integers[] = {{u" 27", 27}, {u"-3x", -3},  {u"+4", 4},
                                                       {u"x", 0},    {u"12.9", 12}, {u"99999999999", 2147483647}};
    for (const auto& [text, want] : integers) EXPECT_EQ(LeadingInteger(text), want) << Utf16ToUtf8(text);
}

TEST(ReportFileName, TitleAndTimeAsAPlainNameInTheFolder)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 and 0 mean January 2026. The
    // one-digit day, hour, minute and second show the zero padding: 9 January, 7:05:03 becomes
    // 20260109_070503.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 9;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 3;
    const std::filesystem::path folder = "/tmp/out";
    EXPECT_EQ(ReportFilePath(folder, u"Sıralı Liste", t, ".xlsx"), folder / "Sıralı Liste_20260109_070503.xlsx");
    // A separator in a language text never leaves the folder.
    EXPECT_EQ(ReportFilePath(folder, u"../a/b", t, ".xlsx").parent_path(), folder);
    // An empty title still yields a usable name; the underscore before the date stays.
    EXPECT_EQ(ReportFilePath(folder, u"", t, ".xlsx").filename(), "_20260109_070503.xlsx");
}

// The success path from end to end: one title frame is enough for a file, which is saved under
// "log", opened once, and accompanied by one status message and no dialog. The time in the name is
// the harness's fixed clock, 2026-03-04 05:06:07.
TEST_F(ExcelFrame, APageOfATitleWritesAndOpensTheFile)
{
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.path,
              harness.dir.path() / "log" / (Utf16ToUtf8(Mark("NoForm", "ReportItems", 38)) + "_20260304_050607.xlsx"));
    EXPECT_TRUE(std::filesystem::is_regular_file(r.path));
    ASSERT_EQ(harness.opener.opened.size(), 1U);
    // The opener must receive an absolute local path, whatever form r.path has.
    EXPECT_EQ(harness.opener.opened[0].toLocalFile().toStdString(), std::filesystem::absolute(r.path).string());
    EXPECT_TRUE(harness.dialogs.shown().empty());
    EXPECT_EQ(harness.statuses, std::vector<std::u16string>{Mark("NoForm", "Message", 51)});
}

// Makes the opener refuse. Writing and opening are reported apart: failed stays false because the
// file exists, while opened is false.
TEST_F(ExcelFrame, WithoutAnOpenerTheUserIsToldAndTheFileStays)
{
    harness.opener.answer = false;
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    EXPECT_FALSE(r.failed);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(std::filesystem::is_regular_file(r.path));
    ASSERT_EQ(harness.dialogs.shown().size(), 1U);
    // A written file is no failure: the box informs and gives the path.
    EXPECT_TRUE(harness.dialogs.shown()[0].information);
    EXPECT_TRUE(harness.dialogs.shown()[0].text.startsWith(QString::fromStdU16String(Mark("NoForm", "Message", 67))));
    EXPECT_TRUE(harness.dialogs.shown()[0].text.contains(QString::fromStdString(r.path.string())));
    EXPECT_EQ(harness.dialogs.shown()[0].caption.toStdU16String(), Mark("NoForm", "BoxTitles", 0));
}

TEST_F(ExcelFrame, AFileThatCannotBeWrittenIsAFailureNotAMissingProgram)
{
    // The output folder's name is taken by a file.
    std::filesystem::create_directories(harness.dir.path());
    {
        // The unnamed stream is destroyed at the end of this statement, which writes and closes
        // the file before the export tries to use "log" as a folder.
        std::ofstream(harness.dir.path() / "log") << "x";
    }
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    EXPECT_TRUE(r.failed);
    // The order counts: first the message shown in the success case too, then the one for the
    // failure.
    EXPECT_EQ(harness.statuses,
              (std::vector<std::u16string>{Mark("NoForm", "Message", 51), Mark("NoForm", "Message", 37)}));
    EXPECT_TRUE(harness.opener.opened.empty());
    // The error box gives the file once, and the reason in the language's
    // words (the folder is a file), not the writer's.
    ASSERT_EQ(harness.dialogs.shown().size(), 1U);
    EXPECT_FALSE(harness.dialogs.shown()[0].information);
    const QString path = QString::fromStdString(r.path.string());
    // Exactly one occurrence: a reason text that repeated the path would make it two.
    EXPECT_EQ(harness.dialogs.shown()[0].text.count(path), 1);
    EXPECT_TRUE(
        harness.dialogs.shown()[0].text.endsWith(QString::fromStdU16String(Mark("NoForm", "ExportFailureReasons", 1))))
        << harness.dialogs.shown()[0].text.toStdString();
}

TEST_F(ExcelFrame, ALongReportIsWrittenOnceAtTheEnd)
{
    // A probe after each title frame records whether the file is on disk
    // yet; a frame that throws ends the export at a given title.
    struct Case {
        const char* what;
        int failAt; // 0: none
    };
    // The failing run goes first: the file name is the same for both.
    for (const Case c : {Case{"failing at the 23rd card", 23}, Case{"whole", 0}}) {
        SCOPED_TRACE(c.what);
        // Gets one entry per probe, so its length tells how far the export came and its values
        // whether the file existed by then.
        std::vector<bool> onDisk;
        int titles = 0;
        ExporterSetup setup{u"Kartlar", 14, {}};
        // The first writer counts the card and then calls the real title writer; the second only
        // observes. Both capture locals of this loop pass by reference, which holds because the
        // export finishes within the same pass.
        setup.writers = {{"TStReportsHdrFrm",
                          [&titles](ExcelExportContext& ctx, const FrameModel& f) {
                              ++titles;
                              WriteTitleBlock(ctx, f, TitleVariant::CombinedCards);
                          },
                          false},
                         {"Probe", [&](ExcelExportContext& ctx, const FrameModel&) {
                              // The look at the disk comes before the throw, so the failing run
                              // also records its last probe.
                              onDisk.push_back(std::filesystem::exists(ctx.path));
                              // An exception from a writer has to come back as r.failed and not
                              // escape from RunCombinedExport.
                              if (titles == c.failAt) throw WorkbookError("the writer failed");
                          }}};
        std::vector<FrameModel> page;
        // Cards and probes alternate, so titles equals i when probe i runs. The number in each
        // student's name keeps the 25 sheet names distinct.
        for (int i = 1; i <= 25; ++i) {
            page.push_back(CardTitle(
                u"Öğrenci " + Utf8ToUtf16(std::to_string(i)) + u" / " + Utf8ToUtf16(std::to_string(i)), u"Okul / 9-A"));
            page.push_back(Frame("Probe", {}));
        }
        const CombinedExcelResult r = RunCombinedExport(Pointers(page), setup, harness.host());
        // The whole run leaves 25 entries and the failing one 23, each false: even after the last
        // card nothing has been saved yet.
        EXPECT_EQ(onDisk, std::vector<bool>(c.failAt == 0 ? 25 : c.failAt, false));
        if (c.failAt != 0) {
            EXPECT_TRUE(r.failed);
            // Nothing of the report is left under its name.
            EXPECT_FALSE(std::filesystem::exists(r.path));
            continue;
        }
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        ASSERT_TRUE(file.ok());
        ASSERT_EQ(file.sheets(), 25);
        // The sheet name joins the student's part before the "/" and the class after it with three
        // blanks: "Öğrenci 1 / 1" and "Okul / 9-A" give "Öğrenci 1   9-A".
        EXPECT_EQ(file.name(0), u"Öğrenci 1   9-A");
        EXPECT_EQ(file.name(24), u"Öğrenci 25   9-A");
    }
}

// Runs the same title frame through several exporters, since the naming rule belongs to the
// exporter and not to the frame. The score list takes the class, or the school when there is no
// class; the comparison takes the class or keeps the default name; the topic detail takes the
// exam's name.
TEST_F(ExcelFrame, TitleBlockNamesItsSheetByTheExportersRule)
{
    struct Case {
        const char* what;
        std::u16string schoolClass;
        // The exporters share one signature, so a plain function pointer is enough to choose one
        // per case.
        CombinedExcelResult (*exporter)(const std::vector<const FrameModel*>&, const CombinedExcelHost&);
        std::u16string name;
    };
    const Case cases[] = {
        {"score list with class", u"Okul / 9-A", ExportYGSScoresToExcel, u"9-A"},
        {"score list, school only", u"Merkez Okulu", ExportYGSScoresToExcel, u"Merkez Okulu"},
        {"comparison with class", u"Okul / 9-A", ExportComparisonToExcel, u"9-A"},
        {"comparison, school only", u"Merkez Okulu", ExportComparisonToExcel, u"Sheet1"},
        // No school, or no class: "-" names nothing, the report's title does.
        {"score list of no school", u"-", ExportYGSScoresToExcel, u"Karşılaştırma"},
        {"comparison of no class", u"- / -", ExportComparisonToExcel, u"Karşılaştırma"},
        {"topic detail: the exam", u"Okul / 9-A", ExportTopicDetailToExcel, u"Deneme 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FrameModel> page = {ReportTitle(c.schoolClass)};
        const CombinedExcelResult r = c.exporter(Pointers(page), harness.host());
        ASSERT_FALSE(r.failed);
        ASSERT_EQ(r.book->sheetCount(), 1U);
        EXPECT_EQ(r.book->sheet(0).name(), c.name);
    }
    // The combined titles take the whole school and class, a "/" in it as
    // "_"; a repeated name keeps the default.
    FrameModel summary = ReportTitle(u"Okul/9-A");
    summary.className = "TCombinedYGSLYSReportsHdrFrm";
    FrameModel plain = ReportTitle(u"Merkez");
    plain.className = "TCombinedYGSLYSReportsHdrFrm";
    // Three title frames make three sheets. The second and third are the same frame, which forces
    // the name clash: Excel allows neither a "/" in a sheet name nor the same name twice in a
    // workbook.
    const std::vector<FrameModel> page = {summary, plain, plain};
    const CombinedExcelResult r = ExportCombinedExamSummaryToExcel(Pointers(page), harness.host());
    ASSERT_EQ(r.book->sheetCount(), 3U);
    EXPECT_EQ(r.book->sheet(0).name(), u"Okul_9-A");
    EXPECT_EQ(r.book->sheet(1).name(), u"Merkez");
    // The default is Sheet1 even though this is the third sheet; it doesn't follow the sheet's
    // position.
    EXPECT_EQ(r.book->sheet(2).name(), u"Sheet1");
}

// The title's width follows the host's exam: 15 columns with this one, 12 without any. The field
// bands have to fill that width, so the exam name takes columns 3 to 10, the date label 11 and 12,
// and the date 13 to 15.
TEST_F(ExcelFrame, ComparisonTitleSpansTheExamsSectionsAndShowsTheScoreType)
{
    const ExamPtr exam = test::MakeExam(0, 0, {5, 5, 5, 5}, {});
    // The harness holds a bare pointer while exam keeps the ownership, so exam has to outlive the
    // export.
    harness.exam = exam.get();
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A", u"(Puan Türü : YGS-2)")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    EXPECT_TRUE(Merged(sheet, 1, 1, 1, 15));
    EXPECT_TRUE(sheet.style(1, 1).bold);
    EXPECT_EQ(sheet.style(1, 1).fontSize, 12.0);
    EXPECT_TRUE(Merged(sheet, 3, 3, 3, 10));  // exam name
    EXPECT_TRUE(Merged(sheet, 3, 11, 3, 12)); // date label
    EXPECT_TRUE(Merged(sheet, 3, 13, 3, 15)); // date
    EXPECT_EQ(sheet.style(3, 11).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(sheet.style(5, 5).fontName, "Verdana");
    EXPECT_DOUBLE_EQ(sheet.margins().left, 0.14);
    Readback file(r.path);
    // The visible score type is appended to the title after a single blank, in the same merged
    // cell.
    EXPECT_EQ(file.text(0, 1, 1), u"Karşılaştırma (Puan Türü : YGS-2)");
    EXPECT_EQ(file.text(0, 3, 1), u"Sınav");
    EXPECT_EQ(file.text(0, 3, 3), u"Deneme 1");
    EXPECT_EQ(file.text(0, 4, 13), u"Ayşe Kaya");
    // No exam: twelve columns; a hidden score type adds no blank.
    harness.exam = nullptr;
    const std::vector<FrameModel> bare = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult none = ExportComparisonToExcel(Pointers(bare), harness.host());
    EXPECT_TRUE(Merged(none.book->sheet(0), 1, 1, 1, 12));
    EXPECT_EQ(Readback(none.path).text(0, 1, 1), u"Karşılaştırma");
}

// Report cards use 39 columns, most of them narrow: 4 to 39 are set to a width of 2.0 while column
// 3 keeps the default, which shows as an empty optional. Row 5 is extra, with the student from
// column 3 and the booklet from column 12 to the right edge.
TEST_F(ExcelFrame, ReportCardTitleWidensTheSpanAndAddsTheStudentRow)
{
    const std::vector<FrameModel> page = {CardTitle(u"Ali Veli / 123", u"Okul / 9-A")};
    const CombinedExcelResult r = ExportCombinedStudentResultsToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    EXPECT_TRUE(Merged(sheet, 1, 1, 1, 39));
    EXPECT_TRUE(Merged(sheet, 5, 12, 5, 39));
    EXPECT_EQ(sheet.columnWidth(4), 2.0);
    EXPECT_EQ(sheet.columnWidth(39), 2.0);
    EXPECT_FALSE(sheet.columnWidth(3).has_value());
    Readback file(r.path);
    EXPECT_EQ(file.text(0, 5, 3), u"Ali Veli / 123");
    EXPECT_EQ(file.text(0, 5, 12), u"B");
}

// Worksheets come from title frames, so a data row ahead of any title has nowhere to go. It must
// be skipped without an error, and a workbook with no sheets must not be saved.
TEST_F(ExcelFrame, RowsBeforeAnyTitleArePassedOver)
{
    FrameModel row = Frame("TYGSFrame", {{"SchoolNameText", u"Okul"}});
    const std::vector<FrameModel> page = {row};
    const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(page), harness.host());
    EXPECT_EQ(r.book->sheetCount(), 0U);
    // Nothing else on the page: nothing to write.
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(std::filesystem::exists(r.path));
}

// An item with its own font and colour, for tests where the exporter derives the cell style from
// them; Frame() leaves both at their defaults.
FrameItem Styled(const char* name, std::u16string caption, int pixels, bool bold, bool italic, FrameColor colour)
{
    FrameItem i;
    i.name = name;
    i.caption = std::move(caption);
    i.font.pixelSize = pixels;
    i.font.bold = bold;
    i.font.italic = italic;
    i.color = colour;
    return i;
}

// Puts text lines, a heading row and one group row on a single page and follows them down the
// sheet, so the row numbers below also check the gaps between the kinds of frame.
TEST_F(ExcelFrame, TextLinesByTheirFontAndGroupRowsOnATenColumnPage)
{
    std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    struct Line {
        int pixels;
        bool bold, italic;
    };
    // Pixel sizes become points at three quarters: 16 gives 12, and 13 gives 9.75, expected as 10.
    // The second line is bold and italic together, the combination that must lose its bold.
    for (const Line& l : {Line{16, true, false}, Line{13, true, true}, Line{13, false, false}}) {
        FrameModel f = Frame("TTextItemFrm", {});
        // The red is there to be dropped: the checks further down expect colour 0 on these lines.
        f.add(Styled("FrameText", u"Sayılar [12]", l.pixels, l.bold, l.italic, colours::kRed));
        page.push_back(std::move(f));
    }
    page.push_back(Frame("TTopicItemDetailHeaderFrame", {{"ItemNameText", u"Okul"},
                                                         {"NCorr", u"Doğru"},
                                                         {"NIncorr", u"Yanlış"},
                                                         {"NEmpty", u"Boş"},
                                                         {"TSuccess", u"Başarım"},
                                                         {"TDiffTxt", u"( % )"}}));
    FrameModel group = Frame("TTopicItemDetailFrame", {{"ItemNameText", u"Merkez Okulu"},
                                                       {"NCorr", u"45.00"},
                                                       {"NIncorr", u"30.00"},
                                                       {"NEmpty", u"25.00"},
                                                       {"TDiffTxt", u"66.67"}});
    // Unlike the text lines, a group row keeps the colour of its percentage, expected as 0xFF0000
    // in column 10.
    group.item("TDiffTxt")->color = colours::kRed;
    group.w = 800;
    group.h = 20;
    // The gauge shares its name with the success heading, and is exported as a picture in that
    // column instead of a number. Its 100 by 12 size must come through unscaled in pixelWidth and
    // pixelHeight.
    GaugeModel gauge;
    gauge.name = "TSuccess";
    gauge.x = 600;
    gauge.y = 4;
    gauge.w = 100;
    gauge.h = 12;
    gauge.progress = 67;
    group.gauges.push_back(gauge);
    page.push_back(group);

    const CombinedExcelResult r = ExportTopicDetailToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    Readback file(r.path);
    EXPECT_TRUE(Merged(sheet, 1, 1, 1, 10)); // no student rows: ten columns
    EXPECT_EQ(sheet.columnWidth(9), 16.71);
    // A 12-point line leaves two empty rows, a 10-point line one; only bold
    // alone stays bold, and no line keeps its colour.
    struct Row {
        int row;
        bool bold;
        double size;
    };
    // The blank rows come before a line: row 8 ahead of 9 and row 10 ahead of 11. The heading
    // frame follows at 13, after the empty row 12.
    for (const Row& w : {Row{7, true, 12.0}, Row{9, false, 10.0}, Row{11, false, 10.0}}) {
        SCOPED_TRACE(w.row);
        EXPECT_EQ(file.text(0, w.row, 1), u"Sayılar [12]");
        EXPECT_TRUE(Merged(sheet, w.row, 1, w.row, 10));
        EXPECT_EQ(sheet.style(w.row, 1).bold, w.bold);
        EXPECT_EQ(sheet.style(w.row, 1).fontSize, w.size);
        EXPECT_EQ(sheet.style(w.row, 1).fontColor, 0U);
    }
    EXPECT_TRUE(file.empty(0, 12, 1));
    EXPECT_EQ(file.text(0, 13, 6), u"Doğru");
    EXPECT_EQ(file.text(0, 13, 9), u"Başarım");
    EXPECT_TRUE(sheet.style(13, 10).bold);
    EXPECT_EQ(file.text(0, 14, 1), u"Merkez Okulu");
    EXPECT_TRUE(Merged(sheet, 14, 1, 14, 5));
    // Captions such as "45.00" must arrive as numbers, not text, so that the sheet can calculate
    // with them.
    EXPECT_EQ(file.number(0, 14, 6), 45.0);
    EXPECT_EQ(file.number(0, 14, 8), 25.0);
    EXPECT_DOUBLE_EQ(file.number(0, 14, 10), 66.67);
    EXPECT_EQ(sheet.style(14, 10).fontColor, 0xFF0000U);
    EXPECT_FALSE(sheet.style(14, 6).bold);
    ASSERT_EQ(sheet.pictures().size(), 1U);
    EXPECT_EQ(sheet.pictures()[0].row, 14);
    EXPECT_EQ(sheet.pictures()[0].col, 9);
    EXPECT_EQ(sheet.pictures()[0].pixelWidth, 100);
    EXPECT_EQ(sheet.pictures()[0].pixelHeight, 12);
}

// With school and class hidden, the remaining bands close up to the left: number in column 1, name
// in 2 and 3, trend in 4 to 9, exam in 10 to 12. That is four columns further left than on a page
// showing both, where the number stands in column 5 and the exams start at 14.
TEST_F(ExcelFrame, SummaryBandsMoveLeftForOneClassAndZerosStayEmpty)
{
    FrameModel title = ReportTitle(u"Okul / 9-A");
    title.className = "TCombinedYGSLYSReportsHdrFrm";
    // The width matches the visible bands: 1 for the number, 2 for the name, 6 for the trend and 3
    // for one exam make 12.
    title.fields.ColumnCount = 12;
    FrameModel header = Frame("TCombinedExamSummaryHeaderFrame", {{"SchoolNameText", u"Okul"},
                                                                  {"ClassNameText", u"Şube"},
                                                                  {"StNoText", u"No"},
                                                                  {"StudentNameText", u"Adı"},
                                                                  {"TrendGraphs", u"Grafik"}});
    FrameModel row = Frame("TCombinedExamSummaryFrame", {{"SchoolNameText", u"Okul"},
                                                         {"ClassNameText", u"9-A"},
                                                         {"StNoText", u"17"},
                                                         {"StudentNameText", u"Ali Veli"}});
    // Header and row are hidden alike, because their bands must shift by the same amount to stay
    // under each other.
    for (FrameModel* f : {&header, &row}) {
        f->item("SchoolNameText")->visible = false;
        f->item("ClassNameText")->visible = false;
    }
    GridModel titles;
    titles.name = "ScoresGrid";
    titles.cell(0, 0).text = u"Deneme 1";
    GridModel sub;
    sub.name = "SubHeaderGrid";
    for (int k = 0; k < 3; ++k) sub.cell(k, 0).text = u"S" + Utf8ToUtf16(std::to_string(k));
    header.grids = {titles, sub};
    GridModel values;
    values.name = "ScoresGrid";
    values.resize(3, 5, 40, 19);
    // Written row by row as it looks on screen, while cell() takes the column first; hence the
    // swapped indices in the loop below. The texts cover a leading zero, a dash, a negative value,
    // pairs, a zero and empty cells.
    const char16_t* texts[5][3] = {{u"012.500", u"-", u"-3.25"},
                                   {u"3-1", u"", u"2-4"},
                                   {u"10.000", u"0.00", u"7.50"},
                                   {u"", u"", u""},
                                   {u"", u"", u""}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) values.cell(j, i).text = texts[i][j];
    // The colour comes with its hasColor flag; only this cell has one, and it reappears at row 9 +
    // 2, column 10.
    values.cell(0, 2).hasColor = true;
    values.cell(0, 2).color = colours::kRed;
    row.grids = {values};
    ChartModel chart;
    chart.name = "Chart1";
    // A hidden chart must leave no picture, yet its band is still merged so that the columns after
    // it keep their place.
    chart.visible = false;
    row.charts = {chart};
    const std::vector<FrameModel> page = {title, header, row};
    const CombinedExcelResult r = ExportCombinedExamSummaryToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    Readback file(r.path);
    // Header one row below the title block, then the row frame.
    EXPECT_EQ(file.text(0, 7, 1), u"No");
    EXPECT_EQ(file.text(0, 7, 2), u"Adı");
    EXPECT_TRUE(Merged(sheet, 7, 2, 8, 3));
    EXPECT_EQ(file.text(0, 7, 4), u"Grafik");
    EXPECT_TRUE(Merged(sheet, 7, 4, 8, 9));
    EXPECT_EQ(file.text(0, 7, 10), u"Deneme 1");
    EXPECT_TRUE(Merged(sheet, 7, 10, 7, 12));
    EXPECT_EQ(file.text(0, 8, 12), u"S2");
    EXPECT_EQ(file.text(0, 9, 1), u"17");
    // The grid has five rows, so the student's frame covers rows 9 to 13 and the number is merged
    // down through them.
    EXPECT_TRUE(Merged(sheet, 9, 1, 13, 1));
    EXPECT_TRUE(Merged(sheet, 9, 4, 13, 9)); // the chart band stays empty
    EXPECT_TRUE(sheet.pictures().empty());
    EXPECT_EQ(file.number(0, 9, 10), 12.5);
    EXPECT_TRUE(file.empty(0, 9, 11)); // "-"
    EXPECT_EQ(file.number(0, 9, 12), -3.25);
    // The pair stays text in a smaller font; read as a number, "3-1" would lose its second half.
    EXPECT_EQ(file.text(0, 10, 10), u"3-1");
    EXPECT_EQ(sheet.style(10, 10).fontSize, 8.0);
    EXPECT_EQ(file.number(0, 11, 10), 10.0);
    EXPECT_EQ(sheet.style(11, 10).fontColor, 0xFF0000U);
    EXPECT_TRUE(file.empty(0, 11, 11)); // a zero
    // This cell has no value, which shows that the alignment is applied to the whole grid area and
    // not just to filled cells.
    EXPECT_EQ(sheet.style(13, 12).horizontal, HorizontalAlignment::Center);
    EXPECT_TRUE(sheet.style(9, 1).wrap);
    EXPECT_FALSE(sheet.style(11, 1).wrap);
}

// Covers a combo with nothing chosen: itemIndex -1 must not be used as an index into the items.
// The heading then stops after the label and " : ", with no choice behind it.
TEST_F(ExcelFrame, ScoreListHeadingWithoutAChosenTypeEndsItsPrompt)
{
    // Only two of the footer's texts are supplied, so the writer also has to cope with items the
    // frame doesn't have.
    FrameModel footer =
        Frame("TYGSFooterFrame", {{"SelectScoreTypeLbl", u"Puan Türü Seçiniz"}, {"Sect_2_Sub_1_Text", u"Türkçe [40]"}});
    FrameItem combo;
    combo.name = "YGSScoreType";
    combo.type = ControlType::ComboBox;
    combo.items = {u"YGS-1", u"YGS-2"};
    combo.itemIndex = -1;
    footer.add(combo);
    const std::vector<FrameModel> page = {ReportTitle(u"Okul"), footer};
    const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    EXPECT_EQ(file.text(0, 6, 1), u"Puan Türü Seçiniz : ");
    EXPECT_EQ(file.text(0, 8, 14), u"Türkçe [40]");
    // Column 28 is far to the right of the one section text in column 14, so the bold must cover
    // the heading row and not just the cells with text.
    EXPECT_TRUE(r.book->sheet(0).style(8, 28).bold);
    EXPECT_TRUE(file.empty(0, 8, 26));
}

} // namespace
} // namespace zembrik::combined_excel
