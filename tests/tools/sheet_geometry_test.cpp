// The geometry model against the reader's way of laying out its grid.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "analysis/answer_keys.h"
#include "analysis/tracks.h"
#include "sheetgen/sheet_geometry.h"
#include "sheetgen/sheet_renderer.h"
#include "sheetgen/tmt_writer.h"
#include "support/temp_dir.h"

using namespace zembrik::sheetgen;

namespace {

// The reader's grid from four corner points (top-left, top-right, bottom-left, bottom-right of an
// upright sheet), worked out here on its own: returns a cell centre as fractions of its frame.
PagePoint readerFraction(const std::array<PagePoint, 4>& p, int column, int row)
{
    const double top = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    const double bottom = std::hypot(p[3].x - p[2].x, p[3].y - p[2].y);
    const double left = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
    const double right = std::hypot(p[3].x - p[1].x, p[3].y - p[1].y);
    const double h = (left + right) / 2, w = (top + bottom) / 2;
    const double r = 0.0149759181781124 * h;
    const double c = 0.0238526116314608 * w;
    const double firstRowY = p[0].y + 0.0418994326123594 * h;
    const double frameLeft = p[0].x - r;   // row marks sit one pitch left of the corner
    const double frameTop = firstRowY - r; // one pitch above the first row mark
    const double frameWidth = w + 2 * r;
    const double frameHeight = (firstRowY + 62 * r + r) - frameTop;
    const double x = p[2].x + (column - 1) * c; // column marks start at the left corner
    const double y = firstRowY + (row - 1) * r;
    return {(x - frameLeft) / frameWidth, (y - frameTop) / frameHeight};
}

} // namespace

TEST(ScannerGrid, CellCentresFollowTheGridCorners)
{
    // Six work-image pixels left of and below the reference corner squares.
    EXPECT_NEAR(scanner::kGridCorners[0].x, 231.0 - 6 * 2481.0 / 290, 1e-9);
    EXPECT_NEAR(scanner::kGridCorners[0].y, 68.0 + 6 * 3509.0 / 410, 1e-9);
    const PagePoint first = scanner::cellCentre(1, 1);
    EXPECT_DOUBLE_EQ(first.x, scanner::kGridCorners[0].x);
    EXPECT_NEAR(first.y, scanner::kGridCorners[0].y + 0.0418994326123594 * 3339.0, 1e-9);
    // Both pitches are about 1/6 inch at 300 dpi; the last column lands on the right squares.
    EXPECT_NEAR(scanner::columnPitch(), 50.09, 0.01);
    EXPECT_NEAR(scanner::rowPitch(), 50.00, 0.01);
    EXPECT_NEAR(scanner::cellCentre(43, 1).x, scanner::kGridCorners[1].x, 4.0);
    EXPECT_NEAR(scanner::cellCentre(1, 63).y, first.y + 62 * scanner::rowPitch(), 1e-9);
    EXPECT_LT(scanner::cellCentre(1, 63).y, scanner::kGridCorners[2].y - scanner::rowPitch());
}

TEST(ScannerGrid, FractionsMatchTheReadersGridOnPageAndWorkImage)
{
    const Layout base = baseLayout70();
    // Work image of the reader: the 150-dpi scan scaled to 290 x 410.
    std::array<PagePoint, 4> work{};
    for (int i = 0; i < 4; ++i)
        work[i] = {scanner::kGridCorners[i].x * 290.0 / 2481.0, scanner::kGridCorners[i].y * 410.0 / 3509.0};
    for (const auto& [column, row] :
         std::vector<std::pair<int, int>>{{1, 1}, {43, 1}, {1, 63}, {43, 63}, {22, 40}, {7, 9}}) {
        SCOPED_TRACE(testing::Message() << "cell " << column << "," << row);
        const Choice* c = base.findChoiceAtCell(column, row);
        ASSERT_NE(c, nullptr);
        const PagePoint page = readerFraction(scanner::kGridCorners, column, row);
        EXPECT_NEAR(c->centreX, page.x, 1e-12);
        EXPECT_NEAR(c->centreY, page.y, 1e-12);
        EXPECT_NEAR(c->centreY, row / 64.0, 1e-12);
        const PagePoint w = readerFraction(work, column, row);
        EXPECT_NEAR(c->centreX, w.x, 1e-3);
        EXPECT_NEAR(c->centreY, w.y, 1e-3);
    }
}

TEST(BaseLayout70, HasOneChoicePerGridCell)
{
    const Layout base = baseLayout70();
    EXPECT_EQ(base.keyNumber, 70);
    EXPECT_EQ(base.columnCount, 43);
    EXPECT_EQ(base.rowCount, 63);
    ASSERT_EQ(base.items.size(), 63u);
    EXPECT_EQ(base.choiceCount(), 63 * 43);
    std::set<std::pair<int, int>> cells;
    for (const Item& item : base.items)
        for (const Choice& c : item.choices) {
            EXPECT_EQ(c.itemNumber, item.number);
            EXPECT_EQ(c.gridY, item.number);
            EXPECT_GT(c.width, 0.0);
            EXPECT_LT(c.width, scanner::columnPitch() / scanner::readerFrame().width);
            EXPECT_LT(c.height, scanner::rowPitch() / scanner::readerFrame().height);
            cells.insert({c.gridX, c.gridY});
        }
    EXPECT_EQ(cells.size(), 63u * 43u);
    // Neighbouring cells one pitch apart in both directions.
    const Choice* a = base.findChoiceAtCell(10, 20);
    const Choice* b = base.findChoiceAtCell(11, 21);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR((b->centreX - a->centreX) * scanner::readerFrame().width, scanner::columnPitch(), 1e-9);
    EXPECT_NEAR((b->centreY - a->centreY) * scanner::readerFrame().height, scanner::rowPitch(), 1e-9);
}

TEST(ChoiceValueCode, FollowsTheReadersCodeTable)
{
    struct Case {
        const char* label;
        int type;
        int code;
    };
    const Case cases[] = {
        {"A", 3, 1},          {"B", 3, 2},  {"E", 3, 5},          {"7", 3, 13},  {"0", 5, 6},   {"9", 11, 15},
        {"A", 7, 16},         {"D", 7, 19}, {"1", 18, 25},        {"2", 18, 26}, {"A", 14, 31}, {"Z", 14, 59},
        {"\xC5\x9E", 14, 53}, {"Q", 14, 0}, {"\xC3\x87", 14, 34}, {"A", 12, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(choiceValueCode(c.label, c.type), c.code) << c.label << " type " << c.type;
}

TEST(SheetFields, CountsCellsAndCodes)
{
    const Layout f = sheet::fieldsLayout();
    EXPECT_EQ(f.questionCount, 120);
    EXPECT_EQ(f.numberCount, 4);
    std::map<int, int> itemsPerMode;
    std::set<std::pair<int, int>> cells;
    for (const Item& item : f.items) {
        ++itemsPerMode[item.mode];
        for (const Choice& c : item.choices) {
            EXPECT_TRUE(cells.insert({c.gridX, c.gridY}).second) << "cell used twice: " << c.gridX << "," << c.gridY;
            EXPECT_GE(c.gridX, 1);
            EXPECT_LE(c.gridX, 43);
            EXPECT_GE(c.gridY, 1);
            EXPECT_LE(c.gridY, 63);
            EXPECT_NE(c.valueCode, 0);
            // Geometry is that of the base layout's cell.
            double fx = 0, fy = 0;
            ASSERT_TRUE(relativeCellCentre(70, c.gridX, c.gridY, fx, fy));
            EXPECT_DOUBLE_EQ(c.centreX, fx);
            EXPECT_DOUBLE_EQ(c.centreY, fy);
            // No bubble near the timing frame's lines as printed: its box, with a margin of 8 px,
            // stays clear of each line.
            const cv::Rect2d e = scannerFrameEdges();
            const PagePoint p = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY));
            const double t = scanner::kFrameThickness, m = 8.0;
            const double x0 = p.x - scanner::kBubbleWidth / 2 - m, x1 = p.x + scanner::kBubbleWidth / 2 + m;
            const double y0 = p.y - scanner::kBubbleHeight / 2 - m, y1 = p.y + scanner::kBubbleHeight / 2 + m;
            const bool besideFrame = x1 < e.x || x0 > e.x + e.width || y1 < e.y || y0 > e.y + e.height;
            const bool insideFrame = x0 > e.x + t && x1 < e.x + e.width - t && y0 > e.y + t && y1 < e.y + e.height - t;
            EXPECT_TRUE(besideFrame || insideFrame) << c.gridX << "," << c.gridY;
        }
    }
    EXPECT_EQ(itemsPerMode[kModeQuestion], 120);
    EXPECT_EQ(itemsPerMode[kModeNumber], 4);
    EXPECT_EQ(itemsPerMode[kModeSet], 1);
    EXPECT_EQ(itemsPerMode[kModeSession], 1);
    EXPECT_EQ(itemsPerMode[kModeBinary], 8);
    EXPECT_EQ(itemsPerMode[kModeLetters], 11);
    EXPECT_EQ(cells.size(), 120u * 5 + 40 + 4 + std::size_t(sheet::kSessions) + 80 + std::size_t{11} * 29);
    const Item* letters = f.findItem(kModeLetters, 3);
    ASSERT_NE(letters, nullptr);
    ASSERT_EQ(letters->choices.size(), 29u);
    EXPECT_EQ(letters->choices[3].label, "\xC3\x87"); // Ç
    EXPECT_EQ(letters->choices[3].type, kTypeLetter);
    EXPECT_EQ(letters->choices[3].valueCode, 34);

    // Spot checks: question 21 opens the second block, its C bubble.
    const Item* q21 = f.findItem(kModeQuestion, 21);
    ASSERT_NE(q21, nullptr);
    EXPECT_EQ(q21->choices[2].gridX, 16);
    EXPECT_EQ(q21->choices[2].gridY, 41);
    EXPECT_EQ(q21->choices[2].valueCode, 3);
    const Item* formIdTens = f.findItem(kModeBinary, 13);
    ASSERT_NE(formIdTens, nullptr);
    EXPECT_EQ(formIdTens->choices[5].label, "5");
    EXPECT_EQ(formIdTens->choices[5].valueCode - 6, 5);
    const Item* session = f.findItem(kModeSession, 1);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->choices[0].type, kTypeSession);
    EXPECT_EQ(session->choices[0].valueCode, 25);
}

// The camera reader places every track by the nearest row-timing item (tolerance 2 heights) and
// the nearest column-timing item (2.2 widths) and takes the layout's choice at that cell.
TEST(CameraLayout66, EveryTimingMarkFindsItsOwnChoice)
{
    const Layout k = cameraLayout66();
    EXPECT_EQ(k.keyNumber, 66);
    EXPECT_EQ(k.questionCount, 10);
    EXPECT_EQ(k.numberCount, 3);
    EXPECT_EQ(k.markCount, 18);
    EXPECT_EQ(k.columnCount, 8);
    EXPECT_EQ(k.rowCount, 10);

    // Timing items come last: from the first row-timing item on, no other item follows.
    std::size_t firstRowItem = k.items.size();
    for (std::size_t i = 0; i < k.items.size(); ++i)
        if (k.items[i].mode == kModeRowTiming && k.items[i].number == 1) {
            firstRowItem = i;
            break;
        }
    ASSERT_LT(firstRowItem, k.items.size());
    for (std::size_t i = firstRowItem; i < k.items.size(); ++i)
        EXPECT_TRUE(k.items[i].mode == kModeRowTiming || k.items[i].mode == kModeColumnTiming);

    // The engine's own lookup on the layout as the engine reads it from the template file.
    zembrik::test::TempWorkDir dir;
    writeBinaryFile(dir.path() / "templeyt.tmt", encodeTemplateFile({k}));
    zembrik::engine::AnswerKeyDB read;
    ASSERT_TRUE(read.loadTemplateFile(dir.path().string()));
    const answer_key* key = read.findKey(66);
    ASSERT_NE(key, nullptr);
    const answer_key_item* rowItem = zembrik::engine::AnswerKeyDB::findItem(key, kModeRowTiming, 1);
    ASSERT_NE(rowItem, nullptr);
    auto locate = [&](PagePoint fraction) {
        answer_key_choice own{};
        own.centreX = fraction.x;
        own.centreY = fraction.y;
        pix_track track{};
        track.choice = &own;
        int column = -1, row = -1;
        EXPECT_EQ(zembrik::engine::TracksDB::locateTrackOnTimelines(&track, key, rowItem, nullptr, column, row), 1);
        return std::make_pair(column, row);
    };
    for (int row = 1; row <= 10; ++row) {
        const auto [cx, cy] = locate(camera::toFrameFraction(camera::rowMarkCentre(row)));
        const Choice* c = k.findChoiceAtCell(cx, cy);
        ASSERT_NE(c, nullptr) << "row mark " << row;
        EXPECT_EQ(c->type, kTypeRowMark);
        EXPECT_EQ(c->itemNumber, row);
        EXPECT_EQ(c->valueCode, 1);
    }
    for (int column = 1; column <= 8; ++column) {
        const auto [cx, cy] = locate(camera::toFrameFraction(camera::columnMarkCentre(column)));
        const Choice* c = k.findChoiceAtCell(cx, cy);
        ASSERT_NE(c, nullptr) << "column mark " << column;
        EXPECT_EQ(c->type, kTypeColumnMark);
        EXPECT_EQ(c->itemNumber, column);
    }
    // A bubble lies on the grid cell of its own column and row marks.
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{1, 1}, {3, 10}, {4, 5}, {8, 10}}) {
        const Choice* c = k.findChoiceAtCell(column, row);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->centreX, camera::toFrameFraction(camera::columnMarkCentre(column)).x, 1e-12);
        EXPECT_NEAR(c->centreY, camera::toFrameFraction(camera::rowMarkCentre(row)).y, 1e-12);
    }
    // Every bubble lies inside the reader's inner frame: from the first column mark's x and the
    // first row mark's y to the last row mark's x and the last column mark's y.
    const PagePoint firstColumn = camera::toFrameFraction(camera::columnMarkCentre(1));
    const PagePoint firstRow = camera::toFrameFraction(camera::rowMarkCentre(1));
    const PagePoint lastRow = camera::toFrameFraction(camera::rowMarkCentre(10));
    const PagePoint lastColumn = camera::toFrameFraction(camera::columnMarkCentre(8));
    for (const Item& item : k.items)
        for (const Choice& c : item.choices)
            if (c.type != kTypeRowMark && c.type != kTypeColumnMark) {
                EXPECT_GE(c.centreX, firstColumn.x - 1e-12);
                EXPECT_LT(c.centreX + c.width / 2, lastRow.x);
                EXPECT_GE(c.centreY, firstRow.y - 1e-12);
                EXPECT_LT(c.centreY + c.height / 2, lastColumn.y);
            }
    // The frame is as wide against its height as the reader expects of layout 66.
    EXPECT_NEAR(camera::kFrameWidth / camera::kFrameHeight, 1.51, 1e-9);
}

TEST(RelativeCellCentre, AnswersForKnownLayoutsOnly)
{
    double fx = -1, fy = -1;
    ASSERT_TRUE(relativeCellCentre(1000, 43, 63, fx, fy));
    double gx = 0, gy = 0;
    ASSERT_TRUE(relativeCellCentre(70, 43, 63, gx, gy));
    EXPECT_EQ(fx, gx);
    EXPECT_EQ(fy, gy);
    EXPECT_NEAR(gy, 63.0 / 64.0, 1e-12);
    ASSERT_TRUE(relativeCellCentre(66, 4, 1, fx, fy));
    EXPECT_GT(fx, 0.0);
    EXPECT_LT(fx, 1.0);

    fx = fy = -7;
    EXPECT_FALSE(relativeCellCentre(70, 44, 1, fx, fy));
    EXPECT_FALSE(relativeCellCentre(70, 0, 1, fx, fy));
    EXPECT_FALSE(relativeCellCentre(70, 1, 64, fx, fy));
    EXPECT_FALSE(relativeCellCentre(66, 12, 12, fx, fy));
    EXPECT_FALSE(relativeCellCentre(68, 1, 1, fx, fy));
    EXPECT_EQ(fx, -7);
    EXPECT_EQ(fy, -7);
}

TEST(CodeString, PadsEachFieldToItsWidth)
{
    EXPECT_EQ(sheet::codeString(1, 456, 52, 407, 2), "0000010004565204072");
    EXPECT_EQ(sheet::codeString(999999, 999999, 99, 9999, 9), "9999999999999999999");
    EXPECT_EQ(sheet::codeString(0, 0, 0, 0, 0), "0000000000000000000");
    EXPECT_THROW(sheet::codeString(1000000, 1, 50, 1, 1), std::invalid_argument);
    EXPECT_THROW(sheet::codeString(1, 1, 100, 1, 1), std::invalid_argument);
    EXPECT_THROW(sheet::codeString(1, 1, 50, 10000, 1), std::invalid_argument);
    EXPECT_THROW(sheet::codeString(1, 1, 50, 1, 10), std::invalid_argument);
    EXPECT_THROW(sheet::codeString(-1, 1, 50, 1, 1), std::invalid_argument);
}

// The sheet generator types every bubble as the engine maps its item's mode; timing items hold
// the timing marks, an item without a mode the printed marks (the school models' position-only
// choices among them). A printed mark has a value: without one, ink the scanner reader finds on it
// would count as a mark it cannot read, and the sheet would be refused.
TEST(ChoiceTypes, GeneratedLayoutsTypeTheirChoicesAsTheEngineMapsTheirModes)
{
    std::vector<Layout> layouts = templateLayouts();
    layouts.push_back(sheet::fieldsLayout());
    int checked = 0;
    for (const Layout& l : layouts)
        for (const Item& item : l.items)
            for (const Choice& c : item.choices) {
                int expected = zembrikChoiceTypeOfMode(item.mode);
                if (item.mode == kModeRowTiming) expected = CHOICE_TYPE_ROW_TIMING;
                if (item.mode == kModeColumnTiming) expected = CHOICE_TYPE_COLUMN_TIMING;
                if (item.mode == kModeNone) {
                    expected = CHOICE_TYPE_PRINTED_2;
                    EXPECT_NE(c.valueCode, 0) << "layout " << l.keyNumber << " cell " << c.gridX << "," << c.gridY;
                }
                EXPECT_EQ(c.type, expected) << "layout " << l.keyNumber << " item " << item.number;
                EXPECT_EQ(c.mode, item.mode);
                ++checked;
            }
    EXPECT_GT(checked, 2709);
}
