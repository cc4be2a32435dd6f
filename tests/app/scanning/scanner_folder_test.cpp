// Automatic reading of a folder of generated scans through the engine's
// whole-file job: every readable sheet with a code lands on its student with
// the answers written on it; a sheet whose code cannot name it goes to the
// corrections file and is not stored; the files that are no sheets are
// refused and the run goes on.

#include "scanning/scanner_reading.h"

#include "datagen/scan_fixture.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "sheetgen/scan_folder.h"
#include "support/temp_dir.h"

#include <zembrik/zembrik_web_engine.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(ZEMBRIK_SOURCE_DIR) / "data";

// A working folder with the forms the engine reads by, and the engine.
class ScannerFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("templates");
        fs::create_directories("db");
        fs::copy_file(kData / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(kData / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        initialize_scanner_handle();
    }
    // Scans of the sitting 4321 of school 77, as a scan folder holds them.
    static sheetgen::FolderRequest Scans(int count, std::uint64_t seed, int rejects)
    {
        sheetgen::FolderRequest request;
        request.count = count;
        request.seed = seed;
        request.rejects = rejects;
        request.schoolId = 77;
        request.instanceId = 4321;
        request.questions = 60;
        request.dpi = 150;
        request.jpeg = true;
        return request;
    }

    int argc = 1;
    char name[5] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    test::TempWorkDir dir;
};

TEST_F(ScannerFolder, AutomaticReadingStoresEveryReadableSheetWithItsAnswers)
{
    sheetgen::FolderRequest request = Scans(30, 21, 6);
    request.withoutQr = 4;
    const auto truth = sheetgen::folderTruth(request);
    sheetgen::writeScanFolder("scans", request);

    ListRegistry lists;
    datagen::ScanFixtureRequest fixtureRequest;
    fixtureRequest.schoolId = 77;
    fixtureRequest.instanceId = 4321;
    fixtureRequest.questions = 60;
    int jpegRejects = 0, withoutCode = 0;
    std::map<int, const sheetgen::TruthRow*> expected; // the last sheet of a student wins
    for (const auto& row : truth) {
        if (!row.readable) {
            jpegRejects += IsScanImageName(row.file);
            continue;
        }
        fixtureRequest.numbers.push_back(row.student);
        if (row.code.empty())
            ++withoutCode;
        else
            expected[std::stoi(row.student)] = &row;
    }
    ASSERT_GE(jpegRejects, 1);
    ASSERT_GE(withoutCode, 1);
    const datagen::ScanFixture fixture = datagen::MakeScanFixture(lists, fixtureRequest);

    int boings = 0, storedCalls = 0;
    ScannerReadingHost host;
    host.lists = &lists;
    host.playBoing = [&] { ++boings; };
    host.sheetStored = [&](const ScannerStoreResult& r) { storedCalls += r.sheet != nullptr; };
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    ScannerReading road(host);
    road.ScanFolder = "scans";
    ASSERT_TRUE(LoadLanguageFile(kData / "db" / "Language_en.xml"));
    road.StartBtnClick();
    for (int i = 0; i < 100000 && !road.FolderReadingStopped; ++i) {
        ASSERT_TRUE(road.waitForIdle(60000));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(road.FolderReadingStopped);
    release_scanner_handle();

    EXPECT_EQ(boings, jpegRejects);
    EXPECT_EQ(storedCalls, 30 - withoutCode);
    const ExamInstance* instance = fixture.exam->instances.head;
    ASSERT_EQ(fixture.exam->instances.count, 1);
    EXPECT_EQ(instance->scans.count, static_cast<int>(expected.size()));
    for (const auto& [number, row] : expected) {
        const Student* student = FindStudentByNumber(lists, number, 77);
        ASSERT_NE(student, nullptr);
        const Scan* sheet = FindScan(instance, student->SID);
        EXPECT_NE(sheet, nullptr) << row->file;
        if (sheet == nullptr) continue;
        EXPECT_EQ(sheet->Answers.utf8(), row->answers) << row->file;
        EXPECT_EQ(sheet->Set, row->booklet - 'A' + 1) << row->file;
    }
    // The record holds a line per sheet; "# " lines note the files the size
    // limit set aside, and those are junk files, never a readable sheet.
    const auto lines = [&truth](const fs::path& file) {
        std::ifstream in(file);
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# junk/", 0) != 0) {
                ++count;
                continue;
            }
            const std::string name = line.substr(7, line.find(':') - 7);
            for (const auto& row : truth)
                if (fs::path(row.file).filename() == name) {
                    EXPECT_FALSE(row.readable) << line;
                }
        }
        return count;
    };
    EXPECT_EQ(lines(road.ResultLogPath), 30 - withoutCode);
    EXPECT_EQ(lines(road.CorrectionLogPath), withoutCode);

    // What the size limit set aside and what was passed over (the truth
    // file beside the scans among them) are counted on the progress line.
    std::ifstream record(road.ResultLogPath);
    int setAside = 0, passedOver = 1;
    for (std::string line; std::getline(record, line);) setAside += line.rfind("# junk/", 0) == 0;
    for (const auto& row : truth) passedOver += !IsScanImageName(row.file);
    ASSERT_GE(setAside, 1);
    InstallTextTables(nullptr);
    EXPECT_NE(road.tab.progress.find(", set aside (too small): " + std::to_string(setAside)), std::string::npos)
        << road.tab.progress;
    EXPECT_NE(road.tab.progress.find(", passed over (not .jpg/.jpeg): " + std::to_string(passedOver)),
              std::string::npos)
        << road.tab.progress;
}

// A preview through the engine: closed without reading, the scan folder,
// the sitting and the record are as they were; read with its settings, the
// sheet is stored once and the record holds its line.
TEST_F(ScannerFolder, APreviewChangesNothingUntilReadForReal)
{
    const sheetgen::FolderRequest request = Scans(1, 5, 0);
    const auto truth = sheetgen::folderTruth(request);
    sheetgen::writeScanFolder("scans", request);
    ASSERT_EQ(truth.size(), 1U);
    ASSERT_TRUE(truth[0].readable);
    const fs::path sheet = fs::path("scans") / fs::path(truth[0].file).filename();
    ASSERT_TRUE(fs::exists(sheet));

    ListRegistry lists;
    datagen::ScanFixtureRequest fixtureRequest;
    fixtureRequest.schoolId = 77;
    fixtureRequest.instanceId = 4321;
    fixtureRequest.questions = 60;
    fixtureRequest.numbers = {truth[0].student};
    const datagen::ScanFixture fixture = datagen::MakeScanFixture(lists, fixtureRequest);
    const ExamInstance* instance = fixture.exam->instances.head;
    int storedCalls = 0;
    ScannerReadingHost host;
    host.lists = &lists;
    host.sheetStored = [&](const ScannerStoreResult& r) { storedCalls += r.sheet != nullptr; };
    host.dateTimeText = [](long long) { return std::u16string(u"now"); };
    ScannerReading road(host);
    road.ScanFolder = "scans";
    const auto pumpUntil = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    const auto listing = [] {
        std::map<fs::path, std::uintmax_t> files;
        for (const auto& e : fs::recursive_directory_iterator("scans"))
            files[e.path()] = e.is_regular_file() ? e.file_size() : 0;
        return files;
    };
    const auto before = listing();

    road.TestModeClick(true);
    road.LoadScanFile(sheet);
    ASSERT_TRUE(pumpUntil([&] { return road.tab.previewButtonsVisible; })) << "the preview reads the sheet";
    road.ClosePreviewBtnClick();
    ASSERT_TRUE(pumpUntil([&] { return !road.ScannerThread && !road.StopScanChain; }));
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(road.ResultLogOn);
    EXPECT_EQ(storedCalls, 0);
    EXPECT_EQ(instance->scans.count, 0);

    road.TestModeClick(true);
    road.LoadScanFile(sheet);
    ASSERT_TRUE(pumpUntil([&] { return road.tab.previewButtonsVisible; }));
    road.ReadOnceWithCurrentSettingsBtnClick();
    ASSERT_TRUE(pumpUntil([&] { return !road.ScannerThread && !road.tab.previewButtonsVisible; }));
    release_scanner_handle();
    EXPECT_EQ(storedCalls, 1);
    EXPECT_EQ(instance->scans.count, 1);
    EXPECT_FALSE(fs::exists(sheet)) << "filed as a read sheet is";
    ASSERT_TRUE(road.ResultLogOn);
    std::ifstream record(road.ResultLogPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(record, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1U) << road.ResultLogPath;
    EXPECT_NE(lines[0].find(truth[0].code), std::string::npos) << lines[0];
}

} // namespace
} // namespace zembrik
