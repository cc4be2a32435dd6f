#include "analysis/bgr_greys.h"
#include "evaluate/eval_image_processing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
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

namespace {

// How often each grey lies in a window of cells, in bins of one grey and of
// sixteen, so that a rank is found in a few steps.
class WindowGreys {
public:
    void add(int grey, int by)
    {
        fine_[grey] += by;
        coarse_[grey >> 4] += by;
        count_ += by;
    }
    int count() const { return count_; }
    // The grey at `rank` (from 0) in ascending order.
    int atRank(int rank) const
    {
        int bin = 0;
        for (; rank >= coarse_[bin]; ++bin) rank -= coarse_[bin];
        int grey = bin << 4;
        for (; rank >= fine_[grey]; ++grey) rank -= fine_[grey];
        return grey;
    }

private:
    int fine_[256] = {};
    int coarse_[16] = {};
    int count_ = 0;
};

} // namespace

std::vector<double> EvalImageProcessing::localPaperGreys(const std::vector<BubbleCentre>& centres, double paper)
{
    constexpr int kReach = 2;
    std::vector<double> local(centres.size(), paper);
    if (centres.empty()) return local;
    int columns = 0, rows = 0;
    bool greys = true;
    for (const BubbleCentre& c : centres) {
        columns = std::max(columns, c.column);
        rows = std::max(rows, c.row);
        greys = greys && c.darkest >= 0 && c.darkest <= 255;
    }
    // The darkest centre grey of each cell (-1: no bubble), so each bubble finds its neighbours
    // directly.
    const auto width = static_cast<std::size_t>(columns) + 1;
    std::vector<int> cells(width * (static_cast<std::size_t>(rows) + 1), -1);
    for (const BubbleCentre& c : centres)
        if (c.column >= 0 && c.row >= 0) cells[static_cast<std::size_t>(c.row) * width + c.column] = c.darkest;
    const auto median = [](std::vector<int>& near) {
        const auto mid = near.begin() + static_cast<std::ptrdiff_t>(near.size() / 2);
        std::nth_element(near.begin(), mid, near.end());
        return *mid;
    };
    if (!greys) {
        std::vector<int> near;
        for (std::size_t i = 0; i < centres.size(); ++i) {
            near.clear();
            const BubbleCentre& c = centres[i];
            for (int r = std::max(0, c.row - kReach); r <= std::min(rows, c.row + kReach); ++r)
                for (int k = std::max(0, c.column - kReach); k <= std::min(columns, c.column + kReach); ++k)
                    if (const int g = cells[static_cast<std::size_t>(r) * width + k]; g >= 0) near.push_back(g);
            if (!near.empty()) local[i] = median(near);
        }
        return local;
    }
    // Bubbles row by row, left to right: each one's window is the last one's
    // slid right, and only the columns it gains or loses are counted.
    std::vector<std::size_t> order(centres.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(centres[a].row, centres[a].column) < std::pair(centres[b].row, centres[b].column);
    });
    for (std::size_t from = 0; from < order.size();) {
        const int row = centres[order[from]].row;
        std::size_t to = from;
        while (to < order.size() && centres[order[to]].row == row) ++to;
        const int top = std::max(0, row - kReach), bottom = std::min(rows, row + kReach);
        WindowGreys window;
        int left = 0, right = -1; // the columns counted
        const auto column = [&](int k, int by) {
            for (int r = top; r <= bottom; ++r)
                if (const int g = cells[static_cast<std::size_t>(r) * width + k]; g >= 0) window.add(g, by);
        };
        for (std::size_t j = from; j < to && top <= bottom; ++j) {
            const BubbleCentre& c = centres[order[j]];
            const int first = std::max(0, c.column - kReach), last = std::min(columns, c.column + kReach);
            if (first > last) continue;
            if (first > right) {
                for (int k = left; k <= right; ++k) column(k, -1);
                left = first, right = first - 1;
            }
            for (; left < first; ++left) column(left, -1);
            for (; right < last; ++right) column(right + 1, 1);
            if (window.count() > 0) local[order[j]] = window.atRank(window.count() / 2);
        }
        from = to;
    }
    return local;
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
            centres.push_back(
                {c->gridX, c->gridY, least, count > 0 ? sum / count : 255, c->type == CHOICE_TYPE_LETTER});
        }
    return centres;
}

EvalImageProcessing::BubblePaper EvalImageProcessing::bubblePaper(const answer_key* key, bool letters) const
{
    return paperAround(bubbleCentres(key, letters));
}

EvalImageProcessing::BubblePaper EvalImageProcessing::paperAround(std::vector<BubbleCentre> centres)
{
    BubblePaper around;
    around.centres = std::move(centres);
    around.paper = paperGrey(around.centres);
    around.local = localPaperGreys(around.centres, around.paper);
    return around;
}

bool EvalImageProcessing::blankBubblesLookBlank(const BubblePaper& around, double inkGrey,
                                                std::vector<std::pair<int, int>>* doubtful) const
{
    // The darkest pixel at the centre of every bubble that no mark was taken
    // for, against the paper (most bubbles are blank) and the ink.
    // Half way from the paper beside the bubble down by half the sheet's contrast: under a glare
    // the mark is as far below its paper as elsewhere, and far above the sheet's ink.
    if (around.centres.empty()) return true;
    for (std::size_t i = 0; i < around.centres.size(); ++i) {
        const BubbleCentre& c = around.centres[i];
        if (c.darkest < around.local[i] - (around.paper - inkGrey) / 2 && !markedCell(c.column, c.row)) {
            if (!doubtful) return false;
            doubtful->emplace_back(c.column, c.row);
        }
    }
    return !doubtful || doubtful->empty();
}

bool EvalImageProcessing::markedBubblesLookMarked(const std::vector<BubbleCentre>& centres, double inkGrey) const
{
    // The mean at the centre of every bubble a mark was taken for: a mark
    // the grid cut in two, or found half a bubble off, leaves it light.
    if (centres.empty()) return true;
    const double paper = paperGrey(centres), limit = paper - (paper - inkGrey) / 4;
    // Most bubbles are light: the cells of the marks are listed once
    // instead of the marks walked for each.
    constexpr int kSide = kTableSize + 1;
    std::array<char, static_cast<std::size_t>(kSide) * kSide> marked{};
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (const answer_key_choice* c = t->choice;
            c && isCellBubble(c->type) && c->gridX >= 0 && c->gridX < kSide && c->gridY >= 0 && c->gridY < kSide)
            marked[static_cast<std::size_t>(c->gridY) * kSide + c->gridX] = 1;
    const auto markedAt = [&](int column, int row) {
        if (column >= 0 && column < kSide && row >= 0 && row < kSide)
            return marked[static_cast<std::size_t>(row) * kSide + column] != 0;
        return markedCell(column, row);
    };
    for (const BubbleCentre& c : centres)
        if (c.mean >= limit && markedAt(c.column, c.row)) return false;
    return true;
}

int EvalImageProcessing::workGrey(int x, int y) const
{
    x = std::clamp(x, 0, workImage.cols - 1);
    y = std::clamp(y, 0, workImage.rows - 1);
    return greyOfBgr(workImage.ptr<unsigned char>(y) + 3 * static_cast<std::ptrdiff_t>(x));
}

double EvalImageProcessing::paperRoundCell(int column, int row, int columns, int rows, double paper) const
{
    const auto place = [](const double* marks, int count, int i, int side) {
        const int j = std::clamp(i + side, 0, count - 1);
        const double step = j != i ? marks[j] - marks[i] : side * (marks[i] - marks[i - side]);
        return marks[i] + step / 2;
    };
    std::array<int, 8> greys{};
    std::size_t n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const double fx =
                dx == 0 ? match.columnMarkSeenX[column - 1] : place(match.columnMarkSeenX, columns, column - 1, dx);
            const double fy = dy == 0 ? match.rowMarkSeenY[row - 1] : place(match.rowMarkSeenY, rows, row - 1, dy);
            int x = 0, y = 0;
            if (!TracksDB::frameRelativeToPixel(frameTrack, fx, fy, x, y, workImage.rows)) continue;
            greys[n++] = workGrey(x, y);
        }
    if (n == 0) return paper;
    const auto mid = greys.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(greys.begin(), mid, greys.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<double>(*mid);
}

void EvalImageProcessing::dropLettersLikeTheirRow(const std::vector<BubbleCentre>& centres, double inkGrey, int columns,
                                                  int rows)
{
    std::vector<BubbleCentre> letters = centres;
    letters.erase(std::remove_if(letters.begin(), letters.end(), [](const BubbleCentre& c) { return !c.letter; }),
                  letters.end());
    if (letters.empty()) return;
    std::vector<int> shadedLetters;
    auto shadeOfRow = [&](int row) {
        std::vector<int> means;
        for (const BubbleCentre& c : letters)
            if (c.row == row) means.push_back(c.mean);
        const auto mid = means.begin() + static_cast<std::ptrdiff_t>(means.size() / 2);
        std::nth_element(means.begin(), mid, means.end());
        return static_cast<double>(*mid);
    };
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        const answer_key_choice* c = t->choice;
        if (c && c->type == CHOICE_TYPE_LETTER && c->valueCode != 0) {
            const auto at = std::find_if(letters.begin(), letters.end(), [&](const BubbleCentre& b) {
                return b.column == c->gridX && b.row == c->gridY;
            });
            if (at != letters.end()) {
                const double row = shadeOfRow(at->row);
                if (at->mean > (row + inkGrey) / 2) {
                    tracks.remove(t);
                } else if (const double round = paperRoundCell(at->column, at->row, columns, rows, row);
                           at->mean > (std::min(row, round) + inkGrey) / 2) {
                    // A slanting fold darkens the letter and the paper round it, but not its row: the
                    // letter is no more a mark than a shade, and its column is in doubt.
                    shadedLetters.push_back(c->itemNumber);
                    tracks.remove(t);
                }
            }
        }
        t = next;
    }
    // A column that keeps a mark of ink beside the shaded one reads it.
    for (const int column : shadedLetters) {
        bool inked = false;
        for (const pix_track* t = tracks.first; t && !inked; t = t->next)
            inked = t->choice && t->choice->type == CHOICE_TYPE_LETTER && t->choice->valueCode != 0 &&
                    t->choice->itemNumber == column;
        if (!inked) doubtfulFields.emplace_back(KEY_MODE_LETTERS, column);
    }
}

} // namespace zembrik::engine
