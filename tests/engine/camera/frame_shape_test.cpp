// The frame-shape tests and the frame choice on tracks made of known pixels.

#include "evaluate/evaluate_zembrik_track.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zembrik::engine;

namespace {

// A track whose pixels outline the quadrilateral tl, tr, br, bl.
pix_track* outline(TracksDB& tracks, cv::Point tl, cv::Point tr, cv::Point br, cv::Point bl)
{
    pix_track* t = tracks.createRecord();
    const cv::Point corners[] = {tl, tr, br, bl};
    for (int i = 0; i < 4; ++i) {
        const cv::Point a = corners[i], b = corners[(i + 1) % 4];
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int s = 0; s < steps; ++s) {
            auto* p = new pix_plot();
            p->x = a.x + (b.x - a.x) * s / steps;
            p->y = a.y + (b.y - a.y) * s / steps;
            p->grey = 20;
            TracksDB::addPixel(t, p);
        }
    }
    tracks.add(t);
    TracksDB::computeTrackStats(t);
    return t;
}

struct ShapeCase {
    cv::Point tl, tr, br, bl;
    bool strict, loose;
};

class FrameShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FrameShape, JudgesTheOutline)
{
    const ShapeCase& c = GetParam();
    TracksDB tracks;
    pix_track* t = outline(tracks, c.tl, c.tr, c.br, c.bl);
    EXPECT_EQ(EvalImageProcessing::strictFrameShape(t, 320, 240), c.strict);
    // On a slanted edge a neighbour of the corner may tie with it.
    EXPECT_NEAR(t->topLeftX, c.tl.x, 1);
    EXPECT_NEAR(t->topLeftY, c.tl.y, 1);
    EXPECT_NEAR(t->bottomRightX, c.br.x, 1);
    EXPECT_NEAR(t->bottomRightY, c.br.y, 1);
    EXPECT_EQ(EvalImageProcessing::looseFrameShape(t, 320, 240), c.loose);
    if (c.loose) {
        EXPECT_NEAR(t->width, (c.tr.x - c.tl.x + c.br.x - c.bl.x) / 2.0, 1.5);
        EXPECT_NEAR(t->distLeft, t->topRightX - t->topLeftX, 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameShape,
                         ::testing::Values(ShapeCase{{40, 30}, {280, 30}, {280, 200}, {40, 200}, true, true},
                                           // Top 60 pixels shorter than the bottom: too far off for the strict test.
                                           ShapeCase{{70, 30}, {250, 30}, {280, 200}, {40, 200}, false, true},
                                           // Right side far shorter than the left: a side view, not a frame.
                                           ShapeCase{{40, 30}, {280, 100}, {280, 130}, {40, 200}, false, false}));

class FrameChoice : public ::testing::Test {
protected:
    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateZembrikTrack> engine = std::make_unique<EvaluateZembrikTrack>();
};

TEST_F(FrameChoice, TheFirstOfEqualTracksWinsAndSmallOnesGo)
{
    TracksDB& tracks = engine->getTracks();
    pix_track* first = outline(tracks, {20, 20}, {150, 20}, {150, 120}, {20, 120});
    outline(tracks, {160, 110}, {290, 110}, {290, 210}, {160, 210});
    pix_track* dot = tracks.createRecord();
    auto* p = new pix_plot();
    p->x = p->y = 5;
    TracksDB::addPixel(dot, p);
    tracks.add(dot);
    pix_track* frame = engine->selectFrameTrack(320, 240);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->id, first->id);
    EXPECT_NE(frame, first); // a copy the engine owns
    EXPECT_EQ(tracks.count, 2);
}

TEST_F(FrameChoice, NoFrameNoAspectMatch)
{
    answer_key key{};
    key.keyNumber = 66;
    EXPECT_EQ(engine->isClosestAspectKey(0, 0, &key), 0);
}

} // namespace
