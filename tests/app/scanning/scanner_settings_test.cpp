// The scanner-side adjustments and the PDF shift of the printed marks.

#include "scanning/pdf_shift.h"
#include "scanning/scanner_adjustments.h"

#include "model/utf.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <vector>

namespace zembrik {
namespace {

TEST(PdfShift, TextAndValue)
{
    struct Case {
        const char16_t* text;
        int stored;
        const char16_t* shown;
    } cases[] = {
        {u"-11.5", -1150, u"-11.5"}, {u"2.349", 234, u"2.3"},   {u"0", 0, u"0.0"},        {u"abc", 0, u"0.0"},
        {u"1,5", 0, u"0.0"},         {u"", 0, u"0.0"},          {u" 3.25 ", 325, u"3.2"}, {u"+1.5", 150, u"1.5"},
        {u"1e3", 0, u"0.0"},         {u"-0.999", -99, u"-1.0"},
    };
    for (const Case& c : cases) {
        const int stored = ShiftFromText(c.text);
        EXPECT_EQ(stored, c.stored) << Utf16ToUtf8(c.text);
        EXPECT_EQ(ShiftText(stored), c.shown) << Utf16ToUtf8(c.text);
    }
}

TEST(PdfShift, TurkishLocaleKeepsThePoint)
{
    // Qt's locale and, where the system has it, the C library's.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const char* c = std::setlocale(LC_ALL, "tr_TR.UTF-8");
    EXPECT_EQ(ShiftFromText(u"-11.5"), -1150);
    EXPECT_EQ(ShiftText(-1150), u"-11.5");
    if (c != nullptr) std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
}

TEST(PdfShift, EditKeepsDigitsPointAndMinus)
{
    struct Case {
        const char16_t* typed;
        const char16_t* kept;
    } cases[] = {{u"1a", u"1"}, {u"1", u"1"}, {u"-", u"-"}, {u"1.", u"1."}, {u"", u""}, {u"2,", u"2"}};
    for (const Case& c : cases) EXPECT_EQ(FilterShiftText(c.typed), c.kept);
}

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
    ScannerAdjustments failing(host);
    failing.ScannerKValBarChange(3);
    EXPECT_FALSE(failing.SaveScannerAdjustBtnClick());
    EXPECT_TRUE(failing.saveEnabled);
}

} // namespace
} // namespace zembrik
