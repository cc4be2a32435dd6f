// The scanner-side adjustments.

#include "scanning/scanner_adjustments.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zembrik {
namespace {

// Fixture and tests for how scanner adjustment changes reach two copies of the settings: the
// program's own and the engine's. The host callbacks stand in for the engine and the settings
// file. Work meant for the engine is queued in held, so a test sees the program's copy change at
// once and the engine's only after RunHeld.
class ScannerAdjust : public ::testing::Test {
protected:
    ScannerAdjust()
    {
        values.ScannerBrightRulerPos = 50;
        values.ScannerKValue = 47;
        values.formsEconoXDelta = -1150;
        values.formsEconoYDelta = 30;
        engine.ScannerDupDifference = 99; // a field only the engine changed
        host.values = &values;
        // Returns a copy, so a change to it reaches engine only through setEngine, which counts
        // the write.
        host.getEngine = [this] { return engine; };
        host.setEngine = [this](const AdjustmentInfo& a) {
            engine = a;
            ++sets;
        };
        host.withEngine = [this](std::function<void()> call) { held.push_back(std::move(call)); };
        host.save = [this](const AdjustmentInfo& a) {
            saved.push_back(a);
            return true;
        };
    }
    void RunHeld()
    {
        // A held call must not queue another one: push_back could reallocate the vector during
        // this loop.
        for (auto& call : held) call();
        held.clear();
    }

    AdjustmentInfo values{};
    AdjustmentInfo engine{};
    std::vector<std::function<void()>> held;
    std::vector<AdjustmentInfo> saved;
    int sets = 0;
    ScannerAdjustmentHost host;
};

TEST_F(ScannerAdjust, BarsPassThroughTheEnginesValuesWhenTheJobAllows)
{
    ScannerAdjustments a(host);
    a.MinimumScannerDeltaChange(50); // the stored value: only the label
    EXPECT_EQ(a.brightnessLabel, "(50)");
    EXPECT_FALSE(a.saveEnabled);
    EXPECT_TRUE(held.empty());

    // 61 differs from the stored 50, so this takes the full path: label, program's copy, save
    // button and a held engine write.
    a.MinimumScannerDeltaChange(61);
    a.ScannerKValBarChange(-20);
    EXPECT_EQ(a.brightnessLabel, "(61)");
    EXPECT_TRUE(a.saveEnabled);
    EXPECT_EQ(values.ScannerBrightRulerPos, 61);
    EXPECT_EQ(values.ScannerKValue, -20);
    EXPECT_EQ(sets, 0) << "held until the running job ends";
    RunHeld();
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(engine.ScannerBrightRulerPos, 61);
    EXPECT_EQ(engine.ScannerKValue, -20);
    // The program's copy was never given the 99, so handing it over whole here would have lost
    // that value.
    EXPECT_EQ(engine.ScannerDupDifference, 99) << "the engine's own field survives";
}

TEST_F(ScannerAdjust, SaveAndResetHandTheProgramsCopyOver)
{
    ScannerAdjustments a(host);
    a.ScannerKValBarChange(10);
    ASSERT_TRUE(a.SaveScannerAdjustBtnClick());
    EXPECT_FALSE(a.saveEnabled);
    ASSERT_EQ(saved.size(), 1u);
    RunHeld();
    EXPECT_EQ(engine.ScannerDupDifference, values.ScannerDupDifference) << "the whole copy goes over";

    ASSERT_TRUE(a.ResetAdjScannerBtnClick());
    // Refers into saved, so it holds only until another element is pushed.
    const AdjustmentInfo& s = saved.back();
    EXPECT_EQ(s.ScannerBrightRulerPos, 50);
    EXPECT_EQ(s.ScannerBrightRulerPosBase, 23);
    EXPECT_EQ(s.ScannerDupDifference, 50);
    EXPECT_EQ(s.ScannerKValue, 50);
    EXPECT_EQ(s.scannerFileK, 85);
    EXPECT_EQ(s.OpenEndedKVal, 20);
    EXPECT_EQ(s.formsEconoXDelta, -1150) << "the PDF shift stays";
    EXPECT_EQ(s.formsEconoYDelta, 30);
    EXPECT_EQ(a.brightnessLabel, "(50)");
    EXPECT_FALSE(a.saveEnabled);

    // A file that cannot be written keeps the button enabled.
    host.save = [](const AdjustmentInfo&) { return false; };
    // Built after host.save is replaced, so the failing callback is in place from the start.
    ScannerAdjustments failing(host);
    failing.ScannerKValBarChange(3);
    EXPECT_FALSE(failing.SaveScannerAdjustBtnClick());
    EXPECT_TRUE(failing.saveEnabled);
}

} // namespace
} // namespace zembrik
