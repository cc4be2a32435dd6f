// The scanner road over a stand-in job: what each completion shows, stores
// and starts next, the automatic run's states, the preview loop, the result
// record and the batch run's lines.

#include "scanning/scanner_reading.h"

#include "datagen/scan_fixture.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/run_log.h"
#include "model/ui_text_tables.h"
#include "platform/sitting_readers.h"
#include "support/other_process_hold.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_scan_folder.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Files named "s<number>.jpg" read as that student's sheet, "u<number>.jpg"
// as a sheet that names no exam (instance id 0), "x<number>.jpg" as one of
// an unknown school, "k*.jpg" as a sheet the job puts back for the
// correction list (no picture to show), "r*.jpg" are
// refused, "f<reason>.jpg" are refused for that engine reason and stay,
// "gone*.jpg" are refused and moved away, "t*.jpg" are set aside
// in junk/ by the size limit; with the gate closed the job waits until it
// opens.
class FakeJob {
public:
    // Notes the input and counts the start before it waits at the gate, so waitStarted returns
    // while the job is still held. The file is moved or removed and the result built after the
    // gate, outside the lock.
    ScannerJobOutput operator()(const ScannerJobInput& in)
    {
        {
            std::unique_lock lock(mutex_);
            inputs.push_back(in);
            ++started_;
            cv_.notify_all();
            cv_.wait(lock, [&] { return open_; });
        }
        ScannerJobOutput out;
        // Raised for refused files too: the run over five files, two of them refused, ends at 5.
        out.sheetCounter = in.sheetCounter + 1;
        const std::string name = in.image.filename().string();
        // Does not return here: a name starting with g matches none of the later branches and
        // leaves at the last test as refused, with its file gone.
        if (name.starts_with("gone")) fs::remove(in.image);
        if (name[0] == 't') {
            fs::create_directory(in.image.parent_path() / "junk");
            fs::rename(in.image, in.image.parent_path() / "junk" / name);
            // The size and limit mark the file as set aside; code keeps its default, as no sheet
            // was read.
            out.setAsideBytes = 900;
            out.setAsideLimitKiB = 110;
        }
        if (name[0] == 'f') {
            // stoi stops at the dot, so f8.jpg gives reason 8.
            out.unreadReason = std::stoi(name.substr(1));
            return out;
        }
        if (name[0] == 'k') {
            out.code = 0;
            out.text = "correct " + name;
            return out;
        }
        // code keeps its default here, which marks the file as not read; the branches for read
        // sheets set it to 0.
        if (name[0] != 's' && name[0] != 'u' && name[0] != 'x') return out;
        out.code = 0;
        out.text = "read " + name;
        out.shownImage = in.image.string();
        out.read.instanceId = name[0] == 'u' ? 0 : 4321;
        out.read.schoolId = name[0] == 'x' ? 999 : 77;
        // The number need not exist: s9999.jpg reads well but names a student the fixture lacks.
        out.read.studentNumber = std::stoi(name.substr(1));
        out.read.set = 'A';
        // Twenty answers, as many as the fixture's exam has questions.
        out.read.answers = "ABCDABCDABCDABCDABCD";
        return out;
    }
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        // Held jobs and waitStarted share the one condition variable, so all waiters are woken and
        // each checks its own condition again.
        cv_.notify_all();
    }
    // Counts starts since the fixture was made, not since the last call, so a later wait must ask
    // for started() plus one. It has no time limit and blocks until that start comes.
    void waitStarted(int n)
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return started_ >= n; });
    }
    int started()
    {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<ScannerJobInput> inputs;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = true;
    int started_ = 0;
};

// Fixture with a ScannerReading whose host is made of counters and lists: five students of school
// 77, sitting 4321 with 20 questions, and a FakeJob in the engine's place. A test puts files in
// scans, presses a button of the road and pumps events until it is idle; the host's callbacks then
// show what was stored, asked, uploaded or printed.
class ScannerRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        r.questions = 20;
        r.numbers = {"1", "2", "3", "4", "5"};
        fixture = datagen::MakeScanFixture(lists, r);
        fs::create_directory("scans");
        ScannerReadingHost host;
        host.lists = &lists;
        host.current = &current;
        // Each look at the clock moves it two seconds, so counted times and record names advance
        // without sleeping.
        host.clock = [this] { return now += 2; };
        host.dateTimeText = [](long long) { return std::u16string(u"now"); };
        host.sheetStored = [this](const ScannerStoreResult& s) {
            // A result may come without a sheet; then nothing was stored and the list stays as it
            // was.
            if (s.sheet != nullptr) stored.push_back(s.student->ZembrikID);
        };
        host.playBoing = [this] { ++boings; };
        host.ask = [this](int n) {
            asked.push_back(n);
            return answerYes;
        };
        host.startStatsUpload = [this] { ++uploads; };
        host.console = [this](const std::string& text) { console += text; };
        host.finished = [this] { ++finished; };
        host.job = [this](const ScannerJobInput& in) { return job(in); };
        road = std::make_unique<ScannerReading>(host);
        road->ScanFolder = "scans";
    }
    void TearDown() override
    {
        // The gate is opened first, for a job still held there would keep the road from becoming
        // idle. The members, the temporary folder among them, are destroyed after this.
        job.open();
        road->waitForIdle(5000);
        CloseRunLog();
    }

    void Files(std::initializer_list<const char*> names)
    {
        for (const char* n : names) std::ofstream("scans/" + std::string(n)) << "x";
    }
    // Everything under `folder`, sorted.
    static std::vector<fs::path> Under(const fs::path& folder)
    {
        std::vector<fs::path> names;
        for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path());
        // Directory iteration has no fixed order, so the paths are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs completions until the road is idle (and stays idle).
    void Settle()
    {
        // Handling one completion can start the next file, so waiting and pumping alternate until
        // no thread is left. A failed ASSERT here ends this helper but not the test that called
        // it.
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(road->waitForIdle(5000));
            QCoreApplication::processEvents();
            if (!road->ScannerThread) return;
        }
    }
    template <class Done>
    void PumpUntil(Done done)
    {
        // Sleeps at least a millisecond each round, so it gives up after five seconds or more.
        // Unlike Settle it suits the preview loop, which does not become idle by itself.
        for (int i = 0; i < 5000 && !done(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }
    ExamInstance* Instance() const { return fixture.exam->instances.head; }

    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    test::TempWorkDir dir;
    ListRegistry lists;
    CurrentSelections current;
    datagen::ScanFixture fixture;
    FakeJob job;
    // Declared after lists, current and job, which its host refers to, so it is destroyed before
    // them.
    std::unique_ptr<ScannerReading> road;
    long long now = 1'800'000'000;
    std::vector<int> stored, asked;
    int boings = 0, uploads = 0, finished = 0;
    bool answerYes = false;
    std::string console;
};

TEST_F(ScannerRoad, AutomaticRunStoresEachReadableFileAndGoesOnPastRefusedOnes)
{
    // Read in name order: gone1, r1, s1, s2, s3. The note is no scan, which leaves five jobs.
    Files({"s1.jpg", "r1.jpg", "s2.JPEG", "gone1.jpg", "s3.jpg", "note.txt"});
    road->StartBtnClick();
    EXPECT_TRUE(road->tab.startShowsPause);
    EXPECT_FALSE(road->tab.manualEnabled);
    EXPECT_FALSE(road->tab.perspectiveEnabled);
    EXPECT_TRUE(road->ResultLogOn) << "the run starts a record";
    Settle();

    EXPECT_EQ(job.inputs.size(), 5u);
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Instance()->scans.count, 3);
    // One sound for each refused file, r1.jpg and gone1.jpg.
    EXPECT_EQ(boings, 2);
    // The end of the run.
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_FALSE(road->tab.startShowsPause);
    EXPECT_TRUE(road->tab.manualEnabled && road->tab.loadEnabled && road->tab.changeDirEnabled);
    EXPECT_TRUE(road->tab.perspectiveEnabled && road->tab.testModeEnabled);
    EXPECT_FALSE(road->searchOpen());
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(finished, 0) << "only batch mode ends the program";
    // Counts the sheets that were read; the two refused files are not in it, though the job's
    // sheet counter below includes them.
    EXPECT_EQ(road->counters().ReadCount, 3);
    EXPECT_EQ(road->tab.memo.back(), u"read s3.jpg");
    EXPECT_FALSE(road->tab.red);
    EXPECT_EQ(road->ResultRecordSheetCount, 5) << "the job's counter carries over";
    EXPECT_TRUE(fs::exists(road->ResultLogPath));
    // Every job had the record's paths.
    for (const auto& in : job.inputs) EXPECT_EQ(in.resultLog, road->ResultLogPath);
}

// Another run (here another process) holds the scan folder: the tab says
// so and starts nothing; once that run has ended, the tab's run goes ahead.
TEST_F(ScannerRoad, AFolderAnotherRunHoldsIsNotStarted)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    Files({"s1.jpg"});
    test::OtherProcessHold other([] { return hold_scanner_folder("scans", false) > 0; });
    ASSERT_TRUE(other.held());
    road->StartBtnClick();
    // Copied before the second button is tried, so that both refusals can be compared.
    const std::vector<std::u16string> memo = road->tab.memo;
    road->ManuelReadSuccessiveClick();
    InstallTextTables(nullptr);
    EXPECT_TRUE(job.inputs.empty());
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_FALSE(road->tab.startShowsPause);
    EXPECT_FALSE(road->searchOpen());
    ASSERT_FALSE(memo.empty());
    EXPECT_EQ(memo.back(), u"Another reading run is using the folder scans; try again when it has finished.");
    EXPECT_EQ(road->tab.memo.back(), memo.back());
    // The refused run started no record: no result file, the button as it was.
    EXPECT_FALSE(road->ResultLogOn);
    EXPECT_FALSE(road->tab.recordOn);
    for (const auto& entry : fs::directory_iterator("scans"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("TaramaSonucu")) << entry.path();

    other.release();
    road->StartBtnClick();
    Settle();
    EXPECT_EQ(stored, (std::vector<int>{1}));
}

// A folder no lock can be taken on (the file system's flock fails): the
// tab says so and starts nothing.
TEST_F(ScannerRoad, AFolderThatCannotBeLockedIsNotStarted)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    Files({"s1.jpg"});
    ::setenv("ZEMBRIK_TEST_FLOCK_ERRNO", std::to_string(EIO).c_str(), 1);
    // The forced error is in place for this one click and removed at once, so the tests that
    // follow lock folders as usual.
    road->StartBtnClick();
    ::unsetenv("ZEMBRIK_TEST_FLOCK_ERRNO");
    InstallTextTables(nullptr);
    EXPECT_TRUE(job.inputs.empty());
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_FALSE(road->tab.startShowsPause);
    EXPECT_FALSE(road->searchOpen());
    ASSERT_FALSE(road->tab.memo.empty());
    EXPECT_EQ(road->tab.memo.back(),
              u"The folder scans cannot be locked against a second reading run (no lock file can be made there, or "
              u"the drive does not support locking); no scan was read.");
}

TEST_F(ScannerRoad, ReadsThatStoreNothingAreNamedOnTheTabInTheRecordAndInTheProgress)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_tr.xml"));
    // A catalogue exam whose instance id was never set: a sheet naming
    // instance 0 must not land in it.
    Exam* unset = NewExam();
    unset->EID = 9;
    AppendExam(lists, unset);
    // In name order: s1 is stored, s9999 names no known student, u2 carries instance 0 and x3
    // school 999. The unknown school is therefore the last line on the tab.
    Files({"s1.jpg", "s9999.jpg", "u2.jpg", "x3.jpg"});
    road->StartBtnClick();
    Settle();
    InstallTextTables(nullptr);

    EXPECT_EQ(stored, (std::vector<int>{1}));
    EXPECT_EQ(Instance()->scans.count, 1);
    EXPECT_EQ(unset->instances.count, 0);
    ASSERT_FALSE(road->tab.memo.empty());
    EXPECT_EQ(road->tab.memo.back(), u"x3.jpg: okul bulunamadı, form kaydedilmedi.");
    std::ifstream in(road->ResultLogPath, std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fake job writes no lines of its own, so the record holds just what the road adds: one
    // line for each sheet read but not stored. s1.jpg leaves none.
    EXPECT_EQ(record, "s9999.jpg: öğrenci bulunamadı, form kaydedilmedi.\n"
                      "u2.jpg: sınav bulunamadı, form kaydedilmedi.\n"
                      "x3.jpg: okul bulunamadı, form kaydedilmedi.\n");
    // All four sheets count as read; the three that were not stored are counted again under their
    // own heading.
    EXPECT_NE(road->tab.progress.find("Okunan: 4 / 4"), std::string::npos) << road->tab.progress;
    EXPECT_NE(road->tab.progress.find(", kaydedilmeyen: 3"), std::string::npos) << road->tab.progress;
}

TEST_F(ScannerRoad, EachRunHasItsOwnResultFilesAndKeepsAllItsLinesOnTheTab)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    const auto text = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    Files({"s1.jpg", "s9999.jpg", "s2.jpg"});
    road->StartBtnClick();
    Settle();
    EXPECT_EQ(road->tab.memo,
              (std::vector<std::u16string>{u"read s1.jpg", u"read s2.jpg", u"read s9999.jpg",
                                           u"s9999.jpg: student not found, the sheet was not stored."}));
    const fs::path first = road->ResultLogPath;
    const std::string firstText = text(first);
    EXPECT_EQ(firstText, "s9999.jpg: student not found, the sheet was not stored.\n");

    // The job filed the first run's scans; a new one came.
    for (const char* name : {"s1.jpg", "s2.jpg", "s9999.jpg"}) fs::remove(fs::path("scans") / name);
    // FakeJob leaves read sheets where they are, so without the removal above the second run would
    // read them again.
    Files({"s8888.jpg"});
    road->StartBtnClick();
    Settle();
    EXPECT_NE(road->ResultLogPath, first);
    EXPECT_NE(road->CorrectionLogPath.filename(), first.filename());
    EXPECT_EQ(text(first), firstText) << "the first run's file is left as it was";
    EXPECT_EQ(text(road->ResultLogPath), "s8888.jpg: student not found, the sheet was not stored.\n");
    EXPECT_EQ(road->tab.memo.front(), u"read s8888.jpg");

    // A record started by hand that holds nothing yet is the next run's own.
    road->StartTextRecordClick();
    road->StartTextRecordClick();
    const fs::path byHand = road->ResultLogPath;
    fs::remove("scans/s8888.jpg");
    Files({"s7777.jpg"});
    road->StartBtnClick();
    Settle();
    EXPECT_EQ(road->ResultLogPath, byHand);
    EXPECT_EQ(text(byHand), "s7777.jpg: student not found, the sheet was not stored.\n");

    // Two records started within one second get names of their own.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mday = 1;
    const ResultRecordPaths once = NewResultRecordNames("scans", t);
    // The file must exist before the second name is asked for: the first name is then taken and
    // the next one ends in _2.
    ASSERT_TRUE(CreateResultRecord(once));
    const ResultRecordPaths twice = NewResultRecordNames("scans", t);
    EXPECT_EQ(once.result.filename(), "TaramaSonucu_20260101000000.txt");
    EXPECT_EQ(twice.result.filename(), "TaramaSonucu_20260101000000_2.txt");
    EXPECT_EQ(twice.correction.filename().string(), "TaramaSonucu_d\xC3\xBCzeltilmeli_20260101000000_2.txt");
    InstallTextTables(nullptr);
}

TEST_F(ScannerRoad, ASheetOnTheCorrectionListIsNotListedAgainUntilItChangesOrIsAskedFor)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    // Counts over the whole session, so the expected figure grows from 1 to 3 through the test.
    const auto reads = [this](const char* name) {
        return std::count_if(job.inputs.begin(), job.inputs.end(),
                             [name](const ScannerJobInput& in) { return in.image.filename() == name; });
    };
    Files({"k1.jpg", "s1.jpg"});
    road->StartBtnClick();
    Settle();
    ASSERT_EQ(reads("k1.jpg"), 1);
    // FakeJob leaves s1.jpg in the folder; it is removed so that the next run has just s2.jpg as
    // new work.
    fs::remove("scans/s1.jpg");

    Files({"s2.jpg"});
    road->StartBtnClick();
    Settle();
    EXPECT_EQ(reads("k1.jpg"), 1) << "read and listed once in this session";
    EXPECT_EQ(reads("s2.jpg"), 1);
    EXPECT_EQ(road->tab.memo.back(), u"1 scans were put on the correction list earlier in this session and were not "
                                     u"read again (they are read when the folder is read again from the start): "
                                     u"k1.jpg");
    // k1.jpg is left out of the total as well, not just out of the reads.
    EXPECT_NE(road->tab.progress.find("Read: 1 of 1"), std::string::npos) << road->tab.progress;

    // Chosen on its own, it is read.
    road->LoadScanFile("scans/k1.jpg");
    Settle();
    EXPECT_EQ(reads("k1.jpg"), 2);
    // A new scan under its name is read again.
    fs::remove("scans/s2.jpg");
    // The content grows from 1 to 16 bytes under the same name, which is enough to count as a new
    // scan: the third read of k1.jpg.
    std::ofstream("scans/k1.jpg") << "a corrected scan";
    road->StartBtnClick();
    Settle();
    EXPECT_EQ(reads("k1.jpg"), 3);
    InstallTextTables(nullptr);
}

TEST_F(ScannerRoad, AFolderReadOneByOneKeepsTheOwnExamItStartedWith)
{
    // As the window does: following a catalogue sheet makes its exam
    // current, and the own exam stops being current.
    ScannerReadingHost host;
    host.lists = &lists;
    host.current = &current;
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    host.sheetStored = [this](const ScannerStoreResult& s) {
        // Clearing the current own exam after the first stored catalogue sheet is what the run
        // must withstand: it has to remember the exam it began with.
        if (!s.ownExam) current.CurrentMyExam = nullptr;
    };
    host.job = [this](const ScannerJobInput& in) { return job(in); };
    for (const bool oneByOne : {true, false}) {
        ScannerReading reading(host);
        reading.ScanFolder = "scans";
        current.CurrentMyExam = fixture.ownExam;
        // s1.jpg goes to the catalogue exam and is read first; u2.jpg carries instance 0 and must
        // then still find the own exam.
        Files({"s1.jpg", "u2.jpg"});
        if (oneByOne) {
            reading.ManuelReadSuccessiveClick();
            ASSERT_TRUE(reading.waitForIdle(5000));
            QCoreApplication::processEvents();
            // One press reads one file, so the second sheet needs a second press, after the first
            // result has been handled.
            reading.ManuelReadSuccessiveClick();
        } else {
            reading.StartBtnClick();
        }
        for (int i = 0; i < 100 && (reading.ScannerThread || !reading.FolderReadingStopped); ++i) {
            ASSERT_TRUE(reading.waitForIdle(5000));
            QCoreApplication::processEvents();
            // Stepping starts no further file by itself, so here an idle road is enough to stop
            // waiting.
            if (oneByOne && !reading.ScannerThread) break;
        }
        ASSERT_NE(fixture.ownExam->instances.head, nullptr) << oneByOne;
        EXPECT_NE(FindScan(fixture.ownExam->instances.head, FindStudentByNumber(lists, 2, 77)->SID), nullptr)
            << oneByOne;
        // Empties the own exam, so that the second pass cannot succeed on the sitting made by the
        // first.
        FreeAll(fixture.ownExam->instances, FreeExamInstance);
    }
}

TEST_F(ScannerRoad, EveryRunSettlesTheClaimsAKilledRunLeft)
{
    // A killed run claimed s4.jpg and wrote no journal: its line never
    // reached a result file, so the scan is read again.
    for (const bool batch : {false, true}) {
        job.inputs.clear();
        // A claim is a hidden file named after the scan. The run must turn it back into s4.jpg and
        // then read it, though the folder holds no visible scan at the start.
        std::ofstream("scans/.s4.jpg.zbclaim") << "x";
        if (batch)
            road->StartBatchFolderReading();
        else
            road->StartBtnClick();
        Settle();
        ASSERT_EQ(job.inputs.size(), 1u) << batch;
        EXPECT_EQ(job.inputs[0].image, fs::path("scans") / "s4.jpg") << batch;
        EXPECT_FALSE(fs::exists("scans/.s4.jpg.zbclaim")) << batch;
        // Removes the scan, so in the batch pass the claim is again the sole source of it.
        fs::remove("scans/s4.jpg");
    }
    EXPECT_EQ(stored, (std::vector<int>{4, 4}));
}

// A section longer than the sheet's field: the tab and the record say which
// questions were not on the sheet.
TEST_F(ScannerRoad, QuestionsPastTheSheetsFieldAreNamedOnTheTabAndInTheRecord)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    Section* only = fixture.exam->sections.head;
    // The fake sheet still carries 20 answers, so questions 21 to 25 have none; the sheet is
    // stored all the same.
    only->NumQS = 25;
    only->Name.assign(u"Maths");
    Files({"s1.jpg"});
    road->StartBtnClick();
    Settle();
    InstallTextTables(nullptr);

    EXPECT_EQ(stored, (std::vector<int>{1}));
    const std::u16string line = u"The sheet has room for only 20 questions: the answers of Maths from question 21 "
                                u"to 25 were not read and count as blank.";
    ASSERT_FALSE(road->tab.memo.empty());
    EXPECT_EQ(road->tab.memo.back(), line);
    std::ifstream in(road->ResultLogPath, std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(record.find(Utf16ToUtf8(line)), std::string::npos) << record;
}

TEST_F(ScannerRoad, SetAsideAndPassedOverFilesAreNamedAndCountedInTheProgress)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    // Three of these are pictures in formats that are not read. The text file and the hidden file
    // are neither read nor named on the tab.
    Files({"s1.jpg", "t1.jpg", "page.png", "scan.PNG", "b.tif", "notes.txt", ".hidden"});
    // With the gate closed no result can arrive, so the notice about passed-over files is still
    // the last line.
    job.close();
    road->StartBtnClick();
    ASSERT_FALSE(road->tab.memo.empty());
    EXPECT_EQ(road->tab.memo.back(), u"3 files in the folder were passed over, for only .jpg and .jpeg scans are read: "
                                     u"b.tif, page.png, scan.PNG");
    job.open();
    Settle();
    InstallTextTables(nullptr);

    EXPECT_EQ(job.inputs.size(), 2u);
    EXPECT_EQ(stored, (std::vector<int>{1}));
    EXPECT_TRUE(road->tab.red);
    // Every line of the run stays on the tab.
    ASSERT_EQ(road->tab.memo.size(), 3u);
    EXPECT_EQ(road->tab.memo[1], u"read s1.jpg");
    EXPECT_EQ(road->tab.memo[2], u"t1.jpg was set aside in the junk folder unread: at 900 bytes it is under the size "
                                 u"limit of 110 KiB (scannerFileK in db/ScannerAdjustments.xml; the README says how to "
                                 u"lower it).");
    EXPECT_TRUE(road->tab.image.empty());
    // t1.jpg belongs to the total of 2 but was set aside unread, so 1 was read.
    EXPECT_NE(road->tab.progress.find("Read: 1 of 2"), std::string::npos) << road->tab.progress;
    EXPECT_NE(road->tab.progress.find(", set aside (too small): 1"), std::string::npos) << road->tab.progress;
    EXPECT_NE(road->tab.progress.find(", passed over (not .jpg/.jpeg): 3"), std::string::npos) << road->tab.progress;
}

TEST_F(ScannerRoad, RefusedFilesShowWhyInRed)
{
    struct Case {
        const char* file;
        // Whether the file is still there after the refusal, and so can be shown: FakeJob removes
        // gone1.jpg.
        bool imageShown;
    } cases[] = {{"r1.jpg", true}, {"gone1.jpg", false}};
    for (const Case& c : cases) {
        Files({c.file});
        road->LoadScanFile(fs::path("scans") / c.file);
        Settle();
        EXPECT_TRUE(road->tab.red) << c.file;
        // One line for the second file too: loading a file by hand starts the tab's lines afresh.
        ASSERT_EQ(road->tab.memo.size(), 1u) << c.file;
        // The range constructor widens the name byte by byte, which is right for these ASCII
        // names.
        EXPECT_NE(road->tab.memo[0].find(u"scans/" + std::u16string(c.file, c.file + std::strlen(c.file))),
                  std::u16string::npos)
            << c.file;
        EXPECT_EQ(!road->tab.image.empty(), c.imageShown) << c.file;
        EXPECT_TRUE(road->tab.manualEnabled) << c.file;
    }
    EXPECT_EQ(boings, 2);
    EXPECT_TRUE(stored.empty());
}

// A scan the engine refused and left in the folder is named with why, in
// the user's language.
TEST_F(ScannerRoad, ARefusedScanSaysWhyInTheUsersLanguage)
{
    // The digit in each file name becomes the engine's reason in FakeJob, so f8.jpg asks for the
    // text of reason 8. Languages change between cases, as the text must come from the one loaded
    // last.
    struct Case {
        const char* language;
        const char* file;
        std::u16string line;
    } cases[] = {
        {"Language_en.xml", "f8.jpg",
         u"scans/f8.jpg could not be read: some bubbles taken as blank look filled (a shadow, a fold or glare)"},
        {"Language_en.xml", "f7.jpg",
         u"scans/f7.jpg could not be read: a dark spot in the answer area sits on no bubble (a mark over two "
         u"bubbles, a crease or a smudge)"},
        {"Language_tr.xml", "f6.jpg",
         u"scans/f6.jpg okunamad\u0131: karekod da i\u015faretlenen form rakamlar\u0131 da bilinen bir formu "
         u"g\u00f6stermiyor"},
        {"Language_tr.xml", "f5.jpg",
         u"scans/f5.jpg okunamad\u0131: formun zamanlama i\u015faretleri bulunamad\u0131 ya da hi\u00e7bir forma "
         u"uymad\u0131"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / c.language));
        Files({c.file});
        road->LoadScanFile(fs::path("scans") / c.file);
        Settle();
        EXPECT_TRUE(road->tab.red);
        ASSERT_EQ(road->tab.memo.size(), 1u);
        EXPECT_TRUE(road->tab.memo[0].starts_with(c.line)) << Utf16ToUtf8(road->tab.memo[0]);
        // The hint to try the preview follows.
        EXPECT_GT(road->tab.memo[0].size(), c.line.size() + 2);
        EXPECT_FALSE(road->tab.image.empty());
    }
    InstallTextTables(nullptr);
}

TEST_F(ScannerRoad, AStartWhileAJobRunsIsIgnoredAndStopScanChainSkipsOneStart)
{
    Files({"s1.jpg", "s2.jpg"});
    // Holds the first job so that the second start is sure to meet a running one.
    job.close();
    EXPECT_TRUE(road->StartScannerEvaluation("scans/s1.jpg", false, false));
    job.waitStarted(1);
    EXPECT_FALSE(road->StartScannerEvaluation("scans/s2.jpg", false, false));
    job.open();
    Settle();
    // The refused start was dropped, not queued: s2.jpg was not read when the first job ended.
    EXPECT_EQ(job.inputs.size(), 1u);

    // Set while idle, the flag is used up by the next start, which is refused; the one after it
    // goes through.
    road->StopScanChain = true;
    EXPECT_FALSE(road->StartScannerEvaluation("scans/s2.jpg", false, false));
    EXPECT_FALSE(road->StopScanChain);
    EXPECT_TRUE(road->StartScannerEvaluation("scans/s2.jpg", false, false));
    Settle();
    EXPECT_EQ(stored, (std::vector<int>{1, 2}));
}

TEST_F(ScannerRoad, PauseLetsTheRunningFileFinishAndResumeGoesOnFromTheNext)
{
    Files({"s1.jpg", "s2.jpg", "s3.jpg"});
    job.close();
    road->StartBtnClick();
    // Waits until s1.jpg is with the job, so the pause falls in the middle of a file.
    job.waitStarted(1);
    road->StartBtnClick(); // pause
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_FALSE(road->tab.startShowsPause);
    job.open();
    Settle();
    EXPECT_EQ(stored, (std::vector<int>{1})) << "the file in flight is stored, no next one starts";
    // The open search keeps its place, so resuming goes on at s2.jpg and does not read s1.jpg
    // again.
    EXPECT_TRUE(road->searchOpen());

    road->StartBtnClick(); // resume
    Settle();
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(road->FolderReadingStopped);
}

TEST_F(ScannerRoad, EndOfFolderAsksAndNoKeepsThePauseCaption)
{
    Files({"s1.jpg"});
    // Step through: the search stays open at its end.
    road->ManuelReadSuccessiveClick();
    Settle();
    EXPECT_TRUE(road->searchOpen());
    EXPECT_TRUE(road->tab.manualEnabled) << "the completion enables the button again";

    // The open search has nothing left, so the road asks question 19. The answer is no: no file is
    // read, yet the button now shows pause.
    road->StartBtnClick();
    EXPECT_EQ(asked, (std::vector<int>{19}));
    EXPECT_TRUE(road->tab.startShowsPause);
    EXPECT_FALSE(road->tab.perspectiveEnabled);
    EXPECT_FALSE(road->tab.testModeEnabled);
    EXPECT_EQ(job.inputs.size(), 1u);

    // The next press pauses; one more asks no more (the search is closed) and reads again.
    road->StartBtnClick();
    EXPECT_TRUE(road->FolderReadingStopped);
    road->StartBtnClick();
    Settle();
    // The fresh search found s1.jpg again, which makes two reads.
    EXPECT_EQ(job.inputs.size(), 2u);

    // Yes starts over from the first file.
    road->ManuelReadSuccessiveClick();
    Settle();
    answerYes = true;
    // The step before opened a new search for the third read. This one meets its end, is told yes
    // and starts over, which makes the fourth.
    road->ManuelReadSuccessiveClick();
    Settle();
    EXPECT_EQ(job.inputs.size(), 4u);
}

TEST_F(ScannerRoad, AnEmptyFolderStopsAtOnce)
{
    road->StartBtnClick();
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_FALSE(road->tab.startShowsPause);
    EXPECT_TRUE(road->tab.perspectiveEnabled);
    // Stepping through an empty folder must not leave a search open, or the next press would ask
    // about its end.
    road->ManuelReadSuccessiveClick();
    EXPECT_FALSE(road->searchOpen());
    EXPECT_TRUE(job.inputs.empty());
}

TEST_F(ScannerRoad, ARecordRestartDuringAJobWaitsForItsEnd)
{
    Files({"s1.jpg", "s2.jpg"});
    road->StartTextRecordClick();
    const fs::path first = road->ResultLogPath;
    // A value other than 0, so that a reset made too early would show.
    road->ResultRecordSheetCount = 7;
    job.close();
    road->LoadScanFile("scans/s1.jpg");
    job.waitStarted(1);
    road->StartTextRecordClick(); // stop
    // Puts the new record in a later second, since its name carries the time.
    now += 10;
    road->StartTextRecordClick(); // a new record
    EXPECT_NE(road->ResultLogPath, first);
    EXPECT_EQ(road->ResultRecordSheetCount, 7) << "not reset under the running job";
    job.open();
    Settle();
    EXPECT_EQ(job.inputs[0].resultLog, first) << "the job kept its copy";
    EXPECT_EQ(job.inputs[0].sheetCounter, 7);
    // FakeJob returned 8 for this sheet; that belongs to the old record and must not reach the new
    // one, which starts at 0 and stands at 1 after s2.jpg.
    EXPECT_EQ(road->ResultRecordSheetCount, 0) << "reset once the job ended";
    road->LoadScanFile("scans/s2.jpg");
    Settle();
    EXPECT_EQ(job.inputs[1].resultLog, road->ResultLogPath);
    EXPECT_EQ(road->ResultRecordSheetCount, 1);
}

TEST_F(ScannerRoad, EngineCallsWaitForTheRunningJob)
{
    Files({"s1.jpg"});
    std::vector<std::string> order;
    // With no job running the call is made at once, before WithScannerEngine returns.
    road->WithScannerEngine([&] { order.push_back("idle call"); });
    job.close();
    road->LoadScanFile("scans/s1.jpg");
    job.waitStarted(1);
    road->WithScannerEngine([&] { order.push_back("deferred"); });
    EXPECT_EQ(order, (std::vector<std::string>{"idle call"}));
    job.open();
    Settle();
    EXPECT_EQ(order, (std::vector<std::string>{"idle call", "deferred"}));
}

// A build's progress dialog lets the window's events run: a scan read
// meanwhile is stored once the build has ended, not in its middle.
TEST_F(ScannerRoad, AResultWaitsWhileABuildReadsTheSittings)
{
    Files({"s1.jpg"});
    {
        // Marks the sittings as being read for as long as the block lasts; leaving the block is
        // what lets the held result through.
        const SittingsReadScope build;
        road->LoadScanFile("scans/s1.jpg");
        job.waitStarted(1);
        EXPECT_FALSE(road->waitForIdle(1000)) << "the result is held";
        EXPECT_TRUE(stored.empty());
        EXPECT_EQ(Instance()->scans.count, 0);
    }
    Settle();
    EXPECT_EQ(stored, std::vector<int>{1});
    EXPECT_EQ(Instance()->scans.count, 1);
    EXPECT_EQ(road->tab.memo.back(), u"read s1.jpg");
}

TEST_F(ScannerRoad, PreviewRepeatsTheFileUntilClosedOrReadForReal)
{
    Files({"s1.jpg", "s2.jpg"});
    const std::vector<fs::path> scansBefore = Under("scans");
    road->TestModeClick(true);
    road->LoadScanFile("scans/s1.jpg");
    // The loop evaluates the file again and again.
    PumpUntil([&] { return job.started() >= 3; });
    EXPECT_TRUE(road->tab.previewButtonsVisible);
    EXPECT_FALSE(road->tab.testModeEnabled);
    // The lines do not pile up from round to round: after at least two completed previews there
    // are still two.
    EXPECT_EQ(road->tab.memo.size(), 2u);
    // The tab offers to read for real: the previews stored nothing, started
    // no record and read a copy outside the scan folder.
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(Instance()->scans.count, 0);
    EXPECT_FALSE(road->ResultLogOn);
    EXPECT_FALSE(road->tab.recordOn);
    EXPECT_EQ(Under("scans"), scansBefore);
    const fs::path previewFolder = job.inputs[0].image.parent_path();
    EXPECT_EQ(job.inputs[0].image.filename(), "s1.jpg");
    // Compared in resolved form, so the same folder spelled in another way would not pass as a
    // different one.
    EXPECT_NE(fs::weakly_canonical(previewFolder), fs::weakly_canonical("scans"));
    EXPECT_TRUE(job.inputs[0].resultLog.empty());

    // Ends the loop: the last evaluation is then a read of the real file, with preview off.
    road->ReadOnceWithCurrentSettingsBtnClick();
    job.open();
    Settle();
    EXPECT_FALSE(job.inputs.back().preview) << "the next evaluation is a normal one";
    for (std::size_t i = 0; i + 1 < job.inputs.size(); ++i) EXPECT_TRUE(job.inputs[i].preview) << i;
    EXPECT_FALSE(road->tab.previewButtonsVisible);
    EXPECT_EQ(stored, std::vector<int>{1}) << "stored once, by the read for real";
    EXPECT_EQ(Instance()->scans.count, 1);
    // The read for real reads the file itself into a record of its own.
    EXPECT_EQ(job.inputs.back().image, fs::path("scans/s1.jpg"));
    EXPECT_TRUE(road->ResultLogOn);
    EXPECT_FALSE(job.inputs.back().resultLog.empty());
    EXPECT_EQ(job.inputs.back().resultLog, road->ResultLogPath);
    EXPECT_FALSE(fs::exists(previewFolder)) << "the preview's copy goes with it";

    // Closed without reading: the loop ends and the tab is cleared.
    road->TestModeClick(true);
    // Needed because waitStarted counts from the beginning, and the number of preview rounds so
    // far is not fixed.
    const int before = job.started();
    // Holds the preview in the job while it is closed, so its result arrives after the tab was
    // left; StopScanChain must stop the loop there and be cleared again.
    job.close();
    road->LoadScanFile("scans/s2.jpg");
    job.waitStarted(before + 1);
    road->ClosePreviewBtnClick();
    job.open();
    Settle();
    EXPECT_FALSE(road->StopScanChain);
    EXPECT_EQ(stored, std::vector<int>{1}) << "left without reading: nothing more stored";
    EXPECT_EQ(Instance()->scans.count, 1);
    EXPECT_TRUE(road->tab.memo.empty());
    EXPECT_TRUE(road->tab.image.empty());
    EXPECT_TRUE(road->tab.testModeEnabled);
    EXPECT_FALSE(road->tab.testModeChecked);
    EXPECT_FALSE(fs::exists(job.inputs.back().image.parent_path()));
}

// A preview records nothing and leaves nothing: closed without reading,
// no record is on and the scan folder is as it was; a set-aside copy
// is said to stay where it is.
TEST_F(ScannerRoad, APreviewClosedWithoutReadingLeavesNoRecordAndNoFile)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    Files({"s1.jpg", "t1.jpg"});
    // Lists the whole working folder, not just scans, so a record or copy dropped elsewhere in it
    // would show too.
    const std::vector<fs::path> before = Under(".");
    struct Case {
        const char* file;
        bool buttons;
    } cases[] = {{"scans/s1.jpg", true}, {"scans/t1.jpg", false}};
    for (const Case& c : cases) {
        road->TestModeClick(true);
        const int started = job.started();
        road->LoadScanFile(c.file);
        job.waitStarted(started + 1);
        // A second start means the first result has been handled, so the buttons and lines can be
        // checked.
        PumpUntil([&] { return job.started() >= started + 2; });
        EXPECT_EQ(road->tab.previewButtonsVisible, c.buttons) << c.file;
        if (!c.buttons) {
            ASSERT_FALSE(road->tab.memo.empty());
            EXPECT_EQ(road->tab.memo.back(),
                      u"t1.jpg was not read: at 900 bytes it is under the size limit of 110 KiB (scannerFileK in "
                      u"db/ScannerAdjustments.xml; the README says how to lower it). A read would set it aside in "
                      u"the junk folder; the preview leaves it where it is.");
        }
        road->ClosePreviewBtnClick();
        Settle();
        EXPECT_FALSE(road->ResultLogOn) << c.file;
        EXPECT_FALSE(road->tab.recordOn) << c.file;
        EXPECT_TRUE(road->ResultFileToShow().empty()) << c.file;
        // For t1.jpg FakeJob made the junk folder beside the preview's own copy, so scans must
        // have gained none.
        EXPECT_EQ(Under("."), before) << c.file;
        EXPECT_FALSE(fs::exists(job.inputs.back().image.parent_path())) << c.file;
    }
    InstallTextTables(nullptr);
    EXPECT_TRUE(stored.empty());
}

// A file chosen outside the scan folder is read from a copy there and
// stays where it is; a preview reads it where it lies.
TEST_F(ScannerRoad, AFileOutsideTheScanFolderIsReadFromACopy)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_en.xml"));
    fs::create_directory("desk");
    std::ofstream("desk/s1.jpg") << "sheet";
    // Takes the name s1.jpg in the scan folder, so the copy has to become s1_1.jpg and must not
    // overwrite this scan.
    std::ofstream("scans/s1.jpg") << "another scan of that name";
    road->LoadScanFile("desk/s1.jpg");
    Settle();
    ASSERT_EQ(job.inputs.size(), 1u);
    EXPECT_EQ(job.inputs[0].image, fs::path("scans") / "s1_1.jpg");
    EXPECT_EQ(stored, std::vector<int>{1});
    EXPECT_TRUE(fs::exists("desk/s1.jpg"));
    EXPECT_EQ(fs::file_size("scans/s1_1.jpg"), fs::file_size("desk/s1.jpg"));
    ASSERT_FALSE(road->tab.memo.empty());
    EXPECT_EQ(road->tab.memo.back(), u"desk/s1.jpg lies outside the scan folder: it was read from the copy "
                                     u"scans/s1_1.jpg and stays where it is.");
    for (const auto& entry : fs::directory_iterator("desk")) EXPECT_EQ(entry.path().filename(), "s1.jpg");

    // A preview reads a copy of its own: neither the file nor a copy in the scan folder.
    road->TestModeClick(true);
    job.close();
    road->LoadScanFile("desk/s1.jpg");
    // The read for real was start 1, so the preview is start 2.
    job.waitStarted(2);
    road->ClosePreviewBtnClick();
    job.open();
    Settle();
    EXPECT_EQ(job.inputs[1].image.filename(), "s1.jpg");
    EXPECT_NE(job.inputs[1].image.parent_path(), fs::path("desk"));
    EXPECT_NE(job.inputs[1].image.parent_path(), fs::path("scans"));
    EXPECT_FALSE(fs::exists("scans/s1_2.jpg")) << "no copy in the scan folder for a preview";
    InstallTextTables(nullptr);
}

TEST_F(ScannerRoad, BatchRunPrintsProgressAndEnds)
{
    Files({"s1.jpg", "r1.jpg", "s2.jpg"});
    // Returns the number of scans found, the refused r1.jpg among them.
    EXPECT_EQ(road->StartBatchFolderReading(), 3);
    EXPECT_FALSE(road->FolderReadingStopped);
    Settle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stored, (std::vector<int>{1, 2}));
    EXPECT_NE(console.find("Processed so far 1 files - (33.3 percent)"), std::string::npos) << console;
    // Two of three is 66.7 percent: the refused file is not counted as processed. The last digit
    // of the time is left open, for it depends on the clock.
    EXPECT_NE(console.find("Processed so far 2 files - (66.7 percent), approx. 00:00:0"), std::string::npos) << console;
    // The console writer of batch mode puts the lines in the run log too.
    EXPECT_TRUE(console.ends_with("\nFinished image processing, exiting ... \n")) << console;
}

TEST_F(ScannerRoad, BatchRunOverAnEmptyFolderLeavesReadingStopped)
{
    ASSERT_TRUE(LoadLanguageFile(fs::path(ZEMBRIK_SOURCE_DIR) / "data" / "db" / "Language_tr.xml"));
    Files({"notes.txt", "page.png"});
    EXPECT_EQ(road->StartBatchFolderReading(), 0);
    InstallTextTables(nullptr);
    // Just page.png is named and counted; the text file beside it is passed over in silence.
    EXPECT_EQ(console, "Klasördeki 1 dosya atlandı, çünkü yalnızca .jpg ve .jpeg taramalar okunur: page.png\n");
    EXPECT_TRUE(road->FolderReadingStopped);
    EXPECT_TRUE(job.inputs.empty());
    // No result record was started: the folder holds no empty result file.
    EXPECT_FALSE(road->ResultLogOn);
    for (const auto& entry : fs::directory_iterator("scans"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("TaramaSonucu")) << entry.path();
}

} // namespace
} // namespace zembrik
