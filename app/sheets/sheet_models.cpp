/*
 * Holds the fixed table of printable models and derives the settings of a run from a model's code.
 * The entry number finds a model; its code, which several models share, then selects fonts, page
 * format, batch size and caption, partly through two groupings, school and stacked. The remaining
 * functions work out batches, file names, session buttons and PDF measures, and check that a
 * picture can hold the mark frame.
 */
#include "sheets/sheet_models.h"

#include "model/file_names.h"

#include <cmath>
#include <cstdio>

namespace zembrik {

namespace {
constexpr SheetRect kFrameD{82, 338, 2317, 2898};
constexpr SheetRect kFrameC{0, 0, 2146, 1233};

// Keep the rows in entry order without gaps, since FindSheetModel indexes by entry - 1. Codes
// repeat: the rows with code 'D' share one frame and are told apart by layoutNo.
constexpr std::array<SheetModel, kSheetModelCount> kModels{{
    {1, 'D', "1-3_6_1_A4P_300dpi.jpg", kFrameD, 1},
    {2, 'C', "1-3_6_1_300dpi.jpg", kFrameC, 0},
    {3, '/', "ZMB-C40_300dpi.jpg", {51, 583, 1645, 1452}, 0},
    {4, 23, "ZMB-C15YT_300dpi.jpg", {0, 0, 908, 595}, 0},
    {5, 30, "ZMB-C15DTT_300dpi.jpg", {0, 0, 1647, 757}, 0},
    {6, 'D', "EU2_4_1_A4P_300dpi.jpg", kFrameD, 2},
    {7, 'D', "SEU2_3_1_A4P_300dpi.jpg", kFrameD, 3},
    {8, 'D', "EU3_5_1_A4P_300dpi.jpg", kFrameD, 4},
    {9, 'D', "SEU3_4_1_A4P_300dpi.jpg", kFrameD, 5},
    {10, 'D', "4-8_6_1_A4P_300dpi.jpg", kFrameD, 6},
    {11, 'C', "4-8_6_1_300dpi.jpg", kFrameC, 0},
    {12, 27, "ZMBD40_grid.jpg", {51, 582, 1645, 1452}, 0},
    {13, 19, "ZMBD20_grid.jpg", {51, 702, 1645, 796}, 0},
    {14, 17, "ZMB-D20YT_300dpi.jpg", {0, 0, 1049, 595}, 0},
    {15, 29, "ZMB-D20DTT_300dpi.jpg", {0, 0, 1647, 757}, 0},
    {16, 'B', "ZMB-D10DTT_300dpi.jpg", {0, 0, 1143, 757}, 0},
    {17, 'D', "HB4_6_1_A4P_300dpi.jpg", kFrameD, 7},
    {18, 'D', "EU4_6_1_A4P_300dpi.jpg", kFrameD, 8},
    {19, 'D', "SEU4_4_1_A4P_300dpi.jpg", kFrameD, 9},
    {20, 'D', "SDT5-8_1_1_A4P_300dpi.jpg", kFrameD, 10},
    {21, '@', "TYT9-12_4_2_A4L_300dpi.jpg", {81, 209, 2316, 3100}, 12},
    {22, '4', "TYT9-12_4_2_300dpi.jpg", {0, 0, 1558, 2171}, 0},
    {23, 'D', "9-12_6_1_A4P_300dpi.jpg", kFrameD, 11},
    {24, 'C', "9-12_6_1_300dpi.jpg", kFrameC, 0},
    {25, '$', "ZMB-E50_300dpi.jpg", {50, 706, 1649, 1370}, 0},
    {26, '6', "ZMB-E50YT_300dpi.jpg", {0, 0, 2099, 595}, 0},
    {27, 26, "ZMB-E30YT_300dpi.jpg", {0, 0, 1399, 595}, 0},
    {28, 24, "ZMB-E20YT_300dpi.jpg", {0, 0, 1049, 595}, 0},
    {29, 21, "ZMB-E20_300dpi.jpg", {49, 702, 1649, 1045}, 0},
}};
} // namespace

const std::array<SheetModel, kSheetModelCount>& SheetModels() { return kModels; }

const SheetModel* FindSheetModel(int entry)
{
    if (entry < 1 || entry > kSheetModelCount) return nullptr;
    return &kModels[static_cast<std::size_t>(entry - 1)];
}

bool IsSchoolModel(int code) { return code == '@' || code == 'D'; }

SheetFontSizes FontSizesFor(int code)
{
    if (IsSchoolModel(code)) return {26, 22, 38, 18};
    return {32, 30, 46, 20};
}

bool IsStackedModel(int code)
{
    switch (code) {
    case 'C':
    case 'B':
    case '6':
    case 17:
    case 23:
    case 24:
    case 26:
    case 29:
    case 30:
        return true;
    default:
        return false;
    }
}

bool HasSheetCaption(int code) { return IsStackedModel(code) || code == '4'; }

// The first number is the height, so {210, 297} lies landscape. Stacked models stay upright even
// with two sheets to a page, as those go one below the other.
SheetPageFormat PageFormatFor(int code, bool doublePP)
{
    if (doublePP) {
        if (IsStackedModel(code)) return {297, 210, 5, 10, 5, 5};
        if (code == '4') return {210, 297, 0, 10, 5, 5};
        return {210, 297, 0, 0, 0, 0};
    }
    if (code == '@') return {210, 297, 0, 0, 0, 0};
    if (code == 'D') return {297, 210, 0, 0, 0, 0};
    return {297, 210, 5, 10, 5, 5};
}

int BatchSizeFor(int code) { return IsSchoolModel(code) ? 25 : 100; }

int BatchCount(int n, int batchSize)
{
    // A batch size of zero must not reach the division. Otherwise 51 students at 25 a file give
    // (51 + 24) / 25 = 3, and 50 give 74 / 25 = 2.
    if (n <= 0 || batchSize <= 0) return 0;
    return (n + batchSize - 1) / batchSize;
}

std::string BatchFileStem(std::string_view prefixUtf8, const RunMoment& at, int batch)
{
    char tail[64];
    std::snprintf(tail, sizeof tail, "%04d%02d%02d_%02d%02d%02d_B%d", at.year, at.month, at.day, at.hour, at.minute,
                  at.second, batch);
    std::string stem = prefixUtf8.empty() ? std::string() : CleanFileNamePart(prefixUtf8, 80);
    return stem + tail;
}

std::bitset<6> EnabledSessionButtons(int sections, int ssnCnt)
{
    std::bitset<6> on; // bit 1 = SecondSession ... bit 5 = SixthSession
    if (sections < 1 || sections > 6) return on;
    switch (ssnCnt) {
    case 0:
        if (sections == 1) on.set(1);
        break;
    case 1:
        if (sections >= 5) on.set(1).set(2);
        break;
    case 2:
        // Four sections set bits 1 to 3, the second to fourth session; with fewer than four the
        // loop does not start.
        for (int k = 1; sections >= 4 && k < sections; ++k) on.set(static_cast<std::size_t>(k));
        break;
    case 3:
        if (sections >= 2) on.set(1);
        break;
    default:
        break;
    }
    return on;
}

int EconoShiftPoints(int hundredthsMm)
{
    // 100 hundredths are 1 mm, or 2.83 points, cut to 2. The cut goes toward zero, so -100 gives
    // -2.
    return static_cast<int>(std::trunc(hundredthsMm * 0.01 / 0.35277777777777775));
}

// The double nearest 0.24 lies below it; its product with the width is
// taken in extended precision, so multiples of 25 pixels lose a point.
int SheetWidthPoints(int pixelWidth)
{
    // 2480 pixels give 595.2, cut to 595; 2500 give 599, not 600, where long double is wider than
    // double.
    return static_cast<int>(std::trunc(static_cast<long double>(0.24) * pixelWidth));
}

bool PictureHoldsFrame(int width, int height, const SheetRect& frame, double scale)
{
    // A picture may fall one pixel short: the frame {82, 338, 2317, 2898} at scale 1 ends at 2399
    // by 3236, so 2398 by 3235 still passes, and so does 3235 by 2398.
    const double right = (frame.left + frame.width) * scale, bottom = (frame.top + frame.height) * scale;
    const auto fits = [&](int w, int h) { return right <= w + 1 && bottom <= h + 1; };
    return width > 0 && height > 0 && (fits(width, height) || fits(height, width));
}

} // namespace zembrik
