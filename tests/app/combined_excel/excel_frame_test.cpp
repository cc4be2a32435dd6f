// The frame shared by the combined exports: reading numbers from captions,
// the file name, saving and opening, the failure path, the early saves of
// the long reports, and the title blocks' worksheets, names and fields.

#include "export_readback.h"

#include "../reports/report_fixture.h"

#include "combined_excel/combined_excel_exports.h"
#include "combined_excel/frame_writers.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <utility>

namespace zembrik {
namespace {

// Builds a frame from a class name and pairs of item name and caption. The elements of an
// initializer_list are const, so the captions are copied into the items and not moved.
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

// Title frame with the captions that the title block tests read back. An empty scoreType still
// gives a ScoreTypeText item, but a hidden one, which lets a test check that hidden text leaves no
// trace in the title line.
FrameModel ReportTitle(std::u16string schoolClass, std::u16string scoreType = {})
{
    // schoolClass can be moved into the list, but scoreType has to be copied, because its
    // emptiness decides the item's visibility after the list is built.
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
    f.item("ScoreTypeText")->visible = !scoreType.empty();
    return f;
}

// Turns a report title into a report card title: the same items under another class name, with the
// student and booklet items added behind them.
FrameModel CardTitle(std::u16string student, std::u16string schoolClass)
{
    FrameModel f = ReportTitle(std::move(schoolClass));
    f.className = "TStReportsHdrFrm";
    // The braced pairs must have one common type for the loop to compile, and here it is a pair of
    // two literal pointers. The student's name is a std::u16string, so it is added on its own
    // below.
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

// Gives each test a fresh harness and puts marker texts in the text tables. A test can then name
// the text it expects by form, group and index through ExportMarker, whatever the language. The
// tables outlive the fixture object, so TearDown clears them for the tests that follow.
struct ExcelFrame : ::testing::Test {
    ExportHarness harness;
    void SetUp() override { InstallExportMarkers(); }
    void TearDown() override { ClearTextTables(); }
};

// Both readers take the longest number at the start, after leading blanks, and ignore what
// follows: "3 / 12" gives 3. Text without a leading number gives 0, and so do "inf" and digits
// outside ASCII. The comma is no decimal sign, so "12,5" gives 12, while an exponent counts and
// "1e2x" gives 100. An integer too large for int stops at 2147483647 instead of wrapping round.
TEST(CaptionNumbers, LeadingNumbersAndIntegers)
{
    const std::pair<std::u16string, double> numbers[] = {
        {u"012.345", 12.345}, {u"17", 17},    {u"-", 0},      {u"  -1.50", -1.5}, {u" 7.25", 7.25},
        {u"45.250", 45.25},   {u"1e2x", 100}, {u"3 / 12", 3}, {u"abc", 0},        {u"", 0},
        {u"inf", 0},          {u"-.5", -0.5}, {u"+2.5", 2.5}, {u"12,5", 12.0},    {u"١٢", 0}};
    for (const auto& [text, want] : numbers) EXPECT_DOUBLE_EQ(LeadingNumber(text), want) << Utf16ToUtf8(text);
    const std::pair<std::u16string, int> integers[] = {{u" 27", 27}, {u"-3x", -3},  {u"+4", 4},
                                                       {u"x", 0},    {u"12.9", 12}, {u"99999999999", 2147483647}};
    for (const auto& [text, want] : integers) EXPECT_EQ(LeadingInteger(text), want) << Utf16ToUtf8(text);
}

TEST(ReportFileName, TitleAndTimeAsAPlainNameInTheFolder)
{
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so these fields mean 9 January 2026,
    // 07:05:03, and the stamp must be 20260109_070503 with its leading zeros.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 9;
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 3;
    const std::filesystem::path folder = "/tmp/out";
    EXPECT_EQ(ReportWorkbookPath(folder, u"Sıralı Liste", t), folder / "Sıralı Liste_20260109_070503.xlsx");
    // A separator in a language text never leaves the folder.
    EXPECT_EQ(ReportWorkbookPath(folder, u"../a/b", t).parent_path(), folder);
    // An empty title leaves the underscore and the stamp, so there is still a usable file name.
    EXPECT_EQ(ReportWorkbookPath(folder, u"", t).filename(), "_20260109_070503.xlsx");
}

// With no frames there is no title to start a sheet, yet the run counts as a success: the file
// exists under the harness's fixed time, it is opened once, and neither a dialog nor a status text
// appears.
TEST_F(ExcelFrame, AnEmptyPageStillWritesAndOpensTheFile)
{
    const CombinedExcelResult r = ExportComparisonToExcel({}, harness.host());
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.path, harness.dir.path() / "log" /
                          (Utf16ToUtf8(ExportMarker("NoForm", "ReportItems", 38)) + "_20260304_050607.xlsx"));
    EXPECT_TRUE(std::filesystem::is_regular_file(r.path));
    ASSERT_EQ(harness.opener.opened.size(), 1U);
    // The opener is given a URL, so both sides are brought to an absolute local path before they
    // are compared.
    EXPECT_EQ(harness.opener.opened[0].toLocalFile().toStdString(), std::filesystem::absolute(r.path).string());
    EXPECT_TRUE(harness.dialogs.shown().empty());
    EXPECT_TRUE(harness.statuses.empty());
}

// A refused opening is kept apart from a failed export: failed stays false, opened is false, and
// one dialog carries message 67. The workbook must remain on disk, since the user can still open
// it by other means.
TEST_F(ExcelFrame, WithoutAnOpenerTheUserIsToldAndTheFileStays)
{
    harness.opener.answer = false;
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    EXPECT_FALSE(r.failed);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(std::filesystem::is_regular_file(r.path));
    ASSERT_EQ(harness.dialogs.shown().size(), 1U);
    EXPECT_EQ(harness.dialogs.shown()[0].text.toStdU16String(), ExportMarker("NoForm", "Message", 67));
    EXPECT_EQ(harness.dialogs.shown()[0].caption.toStdU16String(), ExportMarker("NoForm", "MessageHdr", 0));
}

TEST_F(ExcelFrame, AFileThatCannotBeWrittenIsAFailureNotAMissingProgram)
{
    // The output folder's name is taken by a file.
    std::filesystem::create_directories(harness.dir.path());
    {
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before the export tries to use "log" as a folder.
        std::ofstream(harness.dir.path() / "log") << "x";
    }
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    EXPECT_TRUE(r.failed);
    // A write failure is reported through the status text alone. The opener must not be called,
    // for there is no workbook to open, and the dialog about opening must not appear either.
    EXPECT_EQ(harness.statuses, std::vector<std::u16string>{ExportMarker("NoForm", "Message", 37)});
    EXPECT_TRUE(harness.opener.opened.empty());
    EXPECT_TRUE(harness.dialogs.shown().empty());
}

// Title n begins with n - 1 finished sheets, and an early save writes just those. The saves fall
// at titles 2, 11 and 21, so the file on disk holds 1, then 10, then 20 sheets; the final save
// adds the last five.
TEST_F(ExcelFrame, LongReportsAreSavedWhenTheSecondAndEveryEleventhTitleBegins)
{
    // A probe after each title frame records how many sheets the file on
    // disk holds at that moment.
    std::vector<int> onDisk;
    ExporterSetup setup{u"Kartlar", 14, true, {}};
    // The page alternates title and probe, so the probe with number i runs after title i has been
    // written and before title i + 1 can start another save.
    setup.writers = {
        {"TStReportsHdrFrm",
         [](ExcelExportContext& ctx, const FrameModel& f) { WriteTitleBlock(ctx, f, TitleVariant::CombinedCards); },
         false},
        {"Probe", [&](ExcelExportContext& ctx, const FrameModel&) {
             if (!std::filesystem::exists(ctx.path)) {
                 onDisk.push_back(0);
                 return;
             }
             Readback file(ctx.path);
             // -1 marks a file that exists but cannot be read, so that a damaged early save is not
             // taken for the 0 of a file not yet written.
             onDisk.push_back(file.ok() ? file.sheets() : -1);
         }}};
    std::vector<FrameModel> page;
    for (int i = 1; i <= 25; ++i) {
        page.push_back(CardTitle(u"Öğrenci " + Utf8ToUtf16(std::to_string(i)) + u" / " + Utf8ToUtf16(std::to_string(i)),
                                 u"Okul / 9-A"));
        page.push_back(Frame("Probe", {}));
    }
    const CombinedExcelResult r = RunCombinedExport(Pointers(page), setup, harness.host());
    ASSERT_FALSE(r.failed);
    std::vector<int> want;
    // For i = 10 the save made at title 2 is still the latest, which gives 1; at i = 11 the new
    // save has just written sheets 1 to 10.
    for (int i = 1; i <= 25; ++i) want.push_back(i == 1 ? 0 : i <= 10 ? 1 : i <= 20 ? 10 : 20);
    EXPECT_EQ(onDisk, want);
    Readback file(r.path);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file.sheets(), 25);
    // The sheet name joins the part of the student caption before its "/" and the part of the
    // class caption after it; the number and the school are left out, and the blanks around the
    // slashes stay.
    EXPECT_EQ(file.name(0), u"Öğrenci 1   9-A");
    EXPECT_EQ(file.name(24), u"Öğrenci 25   9-A");
}

// The same title frame goes through several exporters, since the sheet name depends on the
// exporter and not on the frame. A class keeps the blank after its slash, hence " 9-A". Without a
// class, the score list falls back to the school, while the comparison keeps the default name.
TEST_F(ExcelFrame, TitleBlockNamesItsSheetByTheExportersRule)
{
    struct Case {
        const char* what;
        std::u16string schoolClass;
        CombinedExcelResult (*exporter)(const std::vector<const FrameModel*>&, const CombinedExcelHost&);
        std::u16string name;
    };
    const Case cases[] = {
        {"score list with class", u"Okul / 9-A", ExportYGSScoresToExcel, u" 9-A"},
        {"score list, school only", u"Merkez Okulu", ExportYGSScoresToExcel, u"Merkez Okulu"},
        {"comparison with class", u"Okul / 9-A", ExportComparisonToExcel, u" 9-A"},
        {"comparison, school only", u"Merkez Okulu", ExportComparisonToExcel, u"Sheet1"},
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
    // The combined titles take the whole school and class; one with "/" is
    // refused and a repeated name keeps the default.
    FrameModel summary = ReportTitle(u"Okul/9-A");
    summary.className = "TCombinedYGSLYSReportsHdrFrm";
    FrameModel plain = ReportTitle(u"Merkez");
    plain.className = "TCombinedYGSLYSReportsHdrFrm";
    const std::vector<FrameModel> page = {summary, plain, plain};
    const CombinedExcelResult r = ExportCombinedExamSummaryToExcel(Pointers(page), harness.host());
    ASSERT_EQ(r.book->sheetCount(), 3U);
    EXPECT_EQ(r.book->sheet(0).name(), u"Sheet1");
    EXPECT_EQ(r.book->sheet(1).name(), u"Merkez");
    // The third sheet is called Sheet2 and not Sheet3, as the second sheet bears the name Merkez
    // and leaves that default free.
    EXPECT_EQ(r.book->sheet(2).name(), u"Sheet2");
}

TEST_F(ExcelFrame, ComparisonTitleSpansTheExamsSectionsAndShowsTheScoreType)
{
    harness.examSections = 4;
    const std::vector<FrameModel> page = {ReportTitle(u"Okul / 9-A", u"(Puan Türü : YGS-2)")};
    const CombinedExcelResult r = ExportComparisonToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    // MergedAs takes the first row and column, then the last row and column. Four sections give a
    // title 15 columns wide, and the date in row 3 must end at the same column 15.
    EXPECT_TRUE(MergedAs(sheet, 1, 1, 1, 15));
    EXPECT_TRUE(sheet.style(1, 1).bold);
    EXPECT_EQ(sheet.style(1, 1).fontSize, 12.0);
    EXPECT_TRUE(MergedAs(sheet, 3, 3, 3, 10));  // exam name
    EXPECT_TRUE(MergedAs(sheet, 3, 11, 3, 12)); // date label
    EXPECT_TRUE(MergedAs(sheet, 3, 13, 3, 15)); // date
    EXPECT_EQ(sheet.style(3, 11).horizontal, HorizontalAlignment::Right);
    EXPECT_EQ(sheet.style(5, 5).fontName, "Verdana");
    EXPECT_DOUBLE_EQ(sheet.margins().left, 0.14);
    Readback file(r.path);
    // Text of a merged range is read at its first cell. Sheets count from 0 here, rows and columns
    // from 1.
    EXPECT_EQ(file.text(0, 1, 1), u"Karşılaştırma (Puan Türü : YGS-2)");
    EXPECT_EQ(file.text(0, 3, 1), u"Sınav");
    EXPECT_EQ(file.text(0, 3, 3), u"Deneme 1");
    EXPECT_EQ(file.text(0, 4, 13), u"Ayşe Kaya");
    // No exam: twelve columns; a hidden score type adds no blank.
    harness.examSections = -1;
    const std::vector<FrameModel> bare = {ReportTitle(u"Okul / 9-A")};
    const CombinedExcelResult none = ExportComparisonToExcel(Pointers(bare), harness.host());
    EXPECT_TRUE(MergedAs(none.book->sheet(0), 1, 1, 1, 12));
    EXPECT_EQ(Readback(none.path).text(0, 1, 1), u"Karşılaştırma");
}

// The card title covers 39 columns, of which 4 and 39 are checked for the narrow width 2, while
// column 3 has no width set. In row 5 the student caption stays whole, number included, unlike in
// the sheet name.
TEST_F(ExcelFrame, ReportCardTitleWidensTheSpanAndAddsTheStudentRow)
{
    const std::vector<FrameModel> page = {CardTitle(u"Ali Veli / 123", u"Okul / 9-A")};
    const CombinedExcelResult r = ExportCombinedStudentResultsToExcel(Pointers(page), harness.host());
    ASSERT_FALSE(r.failed);
    const Worksheet& sheet = r.book->sheet(0);
    EXPECT_TRUE(MergedAs(sheet, 1, 1, 1, 39));
    EXPECT_TRUE(MergedAs(sheet, 5, 12, 5, 39));
    EXPECT_EQ(sheet.columnWidth(4), 2.0);
    EXPECT_EQ(sheet.columnWidth(39), 2.0);
    EXPECT_FALSE(sheet.columnWidth(3).has_value());
    Readback file(r.path);
    EXPECT_EQ(file.text(0, 5, 3), u"Ali Veli / 123");
    EXPECT_EQ(file.text(0, 5, 12), u"B");
}

// A data row has no sheet to go to until a title has started one. The writer must skip it without
// failing, and the book then ends with no sheets at all.
TEST_F(ExcelFrame, RowsBeforeAnyTitleArePassedOver)
{
    FrameModel row = Frame("TYGSFrame", {{"SchoolNameText", u"Okul"}});
    const std::vector<FrameModel> page = {row};
    const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(page), harness.host());
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.book->sheetCount(), 0U);
}

} // namespace
} // namespace zembrik
