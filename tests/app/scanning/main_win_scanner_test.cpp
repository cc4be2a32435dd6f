// The main window's optical commands and exports, and its scanner tab.

#include "shell/main_win.h"

#include "datagen/datagen.h"
#include "datagen/scan_fixture.h"
#include "lists/catalogue_lists.h"
#include "lists/list_grid_helpers.h"
#include "lists/own_exam_lists.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "platform/qt_text.h"
#include "scanning/scanner_reading.h"
#include "scanning/scanner_tab.h"
#include "sheetgen/scan_folder.h"
#include "support/loopback_service.h"
#include "support/temp_dir.h"
#include "web/service_endpoint.h"
#include "web/stats_sender.h"

#include "app/platform/qt_app.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Sets up a temporary working folder, scripted dialogs, a recording file opener and a small
// database with school 77 and exam instance 4321. Tests make their own MainWin inside the body, so
// the window is gone before TearDown frees the records it points to.
class MainWinScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The status bar texts below are compared in Turkish, so this language has to be loaded
        // before a window is made.
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_tr.xml"));
        // With these two installed, a test answers file dialogs in advance and reads back what was
        // shown or opened.
        SetAppDialogs(&dialogs);
        SetAppFileOpener(&opener);
        // The lists are shared by the whole process, so records left by an earlier test are freed
        // before the fixture is made.
        FreeDatabase(Lists());
        fs::create_directories(dir.path() / "db");
        fs::create_directories(dir.path() / "optik");
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        r.numbers = {"0012", "0345"};
        r.classSize = 3;
        fixture = datagen::MakeScanFixture(Lists(), r);
    }
    void TearDown() override
    {
        // The dialogs and the opener are members of the fixture, so they are withdrawn before they
        // are destroyed.
        SetAppDialogs(nullptr);
        SetAppFileOpener(nullptr);
        FreeDatabase(Lists());
    }
    // Finds a menu action by its object name; the tests depend on those names staying as they are.
    QAction* Action(MainWin& w, const char* name) { return w.findChild<QAction*>(QString::fromLatin1(name)); }

    // Declared first, because the windows the tests create need a running application object.
    test::QtApp app;
    test::TempWorkDir dir;
    ScriptedDialogs dialogs;
    RecordingFileOpener opener;
    datagen::ScanFixture fixture;
};

TEST_F(MainWinScannerTest, MenuReadsAnOpticalFileAndNamesOneThatStoresNothing)
{
    MainWin w(dir.path());
    ASSERT_NE(w.scanner().tab, nullptr);
    EXPECT_EQ(w.scanner().tab->reading().ScanFolder, dir.path() / "scanned");
    const fs::path good = dir.path() / "optik" / "good.txt";
    // A line holds six digits each for school, exam instance and pupil, then a space, the booklet
    // letter and the answers. Here that is 77, 4321, 12 and booklet A, followed by 60 answers.
    std::ofstream(good) << "000077004321000012 A" << std::string(60, 'B') << "\r\n";
    const fs::path empty = dir.path() / "optik" / "empty.txt";
    // No school or exam of the fixture has the number 999999, so this line cannot be stored.
    std::ofstream(empty) << "999999999999000012 A" << std::string(60, 'B') << "\r\n";

    // The answer is set before the action is triggered, since the dialog asks for it during the
    // trigger.
    dialogs.chooseFile(QString::fromStdString(good.string()));
    Action(w, "OpticalRead")->trigger();
    // The dialog has a caption of its own and a named filter.
    ASSERT_EQ(dialogs.fileChoices().size(), 1u);
    EXPECT_EQ(dialogs.fileChoices()[0].caption, QStringLiteral("Optik Okuyucu Dosyası Aç"));
    EXPECT_EQ(dialogs.fileChoices()[0].filter, QStringLiteral("Optik okuyucu dosyaları (*.txt)"));
    const Student* s = FindStudentByNumber(Lists(), 12, 77);
    const Scan* sheet = FindScan(fixture.exam->instances.head, s->SID);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Answers.utf8(), std::string(60, 'B'));
    EXPECT_EQ(w.statusBar1()->currentMessage(),
              QStringLiteral(
                  "good.txt: 1 satır kaydedildi, 0 satır kaydedilmedi (sınav ya da okul bulunamadı: 0, "
                  "öğrenci bulunamadı: 0, sınıf düzeyi sınava uymadı: 0, boş satır, önceki cevaplar korundu: 0)."));

    // A blank sheet read later for the same pupil keeps the answers, and the
    // line is named as set aside.
    const fs::path stray = dir.path() / "optik" / "stray.txt";
    std::ofstream(stray) << "000077004321000012 A" << std::string(60, ' ') << "\r\n";
    dialogs.chooseFile(QString::fromStdString(stray.string()));
    Action(w, "OpticalRead")->trigger();
    // The same record is expected, not merely an equal one: the blank line must not replace the
    // stored sheet.
    EXPECT_EQ(FindScan(fixture.exam->instances.head, s->SID), sheet);
    EXPECT_EQ(sheet->Answers.utf8(), std::string(60, 'B'));
    EXPECT_EQ(w.statusBar1()->currentMessage(),
              QStringLiteral("stray.txt: 0 satır kaydedildi, 1 satır kaydedilmedi (sınav ya da okul bulunamadı: 0, "
                             "öğrenci bulunamadı: 0, sınıf düzeyi sınava uymadı: 0, boş satır, önceki cevaplar "
                             "korundu: 1)."));

    dialogs.chooseFile(QString::fromStdString(empty.string()));
    // A second action reads optical files too. The check asks just that the message names the file
    // from which nothing was stored.
    Action(w, "OpticRead2")->trigger();
    EXPECT_TRUE(w.statusBar1()->currentMessage().contains(QStringLiteral("empty.txt")));

    // Reading into the selected exam needs a school first.
    Action(w, "ReadOpticForSelected")->trigger();
    // No school is selected yet, so the action answers with message 28.
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, toQString(GetText("NoForm", "Message", 28)));

    // A file that matches nothing of the selected exam says so, line by line.
    const fs::path strangers = dir.path() / "optik" / "strangers.txt";
    std::ofstream(strangers) << "000077004321009998 A" << std::string(60, 'C') << "\r\n"
                             << "000077004321009997 A" << std::string(60, 'C') << "\r\n";
    // School and exam are set by hand in the window's state, which is enough for the action to go
    // on to the file. Pupils 9998 and 9997 do not exist, so both lines count as pupil not found.
    w.state.current.CurrentSchool = fixture.school;
    w.state.current.CurrentExam = fixture.exam;
    dialogs.chooseFile(QString::fromStdString(strangers.string()));
    Action(w, "ReadOpticForSelected")->trigger();
    EXPECT_EQ(w.statusBar1()->currentMessage(),
              QStringLiteral(
                  "strangers.txt: 0 satır kaydedildi, 2 satır kaydedilmedi (sınav ya da okul bulunamadı: 0, "
                  "öğrenci bulunamadı: 2, sınıf düzeyi sınava uymadı: 0, boş satır, önceki cevaplar korundu: 0)."));
}

// The files the scanner engine reads in the working folder.
void CopyReadingFiles(const fs::path& work)
{
    const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
    // The templates folder is made here, while the db folder has to be there already, as SetUp
    // leaves it; copying a file does not create its folder.
    fs::create_directories(work / "templates");
    fs::copy_file(data / "templates" / "templeyt.tmt", work / "templates" / "templeyt.tmt",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(data / "db" / "GenericTemplatesData.xml", work / "db" / "GenericTemplatesData.xml",
                  fs::copy_options::overwrite_existing);
}

// JPEG scans of school 77 at 300 dpi, every one readable.
sheetgen::FolderRequest Scans(int count, int instanceId, std::uint64_t seed)
{
    sheetgen::FolderRequest request;
    request.count = count;
    request.rejects = 0;
    request.schoolId = 77;
    request.instanceId = instanceId;
    request.jpeg = true;
    request.dpi = 300;
    // The same request goes to folderTruth and to writeScanFolder, so the pupils the test expects
    // are the ones on the sheets.
    request.seed = seed;
    return request;
}

// Reads the scan folder automatically to its end.
void ReadFolder(MainWin& w)
{
    // Each round waits up to a minute for the reader to fall idle and then runs the event loop, so
    // that queued work of the window gets done. The limit of 100 rounds makes a run that does not
    // end fail instead of hanging. A failed assertion leaves just this helper, and the calling
    // test goes on.
    ScannerReading& road = w.scanner().tab->reading();
    road.StartBtnClick();
    for (int i = 0; i < 100 && !road.FolderReadingStopped; ++i) {
        ASSERT_TRUE(road.waitForIdle(60000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(road.FolderReadingStopped);
}

// The sittings of the fixture's exam: its first, and a second one added.
std::pair<ExamInstance*, ExamInstance*> TwoSittings(Exam* exam)
{
    // The new sitting is appended, so the list's head is still the exam's first sitting when the
    // pair is returned.
    ExamInstance* second = NewExamInstance();
    second->InstanceID = 2;
    second->ITS = u"20.11.2023";
    AppendExamInstance(exam, second);
    return {exam->instances.head, second};
}

// Makes the exam's row current with `sitting` selected, as the teacher does
// on the Exams tab; null: no exam selected at all.
void SelectSitting(MainWin& w, Exam* exam, ExamInstance* sitting)
{
    // Fills the lists as a login does and then selects the exam's row. With a null sitting it
    // stops after filling, so no row is chosen.
    User user{};
    user.UserType = 8;
    w.FillListsAfterLogin(user, nullptr);
    CatalogueLists& lists = w.catalogueLists();
    lists.FillExamListGrid();
    if (sitting == nullptr) return;
    // Grid rows are counted from 1 here because of the heading, so the record at index i is in row
    // i + 1 and 0 means not found.
    int row = 0;
    for (std::size_t i = 0; i < lists.examRows().size(); ++i)
        if (lists.examRows()[i].id == exam->EID) row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0);
    // The sitting is set before the row is selected, and the selection has to keep it; the
    // assertions at the end confirm both.
    w.state.current.CurrentInstance = sitting;
    lists.ExamListGridSelectCell(row);
    ASSERT_EQ(w.state.current.CurrentExam, exam);
    ASSERT_EQ(w.state.current.CurrentInstance, sitting);
}

// One scanner run over two sheets of one exam: both land in the sitting the
// teacher had selected when the run started (the exam's first when none
// is), though the row followed after the first sheet is the exam's.
TEST_F(MainWinScannerTest, OneRunPutsOneExamsSheetsIntoOneSitting)
{
    CopyReadingFiles(dir.path());
    const sheetgen::FolderRequest request = Scans(2, 4321, 5);
    const auto truth = sheetgen::folderTruth(request);
    // 0 stands for no selection, 2 for the second sitting and 1 for the first. For 0 and 1 the
    // sheets are expected in the first sitting.
    for (const int selected : {0, 2, 1}) {
        // Database and scan folder are made anew in each round, so the counts below belong to one
        // run. The previous round's window is already destroyed when the records are freed.
        FreeDatabase(Lists());
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        // The fixture gets pupils with the very numbers on the generated sheets, so each sheet
        // finds its pupil.
        for (const auto& row : truth) r.numbers.push_back(row.student);
        fixture = datagen::MakeScanFixture(Lists(), r);
        const auto [first, second] = TwoSittings(fixture.exam);
        fs::remove_all(dir.path() / "scanned");
        sheetgen::writeScanFolder(dir.path() / "scanned", request);

        MainWin w(dir.path());
        SelectSitting(w, fixture.exam, selected == 0 ? nullptr : selected == 1 ? first : second);
        ExamInstance* target = selected == 2 ? second : first;
        ExamInstance* other = selected == 2 ? first : second;
        ReadFolder(w);
        // Both sheets have to be in one sitting; a split of one and one would mean that following
        // the first sheet had changed the target.
        EXPECT_EQ(target->scans.count, 2) << "selected sitting " << selected;
        EXPECT_EQ(other->scans.count, 0) << "selected sitting " << selected;
        // The lists show the sitting the sheets went to.
        EXPECT_EQ(w.state.current.CurrentExam, fixture.exam) << selected;
        EXPECT_EQ(w.state.current.CurrentInstance, target) << selected;
    }
}

// A folder of a catalogue exam's sheet and then an own exam's (its
// instance id no catalogue exam's): following the first sheet makes the
// catalogue exam current, yet the second still goes to the own exam that
// was selected when the run started.
TEST_F(MainWinScannerTest, AMixedFolderLooksEachSheetsExamUpOnItsOwn)
{
    CopyReadingFiles(dir.path());
    const sheetgen::FolderRequest catalogue = Scans(1, 4321, 7);
    // Instance 999 belongs to no catalogue exam of the fixture, which is what sends this sheet to
    // the own exam.
    const sheetgen::FolderRequest own = Scans(1, 999, 8);
    FreeDatabase(Lists());
    datagen::ScanFixtureRequest r;
    r.schoolId = 77;
    r.instanceId = 4321;
    const std::string first = sheetgen::folderTruth(catalogue)[0].student;
    const std::string second = sheetgen::folderTruth(own)[0].student;
    // The sheets must belong to different pupils, since each is looked up below by its pupil.
    ASSERT_NE(first, second);
    r.numbers = {first, second};
    fixture = datagen::MakeScanFixture(Lists(), r);
    // The file names put the catalogue sheet first.
    fs::create_directories(dir.path() / "scanned");
    // Each request is written to a folder of its own, its picture is moved out under a name that
    // fixes the order, and the rest is deleted so the next request starts with an empty folder.
    for (const auto& [request, name] : {std::pair{catalogue, "a.jpg"}, std::pair{own, "b.jpg"}}) {
        const auto written = sheetgen::writeScanFolder(dir.path() / "made", request);
        for (const fs::path& file : written)
            if (file.extension() == ".jpg") fs::rename(file, dir.path() / "scanned" / name);
        fs::remove_all(dir.path() / "made");
    }

    MainWin w(dir.path());
    // Fills the catalogue lists but selects no exam, so the own exam chosen next is the one
    // selection at the start.
    SelectSitting(w, fixture.exam, nullptr);
    OwnExamLists& ownLists = w.ownExamLists();
    ownLists.FillMyExamListGrid();
    // Counted as in the catalogue list: index plus one, with 0 for not found.
    int row = 0;
    for (std::size_t i = 0; i < ownLists.examRows().size(); ++i)
        if (ownLists.examRows()[i].id == fixture.ownExam->EID) row = static_cast<int>(i) + 1;
    ASSERT_GT(row, 0);
    ownLists.MyExamListGridSelectCell(row);
    ASSERT_EQ(w.state.current.CurrentMyExam, fixture.ownExam);
    ReadFolder(w);

    // The numbers are texts that may have leading zeros; std::stoi reads them in base ten, so
    // "0012" becomes 12.
    const Student* a = FindStudentByNumber(Lists(), std::stoi(first), 77);
    const Student* b = FindStudentByNumber(Lists(), std::stoi(second), 77);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(FindScan(fixture.exam->instances.head, a->SID), nullptr);
    // The own exam needs a sitting before its sheets can be searched, so this is asserted and not
    // just expected.
    ASSERT_NE(fixture.ownExam->instances.head, nullptr) << "the own exam's sheet was set aside";
    EXPECT_NE(FindScan(fixture.ownExam->instances.head, b->SID), nullptr);
}

// Optical-reader files go to the selected sitting, and reading one leaves
// that sitting selected: a second file goes there too.
TEST_F(MainWinScannerTest, AnOpticalFileKeepsTheSelectedSitting)
{
    const auto [first, second] = TwoSittings(fixture.exam);
    for (ExamInstance* chosen : {first, second}) {
        // Both sittings are emptied before each round, so a sheet from the round before cannot
        // satisfy the checks or break the last one.
        for (ExamInstance* i : {first, second})
            while (i->scans.head != nullptr) RemoveScan(i, i->scans.head);
        MainWin w(dir.path());
        SelectSitting(w, fixture.exam, chosen);
        const Student* s = FindStudentByNumber(Lists(), 12, 77);
        // The two files name the same pupil, so the second replaces the first's answers; finding
        // 60 times C shows that it reached the chosen sitting as well.
        for (const char answer : {'B', 'C'}) {
            const fs::path file = dir.path() / "optik" / (std::string(1, answer) + ".txt");
            std::ofstream(file) << "000077004321000012 A" << std::string(60, answer) << "\r\n";
            dialogs.chooseFile(QString::fromStdString(file.string()));
            Action(w, "OpticalRead")->trigger();
            // Checked after each file, because a changed selection after the first would send the
            // second elsewhere.
            EXPECT_EQ(w.state.current.CurrentInstance, chosen) << answer;
        }
        ASSERT_NE(FindScan(chosen, s->SID), nullptr);
        EXPECT_EQ(FindScan(chosen, s->SID)->Answers.utf8(), std::string(60, 'C'));
        EXPECT_EQ(FindScan(chosen == first ? second : first, s->SID), nullptr) << "the other sitting is left alone";
    }
}

// A file read into the sitting the list shows: the pupil's row and answers
// show the stored sheet at once, as selecting the row again would.
TEST_F(MainWinScannerTest, AnOpticalFileShowsItsSheetsAtOnce)
{
    MainWin w(dir.path());
    SelectSitting(w, fixture.exam, fixture.exam->instances.head);
    CatalogueLists& lists = w.catalogueLists();
    const Student* s = FindStudentByNumber(Lists(), 12, 77);
    // Looks the pupil's row up anew at each call and returns a copy of its cells, so texts from
    // before a refresh can be compared with those after it. The row is counted from 1, and a pupil
    // who is not listed gives an empty vector.
    const auto cellsOf = [&] {
        const int row = RowOfId(lists.studentRows(), s->SID);
        EXPECT_GT(row, 0) << "the pupil is listed";
        return row > 0 ? lists.studentRows()[static_cast<std::size_t>(row - 1)].cells : std::vector<QString>{};
    };
    // Every answer wrong, then every answer right.
    std::string wrong = fixture.exam->answerKeys.head->Answers.utf8();
    // A becomes B and any other letter becomes A, so each answer differs from the key: "ABC" turns
    // into "BAA".
    for (char& c : wrong) c = c == 'A' ? 'B' : 'A';
    std::vector<std::vector<QString>> shown;
    // The wrong answers come first and the key itself second, so the score has to change between
    // the two files.
    for (const std::string& answers : {wrong, fixture.exam->answerKeys.head->Answers.utf8()}) {
        const fs::path file = dir.path() / "optik" / ("file" + std::to_string(shown.size()) + ".txt");
        std::ofstream(file) << "000077004321000012 A" << answers << "\r\n";
        dialogs.chooseFile(QString::fromStdString(file.string()));
        Action(w, "OpticalRead")->trigger();
        // Makes sure the sheet was stored before the cells are compared, which separates a reading
        // failure from a display that was not refreshed.
        ASSERT_EQ(FindScan(fixture.exam->instances.head, s->SID)->Answers.utf8(), answers);
        shown.push_back(cellsOf());
    }
    EXPECT_NE(shown[0], shown[1]) << "the second file's score replaced the first's";
    // What choosing the exam's row again shows.
    int row = 0;
    for (std::size_t i = 0; i < lists.examRows().size(); ++i)
        if (lists.examRows()[i].id == fixture.exam->EID) row = static_cast<int>(i) + 1;
    // Selecting the row fills the list again; the cells shown straight after the reading must
    // equal what this gives.
    lists.ExamListGridSelectCell(row);
    EXPECT_EQ(w.state.current.CurrentInstance, fixture.exam->instances.head);
    EXPECT_EQ(shown[1], cellsOf());
}

TEST_F(MainWinScannerTest, ExportWritesThePlainNamedFileAtomicallyAndOpensIt)
{
    MainWin w(dir.path());
    Scan* sheet = NewScan();
    sheet->SID = FindStudentByNumber(Lists(), 12, 77)->SID;
    // Booklet 1 is written as the letter A, as the exported line below shows.
    sheet->Set = 1;
    sheet->Answers.assign(u"ABC");
    AppendScan(fixture.exam->instances.head, sheet);
    w.state.current.CurrentExam = fixture.exam;
    w.state.current.CurrentInstance = fixture.exam->instances.head;
    // The button's signal is sent directly, so the test does not depend on the button being
    // visible.
    emit w.catalogueLists().ExportOpticalBtn->clicked();
    ASSERT_EQ(opener.opened.size(), 1u);
    const fs::path file = opener.opened[0].toLocalFile().toStdString();
    EXPECT_EQ(file.parent_path(), dir.path() / "optik");
    EXPECT_TRUE(file.filename().string().starts_with("Optik_504321_2") && file.filename().string().ends_with(".txt"))
        << file;
    // Opened in binary mode so that the bytes are compared as written, without any translation of
    // line ends.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // 23 characters are 18 digits, a space, the booklet letter and the three answers. It is the
    // same layout the reading tests use.
    EXPECT_EQ(bytes.str().substr(0, 23), "000077004321000012 AABC");
    // The status bar says where the file went.
    EXPECT_EQ(w.statusBar1()->currentMessage(),
              QStringLiteral("Optik dosya yazıldı: ") + QString::fromStdString(file.string()));

    // No sheet: no file, and the status bar says why.
    RemoveScan(fixture.exam->instances.head, sheet);
    emit w.catalogueLists().ExportOpticalBtn->clicked();
    // The count stays at the one file from the first export, so nothing was opened this time.
    EXPECT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(w.statusBar1()->currentMessage(), QStringLiteral("Seçili oturumda form yok; optik dosya yazılmadı."));
}

// The demo's "Ders Tarama Fen" has one section of 25 questions: its
// sitting's optical file, read back through the menu, gives every sheet
// its 25 answers and its booklet, in either language.
TEST_F(MainWinScannerTest, TheDemoLongSectionExamReadsBackWhole)
{
    for (const char* code : {"tr", "en"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" /
                                     (std::string("Language_") + code + ".xml")));
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::Demo, 1});
        Exam* exam = nullptr;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->Info.utf8() == "Ders Tarama Fen") exam = e;
        ASSERT_NE(exam, nullptr);
        // These two checks hold the demo data to what the test is about; with another section
        // layout the comparison would prove something else.
        ASSERT_EQ(exam->sections.count, 1);
        ASSERT_EQ(exam->sections.head->NumQS, 25);
        ExamInstance* sitting = exam->instances.head;
        ASSERT_NE(sitting, nullptr);
        // Answers and booklet are copied by pupil id, because the sheets themselves are removed
        // before the file is read back.
        std::map<int, std::pair<std::string, int>> before;
        int lateAnswers = 0;
        for (const Scan* s = sitting->scans.head; s != nullptr; s = s->next) {
            before[s->SID] = {s->Answers.utf8(), s->Set};
            // Positions 20 to 24, counted from zero, are questions 21 to 25; an underscore marks a
            // blank.
            const std::string late = s->Answers.utf8().substr(20, 5);
            lateAnswers += static_cast<int>(std::count_if(late.begin(), late.end(), [](char c) { return c != '_'; }));
        }
        ASSERT_EQ(before.size(), 36u);
        // If these questions were all blank, answers cut off after question 20 could go unnoticed.
        ASSERT_GT(lateAnswers, 0) << "questions 21-25 hold answers";

        MainWin w(dir.path());
        w.state.current.CurrentExam = exam;
        w.state.current.CurrentInstance = sitting;
        emit w.catalogueLists().ExportOpticalBtn->clicked();
        ASSERT_FALSE(opener.opened.empty());
        // The opener collects files across both languages, so the newest entry is the one just
        // exported.
        const fs::path file = opener.opened.back().toLocalFile().toStdString();
        while (sitting->scans.head != nullptr) RemoveScan(sitting, sitting->scans.head);

        // The sitting was emptied just above, so the sheets found after this reading come from the
        // file alone.
        dialogs.chooseFile(QString::fromStdString(file.string()));
        Action(w, "OpticalRead")->trigger();
        ASSERT_EQ(sitting->scans.count, 36);
        for (const Scan* s = sitting->scans.head; s != nullptr; s = s->next) {
            // Checked before the lookup, as the map's index operator would add an empty entry for
            // an unknown pupil.
            ASSERT_EQ(before.count(s->SID), 1u);
            EXPECT_EQ(s->Answers.utf8(), before[s->SID].first) << s->SID;
            EXPECT_EQ(s->Set, before[s->SID].second) << s->SID;
        }
    }
}

TEST_F(MainWinScannerTest, TheEndOfAFolderRunPostsTheStatistics)
{
    const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
    fs::create_directories(dir.path() / "templates");
    // The log folder is needed because the test reads the log copy of the posted statistics from
    // it at the end.
    fs::create_directories(dir.path() / "log");
    fs::copy_file(data / "templates" / "templeyt.tmt", dir.path() / "templates" / "templeyt.tmt");
    fs::copy_file(data / "db" / "GenericTemplatesData.xml", dir.path() / "db" / "GenericTemplatesData.xml");
    test::LoopbackService svc;
    svc.onPost("StatsData", {test::XmlReply("<ZembrikStats/>")});
    // A reference to the endpoint the program itself uses. Its values are saved so that they can
    // be put back once the window is gone.
    ServiceEndpoint& endpoint = CurrentServiceEndpoint();
    const ServiceEndpoint saved = endpoint;
    endpoint.ServiceHost.setUtf8(svc.host());
    endpoint.ServicePath = u"qb/zembrik";
    endpoint.Scheme = "http";
    // Counts the posts whose body holds the statistics element; other requests to the service do
    // not matter. Each comparison adds 0 or 1.
    auto posts = [&svc] {
        int n = 0;
        for (const auto& r : svc.log()) n += r.method == "POST" && r.plainBody.find("<StatsData>") != std::string::npos;
        return n;
    };
    {
        MainWin w(dir.path());
        User user{};
        user.UserID = 42;
        user.SessionID = u"S9";
        w.loggedInUser = &user;
        sheetgen::FolderRequest request;
        request.count = 1;
        request.schoolId = 77;
        request.instanceId = 4321;
        request.jpeg = true;
        request.dpi = 150;
        sheetgen::writeScanFolder(dir.path() / "scanned", request);
        // Camera readings made before the run are there to report.
        w.readingCounters.camera.AverageReadTime = 1;
        ScannerReading& road = w.scanner().tab->reading();
        road.StartBtnClick();
        // Checked right after the start, before the event loop has run, so a post made at the
        // start would show here.
        EXPECT_EQ(posts(), 0) << "nothing goes before the run ends";
        // Alternates between waiting for the reader and running the event loop until the run
        // reports its end, with a limit on the rounds.
        for (int i = 0; i < 1000 && !road.FolderReadingStopped; ++i) {
            ASSERT_TRUE(road.waitForIdle(60000));
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(road.FolderReadingStopped);
        QElapsedTimer t;
        t.start();
        // The statistics may still be on their way when the folder run ends, so events are
        // processed for up to 20 seconds until the sender is done.
        while (w.serviceStats()->running() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(w.serviceStats()->running());
        // Exactly one post: the run's end reports once, not once per sheet or per event.
        ASSERT_EQ(posts(), 1);
        // What was reported is counted afresh.
        EXPECT_EQ(w.readingCounters.camera.AverageReadTime, 0);
        std::ifstream in(dir.path() / "log" / "StatsData.xml");
        std::stringstream text;
        text << in.rdbuf();
        // The log copy carries the id of the user set on the window above.
        EXPECT_NE(text.str().find("<UserID>42</UserID>"), std::string::npos) << text.str();
    }
    // Put back after the block, when the window that used the local service has been destroyed.
    endpoint = saved;
}

} // namespace
} // namespace zembrik
