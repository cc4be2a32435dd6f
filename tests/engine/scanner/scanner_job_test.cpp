// The whole-file job on generated scans: what it files where, under which
// names, with which log entries, and what it never loses or replaces.

#include "analysis/file_utils.h"
#include "engine/support/engine_probe.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/job_filing.h"
#include "evaluate/scan_folder_lock.h"
#include "scan_accuracy.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "support/other_process_hold.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
using zembrik::engine::EngineProbe;
using zembrik::engine::EvaluateScannerTrack;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int lineCount(const fs::path& path)
{
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ResultLine, CodeSourceAndLine)
{
    zembrik::test::TempWorkDir dir;
    EvaluateScannerTrack engine;
    struct Case {
        const char* barcode;
        const char* examCode;
        const char* number;
        const char* session;
        int source;
        const char* code; // as the line carries it
    };
    const Case cases[] = {
        {"0000120000125004071#3#x", "", "", "", 1, "0000120000125004071"},
        {"0000120000125004071", "", "", "", 1, "0000120000125004071"},
        {"12a45", "", "", "", 3, "12a45"},
        {"#123", "", "", "", 3, ""},
        {"12\n3\r\x7f", "", "", "", 3, "12?3??"},
        {"../../etc", "", "", "", 3, "../../etc"},
        {"", "12345678901234", "4071", "o", 2, "1234567890123440711"},
        {"", "", "", "", 2, ""},
        {"", "12345678901234", "40?1", "2", 3, "1234567890123440?12"},
        {"", "nnnnnn00001250", "4071", "?", 3, "nnnnnn000012504071_"},
    };
    for (const Case& c : cases) {
        EngineProbe::barcodeText(engine) = c.barcode;
        EngineProbe::examCodeField(engine) = c.examCode;
        EngineProbe::numberField(engine) = c.number;
        EngineProbe::sessionField(engine) = c.session;
        EngineProbe::setField(engine) = "b";
        EngineProbe::answersField(engine) = "A_C";
        EngineProbe::nameField(engine) = "ALI";
        EngineProbe::formCodeField(engine) = "01001";
        std::string line;
        EXPECT_EQ(engine.buildResultLine(line), c.source) << c.barcode << c.examCode << c.number;
        EXPECT_EQ(line, std::string(c.code) + " A CALI" + c.code + "\n") << c.barcode;
        EXPECT_EQ(engine.getScaleCheckState(), 9);
    }
    for (const auto& [form, value] : {std::pair{"01111", 15}, {"00100", 4}, {"00110", 6}, {"00000", 0}}) {
        EngineProbe::formCodeField(engine) = form;
        std::string line;
        engine.buildResultLine(line);
        EXPECT_EQ(engine.getScaleCheckState(), value) << form;
    }
}

TEST(JobFiling, NamesAreClaimedWithoutReplacing)
{
    zembrik::test::TempWorkDir dir;
    std::ofstream("a") << "first";
    std::ofstream("b") << "second";
    EXPECT_TRUE(zembrik::engine::renameNoReplace("a", "c"));
    EXPECT_FALSE(zembrik::engine::renameNoReplace("b", "c"));
    EXPECT_EQ(readAll("c"), "first");
    EXPECT_EQ(readAll("b"), "second");
    EXPECT_TRUE(zembrik::engine::writeNewFile("d", "new"));
    EXPECT_FALSE(zembrik::engine::writeNewFile("d", "other"));
    EXPECT_EQ(readAll("d"), "new");
    // No temporary file is left behind by the refused claim.
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_FALSE(zembrik::engine::appendWhole("", "x\n"));
    EXPECT_FALSE(zembrik::engine::appendWhole("missing/log.txt", "x\n"));
}

TEST(JobFiling, ConcurrentAppendsNeverMixLines)
{
    zembrik::test::TempWorkDir dir;
    const std::string a(3000, 'a'), b(3000, 'b');
    auto writer = [](const std::string& text) {
        for (int i = 0; i < 200; ++i) zembrik::engine::appendWhole("log.txt", text + "\n");
    };
    std::thread t1(writer, a), t2(writer, b);
    t1.join();
    t2.join();
    std::ifstream in("log.txt");
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) EXPECT_TRUE(line == a || line == b);
    EXPECT_EQ(lines, 400);
}

class ScannerJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
        engine = std::make_unique<EvaluateScannerTrack>();
        fs::create_directories("scans");
        request.marks.answers = "ABCDE_EDCBA";
        request.marks.student = "4071";
        request.marks.booklet = 'B';
        request.marks.session = 2;
        request.marks.instanceId = 12;
        request.dpi = 300;
        qrCode = sheetgen::sheet::codeString(120, 12, sheetgen::sheet::kTemplateId, 4071, 2);
        request.qrText = qrCode + "#extra";
    }

    struct Run {
        int result = -1;
        std::string output, barcode, web = "unset", logLine;
    };
    Run job(const std::string& path, bool preview = false, bool verbose = true,
            const std::string& resultLog = "result.txt")
    {
        Run r;
        r.result = engine->performJob(path, resultLog, "correction.txt", r.output, r.barcode, counter, r.web, preview,
                                      verbose, true, r.logLine, processed);
        return r;
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateScannerTrack> engine;
    sheetgen::ScanRequest request;
    std::string qrCode;
    int counter = 0;
    int processed = 0;
};

TEST_F(ScannerJob, ReadSheetIsFiledUnderItsCode)
{
    sheetgen::writeScan("scans/sheet 1.jpg", request);
    const std::string scanned = readAll("scans/sheet 1.jpg");
    const Run r = job("scans/sheet 1.jpg");
    ASSERT_EQ(r.result, 0) << r.logLine;
    EXPECT_EQ(r.barcode, qrCode + "#extra");
    EXPECT_EQ(r.output[0], 'B');
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(processed, 1);
    EXPECT_FALSE(fs::exists("scans/sheet 1.jpg"));
    const std::string line = readAll("result.txt");
    EXPECT_EQ(line.substr(0, 19 + 1 + 11), qrCode + "BABCDE EDCBA");
    EXPECT_EQ(line.substr(line.size() - 20), qrCode + "\n");
    EXPECT_FALSE(fs::exists("correction.txt"));

    // The success folder gets the scan as it came in (it was upright already).
    EXPECT_EQ(namesIn("scans/success"), std::vector<std::string>{qrCode + "_r.jpg"});
    EXPECT_EQ(readAll("scans/success/" + qrCode + "_r.jpg"), scanned);
    const std::vector<std::string> web = namesIn("scans/web");
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(r.web, "scans/web/" + web[0]);
    EXPECT_EQ(web[0].substr(0, 20), qrCode + "_");
    const std::vector<std::string> crops = namesIn("scans/crops");
    EXPECT_EQ(crops.size(), 6u);
    EXPECT_TRUE(namesIn("scans/original_temp").empty());

    // The log line lists every step in order, paths relative to the folder.
    std::string expected = "|RAWFILE|sheet 1.jpg|WEB|/web/" + web[0];
    for (const std::string& c : crops) expected += "|CROP|/crops/" + c;
    expected += "|SUCCESS|/success/" + qrCode + "_r.jpg";
    EXPECT_EQ(r.logLine.substr(12), expected);

    // The getters decode the code string the job set.
    EXPECT_EQ(engine->parsedSchoolId(), 120);
    EXPECT_EQ(engine->parsedStudentNumber(), 4071);
    EXPECT_EQ(engine->parsedSession(), 2);
}

TEST_F(ScannerJob, RepeatedCodesNeverReplaceAFiledScan)
{
    std::vector<std::string> successTags;
    std::map<std::string, std::string> firstCrops;
    // The counter restarts between the third and the fourth sheet, as when
    // the operator stops and starts recording.
    for (int i = 0; i < 4; ++i) {
        if (i == 3) counter = 1;
        request.seed = 10 + std::uint64_t(i);
        sheetgen::writeScan("scans/s.jpg", request);
        const Run r = job("scans/s.jpg");
        ASSERT_EQ(r.result, 0) << i << r.logLine;
        successTags.push_back(r.logLine.substr(r.logLine.rfind("|SUCCESS")));
        if (i == 0)
            for (const std::string& c : namesIn("scans/crops")) firstCrops[c] = readAll("scans/crops/" + c);
    }
    // Each sheet's crops bear its name in success/; the first sheet's stay
    // as it left them.
    ASSERT_EQ(firstCrops.size(), 6u);
    std::map<std::string, int> cropsByPrefix;
    for (const std::string& c : namesIn("scans/crops")) ++cropsByPrefix[c.substr(0, c.find(qrCode))];
    EXPECT_EQ(cropsByPrefix, (std::map<std::string, int>{{"", 6}, {"dup_1_", 6}, {"dup_2_", 6}, {"dup_1_2_", 6}}));
    for (const auto& [name, bytes] : firstCrops) EXPECT_EQ(readAll("scans/crops/" + name), bytes) << name;
    EXPECT_EQ(successTags, (std::vector<std::string>{"|SUCCESS|/success/" + qrCode + "_r.jpg",
                                                     "|SUCCESS_DUP|/success/dup_1_" + qrCode + ".jpg",
                                                     "|SUCCESS_DUP|/success/dup_2_" + qrCode + ".jpg",
                                                     "|SUCCESS_DUP|/success/dup_1_2_" + qrCode + ".jpg"}));
    EXPECT_EQ(namesIn("scans/success").size(), 4u);
    EXPECT_EQ(counter, 2);
    std::ifstream in("result.txt");
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 4);
}

// A run killed at any step of filing, then a new run over the folder: the
// sheet has exactly one result line and one filed scan, and the folder
// keeps no claim or scan of it.
TEST_F(ScannerJob, KilledFilingIsSettledByTheNextRun)
{
    using Step = EvaluateScannerTrack::JobStep;
    sheetgen::writeScan("k.jpg", request);
    const std::string scanned = readAll("k.jpg");
    // The runs' own result files; a scan whose name leaves no room for its
    // journal beside a claim of the same length.
    const std::string first = "scans/TaramaSonucu_20260301101500.txt", second = "scans/TaramaSonucu_20260301101501.txt";
    for (const std::string& scanName : {std::string("k.jpg"), std::string(246, 'k') + ".jpg"})
        for (const Step killAt : {Step::BeforeClaim, Step::Claimed, Step::Journaled, Step::LineWritten, Step::Filed}) {
            const std::string at = std::to_string(static_cast<int>(killAt)) + " " + scanName.substr(0, 8);
            fs::remove_all("scans");
            fs::create_directories("scans");
            fs::copy_file("k.jpg", "scans/" + scanName);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                engine->onJobStep = [killAt](Step s) {
                    if (s == killAt) ::raise(SIGKILL);
                };
                job("scans/" + scanName, false, true, first);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << at;

            zembrik::engine::settleScanFolder("scans");
            for (const std::string& name : namesIn("scans"))
                if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") {
                    // A scan put back keeps its name.
                    EXPECT_EQ(name, scanName) << at;
                    const Run again = job("scans/" + name, false, true, second);
                    ASSERT_EQ(again.result, 0) << at << again.logLine;
                }
            EXPECT_EQ(lineCount(first) + lineCount(second), 1) << at;
            const std::vector<std::string> filed = namesIn("scans/success");
            ASSERT_EQ(filed.size(), 1u) << at;
            EXPECT_EQ(readAll("scans/success/" + filed[0]), scanned) << at;
            for (const std::string& name : namesIn("scans"))
                EXPECT_TRUE(fs::is_directory("scans/" + name) || name.starts_with("TaramaSonucu_"))
                    << at << " left " << name;
            EXPECT_TRUE(namesIn("scans/original_temp").empty()) << at;
        }
}

// A scan of any name the file system takes is read and filed, and leaves
// nothing hidden behind: its claim and journal take short names.
TEST_F(ScannerJob, ScansOfLongNamesAreReadAndFiled)
{
    sheetgen::writeScan("long.jpg", request);
    const std::vector<std::size_t> lengths = {226, 227, 228, 241, 242, 246, 247, 255};
    for (const std::size_t length : lengths) {
        const std::string name = std::string(length - 4, static_cast<char>('a' + length % 26)) + ".jpg";
        fs::copy_file("long.jpg", "scans/" + name);
        const Run r = job("scans/" + name, false, true, "scans/TaramaSonucu_20260301101500.txt");
        EXPECT_EQ(r.result, 0) << length << r.logLine;
        EXPECT_FALSE(fs::exists("scans/" + name)) << length;
        for (const std::string& left : namesIn("scans")) EXPECT_NE(left[0], '.') << length << " left " << left;
    }
    EXPECT_EQ(lineCount("scans/TaramaSonucu_20260301101500.txt"), static_cast<int>(lengths.size()));
    EXPECT_EQ(namesIn("scans/success").size(), lengths.size());
}

// A success/ or original_temp/ that leads out of the scan folder takes no
// scan and gives none: the job reads nothing into it and files nothing.
TEST_F(ScannerJob, SideFoldersLeadingOutOfTheFolderAreNotUsed)
{
    sheetgen::writeScan("s.jpg", request);
    const std::string scanned = readAll("s.jpg");
    fs::create_directories("outside");
    for (const char* side : {"success", "original_temp"}) {
        fs::remove_all("scans");
        fs::remove_all("outside");
        fs::create_directories("scans");
        fs::create_directories("outside");
        fs::copy_file("s.jpg", "scans/s.jpg");
        // What the scan would be put back from.
        std::ofstream("outside/s.jpg") << "outside";
        fs::create_directory_symlink(fs::absolute("outside"), std::string("scans/") + side);
        const Run r = job("scans/s.jpg", false, true, "scans/TaramaSonucu_20260301101500.txt");
        EXPECT_EQ(namesIn("outside"), std::vector<std::string>{"s.jpg"}) << side;
        EXPECT_EQ(readAll("outside/s.jpg"), "outside") << side;
        if (std::string(side) == "success") {
            EXPECT_NE(r.result, 0) << side;
            EXPECT_EQ(readAll("scans/s.jpg"), scanned) << side;
            // No result line: only a note that names the scan it could not file.
            const std::string results = readAll("scans/TaramaSonucu_20260301101500.txt");
            EXPECT_EQ(results.rfind("# ", 0), 0U) << results;
            EXPECT_EQ(lineCount("scans/TaramaSonucu_20260301101500.txt"), 1) << results;
            EXPECT_NE(results.find("s.jpg"), std::string::npos) << results;
        } else {
            // Read and filed without a kept copy.
            EXPECT_EQ(r.result, 0) << side << r.logLine;
            EXPECT_EQ(namesIn("scans/success"), std::vector<std::string>{qrCode + "_r.jpg"}) << side;
        }
    }
}

// Every side folder the job writes into or moves a scan into: a link in
// its place, or a link under a name the job writes there, never carries a
// write out of the scan folder. A noise page fails after its copy was
// kept; the sheet is read, checked, drawn, cropped and filed.
TEST_F(ScannerJob, LinksInSideFoldersAreNeverWrittenThrough)
{
    sheetgen::writeScan("sheet.jpg", request);
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 215, 240);
    sheetgen::writeImage("noise.png", noise, 0);
    const std::vector<std::string> sides = {
        "original_temp", "success",    "junk", "unread", "recheck",   "recheck_scale",   "noqrcode",
        "errcoding",     "differpass", "web",  "crops",  "originals", "missing_markers", "missing_all_markers"};
    // The names the jobs below write in each side folder, found by a run
    // over sound folders.
    fs::create_directories("scans");
    fs::copy_file("sheet.jpg", "scans/s.jpg");
    fs::copy_file("noise.png", "scans/n.png");
    engine->setSetAsideUnreadSwitch(true);
    ASSERT_EQ(job("scans/s.jpg").result, 0);
    job("scans/n.png");
    std::map<std::string, std::vector<std::string>> written;
    for (const std::string& side : sides) written[side] = namesIn("scans/" + side);
    written["original_temp"] = {"s.jpg", "n.png"};
    ASSERT_FALSE(written["web"].empty());
    ASSERT_FALSE(written["crops"].empty());
    ASSERT_FALSE(written["success"].empty());
    ASSERT_FALSE(written["unread"].empty());

    for (const bool folderLinks : {true, false}) {
        const std::string at = folderLinks ? "side folders are links" : "entries are links";
        fs::remove_all("scans");
        fs::remove_all("outside");
        fs::create_directories("scans");
        fs::create_directories("outside");
        fs::copy_file("sheet.jpg", "scans/s.jpg");
        fs::copy_file("noise.png", "scans/n.png");
        std::map<std::string, std::string> own; // outside file -> its text
        for (const std::string& side : sides) {
            if (folderLinks) {
                fs::create_directories("outside/" + side);
                fs::create_directory_symlink(fs::absolute("outside/" + side), "scans/" + side);
                continue;
            }
            const fs::path folder = fs::path("scans") / side;
            fs::create_directories(folder);
            for (const std::string& name : written[side]) {
                std::string target = "outside/";
                target.append(side).append("_").append(name);
                own[target] = "the user's " + target;
                std::ofstream(target) << own[target];
                // Older than the scans: a copy that follows the link would write it.
                fs::last_write_time(target, fs::file_time_type::clock::now() - std::chrono::hours(2));
                fs::create_symlink(fs::absolute(target), folder / name);
            }
        }
        const Run read = job("scans/s.jpg");
        job("scans/n.png");
        for (const std::string& side : sides)
            EXPECT_TRUE(!folderLinks || namesIn("outside/" + side).empty()) << at << ": " << side;
        for (const auto& [target, text] : own) EXPECT_EQ(readAll(target), text) << at << ": " << target;
        // A link under a name is foreign: the sheet is read and filed all the same.
        if (!folderLinks) {
            EXPECT_EQ(read.result, 0) << read.logLine;
        }
    }
}

// The copy a reading keeps is its own: a copy of the same name another run
// (or an older one) left in original_temp/ is never put back over the scan.
TEST_F(ScannerJob, AnotherRunsKeptCopyIsNeverPutBack)
{
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(9).fill(noise, cv::RNG::UNIFORM, 215, 240);
    sheetgen::writeImage("scans/n.png", noise, 0);
    const std::string scanned = readAll("scans/n.png");
    fs::last_write_time("scans/n.png", fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::create_directories("scans/original_temp");
    std::ofstream("scans/original_temp/n.png") << "another run's copy";
    const Run r = job("scans/n.png");
    EXPECT_NE(r.result, 0);
    EXPECT_EQ(readAll("scans/n.png"), scanned);
}

// While another run holds the scan folder, a job touches none of its scans
// and a settling none of its claims; once the run ends, both go ahead.
TEST_F(ScannerJob, AFolderAnotherRunHoldsIsLeftAlone)
{
    sheetgen::writeScan("scans/s.jpg", request);
    const std::string scanned = readAll("scans/s.jpg");
    std::ofstream("scans/.c.jpg.zbclaim") << "claimed by the other run";
    zembrik::test::OtherProcessHold other([] {
        static const zembrik::engine::ScanFolderLock hold("scans", false);
        return hold.held();
    });
    ASSERT_TRUE(other.held());

    const Run refused = job("scans/s.jpg");
    EXPECT_EQ(refused.result, 8);
    EXPECT_EQ(engine->getUnreadReason(), SCAN_UNREAD_FOLDER_BUSY);
    EXPECT_EQ(readAll("scans/s.jpg"), scanned);
    EXPECT_FALSE(fs::exists("result.txt"));
    EXPECT_EQ(zembrik::engine::settleScanFolder("scans").putBack, 0);
    EXPECT_TRUE(fs::exists("scans/.c.jpg.zbclaim"));
    EXPECT_EQ(zembrik::engine::ScanFolderLock("scans", false).state(), zembrik::engine::ScanFolderLock::State::Busy);

    other.release();
    EXPECT_EQ(zembrik::engine::settleScanFolder("scans").putBack, 1);
    const Run read = job("scans/s.jpg");
    EXPECT_EQ(read.result, 0) << read.logLine;
    EXPECT_EQ(engine->getUnreadReason(), SCAN_UNREAD_NONE);
    // The last hold takes its lock file with it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("scans/") + zembrik::engine::kScanFolderLockName)));
}

// A scan that is no readable sheet is named in the result file with the
// reason, and set aside in unread/ as it came in, so that the next run
// does not read it again.
TEST_F(ScannerJob, UnreadScansAreNamedAndSetAside)
{
    engine->setSetAsideUnreadSwitch(true);
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(11).fill(noise, cv::RNG::UNIFORM, 0, 256);
    sheetgen::writeImage("scans/noise.jpg", noise, 0);
    std::ofstream("scans/text.jpg") << std::string(std::size_t{200} * 1024, 'x');
    sheetgen::writeScan("scans/good.jpg", request);
    // A scan of the same name set aside before keeps its place.
    fs::create_directories("scans/unread");
    std::ofstream("scans/unread/noise.jpg") << "set aside before";
    struct Case {
        const char* name;
        int reason;
        std::string setAside;
    } cases[] = {
        {"noise.jpg", SCAN_UNREAD_NO_SHEET, "unread/noise_1.jpg"},
        {"text.jpg", SCAN_UNREAD_NOT_A_PICTURE, "unread/text.jpg"},
    };
    std::string notes;
    for (const Case& c : cases) {
        const std::string path = std::string("scans/") + c.name;
        const std::string scanned = readAll(path);
        const Run r = job(path, false, false);
        EXPECT_NE(r.result, 0) << c.name;
        EXPECT_EQ(engine->getUnreadReason(), c.reason) << c.name;
        EXPECT_EQ(engine->getUnreadPlace(), c.setAside) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name;
        EXPECT_TRUE(readAll("scans/" + c.setAside) == scanned) << c.name;
        notes += zembrik::engine::unreadNote(c.setAside, c.reason);
    }
    EXPECT_EQ(readAll("scans/unread/noise.jpg"), "set aside before");
    EXPECT_EQ(job("scans/good.jpg").result, 0);
    EXPECT_EQ(engine->getUnreadReason(), SCAN_UNREAD_NONE);
    const std::string record = readAll("result.txt");
    EXPECT_TRUE(record.starts_with(notes)) << record;
    EXPECT_EQ(lineCount("result.txt"), 3);
    EXPECT_NE(notes.find("# unread/text.jpg: okunamad\u0131 (dosya a\u00e7\u0131labilen bir resim de\u011fil)\n"),
              std::string::npos)
        << notes;

    // Without the switch (the Scanner tab) and in preview the scan stays,
    // named all the same out of preview.
    engine->setSetAsideUnreadSwitch(false);
    sheetgen::writeImage("scans/again.jpg", noise, 0);
    job("scans/again.jpg", false, false);
    EXPECT_TRUE(fs::exists("scans/again.jpg"));
    EXPECT_EQ(engine->getUnreadPlace(), "");
    EXPECT_TRUE(readAll("result.txt").ends_with(zembrik::engine::unreadNote("again.jpg", SCAN_UNREAD_NO_SHEET)));
    engine->setSetAsideUnreadSwitch(true);
    job("scans/again.jpg", true, false, "preview.txt");
    EXPECT_TRUE(fs::exists("scans/again.jpg"));
    EXPECT_FALSE(fs::exists("preview.txt"));
}

// The CRC of a PNG chunk's type and data.
std::uint32_t pngCrc(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string bigEndian32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Refused scans, each named with its true reason in the result file and set
// aside, under a memory cap a normal sheet stays far within: a JPEG and a
// PNG (named .jpg) whose headers claim 65000 x 65000 pixels are refused
// from their headers, and a scan that is a link to a page that is no sheet
// is named and set aside as the link, what it leads to untouched.
TEST_F(ScannerJob, RefusedScansAreNamedAndSetAsideAndLyingHeadersCostNoMemory)
{
    engine->setSetAsideUnreadSwitch(true);
    sheetgen::writeScan("scans/good.jpg", request);
    std::string jpeg = readAll("scans/good.jpg");
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    jpeg.replace(frame + 5, 4, "\xFD\xE8\xFD\xE8"); // 65000 rows of 65000
    std::ofstream("scans/huge.jpg", std::ios::binary) << jpeg;
    std::string header = "IHDR" + bigEndian32(65000) + bigEndian32(65000) + std::string("\x08\x00\x00\x00\x00", 5);
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    std::string data(std::size_t{600} * 1024, '\0');
    std::memcpy(data.data(), noise.data, data.size());
    data = "IDAT" + data;
    std::ofstream("scans/c.jpg", std::ios::binary)
        << "\x89PNG\r\n\x1a\n" + bigEndian32(13) + header + bigEndian32(pngCrc(header)) +
               bigEndian32(static_cast<std::uint32_t>(data.size() - 4)) + data + bigEndian32(pngCrc(data));
    fs::create_directories("outside");
    sheetgen::writeImage("outside/noise.jpg", noise, 0);
    const std::string outside = readAll("outside/noise.jpg");
    fs::create_symlink("../outside/noise.jpg", "scans/link.jpg");

    struct Case {
        const char* name;
        int result; // of the job: 0 read, else refused with `reason`
        int reason;
    } cases[] = {
        {"good.jpg", 0, SCAN_UNREAD_NONE},
        {"huge.jpg", 8, SCAN_UNREAD_NOT_A_PICTURE},
        {"c.jpg", 8, SCAN_UNREAD_NOT_A_PICTURE},
        {"link.jpg", 8, SCAN_UNREAD_NO_SHEET},
    };
    // The jobs run in a child whose address space is capped at what it has
    // now and 768 MiB more: a 65000-pixel-square page would need gigabytes.
    int seen[2];
    ASSERT_EQ(::pipe(seen), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(seen[0]);
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        statm >> pages;
        const rlim_t cap = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{768} << 20);
        const rlimit limit{cap, cap};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        std::string told;
        for (const Case& c : cases) {
            const int result = job(std::string("scans/") + c.name, false, false).result;
            told += std::to_string(result) + " " + std::to_string(engine->getUnreadReason()) + " " +
                    engine->getUnreadPlace() + "\n";
        }
        (void)!::write(seen[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(seen[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = ::read(seen[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
    ::close(seen[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::istringstream lines(told);
    std::string notes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        const std::string aside = c.result == 0 ? "" : std::string("unread/") + c.name;
        EXPECT_EQ(line, std::to_string(c.result) + " " + std::to_string(c.reason) + " " + aside);
        if (c.result == 0) continue;
        EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("scans/") + c.name)));
        EXPECT_TRUE(fs::exists(fs::symlink_status("scans/" + aside)));
        notes += zembrik::engine::unreadNote(aside, c.reason);
    }
    EXPECT_TRUE(fs::is_symlink("scans/unread/link.jpg"));
    EXPECT_EQ(readAll("outside/noise.jpg"), outside);
    EXPECT_EQ(namesIn("outside"), std::vector<std::string>{"noise.jpg"});
    const std::string record = readAll("result.txt");
    EXPECT_TRUE(record.ends_with(notes)) << record;
    EXPECT_EQ(lineCount("result.txt"), 4);
}

TEST(CopyFileIfExists, ReplacesWhatStandsAtTheTargetAndNeverWritesThroughIt)
{
    zembrik::test::TempWorkDir dir;
    fs::create_directories("outside");
    std::ofstream("scan.jpg") << "scan";
    const auto now = fs::last_write_time("scan.jpg");
    enum class At { Nothing, Link, OlderCopy, NewerCopy };
    const struct {
        const char* what;
        At at;
        bool onlyNewer;
        const char* expected; // at "copy.jpg"
    } cases[] = {
        {"nothing there", At::Nothing, true, "scan"},
        {"a link to an older file of the user's", At::Link, true, "scan"},
        {"an older copy", At::OlderCopy, true, "scan"},
        {"a newer copy stays", At::NewerCopy, true, "copy"},
        {"a newer copy is replaced when asked", At::NewerCopy, false, "scan"},
    };
    for (const auto& c : cases) {
        fs::remove("copy.jpg");
        std::ofstream("outside/mine.txt") << "mine";
        fs::last_write_time("outside/mine.txt", now - std::chrono::hours(1));
        if (c.at == At::Link) fs::create_symlink(fs::absolute("outside/mine.txt"), "copy.jpg");
        if (c.at == At::OlderCopy || c.at == At::NewerCopy) {
            std::ofstream("copy.jpg") << "copy";
            fs::last_write_time("copy.jpg", now + (c.at == At::NewerCopy ? 1 : -1) * std::chrono::hours(1));
        }
        zembrik::engine::copyFileIfExists("scan.jpg", "copy.jpg", c.onlyNewer);
        EXPECT_EQ(readAll("copy.jpg"), c.expected) << c.what;
        EXPECT_FALSE(fs::is_symlink("copy.jpg")) << c.what;
        EXPECT_EQ(readAll("outside/mine.txt"), "mine") << c.what;
    }
    // A missing source copies nothing; no temporary is left behind.
    zembrik::engine::copyFileIfExists("gone.jpg", "other.jpg");
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"copy.jpg", "outside", "scan.jpg"}));
}

TEST(ScanFolderSweep, TemporariesOfDeadWritersGoWhenARunStarts)
{
    zembrik::test::TempWorkDir dir;
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string gone = std::to_string(dead), alive = std::to_string(::getppid());
    fs::create_directories("scans/web");
    const struct {
        std::string path;
        bool stays;
    } cases[] = {
        {"scans/.claim_" + gone + "_0_a.jpg", false},
        {"scans/..claim_" + gone + "_1_.hidden", false},
        {"scans/web/.claim_" + gone + "_2_a_12.jpg", false},
        {"scans/.claim_" + alive + "_3_a.jpg", true},
        {"scans/.old.txt.zbtmp-AbC123", false},
        {"scans/.new.txt.zbtmp-AbC123", true},
        {"scans/.claim_x_a.jpg", true},
        {"scans/a.jpg", true},
        // The journal a killed run was writing when its claim is gone.
        {"scans/..gone.jpg.zbclaim.line.zbtmp-AbC123", false},
    };
    for (const auto& c : cases) std::ofstream(c.path) << "x";
    fs::last_write_time("scans/.old.txt.zbtmp-AbC123", fs::file_time_type::clock::now() - std::chrono::hours(1));
    zembrik::engine::settleScanFolder("scans");
    for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), c.stays) << c.path;
}

// A claim journal is outside input: anyone who can write to the scan folder
// can plant one. Settling follows it only as far as the folder: it never
// moves a file from outside, never names a filed scan outside success/,
// never reads a device, and leaves what is no plain file as it is.
TEST(ScanFolderSettling, PlantedJournalsMoveNothingFromOutsideTheFolder)
{
    zembrik::test::TempWorkDir dir;
    const std::string root = fs::current_path().string();
    fs::create_directories("outside");
    std::ofstream("outside/secret.jpg") << "secret";
    const std::string line = "000001000001000001 A" + std::string(20, 'B') + "\n";
    const std::string run = "/TaramaSonucu_20260301101500.txt";
    struct Case {
        const char* name;
        std::string resultLog, filedFrom, plain;
        bool linkedJournal = false;
        bool filed = false;      // else the claim is put back as the scan
        bool callersOwn = false; // the result file is the caller's record
    } cases[] = {
        {"outside copy to file", root + "/scans" + run, root + "/outside/secret.jpg", "x.jpg"},
        {"filed name climbs out", root + "/scans" + run, root + "/scans/.a.jpg.zbclaim", "../../escaped.jpg"},
        {"result file is a device", "/dev/zero", root + "/scans/.a.jpg.zbclaim", "x.jpg"},
        {"result file outside", root + "/outside" + run, root + "/scans/.a.jpg.zbclaim", "x.jpg"},
        {"result file not a run's own", root + "/scans/notes.txt", root + "/scans/.a.jpg.zbclaim", "x.jpg"},
        {"journal is a link", root + "/scans" + run, root + "/scans/.a.jpg.zbclaim", "x.jpg", true},
        {"sound journal", root + "/scans" + run, root + "/scans/.a.jpg.zbclaim", "x.jpg", false, true},
        {"the caller's own record outside", root + "/outside/r.txt", root + "/scans/.a.jpg.zbclaim", "x.jpg", false,
         true, true},
    };
    for (const Case& c : cases) {
        fs::remove_all("scans");
        fs::create_directories("scans");
        std::ofstream("scans/.a.jpg.zbclaim") << "scan";
        for (const std::string& written :
             {"scans" + run, std::string("scans/notes.txt"), "outside" + run, std::string("outside/r.txt")})
            std::ofstream(written) << line;
        zembrik::engine::ClaimJournal j;
        j.resultLog = c.resultLog;
        j.offset = 0;
        j.line = line;
        j.filedFrom = c.filedFrom;
        j.plain = c.plain;
        j.dupTail = "x.jpg";
        if (c.linkedJournal) {
            std::ofstream("outside/journal") << zembrik::engine::journalText(j);
            fs::create_symlink(root + "/outside/journal", "scans/.a.jpg.zbclaim.line");
        } else {
            std::ofstream("scans/.a.jpg.zbclaim.line") << zembrik::engine::journalText(j);
        }
        const zembrik::engine::FolderSettled settled = zembrik::engine::settleScanFolder(
            "scans", c.callersOwn ? std::vector<std::string>{"outside/r.txt"} : std::vector<std::string>{});
        EXPECT_EQ(readAll("outside/secret.jpg"), "secret") << c.name;
        EXPECT_FALSE(fs::exists("escaped.jpg")) << c.name;
        EXPECT_FALSE(fs::exists("scans/.a.jpg.zbclaim")) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status("scans/.a.jpg.zbclaim.line"))) << c.name;
        if (c.filed) {
            EXPECT_EQ(settled.filed, 1) << c.name;
            EXPECT_EQ(readAll("scans/success/x.jpg"), "scan") << c.name;
        } else {
            EXPECT_EQ(settled.putBack, 1) << c.name;
            EXPECT_EQ(readAll("scans/a.jpg"), "scan") << c.name << " is read again";
            EXPECT_TRUE(namesIn("scans/success").empty()) << c.name;
        }
    }

    // A claim that is no plain file is left as it is.
    fs::remove_all("scans");
    fs::create_directories("scans");
    fs::create_symlink(root + "/outside/secret.jpg", "scans/.b.jpg.zbclaim");
    fs::create_directories("scans/.c.jpg.zbclaim");
    const zembrik::engine::FolderSettled settled = zembrik::engine::settleScanFolder("scans");
    EXPECT_EQ(settled.filed + settled.putBack, 0);
    EXPECT_TRUE(fs::is_symlink("scans/.b.jpg.zbclaim"));
    EXPECT_TRUE(fs::is_directory("scans/.c.jpg.zbclaim"));
    EXPECT_FALSE(fs::exists("scans/b.jpg"));
    EXPECT_EQ(readAll("outside/secret.jpg"), "secret");
}

TEST(ScanFolderSettling, TheSetAsideNoteIsUtf8AsTheProgramsLines)
{
    EXPECT_EQ(zembrik::engine::setAsideNote("a.jpg", 900, 110),
              "# junk/a.jpg: 900 bayt, boyut s\u0131n\u0131r\u0131 110 KiB (scannerFileK) alt\u0131nda; "
              "okunmad\u0131\n");
}

TEST_F(ScannerJob, PreviewPutsTheSheetBack)
{
    sheetgen::writeScan("scans/p.jpg", request);
    const std::string scanned = readAll("scans/p.jpg");
    Run first = job("scans/p.jpg", true);
    ASSERT_EQ(first.result, 0) << first.logLine;
    Run second = job("scans/p.jpg", true);
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(readAll("scans/p.jpg"), scanned);
    EXPECT_FALSE(fs::exists("result.txt"));
    EXPECT_FALSE(fs::exists("correction.txt"));
    EXPECT_TRUE(fs::is_directory("scans/success"));
    EXPECT_TRUE(namesIn("scans/success").empty());
    // The overlay of the same name is overwritten, not given a duplicate name.
    EXPECT_EQ(namesIn("scans/web").size(), 1u);
    EXPECT_EQ(first.web, second.web);
    EXPECT_EQ(counter, 2);
    EXPECT_NE(second.logLine.find("|SUCCESS|/success/" + qrCode + "_r.jpg"), std::string::npos);
}

TEST_F(ScannerJob, CodeThatCannotNameFilesGoesToTheCorrectionLog)
{
    struct Case {
        const char* name;
        std::string qr;
    };
    // Our sheet carries no school id in its marks: without a barcode its
    // exam code is not all digits.
    const Case cases[] = {{"noqr.jpg", ""}, {"hostile.jpg", "../x;$(rm -rf y)"}};
    for (const Case& c : cases) {
        request.qrText = c.qr;
        const std::string path = std::string("scans/") + c.name;
        sheetgen::writeScan(path, request);
        const std::string scanned = readAll(path);
        const Run r = job(path);
        ASSERT_EQ(r.result, 0) << c.name << r.logLine;
        EXPECT_EQ(r.logLine.substr(12),
                  std::string("|RAWFILE|") + c.name + "|ERROR|" + c.name + "|FILE_RAW_RESULT_APPENDED|correction.txt");
        EXPECT_EQ(readAll(path), scanned) << c.name;
        EXPECT_EQ(r.web, "unset");
    }
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(processed, 2);
    EXPECT_FALSE(fs::exists("result.txt"));
    EXPECT_FALSE(fs::exists("scans/success"));
    EXPECT_FALSE(fs::exists("scans/web"));
    std::ifstream in("correction.txt");
    std::string noQr, hostile;
    std::getline(in, noQr);
    std::getline(in, hostile);
    EXPECT_EQ(noQr.substr(0, 6), "nnnnnn");
    EXPECT_EQ(hostile.substr(0, 16), "../x;$(rm -rf y)");
}

TEST_F(ScannerJob, FailuresAreCountedAndPutBackInVerboseMode)
{
    cv::Mat noise(1754, 1240, CV_8UC1);
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 215, 240); // a page with nothing on it
    sheetgen::writeImage("scans/noise.png", noise, 0);
    const std::string scanned = readAll("scans/noise.png");
    Run r = job("scans/noise.png");
    EXPECT_TRUE(r.result == 7 || r.result == 8) << r.result;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.logLine.substr(12, 33), "|RAWFILE|noise.png|ERROR_PERSCORR");
    EXPECT_EQ(readAll("scans/noise.png"), scanned);
    EXPECT_EQ(processed, 1);
    EXPECT_EQ(counter, 0);

    // Too small for the size gate: moved to junk by the reading.
    std::ofstream("scans/tiny.jpg") << "tiny";
    r = job("scans/tiny.jpg");
    EXPECT_EQ(r.result, 8);
    EXPECT_EQ(r.logLine.substr(12), "|RAWFILE|tiny.jpg|ERROR_JUNK|/junk/tiny.jpg");
    // Gone from its place, it is not made again there.
    EXPECT_FALSE(fs::exists("scans/tiny.jpg"));
    EXPECT_EQ(processed, 2);

    // A folder named like a scan is never read, moved or removed.
    fs::create_directories("scans/folder.jpg/inner");
    r = job("scans/folder.jpg");
    EXPECT_EQ(r.result, 8);
    EXPECT_TRUE(fs::exists("scans/folder.jpg/inner"));
    EXPECT_EQ(processed, 2);
}

// A scan the job does not read is left as it was found, byte for byte and
// with its time, on every road: whatever the reading made of it (upright,
// turned over for the retry, straightened) goes, so that the teacher finds
// it as it came and the next run reads the same file. A stray mark between
// two bubbles has the sheet refused upright and again turned over.
TEST_F(ScannerJob, ARefusedScanIsLeftAsItWasFound)
{
    namespace sheet = sheetgen::sheet;
    cv::Mat toPicture;
    cv::Mat spoiled = sheetgen::renderScan(request, &toPicture);
    const sheet::Cell b = sheet::questionChoiceCell(15, 1), c = sheet::questionChoiceCell(15, 2);
    const cv::Point2d between = (sheetgen::scannerCellInPicture(toPicture, b.column, b.row) +
                                 sheetgen::scannerCellInPicture(toPicture, c.column, c.row)) /
                                2;
    cv::RNG rng(3);
    sheetgen::drawMark(spoiled, {between.x, between.y}, sheetgen::scanner::kBubbleWidth,
                       sheetgen::scanner::kBubbleHeight, sheetgen::MarkStyle::Pen, rng);
    cv::Mat onItsSide, upsideDown;
    cv::rotate(spoiled, onItsSide, cv::ROTATE_90_CLOCKWISE);
    // Its QR code tells the reading to turn it before it keeps a copy.
    cv::rotate(spoiled, upsideDown, cv::ROTATE_180);
    const struct {
        const char* what;
        const cv::Mat& picture;
    } spoils[] = {{"fed upright", spoiled}, {"fed on its side", onItsSide}, {"fed upside down", upsideDown}};
    const struct {
        const char* what;
        bool verbose, preview, setAside;
    } roads[] = {{"the Scanner tab", false, false, false},
                 {"verbose", true, false, false},
                 {"the batch, setting it aside", true, false, true},
                 {"preview", false, true, false}};
    for (const auto& spoil : spoils)
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(spoil.what) + ", " + road.what);
            fs::remove_all("scans");
            fs::create_directories("scans");
            sheetgen::writeImage("scans/s.jpg", spoil.picture, 90);
            fs::last_write_time("scans/s.jpg", fs::file_time_type::clock::now() - std::chrono::hours(1));
            const std::string found = readAll("scans/s.jpg");
            const fs::file_time_type time = fs::last_write_time("scans/s.jpg");
            engine->setSetAsideUnreadSwitch(road.setAside);
            const Run r = job("scans/s.jpg", road.preview, road.verbose);
            ASSERT_NE(r.result, 0) << r.logLine;
            const std::string left = road.setAside ? "scans/unread/s.jpg" : "scans/s.jpg";
            EXPECT_EQ(engine->getUnreadPlace(), road.setAside ? "unread/s.jpg" : "");
            // Not EXPECT_EQ: a megabyte of bytes in the message says nothing.
            EXPECT_TRUE(readAll(left) == found);
            EXPECT_EQ(fs::last_write_time(left).time_since_epoch().count(), time.time_since_epoch().count());
            EXPECT_TRUE(namesIn("scans/original_temp").empty());
        }
}

// A sheet read after it was turned over is filed as before: success/ gets
// the copy the reading kept before its retry, upright when the QR code told
// it the page lay upside down, as it came when only the retry turned it.
TEST_F(ScannerJob, ASheetReadTurnedOverIsFiledAsBefore)
{
    sheetgen::ScanRequest codeReadsUpright = request;
    codeReadsUpright.qrText.clear();
    codeReadsUpright.code = {sheetgen::Symbology::QrCode, qrCode, {300, 2500}, 2};
    request.upsideDown = codeReadsUpright.upsideDown = true;
    const struct {
        const char* what;
        const sheetgen::ScanRequest& request;
        bool filedUpright;
    } cases[] = {{"its code reads upside down", request, true}, {"its code reads upright", codeReadsUpright, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("scans");
        fs::create_directories("scans");
        sheetgen::writeScan("scans/t.jpg", c.request);
        const std::string found = readAll("scans/t.jpg");
        const Run r = job("scans/t.jpg", false, false);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.barcode.substr(0, qrCode.size()), qrCode);
        EXPECT_FALSE(fs::exists("scans/t.jpg"));
        EXPECT_TRUE(namesIn("scans/original_temp").empty());
        const std::string filed = "scans/success/" + qrCode + "_r.jpg";
        ASSERT_EQ(namesIn("scans/success"), std::vector<std::string>{qrCode + "_r.jpg"});
        EXPECT_EQ(readAll(filed) == found, !c.filedUpright);
        if (c.filedUpright) {
            // The page as it came, turned over: at the filed copy's size, it
            // differs from it by little more than the JPEG's grain.
            const cv::Mat upright = cv::imread(filed, cv::IMREAD_GRAYSCALE);
            cv::Mat came = sheetgen::renderScan(c.request), turned;
            cv::flip(came, turned, -1);
            cv::resize(turned, turned, upright.size(), 0, 0, cv::INTER_AREA);
            cv::resize(came, came, upright.size(), 0, 0, cv::INTER_AREA);
            const double off = cv::norm(turned, upright, cv::NORM_L1) / static_cast<double>(upright.total());
            const double asCame = cv::norm(came, upright, cv::NORM_L1) / static_cast<double>(upright.total());
            EXPECT_LT(off, 2.0);
            EXPECT_GT(asCame, 5 * off);
        }
    }
    EXPECT_EQ(lineCount("result.txt"), 2);
}

TEST_F(ScannerJob, CropsAreClampedAndSkippedOutsideTheMarks)
{
    sheetgen::writeScan("scans/c.jpg", request);
    std::string output, barcode;
    ASSERT_EQ(engine->evaluateFile("scans/c.jpg", output, barcode), 0);
    std::string line;
    engine->buildResultLine(line);
    cv::Mat picture = engine->getImage().clone();
    struct Case {
        crop_info crop;
        bool saved;
    };
    const Case cases[] = {
        {{1, 7.0, 40.1, 12.5, 60.5, nullptr}, true},
        {{2, 7.0, 40.1, 999.0, 60.5, nullptr}, false}, // past the last column mark
        {{3, 0.5, 40.1, 12.5, 60.5, nullptr}, false},  // before the first
        {{4, 7.0, 40.1, 7.0, 40.1, nullptr}, false},   // empty
        {{5, 7.0, 60.0, 12.0, 40.0, nullptr}, false},  // upside down
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_EQ(engine->saveQuestionCrop(picture, c.crop, true, log), c.saved) << c.crop.qid;
        EXPECT_EQ(log.empty(), !c.saved) << c.crop.qid;
    }
    EXPECT_EQ(namesIn("scans/crops"), std::vector<std::string>{qrCode + "-1-d.jpg"});
}

TEST(QuestionCrops, BlankTest)
{
    struct Case {
        const char* what;
        int rows, cols, grey, darkRows, darkCols;
        bool blank;
    };
    const Case cases[] = {
        {"white", 100, 200, 255, 0, 0, true},
        {"paper above the dark limit", 100, 200, 226, 0, 0, true},
        {"200 pixels of 150", 100, 200, 150, 1, 200, false},
        {"one pixel of 128", 120, 100, 128, 1, 1, true},
        {"pure black adds nothing", 100, 200, 0, 40, 200, true},
        {"dark only in the top rows", 21, 200, 100, -20, 200, true},
        {"20 rows or fewer", 20, 200, 100, 20, 200, true},
        {"empty", 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        cv::Mat crop(c.rows, c.cols, CV_8UC3, cv::Scalar(255, 255, 255));
        if (c.darkRows > 0)
            crop(cv::Rect(0, c.rows - c.darkRows, c.darkCols, c.darkRows)).setTo(cv::Scalar(c.grey, c.grey, c.grey));
        else if (c.darkRows < 0)
            crop(cv::Rect(0, 0, c.darkCols, -c.darkRows)).setTo(cv::Scalar(c.grey, c.grey, c.grey));
        else if (c.rows > 0)
            crop.setTo(cv::Scalar(c.grey, c.grey, c.grey));
        EXPECT_EQ(EvaluateScannerTrack::isBlankCrop(crop), c.blank) << c.what;
    }
}

} // namespace
