// The paper beside each bubble: the median of the bubbles' centre greys
// within two cells either way.

#include "engine/support/engine_probe.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <vector>

using zembrik::engine::EngineProbe;
using Centre = zembrik::engine::EngineProbe::BubbleCentre;

namespace {

// The median by its definition: every centre's neighbours gathered and
// sorted, the later of a cell's centres standing for it.
std::vector<double> mediansByHand(const std::vector<Centre>& centres, double paper)
{
    std::vector<double> local;
    for (const Centre& c : centres) {
        std::vector<int> near;
        for (int r = c.row - 2; r <= c.row + 2; ++r)
            for (int k = c.column - 2; k <= c.column + 2; ++k) {
                int grey = -1;
                for (const Centre& o : centres)
                    if (o.row == r && o.column == k && r >= 0 && k >= 0) grey = o.darkest;
                if (grey >= 0) near.push_back(grey);
            }
        std::sort(near.begin(), near.end());
        local.push_back(near.empty() ? paper : near[near.size() / 2]);
    }
    return local;
}

// Cards of every shape: full grids, grids with gaps and cells read twice,
// centres given out of order, lone bubbles, and a glare's white patch; each
// against the definition.
TEST(BubblePaper, EachBubbleGetsTheMedianOfItsNeighbours)
{
    cv::RNG rng(8104);
    struct Shape {
        int columns, rows;
        double filled; // share of the cells holding a bubble
        int extra;     // cells read twice
    };
    for (const Shape& shape : {Shape{1, 1, 1, 0}, Shape{5, 1, 1, 0}, Shape{1, 7, 1, 0}, Shape{30, 25, 1, 0},
                               Shape{30, 25, 0.6, 10}, Shape{12, 40, 0.15, 3}, Shape{60, 4, 0.9, 0}}) {
        std::vector<Centre> centres;
        for (int row = 1; row <= shape.rows; ++row)
            for (int column = 1; column <= shape.columns; ++column)
                if (rng.uniform(0.0, 1.0) < shape.filled) {
                    // Paper about 200, marks about 60, a white patch top left.
                    int grey = rng.uniform(0, 10) == 0 ? rng.uniform(30, 90) : rng.uniform(185, 215);
                    if (row < shape.rows / 3 && column < shape.columns / 3) grey = std::min(255, grey + 50);
                    centres.push_back({column, row, grey, grey, false});
                }
        for (int i = 0; i < shape.extra && !centres.empty(); ++i) {
            Centre again = centres[static_cast<size_t>(rng.uniform(0, static_cast<int>(centres.size())))];
            again.darkest = rng.uniform(0, 256);
            centres.push_back(again);
        }
        for (size_t k = centres.size(); k > 1; --k)
            std::swap(centres[k - 1], centres[static_cast<size_t>(rng.uniform(0, static_cast<int>(k)))]);
        EXPECT_EQ(EngineProbe::localPaperGreys(centres, 201), mediansByHand(centres, 201))
            << shape.columns << "x" << shape.rows;
    }
    EXPECT_TRUE(EngineProbe::localPaperGreys({}, 201).empty());
}

} // namespace
