// Section header sheets: the sheet each title block starts by its section
// kind, and the save cadence that runs with them.

#include "sheet_fixtures.h"

#include "exports/common/sheet_cells.h"
#include "exports/excel_institution/report_workbooks.h"
#include "exports/excel_institution/section_sheets.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zembrik {
namespace {

using test::IsEmpty;
using test::Merged;
using test::TextAt;

struct OwnedExam {
    Exam* exam = NewExam();
    explicit OwnedExam(std::initializer_list<int> subsections, int evaluation = 0)
    {
        exam->Evaluation = static_cast<std::int8_t>(evaluation);
        for (int n : subsections) {
            Section* s = AppendSection(exam, NewSection());
            for (int k = 0; k < n; ++k) AppendSubSect(s, NewSubSect());
        }
    }
    ~OwnedExam() { FreeExam(exam); }
    OwnedExam(const OwnedExam&) = delete;
    OwnedExam& operator=(const OwnedExam&) = delete;
};

FrameModel Header(int kind, std::u16string examName = u"Deneme 3", std::u16string schoolClass = u"Okul / 7A",
                  std::u16string header = u"Başlık")
{
    FrameModel f = test::MakeFrame("TReportsHdrFrm", {{"Header", header},
                                                      {"StaticText1", u"Sınav"},
                                                      {"ExamName", examName},
                                                      {"StaticText3", u"Tarih"},
                                                      {"ExamDate", u"05.03.2024"},
                                                      {"StaticText2", u"Okul/Şube"},
                                                      {"SchoolClassName", schoolClass},
                                                      {"StaticText4", u"Öğretmen"},
                                                      {"TeacherName", u"Ayşe Kaya"}});
    f.fields.Kind = kind;
    return f;
}

TEST(SectionSheets, ScoresSectionSpansTheLessonColumnsAndKeepsItsLabelBlocks)
{
    OwnedExam three({2, 0, 1});
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    x.exam = three.exam;
    WriteSectionHeaderSheet(x, Header(14, u"Deneme", u"Kurum Adı"));
    ASSERT_EQ(book.sheetCount(), 1u);
    const Worksheet& s = book.sheet(0);
    EXPECT_EQ(x.sheet, &book.sheet(0));
    EXPECT_EQ(x.lessonCols, 6);
    EXPECT_EQ(x.lastCol, 17);
    EXPECT_EQ(x.firstCol, 1);
    EXPECT_EQ(x.row, 6);
    EXPECT_EQ(s.name(), u"Kurum Adı");
    EXPECT_DOUBLE_EQ(s.margins().left, 0.6);
    EXPECT_DOUBLE_EQ(s.margins().top, 0.8);
    EXPECT_DOUBLE_EQ(s.margins().right, 0.1);
    // The title spans the section; the label blocks end at 16 whatever it is.
    EXPECT_TRUE(Merged(s, 1, 1, 1, 17));
    EXPECT_EQ(TextAt(s, 1, 1), u"Başlık");
    EXPECT_TRUE(s.style(1, 1).bold);
    EXPECT_EQ(s.style(1, 1).fontSize, 12);
    EXPECT_EQ(s.style(1, 1).horizontal, HorizontalAlignment::Center);
    for (int row : {3, 4}) {
        EXPECT_TRUE(Merged(s, row, 1, row, 2));
        EXPECT_TRUE(Merged(s, row, 3, row, 11));
        EXPECT_TRUE(Merged(s, row, 12, row, 13));
        EXPECT_TRUE(Merged(s, row, 14, row, 16));
        EXPECT_TRUE(s.style(row, 1).bold);
        EXPECT_FALSE(s.style(row, 3).bold);
        EXPECT_TRUE(s.style(row, 12).bold);
        EXPECT_EQ(s.style(row, 12).horizontal, HorizontalAlignment::Right);
    }
    EXPECT_EQ(TextAt(s, 3, 1), u"Sınav");
    EXPECT_EQ(TextAt(s, 3, 3), u"Deneme");
    EXPECT_EQ(TextAt(s, 3, 12), u"Tarih");
    // A date stays text.
    EXPECT_EQ(TextAt(s, 3, 14), u"05.03.2024");
    EXPECT_EQ(TextAt(s, 4, 1), u"Okul/Şube");
    EXPECT_EQ(TextAt(s, 4, 3), u"Kurum Adı");
    EXPECT_EQ(TextAt(s, 4, 12), u"Öğretmen");
    EXPECT_EQ(TextAt(s, 4, 14), u"Ayşe Kaya");
    EXPECT_EQ(s.style(5, 1).fontName, "Verdana");
    EXPECT_EQ(s.defaultRowHeight(), 15);

    // The YGS format fixes the last column; the lesson count is still worked out.
    OwnedExam ygs({1, 1, 1, 1}, 2);
    x.exam = ygs.exam;
    WriteSectionHeaderSheet(x, Header(14));
    EXPECT_EQ(x.lastCol, 19);
    EXPECT_EQ(x.lessonCols, 8);
    EXPECT_TRUE(Merged(book.sheet(1), 1, 1, 1, 19));
    // No exam: the lesson count stays and sets the last column.
    x.exam = nullptr;
    WriteSectionHeaderSheet(x, Header(14));
    EXPECT_EQ(x.lessonCols, 8);
    EXPECT_EQ(x.lastCol, 19);
}

// The list's figures leave its columns narrow; the date above them still
// prints whole once the workbook is set up for printing.
TEST(SectionSheets, TheDateBlockKeepsRoomForItsWholeText)
{
    OwnedExam three({2, 0, 1});
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    x.exam = three.exam;
    FrameModel title = Header(14);
    title.item("ExamDate")->caption = u"23.11.2023 22:13:20";
    WriteSectionHeaderSheet(x, title);
    Worksheet& s = book.sheet(0);
    for (int c = 12; c <= 17; ++c) s.column(c).setColumnWidth(3);
    s.cell(6, 17).setNumber(8.5);
    SetUpPrinting(book);
    ASSERT_TRUE(Merged(s, 3, 14, 3, 16));
    // A column is as wide as so many digits: the block holds the date's 14.
    double digits = 0;
    for (int c = 14; c <= 16; ++c) digits += s.columnWidth(c).value_or(0);
    EXPECT_GE(digits, 14.0);
    // Only the block's last column grows.
    EXPECT_EQ(s.columnWidth(14), 3);
    EXPECT_EQ(s.columnWidth(15), 3);
}

TEST(SectionSheets, StatisticsAndDifficultySectionsTakeTenColumns)
{
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    x.lessonCols = 4;
    WriteSectionHeaderSheet(x, Header(6));
    const Worksheet& stats = book.sheet(0);
    EXPECT_EQ(x.lastCol, 10);
    EXPECT_EQ(x.lessonCols, 4);
    EXPECT_EQ(x.row, 5);
    EXPECT_EQ(stats.name(), u"Deneme 3 7A");
    EXPECT_DOUBLE_EQ(stats.margins().left, 0.4);
    EXPECT_DOUBLE_EQ(stats.margins().right, 0.14);
    EXPECT_TRUE(Merged(stats, 1, 1, 1, 10));
    for (const CellArea& a : {CellArea{3, 1, 3, 2}, CellArea{3, 3, 3, 5}, CellArea{3, 6, 3, 7}, CellArea{3, 8, 3, 10},
                              CellArea{4, 8, 4, 10}})
        EXPECT_TRUE(Merged(stats, a.firstRow, a.firstCol, a.lastRow, a.lastCol));
    EXPECT_EQ(TextAt(stats, 4, 3), u"Okul / 7A");

    WriteSectionHeaderSheet(x, Header(10, u"Zorluk"));
    const Worksheet& diff = book.sheet(1);
    EXPECT_EQ(diff.name(), u"Zorluk");
    EXPECT_EQ(x.row, 5);
    const double widths[] = {12.3, 18, 5, 5, 5, 5, 5, 5, 16.71, 6.72};
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(diff.columnWidth(c), widths[c - 1]) << c;
    // The first label stands alone in column 1.
    EXPECT_EQ(TextAt(diff, 3, 1), u"Sınav");
    EXPECT_TRUE(diff.style(3, 1).bold);
    for (const CellArea& m : diff.merges()) EXPECT_FALSE(m.contains(3, 1) && m.firstRow == 3);
    EXPECT_TRUE(Merged(diff, 3, 2, 3, 5));
    EXPECT_TRUE(Merged(diff, 3, 6, 3, 8));
    EXPECT_TRUE(Merged(diff, 4, 9, 4, 10));
    EXPECT_DOUBLE_EQ(diff.margins().left, PageMargins{}.left);
}

// A sheet is named after what it holds, never "-" (no school or class):
// the school, the exam and class, the exam, else the section's title; the
// name is one a spreadsheet takes (31 units, no [ ] : * ? / \, unique).
TEST(SectionSheets, SheetsAreNamedAfterWhatTheyHoldAndSpreadsheetsTakeTheNames)
{
    Workbook book(u"Sayfa");
    SheetExport x = test::ExportInto(book, false);
    struct Case {
        int kind;
        std::u16string exam, schoolClass, header, name;
    };
    const std::u16string longSchool = u"Cumhuriyet Anadolu Lisesi ve Fen Lisesi Kampüsü";
    const Case cases[] = {
        {14, u"Deneme", u"-", u"Kurum Puan Listesi", u"Kurum Puan Listesi"}, // the institution
        {14, u"Deneme", u"Yunus Emre Ortaokulu", u"Başlık", u"Yunus Emre Ortaokulu"},
        {6, u"Deneme", u"- / -", u"Sınav İstatistikleri", u"Sınav İstatistikleri"},
        {6, u"Deneme", u"Kurum", u"İstatistik", u"İstatistik"}, // no slash
        {10, u"A:B", u"-", u"Zorluk", u"A_B"},                  // "_" for ":"
        {10, u"Tekrar", u"-", u"Zorluk", u"Tekrar"},
        {10, u"Tekrar", u"-", u"Zorluk", u"Tekrar (2)"},            // taken
        {14, u"", longSchool, u"Başlık", longSchool.substr(0, 31)}, // cut to 31
        {14, u"", u"-", u"-", u"Sayfa"},                            // nothing to name it by: the book's
        {10, u"[Deneme]/2", u"-", u"Zorluk", u"_Deneme__2"},
    };
    for (const Case& c : cases) WriteSectionHeaderSheet(x, Header(c.kind, c.exam, c.schoolClass, c.header));
    ASSERT_EQ(book.sheetCount(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::u16string& name = book.sheet(k).name();
        if (cases[k].name == u"Sayfa")
            EXPECT_TRUE(name.starts_with(u"Sayfa") && name.size() > 5) << k;
        else
            EXPECT_EQ(name, cases[k].name) << k;
        EXPECT_LE(name.size(), 31u);
        EXPECT_EQ(name.find_first_of(u"[]:*?/\\"), std::u16string::npos);
        EXPECT_NE(name, u"-");
    }
}

TEST(InstitutionWalk, FramesGoToTheWriterOfTheirClassOnceASheetExists)
{
    std::vector<FrameModel> frames;
    frames.push_back(test::MakeFrame("TScoresFrame", {{"StNoText", u"7"}})); // no sheet yet
    frames.push_back(Header(10));
    frames.push_back(test::MakeFrame("TItemsFrame", {{"Header", u"Madde"}})); // of no known class
    frames.push_back(test::MakeFrame("TQuestionDifficultyHeaderFrame", {{"OuestionsText", u"Sıralama"}}));
    std::vector<const FrameModel*> page;
    page.reserve(frames.size());
    for (const FrameModel& f : frames) page.push_back(&f);
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    WalkInstitutionFrames(x, page);
    ASSERT_EQ(book.sheetCount(), 1u);
    const Worksheet& s = book.sheet(0);
    EXPECT_EQ(x.row, 7);
    EXPECT_EQ(TextAt(s, 6, 1), u"Sıralama");
    const CellArea used = s.usedArea();
    for (int r = used.firstRow; r <= used.lastRow; ++r)
        for (int c = used.firstCol; c <= used.lastCol; ++c) {
            EXPECT_NE(TextAt(s, r, c), u"Madde");
            EXPECT_NE(test::IntAt(s, r, c), std::optional<std::int32_t>(7));
        }
}

TEST(SectionSheets, TitleBlocksLeaveTheFileToTheEndOfTheExport)
{
    // Saving the whole workbook at every tenth title made long exports
    // quadratic and left partial files behind a later failure.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Workbook book;
    SheetExport x = test::ExportInto(book, false);
    x.path = std::filesystem::path(dir.path().toStdString()) / "log" / "r.xlsx";
    for (int k = 1; k <= 21; ++k) {
        WriteSectionHeaderSheet(x, Header(10));
        ASSERT_FALSE(std::filesystem::exists(x.path)) << k;
    }
    EXPECT_EQ(book.sheetCount(), 21u);
}

} // namespace
} // namespace zembrik
