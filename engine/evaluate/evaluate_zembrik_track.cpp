#include "evaluate/evaluate_zembrik_track.h"

#include "analysis/bgr_greys.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zembrik::engine {

EvaluateZembrikTrack::EvaluateZembrikTrack()
    : EvalImageProcessing(kCameraMode), imageBits(std::make_unique<unsigned char[]>(kImageBitsSize))
{
    const ADJUSTMENT_INFO& info = settings.info();
    darkThresholdFactor = info.BrightRulerPos / 100.0 + info.BrightRulerPosBase / 100.0;
    dupDifference = info.DupDifference;
}

unsigned char* EvaluateZembrikTrack::imageBitsRgb()
{
    if (image.empty() || image.type() != CV_8UC3) return nullptr;
    const size_t bytes = static_cast<size_t>(image.rows) * image.cols * 3;
    if (bytes > kImageBitsSize) return nullptr;
    cv::Mat rgb(image.rows, image.cols, CV_8UC3, imageBits.get());
    cv::cvtColor(image, rgb, cv::COLOR_BGR2RGB);
    return imageBits.get();
}

// The grey of a mark's ink: the mean of its darker half. The whole mean of a
// small mark is mostly its blurred rim and reads far lighter than its ink.
double EvaluateZembrikTrack::markInkGrey(const pix_track* t)
{
    std::vector<int> greys;
    greys.reserve(static_cast<size_t>(std::max(0, t->pixelCount)));
    for (const pix_plot* p = t->firstPixel; p; p = p->next) greys.push_back(p->grey);
    if (greys.empty()) return t->meanGrey;
    const size_t half = (greys.size() + 1) / 2;
    std::nth_element(greys.begin(), greys.begin() + static_cast<std::ptrdiff_t>(half - 1), greys.end());
    double sum = 0;
    for (size_t i = 0; i < half; ++i) sum += greys[i];
    return sum / static_cast<double>(half);
}

const EvaluateZembrikTrack::OwnMarks& EvaluateZembrikTrack::ownMarks()
{
    if (own.found) return own;
    own.found = true;
    std::vector<double> pixels, inks;
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (t->choice && t->choice->valueCode != 0 && isCellBubble(t->choice->type)) {
            pixels.push_back(t->pixelCount);
            inks.push_back(markInkGrey(t));
        }
    const auto median = [](std::vector<double>& v) {
        const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    };
    if (!pixels.empty()) {
        own.pixels = median(pixels);
        own.ink = median(inks);
    }
    // The paper: most of what the frame holds.
    if (frameTrack && !workImage.empty()) {
        const auto clampTo = [](double v, int hi) { return std::clamp(static_cast<int>(v), 0, hi); };
        const int x1 = clampTo(std::min(frameTrack->topLeftX, frameTrack->bottomLeftX), workImage.cols - 1);
        const int x2 = clampTo(std::max(frameTrack->topRightX, frameTrack->bottomRightX), workImage.cols - 1);
        const int y1 = clampTo(std::min(frameTrack->topLeftY, frameTrack->topRightY), workImage.rows - 1);
        const int y2 = clampTo(std::max(frameTrack->bottomLeftY, frameTrack->bottomRightY), workImage.rows - 1);
        std::array<int, 256> counts{};
        int n = 0;
        for (int y = y1; y <= y2; ++y) {
            const unsigned char* px = workImage.ptr<unsigned char>(y) + 3 * static_cast<std::ptrdiff_t>(x1);
            for (int x = x1; x <= x2; ++x, px += 3) {
                ++counts[static_cast<std::size_t>(greyOfBgr(px))];
                ++n;
            }
        }
        for (int grey = 0, seen = 0; grey < 256; ++grey)
            if ((seen += counts[static_cast<std::size_t>(grey)]) * 2 > n) {
                own.paper = grey;
                break;
            }
    }
    return own;
}

bool EvaluateZembrikTrack::smudge(const pix_track* t)
{
    const OwnMarks& marks = ownMarks();
    if (marks.pixels <= 0) return false;
    if (t->pixelCount < 0.4 * marks.pixels) return true;
    return marks.paper - markInkGrey(t) < 0.5 * (marks.paper - marks.ink);
}

namespace {

double meanPixelGrey(const pix_track* t)
{
    if (t->pixelCount <= 0) return 0;
    double sum = 0;
    for (const pix_plot* p = t->firstPixel; p; p = p->next) sum += p->grey;
    return sum / t->pixelCount;
}

} // namespace

int EvaluateZembrikTrack::compareMarks(answer_key*, pix_track* a, pix_track* b)
{
    if (!a || !b) return 0;
    if (!a->choice || !b->choice) return a->choice ? 20 : -20;
    if (a->choice->valueCode == b->choice->valueCode) return 10;
    // Two marks that each pass for one of the card's own are a double mark, however they differ:
    // one pupil's two marks on a phone's frame differ in size, grey and place as much as a mark
    // and a smudge. Only a smudge gives way.
    const bool smudgeA = smudge(a), smudgeB = smudge(b);
    if (!smudgeA && !smudgeB) return 0;
    if (smudgeA != smudgeB) return smudgeA ? -1 : 1;
    const double na = a->pixelCount;
    const double nb = b->pixelCount;
    const double ga = meanPixelGrey(a);
    const double gb = meanPixelGrey(b);
    if (na > 1.8 * nb) return 1;
    if (nb > 1.8 * na) return -1;
    if (ga > gb + dupDifference) return -1;
    if (ga < gb - dupDifference) return 1;

    const answer_key_choice* ca = a->choice;
    const answer_key_choice* cb = b->choice;
    auto inTable = [](int cell) { return cell >= 1 && cell <= kTableSize; };
    if (!inTable(ca->gridX) || !inTable(cb->gridX) || !inTable(ca->gridY) || !inTable(cb->gridY)) return 0;
    const double exA = std::fabs(columnMarkX[ca->gridX - 1] - ca->centreX);
    const double exB = std::fabs(columnMarkX[cb->gridX - 1] - cb->centreX);
    const double eyA = std::fabs(rowMarkY[ca->gridY - 1] - ca->centreY);
    const double eyB = std::fabs(rowMarkY[cb->gridY - 1] - cb->centreY);
    const double sx = 0.3 * (columnMarkX[1] - columnMarkX[0]);
    const double sy = 0.3 * (rowMarkY[1] - rowMarkY[0]);
    // A printed-mark card has no timing marks to measure a place against: two marks of one item
    // there are a double mark, not one mark and a stray.
    if (!(sx > 0) || !(sy > 0)) return 0;
    if (exA > exB && exA > sx) return -1;
    if (exA < exB && exB > sx) return 1;
    if (eyA > eyB && eyA > sy) return -1;
    if (eyA < eyB && eyB > sy) return 1;
    return 0;
}

} // namespace zembrik::engine
