// The result files' names: what the runs write is what a claim journal may
// name, and nothing else passes for one.

#include "common/result_record_name.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

TEST(ResultRecordName, TheRunsNamesAndOnlyThemAreRecognised)
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 10;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(ResultRecordFileName(kResultRecordHead, t), "TaramaSonucu_20260301100509.txt");
    EXPECT_EQ(ResultRecordFileName(kResultRecordHead, t, 12), "TaramaSonucu_20260301100509_12.txt");
    for (int serial : {1, 2, 9, 10, 4711})
        EXPECT_TRUE(IsResultRecordFileName(ResultRecordFileName(kResultRecordHead, t, serial))) << serial;
    const char* others[] = {
        "TaramaSonucu_duzeltilmeli_20260301100509.txt",
        "TaramaSonucu_d\xC3\xBCzeltilmeli_20260301100509.txt",
        "TaramaSonucu_2026030110050.txt",
        "TaramaSonucu_202603011005091.txt",
        "TaramaSonucu_20260301100509_.txt",
        "TaramaSonucu_20260301100509_1.txt",
        "TaramaSonucu_20260301100509_02.txt",
        "TaramaSonucu_20260301100509_1234567890.txt",
        "TaramaSonucu_20260301100509.txt.txt",
        "TaramaSonucu_2026030110050x.txt",
        "TaramaSonucu_20260301100509.TXT",
        "xTaramaSonucu_20260301100509.txt",
        "notes.txt",
        "result.txt",
        "",
    };
    for (const char* name : others) EXPECT_FALSE(IsResultRecordFileName(name)) << name;
}

} // namespace
} // namespace zembrik
