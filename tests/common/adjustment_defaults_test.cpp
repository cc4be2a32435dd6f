/*
 * Checks the table that ties the ints of the settings record to their keys, and the defaults taken
 * from it. One test compares table order with memory layout. The other fills a record with a
 * marker, applies the defaults of one file at a time and looks for both changed and untouched
 * fields, then checks the combined defaults.
 */
#include "common/adjustment_defaults.h"

#include <zembrik/zembrik_web_engine.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace zembrik {
namespace {

using Defaults = std::map<std::string, int>;

// The values a missing file puts in place, by key, as the settings files
// name them; the three that a missing file leaves alone are not here.
const Defaults kProgramFile = {
    {"BrightRulerPosBase", 25},
    {"BrightRulerPos", 50},
    {"SuccReadCount", 2},
    {"DupDifference", 10},
    {"MinThMultPos", 90},
    {"AllowMaxStudentSent", 150},
    {"EmptyStdDevTh", 80},
    {"MaxInitialPlotCount", 12000},
    {"DebugMode", 0},
    {"AllowPercentageNets", 0},
    {"topicTreeShowLevelStudents", 4},
    {"topicTreeShowLevelOthers", 7},
    {"subsectTreeShowLevelStudents", 1},
    {"subsectTreeShowLevelOthers", 1},
    {"showSubsects", 1},
    {"showStudentOrders", 1},
    {"showClassSchoolSuccess", 1},
    {"showGraphics", 1},
    {"showSubjectAnalysis", 1},
    {"orderCalcMethod", 0},
};
// No key is in both maps, so each file's defaults must leave the other file's fields as they were.
const Defaults kScannerFile = {
    {"ScannerBrightRulerPos", 50}, {"ScannerBrightRulerPosBase", 27},
    {"ScannerDupDifference", 43},  {"ScannerKValue", 47},
    {"scannerFileK", 110},         {"OpenEndedKVal", 20},
};

TEST(AdjustmentDefaults, EveryValueOfTheRecordOnceInItsOrder)
{
    constexpr auto table = AdjustmentDefaults<ADJUSTMENT_INFO>();
    ADJUSTMENT_INFO probe{};
    const auto* base = reinterpret_cast<const char*>(&probe);
    std::set<std::string> keys;
    // Entry i must sit i ints into the record: with four-byte ints, entry 2 belongs at byte 8. A
    // field inserted in the record but not in the table shifts the later offsets and fails here.
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The i-th entry names the i-th int of the record.
        const auto* at = reinterpret_cast<const char*>(&(probe.*table[i].field));
        EXPECT_EQ(static_cast<std::size_t>(at - base), i * sizeof(int)) << table[i].key;
        EXPECT_TRUE(keys.insert(table[i].key).second) << table[i].key;
    }
}

TEST(AdjustmentDefaults, EachFileSetsItsOwnValuesAndLeavesTheRestAlone)
{
    ADJUSTMENT_INFO marked;
    // Every byte becomes 0x7F, so a four-byte int reads 2139062143, which is no default. Zero
    // would not do as a marker, because DebugMode and others default to 0.
    std::memset(&marked, 0x7F, sizeof marked);
    const int mark = marked.DebugMode;

    for (AdjustmentFile file : {AdjustmentFile::Adjustments, AdjustmentFile::ScannerAdjustments}) {
        const Defaults& expected = file == AdjustmentFile::Adjustments ? kProgramFile : kScannerFile;
        // Starts from the marker again, so values set for the first file cannot pass as set for
        // the second.
        ADJUSTMENT_INFO info = marked;
        SetAdjustmentDefaults(info, file);
        for (const auto& d : AdjustmentDefaults<ADJUSTMENT_INFO>()) {
            SCOPED_TRACE(d.key);
            auto it = expected.find(d.key);
            if (it != expected.end())
                EXPECT_EQ(info.*d.field, it->second);
            else
                EXPECT_EQ(info.*d.field, mark);
        }
    }

    // Both files' defaults come together here, 12000 from one and 20 from the other, and the three
    // fields that neither file sets are 0.
    const ADJUSTMENT_INFO all = DefaultAdjustments<ADJUSTMENT_INFO>();
    EXPECT_EQ(all.UseMySchoolInfo, 0);
    EXPECT_EQ(all.formsEconoXDelta, 0);
    EXPECT_EQ(all.formsEconoYDelta, 0);
    EXPECT_EQ(all.MaxInitialPlotCount, 12000);
    EXPECT_EQ(all.OpenEndedKVal, 20);
}

} // namespace
} // namespace zembrik
