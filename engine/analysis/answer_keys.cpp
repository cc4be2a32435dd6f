/*
 * Builds, searches, edits and frees answer-key layouts, which are linked lists of items with their
 * choices, plus labels and crops, and decides whether a blob on a sheet is a mark in one of a
 * layout's cells. Look-ups walk the lists in order, so the earliest entry wins among duplicates.
 * ChoiceCellIndex gives the same answers from a table, which must be built for a layout before it
 * saves any walking. Matching turns a blob's position into fractions of the sheet, snaps it to a
 * grid cell, finds the choice there and then tests the blob's fill and shape.
 */
#include "analysis/answer_keys.h"

#include "analysis/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zembrik::engine {

// Choices go first because they can be reached only through their items; once the item chain is
// deleted, their heads are lost. Null is accepted and does nothing.
void releaseLayout(answer_key* key)
{
    if (!key) return;
    for (answer_key_item* item = key->firstItem; item; item = item->next) deleteChain(item->firstChoice);
    deleteChain(key->firstItem);
    deleteChain(key->firstLabel);
    deleteChain(key->firstCrop);
    delete key;
}

void releaseOwned(answer_key* key) { releaseLayout(key); }

// Gives null instead of throwing when memory runs out, as do the three below, so a caller has to
// test the result before appending it.
answer_key_item* AnswerKeyDB::newItem() { return new (std::nothrow) answer_key_item(); }
answer_key_choice* AnswerKeyDB::newChoice() { return new (std::nothrow) answer_key_choice(); }
template_label_info* AnswerKeyDB::newLabel() { return new (std::nothrow) template_label_info(); }
crop_info* AnswerKeyDB::newCrop() { return new (std::nothrow) crop_info(); }

// Links the item at the tail in constant time. Neither pointer is tested for null, and the item
// must not already be in a list, since its links are overwritten. From here on releaseLayout frees
// it with the key.
int AnswerKeyDB::appendItem(answer_key* key, answer_key_item* item)
{
    ++key->itemCount;
    item->prev = key->lastItem;
    item->next = nullptr;
    if (key->lastItem)
        key->lastItem->next = item;
    else
        key->firstItem = item;
    key->lastItem = item;
    return 1;
}

int AnswerKeyDB::appendChoice(answer_key_item* item, answer_key_choice* choice)
{
    ++item->choiceCount;
    choice->prev = item->lastChoice;
    choice->next = nullptr;
    if (item->lastChoice)
        item->lastChoice->next = choice;
    else
        item->firstChoice = choice;
    item->lastChoice = choice;
    return 1;
}

// Labels, like crops, are linked forwards only, so there is no prev to set.
int AnswerKeyDB::appendLabel(answer_key* key, template_label_info* label)
{
    ++key->labelCount;
    label->next = nullptr;
    if (key->lastLabel)
        key->lastLabel->next = label;
    else
        key->firstLabel = label;
    key->lastLabel = label;
    return 1;
}

int AnswerKeyDB::appendCrop(answer_key* key, crop_info* crop)
{
    ++key->cropCount;
    crop->next = nullptr;
    if (key->lastCrop)
        key->lastCrop->next = crop;
    else
        key->firstCrop = crop;
    key->lastCrop = crop;
    return 1;
}

answer_key* AnswerKeyDB::findKey(int keyNumber) const
{
    for (answer_key* k = first; k; k = k->next)
        if (k->keyNumber == keyNumber) return k;
    return nullptr;
}

// Mode and number are matched together, so items of different modes may share a number.
answer_key_item* AnswerKeyDB::findItem(const answer_key* key, int mode, int number)
{
    if (!key) return nullptr;
    for (answer_key_item* item = key->firstItem; item; item = item->next)
        if (item->mode == mode && item->number == number) return item;
    return nullptr;
}

answer_key_choice* AnswerKeyDB::findChoiceInItem(const answer_key_item* item, int x, int y)
{
    if (!item) return nullptr;
    for (answer_key_choice* c = item->firstChoice; c; c = c->next)
        if (c->gridX == x && c->gridY == y) return c;
    return nullptr;
}

// Items are tried in list order and each one's choices in theirs; ChoiceCellIndex::build fills its
// table in this same order to give the same winner.
answer_key_choice* AnswerKeyDB::findChoiceAtCell(const answer_key* key, int x, int y)
{
    if (!key) return nullptr;
    for (answer_key_item* item = key->firstItem; item; item = item->next)
        if (answer_key_choice* c = findChoiceInItem(item, x, y)) return c;
    return nullptr;
}

void ChoiceCellIndex::clear()
{
    key_ = nullptr;
    cells_.clear();
}

void ChoiceCellIndex::build(const answer_key* key)
{
    // Clearing first leaves key_ null, so each early return below makes find() fall back to the
    // walk.
    clear();
    if (!key) return;
    bool any = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const answer_key_item* item = key->firstItem; item; item = item->next)
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            minX = any ? std::min(minX, c->gridX) : c->gridX;
            maxX = any ? std::max(maxX, c->gridX) : c->gridX;
            minY = any ? std::min(minY, c->gridY) : c->gridY;
            maxY = any ? std::max(maxY, c->gridY) : c->gridY;
            any = true;
        }
    // A layout with cells spread too wide for a table is walked instead.
    constexpr long long kMostCells = 1 << 20;
    // Widened before subtracting, since the span of two ints may not fit in an int. Both stay 0
    // for a layout without choices, whose table is then empty.
    const long long columns = any ? static_cast<long long>(maxX) - minX + 1 : 0;
    const long long rows = any ? static_cast<long long>(maxY) - minY + 1 : 0;
    // Each side is tested before the product, which keeps columns * rows within 2^40 and clear of
    // overflow.
    if (columns > kMostCells || rows > kMostCells || columns * rows > kMostCells) return;
    minX_ = minX;
    minY_ = minY;
    columns_ = static_cast<int>(columns);
    rows_ = static_cast<int>(rows);
    cells_.assign(static_cast<std::size_t>(columns * rows), nullptr);
    // The first choice at a cell along the items and their choices wins, as
    // in the walk.
    for (answer_key_item* item = key->firstItem; item; item = item->next)
        for (answer_key_choice* c = item->firstChoice; c; c = c->next) {
            // Row by row from the smallest cell: with minX 3, minY 1 and 5 columns, cell (4, 2)
            // lands at 1 * 5 + 1 = 6.
            answer_key_choice*& cell = cells_[static_cast<std::size_t>(c->gridY - minY) * columns_ +
                                              static_cast<std::size_t>(c->gridX - minX)];
            if (!cell) cell = c;
        }
    // Set last, once the table is complete, because find() takes a matching key_ as proof that the
    // table can be used.
    key_ = key;
}

answer_key_choice* ChoiceCellIndex::find(const answer_key* key, int x, int y) const
{
    // Layouts are compared by address alone, so changes made to the same layout after build() go
    // unnoticed here.
    if (!key || key != key_) return AnswerKeyDB::findChoiceAtCell(key, x, y);
    const long long cx = static_cast<long long>(x) - minX_, cy = static_cast<long long>(y) - minY_;
    if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) return nullptr;
    return cells_[static_cast<std::size_t>(cy) * columns_ + static_cast<std::size_t>(cx)];
}

answer_key_item* AnswerKeyDB::findItemAtCell(const answer_key* key, int x, int y)
{
    if (!key) return nullptr;
    for (answer_key_item* item = key->firstItem; item; item = item->next)
        if (findChoiceInItem(item, x, y)) return item;
    return nullptr;
}

template_label_info* AnswerKeyDB::findLabel(const answer_key* key, int type)
{
    if (!key) return nullptr;
    for (template_label_info* l = key->firstLabel; l; l = l->next)
        if (l->type == type) return l;
    return nullptr;
}

crop_info* AnswerKeyDB::findCrop(const answer_key* key, int qid)
{
    if (!key) return nullptr;
    for (crop_info* c = key->firstCrop; c; c = c->next)
        if (c->qid == qid) return c;
    return nullptr;
}

// Covers the run of neighbouring items that share the first one's mode and stops at the first
// other mode. Without any choices the result stays inverted, minimum 5 and maximum -5, which a
// caller can test for.
void AnswerKeyDB::choiceExtent(const answer_key_item* first, double& minX, double& minY, double& maxX, double& maxY)
{
    minX = minY = 5.0;
    maxX = maxY = -5.0;
    if (!first) return;
    const int mode = first->mode;
    for (const answer_key_item* item = first; item && item->mode == mode; item = item->next) {
        for (const answer_key_choice* c = item->firstChoice; c; c = c->next) {
            if (c->centreX < minX) minX = c->centreX;
            if (c->centreX > maxX) maxX = c->centreX;
            if (c->centreY < minY) minY = c->centreY;
            if (c->centreY > maxY) maxY = c->centreY;
        }
    }
}

// The prev and next links are left alone, so dst keeps its place in whatever list holds it.
answer_key_choice* AnswerKeyDB::copyChoice(answer_key_choice* dst, const answer_key_choice* src)
{
    if (!dst) return nullptr;
    if (!src) return dst;
    dst->itemNumber = src->itemNumber;
    dst->gridX = src->gridX;
    dst->gridY = src->gridY;
    dst->type = src->type;
    dst->mode = src->mode;
    dst->attachedMode = src->attachedMode;
    dst->attachedItem = src->attachedItem;
    dst->centreX = src->centreX;
    dst->centreY = src->centreY;
    dst->width = src->width;
    dst->height = src->height;
    dst->valueCode = src->valueCode;
    // Cuts the label to leave room for the terminator, even if the source fills its whole array.
    const size_t n = strnlen(src->label, sizeof src->label - 1);
    std::memmove(dst->label, src->label, n);
    dst->label[n] = '\0';
    return dst;
}

// Empties an item that holds exactly one choice; an item with none or with several comes back
// unchanged.
answer_key_item* AnswerKeyDB::removeSingleChoice(answer_key_item* item)
{
    if (item && item->choiceCount == 1 && item->lastChoice) {
        --item->choiceCount;
        delete item->lastChoice;
        item->firstChoice = item->lastChoice = nullptr;
    }
    return item;
}

// The choice must belong to this item, as its neighbours, the item's ends and the count are all
// adjusted on that footing. The pointer is dead afterwards.
void AnswerKeyDB::removeChoice(answer_key_item* item, answer_key_choice* choice)
{
    if (!item || !choice) return;
    if (choice->prev)
        choice->prev->next = choice->next;
    else
        item->firstChoice = choice->next;
    if (choice->next)
        choice->next->prev = choice->prev;
    else
        item->lastChoice = choice->prev;
    delete choice;
    --item->choiceCount;
}

namespace {
constexpr int kPositionTableSize = 100;
} // namespace

// Column and row count from 1, and both are 0 whenever no cell is found.
bool AnswerKeyDB::nearestGridCell(const answer_key* key, const pix_track* blob, int& column, int& row,
                                  const double* columnPositions, const double* rowPositions)
{
    column = row = 0;
    if (!key || !blob || !blob->choice || !columnPositions || !rowPositions) return false;
    // A spacing needs two timing marks on each axis.
    if (key->columnCount < 2 || key->rowCount < 2) return false;
    // The first two marks stand for the spacing of the whole axis.
    const double columnSpacing = columnPositions[1] - columnPositions[0];
    const double rowSpacing = rowPositions[1] - rowPositions[0];

    double bestColumn = 10.0;
    int c = 0;
    // The position tables hold 100 marks whatever a layout claims.
    const int columns = std::min(key->columnCount, kPositionTableSize);
    const int rows = std::min(key->rowCount, kPositionTableSize);
    for (int i = 0; i < columns; ++i) {
        const double d = std::fabs(columnPositions[i] - blob->choice->centreX);
        if (d < bestColumn) {
            bestColumn = d;
            c = i + 1;
        }
    }
    double bestRow = 10.0;
    int r = 0;
    for (int i = 0; i < rows; ++i) {
        const double d = std::fabs(rowPositions[i] - blob->choice->centreY);
        if (d < bestRow) {
            bestRow = d;
            r = i + 1;
        }
    }
    // Staying just under half a spacing keeps a blob midway between two marks out of both cells.
    // With marks at 0.10 and 0.15 the limit is 0.0245: a centre at 0.17 is 0.02 off and gets
    // column 2, one at 0.175 gets none.
    if (c > 0 && r > 0 && bestColumn < 0.49 * columnSpacing && bestRow < 0.49 * rowSpacing) {
        column = c;
        row = r;
        return true;
    }
    return false;
}

// Returns the matched cell's type, or 0. A 0 with rejected set means the blob sat on a grid cell
// that has no choice or failed the fill and shape test; with rejected clear, it was off the grid
// or on a cell of another type.
int AnswerKeyDB::matchNumberMark(pix_track* blob, const answer_key* key, int& rejected, const double* columnPositions,
                                 const double* rowPositions) const
{
    rejected = 0;
    if (!blob || !key) return 0;
    if (!blob->choice) {
        blob->choice = newChoice();
        if (!blob->choice) return 0;
    }
    answer_key_choice* own = blob->choice;
    const double across = blob->distLeft + blob->distRight;
    const double down = blob->distTop + blob->distBottom;
    // Centre and size become fractions of the sheet, the scale of the layout. This has to precede
    // nearestGridCell, which reads the centre from blob->choice.
    own->centreX = blob->distLeft / across;
    own->centreY = blob->distTop / down;
    own->width = blob->width / across;
    own->height = blob->height / down;

    int column = 0;
    int row = 0;
    nearestGridCell(key, blob, column, row, columnPositions, rowPositions);
    if (column == 0 || row == 0) return 0;
    const answer_key_choice* cell = findChoiceAtCell(key, column, row);
    if (!cell) {
        rejected = 1;
        return 0;
    }
    const int type = cell->type;
    if (type != CHOICE_TYPE_NUMBER && type != CHOICE_TYPE_BINARY && type != CHOICE_TYPE_SESSION) return 0;

    const double boxW = across * cell->width;
    const double boxH = down * cell->height;
    // Share of the cell's box that is filled, the box being one less each way: 100 pixels in a 21
    // by 11 box give 100 / (20 * 10) = 0.5.
    const double density = blob->pixelCount / ((boxW - 1) * (boxH - 1));
    const double aspect = blob->width > blob->height ? blob->width / blob->height : blob->height / blob->width;
    const bool session = type == CHOICE_TYPE_SESSION;
    const double limit = session ? limits_.sessionAspectLimit : limits_.aspectLimit;
    const int size = session ? limits_.sessionSizeLimit : limits_.sizeLimit;
    // A long, thin blob counts as elongated only if a side also exceeds the size limit, so small
    // ones pass whatever their aspect.
    const bool elongated = aspect > limit && (blob->width > size || blob->height > size);
    if (limits_.densityMin < density && density < 1.25 * limits_.densityMax && !elongated) {
        // Replaces the blob's measured centre and size with the cell's own, along with its value
        // and label.
        copyChoice(own, cell);
        return type;
    }
    rejected = 1;
    return 0;
}

} // namespace zembrik::engine
