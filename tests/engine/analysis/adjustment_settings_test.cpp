/*
 * Checks how AdjustmentSettings fills its integers, its images folder and the factor scannerK()
 * from built-in defaults, two XML files and setInfo. The tests write the files under db in a
 * temporary working directory, call readFiles and compare the values. Each file has its own keys,
 * so a key placed in the wrong file has no effect. A missing file or an unreadable value leaves
 * the defaults in place; bad values and a malformed file are reported on stderr, a missing file is
 * not.
 */
#include "analysis/adjustment_settings.h"
#include "engine/support/tmt_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

using namespace zembrik::engine;
using zembrik::test::TempWorkDir;
using zembrik::test::writeText;

namespace {

std::string settingsFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Ayarlar>\n" + body + "</Ayarlar>\n";
}

// Sends std::cerr into a buffer for as long as it lives, then puts the old stream buffer back, so
// that later output does not go to a destroyed one. It has to exist before the call whose messages
// are wanted.
class CaptureStderr {
public:
    CaptureStderr() : old_(std::cerr.rdbuf(buffer_.rdbuf())) {}
    ~CaptureStderr() { std::cerr.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    // Declared before old_, because members are built in this order and the initialiser of old_
    // already uses this buffer.
    std::stringstream buffer_;
    std::streambuf* old_;
};

} // namespace

TEST(AdjustmentSettings, StartsFromTheProgramDefaults)
{
    const AdjustmentSettings s;
    const ADJUSTMENT_INFO& i = s.info();
    EXPECT_EQ(i.BrightRulerPosBase, 25);
    EXPECT_EQ(i.BrightRulerPos, 50);
    EXPECT_EQ(i.ScannerDupDifference, 43);
    EXPECT_EQ(i.ScannerKValue, 47);
    EXPECT_EQ(i.MaxInitialPlotCount, 12000);
    EXPECT_EQ(i.subsectTreeShowLevelOthers, 1);
    EXPECT_EQ(i.scannerFileK, 110);
    EXPECT_EQ(i.OpenEndedKVal, 20);
    EXPECT_EQ(i.UseMySchoolInfo, 0);
    // The factor is 1.34 less a hundredth of ScannerKValue: 1.34 - 47 / 100 = 0.87.
    EXPECT_NEAR(s.scannerK(), 1.34 - 0.47, 1e-12);
}

TEST(AdjustmentSettings, ReadsEachFileByItsOwnKeys)
{
    TempWorkDir dir;
    writeText("db/ScannerAdjustments.xml",
              settingsFile("\t<ScannerBrightRulerPos>61</ScannerBrightRulerPos>\n"
                           "\t<ScannerKValue>34</ScannerKValue>\n"
                           "\t<ScannerImagesDir>/home/okul/scanned</ScannerImagesDir>\n"
                           "\t<OpenEndedKVal> 12</OpenEndedKVal>\n"
                           "\t<scannerFileK>12abc</scannerFileK>\n"
                           "\t<BrightRulerPos>99</BrightRulerPos>\n" // not a key of this file
                           "\t<ScannerDupDifference>1</ScannerDupDifference>\n"
                           "\t<ScannerDupDifference>2</ScannerDupDifference>\n"));
    writeText("db/Adjustments.xml",
              settingsFile("\t<BrightRulerPos>-7</BrightRulerPos>\n"
                           "\t<EmptyStdDevTh>+80</EmptyStdDevTh>\n"
                           "\t<subsectTreeShowLevelOthers>9</subsectTreeShowLevelOthers>\n"
                           "\t<ScannerKValue>5</ScannerKValue>\n" // not a key of this file
                           "\t<orderCalcMethod>3</orderCalcMethod>\n"));
    AdjustmentSettings s;
    s.readFiles("db");
    const ADJUSTMENT_INFO& i = s.info();
    EXPECT_EQ(i.ScannerBrightRulerPos, 61);
    EXPECT_EQ(i.ScannerKValue, 34);
    EXPECT_DOUBLE_EQ(s.scannerK(), 1.0);
    EXPECT_EQ(s.imagesDir(), "/home/okul/scanned");
    // A leading blank is skipped, trailing letters end the number (12abc gives 12), and the last
    // of two equal keys wins.
    EXPECT_EQ(i.OpenEndedKVal, 12);
    EXPECT_EQ(i.scannerFileK, 12);
    EXPECT_EQ(i.ScannerDupDifference, 2);
    // Comes from Adjustments.xml; the 99 in the scanner file is ignored.
    EXPECT_EQ(i.BrightRulerPos, -7);
    EXPECT_EQ(i.EmptyStdDevTh, 80);
    EXPECT_EQ(i.orderCalcMethod, 3);
    EXPECT_EQ(i.subsectTreeShowLevelOthers, 1); // the engine does not read it
}

TEST(AdjustmentSettings, AMissingFileMeansItsDefaultsWithoutAWord)
{
    TempWorkDir dir;
    writeText("db/Adjustments.xml", settingsFile("\t<DupDifference>33</DupDifference>\n"));
    CaptureStderr err;
    AdjustmentSettings s;
    const FileResult r = s.readFiles("db");
    EXPECT_EQ(s.info().DupDifference, 33);
    EXPECT_EQ(s.info().ScannerKValue, 47); // default kept
    EXPECT_TRUE(r);
    EXPECT_EQ(err.text(), "");
}

TEST(AdjustmentSettings, BadNumbersKeepTheirDefaultsAndAreReported)
{
    TempWorkDir dir;
    writeText("db/ScannerAdjustments.xml", settingsFile("\t<ScannerKValue></ScannerKValue>\n"
                                                        "\t<scannerFileK>abc</scannerFileK>\n"
                                                        "\t<OpenEndedKVal>99999999999</OpenEndedKVal>\n"
                                                        "\t<ScannerDupDifference>40</ScannerDupDifference>\n"));
    writeText("db/Adjustments.xml", "<Ayarlar><DupDifference>1</Dup"); // malformed
    CaptureStderr err;
    AdjustmentSettings s;
    s.readFiles("db");
    EXPECT_EQ(s.info().ScannerKValue, 47);
    EXPECT_EQ(s.info().scannerFileK, 110);
    // 99999999999 does not fit a 32-bit int, so it counts as not a number.
    EXPECT_EQ(s.info().OpenEndedKVal, 20);
    EXPECT_EQ(s.info().ScannerDupDifference, 40);
    // The element was complete before the text broke off, yet nothing is taken from a malformed
    // file.
    EXPECT_EQ(s.info().DupDifference, 10);
    // Each bad value is named with its file and line.
    EXPECT_NE(err.text().find("db/ScannerAdjustments.xml:3: not a number: ScannerKValue"), std::string::npos)
        << err.text();
    EXPECT_NE(err.text().find("db/ScannerAdjustments.xml:5: not a number: OpenEndedKVal"), std::string::npos);
    EXPECT_NE(err.text().find("db/Adjustments.xml:1: Error loading file: "), std::string::npos);
}

TEST(AdjustmentSettings, SetInfoReplacesTheIntsAndTheFactorButNotTheFolder)
{
    TempWorkDir dir;
    writeText("db/ScannerAdjustments.xml", settingsFile("<ScannerImagesDir>scans</ScannerImagesDir>"));
    writeText("db/Adjustments.xml", settingsFile(""));
    AdjustmentSettings s;
    s.readFiles("db");
    ADJUSTMENT_INFO info{};
    info.ScannerKValue = 50;
    info.subsectTreeShowLevelOthers = 6;
    // Takes subsectTreeShowLevelOthers too, which readFiles skips, and works the factor out anew:
    // 1.34 - 0.50 = 0.84.
    s.setInfo(&info);
    ADJUSTMENT_INFO back{};
    EXPECT_EQ(s.copyInfo(&back), &back);
    EXPECT_EQ(back.ScannerKValue, 50);
    EXPECT_EQ(back.subsectTreeShowLevelOthers, 6);
    EXPECT_NEAR(s.scannerK(), 0.84, 1e-12);
    EXPECT_EQ(s.imagesDir(), "scans");
}
