#include "evaluate/evaluate_zembrik_track.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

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
