/*
 * Opens a run log in a folder, writes lines, closes it, then reads the file's bytes back and
 * checks them by position. Each line is a 24-character time stamp, " : ", the text and a newline,
 * and only writes between open and close reach the file. The stamp is also checked alone against
 * fixed times.
 */
#include "model/run_log.h"

#include "db_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>

namespace zembrik {
namespace {

TEST(RunLog, WholeLinesOnlyWhileOpen)
{
    test::TempWorkDir dir;
    WriteRunLog("before"); // dropped
    ASSERT_TRUE(OpenRunLog(dir.path()));
    WriteRunLog("Login Successful");
    WriteRunLog(std::string(5000, 'x')); // no line buffer to overrun
    CloseRunLog();
    CloseRunLog();
    WriteRunLog("after");

    const std::string firstRun = test::ReadBytes(dir.path() / kRunLogName);
    const std::string header = std::string(" : ") + kRunLogHeader + "\n";
    ASSERT_EQ(firstRun.substr(24, header.size()), header);
    std::string text = firstRun.substr(24 + header.size());
    std::regex line("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4} : ");
    // With the header line cut off, two lines remain: 24 + 3 + 16 + 1 = 44 and 24 + 3 + 5000 + 1 =
    // 5028 characters.
    ASSERT_EQ(text.size(), (24 + 3 + 16 + 1) + (24 + 3 + 5000 + 1));
    EXPECT_TRUE(std::regex_search(text.substr(0, 27), line)) << text.substr(0, 27);
    EXPECT_EQ(text.substr(24, 20), " : Login Successful\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("before"), std::string::npos);
    EXPECT_EQ(text.find("after"), std::string::npos);

    // A later run keeps the earlier run's lines and starts under its header.
    ASSERT_TRUE(OpenRunLog(dir.path()));
    WriteRunLog("second");
    CloseRunLog();
    const std::string both = test::ReadBytes(dir.path() / kRunLogName);
    // An empty line separates the runs, hence the extra 1 in the offsets below.
    ASSERT_EQ(both.substr(0, firstRun.size() + 1), firstRun + "\n");
    EXPECT_EQ(both.substr(firstRun.size() + 1 + 24, header.size()), header);
    EXPECT_TRUE(both.ends_with(" : second\n")) << both;
    EXPECT_FALSE(OpenRunLog(dir.path() / "missing"));
    EXPECT_FALSE(RunLogIsOpen());
}

TEST(RunLog, StampIsEnglishWhateverTheLocale)
{
    std::setlocale(LC_TIME, "tr_TR.UTF-8"); // when present
    // The expected texts are UTC times, so the zone is fixed before any stamp is made.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(RunLogTimeStamp(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(RunLogTimeStamp(1797154579), "Sun Dec 13 09:36:19 2026");
    std::setlocale(LC_TIME, "C");
}

} // namespace
} // namespace zembrik
