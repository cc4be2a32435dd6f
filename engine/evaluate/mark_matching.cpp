/*
 * Pairs the tracks of a work image with the choices of an answer key. Each matcher first has
 * giveGeometry measure the track against the frame, then looks for a fitting choice and copies it
 * into the track's own. resetMarkArrays comes first, then findTimingItems, then
 * matchTrackToTimingMark, whose measured mark positions findGridCell needs before matchTrackToCell
 * can place a track. findTimingMarks reads the marks back in order, and collectTimingMarks also
 * removes them from the tracks.
 */
#include "evaluate/eval_image_processing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zembrik::engine {

namespace {

constexpr double kBubbleFillMin = 0.4;
constexpr double kMarkFillMin = 0.4;
// Fill is measured against the key's box, not the track's own, so a track larger than its printed
// box gives more than 1.
constexpr double kFillMax = 2.0;
constexpr double kCellFillMax = 1.5;
constexpr double kCellAspectLimit = 1.7;
// Size limits are in pixels at a workScale of 1; matchTrackToCell multiplies them by workScale.
constexpr double kCellSizeLimit = 9;
constexpr double kSessionFillMax = 2.5;
constexpr double kSessionAspectLimit = 2.0;
constexpr double kSessionSizeLimit = 15;

// The track's place and size as fractions of the frame, in its own choice.
answer_key_choice* giveGeometry(pix_track* t)
{
    // A choice from an earlier match is reused, and only its four geometry fields are rewritten
    // here.
    if (!t->choice) t->choice = AnswerKeyDB::newChoice();
    answer_key_choice* c = t->choice;
    if (!c) return nullptr;
    const double across = t->distLeft + t->distRight;
    const double down = t->distTop + t->distBottom;
    if (across == 0 || down == 0) return c;
    // With distLeft 300 and distRight 900, centreX is 300 / 1200 = 0.25, and a width of 24 becomes
    // 0.02.
    c->centreX = t->distLeft / across;
    c->centreY = t->distTop / down;
    c->width = t->width / across;
    c->height = t->height / down;
    return c;
}

// The choice's size is a fraction, so it is scaled up by the frame's. In a frame of 1000 by 1400,
// a choice of 0.02 by 0.01 is a box of 20 by 14, or 280 pixels; 140 track pixels then give 0.5. An
// empty box gives 0, which is below both minimums.
double fillOf(const pix_track* t, const answer_key_choice* c)
{
    const double box = (t->distLeft + t->distRight) * c->width * (t->distTop + t->distBottom) * c->height;
    return box > 0 ? t->pixelCount / box : 0;
}

// The long side over the short one, whichever way the track lies; a track with no short side gets
// a value above every limit used here.
double aspectOf(const pix_track* t)
{
    const double big = std::max(t->width, t->height);
    const double small = std::min(t->width, t->height);
    return small > 0 ? big / small : 1e9;
}

bool isPrintedMark(int type)
{
    return type == CHOICE_TYPE_PRINTED_2 || type == CHOICE_TYPE_PRINTED_4 || type == CHOICE_TYPE_PRINTED_6 ||
           type == CHOICE_TYPE_PRINTED_8 || type == CHOICE_TYPE_PRINTED_10 || type == CHOICE_TYPE_ROW_TIMING ||
           type == CHOICE_TYPE_COLUMN_TIMING;
}

bool isBubble(int type)
{
    return type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_SET ||
           type == CHOICE_TYPE_MODE_4 || type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_SESSION;
}

} // namespace

void EvalImageProcessing::resetMarkArrays(answer_key*)
{
    // This also replaces the timing items held in match, so findTimingItems has to run after it.
    match = MarkMatchState{};
    for (int i = 0; i < MarkMatchState::kMarks; ++i) {
        // An offset of 1000 stands until matchTrackToTimingMark sets it to 0 for a mark it has
        // found.
        match.rowMarkOffset[i] = 1000.0;
        match.columnMarkOffset[i] = 1000.0;
    }
    std::fill(std::begin(columnMarkX), std::end(columnMarkX), 0.0);
    std::fill(std::begin(rowMarkY), std::end(rowMarkY), 0.0);
}

void EvalImageProcessing::findTimingItems(const answer_key* key)
{
    if (!key) return;
    for (const answer_key_item* item = key->firstItem; item; item = item->next) {
        // If several items qualify, the last in the list stands.
        if (item->mode == KEY_MODE_ROW_TIMING && item->number == 1) match.rowTimingItem = item;
        if (item->mode == KEY_MODE_COLUMN_TIMING && item->number == 1) match.columnTimingItem = item;
    }
}

int EvalImageProcessing::matchTrackToChoice(pix_track* t, const answer_key* key)
{
    if (!t || !key || !giveGeometry(t)) return 0;
    // Copied out before the loop, because copyChoice writes to the same t->choice while later
    // choices are still being compared.
    const double tx = t->choice->centreX, ty = t->choice->centreY;
    const double tw = t->choice->width, th = t->choice->height;
    int result = 0;
    // The search does not stop at a match, so where the areas of two choices overlap, the later
    // one in the key decides the result.
    for (const answer_key_item* item = key->firstItem; item; item = item->next)
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            // The margin widens the area on each side by a share of the choice's size. For a width
            // of 0.02, a printed mark accepts centres within 0.01 + 0.016 = 0.026, a bubble within
            // 0.01 + 0.004 = 0.014, and other types within 0.01.
            const double margin = isPrintedMark(c->type) ? 0.8 : isBubble(c->type) ? 0.2 : 0;
            const double hx = c->width / 2 + margin * c->width;
            const double hy = c->height / 2 + margin * c->height;
            if (!(c->centreX - hx < tx && tx < c->centreX + hx && c->centreY - hy < ty && ty < c->centreY + hy &&
                  tw < 2 * c->width && th < 2 * c->height))
                continue;
            const int type = c->type;
            if (type == 1) {
                // Type 1 is reported without copying the choice into the track.
                result = 1;
            } else if (isPrintedMark(type)) {
                AnswerKeyDB::copyChoice(t->choice, c);
                result = type;
            } else if (isBubble(type)) {
                const double least = type == CHOICE_TYPE_QUESTION ? kBubbleFillMin : kMarkFillMin;
                const double fill = fillOf(t, c);
                if (least < fill && fill < kFillMax) {
                    AnswerKeyDB::copyChoice(t->choice, c);
                    result = type;
                }
            }
        }
    return result;
}

int EvalImageProcessing::matchTrackToTimingMark(pix_track* t, const answer_key* key)
{
    if (!t || !key || !giveGeometry(t)) return 0;
    int column = 0, row = 0;
    // A timing mark stands some four pixels tall on the coarse work image: a card's many marks lower
    // the threshold, a row of its pixels may fall out, and it is then three times as wide as tall.
    constexpr double kTimingMarkAspect = 3.5;
    // A track of 12 by 4 has an aspect of 3 and is located; one of 16 by 4 has 4 and is skipped,
    // which leaves column and row at 0 and ends the match below.
    if (aspectOf(t) < kTimingMarkAspect)
        TracksDB::locateTrackOnTimelines(t, key, match.rowTimingItem, match.columnTimingItem, column, row);
    if (column == 0 || row == 0) return 0;
    const answer_key_choice* c = cellIndex.find(key, column, row);
    if (!c) return 0;
    const int n = c->itemNumber;
    if (c->type == CHOICE_TYPE_ROW_TIMING) {
        // Mark numbers start at 1, and this check keeps the index n - 1 inside the arrays written
        // below.
        if (n < 1 || n > key->rowCount || n > MarkMatchState::kMarks) return 0;
        ++match.rowMarkHits[n - 1];
        const pix_track* earlier = tracks.findRowMarkTrack(n, 1);
        // Read before copyChoice runs, so this is the position measured on the sheet. findGridCell
        // compares tracks with it. A duplicate overwrites it, so the latest track counts.
        match.rowMarkSeenY[n - 1] = t->choice->centreY;
        if (earlier && earlier != t) {
            // A second track for the same mark is recorded with both ids, while the offset and
            // rowMarkY set by the first stay untouched.
            match.rowDuplicateMarks[n - 1] = {n, earlier->id, t->id};
            AnswerKeyDB::copyChoice(t->choice, c);
        } else {
            AnswerKeyDB::copyChoice(t->choice, c);
            match.rowMarkOffset[n - 1] = 0;
            rowMarkY[n - 1] = t->choice->centreY;
        }
        return 12;
    }
    // Column marks follow the same steps as row marks, with centreX in place of centreY.
    if (c->type == CHOICE_TYPE_COLUMN_TIMING) {
        if (n < 1 || n > key->columnCount || n > MarkMatchState::kMarks) return 0;
        ++match.columnMarkHits[n - 1];
        const pix_track* earlier = tracks.findColumnMarkTrack(n, 1);
        match.columnMarkSeenX[n - 1] = t->choice->centreX;
        if (earlier && earlier != t) {
            match.columnDuplicateMarks[n - 1] = {n, earlier->id, t->id};
            AnswerKeyDB::copyChoice(t->choice, c);
        } else {
            AnswerKeyDB::copyChoice(t->choice, c);
            match.columnMarkOffset[n - 1] = 0;
            columnMarkX[n - 1] = t->choice->centreX;
        }
        return 13;
    }
    return 0;
}

// Tells whether no other form with the same mark count lies nearer to the frame's aspect ratio.
// With a ratio of 0.70, an own value of 0.71 beats another of 0.77; a tie also goes to the own
// key.
int EvalImageProcessing::isClosestAspectKey(int columnCount, int rowCount, const answer_key* key) const
{
    if (!key || !frameTrack || columnCount != key->columnCount || rowCount != key->rowCount) return 0;
    if (frameTrack->height <= 0) return 0;
    const int own = key->keyNumber;
    if (own < 0 || own >= kTableSize) return 0;
    const double ratio = frameTrack->width / frameTrack->height;
    const double d = std::fabs(ratio - formAspectRatios[own]);
    for (int i = 0; i < kTableSize; ++i)
        if (i != own && formGroups[i] == key->markCount && std::fabs(ratio - formAspectRatios[i]) < d) return 0;
    return 1;
}

int EvalImageProcessing::collectTimingMarks(const answer_key* key, double out[16])
{
    std::vector<pix_track*> taken;
    const int all = findTimingMarks(key, out, taken);
    // Removal waits until the search is over, and happens even when some marks were not found.
    for (pix_track* t : taken) tracks.remove(t);
    return all;
}

// Returns 1 only when the marks taken equal the key's counts in both directions. In out, 0 to 3
// hold the centres of the first and last column marks and 4 to 7 their rounded pixel means; 8 to
// 15 hold the same for the row marks. Entries for a mark not reached keep the caller's values.
int EvalImageProcessing::findTimingMarks(const answer_key* key, double out[16], std::vector<pix_track*>& taken)
{
    taken.clear();
    markMeanGrey = 0;
    if (!key) return 0;
    const int columns = std::min(key->columnCount, kTableSize);
    const int rows = std::min(key->rowCount, kTableSize);
    auto put = [&](int at, const pix_track* t) {
        out[at] = t->choice->centreX;
        out[at + 1] = t->choice->centreY;
        out[at + 4] = std::trunc(t->meanX + 0.5);
        out[at + 5] = std::trunc(t->meanY + 0.5);
    };
    // Each step takes the leftmost (topmost) mark not taken yet.
    int columnsTaken = 0, rowsTaken = 0;
    for (pix_track* t : tracks.leastMarks(CHOICE_TYPE_COLUMN_TIMING, &answer_key_choice::centreX, columns)) {
        markMeanGrey += t->meanGrey;
        // The slot follows the order found, not the mark's number: with the second mark missing,
        // the third lands in slot 1.
        columnMarkX[columnsTaken] = t->choice->centreX;
        if (columnsTaken == 0) put(0, t);
        if (columnsTaken == columns - 1) put(2, t);
        taken.push_back(t);
        ++columnsTaken;
    }
    for (pix_track* t : tracks.leastMarks(CHOICE_TYPE_ROW_TIMING, &answer_key_choice::centreY, rows)) {
        markMeanGrey += t->meanGrey;
        rowMarkY[rowsTaken] = t->choice->centreY;
        if (rowsTaken == 0) put(8, t);
        if (rowsTaken == rows - 1) put(10, t);
        taken.push_back(t);
        ++rowsTaken;
    }
    if (!taken.empty()) markMeanGrey /= static_cast<double>(taken.size());
    return columnsTaken == key->columnCount && rowsTaken == key->rowCount ? 1 : 0;
}

int EvalImageProcessing::findGridCell(const answer_key* key, const pix_track* t, int& column, int& row) const
{
    column = row = 0;
    if (!key || !t || !t->choice) return 0;
    // The distance between the first two marks serves as the pitch for the whole grid.
    const double dx = match.columnMarkSeenX[1] - match.columnMarkSeenX[0];
    const double dy = match.rowMarkSeenY[1] - match.rowMarkSeenY[0];
    // Larger than any distance between two fractions of the frame, so the first mark compared
    // replaces it.
    double ex = 10.0, ey = 10.0;
    int c = 0, r = 0;
    for (int i = 0; i < std::min(key->columnCount, kTableSize); ++i)
        if (const double e = std::fabs(match.columnMarkSeenX[i] - t->choice->centreX); e < ex) {
            ex = e;
            c = i + 1;
        }
    for (int j = 0; j < std::min(key->rowCount, kTableSize); ++j)
        if (const double e = std::fabs(match.rowMarkSeenY[j] - t->choice->centreY); e < ey) {
            ey = e;
            r = j + 1;
        }
    if (!cellIndex.find(key, c, r)) return 0;
    bool found;
    // The further off centre a track lies, the more is asked of it. With dx at 0.05, an ex up to
    // 0.017 passes outright, up to 0.020 only if no other track touches, and up to 0.021 only for
    // a clearly wide track. Both axes count in the first two cases, only the long one in the last
    // two.
    if (ex < 0.34 * dx && ey < 0.34 * dy)
        found = true;
    else if (ex < 0.4 * dx && ey < 0.4 * dy)
        found = findTouchingTrack(t, workImage.cols, workImage.rows) == nullptr;
    else if (t->width > t->height + 3 * workScale)
        found = ex < 0.42 * dx;
    else if (t->height > t->width + 3 * workScale)
        found = ey < 0.42 * dy;
    else
        found = false;
    if (!found) return 0;
    column = c;
    row = r;
    return 1;
}

int EvalImageProcessing::matchTrackToCell(pix_track* t, const answer_key* key, int& noChoice)
{
    noChoice = 0;
    if (!t || !key || !giveGeometry(t)) return 0;
    int column = 0, row = 0;
    if (!findGridCell(key, t, column, row)) return 0;
    const answer_key_choice* c = cellIndex.find(key, column, row);
    if (!c) {
        noChoice = 1;
        return 0;
    }
    const int type = c->type;
    if (type == 1) return 1;
    if (type == CHOICE_TYPE_PRINTED_2 || type == CHOICE_TYPE_PRINTED_4 || type == CHOICE_TYPE_PRINTED_6 ||
        type == CHOICE_TYPE_PRINTED_8 || type == CHOICE_TYPE_PRINTED_10) {
        // Printed marks are taken on position alone, without a fill or shape test.
        AnswerKeyDB::copyChoice(t->choice, c);
        return type;
    }
    // The type is reported, but copying a timing mark's choice is left to matchTrackToTimingMark.
    if (type == CHOICE_TYPE_ROW_TIMING || type == CHOICE_TYPE_COLUMN_TIMING) return type;
    double fillMax, aspectLimit, sizeLimit;
    if (type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_MODE_4 ||
        type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_LETTER) {
        fillMax = kCellFillMax;
        aspectLimit = kCellAspectLimit;
        sizeLimit = kCellSizeLimit;
    } else if (type == CHOICE_TYPE_SET || type == CHOICE_TYPE_SESSION) {
        fillMax = kSessionFillMax;
        aspectLimit = kSessionAspectLimit;
        sizeLimit = kSessionSizeLimit;
    } else {
        return 0;
    }
    const double fill = fillOf(t, c);
    sizeLimit *= workScale;
    // Both conditions must hold. At a workScale of 1 with the cell limits, 8 by 4 exceeds the
    // aspect of 1.7 but has no side over 9 and passes, while 12 by 6 is refused.
    const bool elongated = aspectOf(t) > aspectLimit && (t->width > sizeLimit || t->height > sizeLimit);
    if (!(kBubbleFillMin < fill && fill < fillMax) || elongated) return 0;
    AnswerKeyDB::copyChoice(t->choice, c);
    return type;
}

} // namespace zembrik::engine
