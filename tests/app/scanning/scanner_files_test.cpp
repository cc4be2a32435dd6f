// The batch progress line, the folder snapshot and the result record files.

#include "scanning/result_record.h"
#include "scanning/scan_folder_search.h"
#include "scanning/scanner_progress.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>

namespace zembrik {
namespace {

namespace fs = std::filesystem;

// Covers the text and files around a batch run: the progress line made from a CounterGroup, the
// counters that feed it, the list of scans taken from a folder, and the result record's names and
// creation. This helper sets the three counters the line is computed from, so those tests need no
// clock; the counter test instead passes in seconds by hand. The file tests work in a temporary
// folder.
CounterGroup Counters(int reads, int starts, double average)
{
    CounterGroup c;
    c.ReadCount = reads;
    c.ThreadCreateCount = starts;
    c.AverageThreadServiceTime = average;
    return c;
}

TEST(BatchProgress, LinesAndTimeLeft)
{
    // Time left is files to go x starts per read x average seconds. For "hours" that is 5 x 2/1 x
    // 1000 = 10000 s, or 02:46:40; for "four of ten" 6 x 4/4 x 12.5 = 75 s. With no read yet the
    // ratio shows as 1.0, and with no file count the line is the bare read count. The final line
    // drops the last two figures.
    struct Case {
        const char* name;
        CounterGroup counters;
        int files;
        bool finalLine;
        std::string line;
    } cases[] = {
        {"four of ten", Counters(4, 4, 12.5), 10, false, "4 files - (40.0 percent), approx. 00:01:15 left,  1.0, 12.5"},
        {"final line", Counters(4, 4, 12.5), 10, true, "4 files - (40.0 percent), approx. 00:01:15 left"},
        {"no file counted", Counters(7, 3, 2.0), 0, false, "7"},
        {"no read yet", Counters(0, 0, 0.0), 3, false, "0 files - ( 0.0 percent), approx. 00:00:00 left,  1.0,  0.0"},
        // 70 s left: whole seconds, not 00:01:09.
        {"seventy seconds", Counters(1, 1, 35.0), 3, true, "1 files - (33.3 percent), approx. 00:01:10 left"},
        {"hours", Counters(1, 2, 1000.0), 6, true, "1 files - (16.7 percent), approx. 02:46:40 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(BatchProgressLine(c.counters, c.files, c.finalLine), c.line) << c.name;
}

TEST(BatchProgress, DecimalPointUnderATurkishLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) GTEST_SKIP() << "no Turkish locale";
    const std::string line = BatchProgressLine(Counters(4, 4, 12.5), 10, false);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(line, "4 files - (40.0 percent), approx. 00:01:15 left,  1.0, 12.5");
}

TEST(BatchProgress, CountersTickInWholeSeconds)
{
    CounterGroup c;
    CountScannerRead(c, 100); // before any start: nothing
    EXPECT_EQ(c.ReadCount, 0);
    CountScannerThreadStart(c, 100); // the first start only marks the time
    EXPECT_EQ(c.ThreadCreateCount, 0);
    CountScannerRead(c, 103);
    CountScannerThreadStart(c, 104);
    CountScannerRead(c, 105);
    CountScannerThreadStart(c, 110);
    EXPECT_EQ(c.ThreadCreateCount, 2);
    // The starts at 104 and 110 close spans of 4 and 6 s since the start before, average 5. The
    // reads at 103 and 105 come 3 and 1 s after theirs, average 2.
    EXPECT_DOUBLE_EQ(c.AverageThreadServiceTime, 5.0);
    EXPECT_EQ(c.ReadCount, 2);
    EXPECT_DOUBLE_EQ(c.AverageReadTime, 2.0);
    EXPECT_EQ(c.LastThreadTime, 110);
}

void Touch(const fs::path& p, std::string_view bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

TEST(ScanFolder, SortedSnapshotOfJpegFilesInAnyCase)
{
    test::TempWorkDir dir;
    for (const char* name : {"b.JPG", "a.jpeg", "c.Jpeg", "d.png", "e.jpg.txt", "f.jpg"}) Touch(name);
    fs::create_directory("g.jpg"); // a folder, not a file
    ScanFolderSearch search(".");
    EXPECT_EQ(search.count(), 4u);
    // The job moves files away as it goes: the snapshot still walks on.
    fs::remove("b.JPG");
    std::vector<std::string> seen;
    while (const auto name = search.next()) seen.push_back(name->string());
    EXPECT_EQ(seen, (std::vector<std::string>{"a.jpeg", "b.JPG", "c.Jpeg", "f.jpg"}));
    EXPECT_FALSE(search.next());
    // A missing folder gives an empty snapshot instead of an exception.
    EXPECT_EQ(ScanFolderSearch("no such folder").count(), 0u);
}

TEST(ResultRecord, NamesCarryTheStartingSecond)
{
    std::tm t{};
    // tm counts years from 1900 and months from 0, so these fields read as 20260105 in the name.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    const ResultRecordPaths p = ResultRecordNames("scans", t);
    EXPECT_EQ(p.result, fs::path("scans") / "TaramaSonucu_20260105070809.txt");
    EXPECT_EQ(p.correction.string(), "scans/TaramaSonucu_d\xC3\xBCzeltilmeli_20260105070809.txt");
}

TEST(ResultRecord, ARestartWithinTheSameSecondKeepsTheLines)
{
    test::TempWorkDir dir;
    std::tm t{};
    t.tm_year = 126;
    t.tm_mday = 1;
    const ResultRecordPaths p = ResultRecordNames(".", t);
    ASSERT_TRUE(CreateResultRecord(p));
    EXPECT_TRUE(fs::exists(p.result));
    EXPECT_EQ(fs::file_size(p.result), 0u);
    EXPECT_FALSE(fs::exists(p.correction)) << "only named";
    Touch(p.result, "line 1\n");
    ASSERT_TRUE(CreateResultRecord(p));
    std::ifstream in(p.result);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "line 1\n");
    EXPECT_FALSE(CreateResultRecord(ResultRecordNames("no such folder", t)));
}

} // namespace
} // namespace zembrik
