/*
 * Pins the sheet model table and the small functions that turn a model code, a count or a time
 * into page formats, font sizes, batches, file names, session buttons and points. The tests share
 * no state and can run in any order. Most walk a list of literal rows and send each row through
 * one function, with the row's inputs in the failure text. Where a row looks a model up, the
 * pointer is asserted first, because a null one would crash the checks after it.
 */
#include "sheets/sheet_models.h"

#include <gtest/gtest.h>

#include <set>

namespace zembrik {
namespace {

TEST(SheetModels, TableHoldsEveryEntryWithItsCodePictureFrameAndLayout)
{
    struct Row {
        int entry, code;
        const char* picture;
        SheetRect frame;
        int layout;
    };
    // The entry number, not the code, picks the row: entries 1, 7 and 23 share the code 'D' and
    // the same frame, and differ in picture and layout number (1, 3 and 11).
    const Row rows[] = {
        {1, 'D', "1-3_6_1_A4P_300dpi.jpg", {82, 338, 2317, 2898}, 1},
        {3, '/', "ZMB-C40_300dpi.jpg", {51, 583, 1645, 1452}, 0},
        {7, 'D', "SEU2_3_1_A4P_300dpi.jpg", {82, 338, 2317, 2898}, 3},
        {12, 27, "ZMBD40_grid.jpg", {51, 582, 1645, 1452}, 0},
        {16, 'B', "ZMB-D10DTT_300dpi.jpg", {0, 0, 1143, 757}, 0},
        {21, '@', "TYT9-12_4_2_A4L_300dpi.jpg", {81, 209, 2316, 3100}, 12},
        {22, '4', "TYT9-12_4_2_300dpi.jpg", {0, 0, 1558, 2171}, 0},
        {23, 'D', "9-12_6_1_A4P_300dpi.jpg", {82, 338, 2317, 2898}, 11},
        {25, '$', "ZMB-E50_300dpi.jpg", {50, 706, 1649, 1370}, 0},
        {29, 21, "ZMB-E20_300dpi.jpg", {49, 702, 1649, 1045}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        const SheetModel* m = FindSheetModel(row.entry);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->entry, row.entry);
        EXPECT_EQ(m->code, row.code);
        EXPECT_STREQ(m->picture, row.picture);
        EXPECT_EQ(m->frame, row.frame);
        EXPECT_EQ(m->layoutNo, row.layout);
    }
    // Both ends of the range are probed: entry 29 is found above, while 0 and 30, the neighbours
    // of the valid numbers, give null.
    for (int entry : {-1, 0, 30, 31}) EXPECT_EQ(FindSheetModel(entry), nullptr) << entry;
}

TEST(SheetModels, SchoolModelsCarryLayoutsOneToTwelveEachOnceOthersZero)
{
    std::set<int> layouts;
    std::set<std::string> pictures;
    for (const SheetModel& m : SheetModels()) {
        pictures.insert(m.picture);
        if (IsSchoolModel(m.code)) {
            // insert reports false for a number already seen. No repeats, a range of 1 to 12 and a
            // final count of 12 together prove that each layout number occurs exactly once.
            EXPECT_TRUE(layouts.insert(m.layoutNo).second) << m.entry;
            EXPECT_GE(m.layoutNo, 1);
            EXPECT_LE(m.layoutNo, 12);
        } else {
            EXPECT_EQ(m.layoutNo, 0) << m.entry;
        }
    }
    EXPECT_EQ(layouts.size(), 12u);
    // The set drops repeats, so two models sharing a picture would leave fewer than 29 names.
    EXPECT_EQ(pictures.size(), 29u);
}

TEST(SheetModels, FontSizesBySchoolModelOrNot)
{
    for (int code : {int{'@'}, int{'D'}}) {
        const SheetFontSizes f = FontSizesFor(code);
        EXPECT_EQ(f.HeaderFontSize, 26);
        EXPECT_EQ(f.DigitFontSize, 22);
        EXPECT_EQ(f.LargeFontSize, 38);
        EXPECT_EQ(f.SmallFontSize, 18);
    }
    // The element type is spelled out because char and int values are mixed here, and a plain
    // braced list of both would not compile.
    for (int code : std::initializer_list<int>{'C', '4', 17, 27}) {
        const SheetFontSizes f = FontSizesFor(code);
        EXPECT_EQ(f.HeaderFontSize, 32);
        EXPECT_EQ(f.DigitFontSize, 30);
        EXPECT_EQ(f.LargeFontSize, 46);
        EXPECT_EQ(f.SmallFontSize, 20);
    }
}

TEST(SheetModels, PageTableByLayoutAndModel)
{
    struct Row {
        int code;
        bool doublePP;
        SheetPageFormat page;
    };
    // The code '4' is where doublePP matters in these rows: it turns 297 by 210 into 210 by 297
    // and the number after them from 5 to 0. 'C' keeps one format either way.
    const Row rows[] = {
        {'C', true, {297, 210, 5, 10, 5, 5}},  {30, true, {297, 210, 5, 10, 5, 5}},
        {'4', true, {210, 297, 0, 10, 5, 5}},  {'/', true, {210, 297, 0, 0, 0, 0}},
        {21, true, {210, 297, 0, 0, 0, 0}},    {'@', false, {210, 297, 0, 0, 0, 0}},
        {'D', false, {297, 210, 0, 0, 0, 0}},  {'C', false, {297, 210, 5, 10, 5, 5}},
        {'4', false, {297, 210, 5, 10, 5, 5}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PageFormatFor(row.code, row.doublePP), row.page) << row.code << " " << row.doublePP;
}

TEST(SheetModels, BatchesOfHundredOrTwentyFive)
{
    EXPECT_EQ(BatchSizeFor('D'), 25);
    EXPECT_EQ(BatchSizeFor('@'), 25);
    EXPECT_EQ(BatchSizeFor('C'), 100);
    struct Row {
        int n, size, files;
    };
    // The count rounds up, so 101 sheets in batches of 100 need 2 files while 100 need 1. Zero and
    // negative counts give no file.
    for (const Row& r : {Row{250, 100, 3}, Row{100, 100, 1}, Row{101, 100, 2}, Row{1, 100, 1}, Row{26, 25, 2},
                         Row{40, 25, 2}, Row{1500, 25, 60}, Row{0, 25, 0}, Row{-3, 25, 0}})
        EXPECT_EQ(BatchCount(r.n, r.size), r.files) << r.n << "/" << r.size;
}

TEST(SheetModels, FileNamesCarryTheRunsMomentAndBatch)
{
    // One-digit parts of the time are padded to two places, so 9:05:04 becomes 090504 and names
    // sort by time. The batch number is not padded.
    const RunMoment at{2026, 3, 7, 9, 5, 4};
    EXPECT_EQ(BatchFileStem("Formlar_", at, 1), "Formlar_20260307_090504_B1");
    EXPECT_EQ(BatchFileStem("Formlar_", at, 12), "Formlar_20260307_090504_B12");
    EXPECT_EQ(BatchFileStem("", at, 2), "20260307_090504_B2");
    // A prefix from the language file never leaves the log folder.
    const std::string cleaned = BatchFileStem("../../etc/x", at, 1);
    EXPECT_EQ(cleaned.find('/'), std::string::npos);
    EXPECT_NE(cleaned.rfind("20260307_090504_B1"), std::string::npos);
    EXPECT_FALSE(cleaned.starts_with("."));
}

TEST(SheetModels, SessionButtonsBySectionsAndLayoutCode)
{
    // Bits 1 to 5 stand for SecondSession to SixthSession.
    struct Row {
        int sections, code;
        const char* on;
    };
    // The bit text starts with the highest bit, so the rightmost character is bit 0, which stays
    // clear in these rows. With code 2, four sections give 001110: bits 1 to 3, the second to
    // fourth sessions.
    const Row rows[] = {
        {1, 0, "000010"}, {1, 3, "000000"}, {2, 3, "000010"}, {4, 2, "001110"}, {5, 2, "011110"},
        {6, 2, "111110"}, {5, 1, "000110"}, {6, 1, "000110"}, {4, 1, "000000"}, {3, 3, "000010"},
        {7, 2, "000000"}, {0, 0, "000000"}, {6, 4, "000000"}, {2, 0, "000000"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EnabledSessionButtons(r.sections, r.code).to_string(), r.on) << r.sections << "/" << r.code;
}

TEST(SheetModels, PointConversionsTruncate)
{
    // The fraction is cut towards zero, for negative shifts as well.
    EXPECT_EQ(EconoShiftPoints(-1150), -32);
    EXPECT_EQ(EconoShiftPoints(235), 6);
    EXPECT_EQ(EconoShiftPoints(0), 0);
    EXPECT_EQ(SheetWidthPoints(2480), 595);
    // A plain 72 points per 300 pixels would give exactly 600 here. The four widths instead fit
    // width * 595 / 2480 with the fraction cut: 2500 gives 599.8 and so 599.
    EXPECT_EQ(SheetWidthPoints(2500), 599);
    EXPECT_EQ(SheetWidthPoints(1754), 420);
    EXPECT_EQ(SheetWidthPoints(3508), 841);
}

TEST(SheetModels, CaptionedModels)
{
    for (int code : std::initializer_list<int>{'C', 'B', '6', 17, 23, 24, 26, 29, 30}) {
        EXPECT_TRUE(IsStackedModel(code)) << code;
        EXPECT_TRUE(HasSheetCaption(code)) << code;
    }
    // '4' has a caption without being stacked, so one answer cannot stand in for the other.
    EXPECT_FALSE(IsStackedModel('4'));
    EXPECT_TRUE(HasSheetCaption('4'));
    for (int code : std::initializer_list<int>{'D', '@', '/', 19, 21, 27, '$'})
        EXPECT_FALSE(HasSheetCaption(code)) << code;
}

} // namespace
} // namespace zembrik
