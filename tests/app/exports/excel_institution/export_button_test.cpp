// The Excel button of a shown institution full report and the combined
// workbook's file: written to the log folder, read back, opened or not.

#include "app/support/report_fixture.h"
#include "sheet_fixtures.h"

#include "app/platform/qt_app.h"
#include "app/platform/workbook_test_support.h"

#include "exports/excel_institution/cell_steps.h"
#include "exports/excel_institution/report_workbooks.h"

#include "exports/register.h"
#include "model/settings_files.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/spreadsheet_reader.h"
#include "reports/reports_tab.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fstream>

namespace zembrik {
namespace {

// The error_code overload turns a folder that is missing, or a plain file in its place, into an
// empty list instead of an exception. Entries come in no set order, and a subfolder would be
// listed but not entered, so callers check the count before they take the first path.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path());
    return out;
}

// Shows a generated report in a real controller and presses its Excel button. Member order
// matters: app is built before window because a QWidget needs an application object, and reports
// comes after the window and the data its host points to.
struct ExportButton : ::testing::Test {
    test::QtApp app;
    ReportData data;
    std::shared_ptr<TextTableSet> texts;
    bool pending = false;
    CurrentSelections current;
    AdjustmentInfo adjustments{};
    QWidget window;
    std::unique_ptr<ReportsController> reports;
    std::vector<QString> statuses;
    QTemporaryDir dir;
    // SetUp just composes this path and creates nothing there, so what FilesIn(log) finds came
    // from the export, and a test may first put a plain file under the name to block the folder.
    std::filesystem::path log;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;

    // A failed ASSERT here skips the test body, but gtest still runs TearDown, which therefore has
    // to cope with a controller that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log = std::filesystem::path(dir.path().toStdString()) / "log";
        texts = InstallMarkerTexts();
        data = GenerateReportData();
        ASSERT_NE(data.instance, nullptr);
        SetDefaultAdjustments(adjustments);
        // Set after the defaults, so these two values stand whatever the defaults are.
        adjustments.showSubsects = 1;
        adjustments.showSubjectAnalysis = 1;
        // The application gets the addresses of two fixture members, so TearDown has to take them
        // back before the fixture is destroyed.
        SetAppFileOpener(&opener);
        SetAppDialogs(&dialogs);
        current.CurrentExam = data.reportExam;
        current.CurrentInstance = data.instance;
        // The window owns the tab as its Qt child, so nothing here deletes it.
        auto* tab = new QWidget(&window);
        tab->resize(1000, 700);
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.logFolder = log;
        host.tabPage = tab;
        // Keeps the texts in the order they arrive, empty ones included, because the clearing of
        // the status line is itself checked.
        host.showStatus = [this](const QString& s) { statuses.push_back(s); };
        host.userType = [] { return 8; };
        // Walks the linked list when asked, not when the host is set up, so the answer follows the
        // lists as they are at that moment; an empty list gives no ids.
        host.schoolIds = [] {
            std::vector<int> ids;
            for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
            return ids;
        };
        reports = std::make_unique<ReportsController>(host);
        // Needs the finished controller, since the exporters are registered on it; without this
        // the button would have no exporter to run.
        RegisterReportExports(*reports);
    }
    // The controller goes first, while the data and the members its host points to still exist.
    // The opener and dialogs are then withdrawn before they die with the fixture, and the report
    // data and texts are freed last. Resetting an empty pointer does nothing, so this also works
    // after a SetUp that stopped early.
    void TearDown() override
    {
        reports.reset();
        SetAppFileOpener(nullptr);
        SetAppDialogs(nullptr);
        FreeReportData();
        ClearTextTables();
    }
    // Queues the request and then calls the timer's handler directly, so the report is built by
    // the time this returns and no event loop has to run.
    void show(int kind)
    {
        QueueReport(reports->spine, [this, kind](ReportRequest& r) {
            r.Kind = kind;
            r.ExamID = data.reportExam->EID;
            r.InstanceID = data.instance->InstanceID;
            r.MyExamID = 0;
        });
        reports->ReportTimerTimer();
    }
    // The pointers refer to frames of the report now shown and are not the caller's to free; fetch
    // them again after another show().
    std::vector<const FrameModel*> page() const { return reports->ItemAnalysisReport->models(); }
    // The institution full report's workbook, exported by its button.
    std::filesystem::path exportKind15()
    {
        show(15);
        reports->ExcelButtonClick();
        const std::vector<std::filesystem::path> files = FilesIn(log);
        // No file and several files both come back as an empty path. The callers assert on that,
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        return files.size() == 1 ? files[0] : std::filesystem::path();
    }
};

// Works out from the shown frames which sheets the workbook must have, exports, and then walks the
// same frames again beside the file that was read back.
TEST_F(ExportButton, InstitutionReportBecomesOneSheetPerSectionAndComparison)
{
    show(15);
    const std::vector<const FrameModel*> frames = page();
    ASSERT_FALSE(frames.empty());
    // A comparison that shows no row gets no sheet.
    const auto opensSheet = [](const FrameModel& f) {
        return f.className == "TReportsHdrFrm" || (f.className.starts_with("TShowCoordComp") && TreeShowsARow(f));
    };
    std::vector<const FrameModel*> sheetStarts;
    for (const FrameModel* f : frames)
        if (opensSheet(*f)) sheetStarts.push_back(f);
    // Keeps the later sheet count from being met by a report too small to prove anything.
    ASSERT_GE(sheetStarts.size(), 3u);

    // Drops the texts left from showing the report, since the list is compared as a whole below.
    statuses.clear();
    reports->ExcelButtonClick();
    const std::vector<std::filesystem::path> files = FilesIn(log);
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // The middle of the name holds the time of writing, which changes from run to run, so just the
    // two ends are compared. The combined workbook's test sets its own clock and can check the
    // full name.
    EXPECT_TRUE(name.starts_with("NoForm_ReportItems_28_")) << name;
    EXPECT_TRUE(name.ends_with(".xlsx")) << name;
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), files[0].string());
    EXPECT_TRUE(dialogs.shown().empty());
    // The busy text, as every export shows it, then the button's own clearing.
    EXPECT_EQ(statuses, (std::vector<QString>{QString::fromStdU16String(Marker("NoForm", "Message", 51)), QString()}));

    SpreadsheetOpenResult read = OpenSpreadsheet(files[0]);
    ASSERT_TRUE(read.reader) << read.error;
    SpreadsheetReader& r = *read.reader;
    ASSERT_EQ(r.sheetCount(), static_cast<int>(sheetStarts.size()));
    // Each section's sheet starts with its title; each comparison with its
    // column titles; each difficulty row stands in column 10 of its sheet.
    int sheet = -1;
    // The sheet row where the next difficulty row is expected. Sheet indexes count from 0, cell
    // rows and columns from 1.
    int row = 0;
    for (const FrameModel* f : frames) {
        if (f->className == "TReportsHdrFrm") {
            ++sheet;
            ASSERT_TRUE(r.openSheet(sheet).empty());
            EXPECT_EQ(r.cell(sheet, 1, 1).text, f->item("Header")->caption) << sheet;
            const int valueCol = f->fields.Kind == 10 ? 2 : 3;
            EXPECT_EQ(r.cell(sheet, 4, valueCol).text, f->item("SchoolClassName")->caption) << sheet;
            // Together with the 2 rows that the difficulty header adds, the first difficulty row
            // lands in row 8 on a sheet of kind 14 and in row 7 on the others.
            row = f->fields.Kind == 14 ? 6 : 5;
        } else if (opensSheet(*f)) {
            ++sheet;
            ASSERT_TRUE(r.openSheet(sheet).empty());
            const GridModel& g = f->grids.front();
            // Grid column 0 goes to sheet column 9, so the last title of a grid of 5 columns
            // stands in column 13. Checking the last one also shows that the titles before it kept
            // their places.
            EXPECT_EQ(r.cell(sheet, 1, 9 + g.colCount() - 1).text, g.text(g.colCount() - 1, 0)) << sheet;
        } else if (f->className == "TQuestionDifficultyHeaderFrame") {
            row += 2;
        } else if (f->className == "TQuestionDifficultyFrame") {
            EXPECT_EQ(r.cell(sheet, row, 10).text, f->item("QDiffTxt")->caption) << row;
            ++row;
        } else if (f->className == "TScoresFrame") {
            // Student scores belong to the first sheet alone; a score frame after a later header
            // means the sections were split wrongly.
            ASSERT_EQ(sheet, 0);
        }
    }
    EXPECT_EQ(sheet + 1, r.sheetCount());
}

// "A" is 1, "W" 23, "AA" 27.
int ColumnNumber(const QString& letters)
{
    int n = 0;
    // Base 26 with digits from 1 to 26 and no zero: "BC" is 2 * 26 + 3 = 55. Expects capital
    // letters without the $ signs; an empty string gives 0.
    for (const QChar c : letters) n = n * 26 + (c.unicode() - u'A' + 1);
    return n;
}

// As a spreadsheet lays a column out: digit widths of 7 pixels and 5 of padding.
double ColumnPixels(const QJsonObject& sheet, int col)
{
    // The width of a column that no entry covers, about 64 pixels by the formula below.
    double width = 8.43;
    for (const auto& v : sheet["widths"].toArray()) {
        const QJsonObject w = v.toObject();
        // One entry covers a run of columns, both ends included; if several cover the same column,
        // the last one counts.
        if (w["min"].toInt() <= col && col <= w["max"].toInt()) width = w["width"].toDouble();
    }
    return width * 7 + 5;
}

// Every sheet prints within its print area at readable type, as few pages
// across as that allows: the title centred across the first page's
// columns, pictures inside the printed columns, on A4 (the wide list turned
// to landscape).
TEST_F(ExportButton, EverySheetPrintsReadablyAcrossWithItsTitleAndPicturesInside)
{
    const std::filesystem::path file = exportKind15();
    ASSERT_FALSE(file.empty());
    const QJsonArray sheets = test::IndependentDump(file)["sheets"].toArray();
    ASSERT_FALSE(sheets.empty());
    int pictures = 0;
    for (const auto& v : sheets) {
        const QJsonObject sheet = v.toObject();
        SCOPED_TRACE(sheet["name"].toString().toStdString());
        ASSERT_EQ(sheet["printArea"].toArray().size(), 1) << "no print area";
        // Accepts one area that starts at A1 and captures its last column and row: $A$1:$W$40
        // gives 23 and 40.
        const QRegularExpressionMatch area = QRegularExpression(QStringLiteral(R"(^\$A\$1:\$([A-Z]+)\$(\d+)$)"))
                                                 .match(sheet["printArea"].toArray()[0].toString());
        ASSERT_TRUE(area.hasMatch()) << sheet["printArea"].toArray()[0].toString().toStdString();
        const int lastCol = ColumnNumber(area.captured(1));
        const int lastRow = area.captured(2).toInt();
        for (const auto& c : sheet["cells"].toArray()) {
            // A cell without a value, such as one that carries just a format, may lie outside the
            // print area.
            if (c.toObject()["value"].isNull()) continue;
            EXPECT_LE(c.toObject()["col"].toInt(), lastCol);
            EXPECT_LE(c.toObject()["row"].toInt(), lastRow);
        }
        EXPECT_TRUE(sheet["fitToPage"].toBool());
        EXPECT_EQ(sheet["fitToHeight"].toInt(), 0) << "as many pages tall as it takes";
        EXPECT_EQ(sheet["paper"].toInt(), 9);
        // As few pages across as keep the type at 70% or more (1 is the
        // file's default and may go unwritten), the key columns repeated on
        // each page after the first.
        const int across = sheet["fitToWidth"].isNull() ? 1 : sheet["fitToWidth"].toInt();
        const QJsonArray margins = sheet["margins"].toArray();
        const bool landscape = sheet["orientation"].toString() == QStringLiteral("landscape");
        // The A4 width in inches less the two side margins, at 96 pixels to the inch: portrait
        // with margins of 0.5 leaves (8.27 - 1) * 96, about 698 pixels.
        const double pagePx = ((landscape ? 11.69 : 8.27) - margins[0].toDouble() - margins[2].toDouble()) * 96;
        double widthPx = 0;
        for (int c = 1; c <= lastCol; ++c) widthPx += ColumnPixels(sheet, c);
        double keyPx = 0;
        // Without print title columns the split gives a single part, so keyPx stays 0 and nothing
        // is counted as repeated.
        if (const QStringList keys = sheet["printTitleCols"].toString().remove(u'$').split(u':'); keys.size() == 2)
            for (int c = ColumnNumber(keys[0]); c <= ColumnNumber(keys[1]); ++c) keyPx += ColumnPixels(sheet, c);
        // Pages after the first print the key columns again, so they add to the width to be
        // fitted. With pages of 700 pixels, columns of 1500 and keys of 200, two pages give 1400 /
        // 1700, about 0.82. The cap at 1 is there because fitting shrinks a sheet but does not
        // enlarge it.
        const double scale = std::min(1.0, across * pagePx / (widthPx + (across - 1) * keyPx));
        EXPECT_GE(scale, 0.7 - 1e-9) << across << " pages across";
        if (across > 1) {
            // The same sum for one page less: in that example 700 / 1500, about 0.47, so the
            // second page is needed.
            EXPECT_LT((across - 1) * pagePx / (widthPx + (across - 2) * keyPx), 0.7) << "one page fewer would do";
        }
        // A title in row 1 alone is centred across the first page's columns.
        for (const auto& m : sheet["merges"].toArray()) {
            const QRegularExpressionMatch title =
                QRegularExpression(QStringLiteral("^A1:([A-Z]+)1$")).match(m.toString());
            // Passes over merges that reach below row 1 or start elsewhere: A1:H1 is a title,
            // A1:H2 is not.
            if (!title.hasMatch()) continue;
            const int titleCols = ColumnNumber(title.captured(1));
            double titlePx = 0;
            for (int c = 1; c <= titleCols; ++c) titlePx += ColumnPixels(sheet, c);
            // Measured at the printed scale; the spare pixel absorbs rounding.
            EXPECT_LE(titlePx * scale, pagePx + 1) << m.toString().toStdString();
            if (across == 1) {
                EXPECT_EQ(titleCols, lastCol) << m.toString().toStdString();
            }
        }
        for (const auto& p : sheet["images"].toArray()) {
            const QJsonObject picture = p.toObject();
            // The width from the picture's first column to the right edge of the print area. A
            // picture that starts beyond the last printed column has no room and fails.
            double room = 0;
            for (int c = picture["col"].toInt(); c <= lastCol; ++c) room += ColumnPixels(sheet, c);
            EXPECT_LE(picture["width"].toDouble(), room + 1) << picture["col"].toInt();
            ++pictures;
        }
    }
    // Without a picture in the workbook the check above would pass without having tested anything.
    EXPECT_GT(pictures, 0);
    // The score list spans more columns than a portrait page holds.
    EXPECT_EQ(sheets[0].toObject()["orientation"].toString(), QStringLiteral("landscape"));
}

// The institution's score list prints more than a page down and across:
// its column heading rows atop every page and the school, class, number
// and name columns at the left of every page across, as LibreOffice prints
// it; a sheet of one page has no print titles.
TEST_F(ExportButton, TheWideLongListRepeatsItsHeadingAndKeyColumnsOnEveryPage)
{
    const std::filesystem::path file = exportKind15();
    ASSERT_FALSE(file.empty());
    const QJsonArray sheets = test::IndependentDump(file)["sheets"].toArray();
    ASSERT_FALSE(sheets.empty());
    const QJsonObject list = sheets[0].toObject();
    // The heading rows: the ones holding the name column's caption.
    const FrameModel* header = nullptr;
    // exportKind15 leaves its report on show, so these are the frames the file was made from.
    for (const FrameModel* f : page())
        if (f->className == "TScoresHeaderFrame" && header == nullptr) header = f;
    ASSERT_NE(header, nullptr);
    const QString nameCaption = QString::fromStdU16String(header->item("StudentNameText")->caption);
    int nameRow = 0, nameCol = 0;
    // Takes the first cell that holds the caption; later matches are ignored once nameRow is set.
    for (const auto& c : list["cells"].toArray())
        if (c.toObject()["value"].toString() == nameCaption && nameRow == 0) {
            nameRow = c.toObject()["row"].toInt();
            nameCol = c.toObject()["col"].toInt();
        }
    ASSERT_GT(nameRow, 0);
    const QStringList rows = list["printTitleRows"].toString().remove(u'$').split(u':');
    ASSERT_EQ(rows.size(), 2) << list["printTitleRows"].toString().toStdString();
    EXPECT_EQ(rows[0].toInt(), nameRow);
    // The heading is three rows deep: a caption found in row 7 means rows 7 to 9 repeat.
    EXPECT_EQ(rows[1].toInt(), nameRow + 2);
    ASSERT_GT(list["fitToWidth"].toInt(), 1) << "the list is wider than a page";
    const QStringList cols = list["printTitleCols"].toString().remove(u'$').split(u':');
    ASSERT_EQ(cols.size(), 2) << list["printTitleCols"].toString().toStdString();
    EXPECT_EQ(ColumnNumber(cols[0]), 1);
    EXPECT_EQ(ColumnNumber(cols[1]), nameCol + 1) << "the name's two columns";
    for (const auto& v : sheets) {
        const QJsonObject sheet = v.toObject();
        // Key columns may repeat just where a sheet is more than one page across; a sheet without
        // them passes.
        if (sheet["printTitleCols"].isString()) {
            EXPECT_GT(sheet["fitToWidth"].toInt(), 1) << sheet["name"].toString().toStdString();
        }
    }

    // On paper: every page of the list carries the name caption and names.
    const std::filesystem::path pdf = test::PrintedByLibreOffice(file, log / "pdf");
    ASSERT_FALSE(pdf.empty());
    const std::vector<std::string> pages = test::PdfPageTexts(pdf);
    const std::string name = nameCaption.toStdString();
    // The list's pages come first, each headed by the name column.
    std::size_t listPages = 0;
    while (listPages < pages.size() && pages[listPages].find(name) != std::string::npos) ++listPages;
    // Four is the least that shows both directions: two pages down by two across.
    EXPECT_GE(listPages, 4U) << "pages down and across, each headed by " << name;
    std::vector<std::string> pupils;
    for (const FrameModel* f : page())
        if (f->className == "TScoresFrame") pupils.push_back(Utf16ToUtf8(f->item("StudentNameText")->caption));
    ASSERT_FALSE(pupils.empty());
    // Goes over all the pages, not just the leading ones counted above, so a list page that lost
    // its heading is still caught by the names on it. One pupil is enough to mark a page as part
    // of the list, hence the break.
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const std::string& pupil : pupils)
            if (pages[p].find(pupil) != std::string::npos) {
                EXPECT_NE(pages[p].find(name), std::string::npos) << pupil << " on page " << p + 1;
                break;
            }
}

// Runs the frame walk straight into a workbook in memory, without button or file, and follows the
// row positions by hand to compare cells with the frames.
TEST_F(ExportButton, StudentRowsCarryTheirNumbersAndScores)
{
    show(15);
    SheetExport x;
    Workbook book;
    x.book = &book;
    x.exam = data.reportExam;
    WalkInstitutionFrames(x, page());
    const Worksheet& s = book.sheet(0);
    // Find the student table by walking the frames as they stack.
    int students = 0;
    // The first row under the section's title block. A heading then takes 4 rows, a student 2, and
    // a footer moves on by 3: with the heading first, students start in rows 10, 12, 14 and so on.
    int row = 6;
    int firstLesson = 0, numberCol = 0;
    for (const FrameModel* f : page()) {
        // The student list ends where a section of another kind begins; what follows is on other
        // sheets.
        if (f->className == "TReportsHdrFrm" && f->fields.Kind != 14) break;
        if (f->className == "TScoresFooterFrame") row += 3;
        if (f->className == "TScoresAvrgFrame") {
            EXPECT_EQ(test::TextAt(s, row, 1), f->item("ItemNameTxt")->caption);
            row += 2;
        }
        if (f->className == "TScoresHeaderFrame") {
            row += 4;
            // A hidden school column frees 4 sheet columns and a hidden class column 1, and what
            // stands to the right moves left. With both shown the number is in column 6 and the
            // first lesson in 11; with both hidden they are in 1 and 6.
            const int hidden =
                (f->item("SchoolNameText")->visible ? 0 : 4) + (f->item("ClassNameText")->visible ? 0 : 1);
            numberCol = 6 - hidden;
            firstLesson = 11 - hidden;
        }
        if (f->className == "TScoresFrame") {
            EXPECT_EQ(test::IntAt(s, row, numberCol), LeadingInteger(f->item("StNoText")->caption)) << row;
            const GridModel& g = f->grids.front();
            // A score with a bracket in its text is left out of the number comparison; the line
            // below it is compared as text either way.
            if (g.text(1, 0).find(u'[') == std::u16string_view::npos) {
                EXPECT_EQ(test::RealAt(s, row, firstLesson), LeadingReal(g.text(1, 0))) << row;
            }
            EXPECT_EQ(test::TextAt(s, row + 1, firstLesson), g.text(1, 1)) << row;
            row += 2;
            ++students;
        }
    }
    // Fails if the walk met no student, in which case the comparisons above never ran.
    EXPECT_GT(students, 0);
}

TEST_F(ExportButton, NoProgramForTheFileLeavesItInTheLogFolder)
{
    show(15);
    // Has to be set before the click, as the export asks the opener during it.
    opener.answer = false;
    reports->ExcelButtonClick();
    ASSERT_EQ(FilesIn(log).size(), 1u);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // A written file is no failure: the box informs and gives the path.
    EXPECT_TRUE(dialogs.shown()[0].information);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QString::fromStdU16String(Marker("NoForm", "Message", 67))));
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromStdString(FilesIn(log)[0].string())));
}

TEST_F(ExportButton, AFailedWriteShowsTheFailureTextAndOpensNothing)
{
    {
        // The inner scope closes the stream, so the empty file is on disk before the export tries
        // to use the path as a folder.
        std::ofstream blocker(log); // a file where the folder should be
    }
    show(15);
    reports->ExcelButtonClick();
    EXPECT_TRUE(opener.opened.empty());
    // The error box gives the file and the reason.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(dialogs.shown()[0].information);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QString::fromStdString(log.string())));
    ASSERT_FALSE(statuses.empty());
    // Looks for the failure text anywhere in the list, since other status texts may come before or
    // after it.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QString::fromStdU16String(Marker("NoForm", "Message", 37))),
              statuses.end());
}

TEST_F(ExportButton, BothKindsHaveTheirExporter)
{
    // The table is indexed by the report kind itself; an exporter that was not registered tests as
    // false.
    for (int kind : {15, 18}) EXPECT_TRUE(reports->kinds[static_cast<std::size_t>(kind)].exportExcel) << kind;
}

// Runs without the fixture, so it makes its own application object and clears the marker texts
// itself at the end.
TEST(CombinedWorkbook, IsNamedAfterItsOwnTitleAndReadsBack)
{
    test::QtApp app;
    InstallMarkerTexts();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<FrameModel> frames;
    frames.push_back(
        test::MakeFrame("TCombinedYGSLYSReportsHdrFrm", {{"Header", u"Birleşik"}, {"SchoolClassName", u"Okul A"}}));
    FrameModel row = test::MakeFrame("TCombinedYGSLYSFrame", {{"StNoText", u"15"}});
    // The cells are set before the push_back below, which stores a copy; later changes to row
    // would not reach the frames.
    test::SetCell(row, "ScoresGrid", 0, 0, u"301.500");
    test::SetCell(row, "ScoresGrid", 0, 1, u"1-4");
    frames.push_back(row);
    // A second header opens a second sheet. It has no "Header" text, and the sheet takes its name
    // from the school all the same.
    frames.push_back(test::MakeFrame("TCombinedYGSLYSReportsHdrFrm", {{"SchoolClassName", u"Okul B"}}));
    ReportWorkbookInputs in;
    // Pointers are taken once the vector is complete, because a push_back that makes it grow would
    // move the frames and leave earlier pointers dangling.
    for (const FrameModel& f : frames) in.frames.push_back(&f);
    in.env.reportFolder = std::filesystem::path(dir.path().toStdString()) / "log";
    std::tm when{};
    // std::tm counts years from 1900 and months from 0, so 124, 2 and 5 mean 5 March 2024, the
    // 20240305 in the file name; the time fields stay zero.
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 5;
    // Captures by reference, so changing `when` later moves the clock for the next export.
    in.env.localTime = [&when] { return when; };
    const ReportWorkbookResult out = WriteCombinedYgsLysWorkbook(in);
    ASSERT_TRUE(out.written) << out.error;
    EXPECT_EQ(out.path.filename(), "NoForm_ReportItems_30_20240305_000000.xlsx");
    SpreadsheetOpenResult read = OpenSpreadsheet(out.path);
    ASSERT_TRUE(read.reader) << read.error;
    ASSERT_EQ(read.reader->sheetCount(), 2);
    EXPECT_EQ(read.reader->sheetName(0), u"Okul A");
    EXPECT_EQ(read.reader->sheetName(1), u"Okul B");
    EXPECT_EQ(read.reader->cell(0, 1, 1).text, u"Birleşik");
    EXPECT_EQ(read.reader->cell(0, 6, 6).text, u"15");
    // "301.500" was written as a number, not as text, and 301.5 has an exact binary form, so plain
    // equality holds. The "1-4" below it stays text.
    EXPECT_EQ(read.reader->cell(0, 6, 9).number, 301.5);
    EXPECT_EQ(read.reader->cell(0, 7, 9).text, u"1-4");

    // An empty page has nothing to write: no file of one empty sheet.
    in.frames.clear();
    // One second later gives another time stamp, so the file written above cannot be taken for the
    // one that must not exist.
    when.tm_sec = 1;
    const ReportWorkbookResult empty = WriteInstitutionWorkbook(in);
    EXPECT_FALSE(empty.written);
    EXPECT_FALSE(std::filesystem::exists(empty.path));
    ClearTextTables();
}

} // namespace
} // namespace zembrik
