// The workbook written to .xlsx and read back: by our reader, and by
// independent readers (openpyxl, zipfile with the drawing XML, PIL's font
// measure, LibreOffice).

#include "model/utf.h"
#include "platform/export_worker.h"
#include "platform/spreadsheet_reader.h"
#include "platform/text_measurer.h"
#include "platform/workbook.h"

#include "support/temp_dir.h"
#include "support/turkish_locale.h"
#include "workbook_test_support.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>

namespace {

using zembrik::CellArea;
using zembrik::CellStyle;
using zembrik::ExportCancelled;
using zembrik::ExportProgress;
using zembrik::PageSetup;
using zembrik::ReadCell;
using zembrik::RunExportOnWindow;
using zembrik::TextMeasurer;
using zembrik::Utf8ToUtf16;
using zembrik::Workbook;
using zembrik::Worksheet;
using namespace zembrik::test;

// Searches the dump's cell list, where rows and columns count from 1. A cell the dump does not
// list gives an empty object, whose fields then read as empty strings, zeros and false.
QJsonObject CellAt(const QJsonObject& sheet, int row, int col)
{
    for (const auto& v : sheet["cells"].toArray()) {
        QJsonObject c = v.toObject();
        if (c["row"].toInt() == row && c["col"].toInt() == col) return c;
    }
    return {};
}

// A width entry covers a run of columns from min to max, so the column is looked up by range. When
// no entry covers it the result is -1, which ExpectFileWidth cannot take for a real width.
double WidthOf(const QJsonObject& sheet, int col)
{
    for (const auto& v : sheet["widths"].toArray()) {
        QJsonObject w = v.toObject();
        if (w["min"].toInt() <= col && col <= w["max"].toInt()) return w["width"].toDouble();
    }
    return -1;
}

// The file holds a column width in whole pixels with the cell padding added
// (5 pixels of 7).
void ExpectFileWidth(double inFile, double characters)
{
    // The padding is 5/7, about 0.71, and rounding to whole pixels shifts the sum a little. A
    // width of 22.5 characters may thus stand in the file as anything from 23.1 to 23.3.
    EXPECT_GE(inFile, characters + 0.6);
    EXPECT_LE(inFile, characters + 0.8);
}

class WorkbookFile : public ::testing::Test {
protected:
    void SetUp() override { EnsureGuiApplication(); }
    // The tests save under bare names such as values.xlsx and then look for the file in
    // dir.path(), so they rely on this folder being the current directory while dir lives.
    TempWorkDir dir;
};

// One value to write and the kind of cell a reader should then report. The kind need not follow
// from the value's type: the numbers that are not finite are expected back as empty cells.
struct ValueCase {
    const char* what;
    std::u16string text; // a text when not empty, else the number
    double number = 0;
    bool integer = false;
    ReadCell::Kind kind = ReadCell::Kind::Text;
};

// Writing and checking both walk this list in order, and case i sits in row i + 1, so cases can be
// added anywhere without touching the loops.
const std::vector<ValueCase>& ValueCases()
{
    // Static, because a reference to it is returned.
    static const std::vector<ValueCase> cases = {
        {"formula-like", u"=1+1"},
        {"plus", u"+A1"},
        {"minus", u"-2"},
        {"at", u"@SUM(A1)"},
        {"literal escape", u"_x0041_"},
        {"control character", u"a\u0001b"},
        {"Turkish and beyond", u"Şçöğüı İ ✓ 😀"},
        {"two lines", u"satır 1\nsatır 2"},
        {"blanks kept", u"  iki boşluk "},
        {"integer", u"", -2147483647.0 - 1, true, ReadCell::Kind::Number},
        {"fraction", u"", 0.1, false, ReadCell::Kind::Number},
        {"large", u"", 1e300, false, ReadCell::Kind::Number},
        {"negative", u"", -2.5, false, ReadCell::Kind::Number},
        {"not a number", u"", std::numeric_limits<double>::quiet_NaN(), false, ReadCell::Kind::Empty},
        {"infinite", u"", -std::numeric_limits<double>::infinity(), false, ReadCell::Kind::Empty},
    };
    return cases;
}

// Puts each case in column 2 of its own row through the setter that suits it. An empty text means
// a number, so an empty string cannot be a case of its own.
void WriteValueCases(Worksheet& s)
{
    int row = 1;
    for (const auto& c : ValueCases()) {
        if (!c.text.empty()) {
            s.cell(row, 2).setText(c.text);
        } else if (c.integer) {
            // The case value -2147483647.0 - 1 is the smallest 32-bit integer; it is held exactly
            // in a double, so the cast loses nothing.
            s.cell(row, 2).setInteger(static_cast<std::int32_t>(c.number));
        } else {
            s.cell(row, 2).setNumber(c.number);
        }
        ++row;
    }
}

TEST_F(WorkbookFile, ValuesComeBackThroughOurReader)
{
    Workbook book;
    WriteValueCases(book.addWorksheet());
    ASSERT_TRUE(book.save("values.xlsx"));

    auto opened = zembrik::OpenSpreadsheet("values.xlsx");
    ASSERT_TRUE(opened.reader) << opened.error;
    int row = 1;
    for (const auto& c : ValueCases()) {
        // Sheets count from 0 in the reader, rows and columns from 1.
        ReadCell cell = opened.reader->cell(0, row++, 2);
        EXPECT_EQ(cell.kind, c.kind) << c.what;
        if (c.kind == ReadCell::Kind::Text) {
            EXPECT_EQ(cell.text, c.text) << c.what;
        } else if (c.kind == ReadCell::Kind::Number) {
            EXPECT_EQ(cell.number, c.number) << c.what;
        }
    }
}

TEST_F(WorkbookFile, ValuesAsAnIndependentReaderSeesThem)
{
    Workbook book;
    WriteValueCases(book.addWorksheet());
    ASSERT_TRUE(book.save("values.xlsx"));
    // The dump comes from a reader that shares no code with ours, so an error made alike in our
    // writing and our reading would still show here.
    const QJsonObject dump = IndependentDump(dir.path() / "values.xlsx");
    ASSERT_FALSE(dump.isEmpty()) << "openpyxl could not read the file";
    const QJsonObject sheet = dump["sheets"].toArray()[0].toObject();
    int row = 1;
    for (const auto& c : ValueCases()) {
        QJsonObject cell = CellAt(sheet, row++, 2);
        switch (c.kind) {
        case ReadCell::Kind::Text:
            EXPECT_EQ(cell["kind"].toString(), "text") << c.what;
            EXPECT_EQ(cell["type"].toString(), "s") << c.what;    // never a formula
            if (c.text.find(u'\u0001') == std::u16string::npos) { // openpyxl keeps escapes of control characters
                EXPECT_EQ(cell["value"].toString().toStdU16String(), c.text) << c.what;
            }
            break;
        case ReadCell::Kind::Number:
            EXPECT_EQ(cell["kind"].toString(), "number") << c.what;
            EXPECT_EQ(cell["value"].toDouble(), c.number) << c.what;
            break;
        // The not-a-number and infinite cases: the file may leave the cell out or keep it without
        // a value, and either is accepted.
        default:
            EXPECT_TRUE(cell.isEmpty() || cell["kind"].toString() == "none") << c.what;
        }
    }
}

TEST_F(WorkbookFile, LooksLayoutAndNamesAsAnIndependentReaderSeesThem)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    ASSERT_TRUE(s.setName(u"Öğrenci Listesi"));
    s.cell(1, 1).setText(u"Başlık").setFontName(u"Verdana").setFontSize(14).setBold(true).setFontColor(0x1F4E79);
    // The corners are given as bottom left and top right; the range is still A1:C3, as the merge
    // list below shows. The alignment -4108 reaches the title in A1 too, which is read back as
    // centred both ways.
    s.range(3, 1, 1, 3).merge().setHorizontalAlignment(-4108).setVerticalAlignment(-4108);
    s.range(2, 5, 3, 6).merge();
    // The two blocks share the cell F3. Rows 2-3 of columns E-F and rows 3-4 of columns F-G give
    // the common block E2:G4.
    s.range(3, 6, 4, 7).merge(); // touches the one before: both become one
    // In this row -4131 is read back as left, -4160 as top and -4152 as right.
    s.cell(5, 1).setText(u"sol").setHorizontalAlignment(-4131).setVerticalAlignment(-4160).setItalic(true);
    s.cell(5, 2).setText(u"sağ").setHorizontalAlignment(-4152).setVerticalAlignment(-4107);
    s.cell(5, 3).setText(u"uzun metin").setWrapText(true).setShrinkToFit(false);
    s.cell(5, 4).setText(u"sığdır").setShrinkToFit(true);
    // A setter on a range acts on every cell in it; the check below takes the opposite corners A6
    // and B7, and both must hold fill, borders and the 3.
    s.range(6, 1, 7, 2).setFillColor(0xFFEB9C).setBorder(true).setInteger(3);
    s.column(4).setColumnWidth(22.5);
    s.range(6, 1, 6, 1).setRowHeight(31.5);
    s.cell(9, 3).select();
    s.margins() = {0.25, 0.5, 0.75, 1.0};
    Worksheet& second = book.addWorksheet();
    // A height for all cells is kept as the sheet's default height, not as an entry for each row.
    second.allCells().setRowHeight(18);
    second.cell(1, 1).setText(u"ikinci");
    ASSERT_TRUE(book.save("looks.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "looks.xlsx");
    ASSERT_FALSE(dump.isEmpty()) << "openpyxl could not read the file";
    EXPECT_EQ(dump["active"].toInt(), 0);
    const QJsonArray sheets = dump["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject sh = sheets[0].toObject();
    EXPECT_EQ(sh["name"].toString(), QStringLiteral("Öğrenci Listesi"));
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Sheet1"); // the first free default name

    const QJsonObject title = CellAt(sh, 1, 1);
    EXPECT_EQ(title["font"].toString(), "Verdana");
    EXPECT_EQ(title["size"].toDouble(), 14);
    EXPECT_TRUE(title["bold"].toBool());
    EXPECT_FALSE(title["italic"].toBool());
    EXPECT_EQ(title["color"].toString(), "1F4E79");
    EXPECT_EQ(title["horizontal"].toString(), "center");
    EXPECT_EQ(title["vertical"].toString(), "center");

    // Two entries from three merges.
    EXPECT_EQ(sh["merges"].toArray(), (QJsonArray{"A1:C3", "E2:G4"}));

    // What row 5 should look like, column by column. A null horizontal must be null in the dump as
    // well, while a null vertical means that it is not compared.
    struct Align {
        int col;
        const char* horizontal;
        QJsonValue vertical;
        bool wrap, shrink, italic;
    } aligns[] = {{1, "left", "top", false, false, true},
                  {2, "right", QJsonValue(), false, false, false},
                  {3, nullptr, QJsonValue(), true, false, false},
                  {4, nullptr, QJsonValue(), false, true, false}};
    for (const auto& a : aligns) {
        QJsonObject c = CellAt(sh, 5, a.col);
        EXPECT_EQ(c["horizontal"], a.horizontal ? QJsonValue(a.horizontal) : QJsonValue()) << a.col;
        if (!a.vertical.isNull()) {
            EXPECT_EQ(c["vertical"], a.vertical) << a.col;
        }
        EXPECT_EQ(c["wrap"].toBool(), a.wrap) << a.col;
        EXPECT_EQ(c["shrink"].toBool(), a.shrink) << a.col;
        EXPECT_EQ(c["italic"].toBool(), a.italic) << a.col;
    }
    for (auto [r, c] : {std::pair{6, 1}, {7, 2}}) {
        QJsonObject cell = CellAt(sh, r, c);
        EXPECT_EQ(cell["fill"].toString(), "FFEB9C");
        EXPECT_EQ(cell["border"].toArray(), (QJsonArray{"thin", "thin", "thin", "thin"}));
        EXPECT_EQ(cell["value"].toInt(), 3);
    }
    // A cell outside the bordered range has no border at its side, so the borders did not spread.
    EXPECT_TRUE(CellAt(sh, 5, 1)["border"].toArray()[0].isNull());

    ExpectFileWidth(WidthOf(sh, 4), 22.5);
    EXPECT_EQ(sh["heights"].toObject()["6"].toDouble(), 31.5);
    EXPECT_EQ(sheets[1].toObject()["defaultHeight"].toDouble(), 18);
    EXPECT_EQ(sh["margins"].toArray(), (QJsonArray{0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(sh["selection"].toString(), "C9");
}

// A wrapped text takes the height of its lines, so it does not run over
// the next row; an unwrapped one or one that fits keeps the row's height.
TEST_F(WorkbookFile, RowsTakeTheHeightOfTheirWrappedTexts)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    // 15 is the height the rows below should keep unless their wrapped text needs more.
    s.allCells().setFontName(u"Verdana").setFontSize(10).setRowHeight(15);
    s.column(1).setColumnWidth(8);
    s.column(6).setColumnWidth(40);
    s.cell(1, 1).setText(u"24.00 [0.00]").setWrapText(true);
    s.cell(2, 1).setText(u"24.00 [0.00]");                      // not wrapped
    s.cell(3, 6).setText(u"PUAN (ORTALAMA)").setWrapText(true); // fits its width
    // Three rows of a merged block share the lines; the last row grows.
    s.range(4, 1, 6, 1).merge().setWrapText(true);
    s.cell(4, 1).setText(u"Okul Sıra / Toplam - Genel Sıra / Toplam - Okul Sıra / Toplam");
    // Across merged columns the text has their whole width.
    s.range(7, 1, 7, 6).merge().setWrapText(true);
    s.cell(7, 1).setText(u"Okul Sıra / Toplam - Genel Sıra / Toplam");
    s.cell(8, 1).setText(u"kalın").setWrapText(true);
    s.range(8, 1, 8, 1).setRowHeight(40); // a row set higher stays so
    ASSERT_TRUE(book.save("wrapped.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "wrapped.xlsx");
    ASSERT_FALSE(dump.isEmpty()) << "openpyxl could not read the file";
    const QJsonObject sh = dump["sheets"].toArray()[0].toObject();
    const QJsonObject heights = sh["heights"].toObject();
    // Rows that keep the default height may have no entry of their own in the dump, and for those
    // the 15 set for the whole sheet is taken.
    const auto height = [&](int r) {
        return heights.contains(QString::number(r)) ? heights[QString::number(r)].toDouble() : 15.0;
    };
    // Two lines of 10 pt need more than 24 pt; three would need 36.
    EXPECT_GE(height(1), 24);
    EXPECT_LT(height(1), 36);
    EXPECT_EQ(height(2), 15);
    EXPECT_EQ(height(3), 15);
    EXPECT_EQ(height(4), 15);
    EXPECT_EQ(height(5), 15);
    // At least six lines of 12 pt make 72 pt for the block. Rows 4 and 5 stay at 15 each, so row 6
    // alone has to grow beyond 42.
    EXPECT_GT(height(4) + height(5) + height(6), 6 * 12.0);
    // Column 6 alone is 40 characters wide, so over the whole merge the text needs one line;
    // measured against column 1, with its 8 characters, it would have needed several.
    EXPECT_EQ(height(7), 15);
    EXPECT_EQ(height(8), 40);
}

TEST_F(WorkbookFile, PicturesSitAtTheSelectedCellAtTheirPixelSize)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A red line through the middle leaves the corners white, and the corner's alpha is what the
    // test reads later.
    for (int x = 10; x < 30; ++x) image.setPixel(x, 10, qRgb(200, 0, 0));

    Workbook book;
    Worksheet& s = book.addWorksheet();
    // addPicture takes no position: it uses the cell selected at the time, so select() has to come
    // first.
    s.cell(3, 2).select();
    // With true the white corner is expected to be transparent, alpha 0; with false, in the second
    // picture, it stays opaque at 255.
    s.addPicture(image, true);
    s.cell(10, 4).select();
    std::size_t second = s.addPicture(image, false);
    // The height follows the width: 40 by 20 pixels widened to 80 gives 80 by 40.
    s.setPictureWidth(second, 60); // 60 pt = 80 px at 96 dpi
    ASSERT_TRUE(book.save("pictures.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "pictures.xlsx");
    ASSERT_FALSE(dump.isEmpty());
    const QJsonArray pictures = dump["pictures"].toArray();
    ASSERT_EQ(pictures.size(), 2);
    // Drawings measure in units of 914400 to the inch, which at 96 pixels per inch makes 9525 for
    // a pixel.
    constexpr int kEmuPerPixel = 9525;
    struct Expect {
        int row, col, cx, cy, cornerAlpha;
    } expected[] = {{3, 2, 40 * kEmuPerPixel, 20 * kEmuPerPixel, 0},
                    {10, 4, 80 * kEmuPerPixel, 40 * kEmuPerPixel, 255}};
    for (int i = 0; i < 2; ++i) {
        QJsonObject p = pictures[i].toObject();
        EXPECT_EQ(p["row"].toInt(), expected[i].row) << i;
        EXPECT_EQ(p["col"].toInt(), expected[i].col) << i;
        EXPECT_EQ(p["cx"].toInt(), expected[i].cx) << i;
        EXPECT_EQ(p["cy"].toInt(), expected[i].cy) << i;
        EXPECT_EQ(p["cornerAlpha"].toInt(), expected[i].cornerAlpha) << i;
    }
}

TEST_F(WorkbookFile, AutofitAgreesWithAnIndependentFontMeasure)
{
    const std::u16string texts[] = {u"Kısa", u"Öğrenci adı ve soyadı", u"WWWWWWWWWWWW", u"iiiiiiiiiiiiiiiiiiii",
                                    u"Toplam puan: 98,75"};
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    int col = 1;
    for (const auto& t : texts) {
        // Each text gets a column of its own with three candidates for the widest: a short one,
        // the text as it is, and the text in bold 12 pt. The autofit has to look at each cell's
        // own font, not at the sheet's.
        s.cell(1, col).setText(u"x");
        s.cell(2, col).setText(t);
        s.cell(3, col).setText(t).setBold(true).setFontSize(12);
        ++col;
    }
    s.allCells().autofitColumns();
    ASSERT_TRUE(book.save("fit.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "fit.xlsx");
    ASSERT_FALSE(dump.isEmpty());
    const QJsonObject sheet = dump["sheets"].toArray()[0].toObject();
    for (int c = 1; c < col; ++c) {
        double widestPx = 0;
        // pil is the width in pixels that the independent measure gives for the cell's text; the
        // widest of the three rows decides the column.
        for (int r = 1; r <= 3; ++r) widestPx = std::max(widestPx, CellAt(sheet, r, c)["pil"].toDouble());
        ASSERT_GT(widestPx, 0) << c;
        const double charactersNeeded = widestPx / 7.0; // digit widths of the default font
        // The lower bound makes sure that no text is cut, and the upper bound below that the
        // column is not needlessly wide. The small allowance of 0.01 covers rounding.
        EXPECT_GE(*s.columnWidth(c), charactersNeeded - 0.01) << c;
        EXPECT_LE(*s.columnWidth(c), charactersNeeded + 1.0 + 1.01) << c; // one character beyond the padding
        ExpectFileWidth(WidthOf(sheet, c), *s.columnWidth(c));
    }
}

TEST_F(WorkbookFile, SavesAgainAfterChangesAndWritesOneSheetWhenThereIsNone)
{
    // A workbook without a sheet can still be saved: the file gets one sheet with the default
    // name.
    Workbook empty;
    ASSERT_TRUE(empty.save("empty.xlsx"));
    auto read = zembrik::OpenSpreadsheet("empty.xlsx");
    ASSERT_TRUE(read.reader) << read.error;
    ASSERT_EQ(read.reader->sheetCount(), 1);
    EXPECT_EQ(read.reader->sheetName(0), u"Sheet1");

    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.cell(1, 1).setText(u"önce");
    ASSERT_TRUE(book.save("again.xlsx"));
    // Changes what is already saved and adds a sheet. The second save goes over the first file and
    // has to hold both changes, so a save must not close the workbook.
    s.cell(1, 1).setText(u"sonra");
    book.addWorksheet().cell(2, 2).setInteger(5);
    ASSERT_TRUE(book.save("again.xlsx"));
    read = zembrik::OpenSpreadsheet("again.xlsx");
    ASSERT_TRUE(read.reader) << read.error;
    EXPECT_EQ(read.reader->cell(0, 1, 1).text, u"sonra");
    ASSERT_EQ(read.reader->sheetCount(), 2);
    EXPECT_EQ(read.reader->cell(1, 2, 2).number, 5);
}

TEST_F(WorkbookFile, OnlyTheTopLeftValueOfAMergeIsWritten)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    // Every cell from B2 to E4 gets the same text, so any value that wrongly survives the merge
    // shows up in the file.
    s.range(2, 2, 4, 5).setText(u"every cell").setBold(true);
    s.range(3, 3, 4, 4).merge();
    s.range(2, 2, 3, 3).merge(); // takes the first in: rows 2-4, columns 2-4
    s.cell(6, 2).setText(u"below");
    ASSERT_TRUE(book.save("merged.xlsx"));

    auto read = zembrik::OpenSpreadsheet("merged.xlsx");
    ASSERT_TRUE(read.reader) << read.error;
    for (int r = 2; r <= 4; ++r) {
        for (int c = 2; c <= 5; ++c) {
            // After the two merges the block is B2:D4. Its corner B2 keeps its text and the other
            // eight cells lose theirs; column E lies outside and keeps all three.
            const bool shown = (r == 2 && c == 2) || c == 5;
            EXPECT_EQ(read.reader->cell(0, r, c).kind, shown ? ReadCell::Kind::Text : ReadCell::Kind::Empty)
                << r << "," << c;
        }
    }
    EXPECT_EQ(read.reader->cell(0, 6, 2).text, u"below");
}

TEST_F(WorkbookFile, AFailedSaveNamesThePathAndLeavesNoTemporaryFile)
{
    Workbook book;
    book.addWorksheet().cell(1, 1).setText(u"x");
    // The folder does not exist, so the save cannot even begin its file there; the error has to
    // give the full path.
    const std::filesystem::path missing = dir.path() / "no such folder" / "out.xlsx";
    auto result = book.save(missing);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(missing.string()), std::string::npos) << result.error;

    // A folder where the file should go cannot be replaced; it stays.
    std::filesystem::create_directory("taken.xlsx");
    result = book.save("taken.xlsx");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("taken.xlsx"), std::string::npos) << result.error;
    EXPECT_TRUE(std::filesystem::is_directory("taken.xlsx"));
    // Any other entry would be a temporary from one of the two failed saves.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "taken.xlsx") << "left behind: " << entry.path();
    }
}

// Sheets of several kinds: a look over the whole sheet, merges, heights,
// widths, wrapped text, a picture, print set-up.
void FillVariedSheet(Worksheet& s, int n)
{
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    s.range(1, 1, 1, 12).merge();
    s.cell(1, 1).setText(u"Başlık " + Utf8ToUtf16(std::to_string(n))).setBold(true);
    s.range(3, 1, 4, 3).setFillColor(0xC0C0C0).merge();
    for (int r = 5; r <= 20; ++r) {
        s.cell(r, 1).setText(u"öğrenci uzun bir ad " + Utf8ToUtf16(std::to_string(r))).setWrapText(true);
        s.cell(r, 2).setInteger(r * n);
        s.cell(r, 3).setNumber(r / 3.0).setDecimals(2);
        s.range(r, 4, r, 6).setFillColor(r % 2 == 0 ? 0xFFFFD2 : 0xFFFFFF);
    }
    s.column(1).setColumnWidth(9);
    s.range(7, 1, 7, 1).setRowHeight(30);
    // Comes after the cells of column 2 are filled, because the width is measured from what is
    // there.
    s.column(2).autofitColumns();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    s.cell(22, 2).select();
    s.setPictureWidth(s.addPicture(picture, false), 100);
    s.pageSetup().landscape = n % 2 == 0;
    s.pageSetup().titleRows = zembrik::LineSpan{1, 2};
    // A colon is not allowed in a sheet name, so setPlainName has to replace it: the name for 1 is
    // expected as Sayfa_ 1.
    s.setPlainName(u"Sayfa: " + Utf8ToUtf16(std::to_string(n)));
}

// Parts of an .xlsx file that say what it holds (all but the time it was
// made), while they are there.
std::vector<std::pair<std::string, std::string>> ContentParts(const std::filesystem::path& file)
{
    std::vector<std::pair<std::string, std::string>> parts;
    for (const char* part : {"[Content_Types].xml", "xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                             "xl/_rels/workbook.xml.rels"})
        parts.emplace_back(part, ReadPart(file, part));
    // Sheets are taken in number order until a number has no part, which ReadPart gives as an
    // empty text. The parts that go with a sheet are added even when empty, so the lists from two
    // files stay comparable entry by entry.
    for (int i = 1;; ++i) {
        const std::string n = std::to_string(i);
        std::string sheet = ReadPart(file, "xl/worksheets/sheet" + n + ".xml");
        if (sheet.empty()) break;
        parts.emplace_back("sheet" + n, std::move(sheet));
        for (const std::string& part :
             {"xl/worksheets/_rels/sheet" + n + ".xml.rels", "xl/drawings/drawing" + n + ".xml",
              "xl/drawings/_rels/drawing" + n + ".xml.rels", "xl/media/image" + n + ".png"})
            parts.emplace_back(part, ReadPart(file, part));
    }
    return parts;
}

// A workbook written as its sheets are added is the file saved whole; what
// was written refuses changes; one given up before its end leaves nothing.
TEST_F(WorkbookFile, WrittenAsAddedIsTheFileSavedWhole)
{
    namespace fs = std::filesystem;
    constexpr int kSheets = 5;
    // The reference for the comparison: the same five sheets, all held in memory and saved in one
    // go.
    Workbook whole(u"Sayfa");
    for (int n = 1; n <= kSheets; ++n) FillVariedSheet(whole.addWorksheet(), n);
    ASSERT_TRUE(whole.save("whole.xlsx"));

    fs::create_directories("out");
    const fs::path target = dir.path() / "out" / "streamed.xlsx";
    Workbook streamed(u"Sayfa");
    std::vector<std::u16string> finished;
    int rows = 0;
    // Has to be called before the first sheet is added. The first callback is told of each
    // finished sheet, and the second counts rows as they are written.
    streamed.writeAsAdded(
        target, [&](Worksheet& s) { finished.push_back(s.name()); }, [&] { ++rows; });
    for (int n = 1; n <= kSheets; ++n) {
        FillVariedSheet(streamed.addWorksheet(), n);
        // Adding a sheet is what finishes the one before it, so while sheet n is being filled n -
        // 1 are done; the last one waits for finishWriting.
        EXPECT_EQ(finished.size(), static_cast<std::size_t>(n - 1));
    }
    Worksheet& first = streamed.sheet(0);
    // A written sheet still exists and knows its name, but its cells are out of reach: cell()
    // throws and setName reports failure.
    EXPECT_TRUE(first.written());
    EXPECT_EQ(first.name(), u"Sayfa_ 1");
    EXPECT_THROW(first.cell(1, 1), zembrik::WorkbookError);
    EXPECT_FALSE(first.setName(u"başka"));
    // Until finishWriting the target name must stay unused, so nobody can open half a workbook
    // under it.
    EXPECT_FALSE(fs::exists(target));
    ASSERT_TRUE(streamed.finishWriting());
    EXPECT_EQ(finished.size(), static_cast<std::size_t>(kSheets));
    // A lower bound: each sheet uses row 1 and rows 3 to 20, which is 19 rows.
    EXPECT_GE(rows, kSheets * 18);

    const auto expected = ContentParts("whole.xlsx");
    const auto got = ContentParts(target);
    ASSERT_EQ(got.size(), expected.size());
    // Five parts for the workbook and five for each sheet, 30 in all. This guards against both
    // lists being equally short, for example when no part could be read.
    EXPECT_EQ(got.size(), 5u + 5u * kSheets);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i].first);
        // Compared inside EXPECT_TRUE so that a mismatch prints the part's name and not two whole
        // XML texts.
        EXPECT_TRUE(got[i].second == expected[i].second) << got[i].first;
    }
    // One entry, the target itself, so the temporary files are gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator{}), 1);

    // The folder has to be empty before the next step, which checks that it is empty afterwards.
    fs::remove(target);
    {
        // The inner block ends the workbook's life without finishWriting; its destructor has to
        // clear away what was written so far.
        Workbook given(u"Sayfa");
        given.writeAsAdded(target, {});
        for (int n = 1; n <= 3; ++n) FillVariedSheet(given.addWorksheet(), n);
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

// The packing of the file runs through the caller's runner (which lets a
// dialog paint meanwhile); Cancel taken when the packing has ended leaves no
// file and no temporary, saved whole or written as the sheets were added.
TEST_F(WorkbookFile, APackingCancelledWhenItEndsLeavesNoFile)
{
    namespace fs = std::filesystem;
    fs::create_directories("out");
    const fs::path target = dir.path() / "out" / "packed.xlsx";
    for (const bool asAdded : {false, true}) {
        SCOPED_TRACE(asAdded);
        int packed = 0;
        // Stands in for a dialog whose Cancel arrives at the latest moment: the packing has run to
        // its end, and the exception comes before the file can take its final name.
        const zembrik::PackingRunner cancelAfter = [&](const std::function<void()>& pack) {
            pack();
            ++packed;
            throw ExportCancelled();
        };
        Workbook book;
        // When writing as added, the runner is handed over at the start, because finishWriting
        // takes no arguments; a plain save gets it with the call.
        if (asAdded) book.writeAsAdded(target, {}, {}, cancelAfter);
        for (int n = 1; n <= 3; ++n) FillVariedSheet(book.addWorksheet(), n);
        EXPECT_THROW((void)(asAdded ? book.finishWriting() : book.save(target, {}, cancelAfter)), ExportCancelled);
        // The packing ran exactly once: it was neither skipped nor tried again after the
        // exception.
        EXPECT_EQ(packed, 1);
        EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
    }
}

// Saving a large workbook steps the export's dialog row by row; its Cancel
// leaves no file, nor any temporary.
TEST_F(WorkbookFile, ACancelledSaveLeavesNothingAndAWholeOneStepsEveryRow)
{
    namespace fs = std::filesystem;
    Workbook book;
    Worksheet& sheet = book.addWorksheet();
    for (int row = 1; row <= 3000; ++row) sheet.cell(row, 1).setText(u"satır");
    fs::create_directories("out");
    // The step at which to cancel: the first, one in the middle, and 0 for not at all. The
    // uncancelled run has to be last, since the file it leaves would break the check for an empty
    // folder.
    for (const int at : {1, 1500, 0}) {
        ExportProgress progress;
        // Cancel is pressed from inside the step callback, as a user would do while the save is
        // running.
        progress.onStep = [at](ExportProgress& p) {
            if (p.Steps() == at) p.Cancel();
        };
        const fs::path target = dir.path() / "out" / "class.xlsx";
        if (at > 0) {
            // The cancellation has to pass through save as an exception, not come back as a failed
            // result; the result is therefore ignored.
            EXPECT_THROW(RunExportOnWindow(nullptr, QStringLiteral("busy"), progress,
                                           [&] { (void)book.save(target, zembrik::ExportSubStep); }),
                         ExportCancelled)
                << at;
            EXPECT_TRUE(fs::is_empty(dir.path() / "out")) << at;
        } else {
            RunExportOnWindow(nullptr, QStringLiteral("busy"), progress,
                              [&] { EXPECT_TRUE(book.save(target, zembrik::ExportSubStep)); });
            // At least one step for each of the 3000 rows, so the dialog keeps moving during the
            // whole save.
            EXPECT_GE(progress.Steps(), 3000);
            EXPECT_TRUE(fs::is_regular_file(target));
        }
    }
}

// A save killed half-way leaves its temporary beside the target, under the
// name the stale sweep removes, and nothing in the temporary folder.
TEST_F(WorkbookFile, ASaveKilledHalfWayLeavesOnlyASweptTemporary)
{
    namespace fs = std::filesystem;
    Workbook book;
    Worksheet& sheet = book.addWorksheet();
    // 160,000 cells make the save last long enough for the parent to catch it at work.
    for (int row = 1; row <= 20000; ++row)
        for (int col = 1; col <= 8; ++col) sheet.cell(row, col).setText(u"hücre " + std::u16string(1, u'A' + col));
    fs::create_directories("tmp");
    fs::create_directories("out");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own TMPDIR, so anything put in the temporary folder can be seen there. It
    // leaves through _exit, which skips the exit handlers and the test code copied from the
    // parent.
    if (child == 0) {
        ::setenv("TMPDIR", (dir.path() / "tmp").c_str(), 1);
        (void)book.save(dir.path() / "out" / "class.xlsx");
        ::_exit(0);
    }
    // Set once a file with content appears in either folder, which means that the save is under
    // way.
    bool seen = false;
    // At most 20000 tries with half a millisecond between them, so the wait lasts some ten seconds
    // and not for ever if the child writes nothing.
    for (int i = 0; i < 20000 && !seen; ++i) {
        for (const fs::path& folder : {dir.path() / "tmp", dir.path() / "out"}) {
            std::error_code ec; // the writer adds and removes files meanwhile
            // The error_code forms do not throw when a file vanishes during the walk; the walk
            // just ends and the next try starts afresh.
            for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code sizeError;
                // On failure file_size returns the largest possible number, which would pass as
                // greater than 0, so the error has to be tested after the call.
                seen = seen || (it->is_regular_file(sizeError) && it->file_size(sizeError) > 0 && !sizeError);
            }
        }
        if (!seen) ::usleep(500);
    }
    ::kill(child, SIGKILL);
    // waitpid returns when the child is gone, so the folders no longer change while they are
    // examined below.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(seen);
    // A child that got to its _exit ended normally and not by a signal; in that case there is no
    // half-written file to examine, and the test stops here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save ended before it could be killed";
    for (const auto& e : fs::directory_iterator(dir.path() / "tmp"))
        ADD_FAILURE() << "left in the temporary folder: " << e.path();
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir.path() / "out")) left.push_back(e.path());
    // Fatal, because left[0] is used from here on.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(zembrik::IsOurTemporaryName(left[0].filename().string())) << left[0];

    // Once stale, the next save into the folder sweeps it.
    fs::last_write_time(left[0], fs::file_time_type::clock::now() - std::chrono::hours(1));
    // The leftover has just been dated an hour back, so it counts as stale without any waiting.
    // The new save goes to another name in the same folder, so the old file can only disappear
    // through the sweep.
    Workbook small;
    small.addWorksheet().cell(1, 1).setText(u"x");
    ASSERT_TRUE(small.save(dir.path() / "out" / "other.xlsx"));
    EXPECT_FALSE(fs::exists(left[0]));
}

// The application is made before the locale is set, because on Unix the constructor of Qt's
// application object sets the C locale from the environment and would undo the Turkish one.
class WorkbookFileTurkish : public TurkishLocale {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TurkishLocale::SetUp();
    }
    TempWorkDir dir;
};

TEST_F(WorkbookFileTurkish, NumbersInTheFileKeepTheirPoint)
{
    char probe[16];
    // printf follows the C locale, so the comma shows that the locale is in force. Without this
    // check the test would also pass where the locale had no effect.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the Turkish locale is not in effect";

    Workbook book;
    Worksheet& s = book.addWorksheet();
    // The fractions are spread over a cell value, a font size, a column width, a row height and a
    // margin, since each is written at its own place in the XML.
    s.cell(1, 1).setNumber(1.5).setFontSize(10.5);
    s.column(1).setColumnWidth(12.5);
    s.cell(2, 1).setRowHeight(20.25);
    s.margins().left = 0.3;
    ASSERT_TRUE(book.save("tr.xlsx"));

    const std::string sheet = ReadPart(dir.path() / "tr.xlsx", "xl/worksheets/sheet1.xml");
    const std::string styles = ReadPart(dir.path() / "tr.xlsx", "xl/styles.xml");
    ASSERT_FALSE(sheet.empty());
    EXPECT_NE(sheet.find("<v>1.5</v>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("ht=\"20.25\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("left=\"0.3\""), std::string::npos) << sheet;
    // 12.5 characters plus the padding of about 0.7 give a number that starts with 13.2; the
    // digits after that are left open.
    EXPECT_NE(sheet.find("width=\"13.2"), std::string::npos) << sheet;
    EXPECT_NE(styles.find("<sz val=\"10.5\"/>"), std::string::npos) << styles;
    // An attribute such as 12,5 written with a comma would end in these characters.
    EXPECT_EQ(sheet.find(",5\""), std::string::npos) << sheet;
}

TEST_F(WorkbookFile, EverySheetReadsBackThroughLibreOffice)
{
    Workbook book;
    Worksheet& first = book.addWorksheet();
    first.setName(u"Liste");
    // Text that looks like a formula: if it were stored as one, LibreOffice would put 2 in the CSV
    // file instead of =1+1.
    first.cell(1, 1).setText(u"=1+1");
    first.cell(1, 2).setText(u"Şule");
    first.cell(2, 1).setInteger(42);
    first.cell(2, 2).setNumber(2.5);
    Worksheet& second = book.addWorksheet();
    second.setName(u"Özet");
    second.cell(1, 1).setText(u"@SUM(A1)");
    second.range(1, 2, 1, 3).merge();
    second.cell(1, 2).setText(u"birleşik");
    ASSERT_TRUE(book.save("lo.xlsx"));

    // A private profile, every sheet to its own CSV file in one call.
    std::string command = "soffice -env:UserInstallation=file://";
    // A profile inside the test's folder keeps the run away from the user's own settings and from
    // a LibreOffice that is already open.
    command += (dir.path() / "profile").string();
    command +=
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'";
    command += " --outdir ";
    command += Quoted(dir.path() / "csv");
    command += " lo.xlsx >/dev/null 2>&1";
    ASSERT_EQ(RunCommand(command).exitCode, 0) << command;
    // The files are named after the workbook and the sheet. The comma separates the cells, and 2.5
    // has to come out with a point.
    EXPECT_EQ(ReadFile(dir.path() / "csv" / "lo-Liste.csv"), "=1+1,Şule\n42,2.5\n");
    // The second sheet's merge covers C1, which has no value, so the line ends after the merged
    // text with no further comma.
    EXPECT_EQ(ReadFile(dir.path() / "csv" / "lo-Özet.csv"), "@SUM(A1),birleşik\n");
}

// A wide sheet set up to print one page wide comes out of LibreOffice on one
// page, turned as asked, its print area alone; a wrapped header whose word
// is wider than its column gets the column widened, not the word broken.
TEST_F(WorkbookFile, APrintAreaFittedToOnePageWidePrintsOnOnePageWithWholeWords)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    for (int c = 1; c <= 30; ++c) s.cell(3, c).setText(u"değer " + Utf8ToUtf16(std::to_string(c)));
    s.column(5).setColumnWidth(5);
    s.range(1, 5, 2, 5).merge().setWrapText(true); // merged down only: its own column's width
    s.cell(1, 5).setText(u"Participants");
    s.column(6).setColumnWidth(5);
    s.range(1, 6, 1, 7).merge().setWrapText(true); // across two columns: their width together
    s.cell(1, 6).setText(u"Katılımcılar");
    s.cell(4, 1).setText(u"Teachers students").setWrapText(true);
    s.cell(40, 40).setText(u"outside the print area");
    // Looks at the texts, fonts, merges and widths that are there, so it has to come after they
    // are all set.
    s.widenForWholeWords();
    TextMeasurer measurer;
    CellStyle look = s.style(1, 5);
    // Measures the word in the look of its own cell, through the same measurer class the program
    // uses; the style is interned first to get the id that widthPx asks for.
    const double wordPx = measurer.widthPx(book.styles().intern(look), look, "Participants");
    // A character of column width is 7 pixels, so the width times 7 is the room for the word. At
    // the 5 characters set above that would be 35 pixels.
    EXPECT_GE(*s.columnWidth(5) * 7.0, wordPx) << *s.columnWidth(5);
    // The other header has the width of columns 6 and 7 together for its word, so column 6 keeps
    // the 5 it was given.
    EXPECT_EQ(*s.columnWidth(6), 5);
    PageSetup& page = s.pageSetup();
    // Rows 1 to 4 and columns 1 to 30, which is A1:AD4. The text in row 40, column 40 lies outside
    // and must not be printed.
    page.printArea = CellArea{1, 1, 4, 30};
    page.fitPagesWide = 1;
    page.landscape = true;
    ASSERT_TRUE(book.save("print.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "print.xlsx");
    ASSERT_FALSE(dump.isEmpty());
    const QJsonObject sheet = dump["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["printArea"].toArray()[0].toString(), QStringLiteral("$A$1:$AD$4"));
    EXPECT_TRUE(sheet["fitToPage"].toBool());
    EXPECT_EQ(sheet["orientation"].toString(), QStringLiteral("landscape"));
    // The test does not set a paper, so this is the value a new page set-up brings along.
    EXPECT_EQ(sheet["paper"].toInt(), 9);

    std::string command = "soffice -env:UserInstallation=file://";
    command += (dir.path() / "profile").string();
    command += " --headless --convert-to pdf --outdir ";
    command += Quoted(dir.path() / "pdf");
    command += " print.xlsx >/dev/null 2>&1";
    ASSERT_EQ(RunCommand(command).exitCode, 0) << command;
    const std::filesystem::path pdf = dir.path() / "pdf" / "print.pdf";
    const CommandResult pages = RunCommand("pdfinfo " + Quoted(pdf) + " | grep '^Pages:'");
    // The space before and the line break after the 1 keep counts such as 11 or 12 from matching.
    EXPECT_NE(pages.output.find(" 1\n"), std::string::npos) << pages.output;
    const CommandResult text = RunCommand("pdftotext -layout " + Quoted(pdf) + " -");
    // The search finds the word only if it stands unbroken on one line; a column too narrow for it
    // would have split it.
    EXPECT_NE(text.output.find("Participants"), std::string::npos) << text.output;
    // The last column of the print area, so the page was scaled to take all thirty columns and
    // none was dropped.
    EXPECT_NE(text.output.find("değer 30"), std::string::npos) << text.output;
    EXPECT_EQ(text.output.find("outside"), std::string::npos) << text.output;
}

// Print titles: a list more than a page wide and tall prints its heading
// rows atop every page and its key columns at the left of every page across.
TEST_F(WorkbookFile, PrintTitlesRepeatTheHeadingRowsAndKeyColumnsOnEveryPage)
{
    Workbook book;
    Worksheet& s = book.addWorksheet();
    s.allCells().setFontName(u"Verdana").setFontSize(10);
    s.cell(1, 1).setText(u"Sınıf Listesi");
    s.cell(2, 1).setText(u"Numara");
    s.cell(2, 2).setText(u"Adı");
    for (int c = 3; c <= 40; ++c) s.cell(2, c).setText(u"Ders" + Utf8ToUtf16(std::to_string(c)));
    // 148 rows by 40 columns, enough to run over the page both down and across.
    for (int r = 3; r <= 150; ++r) {
        s.cell(r, 1).setInteger(r);
        s.cell(r, 2).setText(u"Öğrenci" + Utf8ToUtf16(std::to_string(r)));
        for (int c = 3; c <= 40; ++c) s.cell(r, c).setInteger(r * c);
    }
    PageSetup& page = s.pageSetup();
    page.printArea = CellArea{1, 1, 150, 40};
    // Row 2 alone is repeated; the list's title in row 1 belongs to the first page and is no part
    // of the heading.
    page.titleRows = zembrik::LineSpan{2, 2};
    page.titleColumns = zembrik::LineSpan{1, 2};
    ASSERT_TRUE(book.save("titles.xlsx"));

    const QJsonObject dump = IndependentDump(dir.path() / "titles.xlsx");
    ASSERT_FALSE(dump.isEmpty());
    const QJsonObject sheet = dump["sheets"].toArray()[0].toObject();
    // The dollar signs are taken out, so the check does not depend on whether the reader gives
    // $2:$2 or 2:2.
    EXPECT_EQ(sheet["printTitleRows"].toString().remove(u'$'), QStringLiteral("2:2"));
    EXPECT_EQ(sheet["printTitleCols"].toString().remove(u'$'), QStringLiteral("A:B"));

    const std::filesystem::path pdf = PrintedByLibreOffice(dir.path() / "titles.xlsx", dir.path() / "pdf");
    ASSERT_FALSE(pdf.empty());
    const std::vector<std::string> pages = PdfPageTexts(pdf);
    // Two pages down and two across are the least that can show both kinds of repetition.
    ASSERT_GE(pages.size(), 4U) << "more than a page down and across";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Numara stands in A2 alone, so on the later pages it can come only from the repeated row
        // and columns together. Öğrenci stands in column 2 alone and Ders in row 2 alone, which
        // checks the columns and the row each by themselves.
        EXPECT_NE(pages[p].find("Numara"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(pages[p].find("Öğrenci"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(pages[p].find("Ders"), std::string::npos) << "page " << p + 1;
    }
}

} // namespace
