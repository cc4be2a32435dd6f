// The console driver run as a program over generated scan folders: what it
// files, logs and prints, judged against the generator's ground truth.

#include "console_process.h"
#include "sheetgen/scan_folder.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include "evaluate/scan_folder_lock.h"

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
using zembrik::test::runConsole;

namespace {

// Runs the console program over generated folders of scans and compares what it leaves behind with
// the generator's own prediction. SetUp puts the templates and the database at relative paths, a
// test writes its scans, and runConsole waits for the program and returns its status and output;
// startConsole is used where two runs must overlap. The results are then read back from the log,
// the result files and the subfolders. Names are sorted before they are compared, and log lines
// are cut after their 12-character time stamp.
std::vector<std::string> linesOf(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Sorted, because a directory is listed in no fixed order. A folder that does not exist gives an
// empty list, so an expectation of no names also holds where the program never made the folder.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files of a folder whose names start with `head`.
std::vector<fs::path> startingWith(const fs::path& folder, const std::string& head)
{
    // The names come sorted from namesIn, so the paths do too. rfind with position 0 accepts a
    // match at the start of the name only.
    std::vector<fs::path> found;
    for (const std::string& n : namesIn(folder))
        if (n.rfind(head, 0) == 0) found.push_back(folder / n);
    return found;
}

// A log line's tags without its time stamp and crop entries.
std::string withoutCrops(const std::string& line, int& crops)
{
    // The time stamp takes the first 12 characters. The line must be at least that long, or substr
    // throws.
    std::string out = line.substr(12);
    crops = 0;
    for (std::size_t at; (at = out.find("|CROP|")) != std::string::npos; ++crops) {
        // The search starts behind the 6 characters of |CROP|, so it finds the bar that ends the
        // value. That bar stays and opens the next tag: A|CROP|x|B becomes A|B.
        const std::size_t end = out.find('|', at + 6);
        out.erase(at, end - at);
    }
    return out;
}

// Gives each test the template and database files and a way to write a scan folder with its known
// truth.
class ConsoleRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        // The paths are relative, so the program started later finds the files from the directory
        // it shares with the test. copy_file throws if the target already exists, so each test
        // needs a directory without them.
        fs::create_directories("templates");
        fs::create_directories("db");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
    }

    std::vector<sheetgen::TruthRow> makeFolder(const std::string& folder, int count, int rejects)
    {
        sheetgen::FolderRequest r;
        r.count = count;
        r.rejects = rejects;
        // Fixed, so that every run gets the same sheets. The preview test spells out one of the
        // names that come of it, sheet_0001_5497.jpg.
        r.seed = 4;
        r.jpeg = true;
        r.dpi = 200;
        r.withoutQr = 3;
        r.repeatCode = 2;
        sheetgen::writeScanFolder(folder, r);
        // Worked out from the same request the folder was written from; a changed field would make
        // the truth describe other sheets.
        return sheetgen::folderTruth(r);
    }

    zembrik::test::TempWorkDir dir;
};

TEST_F(ConsoleRunTest, ReadingModeFilesEveryScanAsTheTruthPredicts)
{
    // A leading dash, a letter outside ASCII, a blank, both kinds of quotes and a shell command in
    // one name. The folder has to be used as a plain path: if a shell ever expanded it, a file
    // named injected would appear.
    const std::string folder = "-ş 1;$(touch injected)'\"";
    std::vector<sheetgen::TruthRow> truth = makeFolder(folder, 8, 3);
    fs::create_directories(folder + "/sub.jpg"); // a folder named like a scan
    std::ofstream(folder + "/extra.png") << "a picture the reader passes over";
    const auto run = runConsole({"-d", folder, "-v"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The passed-over files are listed behind this message, so the name is searched for from here
    // on and not in the whole output.
    const std::size_t passed = run.out.find(" dosya atlandi (yalnizca .jpg ve .jpeg taramalar okunur):");
    ASSERT_NE(passed, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" extra.png", passed), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists("injected"));
    EXPECT_TRUE(fs::exists(folder + "/sub.jpg"));

    // What the truth predicts, file by file in name order: JPEG files only.
    std::sort(truth.begin(), truth.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
    std::vector<std::string> expectedTags;
    std::set<std::string> filed, expectedSuccess;
    std::vector<std::string> expectedNotes;
    int counter = 0, corrections = 0, successes = 0;
    // Each sheet ends in one of three ways: unreadable goes to junk with a note, readable without
    // a code goes to the correction file, and one with a code is filed.
    for (const sheetgen::TruthRow& t : truth) {
        if (t.file.find(".jpg") == std::string::npos) continue;
        const std::string raw = "|RAWFILE|" + t.file;
        if (!t.readable) {
            expectedTags.push_back(raw + "|ERROR_JUNK|/junk/" + t.file);
            // Stops at the colon, since the reason behind it is not part of the prediction.
            expectedNotes.push_back("# junk/" + t.file + ": ");
        } else if (t.code.empty()) {
            expectedTags.push_back(raw + "|ERROR|" + t.file + "|FILE_RAW_RESULT_APPENDED|");
            ++corrections;
        } else {
            // The first sheet of a code is named after it, a later one gets dup_ and the number of
            // sheets filed so far. Codes A, B, A give A_r.jpg, B_r.jpg and dup_2_A.jpg.
            const bool again = filed.count(t.code) > 0;
            const std::string success =
                again ? "dup_" + std::to_string(counter) + "_" + t.code + ".jpg" : t.code + "_r.jpg";
            std::string tags = raw;
            tags += again ? "|WEB_DUP|/web/dup_" + std::to_string(counter) + "_" : std::string("|WEB|/web/");
            tags.append(t.code).append("_0.jpg").append(again ? "|SUCCESS_DUP" : "|SUCCESS").append("|/success/");
            tags += success;
            expectedTags.push_back(tags);
            expectedSuccess.insert(success);
            filed.insert(t.code);
            // Counts duplicates as well but neither junk nor corrections, so those leave no gap in
            // the dup_ numbers.
            ++counter;
            ++successes;
        }
    }
    // The folder has to contain every kind of outcome, or the comparisons below would pass without
    // testing it. Fewer distinct codes than filed sheets means that at least one code came twice.
    ASSERT_GT(successes, 2);
    ASSERT_GT(corrections, 0);
    ASSERT_LT(filed.size(), static_cast<std::size_t>(successes)); // some codes repeat

    const std::vector<std::string> log = linesOf(folder + "/log.txt");
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0].substr(12), "|START_LOCATION|" + folder + "|");
    EXPECT_EQ(log[1].substr(12), "|ZEMBRIK_SESSION||");
    EXPECT_EQ(log[2].substr(12), "|MODE|Okuma Modu|");
    // The 2 is the first digit of the year. It keeps out the correction file, whose name goes on
    // with duzeltilmeli_ at that place.
    const std::vector<fs::path> results = startingWith(folder, "TaramaSonucu_2");
    const std::vector<fs::path> fixes = startingWith(folder, "TaramaSonucu_duzeltilmeli_");
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(log[3].substr(12), "|RECORD_FILE_NAME|" + results[0].string() + "|");
    EXPECT_EQ(log.back().substr(12), "|END_LOCATION|" + folder + "|");
    std::vector<std::string> tags;
    for (const std::string& line : log) {
        if (line.find("|RAWFILE|") == std::string::npos) continue;
        int crops = 0;
        std::string t = withoutCrops(line, crops);
        // Drops the raw reading after the last bar, which the truth does not predict.
        if (t.find("|FILE_RAW_RESULT_APPENDED|") != std::string::npos) t.erase(t.rfind('|') + 1);
        // A filed sheet logs six crops and any other sheet none. The search text without a closing
        // bar covers both |SUCCESS| and |SUCCESS_DUP|.
        EXPECT_EQ(crops, t.find("|SUCCESS") != std::string::npos ? 6 : 0) << line;
        tags.push_back(t);
    }
    // Compared as lists, so this also requires that the sheets are worked through in name order.
    EXPECT_EQ(tags, expectedTags);
    // Position 12 is directly behind the time stamp, so the progress text has to be the first tag
    // of its line.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("|CURRENT_STATUS|Tamamlanan : [") == 12; }),
              log.end());

    std::set<std::string> success;
    for (const std::string& n : namesIn(folder + "/success")) success.insert(n);
    EXPECT_EQ(success, expectedSuccess);
    EXPECT_TRUE(namesIn(folder + "/original_temp").empty());
    // Sheets set aside by the size gate are named in the result file.
    std::vector<std::string> resultLines, notes;
    // Lines that begin with # are notes and are cut behind the first colon and blank, to match the
    // expected ones. All the others are results.
    for (const std::string& l : linesOf(results[0]))
        if (l.rfind("# ", 0) == 0)
            notes.push_back(l.substr(0, l.find(": ") + 2));
        else
            resultLines.push_back(l);
    ASSERT_FALSE(expectedNotes.empty());
    EXPECT_EQ(notes, expectedNotes);
    // substr(2) takes off the "# ", which stands in the result file only.
    for (const std::string& n : expectedNotes) EXPECT_NE(run.out.find(n.substr(2)), std::string::npos) << run.out;
    ASSERT_EQ(resultLines.size(), static_cast<std::size_t>(successes));
    // A result line begins with the 19 characters of the sheet's code.
    for (const std::string& l : resultLines) EXPECT_TRUE(filed.count(l.substr(0, 19))) << l;
    EXPECT_EQ(linesOf(fixes[0]).size(), static_cast<std::size_t>(corrections));
    EXPECT_NE(run.out.find("Tamamlanan : ["), std::string::npos);
}

// Two runs started together on one folder: the second waits for the first,
// and every sheet is filed once, with one result line in one run's file;
// also where a folder stands at the lock's name (it is set aside, whole)
// and where the file system takes no flock. Where no lock can be taken at
// all, neither run reads.
TEST_F(ConsoleRunTest, TwoRunsOnOneFolderFileEverySheetOnce)
{
    // LD_PRELOAD makes the loader bring this library into the started program, and the second
    // variable names the error to report. Both go into the child's environment only.
    const std::string preload = std::string("LD_PRELOAD=") + ZEMBRIK_FLOCK_FAILURE;
    // ENOLCK still has to end with every sheet filed once, while EIO has to make both runs refuse
    // the folder.
    const struct Case {
        const char* name;
        bool folderAtLockName;
        std::vector<std::string> env;
        bool refused;
    } cases[] = {
        {"plain", false, {}, false},
        {"a folder at the lock's name", true, {}, false},
        {"no flock on the file system", false, {preload, "ZEMBRIK_TEST_FLOCK_ERRNO=" + std::to_string(ENOLCK)}, false},
        {"flock failing", false, {preload, "ZEMBRIK_TEST_FLOCK_ERRNO=" + std::to_string(EIO)}, true},
    };
    // Numbers the folders as well as the sheets, so each case works in its own: scans_12 to
    // scans_15.
    int seed = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scans = "scans_" + std::to_string(seed);
        sheetgen::FolderRequest r;
        r.count = 30;
        r.rejects = 0;
        r.seed = seed++;
        r.jpeg = true;
        r.dpi = 150;
        sheetgen::writeScanFolder(scans, r);
        const std::vector<sheetgen::TruthRow> truth = sheetgen::folderTruth(r);
        const std::string lockName = scans + "/" + zembrik::engine::kScanFolderLockName;
        if (c.folderAtLockName) {
            fs::create_directories(lockName);
            // Something inside the folder, to show later that it was moved with its contents.
            std::ofstream(lockName + "/kept") << "kept";
        }
        // Each run writes its own record beside the scan folder, so neither overwrites the other's
        // lines and the two can be added up.
        const std::string first = scans + "_first.txt", second = scans + "_second.txt";
        // Both are started before either is waited for; a wait in between would run them one after
        // the other and test nothing about the lock.
        const pid_t a = zembrik::test::startConsole({"-d", scans, "--record", first}, "first.out", c.env);
        const pid_t b = zembrik::test::startConsole({"-d", scans, "--record", second}, "second.out", c.env);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        int statusA = 0, statusB = 0;
        ASSERT_EQ(waitpid(a, &statusA, 0), a);
        ASSERT_EQ(waitpid(b, &statusB, 0), b);
        std::map<std::string, int> lines;
        // Counts each code over both records. A sheet read by both runs would show up as 2,
        // whichever file its lines are in.
        for (const std::string& record : {first, second})
            for (const std::string& l : linesOf(record)) ++lines[l.substr(0, 19)];

        if (c.refused) {
            // A refused folder gives exit status 1.
            for (const int status : {statusA, statusB}) EXPECT_EQ(WEXITSTATUS(status), 1);
            for (const char* out : {"first.out", "second.out"}) {
                std::ifstream in(out);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_NE(text.find("Dizin kilitlenemiyor, okunmadi ... \"" + scans + "\""), std::string::npos) << text;
            }
            EXPECT_TRUE(lines.empty());
            EXPECT_TRUE(namesIn(scans + "/success").empty());
            const std::vector<std::string> left = namesIn(scans);
            // The folder must still hold as many .jpg names as the generator wrote, because a run
            // without the lock may not move any.
            EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.ends_with(".jpg"); }),
                      static_cast<long>(truth.size()))
                << "every scan stays";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(statusA), 0);
        EXPECT_EQ(WEXITSTATUS(statusB), 0);
        std::map<std::string, int> expected;
        for (const sheetgen::TruthRow& t : truth) expected[t.code] = 1;
        // The map would merge equal codes, so this makes sure every sheet has its own before the
        // counts are compared.
        ASSERT_EQ(expected.size(), truth.size());
        // Catches a missing sheet, one filed twice and a code that was never written, all in one
        // comparison.
        EXPECT_EQ(lines, expected);
        const std::vector<std::string> filed = namesIn(scans + "/success");
        EXPECT_EQ(filed.size(), truth.size());
        // A sheet filed a second time would be named as a duplicate.
        for (const std::string& name : filed) EXPECT_FALSE(name.starts_with("dup_")) << name;
        for (const std::string& name : namesIn(scans))
            EXPECT_TRUE(fs::is_directory(fs::path(scans) / name) || !name.ends_with(".jpg")) << "left " << name;
        EXPECT_TRUE(namesIn(scans + "/original_temp").empty());
        // The runs leave no lock behind; a folder that stood in its place is
        // kept whole under a name of its own.
        EXPECT_FALSE(fs::exists(fs::symlink_status(lockName)));
        // symlink_status looks at the name itself and does not follow it, so a link whose target
        // is gone would still count as left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(scans + "/" + zembrik::engine::kScanFolderHolderName)));
        if (c.folderAtLockName) {
            // The folder set aside keeps the lock's name followed by a dot and an ending that is
            // not fixed here, so it is found by its start.
            const std::vector<fs::path> aside =
                startingWith(scans, std::string(zembrik::engine::kScanFolderLockName) + ".");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(fs::exists(aside[0] / "kept"));
        }
    }
}

// A page that is no readable sheet is named with its reason on the console
// and in the result file, and set aside: the next run has nothing to read.
TEST_F(ConsoleRunTest, UnreadScansAreNamedAndSetAside)
{
    sheetgen::FolderRequest r;
    r.count = 1;
    r.rejects = 0;
    r.jpeg = true;
    r.dpi = 150;
    sheetgen::writeScanFolder("scans", r);
    // Rows first, then columns: an upright A4 page at 150 dpi, the resolution of the real sheet
    // beside it.
    cv::Mat noise(1754, 1240, CV_8UC1);
    // The fixed seed gives the same noise in each run. The upper bound is exclusive, so the values
    // are 0 to 255.
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 256);
    sheetgen::writeImage("scans/noise.jpg", noise, 0);
    auto run = runConsole({"-d", "scans", "--record", "out.txt"});
    EXPECT_EQ(run.status, 0);
    const std::string note =
        "unread/noise.jpg: okunamad\u0131 (sayfada optik formun k\u00f6\u015fe i\u015faretleri yok)";
    // The line break is part of the search, so nothing may follow the reason on its line.
    EXPECT_NE(run.out.find(note + "\n"), std::string::npos) << run.out;
    const std::vector<std::string> record = linesOf("out.txt");
    EXPECT_EQ(std::count(record.begin(), record.end(), "# " + note), 1) << record.size();
    // One result line for the good sheet and one note for the noise.
    EXPECT_EQ(record.size(), 2u);
    EXPECT_EQ(namesIn("scans/unread"), std::vector<std::string>{"noise.jpg"});
    // The first run filed the good sheet and moved the noise into unread, so no scan is left in
    // the folder itself.
    run = runConsole({"-d", "scans", "--record", "out.txt"});
    EXPECT_NE(run.out.find("Dizinde islenecek herhangi bir dosya yoktur ... scans\n"), std::string::npos) << run.out;
}

TEST_F(ConsoleRunTest, PreviewModeAndSingleFilesLeaveTheScans)
{
    makeFolder("scans", 2, 0);
    const std::vector<std::string> before = namesIn("scans");
    // 131 is one above the range that the usage text gives for --minmark, and the run still ends
    // with status 0.
    auto run = runConsole({"-d", "scans", "-t", "-v", "--poff", "--minmark", "131"});
    EXPECT_EQ(run.status, 0);
    // Preview reads the scans but must leave every one in place.
    for (const std::string& n : before) EXPECT_TRUE(fs::exists("scans/" + n)) << n;
    EXPECT_TRUE(startingWith("scans", "TaramaSonucu").empty());
    const std::vector<std::string> log = linesOf("scans/log.txt");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[2].substr(12), "|MODE|On Izleme Modu|");
    EXPECT_EQ(log[3].find("RECORD_FILE_NAME"), std::string::npos);

    // --cleanlog starts the log afresh; a single file is read in each folder.
    run = runConsole({"-d", "scans", "-v", "--cleanlog", "-f", "scans/sheet_0001_5497.jpg", "--record", "out.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesOf("scans/log.txt")[0].substr(12), "|START_LOCATION|scans|");
    // The folder still held both sheets, so a single line shows that only the named one was read.
    EXPECT_EQ(linesOf("out.txt").size(), 1u);
    EXPECT_FALSE(fs::exists("scans/sheet_0001_5497.jpg"));
    EXPECT_TRUE(fs::exists("scans/success"));

    // The file was filed by the run before. It is reported as missing, and the folder then counts
    // as having nothing to read, although its other sheet is still there.
    run = runConsole({"-d", "scans", "-f", "scans/sheet_0001_5497.jpg"});
    EXPECT_NE(run.out.find("Dosya bulunamadi: scans/sheet_0001_5497.jpg\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Dizinde islenecek herhangi bir dosya yoktur ... scans\n"), std::string::npos);
}

TEST_F(ConsoleRunTest, FoldersThatCannotBeReadOrWrittenAreNamed)
{
    // A folder whose only entry is a directory with a scan's name; it must count as empty, and the
    // directory must stay.
    fs::create_directories("empty/inner.jpg");
    makeFolder("scans", 1, 0);
    auto run =
        runConsole({"-d", "empty", "-v", "-d", "scans", "--record", "no/such/out.txt", "-d", "missing", "-d", "never"});
    // An empty folder, a result file that cannot be opened and a missing folder are all reported
    // in the output and do not change the exit status.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Dizinde islenecek herhangi bir dosya yoktur ... empty\n"), std::string::npos);
    EXPECT_NE(linesOf("empty/log.txt").back().find("|ERROR_NOFILE_TO_PROCESS|empty|"), std::string::npos);
    EXPECT_TRUE(fs::exists("empty/inner.jpg"));
    // The folder no/such does not exist and is not created for the record file.
    EXPECT_NE(run.out.find("Sonuc dosyasi acilamiyor: no/such/out.txt\n"), std::string::npos) << run.out;
    // A missing folder ends the run: the folders after it are not visited.
    EXPECT_NE(run.out.find("Dizin bulunamadi ... \"missing\"\n"), std::string::npos);
    EXPECT_EQ(run.out.find("never"), std::string::npos);

    run = runConsole({"-O", "x"});
    // runConsole reads the exit byte as a signed number, so a program that leaves with 255 shows
    // up here as -1.
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out.rfind("Program: ", 0), 0u);
    // The folder is valid, but --dupdiff comes last and has no value, so the run ends with the
    // usage text and reads nothing.
    run = runConsole({"-d", "scans", "--dupdiff"});
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.out.rfind("Program: ", 0), 0u);
    run = runConsole({"--surum"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ZembrikWebEngine 4.9.2.7\n");
}

TEST_F(ConsoleRunTest, CameraRunReadsTheBitmaps)
{
    fs::create_directories("frames");
    for (int i = 0; i < 2; ++i) {
        sheetgen::CameraRequest r;
        r.card = 67;
        // Seeds 3 and 4, so the two frames are made from different requests though their marks are
        // the same.
        r.seed = 3 + std::uint64_t(i);
        r.marks.answers = "ABCDE";
        r.marks.student = "407";
        cv::imwrite("frames/card" + std::to_string(i) + ".bmp", sheetgen::renderCameraFrame(r));
    }
    // Not a bitmap, so it must not be counted: the total in the progress line has to stay at 2.
    std::ofstream("frames/notes.txt") << "x";
    const auto run = runConsole({"--zembrik", "-d", "frames"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("2/[2] - Tahmini Kalan Zaman"), std::string::npos) << run.out;
    // No third file may be worked on, whatever total is printed beside it.
    EXPECT_EQ(run.out.find("3/["), std::string::npos);
}

} // namespace
