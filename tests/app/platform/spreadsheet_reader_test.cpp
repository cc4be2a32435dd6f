// The readers on files from independent writers (openpyxl, xlwt) and on
// hostile files made from them.

#include "platform/spreadsheet_formats.h"
#include "platform/spreadsheet_reader.h"

#include "workbook_test_support.h"

#include <gtest/gtest.h>

namespace {

using zembrik::ReadCell;
using namespace zembrik::test;
using Kind = ReadCell::Kind;

// The fixture files are made once for the whole suite and shared through static members. The tests
// just read them, so their order does not matter.
class SpreadsheetReader : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id in the name keeps test processes that run at the same time apart. A
        // folder left by an earlier process with the same id is cleared first, so no stale fixture
        // can stand in for a new one.
        folder_ = std::filesystem::temp_directory_path() / ("zembrik_reader_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        // The outcome is kept as a flag here; SetUp asserts it, so that each test fails with the
        // reason before its body runs, not with puzzling missing files.
        fixturesMade_ =
            RunCommand(Python() + " " + Script("make_reader_fixtures.py") + " " + Quoted(folder_)).exitCode == 0;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
    void SetUp() override { ASSERT_TRUE(fixturesMade_) << "the fixture writers (openpyxl, xlwt) did not run"; }

    static std::filesystem::path folder_;
    static bool fixturesMade_;
};

std::filesystem::path SpreadsheetReader::folder_;
bool SpreadsheetReader::fixturesMade_ = false;

// One expected cell, with row and column counted from 1. The text counts for Kind::Text and the
// number for Kind::Number; for the other kinds the kind alone is compared.
struct Expected {
    int row, col;
    Kind kind;
    std::u16string text;
    double number = 0;
};

// Checks the listed cells and no others: a cell left out of the list goes unnoticed, which is why
// cells expected to be empty are listed too. The failure message gives row and column.
void ExpectCells(zembrik::SpreadsheetReader& reader, int sheet, const std::vector<Expected>& cells)
{
    for (const auto& e : cells) {
        ReadCell c = reader.cell(sheet, e.row, e.col);
        EXPECT_EQ(c.kind, e.kind) << e.row << "," << e.col;
        if (e.kind == Kind::Text) {
            EXPECT_EQ(c.text, e.text) << e.row << "," << e.col;
        } else if (e.kind == Kind::Number) {
            // The comparison is exact, with no tolerance: a value such as 1e-300 has to come back
            // as the same double.
            EXPECT_EQ(c.number, e.number) << e.row << "," << e.col;
        }
    }
}

TEST_F(SpreadsheetReader, XlsxFromAnotherWriter)
{
    auto opened = zembrik::OpenSpreadsheet(folder_ / "openpyxl.xlsx");
    ASSERT_TRUE(opened.reader) << opened.error;
    // The reference points into opened, which owns the reader, so opened must stay alive for the
    // rest of the test.
    auto& r = *opened.reader;
    ASSERT_EQ(r.sheetCount(), 2); // the chart sheet between them holds no cells
    EXPECT_EQ(r.sheetName(0), u"Birinci");
    EXPECT_EQ(r.sheetName(1), u"İkinci");
    EXPECT_EQ(r.activeSheet(), 1);
    // openSheet returns the error text, and an empty string means success.
    EXPECT_EQ(r.openSheet(0), "");
    EXPECT_EQ(r.extent(0).rows, 3);
    EXPECT_EQ(r.extent(0).cols, 6); // the formula in G1 has no cached value
    ExpectCells(r, 0,
                {
                    {1, 1, Kind::Text, u"metin"},
                    {1, 2, Kind::Number, u"", 42},
                    {1, 3, Kind::Number, u"", 3.25},
                    {1, 4, Kind::Other, u""},            // boolean
                    {1, 5, Kind::Other, u""},            // date and time
                    {1, 6, Kind::Other, u""},            // time
                    {1, 7, Kind::Empty, u""},            // formula without a cached value
                    {2, 1, Kind::Text, u"Kalın yazı A"}, // rich runs joined, phonetic run left out
                    {2, 2, Kind::Text, u"A ve _x0041_"},
                    {2, 3, Kind::Number, u"", -7.5},
                    {3, 1, Kind::Text, u"Şçöğüı İ"},
                    {3, 3, Kind::Number, u"", 1e-300},
                    {4, 1, Kind::Empty, u""},
                });
    // Sheet 1 is read with no openSheet call before it, so cell() has to load a sheet on demand.
    // Its furthest cell is row 9, column 4, which the extent below repeats.
    ExpectCells(r, 1, {{5, 2, Kind::Text, u"ikinci sayfa"}, {9, 4, Kind::Number, u"", 9}});
    EXPECT_EQ(r.extent(1).rows, 9);
    EXPECT_EQ(r.extent(1).cols, 4);
    // Outside the sheet or the workbook: nothing, and no crash.
    EXPECT_EQ(r.cell(0, 0, 1).kind, Kind::Empty);
    // Column 20000 lies past the 16384 columns an .xlsx sheet can have.
    EXPECT_EQ(r.cell(0, 1, 20000).kind, Kind::Empty);
    EXPECT_EQ(r.cell(7, 1, 1).kind, Kind::Empty);
    // Where cell() answers a bad sheet index with an empty cell, openSheet has to answer it with
    // an error text.
    EXPECT_FALSE(r.openSheet(7).empty());
}

TEST_F(SpreadsheetReader, XlsFromAnotherWriter)
{
    auto opened = zembrik::OpenSpreadsheet(folder_ / "xlwt.xls");
    ASSERT_TRUE(opened.reader) << opened.error;
    auto& r = *opened.reader;
    ASSERT_EQ(r.sheetCount(), 2);
    EXPECT_EQ(r.sheetName(0), u"Sayfa");
    EXPECT_EQ(r.sheetName(1), u"Öteki");
    EXPECT_EQ(r.activeSheet(), 0); // the format's reader gives none: the first
    ExpectCells(r, 0,
                {
                    {1, 1, Kind::Text, u"metin"},
                    {1, 2, Kind::Number, u"", 42},
                    {1, 3, Kind::Number, u"", 3.25},
                    {1, 5, Kind::Other, u""}, // date
                    {3, 1, Kind::Text, u"Şçöğüı İ"},
                    {2, 1, Kind::Empty, u""},
                });
    EXPECT_EQ(r.extent(0).rows, 3);
    ExpectCells(r, 1, {{4, 2, Kind::Text, u"öteki"}});
}

TEST_F(SpreadsheetReader, HostileFilesGiveClearErrors)
{
    struct Case {
        const char* file;
        const char* error;  // a part of the error
        // Decides which call must fail. When true, OpenSpreadsheet gives no reader; when false,
        // opening succeeds and the damage comes to light in openSheet(0).
        bool atOpen = true; // else when the first sheet is read
    } cases[] = {
        {"truncated.xlsx", "damaged"},
        {"truncated.xls", "damaged"},
        {"no_workbook.xlsx", "not a workbook (no workbook part)"},
        {"not_a_workbook.xlsx", "not a workbook"},
        {"encrypted.xlsx", "password-protected"},
        {"outside_package.xlsx", "no worksheet"},
        {"bad_xml.xlsx", "xl/worksheets/sheet1.xml, line 1: damaged", false},
        {"string_index.xlsx", "shared string index out of range", false},
        {"beyond_columns.xlsx", "beyond the sheet's limits", false},
        {"beyond_rows.xlsx", "beyond the sheet's limits", false},
        {"doctype.xlsx", "document type declaration", false},
        {"zip_bomb.xlsx", "too large when unpacked", false},
        {"strings_bomb.xlsx", "xl/sharedStrings.xml: too large when unpacked"},
    };
    for (const auto& c : cases) {
        const auto path = folder_ / "hostile" / c.file;
        auto opened = zembrik::OpenSpreadsheet(path);
        std::string error = opened.error;
        if (!c.atOpen) {
            // Fatal, because the next line uses the reader.
            ASSERT_TRUE(opened.reader) << c.file << ": " << opened.error;
            error = opened.reader->openSheet(0);
            // After a failed openSheet the sheet has to look empty, even if some rows came before
            // the damage.
            EXPECT_EQ(opened.reader->extent(0).rows, 0) << c.file; // nothing half read
            EXPECT_EQ(opened.reader->cell(0, 1, 1).kind, Kind::Empty) << c.file;
        } else {
            EXPECT_FALSE(opened.reader) << c.file;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
        // rfind with position 0 can match at the start only, so this asks whether the error begins
        // with the path.
        EXPECT_EQ(error.rfind(path.string(), 0), 0u) << c.file << ": " << error; // names the file
    }
}

TEST(SpreadsheetReaderInput, FromBytesAndCaps)
{
    // The second argument is the name the errors begin with, in the place a path has for files.
    auto none = zembrik::OpenSpreadsheetBytes("", "empty");
    EXPECT_EQ(none.error, "empty: not a workbook");
    // One byte over the cap. The bytes are no workbook either, yet the expected error is the size,
    // so the size has to be judged before the content.
    auto big = zembrik::OpenSpreadsheetBytes(std::string(zembrik::kMaxSpreadsheetFileBytes + 1, 'P'), "big");
    EXPECT_EQ(big.error, "big: too large");
    auto missing = zembrik::OpenSpreadsheet("/nonexistent/x.xlsx");
    EXPECT_NE(missing.error.find("/nonexistent/x.xlsx: cannot be opened"), std::string::npos) << missing.error;
}

TEST(SpreadsheetReaderInput, AnXlsFileThatMakesFreeXlReadPastItsBufferIsDamaged)
{
    // Found by fuzzing; the reader runs FreeXL in a child process.
    const std::filesystem::path file = std::filesystem::path(ZEMBRIK_FIXTURES_DIR) / "spreadsheets/freexl_overread.xls";
    // The damage has to be reported at opening, as an ordinary error, and the test process has to
    // survive it.
    auto opened = zembrik::OpenSpreadsheet(file);
    EXPECT_FALSE(opened.reader);
    EXPECT_NE(opened.error.find("damaged"), std::string::npos) << opened.error;
}

TEST(SpreadsheetReaderInput, EscapesDecoded)
{
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"_x0041_", u"A"},     {u"_x005F_x0041_", u"_x0041_"}, {u"a_x000D_b", u"a\rb"}, {u"_x00e9__x00E9_", u"éé"},
        {u"_x004_", u"_x004_"}, {u"_xGGGG_", u"_xGGGG_"},       {u"x0041_", u"x0041_"},  {u"_x0041", u"_x0041"},
    };
    // An escape is _x, four hex digits of either case and a closing underscore; anything short of
    // that stays as it is. Decoding is a single pass: _x005F_ gives an underscore, and the _x0041_
    // which then stands in the result is not decoded again to A.
    for (const auto& c : cases) EXPECT_EQ(zembrik::DecodeXlsxEscapes(c.in), c.out);
}

} // namespace
