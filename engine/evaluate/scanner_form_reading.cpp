/*
 * Turns the ink tracks of a straightened sheet into its field texts. readForm drives it: tracks
 * are clipped to the frame, tied to grid cells by matchTrack, merged per bubble, then thinned by
 * collectStatistics and filterMarks. Checks for folds and misplaced marks follow, which may flag
 * items as doubtful or refuse the sheet, before the items are read and joined into one output
 * string. The steps share the track list, the cell index and the column and row mark positions,
 * and each relies on what the one before left there, so their order matters.
 */
#include "analysis/bgr_greys.h"
#include "analysis/polygon.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/school_code_digits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zembrik::engine {

namespace {

// Thirty buckets of ten grey levels reach 299, so an 8-bit grey lands in buckets 0 to 25. The
// number must stay equal to the array size in gapThreshold's parameter.
constexpr int kGreyBuckets = 30;
// Field texts longer than this are cut, as their buffers would hold them.
constexpr std::size_t kAnswersLimit = 4095;

// Choice types that are pooled for one grey statistic. Marks of type None add to no statistic, and
// filterMarks judges them by the fixed multiple of the reference grey instead.
enum class Group { None, Bubble, Digit, Letter };

Group groupOf(int type)
{
    if (type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_SET) return Group::Bubble;
    if (type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_SESSION) return Group::Digit;
    if (type == CHOICE_TYPE_LETTER) return Group::Letter;
    return Group::None;
}

// The five characters that end up in formCodeField and so in the output. A key number not listed
// gives 00000 rather than an error, so a new form needs its own case here to be told apart.
const char* formCodeOf(int keyNumber)
{
    switch (keyNumber) {
    case 68:
        return "01111";
    case 64:
        return "00100";
    case 58:
        return "00110";
    case 60:
        return "00111";
    case 70:
        return "01001";
    default:
        return "00000";
    }
}

// Places the mark relative to the frame, from 0 to 1: with distLeft 200 and distRight 600 the
// centre is at 0.25. The edge distances must be up to date before the call; with no choice or a
// zero span the old geometry stays.
void setGeometry(pix_track* t)
{
    answer_key_choice* c = t->choice;
    const double across = t->distLeft + t->distRight;
    const double down = t->distTop + t->distBottom;
    if (!c || across == 0 || down == 0) return;
    c->centreX = t->distLeft / across;
    c->centreY = t->distTop / down;
    c->width = t->width / across;
    c->height = t->height / down;
}

// The grey of a small mark as if padded to 7 pixels with white.
void padSmallMark(pix_track* t)
{
    // A mark of 4 pixels with grey 100 becomes (400 + 3 * 255) / 7, about 166; one of 7 pixels
    // keeps its grey. The result overwrites meanGrey, so a second call on the same track would
    // lighten it again.
    if (t->pixelCount < 8) t->meanGrey = (t->pixelCount * t->meanGrey + (7 - t->pixelCount) * 255.0) / 7;
}

void cut(std::string& text, std::size_t limit)
{
    if (text.size() > limit) text.resize(limit);
}

} // namespace

// Looks in the histogram of mark greys for the empty stretch between the dark marks and the light
// ones, going from dark to light. The lighter the gap lies, the shorter it may be. With mean 120,
// largest 215 and buckets 14 to 18 empty, base is 16 and the search stops at bucket 17 with a run
// of 4, giving 178.5 for bubbles and 170 for letters.
EvaluateScannerTrack::GapResult EvaluateScannerTrack::gapThreshold(const int (&buckets)[30], double mean,
                                                                   double largest, bool letters)
{
    // The darker the marks are on average, the lower the grey at which a gap is accepted.
    const int base = mean < 100 ? 15 : mean < 130 ? 16 : mean < 140 ? 17 : mean < 150 ? 18 : 19;
    const int top = std::min(static_cast<int>(static_cast<int>(largest) / 10), kGreyBuckets - 1);
    // The run stays at -1 until the first filled bucket, so the empty buckets darker than the
    // darkest mark are not taken for a gap.
    int run = -1, highEmpty = 0, lastRun = 0, lastBucket = 0;
    for (int b = 0; b <= top; ++b) {
        if (buckets[b] != 0) {
            run = 0;
            continue;
        }
        if (run < 0) continue;
        ++run;
        // Unlike run, this count is not reset by a filled bucket: three scattered empty buckets
        // from 110 upwards weigh as much as a run of two.
        if (b >= 11) ++highEmpty;
        lastRun = run;
        lastBucket = b;
        // Stops at the first convincing gap, so that a later one among the light marks cannot
        // replace it. Without a stop, lastRun and lastBucket describe the last empty bucket seen.
        if ((lastRun >= 5 && lastBucket >= base - 1) || (lastRun >= 4 && lastBucket >= base) ||
            (lastRun >= 3 && lastBucket >= base + 2) || ((lastRun >= 2 || highEmpty >= 3) && lastBucket > base + 3))
            break;
    }
    const bool wide = lastRun >= 2 || highEmpty >= 3;
    // Repeats the stopping conditions and adds weaker ones for the last gap seen: a single empty
    // bucket will do above base + 4, and for bubbles a wide gap from base + 2 on.
    const bool found = (lastRun >= 5 && lastBucket >= base - 1) || (lastRun >= 4 && lastBucket >= base) ||
                       (lastRun >= 3 && lastBucket >= base + 2) ||
                       (letters ? wide && lastBucket > base + 3 : wide && lastBucket >= base + 2) ||
                       (lastRun >= 1 && lastBucket > base + 4);
    GapResult r;
    r.found = found;
    // Without a gap the threshold lies just above the lightest mark, so as a cap it removes none
    // of the marks counted here.
    r.threshold = found ? lastBucket * (letters ? 10.0 : 10.5) : largest + 1;
    return r;
}

// Walks the tracks twice, since the deviations need the finished means. It must run after matching
// and merging, which give the tracks their types and final pixels, and before filterMarks, which
// uses the results. It also changes tracks: small question and letter marks keep their padded
// grey. A group without marks keeps zeros.
void EvaluateScannerTrack::collectStatistics(GapResult& bubbleGap, GapResult& letterGap)
{
    bubbleGreyMean = bubbleGreyWeightedMean = bubbleGreyDeviation = 0;
    digitGreyMean = digitGreyDeviation = letterGreyMean = letterGreyDeviation = 0;
    bubbleMarkCount = digitMarkCount = letterMarkCount = 0;
    int bubbleBuckets[kGreyBuckets] = {}, letterBuckets[kGreyBuckets] = {};
    double bubbleSum = 0, weightedSum = 0, bubblePixels = 0, digitSum = 0, letterSum = 0;
    // Below any grey, so the first mark replaces it. In a group without marks it makes
    // gapThreshold's loop end at once with no gap found.
    double bubbleLargest = -1000, letterLargest = -1000;
    const auto bucket = [](int(&b)[kGreyBuckets], double grey) {
        const int i = static_cast<int>(grey / 10);
        if (i >= 0 && i < kGreyBuckets) ++b[i];
    };
    // Marks of minMarkPixels or fewer would blur the means, so they are left out here and not
    // padded either, but filterMarks still judges them.
    const auto counted = [&](const pix_track* t) { return t->choice && t->pixelCount > minMarkPixels; };
    for (pix_track* t = tracks.first; t; t = t->next) {
        if (!counted(t)) continue;
        switch (groupOf(t->choice->type)) {
        case Group::Bubble:
            // Set marks share the bubble statistics but keep their grey as measured; padding is
            // for question marks here. It comes before the sums, so mean, histogram and largest
            // value all see the same grey.
            if (t->choice->type == CHOICE_TYPE_QUESTION) padSmallMark(t);
            bubbleSum += t->meanGrey;
            weightedSum += t->pixelCount * t->meanGrey;
            bubblePixels += t->pixelCount;
            bucket(bubbleBuckets, t->meanGrey);
            bubbleLargest = std::max(bubbleLargest, t->meanGrey);
            ++bubbleMarkCount;
            break;
        case Group::Digit:
            digitSum += t->meanGrey;
            ++digitMarkCount;
            break;
        case Group::Letter:
            padSmallMark(t);
            letterSum += t->meanGrey;
            bucket(letterBuckets, t->meanGrey);
            letterLargest = std::max(letterLargest, t->meanGrey);
            ++letterMarkCount;
            break;
        case Group::None:
            break;
        }
    }
    if (bubbleMarkCount > 0) {
        bubbleGreyMean = bubbleSum / bubbleMarkCount;
        // Weighted by pixels, so large marks count more than specks: 30 pixels of grey 90 and 10
        // of grey 170 give 110, where the plain mean is 130.
        bubbleGreyWeightedMean = bubblePixels > 0 ? weightedSum / bubblePixels : 0;
    }
    if (digitMarkCount > 0) digitGreyMean = digitSum / digitMarkCount;
    if (letterMarkCount > 0) letterGreyMean = letterSum / letterMarkCount;
    double bubbleSq = 0, digitSq = 0, letterSq = 0;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        if (!counted(t)) continue;
        switch (groupOf(t->choice->type)) {
        case Group::Bubble:
            bubbleSq += (t->meanGrey - bubbleGreyMean) * (t->meanGrey - bubbleGreyMean);
            break;
        case Group::Digit:
            digitSq += (t->meanGrey - digitGreyMean) * (t->meanGrey - digitGreyMean);
            break;
        case Group::Letter:
            letterSq += (t->meanGrey - letterGreyMean) * (t->meanGrey - letterGreyMean);
            break;
        case Group::None:
            break;
        }
    }
    if (bubbleMarkCount > 0) bubbleGreyDeviation = std::sqrt(bubbleSq / bubbleMarkCount);
    if (digitMarkCount > 0) digitGreyDeviation = std::sqrt(digitSq / digitMarkCount);
    if (letterMarkCount > 0) letterGreyDeviation = std::sqrt(letterSq / letterMarkCount);
    bubbleGap = gapThreshold(bubbleBuckets, bubbleGreyMean, bubbleLargest, false);
    letterGap = gapThreshold(letterBuckets, letterGreyMean, letterLargest, true);
}

// Removes marks by two tests in turn: too few pixels for their grey, then too light for their
// group. The successor is fetched before each test because the track may be removed from the list.
void EvaluateScannerTrack::filterMarks(const GapResult& bubbleGap, const GapResult& letterGap)
{
    double ref = markGreyRef;
    // The sheet's own ink grey, with bubbles counting twice: means of 100 and 130 give 110. The
    // reference grey serves only when neither group has marks.
    if (bubbleGreyMean > 0 && letterGreyMean > 0)
        ref = (2 * bubbleGreyMean + letterGreyMean) / 3;
    else if (bubbleGreyMean > 0)
        ref = bubbleGreyMean;
    else if (letterGreyMean > 0)
        ref = letterGreyMean;
    // Rounds to the nearest ten, so 116 becomes 120; the steps below are measured from it.
    const double U = 10 * std::trunc(ref / 10 + 0.5);
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        if (!t->choice) {
            t = next;
            continue;
        }
        const double g = t->meanGrey;
        // The lighter a mark, the more pixels it must have. With U at 120, a grey of 215 lies
        // above 210 and needs one pixel more than minMarkPixels, while a grey of 122 lies below
        // 125 and may have two fewer. The tests run from the outermost step inwards, since the
        // first that holds decides.
        double need = minMarkPixels;
        if (g > U + 120)
            need += 4;
        else if (g > U + 110)
            need += 3;
        else if (g > U + 100)
            need += 2;
        else if (g > U + 90)
            need += 1;
        else if (g < U + 5)
            need -= 2;
        else if (g < U + 20)
            need -= 1;
        if (need > t->pixelCount) {
            tracks.remove(t);
            t = next;
            continue;
        }
        const Group group = groupOf(t->choice->type);
        bool remove;
        // A group's mean and deviation are used only when enough marks stand behind them. Smaller
        // groups, and types without a group, are measured against the reference grey below.
        if ((group == Group::Bubble && bubbleMarkCount > 10) || (group == Group::Digit && digitMarkCount > 8) ||
            (group == Group::Letter && letterMarkCount > 8)) {
            double base;
            if (group == Group::Bubble) {
                base = bubbleGreyWeightedMean - bubbleGreyDeviation / 2;
                greyLimitCap = bubbleGap.threshold;
            } else if (group == Group::Digit) {
                base = std::max(digitGreyMean, markGreyRef);
                // Timing marks printed nearly black would put the cap among
                // the pen's own digits; twice their mean is still below what
                // a sheet with ordinary timing marks lets through.
                greyLimitCap = std::max(2.5 * markGreyRef, 2 * digitGreyMean);
            } else {
                base = letterGreyMean;
                greyLimitCap = letterGap.threshold;
            }
            // With a factor of 0.6 and a base of 110 the limit is 170, or the cap if that is
            // lower. A gap found in the histogram overrides this: a threshold of 178.5 then holds
            // though it is above 170.
            double limit = std::min(100 * darkThresholdFactor + base, greyLimitCap);
            if ((group == Group::Bubble && bubbleGap.found) || (group == Group::Letter && letterGap.found))
                limit = greyLimitCap;
            remove = g > limit;
        } else {
            remove = g > (2.5 + darkThresholdFactor) * markGreyRef;
        }
        if (remove) tracks.remove(t);
        t = next;
    }
}

// Tells whether the paper along a line lies in shadow. The line is given in frame pixels by a
// point and a direction, which must have length 1 for the distance test to hold. The caller must
// have checked frameTrack.
bool EvaluateScannerTrack::shadowAlong(const answer_key* key, std::pair<double, double> through,
                                       std::pair<double, double> along, double step, double paper, double ink)
{
    // The paper between four bubbles, at every such place within half a step of the line: a fold's
    // shadow darkens nearly all of it, by a quarter of the sheet's contrast or more.
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    // With paper at 230 and ink at 90 the quarter is 35, so a place counts as dark below 195.
    const double w = frameTrack->width, h = frameTrack->height, by = (paper - ink) / 4;
    const ScopedCellIndex index(cellIndex, key);
    const auto bubble = [&](int column, int row) {
        const answer_key_choice* on = cellIndex.find(key, column, row);
        return on && isCellBubble(on->type);
    };
    int near = 0, dark = 0;
    for (int column = 1; column < columns; ++column)
        for (int row = 1; row < rows; ++row) {
            // Cells count from 1 and the mark arrays from 0, so this is the middle between cell
            // column and cell column + 1. That is why the loops stop one short of the last column
            // and row.
            const double x = (columnMarkX[column - 1] + columnMarkX[column]) / 2 * w;
            const double y = (rowMarkY[row - 1] + rowMarkY[row]) / 2 * h;
            // The distance across the line is the cross product with its direction. Places whose
            // four neighbours are not all bubbles are skipped, as print could darken them.
            if (std::fabs(-(x - through.first) * along.second + (y - through.second) * along.first) > step / 2 ||
                !bubble(column, row) || !bubble(column + 1, row) || !bubble(column, row + 1) ||
                !bubble(column + 1, row + 1))
                continue;
            // The grey is sampled at the marks' seen positions, not at the ones used for the
            // distance. A place that maps to no pixel counts neither as near nor as dark.
            int px = 0, py = 0;
            if (!TracksDB::frameRelativeToPixel(
                    frameTrack, (match.columnMarkSeenX[column - 1] + match.columnMarkSeenX[column]) / 2,
                    (match.rowMarkSeenY[row - 1] + match.rowMarkSeenY[row]) / 2, px, py, workImage.rows))
                continue;
            ++near;
            dark += workGrey(px, py) < paper - by;
        }
    constexpr int kLeastPlaces = 5;
    // At least five places, three quarters of them dark: of 8 places, 6 dark ones pass (24 against
    // 24) and 5 do not.
    return near >= kLeastPlaces && 4 * dark >= 3 * near;
}

// Decides whether the cells in doubt can be explained by a fold. If so, it drops the marks that
// are mere shadow, records the items concerned in the doubtful lists and returns true, so the rest
// of the sheet can still be read. False makes readForm refuse the sheet. An empty set of cells
// returns true and records nothing.
bool EvaluateScannerTrack::flagFoldedCells(const answer_key* key, const std::vector<std::pair<int, int>>& cells,
                                           const std::vector<std::pair<int, int>>& offCell,
                                           const std::vector<std::pair<int, int>>& shadedMarks,
                                           const std::vector<std::pair<int, int>>& lined, double paper, double ink)
{
    // One set from three sources: a cell may be doubtful and shaded at once, so duplicates are
    // removed after sorting. A spot beside a cell that already has a mark adds no doubt.
    std::vector<std::pair<int, int>> all = cells;
    all.insert(all.end(), shadedMarks.begin(), shadedMarks.end());
    for (const auto& [column, row] : offCell)
        if (!markedCell(column, row)) all.emplace_back(column, row);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (all.empty()) return true;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    // The cells index the mark arrays below, so one outside the grid ends the check here.
    for (const auto& [column, row] : all)
        if (column < 1 || column > columns || row < 1 || row > rows) return false;
    // A fold's shadow lies along a row or two across the sheet; doubt spread further down the grid
    // is a grid laid wrong, and the sheet is refused.
    constexpr int kFoldRows = 2;
    const auto [low, high] =
        std::minmax_element(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // Rows 14 to 16 pass at once; rows 14 to 17, or a spot beside a cell, must pass the line test
    // below.
    bool fold = offCell.empty() && high->second - low->second <= kFoldRows;
    if (!fold && frameTrack) {
        // A slanting fold or a crease leaves its doubt along one line across the grid, over several
        // cells: the cells' places (in frame pixels) all lie within a step of the line that fits
        // them best, which runs well past a few steps. A mark between two bubbles, or a grid laid
        // wrong, leaves no such line. Two or three cells make a line of any two: it is a fold's only
        // where the paper along it lies in shadow.
        constexpr std::size_t kLeastCells = 4;
        constexpr double kReach = 1.2, kLeastLength = 5;
        const double w = frameTrack->width, h = frameTrack->height;
        // The mean spacing of neighbouring cells in frame pixels. Dividing by the count less one
        // needs two columns and two rows, which readForm has made sure of.
        const double stepX = (columnMarkX[columns - 1] - columnMarkX[0]) / (columns - 1) * w;
        const double stepY = (rowMarkY[rows - 1] - rowMarkY[0]) / (rows - 1) * h;
        const double step = std::max(stepX, stepY);
        std::vector<std::pair<double, double>> at;
        double mx = 0, my = 0;
        for (const auto& [column, row] : all) {
            at.emplace_back(columnMarkX[column - 1] * w, rowMarkY[row - 1] * h);
            mx += at.back().first;
            my += at.back().second;
        }
        mx /= static_cast<double>(at.size());
        my /= static_cast<double>(at.size());
        double sxx = 0, syy = 0, sxy = 0;
        for (const auto& [x, y] : at) {
            sxx += (x - mx) * (x - mx);
            syy += (y - my) * (y - my);
            sxy += (x - mx) * (y - my);
        }
        // The direction in which the cells spread most, so an upright line is fitted as well as a
        // level one. Cells at (0,0), (10,10) and (20,20) give sxx, syy and sxy of 200 each, and an
        // angle of 45 degrees.
        const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
        const double ux = std::cos(angle), uy = std::sin(angle);
        double across = 0, from = 0, to = 0;
        for (const auto& [x, y] : at) {
            // Each cell is split into its distance off the line and its place along it. The
            // greatest distance and the two ends are kept.
            across = std::max(across, std::fabs(-(x - mx) * uy + (y - my) * ux));
            const double along = (x - mx) * ux + (y - my) * uy;
            from = std::min(from, along);
            to = std::max(to, along);
        }
        // With a step of 40 pixels the cells must lie within 48 of the line and span at least 200.
        const bool line = step > 0 && across <= kReach * step && to - from >= kLeastLength * step;
        // Four cells on a line are enough by themselves; two or three also need the shadow, and a
        // single cell does not pass.
        fold = line && (all.size() >= kLeastCells ||
                        (all.size() >= 2 && shadowAlong(key, {mx, my}, {ux, uy}, step, paper, ink)));
    }
    if (!fold) return false;
    // Along a crease's line of several bubbles, those it only crosses are blank: they read so.
    constexpr std::size_t kLeastLined = 4;
    // With fewer than four lined bubbles they stay in the set and their items are flagged like the
    // others.
    if (lined.size() >= kLeastLined)
        all.erase(std::remove_if(
                      all.begin(), all.end(),
                      [&](const auto& cell) { return std::find(lined.begin(), lined.end(), cell) != lined.end(); }),
                  all.end());
    const ScopedCellIndex index(cellIndex, key);
    const auto shaded = [&](int column, int row) {
        return std::find(shadedMarks.begin(), shadedMarks.end(), std::pair(column, row)) != shadedMarks.end();
    };
    // The booklet and session in doubt read '?' as when marked twice; the name's letters are judged apart.
    const auto fieldOf = [](int type) {
        // Zero stands for a type without such a field, and the tests below rely on it.
        switch (type) {
        case CHOICE_TYPE_SET:
            return static_cast<int>(KEY_MODE_SET);
        case CHOICE_TYPE_SESSION:
            return static_cast<int>(KEY_MODE_SESSION);
        case CHOICE_TYPE_MODE_4:
            return static_cast<int>(KEY_MODE_4);
        default:
            return 0;
        }
    };
    // The cell types are checked before a mark is removed. A letter's cell, or another without a
    // list of its own, gets through only as a shaded mark.
    for (const auto& [column, row] : all) {
        const answer_key_choice* on = cellIndex.find(key, column, row);
        if (!on || (on->type != CHOICE_TYPE_QUESTION && on->type != CHOICE_TYPE_NUMBER &&
                    on->type != CHOICE_TYPE_BINARY && fieldOf(on->type) == 0 && !shaded(column, row)))
            return false;
    }
    // A mark no darker than the shadow round it is no mark: it is dropped, and its item reads '?'
    // unless a mark of ink stands in it beside.
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        if (const answer_key_choice* c = t->choice; c && shaded(c->gridX, c->gridY)) tracks.remove(t);
        t = next;
    }
    std::vector<int> questions, digits, examDigits;
    std::vector<std::pair<int, int>> fields;
    for (const auto& [column, row] : all) {
        const answer_key_choice* on = cellIndex.find(key, column, row);
        if (shaded(column, row)) {
            // The search runs after the shaded marks are gone, so what it finds is another mark of
            // the same item. That item is then read from its ink and not flagged.
            bool inked = false;
            for (const pix_track* t = tracks.first; t && !inked; t = t->next)
                inked = t->choice && t->choice->valueCode != 0 && t->choice->type == on->type &&
                        t->choice->itemNumber == on->itemNumber;
            if (inked) continue;
        }
        if (on->type == CHOICE_TYPE_QUESTION)
            questions.push_back(on->itemNumber);
        else if (on->type == CHOICE_TYPE_NUMBER)
            digits.push_back(on->itemNumber);
        else if (on->type == CHOICE_TYPE_BINARY)
            examDigits.push_back(on->itemNumber);
        else if (const int field = fieldOf(on->type); field != 0)
            fields.emplace_back(field, on->itemNumber);
        else
            return false;
    }
    // Set only once the whole set has passed, so a refusal leaves the lists as readForm emptied
    // them. Doubtful digits also matter later: readFile refuses a sheet that has them and no
    // barcode text.
    doubtfulQuestions = questions;
    doubtfulDigits = digits;
    doubtfulExamDigits = examDigits;
    doubtfulFields = fields;
    return true;
}

// Finds marks that may be nothing but shadow, by comparing each marked bubble's centre with the
// paper right round it, and appends their cells to doubtful. Without bubble centres, contrast
// between paper and ink, a frame or a picture, it adds nothing.
void EvaluateScannerTrack::marksLikeTheirPaper(const answer_key* key, const BubblePaper& around, double ink,
                                               std::vector<std::pair<int, int>>& doubtful) const
{
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    if (around.centres.empty() || !(around.paper > ink) || !frameTrack || workImage.empty() || columns < 2 || rows < 2)
        return;
    constexpr int kSide = kTableSize + 1;
    // A flat table of marked cells by row and column. Cells count from 1, so a side has one place
    // more than kTableSize, and the bounds tested below keep the index inside it.
    std::vector<char> marked(static_cast<std::size_t>(kSide) * kSide, 0);
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (const answer_key_choice* c = t->choice; c && c->valueCode != 0 && isCellBubble(c->type) && c->gridX >= 1 &&
                                                    c->gridX < kSide && c->gridY >= 1 && c->gridY < kSide)
            marked[static_cast<std::size_t>(c->gridY) * kSide + c->gridX] = 1;
    const auto paperRound = [&](int column, int row) {
        return paperRoundCell(column, row, columns, rows, around.paper);
    };
    // As a marked bubble must stand below the sheet's paper, it must stand below the paper right
    // round it where a shadow darkens that paper: the shadow darkens a blank bubble alike. The
    // sheet's paper between bubbles is the middle of that round the marks, most of them unshaded.
    struct Mark {
        int column, row, mean;
        double round;
    };
    std::vector<Mark> marks;
    std::vector<double> rounds;
    for (const BubbleCentre& c : around.centres)
        if (c.column >= 1 && c.column < kSide && c.row >= 1 && c.row < kSide && c.column <= columns && c.row <= rows &&
            marked[static_cast<std::size_t>(c.row) * kSide + c.column]) {
            marks.push_back({c.column, c.row, c.mean, paperRound(c.column, c.row)});
            rounds.push_back(marks.back().round);
        }
    if (rounds.empty()) return;
    // For an even number this is the upper of the two middle values. The call reorders rounds,
    // which does no harm because each Mark carries its own value.
    const auto mid = rounds.begin() + static_cast<std::ptrdiff_t>(rounds.size() / 2);
    std::nth_element(rounds.begin(), mid, rounds.end());
    // Only a mark lighter than the ink at its centre is in doubt: one of ink stands out of any
    // shadow, and close print round a bubble darkens what is taken for its paper.
    const double sheet = *mid, by = (around.paper - ink) / 4;
    // With paper 230, ink 90 and a sheet value of 228, the quarter is 35. A mark with 180 round it
    // and 150 at its centre is doubtful: 180 is below 193, 150 is not below 145, and it is above
    // 125. A centre of 110 counts as ink.
    for (const Mark& m : marks)
        if (m.round < sheet - by && m.mean >= m.round - by && m.mean > ink + by) doubtful.emplace_back(m.column, m.row);
}

// Reads the tracks against the form named by code. The output and most field members are filled at
// the very end, so a refusal leaves the output empty. A negative templateId together with both
// flags false means no code named the sheet; its exam-code marks must then name the layout.
int EvaluateScannerTrack::readForm(int code, std::string& output, int mode, int maskId, bool hasMaskId, int templateId,
                                   bool hasTemplateId, int instanceId)
{
    output.clear();
    mode4Field.clear();
    doubtfulQuestions.clear();
    doubtfulDigits.clear();
    doubtfulExamDigits.clear();
    doubtfulFields.clear();
    AnswerKeyDB& keys = layouts.answerKeys();
    answer_key* key = keys.findKey(code);
    if (!key) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_NO_TIMING_MARKS);
    // The school model 'D' (68) prints the school's digits where the template does not read.
    const LentSchoolDigits schoolDigits(key, keys.findKey('D'));
    resetMarkArrays(key);
    if (!setupFormTimelines(key) || !frameTrack) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_NO_TIMING_MARKS);
    const int rowCount = std::min(key->rowCount, kTableSize);
    // Two marks each way are the least that give a spacing; the fold test and the cell borders in
    // checkReading divide by or index with the count less one.
    if (rowCount < 2 || key->columnCount < 2) return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_NO_TIMING_MARKS);

    // The grey limits are multiples of this value, so a zero would make filterMarks drop nearly
    // every mark it measures against it.
    if (markGreyRef == 0) markGreyRef = markMeanGrey;
    const pix_track* f = frameTrack;
    // The corners go round the outline in order; swapping two would cross its sides and spoil the
    // test of which pixels lie inside.
    const double polygon[4][2] = {{f->topLeftX, f->topLeftY},
                                  {f->bottomLeftX, f->bottomLeftY},
                                  {f->bottomRightX, f->bottomRightY},
                                  {f->topRightX, f->topRightY}};
    std::copy(&polygon[0][0], &polygon[0][0] + 8, &framePolygon[0][0]);

    // Marks in the top band lose the pixels outside the frame.
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        if (t->meanY < 35) {
            bool clipped = false;
            for (pix_plot* p = t->firstPixel; p;) {
                // Taken before the pixel may be released, since the release ends its use in this
                // list.
                pix_plot* pn = p->next;
                if (!pointInPolygon(4, framePolygon, p->x, p->y)) {
                    tracks.releasePixel(t, p);
                    clipped = true;
                }
                p = pn;
            }
            if (clipped) {
                // A mark with too few pixels left is dropped. Otherwise its statistics and then
                // its edge distances are worked out again, because matching places it by them and
                // they still describe the unclipped mark.
                if (t->pixelCount <= minClippedPixels) {
                    tracks.remove(t);
                } else {
                    TracksDB::computeTrackStats(t);
                    TracksDB::computeEdgeDistances(frameTrack, t);
                }
            }
        }
        t = next;
    }

    // Bubbles beside which a mark of bubble size matched no cell.
    // With the grey of the spot.
    std::vector<std::pair<std::pair<int, int>, double>> spotsOffCell;
    {
        // matchTrack looks its cells up in cellIndex, so the index for this key has to span the
        // whole loop.
        const ScopedCellIndex cells(cellIndex, key);
        for (pix_track* t = tracks.first; t;) {
            pix_track* next = t->next;
            if (t->choice) {
                tracks.remove(t);
                t = next;
                continue;
            }
            t->choice = AnswerKeyDB::newChoice();
            if (!t->choice) {
                tracks.remove(t);
                t = next;
                continue;
            }
            setGeometry(t);
            const double h = t->choice->height;
            const double y = t->choice->centreY;
            // Marks above the first row or below the last are dropped, with half the mark's own
            // height to spare: with the first row at 0.05 and a height of 0.02, a centre at 0.045
            // is still matched.
            if (rowMarkY[0] - h / 2 < y && y < rowMarkY[rowCount - 1] + h / 2) {
                int rejected = 0;
                // A zero with rejected set means that no cell took the mark. A zero without it
                // leaves the track in the list for checkReading to judge.
                if (matchTrack(t, key, rejected) == 0 && rejected == 1) {
                    int column = 0, row = 0;
                    // Only a spot of a bubble mark's size beside a bubble is remembered, as the
                    // pen may have missed its cell. Specks and long strokes go without a trace.
                    if (t->pixelCount > minMarkPixels && t->width <= maxBubbleSide && t->height <= maxBubbleSide &&
                        AnswerKeyDB::nearestGridCell(key, t, column, row, columnMarkX, rowMarkY))
                        if (const answer_key_choice* on = cellIndex.find(key, column, row);
                            on && isCellBubble(on->type) && on->type != CHOICE_TYPE_LETTER)
                            spotsOffCell.push_back({{column, row}, t->meanGrey});
                    tracks.remove(t);
                }
            } else {
                tracks.remove(t);
            }
            t = next;
        }
    }

    for (pix_track* t = tracks.first; t; t = t->next) {
        if (!t->choice || t->choice->valueCode == 0) continue;
        // One bubble may have been filled in several separate strokes. They are joined until no
        // second track has the same choice, so each bubble counts once in the statistics; the walk
        // goes on from the joined track.
        while (pix_track* d = tracks.findSameChoiceTrack(t)) {
            t = tracks.mergeTracks(t, d);
            TracksDB::computeTrackStats(t);
            // Recomputing the statistics takes the centre from the pixels again and loses the
            // shift that matchTrack gave digit marks, so it is applied once more.
            if (groupOf(t->choice ? t->choice->type : 0) == Group::Digit &&
                (timelineShiftX != 0 || timelineShiftY != 0)) {
                t->meanX -= timelineShiftWeight * timelineShiftX;
                t->meanY -= timelineShiftWeight * timelineShiftY;
            }
        }
    }

    GapResult bubbleGap, letterGap;
    // filterMarks reads the means, counts and gaps set here, so the two calls cannot be swapped.
    collectStatistics(bubbleGap, letterGap);
    filterMarks(bubbleGap, letterGap);
    // A mark the grid puts in no cell, a bubble dark without a mark taken on
    // it, or a bubble taken as marked that is light at its centre (a mark
    // between two, cut by the grid line) would read as blank or as a
    // neighbour: the sheet is refused.
    // The name's letters are left out: the pen fills them rarely, and a
    // sheet's captions stand close to them.
    const double ink = bubbleGreyMean > 0 ? bubbleGreyMean : markGreyRef;
    {
        // The bubbles' centres are found once for the three checks: the
        // letters' are the ones the first two leave out.
        const std::vector<BubbleCentre> centres = bubbleCentres(key, true);
        std::vector<BubbleCentre> bubbles;
        std::copy_if(centres.begin(), centres.end(), std::back_inserter(bubbles),
                     [](const BubbleCentre& c) { return !c.letter; });
        const BubblePaper around = paperAround(std::move(bubbles));
        // A spot nearer the paper than the ink is no mark: a fold's shadow over a bubble's print.
        std::vector<std::pair<int, int>> offCell;
        // Half way between paper 230 and ink 90 is 160: a spot of grey 150 is kept as a possible
        // mark, one of 170 is not.
        for (const auto& [cell, grey] : spotsOffCell)
            if (grey < (around.paper + ink) / 2) offCell.push_back(cell);
        std::vector<std::pair<int, int>> doubtful;
        const bool blank = blankBubblesLookBlank(around, ink, &doubtful);
        // A crease pressed flat draws a line a pixel wide through the bubbles it crosses: their
        // darkest pixel, not their centre.
        std::vector<std::pair<int, int>> lined;
        // The entries of around.local belong to the centres by index. With local paper at 220 and
        // a quarter of 35, a doubtful bubble whose centre is 185 or lighter counts as merely
        // crossed by a line.
        for (std::size_t i = 0; i < around.centres.size(); ++i)
            if (const BubbleCentre& c = around.centres[i];
                c.mean >= around.local[i] - (around.paper - ink) / 4 &&
                std::find(doubtful.begin(), doubtful.end(), std::pair(c.column, c.row)) != doubtful.end())
                lined.emplace_back(c.column, c.row);
        std::vector<std::pair<int, int>> shaded;
        marksLikeTheirPaper(key, around, ink, shaded);
        // The fold test runs only if something is in doubt. When it fails, a spot beside an
        // unmarked cell decides the reason reported; otherwise the bubbles themselves do.
        if ((!blank || !shaded.empty() || !offCell.empty()) &&
            !flagFoldedCells(key, doubtful, offCell, shaded, lined, around.paper, ink)) {
            for (const auto& [column, row] : offCell)
                if (!markedCell(column, row)) return refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_MARK_OFF_BUBBLE);
            return refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_DOUBTFUL_BUBBLES);
        }
        if (!markedBubblesLookMarked(around.centres, ink))
            return refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_MARK_OFF_BUBBLE);
        dropLettersLikeTheirRow(centres, ink, std::min(key->columnCount, kTableSize),
                                std::min(key->rowCount, kTableSize));
    }

    answer_key* student = scannerStudentKeys.createRecord();
    if (!student) return THRESHOLD_NO_LAYOUT;
    student->keyNumber = scannerStudentKeys.count + 1;
    student->maxQuestions = key->maxQuestions;
    // The exam-code digits come first because they may name the template by which the other fields
    // are read.
    readItems(KEY_MODE_BINARY, key, student, false, maskId);

    // Items 7 to 12 give the instance number and 13 and 14 the form, each counted only with
    // exactly one choice. Item 7 and item 13 start the verdict and later items can only spoil it,
    // so this relies on the items coming in number order.
    if (!hasMaskId && !hasTemplateId) {
        bool instanceValid = false, formValid = false;
        int instance = 0, form = 0;
        for (const answer_key_item* item = student->firstItem; item; item = item->next) {
            if (item->number < 7 || item->number > 14) continue;
            const bool single = item->choiceCount == 1 && item->firstChoice;
            const int digit = single ? item->firstChoice->valueCode - 6 : 0;
            if (item->number <= 12) {
                if (item->number == 7)
                    instanceValid = single;
                else if (!single)
                    instanceValid = false;
                // A value code is six more than its digit, and item 12 is the units place: value
                // code 9 in item 10 adds 3 * 100.
                if (single) instance += digit * static_cast<int>(std::pow(10, 12 - item->number));
            } else {
                if (item->number == 13)
                    formValid = single;
                else if (!single)
                    formValid = false;
                if (single) form += digit * (item->number == 13 ? 10 : 1);
            }
        }
        // Form digits 5 and 2 make 52, which is a template; numbers below 50 are a mask for the
        // current one.
        if (instanceValid && formValid) {
            if (form < 50) {
                maskId = form;
                hasMaskId = true;
            } else {
                templateId = form;
            }
            instanceId = instance;
        }
    }
    // The template came from the marks, so it is switched only now. The key is looked up again
    // because the items below must be read by the new layout. Until student is added to the list,
    // each way out has to release it.
    if (templateId >= 50 && !hasTemplateId) {
        layouts.switchTemplate(templateId, instanceId);
        key = keys.findKey(code);
        if (!key) {
            releaseLayout(student);
            return refuse(THRESHOLD_NO_LAYOUT, SCAN_UNREAD_UNKNOWN_FORM);
        }
        student->maxQuestions = key->maxQuestions;
    } else if (templateId < 0 && !hasTemplateId && !hasMaskId) {
        scannerStudentKeys.clear();
        releaseLayout(student);
        return refuse(THRESHOLD_REJECTED, SCAN_UNREAD_UNKNOWN_FORM);
    }

    // Only the questions are read with the mask flag; the other fields pass false.
    readItems(KEY_MODE_QUESTION, key, student, hasMaskId, maskId);
    for (int m : {KEY_MODE_NUMBER, KEY_MODE_SET, KEY_MODE_SESSION, KEY_MODE_4, KEY_MODE_LETTERS})
        readItems(m, key, student, false, maskId);
    for (int m : {KEY_MODE_QUESTION_AUN, KEY_MODE_QUESTION_AUT, KEY_MODE_QUESTION_AUC})
        readItems(m, key, student, false, 0);
    // From here the list holds the record. readCandidates empties the list before each form, so
    // its first entry is the one just read.
    scannerStudentKeys.add(student);

    const int checked = checkReading(key, scannerStudentKeys.first, mode);
    if (checked != 0) return checked;

    const answer_key* s = scannerStudentKeys.first;
    std::string answers, number, booklet, session, field4, binary, letters;
    // Runs before the texts are built, so that they are made from the remaining choices only.
    for (answer_key_item* item = s->firstItem; item; item = item->next) dropOffGridChoices(item);
    int numberValue = 0;
    bool setFlag = false, sessionFlag = false;
    buildFieldText(KEY_MODE_QUESTION, s, answers, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_NUMBER, s, number, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_SET, s, booklet, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_SESSION, s, session, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_4, s, field4, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_BINARY, s, binary, maskId, numberValue, setFlag, sessionFlag);
    buildFieldText(KEY_MODE_LETTERS, s, letters, maskId, numberValue, setFlag, sessionFlag);
    // These answers are inserted into the question text, so they must come after it is built and
    // before it is cut.
    for (int m : {KEY_MODE_QUESTION_AUN, KEY_MODE_QUESTION_AUT, KEY_MODE_QUESTION_AUC})
        insertAttachedAnswers(m, s, answers);
    // The marker keeps the booklet's place at the head of the output when no set was read.
    if (!setFlag) booklet.assign(1, 'n');
    cut(answers, kAnswersLimit);
    cut(number, 19);
    cut(booklet, 4);
    cut(session, 4);
    cut(field4, 9);
    cut(binary, 14);
    cut(letters, 99);
    answersField = answers;
    numberField = number;
    setField = booklet;
    sessionField = session;
    mode4Field = field4;
    examCodeField = binary;
    nameField = letters;
    formCodeField = formCodeOf(key->keyNumber);
    numberCountField = std::to_string(s->numberCount);
    output.clear();
    // The pieces follow each other without separators, and readFile counts answers by their
    // position in this string, so the order and the widths ahead of the answers matter.
    for (const std::string* piece : {&setField, &numberCountField, &numberField, &answersField, &mode4Field,
                                     &examCodeField, &nameField, &formCodeField, &sessionField})
        output.append(*piece);
    return THRESHOLD_READ;
}

// Ties a mark to a grid cell and returns the cell's type, or 0. On a match by position or by
// filling, the cell's choice is copied into the track. rejected is set when no cell fits or the
// filling test fails, but not for an unknown type.
int EvaluateScannerTrack::matchTrack(pix_track* t, answer_key* key, int& rejected)
{
    rejected = 0;
    if (!t || !key) return 0;
    if (!t->choice) t->choice = AnswerKeyDB::newChoice();
    if (!t->choice) return 0;
    setGeometry(t);
    int column = 0, row = 0;
    const answer_key_choice* c = nullptr;
    // A mark outside the cells proper may still take the nearest one, but only for number,
    // exam-code and session digits; for other types it counts as unmatched.
    if (findGridCell(key, t, column, row)) {
        c = cellIndex.find(key, column, row);
    } else if (AnswerKeyDB::nearestGridCell(key, t, column, row, columnMarkX, rowMarkY)) {
        c = cellIndex.find(key, column, row);
        if (c && c->type != CHOICE_TYPE_NUMBER && c->type != CHOICE_TYPE_BINARY && c->type != CHOICE_TYPE_SESSION)
            c = nullptr;
    }
    if (!c) {
        rejected = 1;
        return 0;
    }
    // Compares the mark's pixels with four fifths of the cell's area. In a frame of 1000 by 1400,
    // a cell of 0.02 by 0.01 measures 20 by 14, so the box is 224 and 112 pixels give a density of
    // 0.5. Both density limits are exclusive, and neither side may exceed the given length.
    const auto fillTest = [&](const answer_key_choice* cell, int side, double densityLimit) {
        const double box =
            0.8 * ((t->distLeft + t->distRight) * cell->width) * ((t->distTop + t->distBottom) * cell->height);
        const double density = box > 0 ? t->pixelCount / box : 0;
        if (minBubbleDensity < density && density < densityLimit && t->width <= side && t->height <= side) {
            AnswerKeyDB::copyChoice(t->choice, cell);
            return cell->type;
        }
        rejected = 1;
        return 0;
    };
    // Moves the mark by the weighted timeline shift and looks its cell up again, which may give a
    // neighbour or none. The track itself stays moved; with no shift the first cell stands.
    const auto shifted = [&]() -> const answer_key_choice* {
        if (timelineShiftX == 0 && timelineShiftY == 0) return c;
        t->meanX -= timelineShiftWeight * timelineShiftX;
        t->meanY -= timelineShiftWeight * timelineShiftY;
        TracksDB::computeEdgeDistances(frameTrack, t);
        setGeometry(t);
        int cx = 0, cy = 0;
        if (!findGridCell(key, t, cx, cy)) return nullptr;
        return cellIndex.find(key, cx, cy);
    };
    switch (c->type) {
    // This type, like 12 and 13 below, is reported without copying the cell, so the track's choice
    // gets no value from it.
    case 1:
        return 1;
    // These types are accepted by position alone, without a test of size or density.
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
        AnswerKeyDB::copyChoice(t->choice, c);
        return c->type;
    case 12:
    case 13:
        return c->type;
    case 3:
    case 9:
    case 14:
        return fillTest(c, maxBubbleSide, maxBubbleDensity);
    // Digit cells are tested after the shift, and against the cell found then. The session's wider
    // limits are chosen by the first cell's type.
    case 5:
    case 11:
    case 18: {
        const answer_key_choice* moved = shifted();
        if (!moved) {
            rejected = 1;
            return 0;
        }
        return c->type == CHOICE_TYPE_SESSION ? fillTest(moved, maxWideMarkSide, maxWideMarkDensity)
                                              : fillTest(moved, maxBubbleSide, maxBubbleDensity);
    }
    case 7:
        return fillTest(c, maxWideMarkSide, maxWideMarkDensity);
    default:
        return 0;
    }
}

// The last check before the texts are built: one mark within the grid that belongs to no cell
// refuses the sheet. Marks without a value outside the grid are dropped instead. In mode 2, which
// readCandidates uses, the cell borders beside each such mark are also recorded as regions.
int EvaluateScannerTrack::checkReading(const answer_key* key, const answer_key*, int mode)
{
    if (!key) return THRESHOLD_NOT_READ;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    if (columns < 2 || rows < 2) return THRESHOLD_NOT_READ;
    int unread = 0;
    const int H = imageRows();
    // The border half way to the neighbour; at the first and last mark the
    // spacing of the nearest pair.
    const auto border = [](const double* marks, int count, int i, int side) {
        // With marks at 0.10, 0.20 and 0.32, the border right of the second is 0.26. Left of the
        // first there is no neighbour, so the first spacing is used and gives 0.05.
        const int j = i + side;
        const double spacing = j >= 0 && j < count
                                   ? marks[j] - marks[i]
                                   : side * (side < 0 ? marks[1] - marks[0] : marks[count - 1] - marks[count - 2]);
        return marks[i] + spacing / 2;
    };
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        const answer_key_choice* c = t->choice;
        if (!c) {
            t = next;
            continue;
        }
        // From 2 to 499 pixels and at most 0.01 beyond the outer marks. A larger blot therefore
        // counts as outside, wherever it lies, and is removed if it has no value.
        const bool inside = t->pixelCount > 1 && t->pixelCount < 500 && columnMarkX[0] - 0.01 < c->centreX &&
                            c->centreX < columnMarkX[columns - 1] + 0.01 && rowMarkY[0] - 0.01 < c->centreY &&
                            c->centreY < rowMarkY[rows - 1] + 0.01;
        const bool unmatched = c->valueCode == 0 && c->type != CHOICE_TYPE_PRINTED_16 && c->type != CHOICE_TYPE_MODE_10;
        if (!inside && unmatched) {
            tracks.remove(t);
            t = next;
            continue;
        }
        if (t->pixelCount > 1 && t->pixelCount < 500 && unmatched) {
            ++unread;
            if (mode == 2 && inside) {
                int nc = 0, nr = 0;
                double dx = 1e9, dy = 1e9;
                // Finds the column and row nearest to the mark's centre; on a tie the lower index
                // stays.
                for (int i = 0; i < columns; ++i)
                    if (std::fabs(columnMarkX[i] - c->centreX) < dx)
                        dx = std::fabs(columnMarkX[i] - c->centreX), nc = i;
                for (int j = 0; j < rows; ++j)
                    if (std::fabs(rowMarkY[j] - c->centreY) < dy) dy = std::fabs(rowMarkY[j] - c->centreY), nr = j;
                const double left = border(columnMarkX, columns, nc, -1), right = border(columnMarkX, columns, nc, 1);
                const double top = border(rowMarkY, rows, nr, -1), bottom = border(rowMarkY, rows, nr, 1);
                // Each side of the cell becomes a line from its top to its bottom border. A side
                // that cannot be mapped to pixels is skipped.
                for (const double x : {left, right}) {
                    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    if (!TracksDB::frameRelativeToPixel(frameTrack, x, top, x1, y1, H) ||
                        !TracksDB::frameRelativeToPixel(frameTrack, x, bottom, x2, y2, H))
                        continue;
                    // A region already lying on this line is overwritten rather than added a
                    // second time, as neighbouring cells share a border.
                    th_region* r = regions.findRegionOnLine(x1, y1, 2);
                    if (!r) {
                        r = regions.createRecord();
                        if (!r) continue;
                        regions.add(r);
                    }
                    r->x1 = x1;
                    r->y1 = y1;
                    r->x2 = x2;
                    r->y2 = y2;
                    r->threshold = 50.0;
                    r->type = 2;
                }
            }
        } else if (t->pixelCount <= 1) {
            // A single pixel is dropped even when it was matched to a cell.
            tracks.remove(t);
        }
        t = next;
    }
    return unread > 0 ? refuse(THRESHOLD_NOT_READ, SCAN_UNREAD_MARK_OFF_BUBBLE) : THRESHOLD_READ;
}

} // namespace zembrik::engine
