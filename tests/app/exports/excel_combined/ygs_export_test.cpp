// The four-test national score list of a generated exam scored with the
// shipped coefficient files, exported and read back: the averages heading
// and rows, the student heading and rows with every figure a number, and
// the class-against-school sheets.

#include "export_readback.h"

#include "app/support/report_fixture.h"

#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/register.h"

#include "report_model/result_trees.h"
#include "report_model/ygs_lists.h"
#include "reports/reports_tab.h"

#include "model/settings_records.h"
#include "model/utf.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QComboBox>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembrik::combined_excel {
namespace {

// Runs the national score list along its whole path, from a generated exam to a workbook that is
// opened again. The fixture loads the coefficients and evaluates the exam, page() turns the result
// into report frames, and ExportYGSScoresToExcel writes those frames out. The tests then walk the
// same frames with a row counter that repeats the writer's layout, so the expected cells come from
// what the report shows. The last test checks routing instead: which exporter a button press
// reaches. The value names below stand in column order, so a name's index is also its column
// offset.
constexpr const char* kValues[] = {"YGS_1",        "YGS_2",        "YGS_3",        "YGS_4",        "YGS_5",
                                   "YGS_6",        "Sect_1",       "Sect_2",       "Sect_2_Sub_1", "Sect_2_Sub_2",
                                   "Sect_2_Sub_3", "Sect_2_Sub_4", "Sect_3",       "Sect_3_Sub_1", "Sect_3_Sub_2",
                                   "Sect_4",       "Sect_4_Sub_1", "Sect_4_Sub_2", "Sect_4_Sub_3", "Sect_0"};

// The evaluation context points at tables and exam points into the generated lists, so both must
// stay valid until TearDown. Googletest builds a new fixture for each test, which lets a test
// change answers without affecting the next one.
struct YgsExports : ::testing::Test {
    ReportData data;
    CoefficientTables tables;
    Exam* exam = nullptr;
    ExportHarness harness;

    // A fatal assertion here makes googletest skip the test body, so the tests can use exam
    // without checking it for null.
    void SetUp() override
    {
        InstallExportMarkers();
        data = GenerateReportData(datagen::Preset::ReportTrees);
        ASSERT_TRUE(LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables)
                        .failures.empty());
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == datagen::kTreeYgsExamInfo) exam = e;
        ASSERT_NE(exam, nullptr);
        ASSERT_EQ(exam->Evaluation, 2);
        // The context needs the coefficient tables before the evaluation on the next line, since
        // the scores are computed there and page() only lays them out.
        data.context.tables = &tables;
        EvaluateExamInstance(exam, exam->instances.head, 0, data.context);
    }
    void TearDown() override
    {
        FreeReportData();
        ClearTextTables();
    }

    // Builds the list for one class as kind 4, or the wide list as kind 14 when cls is null. The
    // school is looked up only with a class, because its id is read from that class.
    std::vector<PageFrame> page(const Class* cls)
    {
        ScoreListInputs in;
        in.lists = &Lists();
        in.exam = exam;
        in.instance = exam->instances.head;
        in.userType = 8;
        in.options.showSubsects = 1;
        in.options.showSubjectAnalysis = 1;
        in.options.topicTreeShowLevelOthers = 1;
        ReportRequest request{};
        request.Kind = cls != nullptr ? 4 : 14;
        request.ScoreType = 2;
        return BuildYgsScoresPage(in, request, cls != nullptr ? FindSchool(Lists(), cls->ScID) : nullptr, cls, 0);
    }
};

// The number format that shows a figure's decimals ("0.00" for " 8.75").
std::string FormatOf(std::u16string_view figure)
{
    // Counts the characters after the point: " 8.75" has size 5 and its point at 2, so 5 - 2 - 1 =
    // 2 zeros give "0.00". A figure without a point gives "0".
    const std::size_t point = figure.find(u'.');
    return point == std::u16string_view::npos ? "0" : "0." + std::string(figure.size() - point - 1, '0');
}

// A score (only when positive) and every net or share is a number shown
// with the decimals it had, a leading blank or a sign notwithstanding; any
// other text stays text.
void ExpectValue(Readback& file, const Worksheet& sheet, int r, int c, bool score, std::u16string_view value,
                 std::u16string_view below, int& paddedFigures)
{
    char where[32];
    std::snprintf(where, sizeof where, "(%d, %d) ", r, c);
    SCOPED_TRACE(where + Utf16ToUtf8(value));
    // Only leading blanks are dropped. A value of blanks alone leaves an empty view, which then
    // counts neither as a figure nor as words.
    const std::size_t from = value.find_first_not_of(u' ');
    const std::u16string_view shown = from == std::u16string_view::npos ? std::u16string_view() : value.substr(from);
    // Needs at least one digit and nothing besides digits, points and minus signs. "8.75" passes,
    // a lone "-" fails for want of a digit, and "12 / 40" fails on its blanks and slash.
    const bool figure = shown.find_first_of(u"0123456789") != std::u16string_view::npos &&
                        shown.find_first_not_of(u"-.0123456789") == std::u16string_view::npos;
    // A score's words (no score) are written as they stand; a dash is not.
    const bool words = !figure && shown.find_first_not_of(u'-') != std::u16string_view::npos;
    // Decides which values must leave both rows blank. A score of "0.00" or "-" does, while a net
    // of "0.00" is still a number and a net of "-" is still text, because the positive rule is for
    // scores only.
    if (value.empty() || (score && !(figure ? LeadingReal(value) > 0 : words))) {
        EXPECT_TRUE(file.empty(0, r, c));
        EXPECT_TRUE(file.empty(0, r + 1, c));
        return;
    }
    if (!figure) {
        EXPECT_EQ(file.text(0, r, c), value);
        return;
    }
    // The number is compared with a small tolerance because it went through a file, while the
    // format must match exactly, or 8.50 would be displayed as 8.5.
    EXPECT_NEAR(file.number(0, r, c), LeadingReal(value), 1e-9);
    EXPECT_EQ(sheet.style(r, c).numberFormat, FormatOf(shown));
    EXPECT_EQ(file.text(0, r + 1, c), below);
    // Reading front() is fine here because empty values returned above. The count lets the caller
    // prove that padded or signed figures really came up.
    if (value.front() == u' ' || value.front() == u'-') ++paddedFigures;
}

TEST_F(YgsExports, ClassListWritesBothTablesAndItsComparisonSheets)
{
    // The class of the first student who sat the exam.
    const Class* cls = nullptr;
    // Stops at the first scan whose student is found, since a scan's SID may match no student. The
    // class found this way surely has someone who sat the exam.
    for (const Scan* s = exam->instances.head->scans.head; s != nullptr; s = s->next)
        if (const Student* st = FindStudent(Lists(), s->SID); st != nullptr) {
            cls = FindClass(Lists(), st->CID);
            break;
        }
    ASSERT_NE(cls, nullptr);
    const std::vector<PageFrame> frames = page(cls);
    ASSERT_EQ(frames[0].frame.className, "TReportsHdrFrm");
    const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(frames), harness.host());
    ASSERT_FALSE(r.failed);
    Readback file(r.path);
    const Worksheet& sheet = r.book->sheet(0);
    const std::u16string schoolClass = frames[0].frame.item("SchoolClassName")->caption;
    // Takes the part after the slash, so "School/12A" gives "12A". Without a slash find returns
    // npos, npos + 1 wraps to 0 and the whole caption is kept.
    const std::u16string prefix = schoolClass.substr(schoolClass.find(u'/') + 1);
    EXPECT_EQ(file.name(0), prefix);

    // Row 6 is where the first table starts, below the title block. From here each branch must
    // advance row by exactly the rows its frame takes, or every later expectation shifts.
    int row = 6, students = 0, averages = 0, paddedFigures = 0;
    std::vector<std::string> trees;
    for (const PageFrame& pf : frames) {
        const FrameModel& f = pf.frame;
        SCOPED_TRACE(f.className + " at row " + std::to_string(row));
        // Despite its class name, this frame is the heading of the averages table: the score type
        // line first, then the value captions two rows down, three rows in all.
        if (f.className == "TYGSFooterFrame") {
            const FrameItem& combo = *f.item("YGSScoreType");
            EXPECT_EQ(file.text(0, row, 1), f.item("SelectScoreTypeLbl")->caption + u" : " +
                                                combo.items.at(static_cast<std::size_t>(combo.itemIndex)));
            EXPECT_TRUE(Merged(sheet, row + 1, 1, row + 2, 4));
            // The bold range is wider than this table. Its captions end at column 6 + 19 = 25,
            // while the student table ends at 9 + 19 = 28.
            EXPECT_TRUE(sheet.style(row + 2, 28).bold);
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(file.text(0, row + 2, 6 + k), f.item(std::string(kValues[k]) + "_Text")->caption);
            row += 3;
        } else if (f.className == "TYGSAvrgFrame") {
            EXPECT_EQ(file.text(0, row, 1), f.item("ItemNameTxt")->caption);
            // A count of zero is expected as a blank cell, not as a written 0.
            const int participants = LeadingInteger(f.item("Participants")->caption);
            if (participants != 0)
                EXPECT_EQ(file.number(0, row, 5), participants);
            else
                EXPECT_TRUE(file.empty(0, row, 5));
            for (int k = 0; k < 20; ++k) {
                const FrameItem& value = *f.item(std::string(kValues[k]) + "_Text");
                // Indexes 0 to 5 are the six YGS scores, which are blank unless positive; from
                // index 6 on the values are nets or shares and keep their zeros. The order text
                // belongs in the row below.
                ExpectValue(file, sheet, row, 6 + k, k < 6, value.caption,
                            f.item(std::string(kValues[k]) + "_Order")->caption, paddedFigures);
                EXPECT_EQ(sheet.style(row, 6 + k).fontColor, SheetColour(value.color));
            }
            ++averages;
            row += 2;
        } else if (f.className == "TYGSHeaderFrame") {
            // Skips the blank row between the two tables. With the three heading rows after it,
            // this frame takes four rows.
            ++row;
            EXPECT_EQ(file.text(0, row, 7), f.item("StudentNameText")->caption);
            EXPECT_TRUE(Merged(sheet, row, 7, row + 2, 8));
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(file.text(0, row + 2, 9 + k), f.item(std::string(kValues[k]) + "_Text")->caption);
            row += 3;
        } else if (f.className == "TYGSFrame") {
            // Students keep their values in a grid rather than in named items: column k holds the
            // value in grid row 0 and the text beneath it in grid row 1, which become two sheet
            // rows.
            const GridModel& g = *f.grid("ScoresGrid");
            EXPECT_EQ(file.text(0, row, 6), f.item("StNoText")->caption);
            EXPECT_FALSE(sheet.style(row, 1).bold);
            for (int k = 0; k < 20; ++k)
                ExpectValue(file, sheet, row, 9 + k, k < 6, g.text(k, 0), g.text(k, 1), paddedFigures);
            ++students;
            row += 2;
        } else if (f.className.starts_with("TShowCS")) {
            // The trees do not move row, because they are written to sheets of their own. Their
            // order is kept to match the sheet order below.
            trees.push_back(f.className);
        }
    }
    // These lower bounds keep the loop from passing without having compared anything, for example
    // if the frame classes were renamed.
    EXPECT_GT(averages, 1);
    EXPECT_GT(students, 2);
    EXPECT_GT(paddedFigures, 0); // figures under 10 stand with a leading blank on screen
    // After the last frame row points at the next free row, so the used area must end one above
    // it.
    EXPECT_EQ(file.extent(0).rows, row - 1);
    // The comparison sheets follow; each finishes the sheet before it.
    ASSERT_EQ(trees, (std::vector<std::string>{"TShowCSSubsectResultsFrm", "TShowCSTopicResultsFrm"}));
    ASSERT_EQ(file.sheets(), 3);
    EXPECT_EQ(file.name(1), prefix + Mark("NoForm", "MiscItems", 36));
    EXPECT_EQ(file.name(2), prefix + Mark("NoForm", "MiscItems", 24));
    // The alignment tells whether a sheet was finished: the list and the first comparison sheet
    // are centred, while the last one, with no sheet after it, stays at the top.
    EXPECT_EQ(sheet.style(6, 1).vertical, VerticalAlignment::Center);
    EXPECT_EQ(r.book->sheet(1).style(2, 9).vertical, VerticalAlignment::Center);
    EXPECT_EQ(r.book->sheet(2).style(2, 9).vertical, VerticalAlignment::Top);
    // The user of type 8 sees the general column.
    EXPECT_EQ(file.text(1, 1, 12), Mark("ShowSubsectResultsFrm", "ListColumn", 8));
}

// A pupil, or a whole class, without a score is said so in the workbook in
// the list's words, under the class's averages row too: never an empty
// cell, never a group left out.
TEST_F(YgsExports, NoScoreIsWrittenInTheListsWords)
{
    // The test overwrites answers in this instance, so the class is picked first, from the scans
    // as they were generated.
    ExamInstance* instance = exam->instances.head;
    const Class* cls = nullptr;
    for (const Scan* s = instance->scans.head; s != nullptr && cls == nullptr; s = s->next)
        if (const Student* st = FindStudent(Lists(), s->SID)) cls = FindClass(Lists(), st->CID);
    ASSERT_NE(cls, nullptr);
    const std::u16string noScore = Mark("NoForm", "SittingScoreTexts", 0);
    // The order matters because the blanked answers stay blanked: the first pass empties one
    // pupil, the second empties the rest of the class on top of it.
    for (const bool wholeClass : {false, true}) {
        SCOPED_TRACE(wholeClass ? "the class" : "one pupil");
        int blanked = 0;
        for (Scan* s = instance->scans.head; s != nullptr; s = s->next) {
            const Student* st = FindStudent(Lists(), s->SID);
            // Passes over scans without a student, pupils of other classes and, in the first pass,
            // everyone after the first pupil blanked.
            if (st == nullptr || st->CID != cls->CID || (!wholeClass && blanked > 0)) continue;
            // Keeps the length of the answer string, so only the marks change and not the number
            // of questions answered for.
            s->Answers.assign(std::u16string(s->Answers.size(), u'_'));
            ++blanked;
        }
        // Scores come from the evaluation and not from the answers directly, so it must run again
        // before the page is built, or the frames would still show the old scores.
        EvaluateExamInstance(exam, instance, 0, data.context);
        const std::vector<PageFrame> frames = page(nullptr);
        const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(frames), harness.host());
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        int row = 6, pupils = 0, classRows = 0;
        for (const PageFrame& pf : frames) {
            const FrameModel& f = pf.frame;
            if (f.className == "TYGSFooterFrame" || f.className == "TYGSHeaderFrame") {
                // The same heights as in the class list test: three rows for the averages heading,
                // four for the student heading with its blank row.
                row += f.className == "TYGSFooterFrame" ? 3 : 4;
            } else if (f.className == "TYGSAvrgFrame") {
                if (f.fields.ItemType == 0 && f.fields.ItemId == cls->CID) {
                    ++classRows;
                    EXPECT_EQ(file.text(0, row, 1), cls->ClassName.str());
                    // Checked only when the whole class is blank, since with one pupil blanked the
                    // others can still give the class an average.
                    if (wholeClass) {
                        EXPECT_EQ(file.text(0, row, 6), noScore);
                    }
                }
                row += 2;
            } else if (f.className == "TYGSFrame") {
                if (f.grid("ScoresGrid")->text(0, 0) == noScore) {
                    ++pupils;
                    // Columns 9 and 14 are the first and last of the six scores (9 + 5 = 14), so
                    // the words must stand across the group and not just at its start.
                    EXPECT_EQ(file.text(0, row, 9), noScore);
                    EXPECT_EQ(file.text(0, row, 14), noScore);
                }
                row += 2;
            }
        }
        EXPECT_GT(blanked, 0);
        // At least, not exactly, because other pupils in the wide list may be without a score on
        // their own account.
        EXPECT_GE(pupils, blanked);
        EXPECT_EQ(classRows, 1);
    }
}

// A result tree of the national score list with no rows (an exam without
// topics) writes no sheet: it would print a page of its heading alone. The
// list before it is finished all the same.
TEST_F(YgsExports, ATreeWithoutRowsWritesNoSheet)
{
    const Class* cls = nullptr;
    for (const Scan* s = exam->instances.head->scans.head; s != nullptr && cls == nullptr; s = s->next)
        if (const Student* st = FindStudent(Lists(), s->SID)) cls = FindClass(Lists(), st->CID);
    ASSERT_NE(cls, nullptr);
    for (const char* bare : {"TShowCSTopicResultsFrm", "TShowCSSubsectResultsFrm"}) {
        SCOPED_TRACE(bare);
        // The page is built anew for each tree, because the step below empties one tree in these
        // frames.
        std::vector<PageFrame> frames = page(cls);
        int trees = 0;
        for (PageFrame& pf : frames)
            if (pf.frame.className == bare) {
                pf.frame.tree.clear();
                ++trees;
            }
        // Proves that the frame was found and emptied; otherwise the sheet count below would be
        // testing an untouched page.
        ASSERT_EQ(trees, 1);
        const CombinedExcelResult r = ExportYGSScoresToExcel(Pointers(frames), harness.host());
        ASSERT_FALSE(r.failed);
        Readback file(r.path);
        ASSERT_EQ(file.sheets(), 2);
        const bool topicsBare = std::string_view(bare).find("Topic") != std::string_view::npos;
        // The remaining sheet must carry the other tree's name: with the topics emptied it is the
        // subsection sheet, caption 36, and the reverse gives caption 24.
        EXPECT_TRUE(file.name(1).ends_with(Mark("NoForm", "MiscItems", topicsBare ? 36 : 24)))
            << Utf16ToUtf8(file.name(1));
        EXPECT_EQ(r.book->sheet(0).style(6, 1).vertical, VerticalAlignment::Center);
    }
}

TEST_F(YgsExports, ScoreListsOfOtherExamsGoToTheirOwnExporterInEitherRegistrationOrder)
{
    // Any exam whose evaluation is not 2 will do, since only its format matters for the routing.
    Exam* other = nullptr;
    for (Exam* e = Lists().Exams.head; e != nullptr && other == nullptr; e = e->next)
        if (e->Evaluation != 2) other = e;
    ASSERT_NE(other, nullptr);
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    // Both objects are locals installed application-wide, so the pointers must be taken back at
    // the end of the test, before the objects go out of scope.
    SetAppFileOpener(&opener);
    SetAppDialogs(&dialogs);
    bool pending = false;
    AdjustmentInfo adjustments{};
    SetDefaultAdjustments(adjustments);
    QWidget window;
    QComboBox* teachers = new QComboBox(&window);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        CurrentSelections current;
        ReportsHost host;
        host.pending = &pending;
        host.current = &current;
        host.adjustments = &adjustments;
        host.tabPage = new QWidget(&window);
        host.teacherSelect = teachers;
        host.userType = [] { return 3; };
        // Each pass has its own folder, so files from one order cannot disturb the counts of the
        // other.
        const std::filesystem::path work = harness.dir.path() / (reversed ? "second" : "first");
        host.dbFolder = work / "db";
        ReportsController controller(host);
        // The other exams' score lists go to the other family's exporter,
        // recorded here in its place.
        std::vector<int> others;
        std::vector<ExportSlot> all = ReportExportSlots(controller);
        // Replaces the action of the plain format's Excel slots with one that records the kind.
        // The kind is captured by value because s refers to a different slot on each turn.
        for (ExportSlot& s : all)
            if (s.button == ExportButton::Excel && s.format == ExamFormat::Plain)
                s.run = [&others, k = s.kind] { others.push_back(k); };
        // Must happen before the slots are filled in, as it is the filling that could depend on
        // the order.
        if (reversed) std::reverse(all.begin(), all.end());
        FillExportSlots(controller.kinds, all, [&current]() -> const Exam* {
            return current.CurrentMyExam != nullptr ? current.CurrentMyExam : current.CurrentExam;
        });
        const std::filesystem::path log = work / "log";
        // The log folder may not exist before the first export, and that counts as no files.
        auto files = [&] {
            int n = 0;
            if (std::filesystem::exists(log))
                for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(log)) ++n;
            return n;
        };
        // The opener is shared by both passes, so its count is compared with the value at the
        // start of this pass and not with zero.
        const std::size_t openedBefore = opener.opened.size();
        auto press = [&](int kind) { controller.kinds[static_cast<std::size_t>(kind)].exportExcel(); };
        // No exam: nothing at all.
        press(4);
        EXPECT_TRUE(others.empty());
        EXPECT_EQ(files(), 0);
        current.CurrentExam = other;
        for (int k : {4, 11}) press(k);
        EXPECT_EQ(others, (std::vector<int>{4, 11}));
        EXPECT_EQ(files(), 0);
        // Kind 14 goes to the coordinator list's exporter for these exams.
        press(14);
        EXPECT_EQ(others, (std::vector<int>{4, 11, 14}));
        // An own exam in the national format wins over the catalogue exam:
        // its exporter finds the empty page has nothing to write.
        const std::size_t boxes = dialogs.shown().size();
        // CurrentExam stays set to the other exam, so this press shows which of the two decides.
        // The recorder must stay at three entries.
        current.CurrentMyExam = exam;
        press(11);
        EXPECT_EQ(others.size(), 3U);
        EXPECT_EQ(files(), 0);
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        EXPECT_TRUE(dialogs.shown().back().information);
        // The kinds of this family alone go straight to their exporters.
        current.CurrentMyExam = nullptr;
        // The other exam is current again, yet kind 22 does not reach the recorder: it shows a
        // second message, because this page is empty too.
        press(22);
        EXPECT_EQ(others.size(), 3U);
        EXPECT_EQ(dialogs.shown().size(), boxes + 2);
        EXPECT_EQ(opener.opened.size(), openedBefore);
    }
    SetAppFileOpener(nullptr);
    SetAppDialogs(nullptr);
}

} // namespace
} // namespace zembrik::combined_excel
