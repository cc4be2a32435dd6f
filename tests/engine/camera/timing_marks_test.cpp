// Tracks matched to the timing marks of a small layout, the closest-ratio
// test between layouts of one group, and the collection of the marks.

#include "engine/support/engine_probe.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zembrik::engine;

namespace {

// Three timing columns and two timing rows, each with its corner mark: row
// marks in column 4 at x 0.9, column marks in row 3 at y 0.9; one bubble at
// cell (1, 1).
constexpr double kColumnX[] = {0.2, 0.4, 0.6, 0.9};
constexpr double kRowY[] = {0.2, 0.5, 0.9};
// The size of a mark as a share of the frame. On the 200 x 100 frame of track() it is 0.04 * 200 =
// 8 by 0.05 * 100 = 5 pixels, the default size of a track there.
constexpr double kMarkW = 0.04, kMarkH = 0.05;

// Builds one answer key by hand and an engine that has looked up its timing items. A test then
// adds tracks with track(), matches each to a mark, and only after that finds or collects the
// marks.
class TimingMarks : public ::testing::Test {
protected:
    TimingMarks()
    {
        key = keys.createRecord();
        keys.add(key);
        key->keyNumber = 17;
        // The counts leave out the corner marks. The loops below still add row mark 3 and column
        // mark 4, so the key holds timing items numbered beyond its counts.
        key->columnCount = 3;
        key->rowCount = 2;
        key->markCount = 22;
        // Adds an item with a single choice that carries the same number and mode. (x, y) is the
        // cell in the grid, counted from 1, and (cx, cy) is the centre as a share of the frame.
        auto item = [&](int mode, int number, int type, int x, int y, double cx, double cy) {
            answer_key_item* it = AnswerKeyDB::newItem();
            it->mode = static_cast<ANSWER_KEY_MODE>(mode);
            it->number = number;
            answer_key_choice* c = AnswerKeyDB::newChoice();
            c->itemNumber = number;
            c->gridX = x;
            c->gridY = y;
            c->type = type;
            c->mode = mode;
            c->centreX = cx;
            c->centreY = cy;
            c->width = kMarkW;
            c->height = kMarkH;
            c->valueCode = 1;
            AnswerKeyDB::appendChoice(it, c);
            AnswerKeyDB::appendItem(key, it);
        };
        item(KEY_MODE_QUESTION, 1, 3, 1, 1, kColumnX[0], kRowY[0]);
        // Types 12 and 13 are also what matchTrackToTimingMark returns for a row mark and a column
        // mark. The last round of each loop lands on cell (4, 3), so the corner holds a mark of
        // both kinds.
        for (int r = 1; r <= 3; ++r) item(KEY_MODE_ROW_TIMING, r, 12, 4, r, kColumnX[3], kRowY[r - 1]);
        for (int c = 1; c <= 4; ++c) item(KEY_MODE_COLUMN_TIMING, c, 13, c, 3, kColumnX[c - 1], kRowY[2]);
        // Both calls need the finished key, so they come after the last item and before any track
        // is matched.
        engine->resetMarkArrays(key);
        engine->findTimingItems(key);
    }

    // A track at (x, y) of a 200 x 100 frame, `w` x `h` pixels.
    pix_track* track(double x, double y, double w = 8, double h = 5, double grey = 30)
    {
        pix_track* t = engine->getTracks().createRecord();
        // Left and right add up to 200 and top and bottom to 100 for any position, even outside
        // the frame: x 1.2 gives 240 and -40.
        t->distLeft = 200 * x;
        t->distRight = 200 - t->distLeft;
        t->distTop = 100 * y;
        t->distBottom = 100 - t->distTop;
        t->width = w;
        t->height = h;
        t->meanGrey = grey;
        t->meanX = t->distLeft;
        t->meanY = t->distTop;
        // The track joins the end of the engine's list, so the order of the calls in a test is the
        // order along the list.
        engine->getTracks().add(t);
        return t;
    }

    // Declared before the engine, so it is constructed first and destroyed last.
    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateZembrikTrack> engine = std::make_unique<EvaluateZembrikTrack>();
    AnswerKeyDB keys;
    answer_key* key = nullptr;
};

struct TrackCase {
    const char* what;
    double x, y, w, h;
    int result;
};

// Each case runs in a fixture of its own, so a mark matched in one case is not a duplicate in the
// next.
class TimingMarkMatch : public TimingMarks, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(TimingMarkMatch, FindsTheMarkOfItsCell)
{
    const TrackCase& c = GetParam();
    EXPECT_EQ(engine->matchTrackToTimingMark(track(c.x, c.y, c.w, c.h), key), c.result) << c.what;
}

// The second track lies 2 pixels right of and 3 below its mark and still matches. Halfway between
// the rows, at 0.35, it is 15 pixels from either and does not. The corner fails because its
// numbers, row 3 and column 4, exceed the key's 2 rows and 3 columns.
INSTANTIATE_TEST_SUITE_P(Cases, TimingMarkMatch,
                         ::testing::Values(TrackCase{"row mark 1", 0.9, 0.2, 8, 5, 12},
                                           TrackCase{"row mark 2, a little off", 0.91, 0.53, 8, 5, 12},
                                           TrackCase{"column mark 2", 0.4, 0.9, 8, 5, 13},
                                           TrackCase{"the corner mark has no timing number left", 0.9, 0.9, 8, 5, 0},
                                           TrackCase{"row mark too long to be one", 0.9, 0.2, 30, 5, 0},
                                           TrackCase{"a bubble cell", 0.2, 0.2, 8, 5, 0},
                                           TrackCase{"between rows, beyond their reach", 0.9, 0.35, 8, 5, 0},
                                           TrackCase{"right of every column", 1.2, 0.2, 8, 5, 0}));

TEST_F(TimingMarks, ASecondTrackOnAMarkIsADuplicateAndTheFirstPositionStays)
{
    pix_track* first = track(0.9, 0.2);
    pix_track* second = track(0.9, 0.22);
    ASSERT_EQ(engine->matchTrackToTimingMark(first, key), 12);
    ASSERT_EQ(engine->matchTrackToTimingMark(second, key), 12);
    // Index 0 is row mark 1. The second track, 2 pixels lower, counts as another hit on it and
    // does not go to row 2.
    EXPECT_EQ(engine->getRowMarkHits()[0], 2);
    EXPECT_DOUBLE_EQ(engine->getRowMarkY()[0], 0.2);        // the layout's place, from the first
    EXPECT_NEAR(engine->getRowMarkSeenY()[0], 0.22, 1e-12); // where the second was seen
    EXPECT_EQ(engine->getRowDuplicateMarks()[0].firstId, first->id);
    EXPECT_EQ(engine->getRowDuplicateMarks()[0].laterId, second->id);
}

TEST_F(TimingMarks, CollectsEveryMarkInOrderAndTheirMeanGrey)
{
    // Added out of order, with their greys.
    const double marks[][3] = {{0.6, 0.9, 40}, {0.9, 0.5, 20}, {0.2, 0.9, 30}, {0.4, 0.9, 30}, {0.9, 0.2, 30}};
    for (const auto& m : marks) ASSERT_NE(engine->matchTrackToTimingMark(track(m[0], m[1], 8, 5, m[2]), key), 0);
    // The columns' values are read at even indexes from 0 and the rows' at odd indexes from 9.
    double out[16] = {};
    ASSERT_EQ(engine->collectTimingMarks(key, out), 1);
    EXPECT_EQ(engine->getTracks().count, 0); // every collected mark leaves the list
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(engine->getColumnMarkX()[i], kColumnX[i]);
    for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(engine->getRowMarkY()[j], kRowY[j]);
    // The mean over all five marks: (40 + 20 + 30 + 30 + 30) / 5 = 30.
    EXPECT_DOUBLE_EQ(engine->getMarkMeanGrey(), 30);
    // First and last column mark, then their pixels; the same for the rows.
    EXPECT_DOUBLE_EQ(out[0], 0.2);
    EXPECT_DOUBLE_EQ(out[2], 0.6);
    EXPECT_DOUBLE_EQ(out[4], 40); // 0.2 of 200 pixels
    EXPECT_DOUBLE_EQ(out[6], 120);
    EXPECT_DOUBLE_EQ(out[9], 0.2);
    EXPECT_DOUBLE_EQ(out[11], 0.5);
    EXPECT_DOUBLE_EQ(out[13], 20);
    EXPECT_DOUBLE_EQ(out[15], 50);
}

TEST_F(TimingMarks, FindingTheMarksLeavesThemOnTheListAndTakesWhatTheCollectionTakes)
{
    // Two tracks at column mark 1's place: the first along the list is taken
    // first, and the second before the marks right of them.
    const double marks[][2] = {{0.6, 0.9}, {0.2, 0.9}, {0.9, 0.5}, {0.2, 0.9}, {0.4, 0.9}, {0.9, 0.2}};
    std::vector<pix_track*> added;
    for (const auto& m : marks) {
        added.push_back(track(m[0], m[1]));
        ASSERT_NE(engine->matchTrackToTimingMark(added.back(), key), 0);
    }
    double found[16] = {};
    std::vector<pix_track*> taken;
    ASSERT_EQ(engine->findTimingMarks(key, found, taken), 1);
    EXPECT_EQ(engine->getTracks().count, 6);
    // Column marks come first from left to right, then row marks from top to bottom. Five places
    // are filled, 3 columns plus 2 rows, and the duplicate at column mark 1 uses one of them, so
    // added[0] at column 3 is left out.
    EXPECT_EQ(taken, (std::vector<pix_track*>{added[1], added[3], added[4], added[5], added[2]}));
    const double foundGrey = engine->getMarkMeanGrey();
    double collected[16] = {};
    // This can run on the same tracks because the search before it removed none. It has to come
    // second, as it takes its five marks off the list.
    ASSERT_EQ(engine->collectTimingMarks(key, collected), 1);
    ASSERT_EQ(engine->getTracks().count, 1);
    EXPECT_EQ(engine->getTracks().first, added[0]);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(found[i], collected[i]) << i;
    EXPECT_DOUBLE_EQ(engine->getMarkMeanGrey(), foundGrey);
}

TEST_F(TimingMarks, AMissingMarkFailsTheCollection)
{
    // Column mark 2 at x 0.4 is the one left out. Each of the other four is checked to match, so
    // the result 0 comes from the gap alone.
    for (const auto& m : {std::pair{0.2, 0.9}, std::pair{0.6, 0.9}, std::pair{0.9, 0.2}, std::pair{0.9, 0.5}})
        ASSERT_NE(engine->matchTrackToTimingMark(track(m.first, m.second), key), 0);
    double out[16] = {};
    EXPECT_EQ(engine->collectTimingMarks(key, out), 0);
}

// The key's number and mark count, the frame's width over its height, the columns and rows passed
// in, and whether the key is expected to fit.
struct RatioCase {
    int keyNumber, markCount;
    double ratio;
    int columns, rows;
    int fits;
};

class ClosestRatio : public TimingMarks, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(ClosestRatio, PicksTheLayoutOfTheGroupNearestTheFrame)
{
    const RatioCase& c = GetParam();
    // Replaces the fixture's numbers, so that one key can stand for any layout of a group.
    key->keyNumber = c.keyNumber;
    key->markCount = c.markCount;
    key->columnCount = 3;
    key->rowCount = 2;
    // A reference to the engine's own pointer, so the assignment below sets the frame the engine
    // reads.
    pix_track*& frame = EngineProbe::frameTrack(*engine);
    frame = engine->getTracks().createRecord();
    frame->width = 100 * c.ratio;
    frame->height = 100;
    // At ratio 2.1 layout 19 is 0.033 away and layout 29 is 0.076, so 19 fits and 29 does not; at
    // 2.15 it is the other way round. Counts other than the key's 3 by 2 fail even where the ratio
    // suits.
    EXPECT_EQ(engine->isClosestAspectKey(c.columns, c.rows, key), c.fits);
}

// Group 22: layouts 17 (ratio 1.526), 19 (2.067) and 29 (2.176); group 54
// holds 59, 65 and 67 at one ratio.
INSTANTIATE_TEST_SUITE_P(Cases, ClosestRatio,
                         ::testing::Values(RatioCase{17, 22, 1.6, 3, 2, 1}, RatioCase{17, 22, 2.1, 3, 2, 0},
                                           RatioCase{19, 22, 2.1, 3, 2, 1}, RatioCase{29, 22, 2.1, 3, 2, 0},
                                           RatioCase{29, 22, 2.15, 3, 2, 1}, RatioCase{17, 22, 1.6, 3, 3, 0},
                                           RatioCase{17, 22, 1.6, 2, 2, 0}, RatioCase{67, 54, 1.74, 3, 2, 1}));

} // namespace
