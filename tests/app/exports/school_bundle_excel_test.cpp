// The full report of a school as one workbook: written from the generated
// report data, read back from the file, and the failing write.

#include "app/support/card_fixture.h"

#include "app/platform/qt_app.h"

#include "exports/excel_screen/school_bundle_excel.h"
#include "report_model/full_reports.h"

#include "model/utf.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/spreadsheet_reader.h"

#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <set>

namespace zembrik {
namespace {

// Builds a school's report from the card data and exports it with a recording opener and scripted
// dialogs, so a test sees what would have been opened or shown. The environment from env() points
// at these members and must not outlive the fixture.
struct Bundle : CardData {
    test::QtApp app;
    QTemporaryDir dir;
    std::filesystem::path log;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;

    void SetUp() override
    {
        CardData::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The folder is named here but not created. The export has to make it, and the failing
        // write puts a file in its place.
        log = std::filesystem::path(dir.path().toStdString()) / "log";
    }

    StackedPage page(Exam* exam)
    {
        ReportInputs in = inputs(exam);
        in.options.showSubsects = in.options.showSubjectAnalysis = 1;
        const School* school = Lists().Schools.head;
        // Picks the classes by school id, since the class list may hold those of other schools
        // too.
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next)
            if (c->ScID == school->ScID) in.classSelectIds.push_back(c->CID);
        in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
        ReportRequest request{};
        request.Kind = 12;
        request.SchoolSel = school->ScID;
        return BuildSchoolFullReport(in, exam, exam->instances.head, false, request);
    }

    ExcelExportEnv env(const Exam* exam)
    {
        ExcelExportEnv e;
        e.reportFolder = log;
        e.exam = exam;
        // A fixed clock makes the file name predictable. tm_year counts from 1900 and tm_mon from
        // 0, so 126, 11 and 14 give 20261214, and the zeroed time of day gives 000000.
        e.localTime = [] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 14;
            return t;
        };
        e.opener = &opener;
        e.dialogs = &dialogs;
        return e;
    }
};

// The pointers lead into page.frames, so the page must outlive the result. The callers keep it in
// a named local for that reason.
std::vector<const FrameModel*> Models(const StackedPage& page)
{
    std::vector<const FrameModel*> out;
    for (const PageFrame& f : page.frames) out.push_back(&f.frame);
    return out;
}

bool IsTree(const FrameModel& f)
{
    const std::string& c = f.className;
    return c == "TShowTopicResultsFrm" || c == "TShowSubsectResultsFrm" || c == "TShowSchoolCompTopicResultsFrm" ||
           c == "TShowSchoolCompSubsectResultsFrm";
}

// Title blocks, and trees that show a row.
bool OpensSheet(const FrameModel& f)
{
    const std::string& c = f.className;
    // A title block opens a sheet in any case, a tree just when TreeShowsARow finds something to
    // print. The tests rely on this to pair the frames with the sheets.
    return c == "TReportsHdrFrm" || c == "TStReportsHdrFrm" || (IsTree(f) && TreeShowsARow(f));
}

std::u16string Caption(const FrameModel& f, const char* item) { return f.item(item)->caption; }

// What a section title block puts in A1 and where its band ends, by the kind
// of section it heads.
int TitleLast(int headerKind, int lessons, bool national)
{
    // Only the generic score list grows with the exam: 10 lessons end its band in column 10 + 8 =
    // 18. The national list is fixed at 19, and the kinds not named here end at 10.
    switch (headerKind) {
    case 2:
        return 28;
    case 11:
        return national ? 19 : lessons + 8;
    default:
        return 10;
    }
}

// Counts the sections and their subsections together: three sections with two subsections each
// give 3 + 6 = 9.
int Lessons(const Exam* exam)
{
    int n = exam->sections.count;
    for (const Section* s = exam->sections.head; s != nullptr; s = s->next) n += s->subsections.count;
    return n;
}

bool Merged(const Worksheet& s, int r1, int c1, int r2, int c2)
{
    // Looks for exactly this area; a larger merge that covers it does not count.
    for (const CellArea& a : s.merges())
        if (a == CellArea{r1, c1, r2, c2}) return true;
    return false;
}

TEST_F(Bundle, EverySectionStudentAndTreeGetsItsSheetInPageOrder)
{
    for (Exam* exam : {twice, ygs}) {
        SCOPED_TRACE(exam == ygs ? "national" : "generic");
        const StackedPage built = page(exam);
        const std::vector<const FrameModel*> frames = Models(built);
        // Both exams run in one test with the same fixture, so the folder and the recorded
        // openings of the first pass are cleared before the second.
        std::filesystem::remove_all(log);
        opener.opened.clear();
        const ExcelExportOutcome out = ExportSchoolBundleToExcel(env(exam), frames);
        ASSERT_TRUE(out.written) << out.error;
        EXPECT_EQ(out.path.filename().string(), "NoForm_ReportItems_18_20261214_000000.xlsx");
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_FALSE(opener.askedOffTheWindowThread);
        EXPECT_TRUE(dialogs.shown().empty());

        SpreadsheetOpenResult read = OpenSpreadsheet(out.path);
        ASSERT_TRUE(read.reader) << read.error;
        SpreadsheetReader& r = *read.reader;
        std::vector<const FrameModel*> opening;
        for (const FrameModel* f : frames)
            if (OpensSheet(*f)) opening.push_back(f);
        // The i-th sheet belongs to the i-th opening frame. Equal counts have to hold first, as
        // the loop below indexes the frames by sheet number.
        ASSERT_EQ(r.sheetCount(), static_cast<int>(opening.size()));
        std::set<int> kinds;
        int cards = 0, trees = 0;
        bool namedDifficulty = false;
        const bool national = exam->Evaluation == 2;
        for (int i = 0; i < r.sheetCount(); ++i) {
            const FrameModel& f = *opening[static_cast<std::size_t>(i)];
            ASSERT_TRUE(r.openSheet(i).empty());
            if (f.className == "TReportsHdrFrm") {
                const int kind = f.fields.Kind;
                kinds.insert(kind);
                std::u16string title = Caption(f, "Header");
                // The score list's title carries the score type after a blank, but just when that
                // item is visible on the frame.
                if (kind == 11 && f.item("ScoreTypeText")->visible) title += u" " + Caption(f, "ScoreTypeText");
                EXPECT_EQ(r.cell(i, 1, 1).text, title) << kind;
                // The value of the first information row: column 2 for the
                // difficulty, whose label band is one column, else 3.
                EXPECT_EQ(r.cell(i, 3, kind == 10 ? 2 : 3).text, Caption(f, "ExamName")) << kind;
                EXPECT_EQ(r.cell(i, 4, kind == 10 ? 2 : 3).text, Caption(f, "SchoolClassName")) << kind;
                if (kind == 2) {
                    // Takes the class from "School / 9-A": the slash is at 7, the next character
                    // that is no blank at 9, so the part is "9-A". Without a slash there is no
                    // value and the sheet name goes unchecked; nothing but blanks after the slash
                    // gives an empty name.
                    const std::optional<std::u16string> part = [&]() -> std::optional<std::u16string> {
                        const std::u16string& c = Caption(f, "SchoolClassName");
                        const std::size_t at = c.find(u'/');
                        if (at == std::u16string::npos) return std::nullopt;
                        // The class alone, without the blank after the "/".
                        const std::size_t from = c.find_first_not_of(u' ', at + 1);
                        return from == std::u16string::npos ? std::u16string() : c.substr(from);
                    }();
                    if (part) {
                        EXPECT_EQ(r.sheetName(i), *part);
                    }
                }
                // Further difficulty sheets (one per booklet) cannot take the same name.
                if (kind == 10 && kinds.count(10) == 1 && !namedDifficulty) {
                    namedDifficulty = true;
                    EXPECT_EQ(r.sheetName(i), Caption(f, "ExamName"));
                }
            } else if (f.className == "TStReportsHdrFrm") {
                ++cards;
                // More text may follow the header in A1, so only its beginning is compared.
                EXPECT_EQ(r.cell(i, 1, 1).text.substr(0, Caption(f, "Header").size()), Caption(f, "Header"));
                EXPECT_EQ(r.cell(i, 5, 3).text, Caption(f, "StudentName"));
            } else if (f.className == "TShowTopicResultsFrm" || f.className == "TShowSubsectResultsFrm") {
                // The two school comparison trees open sheets as well, but are not counted here.
                ++trees;
            }
        }
        EXPECT_EQ(kinds, (std::set<int>{2, 6, 10, 11}));
        EXPECT_GT(cards, 0);
        EXPECT_GT(trees, 0);

        // Title bands and the row the section's first frame starts in, on
        // the workbook as written.
        ExcelExportEnv e = env(exam);
        // A second run into memory gives access to the Worksheet objects, whose merged areas are
        // compared below.
        ExcelRun run(e, out.path);
        WriteSchoolBundle(run, frames);
        int sheet = -1;
        for (const FrameModel* f : opening) {
            // Counted before the filter, because cards and trees take up sheet numbers too;
            // skipping them first would pair titles with the wrong sheets.
            ++sheet;
            if (f->className != "TReportsHdrFrm") continue;
            const Worksheet& s = run.book->sheet(static_cast<std::size_t>(sheet));
            const int kind = f->fields.Kind;
            const int last = TitleLast(kind, Lessons(exam), national);
            EXPECT_TRUE(Merged(s, 1, 1, 1, last)) << kind;
            // The date's band, the last of the first information row.
            const int dateBand = kind == 2 ? 21 : kind == 10 ? 9 : last - 2;
            EXPECT_TRUE(Merged(s, 3, dateBand, 3, last)) << kind;
            // The score list leaves a row empty below the title rows.
            if (kind == 11) {
                // Alternative 0 of the value's variant is taken as a cell without content.
                for (int c = 1; c <= last; ++c) EXPECT_EQ(s.value(5, c).index(), 0u) << " col " << c;
                EXPECT_NE(s.value(6, 1).index(), 0u);
            }
        }
    }
}

// A tree that shows no row (an exam without topics) would print a page of
// its headings alone: it gets no sheet, and the title blocks keep theirs.
TEST_F(Bundle, ATreeThatShowsNoRowGetsNoSheet)
{
    const StackedPage built = page(twice);
    std::vector<const FrameModel*> frames = Models(built);
    std::vector<std::unique_ptr<FrameModel>> emptied;
    std::size_t titles = 0, trees = 0;
    // The loop variable is a reference to the pointer itself, so assigning to it further down
    // swaps the frame inside the list.
    for (const FrameModel*& f : frames) {
        if (f->className == "TReportsHdrFrm" || f->className == "TStReportsHdrFrm") ++titles;
        if (!IsTree(*f)) continue;
        ++trees;
        // The page's frames are const, so a copy is emptied instead. Holding the copies by
        // unique_ptr keeps their addresses valid while the vector grows, and the vector must live
        // until the bundle is written.
        emptied.push_back(std::make_unique<FrameModel>(*f));
        emptied.back()->tree.clear();
        f = emptied.back().get();
    }
    // Without a tree in the page the sheet count below would prove nothing.
    ASSERT_GT(trees, 0u);
    ExcelExportEnv e = env(twice);
    ExcelRun run(e, log / "bundle.xlsx");
    WriteSchoolBundle(run, frames);
    EXPECT_EQ(run.book->sheetCount(), titles);
}

// The four-test national list: the group averages in columns 1-16 and the
// students in 1-19, the student number as text and a score as a number with
// its ranks below.
TEST_F(Bundle, NationalScoreListKeepsItsFixedColumns)
{
    const StackedPage built = page(ygs);
    const std::vector<const FrameModel*> frames = Models(built);
    ExcelExportEnv e = env(ygs);
    ExcelRun run(e, log / "x.xlsx");
    WriteSchoolBundle(run, frames);
    const Worksheet& s = run.book->sheet(0);
    // Row 6 is the first below the title rows and the empty row 5. Each frame then moves the
    // cursor by its own height: 3 for the footer frame, 2 for an average, 4 for the header, 2 for
    // a student. A footer in row 6 thus puts the first average in row 9.
    int row = 6, students = 0;
    for (const FrameModel* f : frames) {
        const std::string& c = f->className;
        // The first title of another kind begins the next sheet, while s is the score list's
        // alone.
        if (c == "TReportsHdrFrm" && f->fields.Kind != 11) break;
        if (c == "TYGSFooterFrame") {
            EXPECT_TRUE(Merged(s, row, 12, row, 16));
            row += 3;
        } else if (c == "TYGSAvrgFrame") {
            EXPECT_EQ(std::get<std::string>(s.value(row, 1)), Utf16ToUtf8(Caption(*f, "ItemNameTxt")));
            row += 2;
        } else if (c == "TYGSHeaderFrame") {
            EXPECT_TRUE(Merged(s, row + 1, 15, row + 1, 19));
            row += 4;
        } else if (c == "TYGSFrame") {
            ++students;
            // std::get throws when the cell holds a number, so this also proves that the student
            // number was written as text.
            EXPECT_EQ(std::get<std::string>(s.value(row, 6)), Utf16ToUtf8(Caption(*f, "StNoText"))) << row;
            const GridModel& g = *f->grid("ScoresGrid");
            for (int k = 0; k <= 5; ++k) {
                // The six scores go to columns 9 to 14 with their ranks one row below. A score
                // that is not above 0 leaves both cells empty, even if the grid has a rank text.
                const double v = LeadingReal(g.text(k, 0));
                if (v > 0) {
                    EXPECT_DOUBLE_EQ(std::get<double>(s.value(row, 9 + k)), v) << row;
                    EXPECT_EQ(std::get<std::string>(s.value(row + 1, 9 + k)), Utf16ToUtf8(g.text(k, 1))) << row;
                } else {
                    EXPECT_EQ(s.value(row, 9 + k).index(), 0u) << row;
                    EXPECT_EQ(s.value(row + 1, 9 + k).index(), 0u) << row;
                }
            }
            row += 2;
        }
    }
    EXPECT_GT(students, 0);
}

TEST_F(Bundle, AFailedWriteLeavesNoFileAndSaysSo)
{
    const StackedPage built = page(twice);
    // The report folder's place is taken by a file.
    std::filesystem::create_directories(log.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // export tries to use the path as a folder.
    std::ofstream(log) << "x";
    const ExcelExportOutcome out = ExportSchoolBundleToExcel(env(twice), Models(built));
    EXPECT_FALSE(out.written);
    EXPECT_TRUE(out.failed);
    EXPECT_FALSE(out.error.empty());
    EXPECT_TRUE(opener.opened.empty());
    // The failure is told once, and as an error box rather than an information box.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(dialogs.shown()[0].information);
    // The file in the way must still be there: the export may not replace it to get its folder.
    EXPECT_TRUE(std::filesystem::is_regular_file(log));
}

} // namespace
} // namespace zembrik
