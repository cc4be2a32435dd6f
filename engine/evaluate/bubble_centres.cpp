#include "evaluate/bgr_greys.h"
#include "evaluate/eval_image_processing.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zembrik::engine {

bool EvalImageProcessing::isCellBubble(int type)
{
    return type == CHOICE_TYPE_QUESTION || type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_SET ||
           type == CHOICE_TYPE_MODE_4 || type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_LETTER ||
           type == CHOICE_TYPE_SESSION;
}

double EvalImageProcessing::paperGrey(const std::vector<BubbleCentre>& centres)
{
    // Most bubbles are blank: the median of their centres is the paper.
    std::vector<int> greys;
    greys.reserve(centres.size());
    for (const BubbleCentre& c : centres) greys.push_back(c.darkest);
    if (greys.empty()) return 255;
    std::nth_element(greys.begin(), greys.begin() + static_cast<std::ptrdiff_t>(greys.size() / 2), greys.end());
    return greys[greys.size() / 2];
}

bool EvalImageProcessing::markedCell(int column, int row) const
{
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (t->choice && t->choice->gridX == column && t->choice->gridY == row && isCellBubble(t->choice->type))
            return true;
    return false;
}

std::vector<EvalImageProcessing::BubbleCentre> EvalImageProcessing::bubbleCentres(const answer_key* key,
                                                                                  bool letters) const
{
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    std::vector<BubbleCentre> centres;
    for (const answer_key_item* item = key->firstItem; item; item = item->next)
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            if (!isCellBubble(c->type) || (!letters && c->type == CHOICE_TYPE_LETTER) || c->gridX < 1 ||
                c->gridX > columns || c->gridY < 1 || c->gridY > rows)
                continue;
            int x = 0, y = 0;
            if (!TracksDB::frameRelativeToPixel(frameTrack, match.columnMarkSeenX[c->gridX - 1],
                                                match.rowMarkSeenY[c->gridY - 1], x, y, workImage.rows))
                continue;
            int least = 255, sum = 0, count = 0;
            const int r = workScale;
            for (int yy = std::max(0, y - r); yy <= std::min(workImage.rows - 1, y + r); ++yy)
                for (int xx = std::max(0, x - r); xx <= std::min(workImage.cols - 1, x + r); ++xx) {
                    const unsigned char* px = workImage.ptr<unsigned char>(yy) + 3 * static_cast<std::ptrdiff_t>(xx);
                    const int grey = greyOfBgr(px);
                    least = std::min(least, grey);
                    sum += grey;
                    ++count;
                }
            centres.push_back({c->gridX, c->gridY, least, count > 0 ? sum / count : 255});
        }
    return centres;
}

bool EvalImageProcessing::blankBubblesLookBlank(const answer_key* key, double inkGrey, bool letters) const
{
    // The darkest pixel at the centre of every bubble that no mark was taken
    // for, against the paper (most bubbles are blank) and the ink.
    const std::vector<BubbleCentre> centres = bubbleCentres(key, letters);
    if (centres.empty()) return true;
    const double limit = (paperGrey(centres) + inkGrey) / 2;
    for (const BubbleCentre& c : centres)
        if (c.darkest < limit && !markedCell(c.column, c.row)) return false;
    return true;
}

bool EvalImageProcessing::markedBubblesLookMarked(const answer_key* key, double inkGrey, bool letters) const
{
    // The mean at the centre of every bubble a mark was taken for: a mark
    // the grid cut in two, or found half a bubble off, leaves it light.
    const std::vector<BubbleCentre> centres = bubbleCentres(key, letters);
    if (centres.empty()) return true;
    const double paper = paperGrey(centres), limit = paper - (paper - inkGrey) / 4;
    for (const BubbleCentre& c : centres)
        if (c.mean >= limit && markedCell(c.column, c.row)) return false;
    return true;
}

} // namespace zembrik::engine
