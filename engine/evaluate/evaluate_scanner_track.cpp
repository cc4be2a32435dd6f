/*
 * Builds the scanner engine on the base's settings and settles which of two marks competing for
 * one answer stays. The tests run in order: choice, grey, size, grey at equal size, contact with
 * other tracks; the first to separate the marks decides. The grey references come from members, so
 * they must be filled before marks are compared.
 */
#include "evaluate/evaluate_scanner_track.h"

#include <climits>
#include <cmath>

namespace zembrik::engine {

EvaluateScannerTrack::EvaluateScannerTrack() : EvalImageProcessing(kScannerMode)
{
    const ADJUSTMENT_INFO& info = settings.info();
    dupDifference = info.ScannerDupDifference;
    darkThresholdFactor = info.ScannerBrightRulerPos / 100.0 + info.ScannerBrightRulerPosBase / 100.0;
}

namespace {

int brightestGrey(const pix_track* t)
{
    int g = INT_MIN;
    for (const pix_plot* p = t->firstPixel; p; p = p->next)
        if (p->grey > g) g = p->grey;
    return g == INT_MIN ? 0 : g;
}

} // namespace

int EvaluateScannerTrack::compareMarks(answer_key*, pix_track* a, pix_track* b)
{
    if (!a || !b || a->id == b->id) return 0;
    // Both marks stand for the same value, so keeping only a loses no answer.
    if (a->choice && b->choice && a->choice->valueCode == b->choice->valueCode) return 10;
    if (!a->choice || !b->choice) return a->choice ? 20 : -20;

    double ga = a->meanGrey;
    double gb = b->meanGrey;
    const double dd = dupDifference;
    const int typeB = b->choice->type;
    bool grouped = true;
    double groupMean = 0;
    // The group follows b's type alone; a's type is not consulted.
    if (typeB == CHOICE_TYPE_QUESTION || typeB == CHOICE_TYPE_SET)
        groupMean = bubbleGreyMean;
    else if (typeB == CHOICE_TYPE_NUMBER || typeB == CHOICE_TYPE_BINARY || typeB == CHOICE_TYPE_SESSION)
        groupMean = digitGreyMean;
    else if (typeB == CHOICE_TYPE_LETTER)
        groupMean = letterGreyMean;
    else
        grouped = false;

    // Without a group (or with equal greys) the reference is taken from the
    // darker mark alone.
    const double darker = std::min(ga, gb);
    double ref = (darker + markGreyRef + (grouped ? groupMean : darker)) / 3;
    if (grouped && ga > gb) {
        ref = (gb + markGreyRef + groupMean) / 3;
        if (ga > ref + dd) return -1;
    } else if (grouped && gb > ga) {
        ref = (ga + markGreyRef + groupMean) / 3;
        if (gb > ref + dd) return 1;
    }

    const int na = a->pixelCount;
    const int nb = b->pixelCount;
    if (nb > na && nb - na >= 9) return -1;
    if (na > nb && na - nb >= 9) return 1;
    // The smaller mark is padded to the larger's size with its own lightest grey: 10 pixels of
    // mean 100 and lightest 140 against 14 pixels become (1000 + 560) / 14, about 111.4.
    if (na < nb && nb > 0)
        ga = (na * ga + (nb - na) * brightestGrey(a)) / nb;
    else if (nb < na && na > 0)
        gb = (nb * gb + (na - nb) * brightestGrey(b)) / na;

    // Truncation tightens the limit: 120.9 becomes 120, so a mean of 120.5 exceeds it.
    const double limit = std::trunc(ref + dd);
    if (ga > gb && ga > limit) return -1;
    if (gb > ga && gb > limit) return 1;

    const bool aTouches = findTouchingTrack(a, imageCols(), imageRows()) != nullptr;
    const bool bTouches = findTouchingTrack(b, imageCols(), imageRows()) != nullptr;
    // A mark in contact with another track loses to a free one; two free marks both stay.
    if (bTouches && !aTouches) return 1;
    if (aTouches && !bTouches) return -1;
    if (!aTouches) return 0;
    if (gb > ga) return 1;
    if (ga > gb) return -1;
    return 0;
}

} // namespace zembrik::engine
