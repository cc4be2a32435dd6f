#include "evaluate/eval_image_processing.h"

#include "analysis/bgr_greys.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zembrik::engine {

namespace {

// Below this pitch (work pixels at scale 1) the timing marks of neighbouring
// rows blur into each other or fade under the dark threshold: 40 rows on a
// card that fills the view give about 4.5, the next densest cards 5.9.
constexpr double kLeastRowPitch = 5.25;
constexpr int kFineScale = 2;

// A point of the fine work image on the usual one: pixel centres map through
// the same half-pixel offset as the resize between the two.
double toBase(double v, int scale) { return (v + 0.5) / scale - 0.5; }
int toBase(int v, int scale) { return static_cast<int>(std::floor(toBase(static_cast<double>(v), scale) + 0.5)); }

void shrinkTrack(pix_track* t, int scale)
{
    const double s = scale;
    t->meanX = toBase(t->meanX, scale);
    t->meanY = toBase(t->meanY, scale);
    t->centreX = toBase(t->centreX, scale);
    t->centreY = toBase(t->centreY, scale);
    t->distTop /= s;
    t->distLeft /= s;
    t->distBottom /= s;
    t->distRight /= s;
    t->width /= s;
    t->height /= s;
    t->topLeftX = toBase(t->topLeftX, scale);
    t->topLeftY = toBase(t->topLeftY, scale);
    t->topRightX = toBase(t->topRightX, scale);
    t->topRightY = toBase(t->topRightY, scale);
    t->bottomLeftX = toBase(t->bottomLeftX, scale);
    t->bottomLeftY = toBase(t->bottomLeftY, scale);
    t->bottomRightX = toBase(t->bottomRightX, scale);
    t->bottomRightY = toBase(t->bottomRightY, scale);
    for (pix_plot* p = t->firstPixel; p; p = p->next) {
        p->x = toBase(p->x, scale);
        p->y = toBase(p->y, scale);
    }
}

} // namespace

void EvalImageProcessing::carryFrameToWorkScale(pix_track* t, bool inset) const
{
    const int scale = workScale;
    auto up = [scale](double v) { return (v + 0.5) * scale - 0.5; };
    t->pixelCount *= scale * scale;
    t->meanX = up(t->meanX);
    t->meanY = up(t->meanY);
    t->centreX = up(t->centreX);
    t->centreY = up(t->centreY);
    // A scaled corner stands up to a fine pixel or two inside or outside
    // the frame's line; the straightening needs it on the line's outer edge,
    // as a search of the fine image would have found it.
    const int reach = 2 * scale;
    const int cols = workImage.cols, rows = workImage.rows;
    const int in = inset ? 10 * scale : 0;
    const double threshold = frameSearchThreshold(workImage.data, cols, rows, in, cols - in, in, rows - in);
    auto settle = [&](double& cx, double& cy, int sx, int sy) {
        const int x0 = static_cast<int>(std::lround(up(cx))), y0 = static_cast<int>(std::lround(up(cy)));
        int best = 0;
        bool found = false;
        for (int y = std::max(0, y0 - reach); y <= std::min(rows - 1, y0 + reach); ++y) {
            const unsigned char* px = workImage.ptr<unsigned char>(y);
            for (int x = std::max(0, x0 - reach); x <= std::min(cols - 1, x0 + reach); ++x) {
                const unsigned char* p = px + 3 * static_cast<std::ptrdiff_t>(x);
                const int grey = greyOfBgr(p);
                const int score = sx * x + sy * y;
                if (grey < threshold && (!found || score >= best)) {
                    best = score;
                    found = true;
                    cx = x;
                    cy = y;
                }
            }
        }
        if (!found) {
            cx = up(cx);
            cy = up(cy);
        }
    };
    settle(t->topLeftX, t->topLeftY, -1, -1);
    settle(t->topRightX, t->topRightY, 1, -1);
    settle(t->bottomLeftX, t->bottomLeftY, -1, 1);
    settle(t->bottomRightX, t->bottomRightY, 1, 1);
    TracksDB::setFrameExtent(t, TracksDB::frameEdges(t));
}

void EvalImageProcessing::setWorkScale(int scale)
{
    workScale = scale < 1 ? 1 : scale;
    if (!image.empty() && mode == kCameraMode) fitWorkImage(cv::Size(320 * workScale, 240 * workScale));
}

void EvalImageProcessing::fitWorkImage(cv::Size size)
{
    // A picture of the work image's size would only be copied: it is shared,
    // as nothing writes into either. A work image that shares its pixels
    // (or does not own them) is let go before a resize writes into it.
    if (image.size() == size) {
        workImage = image;
        return;
    }
    if (!workImage.u || workImage.u->refcount > 1) workImage.release();
    if (image.type() == CV_8UC3 && image.cols == 2 * size.width && image.rows == 2 * size.height) {
        workImage.create(size, CV_8UC3);
        for (int y = 0; y < size.height; ++y)
            halveBgrRow(image.ptr<unsigned char>(2 * y), image.ptr<unsigned char>(2 * y + 1),
                        static_cast<std::size_t>(size.width), workImage.ptr<unsigned char>(y));
        return;
    }
    cv::resize(image, workImage, size, 0, 0, cv::INTER_LINEAR);
}

double EvalImageProcessing::timingRowPitch(const answer_key* key, const pix_track* frame)
{
    if (!key || !frame || key->rowCount < 2) return 0;
    const answer_key_item* first = AnswerKeyDB::findItem(key, KEY_MODE_ROW_TIMING, 1);
    const answer_key_item* last = AnswerKeyDB::findItem(key, KEY_MODE_ROW_TIMING, key->rowCount);
    if (!first || !last || !first->firstChoice || !last->firstChoice) return 0;
    const double span = std::fabs(last->firstChoice->centreY - first->firstChoice->centreY);
    return span / (key->rowCount - 1) * frame->height;
}

bool EvalImageProcessing::needsFinerGrid(const answer_key* key, const pix_track* frame) const
{
    if (mode != kCameraMode || !key || key->keyNumber < 7) return false;
    // A picture no larger than the fine work image has nothing finer to give.
    if (image.cols < 320 * kFineScale || image.rows < 240 * kFineScale) return false;
    const double pitch = timingRowPitch(key, frame);
    return pitch > 0 && pitch < kLeastRowPitch;
}

void EvalImageProcessing::returnToBaseScale()
{
    if (workScale == 1) return;
    const int scale = workScale;
    for (pix_track* t = tracks.first; t; t = t->next) shrinkTrack(t, scale);
    if (frameTrack) shrinkTrack(frameTrack, scale);
    for (th_region* r = regions.first; r; r = r->next) {
        r->x1 = toBase(r->x1, scale);
        r->y1 = toBase(r->y1, scale);
        r->x2 = toBase(r->x2, scale);
        r->y2 = toBase(r->y2, scale);
    }
    setWorkScale(1);
}

int EvalImageProcessing::fineScale() { return kFineScale; }

} // namespace zembrik::engine
