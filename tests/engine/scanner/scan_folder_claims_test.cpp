// Settling the claims a killed run, an older program or someone who can
// write to the scan folder left there: each claim on its own, every move
// inside the folder, a journal followed only to a run's own result file,
// which is never read whole.

#include "evaluate/job_filing.h"
#include "support/temp_dir.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace engine = zembrik::engine;

namespace {

const std::string kRun = "TaramaSonucu_20260301101500.txt";
const std::string kLine = "000001000001000001 A" + std::string(20, 'B') + "\n";

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A journal of the claim of `scan` in scans/ whose line is in the run's
// result file there.
engine::ClaimJournal soundJournal(const std::string& scan, const std::string& plain = "x.jpg")
{
    engine::ClaimJournal j;
    j.resultLog = fs::absolute("scans/" + kRun).string();
    j.line = kLine;
    j.filedFrom = fs::absolute(engine::claimPath("scans/" + scan)).string();
    j.plain = plain;
    j.dupTail = "x.jpg";
    j.scan = scan;
    return j;
}

void plant(const std::string& scan, const std::string& bytes, const engine::ClaimJournal* journal)
{
    const std::string claim = engine::claimPath("scans/" + scan);
    std::ofstream(claim) << bytes;
    if (journal) std::ofstream(engine::journalPath(claim)) << engine::journalText(*journal);
}

// A dead process's id, for a temporary file whose writer is gone.
std::string deadPid()
{
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    return std::to_string(dead);
}

// A claim an older run left under a name too long for its journal's name,
// and one whose filing fails (its journal names a filed name longer than
// the folder takes), do not keep the others from being settled.
TEST(ScanFolderClaims, EachClaimIsSettledOnItsOwn)
{
    zembrik::test::TempWorkDir dir;
    fs::create_directories("scans");
    std::ofstream("scans/" + kRun) << kLine;
    const std::string older(245, 'o');
    std::ofstream("scans/." + older + ".zbclaim") << "older";
    const engine::ClaimJournal failing = soundJournal("f.jpg", std::string(300, 'p'));
    plant("f.jpg", "failing", &failing);
    for (const char* scan : {"s1.jpg", "s2.jpg", "s3.jpg"}) plant(scan, scan, nullptr);

    engine::FolderSettled settled;
    EXPECT_NO_THROW(settled = engine::settleScanFolder("scans"));
    EXPECT_EQ(settled.putBack, 4);
    EXPECT_EQ(settled.unsettled, 1);
    EXPECT_EQ(readAll("scans/" + older), "older");
    for (const char* scan : {"s1.jpg", "s2.jpg", "s3.jpg"}) EXPECT_EQ(readAll(std::string("scans/") + scan), scan);
    // The claim whose line is written stays to be filed, named in the log.
    EXPECT_EQ(readAll(engine::claimPath("scans/f.jpg")), "failing");
}

// Side folders that are links lead out of the scan folder: settling takes
// no file from there, puts none there and removes none there.
TEST(ScanFolderClaims, SideFoldersLeadingOutOfTheFolderAreNotFollowed)
{
    zembrik::test::TempWorkDir dir;
    const std::string dead = deadPid();
    struct Case {
        const char* name;
        const char* side; // linked to outside/
        bool journal;     // a sound journal whose line is written, else none
        std::string from; // the journal's copy to file, under scans/ (empty: the claim)
        int filed, putBack, unsettled;
        std::string scanAfter; // scans/a.jpg after settling, empty when none
    } cases[] = {
        {"kept copy from a linked original_temp", "original_temp", false, "", 0, 1, 0, "scan"},
        {"journal's kept copy in a linked original_temp", "original_temp", true, "original_temp/a.jpg", 0, 1, 0,
         "scan"},
        {"filed into a linked success", "success", true, "", 0, 0, 1, ""},
        {"temporaries in a linked web", "web", true, "", 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all("scans");
        fs::remove_all("outside");
        fs::create_directories("scans");
        fs::create_directories("outside");
        std::ofstream("outside/a.jpg") << "outside";
        const std::string temporary = ".claim_" + dead + "_0_a.jpg";
        std::ofstream("outside/" + temporary) << "temporary";
        fs::create_directory_symlink(fs::absolute("outside"), std::string("scans/") + c.side);
        std::ofstream("scans/" + kRun) << kLine;
        engine::ClaimJournal j = soundJournal("a.jpg", "planted.desktop");
        if (!c.from.empty()) j.filedFrom = fs::absolute("scans/" + c.from).string();
        plant("a.jpg", "scan", c.journal ? &j : nullptr);

        const engine::FolderSettled settled = engine::settleScanFolder("scans");
        EXPECT_EQ(namesIn("outside"), (std::vector<std::string>{temporary, "a.jpg"})) << c.name;
        EXPECT_EQ(readAll("outside/a.jpg"), "outside") << c.name;
        EXPECT_EQ(settled.filed, c.filed) << c.name;
        EXPECT_EQ(settled.putBack, c.putBack) << c.name;
        EXPECT_EQ(settled.unsettled, c.unsettled) << c.name;
        EXPECT_EQ(fs::exists("scans/a.jpg") ? readAll("scans/a.jpg") : std::string(), c.scanAfter) << c.name;
    }
}

// The caller's own record aside, a journal is followed only to a result
// file of a run in the folder; another writer's lines may stand before the
// sheet's own.
TEST(ScanFolderClaims, OnlyARunsOwnResultFileIsFollowed)
{
    zembrik::test::TempWorkDir dir;
    struct Case {
        std::string resultFile;
        std::string before; // written before the line
        bool filed;
    } cases[] = {
        {kRun, "", true},
        {"TaramaSonucu_20260301101500_2.txt", "", true},
        {kRun, "111111111111111111 A CCCC\n", true},
        {"notes.txt", "", false},
        {"TaramaSonucu_duzeltilmeli_20260301101500.txt", "", false},
        {"TaramaSonucu.txt", "", false},
    };
    for (const Case& c : cases) {
        fs::remove_all("scans");
        fs::create_directories("scans");
        std::ofstream("scans/" + c.resultFile) << c.before << kLine;
        engine::ClaimJournal j = soundJournal("a.jpg");
        j.resultLog = fs::absolute("scans/" + c.resultFile).string();
        plant("a.jpg", "scan", &j);
        const engine::FolderSettled settled = engine::settleScanFolder("scans");
        EXPECT_EQ(settled.filed, c.filed ? 1 : 0) << c.resultFile;
        EXPECT_EQ(fs::exists("scans/success/x.jpg"), c.filed) << c.resultFile;
        EXPECT_EQ(fs::exists("scans/a.jpg"), !c.filed) << c.resultFile;
    }
}

// The bytes this process has read so far.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "rchar:") return value;
    }
    return -1;
}

// A journal naming a large result file reads a window of it, not all of it.
TEST(ScanFolderClaims, AResultFileIsNotReadWhole)
{
    zembrik::test::TempWorkDir dir;
    fs::create_directories("scans");
    constexpr std::uintmax_t kLarge = std::uintmax_t{256} << 20;
    std::ofstream("scans/" + kRun).close();
    fs::resize_file("scans/" + kRun, kLarge); // sparse: no disk taken
    const engine::ClaimJournal j = soundJournal("a.jpg");
    plant("a.jpg", "scan", &j);
    const long long before = bytesRead();
    ASSERT_GE(before, 0);
    const engine::FolderSettled settled = engine::settleScanFolder("scans");
    EXPECT_LT(bytesRead() - before, 16LL << 20);
    EXPECT_EQ(settled.putBack, 1);
    EXPECT_EQ(readAll("scans/a.jpg"), "scan");
}

} // namespace
