/*
 * Draws what a reading found on top of a picture: the frame, the region lines and boxes for small
 * tracks, coloured by the choice linked to them. Positions are kept in work image pixels, so
 * tracks, frame and regions must belong to the current workImage when drawing starts. The overlay
 * entry point copies the colour picture and hands the copy to the drawing method, whose count of
 * multi-coloured marks it returns.
 */
#include "evaluate/eval_image_processing.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

namespace zembrik::engine {

int EvalImageProcessing::drawDebugOverlay(cv::Mat& picture, int filter) const
{
    if (!tracks.first || workImage.empty() || picture.empty()) return 0;
    // With a picture 1280 pixels wide over a work image 320 wide, sx is 4: work x 10 lands on 40
    // and lines are 4 pixels thick. The empty checks above also keep these divisions away from
    // zero.
    const double sx = static_cast<double>(picture.cols) / workImage.cols;
    const double sy = static_cast<double>(picture.rows) / workImage.rows;
    const int thickness = std::max(1, static_cast<int>(sx));
    const bool debug = settings.info().DebugMode != 0;
    auto at = [&](double x, double y) { return cv::Point(static_cast<int>(x * sx), static_cast<int>(y * sy)); };
    const cv::Scalar red(0, 0, 255), grey(225, 225, 225), green(0, 255, 0), multi(96, 48, 176);
    const cv::Scalar cyan(255, 255, 0), blue(255, 0, 0), black(0, 0, 0);

    if (debug && frameTrack) {
        const pix_track* f = frameTrack;
        const cv::Point tl = at(f->topLeftX, f->topLeftY), tr = at(f->topRightX, f->topRightY);
        const cv::Point bl = at(f->bottomLeftX, f->bottomLeftY), br = at(f->bottomRightX, f->bottomRightY);
        cv::line(picture, tl, tr, red, thickness, cv::LINE_8);
        cv::line(picture, tl, bl, red, thickness, cv::LINE_8);
        cv::line(picture, tr, br, red, thickness, cv::LINE_8);
        cv::line(picture, bl, br, red, thickness, cv::LINE_8);
    }
    if (debug)
        for (const th_region* r = regions.first; r; r = r->next)
            cv::line(picture, at(r->x1, r->y1), at(r->x2, r->y2), grey, thickness, cv::LINE_8);

    int count = 0;
    cv::Scalar colour = red; // kept from one mark to the next
    for (const pix_track* t = tracks.first; t; t = t->next) {
        if (t->pixelCount >= 500) continue;
        const double x = std::trunc(t->meanX + 0.5) * sx;
        const double y = std::trunc(t->meanY + 0.5) * sy;
        auto box = [&](double half, const cv::Scalar& c) {
            cv::rectangle(picture, cv::Point(static_cast<int>(x - half * sx), static_cast<int>(y - half * sy)),
                          cv::Point(static_cast<int>(x + half * sx), static_cast<int>(y + half * sy)), c, thickness,
                          cv::LINE_8);
        };
        const answer_key_choice* c = t->choice;
        if (c && c->valueCode != 0) {
            // Without an item, or with several choices in another mode, the mark takes the colour
            // left by an earlier one. Counting comes ahead of the filter test, so marks hidden by
            // the filter count too.
            if (t->item) {
                const int mode = t->item->mode;
                if (t->item->choiceCount <= 1) {
                    colour = green;
                } else if (mode == 1 || mode == 8 || mode == 3) {
                    colour = multi;
                    ++count;
                }
            }
            // Debug mode overrides the filter, but the two printed types get no box in either
            // case.
            const bool filtered =
                (filter == 1 && c->type != CHOICE_TYPE_NUMBER) || (filter == 2 && c->type != CHOICE_TYPE_LETTER);
            if ((debug || !filtered) && c->type != CHOICE_TYPE_PRINTED_2 && c->type != CHOICE_TYPE_PRINTED_4) {
                box(2, colour);
                if (debug) {
                    char label[64];
                    std::snprintf(label, sizeof label, "%d.%1.0f.%1.0f", t->pixelCount, t->width, t->height);
                    cv::putText(picture, label, cv::Point(static_cast<int>(x + 2 * sx), static_cast<int>(y + 2 * sy)),
                                cv::FONT_HERSHEY_DUPLEX, 0.5, black, 1);
                }
            }
        } else if (c) {
            colour = red;
            box(2, colour);
        } else {
            box(3, t->kind == 16 ? cyan : blue);
        }
    }
    return count;
}

int EvalImageProcessing::drawOverlay(cv::Mat& out, int filter) const
{
    // The clone keeps the drawing out of the stored picture, whose pixels the work image may
    // share.
    out = colourPicture().clone();
    return drawDebugOverlay(out, filter);
}

} // namespace zembrik::engine
