// The school models' sheets under an emulation of the reader's timing-line check: the row marks
// down the left edge open and keep the timing line, and the frame the reader builds from them is
// the frame the printing and the models' layouts use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "sheetgen/scan_request.h"
#include "sheetgen/strip_forms.h"
#include "work_image.h"

using namespace zembrik::sheetgen;
using namespace zembrik::sheetgen::readerview;

namespace {

struct Frame {
    cv::Point2d tl, bl, tr;
    bool found = false;
};

int modal(const std::vector<int>& values)
{
    std::map<int, int> counts;
    for (int v : values) ++counts[v];
    int best = 0, bestCount = -1;
    for (const auto& [v, n] : counts)
        if (n > bestCount) best = v, bestCount = n; // ties go to the smaller value
    return best;
}

// The check on the work image: candidates in the left 15 %, the strip's median x, the start mark,
// the line marks, the regular gaps, and the frame from the evenly spaced rows.
Frame timingFrame(const cv::Mat& work, int rowCount)
{
    const int W = work.cols, H = work.rows;
    std::vector<Blob> candidates;
    for (const Blob& b : darkBlobs(work, [&](int x, int y) { return x >= 1 && x <= W - 2 && y >= 15 && y <= H - 2; }))
        if (b.pixels < 400 && b.meanX < 0.15 * W && b.meanY > 0.06 * H && b.meanY < 0.915 * H) candidates.push_back(b);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Blob& a, const Blob& b) { return a.meanY < b.meanY - 0.5; });
    Frame f;
    if (candidates.size() < 2) return f;
    std::vector<int> xs, widths, heights;
    for (const Blob& b : candidates) {
        xs.push_back(int(b.meanX));
        widths.push_back(b.width());
        heights.push_back(b.height());
    }
    std::sort(xs.begin(), xs.end());
    const double stripX = xs[std::min(xs.size() - 1, std::size_t(rowCount / 2))] + 0.5;
    const int modalWidth = modal(widths), modalHeight = modal(heights);
    const double w = modalWidth + 0.5;
    std::size_t start = candidates.size();
    for (std::size_t i = 0; i + 1 < candidates.size() && start == candidates.size(); ++i) {
        const Blob& g = candidates[i];
        const Blob& h = candidates[i + 1];
        if (!(g.meanX > stripX - 0.6 * w && g.meanX < stripX + 1.5 * w && g.pixels >= 5)) continue;
        if (std::fabs(g.meanY - h.meanY) < 2 ||
            (g.meanX > stripX + 0.2 * w && g.meanX < stripX + 1.5 * w && g.width() > 1.4 * w) ||
            (g.meanX > stripX - 0.2 * w && g.meanX < stripX + w && g.width() > 1.4 * w) ||
            (g.meanX > stripX + 0.25 * w && g.meanX < stripX + 1.1 * w && g.pixels > 12))
            start = i;
    }
    if (start == candidates.size() || candidates[start].meanY > 0.15 * H) return f;
    const Blob& first = candidates[start];
    std::vector<Blob> line;
    for (const Blob& g : candidates)
        if (g.meanX > stripX - 0.6 * w &&
            (g.meanX < stripX + w || (g.meanX < stripX + 2 * w && std::fabs(g.meanY - first.meanY) < g.height() / 2.0)))
            line.push_back(g);
    std::vector<int> gaps;
    for (std::size_t i = 1; i < line.size(); ++i) gaps.push_back(int(line[i].meanY - line[i - 1].meanY));
    const int G = modal(gaps);
    if (G == 0) return f;
    double gapSum = 0;
    int gapCount = 0, regular = 0;
    std::vector<cv::Point2d> accepted;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const double dy = i == 0 ? 0 : line[i].meanY - line[i - 1].meanY;
        const int r = int(dy) % G;
        if (std::abs(line[i].width() - modalWidth) > 2 || std::abs(line[i].height() - modalHeight) > 1) continue;
        if (i > 0 && !(r < 2 || std::abs(r - G) < 2)) continue;
        accepted.push_back({line[i].meanX, line[i].meanY});
        if (dy > 4 && dy < 8) {
            gapSum += dy;
            ++gapCount;
            ++regular;
        }
    }
    if (regular < 0.8 * rowCount || gapCount == 0) return f;
    const double gap = std::max(gapSum / gapCount, 5.83);
    // Evenly spaced rows from the start mark, each taken from an accepted mark near it.
    std::vector<cv::Point2d> rows;
    for (int k = 0; k < rowCount; ++k) {
        const double want = first.meanY + k * gap;
        cv::Point2d p(0, want);
        for (const cv::Point2d& a : accepted)
            if (std::fabs(a.y - want) < gap / 2) {
                p = a;
                break;
            }
        rows.push_back(p);
    }
    double drift = 0;
    int drifts = 0;
    for (std::size_t i = 1; i < accepted.size(); ++i)
        if (std::fabs(accepted[i].x - accepted[i - 1].x) < 0.6 * w) {
            drift += accepted[i].x - accepted[i - 1].x;
            ++drifts;
        }
    drift = drifts > 0 ? drift / drifts : 0;
    for (int k = 0; k < rowCount; ++k)
        if (rows[std::size_t(k)].x == 0) {
            if (k == 0) {
                int firstKnown = 0;
                while (firstKnown < rowCount && rows[std::size_t(firstKnown)].x == 0) ++firstKnown;
                rows[0].x = firstKnown < rowCount ? rows[std::size_t(firstKnown)].x - firstKnown * drift : 0;
            } else {
                rows[std::size_t(k)].x = rows[std::size_t(k) - 1].x + drift;
            }
        }
    cv::Point2d mean(0, 0), step(0, 0);
    for (int k = 0; k < rowCount; ++k) {
        mean += rows[std::size_t(k)];
        if (k > 0) step += rows[std::size_t(k)] - rows[std::size_t(k) - 1];
    }
    mean /= rowCount;
    step /= rowCount - 1;
    const int half = (rowCount + 1) / 2;
    f.tl = mean - half * step;
    f.bl = mean + half * step;
    const double sine = step.x / std::hypot(step.x, step.y);
    const int inset = W / 15; // whole pixels, as the reader takes them
    f.tr = {W + f.tl.x - inset, 0};
    f.tr.y = f.tl.y - sine * f.tr.x;
    f.found = true;
    return f;
}

} // namespace

TEST(StripTiming, TheRowMarksGiveThePrintingsFrameAndTheFieldsTheirCells)
{
    constexpr double kPicture = 2480.0 / 290.0; // 300-dpi picture pixels per work pixel
    for (const StripForm& form : stripForms())
        for (double rotate : {0.0, 0.3, -0.3})
            for (double dpi : {150.0, 300.0}) {
                SCOPED_TRACE(testing::Message() << form.code << " rotate " << rotate << " dpi " << dpi);
                ScanRequest r;
                r.stripModel = form.code;
                r.dpi = dpi;
                r.marks.student = "4071";
                r.marks.session = 6;
                r.marks.answers = "ABCDE";
                r.degradations.rotateDegrees = rotate;
                r.degradations.noiseSigma = 3;
                const cv::Mat work = workImageOf(renderScan(r));
                const Frame f = timingFrame(work, form.rows);
                ASSERT_TRUE(f.found);
                if (rotate != 0.0) continue;
                // Within a work pixel of the frame the printing uses (the reader scales back by
                // 1240/290 on the 150-dpi sheet).
                EXPECT_NEAR(f.tl.x * kPicture, form.frameLeft, kPicture);
                EXPECT_NEAR(f.tl.y * 3508.0 / 410.0, form.frameTop, kPicture);
                EXPECT_NEAR((f.tr.x - f.tl.x) * kPicture, form.frameWidth, kPicture);
                EXPECT_NEAR((f.bl.y - f.tl.y) * 3508.0 / 410.0, form.frameHeight, 1.5 * kPicture);
                // A filled bubble, measured against that frame, sits on its layout cell.
                const Layout k = stripLayout(form);
                const Item* digits = k.findItem(kModeNumber, 2);
                ASSERT_NE(digits, nullptr);
                const Choice& zero = digits->choices.front(); // student digit 2 is 0
                const double cx = form.frameLeft + zero.centreX * form.frameWidth;
                const double cy = form.frameTop + zero.centreY * form.frameHeight;
                bool seen = false;
                for (const Blob& b : darkBlobs(work, [](int, int) { return true; }))
                    if (std::fabs(b.meanX * kPicture - cx) < 25 && std::fabs(b.meanY * 3508.0 / 410.0 - cy) < 25) {
                        const double fx = (b.meanX - f.tl.x) / (f.tr.x - f.tl.x);
                        const double fy = (b.meanY - f.tl.y) / (f.bl.y - f.tl.y);
                        // Within a third of a pitch (about 0.021 of the width, 0.017 of the height).
                        EXPECT_NEAR(fx, zero.centreX, 0.34 * 50.0 / form.frameWidth);
                        EXPECT_NEAR(fy, zero.centreY, 0.34 * 50.0 / form.frameHeight);
                        seen = true;
                    }
                EXPECT_TRUE(seen);
            }
}

TEST(StripTiming, AScannerSheetWithoutTheStripOpensNoTimingLine)
{
    ScanRequest r;
    r.marks.student = "4071";
    r.dpi = 150;
    for (const StripForm& form : stripForms()) EXPECT_FALSE(timingFrame(workImageOf(renderScan(r)), form.rows).found);
}
