/*
 * Lends the digit items 1 to 6 of a school model to another answer key while a LentSchoolDigits
 * object lives. The constructor checks both keys, works out how their grids lie to one another and
 * appends copies to the end of the borrower's item list; the destructor cuts that tail off and
 * deletes it. The borrower must therefore outlive the object, and an item appended after the lent
 * ones would be deleted with them.
 */
#include "evaluate/school_code_digits.h"

#include "analysis/answer_keys.h"
#include "analysis/database.h"

#include <cstring>

namespace zembrik::engine {

namespace {

constexpr int kSchoolDigitItems = 6;

const answer_key_choice* DigitChoice(const answer_key* key, int item, int valueCode)
{
    const answer_key_item* it = AnswerKeyDB::findItem(key, KEY_MODE_BINARY, item);
    for (const answer_key_choice* c = it ? it->firstChoice : nullptr; c; c = c->next)
        if (c->valueCode == valueCode) return c;
    return nullptr;
}

} // namespace

LentSchoolDigits::LentSchoolDigits(answer_key* key, const answer_key* schoolModel)
{
    if (!key || !schoolModel || key == schoolModel) return;
    // One digit already in `key`, or one absent from the model, stops the lending as a whole. key_
    // is still null here, so the destructor then does nothing.
    for (int n = 1; n <= kSchoolDigitItems; ++n)
        if (AnswerKeyDB::findItem(key, KEY_MODE_BINARY, n) || !AnswerKeyDB::findItem(schoolModel, KEY_MODE_BINARY, n))
            return;
    // Two digits of one shared item give the grid's offset and pitch between the layouts: a cell
    // of the model is a cell of `key` shifted by the offset; its centre follows from the pitch.
    const answer_key_choice* ownLow = DigitChoice(key, kSchoolDigitItems + 1, 6);
    const answer_key_choice* ownHigh = DigitChoice(key, kSchoolDigitItems + 2, 15);
    const answer_key_choice* modelLow = DigitChoice(schoolModel, kSchoolDigitItems + 1, 6);
    if (!ownLow || !ownHigh || !modelLow || ownHigh->gridX == ownLow->gridX || ownHigh->gridY == ownLow->gridY) return;
    // If the low digit is at column 4 here and at column 10 in the model, dx is -6 and the model's
    // column 12 becomes column 6.
    const int dx = ownLow->gridX - modelLow->gridX, dy = ownLow->gridY - modelLow->gridY;
    const double pitchX = (ownHigh->centreX - ownLow->centreX) / (ownHigh->gridX - ownLow->gridX);
    const double pitchY = (ownHigh->centreY - ownLow->centreY) / (ownHigh->gridY - ownLow->gridY);

    // Set before the first allocation, so that the destructor also undoes a lending that stops
    // half way.
    key_ = key;
    lastOwn_ = key->lastItem;
    ownCount_ = key->itemCount;
    for (int n = 1; n <= kSchoolDigitItems; ++n) {
        const answer_key_item* source = AnswerKeyDB::findItem(schoolModel, KEY_MODE_BINARY, n);
        answer_key_item* item = AnswerKeyDB::newItem();
        if (!item) return;
        item->number = n;
        item->mode = KEY_MODE_BINARY;
        // Linked in while still empty: if newChoice fails later, the destructor can still reach
        // the item.
        AnswerKeyDB::appendItem(key, item);
        for (const answer_key_choice* c = source->firstChoice; c; c = c->next) {
            answer_key_choice* lent = AnswerKeyDB::newChoice();
            if (!lent) return;
            // Copied first, since the position and size set below must replace the model's.
            AnswerKeyDB::copyChoice(lent, c);
            lent->gridX = c->gridX + dx;
            lent->gridY = c->gridY + dy;
            lent->centreX = ownLow->centreX + (lent->gridX - ownLow->gridX) * pitchX;
            lent->centreY = ownLow->centreY + (lent->gridY - ownLow->gridY) * pitchY;
            lent->width = ownLow->width;
            lent->height = ownLow->height;
            AnswerKeyDB::appendChoice(item, lent);
        }
    }
}

LentSchoolDigits::~LentSchoolDigits()
{
    if (!key_) return;
    answer_key_item* first = lastOwn_ ? lastOwn_->next : key_->firstItem;
    for (answer_key_item* item = first; item; item = item->next) deleteChain(item->firstChoice);
    deleteChain(first);
    if (lastOwn_)
        lastOwn_->next = nullptr;
    else
        key_->firstItem = nullptr;
    key_->lastItem = lastOwn_;
    key_->itemCount = ownCount_;
}

} // namespace zembrik::engine
