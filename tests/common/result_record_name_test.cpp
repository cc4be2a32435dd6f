// The result files' names: what the runs write is what a claim journal may
// name, and nothing else passes for one.

#include "common/result_record_name.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zembrik {
namespace {

TEST(ResultRecordName, TheRunsNamesAndOnlyThemAreRecognised)
{
    // The names the runs give, at any second and serial, are recognised.
    for (const std::time_t when : {std::time_t{0}, std::time_t{1772359509}, std::time_t{4102444799}}) {
        std::tm t{};
        ASSERT_NE(gmtime_r(&when, &t), nullptr);
        for (int serial : {1, 2, 9, 10, 4711})
            EXPECT_TRUE(IsResultRecordFileName(ResultRecordFileName(kResultRecordHead, t, serial)))
                << when << " " << serial;
    }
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
