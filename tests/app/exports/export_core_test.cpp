// The shared end of every export: one file name, one outcome and one finish
// step, whatever family wrote the file; and the export slots of the kind
// table, which do not depend on the order they are given in.

#include "app/support/request_pdf_fixture.h"

#include "common/c_locale.h"
#include "exports/common/export_env.h"
#include "exports/excel_combined/combined_excel_exports.h"
#include "exports/excel_institution/report_workbooks.h"
#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_screen/analysis_excel.h"
#include "exports/excel_screen/catalogue_excel.h"
#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/excel_export_frame.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "exports/excel_screen/school_bundle_excel.h"
#include "exports/pdf_screen/pdf_export_frame.h"
#include "exports/register.h"

#include "model/exam_records.h"
#include "model/language_file.h"
#include "model/message_texts.h"
#include "model/run_log.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "report_model/frame_classes.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zembrik {
// A full disk for the workbook library: while it is on, every stdio write
// of the process fails as a full disk does. Defined here, it comes before
// the C library's for the libraries the test loads.
bool gDiskFull = false;
} // namespace zembrik

// Takes the name and signature of the C library's function. The extern "C" linkage keeps the
// symbol unmangled, so calls made by name from loaded libraries can resolve to it. With the flag
// off it hands each call on unchanged, so tests that do not use the flag write as usual.
extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    using Write = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
    // RTLD_NEXT asks for the next definition of the symbol after this one in the search order,
    // which is the real function. Calling fwrite by name here would recurse without end. The
    // static keeps the pointer after the first lookup.
    static const Write system = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "fwrite"));
    if (zembrik::gDiskFull) {
        // The writer sees a short count and then reads errno for the reason, so both must be
        // given. ENOSPC is the code that the failure texts answer with entry 2.
        errno = ENOSPC;
        return 0;
    }
    return system(data, size, count, stream);
}

namespace zembrik {
namespace {

// Turns the flag on for one scope and off again on every way out, including a failed assertion or
// an exception. It cannot be copied, because a copy's destructor would end the full disk early.
// The destructor sets false rather than the earlier value, so two of these must not be nested.
class DiskFull {
public:
    DiskFull() { gDiskFull = true; }
    ~DiskFull() { gDiskFull = false; }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;
};

// A fixed clock, so the stamps in file names can be compared as text. tm_year counts from 1900 and
// tm_mon from 0, so 126, 2, 7 and 12 mean 7 March 2026 at 12:00:00, which is written as
// 20260307_120000.
std::tm Noon()
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 12;
    return t;
}

// Builds the same text that SetUp puts into the language tables, so Marker("Message", 37) is
// "NoForm.Message.37". Comparing with it shows which object and entry the code picked, whatever
// the real wording is.
QString Marker(const char* object, int n) { return QStringLiteral("NoForm.%1.%2").arg(object).arg(n); }

// Gives each test a temporary folder, language tables of numbered marker texts, and an ExportEnv
// whose opener, dialogs and status line record what an export does. Tests that loop over several
// exporters share these recorders, so they clear the status or compare box counts on each pass.
class ExportFinish : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string xml = "<Zembrik><Language><Form><Encoding>utf-8</Encoding><Name>NoForm</Name><Caption/>";
        // The number is how many captions an object gets, with entries running from 0 to one below
        // it. Message has 90, so entries 37 and 51 exist, and ExportFailureReasons has entries 0
        // to 5. A test that expects a higher entry needs a larger count here.
        for (const auto& [object, count] : {std::pair{"ReportItems", 48},
                                            {"Message", 90},
                                            {"MessageHdr", 2},
                                            {"BoxTitles", 2},
                                            {"ExportFailureReasons", 6},
                                            {"ExportRefusals", 2}}) {
            xml += std::string("<Object><Name>") + object + "</Name>";
            for (int n = 0; n < count; ++n)
                xml += "<Caption>NoForm." + std::string(object) + "." + std::to_string(n) + "</Caption>";
            xml += "</Object>";
        }
        xml += "</Form></Language></Zembrik>";
        std::shared_ptr<TextTableSet> set;
        ASSERT_TRUE(ParseLanguageText(xml, set));
        // The tables are shared by the process, not held by the fixture, so TearDown clears them
        // to keep the markers out of later tests.
        InstallTextTables(set);
        // The folder is named but not created here. That leaves BlockTheFolder free to put a plain
        // file under the same name.
        env.reportFolder = dir.path() / "log";
        env.localTime = Noon;
        env.opener = &opener;
        env.dialogs = &dialogs;
        env.showStatus = [this](const QString& s) { status.push_back(s); };
    }
    void TearDown() override { ClearTextTables(); }

    // The report folder's name taken by a file: nothing can be written.
    void BlockTheFolder() { std::ofstream(env.reportFolder) << "x"; }

    // QApplication keeps a reference to argc and uses argv for its whole life, so these three are
    // members declared before app. Members are destroyed in reverse order, which lets them outlive
    // it.
    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
    test::TempWorkDir dir;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    std::vector<QString> status;
    // Declared last and so destroyed first, before the opener, the dialogs and the status list
    // that it points to.
    ExportEnv env;
};

// Each family's run of an empty page, as its exporters start it.
struct Family {
    // Used in the trace and also as a filter: the full disk test runs the families whose name
    // begins with "Excel". Renaming one can drop it from that test.
    const char* name;
    std::function<ExportOutcome(const ExportEnv&)> run;
};

std::vector<Family> Families()
{
    return {
        {"Excel screen",
         [](const ExportEnv& env) {
             // One blank sheet is enough to count as content, since a workbook with none is
             // refused as having nothing to write. Kind 10 takes its title from ReportItems entry
             // 10, which gives the file name NoForm.ReportItems.10_20260307_120000.xlsx.
             return RunExcelExport(env, 10, {}, [](ExcelRun& run, const auto&) { run.addSheet(); });
         }},
        // A chart's picture goes to the library's temporary file before
        // anything else of the sheet.
        {"Excel screen with a chart",
         [](const ExportEnv& env) {
             return RunExcelExport(env, 10, {}, [](ExcelRun& run, const auto&) {
                 QImage chart(64, 48, QImage::Format_RGB32);
                 chart.fill(Qt::darkCyan);
                 run.addSheet().addPicture(chart, false);
             });
         }},
        {"Excel combined",
         [](const ExportEnv& env) {
             FrameModel title;
             title.className = frame_class::kReportsHdrFrm;
             // The title is passed by address and lives until the call returns. The cast reduces
             // the family's own result type to ExportOutcome, so the tests can treat the families
             // alike.
             return static_cast<ExportOutcome>(combined_excel::ExportComparisonToExcel({&title}, {env}));
         }},
        {"PDF screen",
         [](const ExportEnv& env) {
             PdfExporter exporter;
             exporter.kind = 6;
             exporter.titleEntry = 4;
             return ExportReportPdf(exporter, {}, {env});
         }},
    };
}

TEST_F(ExportFinish, EveryFamilyFailsAlikeAndShowsThePathAndTheReason)
{
    BlockTheFolder();
    // The run log goes into the temporary folder itself, because the report folder's name is now a
    // plain file and could not hold it.
    ASSERT_TRUE(OpenRunLog(dir.path()));
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        status.clear();
        // The recorded boxes add up over the families, so the count is taken before each run and
        // must grow by exactly one.
        const std::size_t boxes = dialogs.shown().size();
        const ExportOutcome out = f.run(env);
        EXPECT_TRUE(out.failed);
        EXPECT_FALSE(out.written);
        EXPECT_FALSE(out.error.empty());
        EXPECT_TRUE(opener.opened.empty());
        // Entry 51 is shown when an export starts and entry 37 when it fails. Comparing the whole
        // list also catches a message that is doubled or out of order.
        EXPECT_EQ(status, (std::vector<QString>{Marker("Message", 51), Marker("Message", 37)}));
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        const ScriptedDialogs::Shown& box = dialogs.shown().back();
        EXPECT_FALSE(box.information);
        EXPECT_TRUE(box.text.startsWith(Marker("Message", 37)));
        // The path once, and the reason with it.
        const QString path = QString::fromStdString(out.path.string());
        EXPECT_EQ(box.text.count(path), 1) << box.text.toStdString();
        // The folder is a file: the language's words, not the system's English.
        EXPECT_TRUE(box.text.endsWith(Marker("ExportFailureReasons", 1))) << box.text.toStdString();
        // ENOTDIR is the error a system gives when part of a path is a file instead of a folder.
        // Its own text must not stand beside the language's words.
        EXPECT_FALSE(box.text.contains(QString::fromUtf8(std::strerror(ENOTDIR)))) << box.text.toStdString();
        EXPECT_EQ(box.caption, Marker("BoxTitles", 1));
    }
    // The log is closed before it is read back, so its entries are complete in the file.
    CloseRunLog();
    std::ifstream log(dir.path() / kRunLogName);
    std::stringstream text;
    text << log.rdbuf();
    std::size_t lines = 0;
    // Each search starts one character past the last hit, so every entry is counted once. The
    // total must equal the number of families, which means one entry for each failed export and no
    // repeats.
    for (std::size_t at = text.str().find("export failed"); at != std::string::npos;
         at = text.str().find("export failed", at + 1))
        ++lines;
    EXPECT_EQ(lines, Families().size());
    EXPECT_NE(text.str().find((env.reportFolder / "NoForm.ReportItems.10_20260307_120000.xlsx").string()),
              std::string::npos);
}

TEST_F(ExportFinish, AWrittenFileNothingOpensIsNoErrorAndSaysWhereItIs)
{
    // The opener now reports that no program took the file. The export must still count as
    // written, with opened and failed both false, and its box must be information rather than an
    // error.
    opener.answer = false;
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        status.clear();
        const std::size_t boxes = dialogs.shown().size();
        const ExportOutcome out = f.run(env);
        ASSERT_TRUE(out.written) << out.error;
        EXPECT_FALSE(out.failed);
        EXPECT_FALSE(out.opened);
        EXPECT_TRUE(std::filesystem::is_regular_file(out.path));
        // The size is asserted before the two entries are read, since indexing a shorter list
        // would be undefined. The second entry is the bare path, where a failed export would show
        // Message 37.
        ASSERT_EQ(status.size(), 2u);
        EXPECT_EQ(status[0], Marker("Message", 51));
        EXPECT_EQ(status[1], QString::fromStdString(out.path.string()));
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        const ScriptedDialogs::Shown& box = dialogs.shown().back();
        EXPECT_TRUE(box.information);
        EXPECT_TRUE(box.text.contains(QString::fromStdString(out.path.string())));
    }
}

TEST_F(ExportFinish, AnOpenedFileEndsQuietly)
{
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        status.clear();
        const ExportOutcome out = f.run(env);
        EXPECT_TRUE(out.written);
        EXPECT_TRUE(out.opened);
        EXPECT_EQ(status, std::vector<QString>{Marker("Message", 51)});
    }
    EXPECT_TRUE(dialogs.shown().empty());
    // The opener keeps its list across the loop, so one opened file per family adds up to the
    // number of families.
    EXPECT_EQ(opener.opened.size(), Families().size());
}

// The common system reasons in the language's words, whether the writer got
// the system's text in the user's language or, under the C locale its
// library runs in, in English; any other failure in the language's words
// too, never in the writer's.
TEST_F(ExportFinish, TheSystemsReasonIsGivenInTheLanguagesWords)
{
    struct Case {
        int code;
        int entry; // 5: none fits
    };
    // Each code is tried with both wordings of its system text. EACCES, for instance, makes an
    // error ending in the system's phrase for a refused access, and the box must end with
    // ExportFailureReasons 0. EIO has a system text but no entry of its own, and code 0 stands for
    // a writer's message with no system text, so both fall to entry 5.
    for (const Case c :
         {Case{EACCES, 0}, Case{EPERM, 0}, Case{ENOENT, 1}, Case{ENOTDIR, 1}, Case{ENOSPC, 2}, Case{EDQUOT, 2},
          Case{EBUSY, 3}, Case{ETXTBSY, 3}, Case{EAGAIN, 3}, Case{EROFS, 4}, Case{EIO, 5}, Case{0, 5}})
        for (const bool english : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.code << (english ? " (C locale)" : " (user's locale)"));
            // strerror follows the current locale of the process, while strerror_l is given the C
            // locale and so returns English. Where the process locale is English too, the two
            // passes test the same text.
            const std::string system = c.code == 0 ? "Zip generic error ZIP_ERRNO"
                                       : english   ? strerror_l(c.code, CLocale())
                                                   : std::strerror(c.code);
            ExportOutcome out;
            out.path = env.reportFolder / "a.xlsx";
            // No export runs here: the outcome is made by hand and passed straight to
            // FinishExport. The path is in the error as well as in out.path, yet the box must show
            // it once, so the copy inside the error has to be taken out.
            out.error = out.path.string() + ": cannot write: " + system;
            const std::size_t boxes = dialogs.shown().size();
            FinishExport(env, out, kNoProgramOpensText);
            ASSERT_EQ(dialogs.shown().size(), boxes + 1);
            const QString text = dialogs.shown().back().text;
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + Marker("ExportFailureReasons", c.entry)))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QString::fromStdString(system))) << text.toStdString();
            EXPECT_EQ(text.count(QString::fromStdString(out.path.string())), 1);
        }
}

// A disk that fills while a workbook is written is said in the language's
// words, as for a PDF, never as the zip library's English.
TEST_F(ExportFinish, AFullDiskDuringAWorkbookIsSaidInTheLanguagesWords)
{
    for (const Family& f : Families()) {
        // rfind with position 0 can match at the start of the name and nowhere else, which makes
        // it a prefix test. "PDF screen" is skipped.
        if (std::string_view(f.name).rfind("Excel", 0) != 0) continue;
        SCOPED_TRACE(f.name);
        const std::size_t boxes = dialogs.shown().size();
        ExportOutcome out;
        {
            // The guard covers just the export. It ends before the checks, so test output and
            // later families write normally again.
            const DiskFull full;
            out = f.run(env);
        }
        EXPECT_TRUE(out.failed);
        // A workbook cut short must not stay behind under its final name, where it could be taken
        // for a finished report.
        EXPECT_FALSE(std::filesystem::exists(out.path));
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        const QString text = dialogs.shown().back().text;
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + Marker("ExportFailureReasons", 2))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("ZIP"))) << text.toStdString();
    }
}

// A page with nothing a workbook's exporter writes (a class score list
// with no class, a request whose selection holds nobody) makes no file of
// one empty default sheet: each path says there is nothing to write.
TEST_F(ExportFinish, EveryWorkbookOfAnEmptyPageSaysThereIsNothingToWrite)
{
    using Screen = ExcelExportOutcome (*)(const ExcelExportEnv&, const std::vector<const FrameModel*>&);
    using Combined = combined_excel::CombinedExcelResult (*)(const std::vector<const FrameModel*>&,
                                                             const combined_excel::CombinedExcelHost&);
    std::vector<Family> paths;
    // The init-capture run = run copies the function pointer out of the structured binding, since
    // C++17 does not let a lambda capture a binding by name. The copy also keeps the stored
    // function valid after this loop ends.
    for (const auto& [name, run] : std::initializer_list<std::pair<const char*, Screen>>{
             {"item analysis", ExportItemAnalysisToExcel},
             {"exam statistics", ExportExamStatsToExcel},
             {"question difficulty", ExportQuestionDifficultyToExcel},
             {"catalogue", ExportReportCatalogueToExcel},
             {"select list", ExportSelectListToExcel},
             {"class scores", ExportClassScoresToExcel},
             {"school scores", ExportSchoolScoresToExcel},
             {"institution scores", ExportCoordScoresToExcel},
             {"class item analysis", ExportClassItemAnalysisToExcel},
             {"school item analysis", ExportSchoolItemAnalysisToExcel},
             {"question detail", ExportQuestionDetailToExcel},
             {"student exam summary", ExportStudentExamSummaryToExcel},
             {"report cards", ExportStudentReportToExcel},
             {"school full report", ExportSchoolBundleToExcel}})
        paths.push_back({name, [run = run](const ExportEnv& env) { return run(env, {}); }});
    for (const auto& [name, run] : std::initializer_list<std::pair<const char*, Combined>>{
             {"four-test scores", combined_excel::ExportYGSScoresToExcel},
             {"combined cards", combined_excel::ExportCombinedStudentResultsToExcel},
             {"combined summary", combined_excel::ExportCombinedExamSummaryToExcel},
             {"comparison", combined_excel::ExportComparisonToExcel},
             {"topic detail", combined_excel::ExportTopicDetailToExcel},
             {"TYT-AYT", combined_excel::ExportCombinedTYTAYTToExcel}})
        paths.push_back(
            {name, [run = run](const ExportEnv& env) { return static_cast<ExportOutcome>(run({}, {env})); }});
    for (const auto& [name, run] :
         std::initializer_list<std::pair<const char*, ReportWorkbookResult (*)(const ReportWorkbookInputs&)>>{
             {"institution full report", WriteInstitutionWorkbook},
             {"combined YGS-LYS report", WriteCombinedYgsLysWorkbook}})
        paths.push_back({name, [run = run](const ExportEnv& env) {
                             ExportOutcome out = run({env, {}, {}, {}});
                             // These two writers return an outcome without finishing it, so the
                             // wrapper calls FinishExport itself. The loop below expects exactly
                             // one box from each path, so a finish added inside the writers would
                             // show up as a second one.
                             FinishExport(env, out, kNoProgramOpensText);
                             return out;
                         }});
    paths.push_back({"request workbook", [](const ExportEnv& env) {
                         // The selection passed is empty, so the school score writer finds nobody.
                         // The context takes its own copy of env, and through it still reports to
                         // the fixture's recorders.
                         RequestPdfContext context;
                         context.env = env;
                         return WriteRequestWorkbook(context, {}, "request.xlsx", WriteSchoolScores);
                     }});
    for (const Family& path : paths) {
        SCOPED_TRACE(path.name);
        status.clear();
        const std::size_t boxes = dialogs.shown().size();
        const ExportOutcome out = path.run(env);
        EXPECT_FALSE(out.written);
        // An empty page counts as failed because no file results, yet its box is information. A
        // real write error gives the same flag with an error box, so failed alone does not tell
        // the two apart.
        EXPECT_TRUE(out.failed);
        EXPECT_FALSE(std::filesystem::exists(out.path)) << out.path;
        EXPECT_TRUE(opener.opened.empty());
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back(), Marker("ExportRefusals", 0));
        ASSERT_EQ(dialogs.shown().size(), boxes + 1);
        EXPECT_TRUE(dialogs.shown().back().information);
        EXPECT_EQ(dialogs.shown().back().text, Marker("ExportRefusals", 0));
    }
    // The folder may be absent or present but empty. The test for existence comes first because
    // is_empty throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(env.reportFolder) && !std::filesystem::is_empty(env.reportFolder));
}

TEST_F(ExportFinish, AGivenFailureTextReplacesTheUsualOne)
{
    ExportOutcome out;
    out.path = env.reportFolder / "a.pdf";
    out.error = "disk full";
    // The last argument takes the place of Message 37 on the status line. Entry 51 is missing
    // because no exporter ran before the finish. The box still gives a reason, and as "disk full"
    // is not one of the system's own texts, that is entry 5.
    FinishExport(env, out, kNoPdfViewerText, u"bölüm atlandı");
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(status, std::vector<QString>{QStringLiteral("bölüm atlandı")});
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith(Marker("ExportFailureReasons", 5)));
}

TEST(ReportFilePath, TitleAndStampAsOnePlainNameInTheFolder)
{
    struct Case {
        std::u16string title;
        std::string extension;
        std::string name;
    };
    // The longest title that is kept whole: the case with 82 letters must come out with 79 before
    // the stamp.
    const std::string a79(79, 'a');
    // In "../a/b\\c:d" the leading dots go, and each slash, the backslash and the colon become
    // "_", which leaves "_a_b_c_d". Letters such as "ı" and "ş" and the blanks inside a title
    // stay. An empty title leaves the stamp with its leading "_".
    const Case cases[] = {
        {u"Sınıf Başarı Listesi", ".pdf", "Sınıf Başarı Listesi_20260307_120000.pdf"},
        {u"Liste", ".xlsx", "Liste_20260307_120000.xlsx"},
        {std::u16string(82, u'a'), ".pdf", a79 + "_20260307_120000.pdf"},
        // Never another folder, never a hidden file.
        {u"../a/b\\c:d", ".pdf", "_a_b_c_d_20260307_120000.pdf"},
        {u"", ".xlsx", "_20260307_120000.xlsx"},
    };
    const std::filesystem::path folder = "/work/log";
    for (const Case& c : cases) {
        const std::filesystem::path p = ReportFilePath(folder, c.title, Noon(), c.extension);
        EXPECT_EQ(p.parent_path(), folder);
        EXPECT_EQ(p.filename().string(), c.name);
    }
}

TEST(ExportSlots, TheExamFormatChoosesTheExporterInEitherOrder)
{
    Exam plain{};
    Exam national{};
    // Evaluation 2 makes an exam count as national. The plain exam keeps the zero from its
    // initializer.
    national.Evaluation = 2;
    const Exam* current = nullptr;
    std::vector<std::string> ran;
    // Each recorder copies its label, because the slots outlive the call that made them, and
    // refers to ran, so the calls of every slot land in one list in order.
    const auto record = [&ran](const std::string& what) { return [&ran, what] { ran.push_back(what); }; };
    const std::vector<ExportSlot> kSlots = {
        {4, ExportButton::Excel, ExamFormat::Plain, record("plain list")},
        {4, ExportButton::Excel, ExamFormat::National, record("national list")},
        {4, ExportButton::Pdf, ExamFormat::National, record("national pdf")},
        {19, ExportButton::Excel, ExamFormat::Any, record("kind 19")},
    };
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        std::vector<ExportSlot> given = kSlots;
        if (reversed) std::reverse(given.begin(), given.end());
        ReportKindTable kinds = EmptyReportKindTable();
        // The exam is asked for through a function that reads current by reference. The choice is
        // therefore made when a button is pressed, and the table need not be filled again when the
        // exam changes.
        FillExportSlots(kinds, given, [&current] { return current; });
        ran.clear();
        current = nullptr;
        // With no current exam both calls must return without running an exporter. If either ran
        // one, the recorded list would not begin with "plain list".
        kinds[4].exportExcel();
        kinds[4].exportPdf();
        current = &plain;
        kinds[4].exportExcel();
        kinds[4].exportPdf(); // none for these exams
        current = &national;
        kinds[4].exportExcel();
        kinds[4].exportPdf();
        kinds[19].exportExcel();
        // Nothing comes from the two calls without an exam, one entry from the plain exam, whose
        // PDF call does nothing, two from the national one, and one from kind 19, which takes any
        // format.
        EXPECT_EQ(ran, (std::vector<std::string>{"plain list", "national list", "national pdf", "kind 19"}));
        // A kind that was given no slot keeps an empty function, which tests as false. Kind 4
        // differs: its PDF function exists and does nothing when the exam's format has no
        // exporter.
        EXPECT_FALSE(kinds[11].exportExcel);
    }
}

TEST(ExportSlots, TwoExportersForTheSameExamsAreRefused)
{
    const auto none = [] {};
    // Two slots clash when kind and button are the same and their formats overlap. Any overlaps
    // with Plain and National alike, and the order of the pair makes no difference. The last list
    // holds a single slot, so there it is not a pair within the list that causes the refusal.
    const std::vector<std::vector<ExportSlot>> clashes = {
        {{4, ExportButton::Excel, ExamFormat::Plain, none}, {4, ExportButton::Excel, ExamFormat::Plain, none}},
        {{4, ExportButton::Excel, ExamFormat::Any, none}, {4, ExportButton::Excel, ExamFormat::National, none}},
        {{4, ExportButton::Excel, ExamFormat::National, none}, {4, ExportButton::Excel, ExamFormat::Any, none}},
        {{28, ExportButton::Pdf, ExamFormat::Any, none}},
    };
    for (const auto& given : clashes) {
        // A new table for each list, so that a slot left by an earlier list cannot be what causes
        // the throw.
        ReportKindTable kinds = EmptyReportKindTable();
        EXPECT_THROW(FillExportSlots(kinds, given, [] { return nullptr; }), std::logic_error);
    }
    ReportKindTable kinds = EmptyReportKindTable();
    // The same kind and format on two different buttons is no clash.
    EXPECT_NO_THROW(FillExportSlots(
        kinds, {{4, ExportButton::Excel, ExamFormat::Plain, none}, {4, ExportButton::Pdf, ExamFormat::Plain, none}},
        [] { return nullptr; }));
}

// The finish box opens over the window of the Reports tab: a box without a
// parent can fall behind the main window. The real box, shown offscreen.
struct FinishBox : test::RequestPdfTab {
    // The parents of the message boxes shown while `run` runs; each box is
    // closed as soon as it shows.
    std::vector<QWidget*> BoxParents(const std::function<void()>& run)
    {
        // Declared before the timer, so it is still there when the timer and its connection are
        // destroyed on return.
        std::vector<QWidget*> parents;
        QTimer closer;
        // A modal box runs an event loop of its own inside run, and the timer fires in that loop.
        // Without it the box would wait for a click and the test would hang.
        QObject::connect(&closer, &QTimer::timeout, [&parents] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                    // The parent is read before done ends the box's loop, because the code that
                    // opened the box may destroy it straight afterwards.
                    parents.push_back(box->parentWidget());
                    box->done(QMessageBox::Ok);
                }
        });
        // Started before run, since run does not return while a box is open. If no box appears,
        // the list comes back empty.
        closer.start(10);
        run();
        return parents;
    }
};

TEST_F(FinishBox, OpensOverTheMainWindow)
{
    SetAppDialogs(nullptr); // the program's own boxes
    opener.answer = false;  // no program takes the file: a box says where it is
    const std::pair<const char*, std::function<void()>> exports[] = {
        {"screen PDF", [this] { reports->kinds[6].exportPdf(); }},
        {"request PDF",
         [this] {
             const School* school = SchoolWithStudents();
             // A failed ASSERT leaves this lambda and not the test. The loop then finds no box and
             // stops at its own size check.
             ASSERT_NE(school, nullptr);
             BuildPdf(11, [school](ReportRequest& r) { r.SchoolSel = school->ScID; });
         }},
    };
    for (const auto& [what, run] : exports) {
        SCOPED_TRACE(what);
        const std::vector<QWidget*> parents = BoxParents(run);
        ASSERT_EQ(parents.size(), 1u);
        ASSERT_NE(parents[0], nullptr);
        // window() climbs from the parent to its top-level widget, so a box that belongs to a
        // widget inside the main window passes as well.
        EXPECT_EQ(parents[0]->window(), &window);
    }
    EXPECT_EQ(Written().size(), std::size(exports));
}

} // namespace
} // namespace zembrik
