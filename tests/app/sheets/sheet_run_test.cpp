/*
 * Takes RunSheetBatches from a list of student ids to finished PDF files and checks the outcome:
 * files, page counts, text on the pages, status lines, message boxes and the viewer call. The
 * fixture gives each test its own work folder, record lists, key, opener and dialog script. A test
 * fills the lists, asks for ready-made inputs, changes the few that matter to it and starts the
 * run. The outcome is then read from the returned result, from the recording opener and dialogs,
 * and from the PDF bytes or the text extracted from them. The inputs point into the fixture, so
 * they are usable only within the test that asked for them.
 */
#include "sheet_fixtures.h"

#include "app/platform/qt_app.h"

#include "sheets/sheet_run.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "datagen/sheet_rosters.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;
using test::KeyBuilder;

// Binary mode keeps the bytes as they are on disk, which the PDF searches and the cut picture rely
// on. A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives back only what the command writes to standard output. The exit status is dropped, so a
// tool that fails or is not installed shows up as missing text in the caller's checks.
std::string RunTool(const std::string& command)
{
    std::string out;
    // The tools print numbers as the locale does.
    FILE* pipe = popen(("LC_ALL=C.UTF-8 " + command).c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each test gets a fresh fixture object, so the recorded files, boxes and status lines start empty
// and counts need no baseline.
class SheetRunTest : public ::testing::Test {
protected:
    // Declared first, so the Qt application exists before the other members are built and is
    // destroyed after them.
    test::QtApp app_;

    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders. A folder left behind under the same name is removed before use, because
        // several tests compare the whole content of the log folder.
        work_ = fs::temp_directory_path() / ("sheet_run_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_ / "forms");
        fs::create_directories(work_ / "log");
        for (const char* picture : {"1-3_6_1_A4P_300dpi.jpg", "1-3_6_1_300dpi.jpg"})
            fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/forms" / picture, work_ / "forms" / picture);
        std::shared_ptr<TextTableSet> set;
        // A failure here ends SetUp at once and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(ParseLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data/db/Language_tr.xml", set).ok);
        InstallTextTables(set);
        // Type 5 holds the student number in 4 positions, the length key_ is built with, and type
        // 11 the exam code in 14. The two grids start at different places, so their bubbles do not
        // share positions.
        key_.DigitGrid(5, 4, 0.05, 0.0);
        key_.DigitGrid(11, 14, 0.3, 0.4);
        key_.Sessions();
    }

    void TearDown() override
    {
        // The text tables are installed globally, so they are taken out again here; otherwise the
        // next test would start with this one's texts. The records that tests append to lists_ are
        // released with FreeDatabase.
        InstallTextTables(nullptr);
        FreeDatabase(lists_);
        fs::remove_all(work_);
    }

    // Builds inputs that are complete except for the students, the school and the exam, which each
    // test sets for itself. The key, lists, opener, dialogs and status callback all refer to this
    // fixture. The entry must be one that FindSheetModel knows, since the model is read straight
    // away.
    SheetRunInputs Inputs(int entry)
    {
        SheetRunInputs in;
        const SheetModel* model = FindSheetModel(entry);
        in.context = test::ContextFor(model->code, model->frame, model->layoutNo);
        in.context.key = key_.key();
        in.context.options.session = 1;
        in.formEntry = entry;
        in.formsFolder = work_ / "forms";
        in.logFolder = work_ / "log";
        in.lists = &lists_;
        // A fixed moment makes the file names predictable: 13 December 2026, 09:30:05 becomes
        // "20261213_093005".
        in.moment = {2026, 12, 13, 9, 30, 5};
        in.opener = &opener_;
        in.dialogs = &dialogs_;
        in.status = [this](const std::u16string& text) { statuses_.push_back(text); };
        return in;
    }

    // A directory is listed in no particular order, so the paths are sorted before they are
    // compared with the result's files.
    std::vector<fs::path> LogFiles() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(work_ / "log")) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path work_;
    ListRegistry lists_;
    KeyBuilder key_{4};
    RecordingFileOpener opener_;
    ScriptedDialogs dialogs_;
    // Status texts in the order the run reported them; the last one is what the user is left
    // looking at.
    std::vector<std::u16string> statuses_;
};

TEST_F(SheetRunTest, FortyStudentsOfModelDMakeTwoFilesOpenedBoth)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 36, 123, 40);
    auto exam = test::MakeExam({1, 2, 3}, 4567, 0);
    SheetRunInputs in = Inputs(1);
    in.context.CurrentSchool = roster.school;
    in.context.CurrentExam = exam.get();
    in.studentIds = roster.studentIds;
    const SheetRunResult result = RunSheetBatches(in);

    ASSERT_EQ(result.files.size(), 2u) << QString::fromStdU16String(result.message).toStdString();
    EXPECT_EQ(result.files[0].filename(), "Formlar_20261213_093005_B1.pdf");
    EXPECT_EQ(result.files[1].filename(), "Formlar_20261213_093005_B2.pdf");
    // A file takes at most 25 pages, so 40 students with a page each split into 25 and 15.
    EXPECT_EQ(result.pagesPerFile, (std::vector<int>{25, 15}));
    // Comparing the whole folder also shows that the run leaves nothing else behind in it.
    EXPECT_EQ(LogFiles(), result.files);
    // One viewer for the run, on its first file; the status line names the folder.
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(fs::path(opener_.opened[0].toLocalFile().toStdString()), result.files[0]);
    EXPECT_TRUE(dialogs_.shown().empty());
    const std::u16string written =
        u"2 PDF dosyası " + (work_ / "log").u16string() + u" klasörüne yazıldı; ilki açıldı.";
    EXPECT_EQ(statuses_, (std::vector<std::u16string>{u"PDF formları hazırlanıyor (1 / 2)",
                                                      u"PDF formları hazırlanıyor (2 / 2)", written}));
    EXPECT_EQ(result.status, written);
    EXPECT_FALSE(result.lastSheet.isNull());

    for (std::size_t f = 0; f < 2; ++f) {
        const std::string pdf = Slurp(result.files[f]);
        // The character after "Page" matters: a bare "/Type /Page" would also match the "/Type
        // /Pages" node of the page tree and count too many.
        EXPECT_EQ(CountOf(pdf, "/Type /Page\n") + CountOf(pdf, "/Type /Page "), f == 0 ? 25 : 15);
        // The template enters each file once, as the JPEG it is.
        EXPECT_EQ(CountOf(pdf, "/DCTDecode"), 1) << f;
        const std::string text = RunTool("pdftotext -enc UTF-8 '" + result.files[f].string() + "' -");
        // File 0 covers roster positions 0 to 24 and file 1 positions 25 to 39; min stops the
        // second range at the 40 students there are.
        for (std::size_t i = f * 25; i < std::min<std::size_t>(40, f * 25 + 25); ++i) {
            const Student* s = FindStudent(lists_, roster.studentIds[i]);
            EXPECT_NE(text.find(s->Name.utf8()), std::string::npos) << s->Name.utf8();
            EXPECT_NE(text.find(s->Last.utf8()), std::string::npos) << s->Last.utf8();
        }
    }
}

// The student list hands its rows over in its own order (here by score):
// the sheets come out school by school, class by class ("9-A" before
// "10-A"), and by number as a number (9 before 10 before 100).
TEST_F(SheetRunTest, SheetsComeInClassAndNumberOrderWhateverTheListsOrder)
{
    struct Pupil {
        int school;
        const char* cls;
        int number;
        const char* name;
    };
    // In the order the list showed them; the printed order is by the names' letters.
    const Pupil pupils[] = {{1, "10-A", 55, "Fikret"}, {1, "9-A", 9, "Ahmet"},   {2, "9-A", 3, "Gamze"},
                            {1, "9-B", 2, "Cemre"},    {1, "9-A", 100, "Burak"}, {1, "10-A", 1, "Emine"},
                            {1, "9-B", 10, "Deniz"},   {2, "9-A", 12, "Hakan"}};
    // School 2 is appended before school 1, so printing in list order and printing by school id
    // give different results.
    for (int id : {2, 1}) {
        School* s = NewSchool();
        s->ScID = id;
        s->Name.setUtf8(id == 1 ? "Birinci Okul" : "İkinci Okul");
        AppendSchool(lists_, s);
    }
    std::map<std::pair<int, std::string>, int> classes;
    std::vector<int> ids;
    for (const Pupil& p : pupils) {
        // Class ids follow first appearance: school 1's "10-A" gets 1, its "9-A" 2, school 2's
        // "9-A" 3 and school 1's "9-B" 4. Sorting by class id would therefore put "10-A" ahead of
        // "9-A" and fail the test. The key includes the school because both schools have a "9-A".
        auto [at, added] = classes.try_emplace({p.school, p.cls}, static_cast<int>(classes.size()) + 1);
        if (added) {
            Class* c = NewClass();
            c->CID = at->second;
            c->ScID = p.school;
            c->ClassName.setUtf8(p.cls);
            AppendClass(lists_, c);
        }
        Student* s = NewStudent();
        // Ids run from 500 to 507 in list order, so a sort by student id would leave the list as
        // it was and be noticed too.
        s->SID = 500 + static_cast<int>(ids.size());
        s->ScID = p.school;
        s->CID = at->second;
        s->ZembrikID = p.number;
        s->Name.setUtf8(p.name);
        s->Last.setUtf8("Yılmaz");
        AppendStudent(lists_, s);
        ids.push_back(s->SID);
    }
    auto exam = test::MakeExam({1, 2, 3}, 4567, 0);
    SheetRunInputs in = Inputs(1);
    in.context.CurrentExam = exam.get();
    in.studentIds = ids;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u) << QString::fromStdU16String(result.message).toStdString();
    const std::string text = RunTool("pdftotext -enc UTF-8 '" + result.files[0].string() + "' -");
    // The second school is listed first in the roster.
    std::vector<std::size_t> at;
    // School 2 has numbers 3 and 12. School 1 follows with 9 and 100 in "9-A", 2 and 10 in "9-B",
    // then 1 and 55 in "10-A".
    for (const char* name : {"Gamze", "Hakan", "Ahmet", "Burak", "Cemre", "Deniz", "Emine", "Fikret"}) {
        at.push_back(text.find(name));
        ASSERT_NE(at.back(), std::string::npos) << name;
    }
    // Each entry is the offset of a name's first occurrence in the extracted text, so rising
    // offsets mean the pupils were printed in the expected order.
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
}

TEST_F(SheetRunTest, AnExistingNameGetsACounterAndNothingIsOverwritten)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 1, 5, 3);
    SheetRunInputs in = Inputs(1);
    in.studentIds = roster.studentIds;
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the run looks for a free name.
    std::ofstream(work_ / "log" / "Formlar_20261213_093005_B1.pdf") << "keep";
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].filename(), "Formlar_20261213_093005_B1 (2).pdf");
    EXPECT_EQ(Slurp(work_ / "log" / "Formlar_20261213_093005_B1.pdf"), "keep");
}

// Each row spoils one input of an otherwise good run and states the message expected. Nothing may
// be written or opened in any of them.
TEST_F(SheetRunTest, RunsThatEndBeforeAnyFile)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 2, 5, 3);
    auto fillIn = datagen::SheetExam(lists_, 3, 70, 2, 0, true);
    struct Row {
        const char* what;
        std::function<void(SheetRunInputs&)> change;
        std::u16string message; // empty: a silent end
    };
    const Row rows[] = {
        {"no students", [](SheetRunInputs& in) { in.studentIds.clear(); },
         u"Form hazırlanmadı: seçimde seçili sınava giren öğrenci yok. Uygulaması olan bir sınav ve öğrencileri olan "
         u"bir okul ya da sınıf seçin."},
        {"model from another tab", [](SheetRunInputs& in) { in.formEntry = -1; }, u""},
        {"no model", [](SheetRunInputs& in) { in.context.SheetFormType = kNoSheetModel; }, u""},
        {"fill-in of set 2", [&](SheetRunInputs& in) { in.context.CurrentExam = fillIn; },
         u"Form hazırlanmadı: sınavın boşluk doldurma soruları 2. kitapçığa ait; bu formlarda o kitapçık yok."},
        {"no layout", [](SheetRunInputs& in) { in.context.key = nullptr; },
         u"Bu form için okuma düzeni yüklü değil. Düzen: 68"},
        {"no picture", [this](SheetRunInputs& in) { in.formsFolder = work_ / "missing"; },
         u"Form resmi okunamadı: " + (work_ / "missing" / "1-3_6_1_A4P_300dpi.jpg").u16string()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Inputs are built anew for each row, so one row's change cannot leak into the next.
        SheetRunInputs in = Inputs(1);
        in.studentIds = roster.studentIds;
        r.change(in);
        // A separate dialog script per row lets the box count below stand for that row alone.
        ScriptedDialogs dialogs;
        in.dialogs = &dialogs;
        const SheetRunResult result = RunSheetBatches(in);
        EXPECT_TRUE(result.files.empty());
        EXPECT_TRUE(LogFiles().empty());
        EXPECT_TRUE(opener_.opened.empty());
        EXPECT_EQ(result.message, r.message);
        // A run that ends with a message shows it in exactly one box; a silent end shows none.
        EXPECT_EQ(dialogs.shown().size(), r.message.empty() ? 0u : 1u);
    }
    // An unreadable picture counts as none: not a picture, one cut at 40%
    // (the decoder hands back its upper part), another model's picture.
    const fs::path picture = work_ / "forms" / "1-3_6_1_A4P_300dpi.jpg";
    // The good picture is read before the loop writes over it, as the 40% case is cut from these
    // bytes.
    const std::string whole = Slurp(picture);
    for (const std::string& bytes : {std::string("not a picture"), whole.substr(0, whole.size() * 4 / 10),
                                     Slurp(work_ / "forms" / "1-3_6_1_300dpi.jpg")}) {
        std::ofstream(picture, std::ios::binary | std::ios::trunc) << bytes;
        SheetRunInputs in = Inputs(1);
        in.studentIds = roster.studentIds;
        const SheetRunResult result = RunSheetBatches(in);
        EXPECT_TRUE(result.files.empty()) << bytes.size();
        EXPECT_TRUE(LogFiles().empty());
        EXPECT_EQ(result.message, u"Form resmi okunamadı: " + picture.u16string());
    }
}

TEST_F(SheetRunTest, AFailedWriteEndsTheRunNamingThePath)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 3, 5, 30);
    SheetRunInputs in = Inputs(1);
    in.studentIds = roster.studentIds;
    // Neither "missing" nor "deeper" exists, and the run is expected to fail rather than create
    // them.
    in.logFolder = work_ / "log" / "missing" / "deeper";
    const SheetRunResult result = RunSheetBatches(in);
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(opener_.opened.empty());
    // Only the part up to the folder is compared, so the test does not depend on what the message
    // says after it.
    EXPECT_NE(result.message.find(u"PDF dosyası yazılamadı: " + in.logFolder.u16string()), std::u16string::npos);
    // Thirty students would need two files, yet a single box is shown for the run.
    ASSERT_EQ(dialogs_.shown().size(), 1u);
}

TEST_F(SheetRunTest, NoViewerShowsTheMessageOncePerRun)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 4, 5, 30);
    SheetRunInputs in = Inputs(1);
    in.studentIds = roster.studentIds;
    // The opener now reports that it could not open the file, while the PDFs themselves are still
    // written.
    opener_.answer = false;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 2u);
    // The status line agrees with the box: the files are written, none open.
    const std::u16string written = u"2 PDF dosyası " + (work_ / "log").u16string() + u" klasörüne yazıldı.";
    EXPECT_EQ(result.status, written);
    ASSERT_FALSE(statuses_.empty());
    EXPECT_EQ(statuses_.back(), written);
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    // The sheets are made: an information box, not an error, names the first file.
    EXPECT_TRUE(dialogs_.shown()[0].information);
    EXPECT_EQ(dialogs_.shown()[0].text, QStringLiteral("PDF dosyasını açacak bir program bulunamadı; dosya log "
                                                       "klasörüne yazıldı.\n\n") +
                                            NativePath(result.files.front()));
    // Titled as the exports' boxes that say the same.
    EXPECT_EQ(dialogs_.shown()[0].caption.toStdString(), "Bilgi");
}

TEST_F(SheetRunTest, StudentsWhoseFieldsDoNotFitAreNamedAtTheEnd)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 5, 5, 2);
    const std::vector<int> odd = datagen::OddSheetStudents(lists_, roster, 500);
    SheetRunInputs in = Inputs(1);
    in.studentIds = roster.studentIds;
    // The odd students are put after the roster's, but the pages and the misfit names follow the
    // print order instead.
    in.studentIds.insert(in.studentIds.end(), odd.begin(), odd.end());
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u);
    // Two roster students and four odd ones make six pages: a student whose fields do not fit
    // still gets a sheet.
    EXPECT_EQ(result.pagesPerFile.front(), 6);
    // In the order they were printed: by number within the class.
    ASSERT_EQ(result.misfits.size(), 2u);
    EXPECT_EQ(result.misfits[0], u"Ömer Eksi (-7)");
    EXPECT_EQ(result.misfits[1], u"Çağla Beşhane (12345)");
    ASSERT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_NE(dialogs_.shown()[0].text.toStdString().find("Ömer Eksi (-7)"), std::string::npos);
}

TEST_F(SheetRunTest, CaptionsOfTheTwoUpModelName)
{
    const datagen::SheetRoster roster = datagen::SheetSchool(lists_, 6, 5, 3);
    auto exam = test::MakeExam({1}, 9);
    exam->Info.setUtf8("Ölçme 1");
    SheetRunInputs in = Inputs(2);
    in.context.options.doublePP = true;
    in.context.CurrentMyExam = exam.get();
    in.studentIds = roster.studentIds;
    const SheetRunResult result = RunSheetBatches(in);
    ASSERT_EQ(result.files.size(), 1u);
    // Three students at two to a page need two pages, the second only half filled.
    EXPECT_EQ(result.pagesPerFile.front(), 2);
    const std::string text = RunTool("pdftotext -enc UTF-8 '" + result.files[0].string() + "' -");
    // The third student is the one left over after the first pair, so the caption is checked for
    // an incomplete pair as well.
    const Student* s = FindStudent(lists_, roster.studentIds[2]);
    const std::string caption =
        s->Name.utf8() + " " + s->Last.utf8() + " (Sınıf : " + roster.classes[0]->ClassName.utf8() + ") [Ölçme 1]";
    EXPECT_NE(text.find(caption), std::string::npos) << text;

    SheetRecords none;
    // Without records both names are empty and the class reads "-". The two leading blanks are the
    // one between the names and the one before the bracket.
    EXPECT_EQ(SheetCaption(none, SheetContext{}), u"  (Sınıf : -) []");
}

} // namespace
} // namespace zembrik
